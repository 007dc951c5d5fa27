#pragma once

#include <string>

namespace mphi {

// mphi --check: reads the input file as a run would (without creating it when it is
// missing), prints the reading's notes ("note: ...") and the section's warnings
// ("warning: <field>: ...") on standard output, one a line,
// and returns the exit status: 0 when the file was read. A reading error ends the process
// with its report and exit status 1; a missing file is said on standard output, status 1.
// Analyses nothing and creates no file.
int check_input_file(const std::string& name);

}  // namespace mphi
