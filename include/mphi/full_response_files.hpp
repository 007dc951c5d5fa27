#pragma once

#include <string>
#include <vector>

#include "mphi/full_response.hpp"

namespace mphi {

// The records of "full_response.csv": a header with the names and units, then one line per
// point of the response (curvature 1/mm, moment kN·m, strains, neutral-axis depth mm, each
// bar row's strain and stress in MPa in the listed order, and the point's name where it
// has one), every number with 16 significant digits as in the result files.
std::vector<std::string> full_response_csv_records(const full_response_result& result);

// The records of "full_response.txt": the named points with what governed, the derived
// quantities (kN·m, 1/mm, kN·m²) and the settings.
std::vector<std::string> full_response_summary_records(const full_response_result& result,
                                                       const full_response_settings& settings);

// The settings as one line: "spalling_strain 0.006, ..., no hardening".
std::string settings_text(const full_response_settings& settings);

}  // namespace mphi
