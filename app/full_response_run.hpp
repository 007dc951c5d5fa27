#pragma once

#include "mphi/full_response.hpp"
#include "mphi/mphi.hpp"
#include "app/program_files.hpp"

namespace mphi {

// Ends the run with the report of the error. An input error names the input file; the
// analysis's F errors leave the name to the program.
[[noreturn]] void stop_with_report(const analysis_error& error, const text_file& input);

// The run of `mphi --full`, once the three files of every run are open: the same records in
// "output.txt" and "mom_curv.txt" as the plain run, then "full_response.csv" and
// "full_response.txt". A refused setting stops before the analysis; a stop beyond yield
// ends with its report and exit status 1, every file complete.
[[noreturn]] void run_full_response(const full_response_settings& settings, text_file& input,
                                    text_file& output, text_file& mom_curv);

}  // namespace mphi
