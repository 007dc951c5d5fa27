#pragma once

// An independent model of the input reader, for the fuzzer and its replay test: the form
// of a number token and the exact decimal it denotes, a check that a double is that
// decimal correctly rounded (exact integer arithmetic, no library conversion), the checks
// of a repeat count, and record-by-record reading of a whole input file.
//
// Each check returns an empty string when the reader behaved as modelled, otherwise a
// one-line description of the difference.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/number_token.hpp"
#include "fileio/record_reader.hpp"
#include "mphi/error_codes.hpp"

namespace mphi::fuzz {

// A natural number of any size: 32-bit limbs, least significant first, no zero limb on top.
class big_natural {
public:
    big_natural() = default;
    explicit big_natural(std::uint64_t value) {
        for (; value != 0; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
    }

    static big_natural from_decimal(std::string_view digits) {
        big_natural n;
        for (char d : digits) n.multiply_add(10, static_cast<std::uint32_t>(d - '0'));
        return n;
    }

    void multiply_add(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    void multiply_by_power_of_5(std::int64_t n) {
        constexpr std::uint32_t five_to_13 = 1220703125u;
        for (; n >= 13; n -= 13) multiply_add(five_to_13, 0);
        std::uint32_t rest = 1;
        for (; n > 0; --n) rest *= 5;
        multiply_add(rest, 0);
    }

    void shift_left(std::uint64_t bits) {
        if (limbs_.empty()) return;
        const unsigned part = static_cast<unsigned>(bits % 32);
        if (part != 0) {
            std::uint32_t carry = 0;
            for (std::uint32_t& limb : limbs_) {
                const std::uint32_t out = limb >> (32 - part);
                limb = (limb << part) | carry;
                carry = out;
            }
            if (carry != 0) limbs_.push_back(carry);
        }
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0u);
    }

    bool is_zero() const { return limbs_.empty(); }

    friend int compare(const big_natural& a, const big_natural& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    std::vector<std::uint32_t> limbs_;
};

// The number a token denotes: digits * 10^exponent, with the sign apart.
struct decimal_value {
    bool negative = false;
    std::string digits;         // significant digits, no leading or trailing zero; empty for 0
    std::int64_t exponent = 0;  // of the last digit
    // The value lies in [10^(order-1), 10^order).
    std::int64_t order() const { return static_cast<std::int64_t>(digits.size()) + exponent; }
};

// The grammar of a number token: sign, mantissa with at least one digit and at most one
// point, then nothing, or an exponent letter (E e D d) or a bare sign, an optional sign
// after the letter, and at least one digit up to the end of the token.
inline std::optional<decimal_value> token_decimal(std::string_view t) {
    const std::size_t n = t.size();
    std::size_t i = 0;
    auto digit_at = [&](std::size_t k) { return k < n && t[k] >= '0' && t[k] <= '9'; };
    auto sign_at = [&](std::size_t k) { return k < n && (t[k] == '+' || t[k] == '-'); };

    decimal_value d;
    if (sign_at(i)) d.negative = t[i++] == '-';
    std::string mantissa;
    std::int64_t after_point = 0;
    while (digit_at(i)) mantissa += t[i++];
    if (i < n && t[i] == '.') {
        ++i;
        for (; digit_at(i); ++i, ++after_point) mantissa += t[i];
    }
    if (mantissa.empty()) return std::nullopt;

    std::int64_t exponent = 0;
    if (i < n) {
        const char c = t[i];
        const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
        if (!letter && !sign_at(i)) return std::nullopt;
        if (letter) ++i;
        bool exponent_negative = false;
        if (sign_at(i)) exponent_negative = t[i++] == '-';
        if (!digit_at(i)) return std::nullopt;
        // Exponents beyond 10^12 are all alike: far outside the range of a double.
        for (; digit_at(i); ++i) {
            if (exponent < 1'000'000'000'000) exponent = exponent * 10 + (t[i] - '0');
        }
        if (i != n) return std::nullopt;
        if (exponent_negative) exponent = -exponent;
    }

    const std::size_t first = mantissa.find_first_not_of('0');
    if (first == std::string::npos) return d;  // zero, with its sign
    const std::size_t last = mantissa.find_last_not_of('0');
    d.digits = mantissa.substr(first, last - first + 1);
    d.exponent = exponent - after_point + static_cast<std::int64_t>(mantissa.size() - 1 - last);
    return d;
}

// Sign of |d| - n * 2^binary_exponent, exactly. Needs a decimal order within a few
// thousand of zero (the callers decide larger orders without it).
inline int compare_decimal(const decimal_value& d, big_natural n, std::int64_t binary_exponent) {
    if (d.digits.empty()) return n.is_zero() ? 0 : -1;
    big_natural left = big_natural::from_decimal(d.digits);
    // 10^e = 5^e * 2^e: the power of 5 goes to the side where it is a multiplier.
    if (d.exponent >= 0) {
        left.multiply_by_power_of_5(d.exponent);
    } else {
        n.multiply_by_power_of_5(-d.exponent);
    }
    if (d.exponent > binary_exponent) {
        left.shift_left(static_cast<std::uint64_t>(d.exponent - binary_exponent));
    } else {
        n.shift_left(static_cast<std::uint64_t>(binary_exponent - d.exponent));
    }
    return compare(left, n);
}

// Orders beyond these decide the outcome without exact arithmetic: 10^310 is beyond
// every double, and below 10^-325 every value rounds to zero (half the smallest
// subnormal is about 2.47e-324).
inline constexpr std::int64_t order_beyond_range = 310;
inline constexpr std::int64_t order_rounds_to_zero = -325;

// Whether the correctly rounded value of d is beyond the largest double: |d| at or above
// 2^1024 - 2^970, the midpoint above it (the tie goes to the even side, which is beyond).
inline bool rounds_beyond_range(const decimal_value& d) {
    if (d.digits.empty() || d.order() < 300) return false;
    if (d.order() > order_beyond_range) return true;
    return compare_decimal(d, big_natural((std::uint64_t{1} << 54) - 1), 970) >= 0;
}

// Whether v is the double nearest to d, ties to the even significand, with d's sign.
inline std::string check_rounding(const decimal_value& d, double v) {
    if (std::signbit(v) != d.negative) return "the sign of the value differs from the token's";
    if (!std::isfinite(v)) return "the value is not finite";
    const double magnitude = std::fabs(v);
    if (!d.digits.empty() && d.order() > order_beyond_range) {
        return "a value was given for a token beyond the range of a double";
    }
    if (magnitude == 0.0) {
        if (d.digits.empty() || d.order() < order_rounds_to_zero) return {};
        // 0 is right up to half the smallest subnormal, the tie included (0 is even).
        if (compare_decimal(d, big_natural(1), -1075) > 0) return "the value is 0, the token's is not";
        return {};
    }
    if (!d.digits.empty() && d.order() < order_rounds_to_zero) {
        return "a non-zero value for a token that rounds to 0";
    }

    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const std::uint64_t biased = bits >> 52;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const std::int64_t q = biased == 0 ? -1074 : static_cast<std::int64_t>(biased) - 1075;
    const bool odd = (m & 1) != 0;

    // v = m * 2^q; the midpoints to its neighbours are (2m +- 1) * 2^(q-1), except below a
    // power of two (not the smallest normal), where the lower neighbour is twice as close.
    const int above = compare_decimal(d, big_natural(2 * m + 1), q - 1);
    if (above > 0 || (above == 0 && odd)) return "the value is below the nearest double";
    const bool power_of_two_boundary = fraction == 0 && biased > 1;
    const int below = power_of_two_boundary
                          ? compare_decimal(d, big_natural(4 * m - 1), q - 2)
                          : compare_decimal(d, big_natural(2 * m - 1), q - 1);
    if (below < 0 || (below == 0 && odd)) return "the value is above the nearest double";
    return {};
}

// The READ number a token before an asterisk gives, 0 for a valid repeat count: an
// optional sign and decimal digits only (6101), within the 32-bit integer range (6100),
// not zero (6502; a count without digits is 0).
inline int model_repeat_count(std::string_view t) {
    std::size_t i = 0;
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        i = 1;
    }
    const std::string_view digits = t.substr(i);
    for (char c : digits) {
        if (c < '0' || c > '9') return 6101;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return 6502;
    const std::string_view significant = digits.substr(first);
    const std::string_view limit = negative ? "2147483648" : "2147483647";
    if (significant.size() > limit.size() ||
        (significant.size() == limit.size() && significant > limit)) {
        return 6100;
    }
    return 0;
}

// The model names a fault by the number its report shows, 0 for none; the reader by its
// code, whose number counts only for an F error (an M code is never the reader's).
inline int f_number(std::optional<error_code> code) {
    if (!code) return 0;
    const error_code_entry& e = entry_of(*code);
    return e.letter == 'F' ? e.number : -1;
}

// Compares convert_token's outcome with the model of the token.
inline std::string check_conversion(std::string_view token, const token_value& got) {
    const std::optional<decimal_value> d = token_decimal(token);
    const int number = f_number(got.fault);
    if (!d) {
        return number == 6103 ? std::string{}
                              : "convert_token gave " + std::to_string(number) +
                                    " for a token that is not a number";
    }
    if (rounds_beyond_range(*d)) {
        return number == 6102 ? std::string{}
                              : "convert_token gave " + std::to_string(number) +
                                    " for a token beyond the range of a double";
    }
    if (number != 0) {
        return "convert_token gave " + std::to_string(number) + " for a valid number";
    }
    return check_rounding(*d, got.value);
}

// One read as the model expects it.
struct model_step {
    read_result::kind outcome = read_result::kind::null_value;
    int fault_number = 0;
    std::optional<decimal_value> decimal;  // for a value
    std::size_t consumed = 0;              // bytes of the file consumed after the read
};

inline constexpr std::size_t no_failure = static_cast<std::size_t>(-1);

// Reads the whole file as the program does: while bytes are left, one value per read,
// until the first fault. A last record without LF is read as if it had one. The system
// may fail to read the byte at offset failing_byte (F6500).
inline std::vector<model_step> model_reads(std::string_view file,
                                           std::size_t failing_byte = no_failure) {
    std::string s(file);
    if (!s.empty() && s.back() != '\n') s += '\n';
    std::vector<model_step> steps;
    std::size_t p = 0;
    // Whether the byte at p can be taken.
    auto readable = [&] { return p != failing_byte; };
    // Consumes through the next LF; false when a read fails on the way.
    auto past_line_end = [&] {
        while (p < s.size()) {
            if (!readable()) return false;
            if (s[p++] == '\n') break;
        }
        return true;
    };
    auto fault = [&](int number) {
        model_step step;
        step.outcome = read_result::kind::fault;
        step.fault_number = number;
        steps.push_back(step);
    };
    // The token is complete; the record end may already be consumed.
    auto finish = [&](const std::string& token, bool rest_of_record) {
        model_step step;
        if (!token.empty()) {
            step.decimal = token_decimal(token);
            if (!step.decimal) return fault(6103);
            if (rounds_beyond_range(*step.decimal)) return fault(6102);
            step.outcome = read_result::kind::value;
        }
        if (rest_of_record && !past_line_end()) return fault(6500);
        step.consumed = p < file.size() ? p : file.size();
        steps.push_back(step);
    };

    while (p < file.size()) {
        std::string token;
        bool repeat_pending = false;
        const std::size_t before = steps.size();
        while (steps.size() == before) {
            if (p == s.size()) {
                fault(6501);
                break;
            }
            if (!readable()) {
                fault(6500);
                break;
            }
            const char c = s[p++];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && !past_line_end()) {
                    fault(6500);
                } else if (!token.empty() || repeat_pending) {
                    finish(token, false);
                }
            } else if (c == ' ' || c == '\t') {
                if (!token.empty() || repeat_pending) finish(token, true);
            } else if (c == ',' || c == '/') {
                finish(token, true);
            } else if (c == '*') {
                if (repeat_pending) {
                    fault(6503);
                } else if (const int number = model_repeat_count(token)) {
                    fault(number);
                } else {
                    token.clear();
                    repeat_pending = true;
                }
            } else if ((c == '\'' || c == '"' || c == '(') && token.empty()) {
                fault(6504);
            } else if (token.size() == 4096) {
                fault(6103);  // a token longer than 4 KiB
            } else {
                token += c;
            }
        }
        if (steps.back().outcome == read_result::kind::fault) break;
    }
    return steps;
}

inline bool is_read_error_number(int number) {
    for (int known : {6100, 6101, 6102, 6103, 6500, 6501, 6502, 6503, 6504}) {
        if (number == known) return true;
    }
    return false;
}

// Bytes in memory whose reading fails at one offset, as a file's may.
class failing_bytes : public byte_stream {
public:
    failing_bytes(std::string_view bytes, std::size_t failing_byte)
        : bytes_(bytes), failing_byte_(failing_byte) {}
    int next_byte() override {
        if (bytes_.consumed() == failing_byte_) return read_failed;
        return bytes_.next_byte();
    }
    std::size_t consumed() const { return bytes_.consumed(); }

private:
    memory_bytes bytes_;
    std::size_t failing_byte_;
};

// Reads the whole file with read_value and compares every read with the model.
inline std::string check_reads(std::string_view file, std::size_t failing_byte = no_failure) {
    const std::vector<model_step> expected = model_reads(file, failing_byte);
    failing_bytes bytes(file, failing_byte);
    reader_position position;
    std::size_t count = 0;
    while (bytes.consumed() < file.size()) {
        const std::size_t before = bytes.consumed();
        const read_result got = read_value(bytes, position);
        const std::string where = "read " + std::to_string(count + 1) + ": ";
        if (count == expected.size()) return where + "the model ended before this read";
        const model_step& want = expected[count++];
        const int got_fault = got.outcome == read_result::kind::fault ? f_number(got.fault) : 0;
        if (got.outcome != want.outcome) {
            return where + "outcome " + std::to_string(static_cast<int>(got.outcome)) +
                   ", the model's " + std::to_string(static_cast<int>(want.outcome)) +
                   " (fault " + std::to_string(got_fault) + " / " +
                   std::to_string(want.fault_number) + ")";
        }
        if (got.outcome == read_result::kind::fault) {
            if (!is_read_error_number(got_fault)) {
                return where + "fault " + std::to_string(got_fault) + " is no READ number";
            }
            if (got_fault != want.fault_number) {
                return where + "fault " + std::to_string(got_fault) + ", the model's " +
                       std::to_string(want.fault_number);
            }
            // The message becomes the one "- " line of the report.
            if (got.message.empty() || got.message.size() > 900 ||
                got.message.find_first_of("\r\n") != std::string::npos) {
                return where + "the message is not one line of text";
            }
            return count == expected.size() ? std::string{} : where + "the model reads on";
        }
        if (bytes.consumed() != want.consumed) {
            return where + "consumed " + std::to_string(bytes.consumed()) + " bytes, the model " +
                   std::to_string(want.consumed);
        }
        if (bytes.consumed() == before) return where + "the read consumed nothing";
        if (got.outcome == read_result::kind::value) {
            if (std::string finding = check_rounding(*want.decimal, got.value); !finding.empty()) {
                return where + finding;
            }
        }
    }
    return count == expected.size() ? std::string{} : "the model reads more values";
}

// Everything one fuzz input is checked for: the whole input as one token, as a repeat
// count, and as an input file.
inline std::string check_input(std::string_view bytes) {
    if (std::string finding = check_conversion(bytes, convert_token(bytes)); !finding.empty()) {
        return "token: " + finding;
    }
    const int count_error = f_number(repeat_count_error(bytes));
    if (count_error != model_repeat_count(bytes)) {
        return "repeat count: " + std::to_string(count_error) + ", the model's " +
               std::to_string(model_repeat_count(bytes));
    }
    if (std::string finding = check_reads(bytes); !finding.empty()) return "file: " + finding;
    // The same file with a read failure at an offset the first byte chooses.
    if (!bytes.empty()) {
        const std::size_t failing = bytes.size() * static_cast<unsigned char>(bytes[0]) / 256;
        if (std::string finding = check_reads(bytes, failing); !finding.empty()) {
            return "file failing at byte " + std::to_string(failing) + ": " + finding;
        }
    }
    return {};
}

}  // namespace mphi::fuzz
