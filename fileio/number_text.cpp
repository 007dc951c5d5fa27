#include "fileio/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>


namespace mphi {
namespace {

struct decimal_digits {
    char digits[17];  // d1 ... d17, d1 not 0
    int k;            // |v| is about 0.d1d2...d17 * 10^k
};

// The first 17 significant digits of |v|, correctly rounded: std::to_chars gives exactly
// the text of printf's %.16e (both convert the exact binary value, ties to even), for a
// fraction of printf's work.
decimal_digits seventeen_digits(double magnitude) {
    char text[40];
    *std::to_chars(text, text + sizeof text - 1, magnitude, std::chars_format::scientific, 16)
         .ptr = '\0';
    decimal_digits out{};
    out.digits[0] = text[0];
    for (int i = 1; i < 17; ++i) out.digits[i] = text[i + 1];  // skip the point
    out.k = std::atoi(text + 19) + 1;                           // after "d.dddddddddddddddde"
    return out;
}

}  // namespace

std::string number_text(double v) {
    if (v == 0.0) return "0.000000000000000E+000";
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";

    decimal_digits d = seventeen_digits(std::fabs(v));
    const int k_found = d.k;

    // Round half up to 16 digits; a carry out of d1 leaves 1 followed by zeros.
    char digits[16];
    for (int i = 0; i < 16; ++i) digits[i] = d.digits[i];
    int k = d.k;
    if (d.digits[16] >= '5') {
        int i = 15;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++k;
        }
    }

    std::string text;
    if (v < 0.0) text += '-';
    // The form follows the magnitude as found before the rounding to 16 digits. (No double
    // of the fixed form rounds up to 10^7: 17 digits always tell it from 10^7.)
    if (k_found >= 1 && k_found <= 7) {
        for (int position = 0; position < k + 15; ++position) {
            if (position == k) text += '.';
            text += position < 16 ? digits[position] : '0';
        }
    } else {
        text += digits[0];
        text += '.';
        text.append(digits + 1, 15);
        const int exponent = k - 1;
        text += 'E';
        text += exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        text += static_cast<char>('0' + magnitude / 100);
        text += static_cast<char>('0' + magnitude / 10 % 10);
        text += static_cast<char>('0' + magnitude % 10);
    }
    return text;
}

std::string number_record(std::span<const double> values) {
    std::string record;
    std::size_t in_record = 0;
    for (double value : values) {
        if (in_record == 3) {
            record += "\r\n";
            in_record = 0;
        }
        record += ' ';
        std::string text = number_text(value);
        record.append(field_width - text.size(), ' ');
        record += text;
        ++in_record;
    }
    record += "\r\n";
    return record;
}

}  // namespace mphi
