#pragma once

#include <span>
#include <string>

// number_text, the text of one value, is public.
#include "mphi/result_files.hpp"

namespace mphi {

// Width of one value's field in a result record.
inline constexpr std::size_t field_width = 24;

// One result record: a blank, each value right-justified in 24 columns (a blank between
// two fields), CR LF. A fourth value would open a new record with its own leading blank.
std::string number_record(std::span<const double> values);

}  // namespace mphi
