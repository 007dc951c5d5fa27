#pragma once

#include <string_view>
#include <vector>

// result_records and read_result_records are public (the plot reads the result files
// back through them).
#include "mphi/result_files.hpp"

namespace mphi {

// The blank- or tab-separated tokens of one record (without its line end).
std::vector<std::string_view> record_tokens(std::string_view record);

}  // namespace mphi
