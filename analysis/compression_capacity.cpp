/*
 * Finds the largest axial force a section carries under uniform strain, by a coarse scan followed
 * by a golden-section refinement. Both evaluate profile_point, which works on copies of the
 * set-up's tables, so the order of evaluations cannot affect a result. A fault ends the loops
 * early, and callers have to read first_fault before using the point.
 */
#include "analysis/compression_capacity.hpp"

#include <algorithm>

#include "analysis/fault_error.hpp"
#include "mphi/mphi.hpp"
#include "numerics/float_faults.hpp"
#include "section/section_response.hpp"

namespace mphi {

labelled_point profile_point(const model_setup& s, double ref_strain, double curvature) {
    // These copies take the states written by the evaluation and are discarded, which keeps the
    // set-up unchanged.
    fiber_table fibers = s.tables.fiber_states_committed;
    bar_table bars = s.tables.bar_states_committed;
    const section_forces f =
        checked_section_response(ref_strain, curvature, s.model, fibers, bars).forces;
    return {checked(f.axial / 1000), f.moment, curvature, ref_strain};
}

// Uniform strains k/200 of the way to twice the largest of the confined and unconfined
// peak strains and the yield strain, then a golden-section search over the two scan steps
// around the largest force.
labelled_point compression_capacity_point(const model_setup& s) {
    const concrete_props& c = s.model.concrete;
    // For a confinement ratio of 1.3 and a peak strain of 0.002 this is (0.3 * 5 + 1) * 0.002 =
    // 0.005; if that is the largest, the scan ends at 0.01 in steps of 0.00005.
    const double confined_peak =
        checked(checked(checked(checked(c.confinement_ratio - 1) * 5) + 1) * c.peak_strain);
    const double end = checked(
        2 * std::max({confined_peak, c.peak_strain, s.model.steel.yield_strain}));
    labelled_point best = profile_point(s, 0, 0);
    int best_k = 0;
    for (int k = 1; k <= compression_scan_steps && first_fault() == fault_kind::none; ++k) {
        const labelled_point p =
            profile_point(s, checked(checked(end * k) / compression_scan_steps), 0);
        if (p.axial_load > best.axial_load) {
            best = p;
            best_k = k;
        }
    }
    // The clamps keep the bracket inside the scanned range when the best strain is its first or
    // last.
    double lo = checked(checked(end * std::max(best_k - 1, 0)) / compression_scan_steps);
    double hi = checked(checked(end * std::min(best_k + 1, compression_scan_steps)) /
                        compression_scan_steps);
    const double golden = 0.6180339887498949;  // (sqrt 5 - 1) / 2
    for (int i = 0; i < compression_refinements && first_fault() == fault_kind::none; ++i) {
        const double width = checked(hi - lo);
        const labelled_point a = profile_point(s, checked(hi - checked(golden * width)), 0);
        const labelled_point b = profile_point(s, checked(lo + checked(golden * width)), 0);
        for (const labelled_point& p : {a, b})
            if (p.axial_load > best.axial_load) best = p;
        // On equal forces the upper part is cut; either way about 0.618 of the width remains.
        if (a.axial_load >= b.axial_load) {
            hi = b.ref_strain;
        } else {
            lo = a.ref_strain;
        }
    }
    return best;
}

compression_capacity_result compression_capacity(const section_input& section) {
    const analysis_scope scope;
    const setup_outcome outcome = set_up_model(section);
    if (outcome.error) return {0, 0, outcome.error};
    const labelled_point capacity = compression_capacity_point(outcome.setup);
    // A fault discards the partial best and returns zeros with the error.
    if (first_fault() != fault_kind::none) return {0, 0, fault_error(first_fault())};
    return {capacity.axial_load, capacity.ref_strain, std::nullopt};
}

}  // namespace mphi
