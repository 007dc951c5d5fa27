#pragma once

#include "materials/concrete_constants.hpp"
#include "section/section.hpp"

namespace mphi {

// The strips of an ordinary section by runs of the same kind of strain and the same side of
// the core band edge, with the sums in strip order, to the last bit of the strip-by-strip
// evaluation. Returns false when a strip needs the full law (a compressed strain beyond the
// quiet range, or -0) or the profile is not finite; the caller then evaluates the strips
// one by one instead.
bool quiet_strips(double ref_strain, double curvature, const section_model& model,
                  const mander_curves& k, fiber_table& fibers, double& n_out, double& m_out);

}  // namespace mphi
