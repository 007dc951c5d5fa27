/*
 * Checks a token character by character against the number forms the input allows, and only then
 * gives it to strtod, respelled so that an exponent always begins with e. Repeat counts are
 * checked for form and range, but their value is not handed back. Neither function keeps state
 * between calls.
 */
#include "fileio/number_token.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>


namespace mphi {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

}  // namespace

token_value convert_token(std::string_view token) {
    constexpr error_code not_a_number = error_code::not_a_number;
    constexpr error_code out_of_range = error_code::number_out_of_range;

    std::string normalised;
    normalised.reserve(token.size() + 2);
    std::size_t i = 0;
    if (i < token.size() && is_sign(token[i])) normalised += token[i++];

    int mantissa_digits = 0;
    bool point_seen = false;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (is_digit(c)) {
            ++mantissa_digits;
        } else if (c == '.' && !point_seen) {
            point_seen = true;
        } else {
            break;
        }
        normalised += c;
    }
    // An empty token, a lone sign or a lone point ends here, and so do NaN and Infinity, which
    // strtod would accept.
    if (mantissa_digits == 0) return {not_a_number, 0.0};

    if (i < token.size()) {
        if (is_exponent_letter(token[i])) ++i;
        else if (!is_sign(token[i])) return {not_a_number, 0.0};
        // For 1.5-3 the mantissa loop stops at the minus, and the result is 1.5e-3; 2D4 becomes
        // 2e4.
        normalised += 'e';
        if (i < token.size() && is_sign(token[i])) normalised += token[i++];
        const std::size_t exponent_start = i;
        while (i < token.size() && is_digit(token[i])) normalised += token[i++];
        // An exponent without digits (1E, 1E+) or with anything after them (1E5x) is refused.
        if (i == exponent_start || i != token.size()) return {not_a_number, 0.0};
    }

    // strtod rounds correctly for any number of digits; overflow and underflow only raise
    // flags here, and the result tells them apart.
    const double value = std::strtod(normalised.c_str(), nullptr);
    if (std::isinf(value)) return {out_of_range, 0.0};
    return {std::nullopt, value};
}

std::optional<error_code> repeat_count_error(std::string_view token) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && is_sign(token[i])) negative = token[i++] == '-';
    std::int64_t count = 0;
    bool beyond_range = false;
    for (; i < token.size(); ++i) {
        if (!is_digit(token[i])) return error_code::repeat_count_not_whole;
        // The count is no longer extended once it is out of range, so it cannot overflow 64 bits.
        // The scan still goes on, so that 99999999999x is reported as not whole rather than too
        // large.
        if (!beyond_range) {
            count = count * 10 + (token[i] - '0');
            beyond_range = count > (negative ? 2147483648LL : 2147483647LL);
        }
    }
    if (beyond_range) return error_code::repeat_count_too_large;
    // An empty token or a lone sign also arrives here with a count of 0.
    if (count == 0) return error_code::repeat_count_zero;
    return std::nullopt;
}

}  // namespace mphi
