#include "fileio/record_reader.hpp"

#include <cstdio>

#include "fileio/number_token.hpp"

namespace mphi {
namespace {

constexpr int cr = 13;
constexpr int lf = 10;

class record_scanner {
public:
    record_scanner(byte_stream& bytes, reader_position& position)
        : bytes_(bytes), position_(position) {}

    // The next byte; at the end of the file an LF is supplied once after a last byte
    // that is not itself an LF.
    int take() {
        int c = bytes_.next_byte();
        if (c == byte_stream::end_of_data) {
            if (position_.last_byte == -1 || position_.last_byte == lf) return c;
            c = lf;
        }
        if (c == byte_stream::read_failed) return c;
        position_.last_byte = c;
        if (c == lf) ++position_.record;
        return c;
    }

    // Consumes bytes up to and including the next LF; false when a read fails. The bytes
    // before the line end (a CR there excluded) are kept in *kept, up to passed_over_kept.
    bool skip_record(std::string* kept = nullptr) {
        bool cr_pending = false;
        for (;;) {
            int c = take();
            if (c == lf || c == byte_stream::end_of_data) return true;
            if (c == byte_stream::read_failed) return false;
            if (!kept) continue;
            if (cr_pending && kept->size() < passed_over_kept) kept->push_back('\r');
            cr_pending = c == cr;
            if (!cr_pending && kept->size() < passed_over_kept) kept->push_back(static_cast<char>(c));
        }
    }

    read_result fault(int number, std::string message) const {
        read_result result;
        result.outcome = read_result::kind::fault;
        result.fault_number = number;
        result.message = std::move(message);
        return result;
    }

    read_result read_failure() const { return fault(6500, bytes_.failure_text()); }

private:
    byte_stream& bytes_;
    reader_position& position_;
};

std::string record_label(long record) { return "record " + std::to_string(record) + ": "; }

}  // namespace

std::string quoted_token(std::string_view token) {
    constexpr std::size_t shown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < token.size() && i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    if (token.size() > shown) out += "...";
    out += '"';
    return out;
}

read_result read_value(byte_stream& bytes, reader_position& position) {
    record_scanner scan(bytes, position);
    std::string token;
    bool repeat_pending = false;
    long value_record = position.record;

    // The token is complete: convert it, then consume the rest of its record unless the
    // record end itself completed it.
    auto complete = [&](bool record_consumed, int separator = 0) -> read_result {
        read_result result;
        if (separator != 0) result.passed_over.push_back(static_cast<char>(separator));
        if (!token.empty()) {
            token_value converted = convert_token(token);
            if (converted.number == 6103) {
                return scan.fault(6103, record_label(value_record) + quoted_token(token) +
                                            " is not a number");
            }
            if (converted.number == 6102) {
                return scan.fault(6102, record_label(value_record) + quoted_token(token) +
                                            " is beyond the range of a double");
            }
            result.outcome = read_result::kind::value;
            result.value = converted.value;
            result.token = token;
        }
        if (!record_consumed && !scan.skip_record(&result.passed_over)) {
            return scan.read_failure();
        }
        return result;
    };

    for (;;) {
        const int c = scan.take();
        if (c == byte_stream::read_failed) return scan.read_failure();
        if (c == byte_stream::end_of_data) {
            return scan.fault(6501, "the input file ends after record " +
                                        std::to_string(position.record - 1) +
                                        " where a value is still sought");
        }
        if (c == cr || c == lf) {
            if (c == cr && !scan.skip_record()) return scan.read_failure();
            // A line end with nothing taken is a blank: the reader goes on in the next
            // record, unless a repeat count waits for its value.
            if (!token.empty() || repeat_pending) return complete(true);
            value_record = position.record;
            continue;
        }
        value_record = position.record;
        if (c == ' ' || c == '\t') {
            if (token.empty() && !repeat_pending) continue;
            return complete(false, c);
        }
        if (c == ',' || c == '/') return complete(false, c);
        if (c == '*') {
            if (repeat_pending) {
                return scan.fault(6503, record_label(value_record) +
                                            "a second repeat count within one value");
            }
            switch (repeat_count_error(token)) {
                case 6101:
                    return scan.fault(6101, record_label(value_record) + "repeat count " +
                                                quoted_token(token) + " is not a whole number");
                case 6100:
                    return scan.fault(6100, record_label(value_record) + "repeat count " +
                                                quoted_token(token) +
                                                " is beyond the 32-bit integer range");
                case 6502:
                    return scan.fault(6502, record_label(value_record) + "repeat count " +
                                                quoted_token(token + "*") + " is zero");
                default: break;
            }
            token.clear();
            repeat_pending = true;
            continue;
        }
        if ((c == '\'' || c == '"' || c == '(') && token.empty()) {
            return scan.fault(6504, record_label(value_record) +
                                        "quoted text or a parenthesised pair where a number "
                                        "is expected");
        }
        if (token.size() == longest_token) {
            return scan.fault(6103, record_label(value_record) + quoted_token(token) +
                                        " is not a number (a token longer than " +
                                        std::to_string(longest_token) + " bytes)");
        }
        token += static_cast<char>(c);
    }
}

}  // namespace mphi
