#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mphi/error_codes.hpp"

namespace mphi {

// The bytes of an input file as the record reader takes them, one at a time.
class byte_stream {
public:
    static constexpr int end_of_data = -1;
    static constexpr int read_failed = -2;

    virtual ~byte_stream() = default;
    // The next byte (0 ... 255), end_of_data when none is left, or read_failed.
    virtual int next_byte() = 0;
    // What the system said of the last failed read.
    virtual std::string failure_text() const { return "the system reports a read failure"; }
};

// What the reader remembers of a file from one read to the next.
struct reader_position {
    long record = 1;     // number of the record (line) the next byte belongs to
    int last_byte = -1;  // the last byte taken, -1 before the first one
};

struct read_result {
    enum class kind { value, null_value, fault };
    kind outcome = kind::null_value;
    double value = 0.0;
    error_code fault = error_code::read_failed;  // the READ error when outcome is fault
    std::string message;  // one line for the error report
    // For a value: its token as written, and what its record held after the token (the
    // separator that ended it first, without the line end; at most passed_over_kept bytes),
    // which the reading passes over.
    std::string token;
    std::string passed_over;
};

inline constexpr std::size_t passed_over_kept = 40;

// The longest token the reader takes (4 KiB). No number needs more, and a longer one is
// refused when its next byte comes, without being held: a file of any size ends there.
inline constexpr std::size_t longest_token = 4096;

// Reads the next value: skips empty and blank records, takes one token (with an optional
// repeat count), converts it and consumes the rest of its record. A comma or slash with
// nothing before it, or a repeat count followed by a blank, a comma or the record end,
// gives the null value. A last record without a line end is read as if it had one. A
// token (or repeat count) longer than longest_token is not a number (not_a_number).
read_result read_value(byte_stream& bytes, reader_position& position);

// A token as it may appear in an error message: non-printable bytes as \xHH, long
// tokens shortened, in double quotes.
std::string quoted_token(std::string_view token);

// A byte_stream over bytes held in memory.
class memory_bytes : public byte_stream {
public:
    explicit memory_bytes(std::string_view bytes) : bytes_(bytes) {}
    int next_byte() override {
        if (next_ == bytes_.size()) return end_of_data;
        return static_cast<unsigned char>(bytes_[next_++]);
    }
    std::size_t consumed() const { return next_; }

private:
    std::string_view bytes_;
    std::size_t next_ = 0;
};

}  // namespace mphi
