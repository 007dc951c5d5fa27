#pragma once

#include <array>
#include <string>
#include <vector>

#include <mphi/mphi.hpp>

namespace mphi {

// As the analysis, these keep the caller's floating-point environment as it was.

// The values of the records of "output.txt" that a result holds, one value a record:
// cracking moment (kN·m) and curvature (both 0 when there is no cracking point), then the
// yield moment (kN·m) and curvature. Fewer when the run stopped before them.
std::vector<double> output_records(const analysis_result& result);

// The records of "mom_curv.txt": curvature (1/mm) and moment (N·mm) of each curve point.
std::vector<std::array<double, 2>> curve_records(const analysis_result& result);

// The two files' bytes as the program writes them.
std::string output_text(const analysis_result& result);
std::string mom_curv_text(const analysis_result& result);

// The error report as the program writes it to standard error.
std::string report_text(const analysis_error& error);

}  // namespace mphi
