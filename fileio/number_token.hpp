#pragma once

#include <string_view>

namespace mphi {

// Outcome of converting one token of an input record. number is 0 when the token was
// read, otherwise the READ error number (F6102 beyond the double range, F6103 not a number).
struct token_value {
    int number = 0;
    double value = 0.0;
};

// A token is an optional sign, a mantissa with at least one digit and at most one point,
// and an optional exponent: E, e, D or d with an optional sign and digits, or a sign and
// digits straight after the mantissa (1.5-3 is 0.0015). The value is the nearest double.
token_value convert_token(std::string_view token);

// Outcome of reading a repeat count (the token before an asterisk): 0 when valid, else
// F6101 (not a whole number), F6100 (beyond the 32-bit range) or F6502 (a count of 0).
int repeat_count_error(std::string_view token);

}  // namespace mphi
