#pragma once

#include <span>
#include <string>

namespace mphi {

// Width of one value's field in a result record.
inline constexpr std::size_t field_width = 24;

// The text of one value with 16 significant digits: fixed form for 1 <= |v| < 10^7,
// otherwise d.ddddddddddddddd E, sign and three exponent digits. At most 24 characters.
// No analysis gives an infinity or NaN (the first such operation stops it); handed one,
// the text is "Infinity", "-Infinity" or "NaN".
std::string number_text(double v);

// One result record: a blank, each value right-justified in 24 columns (a blank between
// two fields), CR LF. A fourth value would open a new record with its own leading blank.
std::string number_record(std::span<const double> values);

}  // namespace mphi
