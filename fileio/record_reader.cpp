/*
 * Takes one number from a record of a byte stream and, when that succeeds, leaves the stream at
 * the start of the next record. read_value draws bytes through record_scanner, gathers them into a
 * token up to a separator or line end, converts it and passes over the rest of the line. The
 * caller's reader_position carries the record number and the last byte from call to call, so one
 * position must stay with one stream. A fault returns at once, without skipping to the next
 * record.
 */
#include "fileio/record_reader.hpp"

#include <cstdio>

#include "fileio/number_token.hpp"

namespace mphi {
namespace {

constexpr int cr = 13;
constexpr int lf = 10;

// Every byte read_value uses passes through take, which keeps the record number and last byte in
// step with the stream. The scanner holds references only, so the stream and the position must
// outlive it.
class record_scanner {
public:
    record_scanner(byte_stream& bytes, reader_position& position)
        : bytes_(bytes), position_(position) {}

    // The next byte; at the end of the file an LF is supplied once after a last byte
    // that is not itself an LF.
    int take() {
        // With a file holding just 1.5 and no line end, the fourth call gives an LF and stores it
        // as the last byte, so the fifth returns end_of_data. An empty file still has -1 there and
        // gets no LF.
        int c = bytes_.next_byte();
        if (c == byte_stream::end_of_data) {
            if (position_.last_byte == -1 || position_.last_byte == lf) return c;
            c = lf;
        }
        // A failed read returns before the position is touched.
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
            // A CR is held back until the next byte shows what it was: before an LF it is dropped
            // as part of the line end, before another byte it is kept as text.
            if (cr_pending && kept->size() < passed_over_kept) kept->push_back('\r');
            cr_pending = c == cr;
            if (!cr_pending && kept->size() < passed_over_kept) kept->push_back(static_cast<char>(c));
        }
    }

    read_result fault(error_code code, std::string message) const {
        read_result result;
        result.outcome = read_result::kind::fault;
        result.fault = code;
        result.message = std::move(message);
        return result;
    }

    read_result read_failure() const { return fault(error_code::read_failed, bytes_.failure_text()); }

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
        // Where char is signed, a byte such as 0xE9 would otherwise be negative and print as a
        // long sign-extended number. Quotes and backslashes are escaped too, so they cannot be
        // confused with the enclosing quotes or an escape.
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
        // The separator is already taken from the stream, so it is put in front of what
        // skip_record adds: the record "3, 4" gives the value 3 and passes over ", 4".
        if (separator != 0) result.passed_over.push_back(static_cast<char>(separator));
        // With no token the result keeps its default outcome, the null value.
        if (!token.empty()) {
            token_value converted = convert_token(token);
            if (converted.fault) {
                const bool beyond = *converted.fault == error_code::number_out_of_range;
                return scan.fault(*converted.fault,
                                  record_label(value_record) + quoted_token(token) +
                                      (beyond ? " is beyond the range of a double"
                                              : " is not a number"));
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
            // The record number already stands past the last line end: after a file of two lines
            // it is 3, and the message says 2. No token can be pending here, because take supplies
            // an LF first.
            return scan.fault(error_code::input_ends_early,
                              "the input file ends after record " +
                                  std::to_string(position.record - 1) +
                                  " where a value is still sought");
        }
        if (c == cr || c == lf) {
            // A CR ends the record wherever it stands; what follows it up to the LF is consumed
            // without being kept.
            if (c == cr && !scan.skip_record()) return scan.read_failure();
            // A line end with nothing taken is a blank: the reader goes on in the next
            // record, unless a repeat count waits for its value.
            if (!token.empty() || repeat_pending) return complete(true);
            value_record = position.record;
            continue;
        }
        // Noted before the line end is taken, because take raises the record number on an LF and
        // an error would then name the line after the token.
        value_record = position.record;
        if (c == ' ' || c == '\t') {
            if (token.empty() && !repeat_pending) continue;
            return complete(false, c);
        }
        if (c == ',' || c == '/') return complete(false, c);
        if (c == '*') {
            if (repeat_pending) {
                return scan.fault(error_code::repeat_count_repeated,
                                  record_label(value_record) +
                                      "a second repeat count within one value");
            }
            // The count is checked but not applied: 3*1.5 gives 1.5 once. An asterisk with nothing
            // before it is reported as a zero count.
            if (const std::optional<error_code> count_fault = repeat_count_error(token)) {
                const std::string head = record_label(value_record) + "repeat count ";
                switch (*count_fault) {
                    case error_code::repeat_count_not_whole:
                        return scan.fault(*count_fault,
                                          head + quoted_token(token) + " is not a whole number");
                    case error_code::repeat_count_too_large:
                        return scan.fault(*count_fault, head + quoted_token(token) +
                                                            " is beyond the 32-bit integer range");
                    default:  // repeat_count_zero
                        return scan.fault(*count_fault, head + quoted_token(token + "*") + " is zero");
                }
            }
            token.clear();
            repeat_pending = true;
            continue;
        }
        // This applies only where a token would begin, also after a repeat count. Further in, such
        // a character joins the token and convert_token refuses it.
        if ((c == '\'' || c == '"' || c == '(') && token.empty()) {
            return scan.fault(error_code::text_for_a_number,
                              record_label(value_record) +
                                  "quoted text or a parenthesised pair where a number "
                                  "is expected");
        }
        // Separators are handled above, so a token of exactly 4096 bytes is still converted when
        // one follows it.
        if (token.size() == longest_token) {
            return scan.fault(error_code::not_a_number,
                              record_label(value_record) + quoted_token(token) +
                                  " is not a number (a token longer than " +
                                  std::to_string(longest_token) + " bytes)");
        }
        token += static_cast<char>(c);
    }
}

}  // namespace mphi
