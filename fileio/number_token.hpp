#pragma once

#include <optional>
#include <string_view>

#include "mphi/error_codes.hpp"

namespace mphi {

// Outcome of converting one token of an input record: no fault when the token was read,
// otherwise the READ error (number_out_of_range beyond the double range, not_a_number).
struct token_value {
    std::optional<error_code> fault;
    double value = 0.0;
};

// A token is an optional sign, a mantissa with at least one digit and at most one point,
// and an optional exponent: E, e, D or d with an optional sign and digits, or a sign and
// digits straight after the mantissa (1.5-3 is 0.0015). The value is the nearest double.
token_value convert_token(std::string_view token);

// Outcome of reading a repeat count (the token before an asterisk): nothing when valid,
// else repeat_count_not_whole, repeat_count_too_large (beyond the 32-bit range) or
// repeat_count_zero.
std::optional<error_code> repeat_count_error(std::string_view token);

}  // namespace mphi
