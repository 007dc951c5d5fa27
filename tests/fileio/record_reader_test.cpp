/*
 * Checks how read_value turns a stream of bytes into values, null values and faults. It takes its
 * bytes through byte_stream, so the tests can feed it from memory, from a stream that never ends
 * and from one that fails, and some also check how far the stream was consumed. One
 * reader_position goes with one stream through all its reads, because the messages name records
 * counted from the stream's beginning. first_value makes a single read; read_all repeats it until
 * the bytes are used up or a fault comes.
 */
#include "fileio/record_reader.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>
#include "support/case_names.hpp"

namespace {

using kind = mphi::read_result::kind;
using code = mphi::error_code;

// Reads every value of the bytes the way the program reads its input: a read while bytes
// remain, until none is left or a read fails.
struct reading {
    // In the order of the reads; a fault can only be the last of them.
    std::vector<mphi::read_result> results;
    std::size_t consumed_after_first = 0;
};

// Empty bytes give no result at all, as the loop makes no read; bytes left over after the last
// value, even a lone line end, still cause one more read.
reading read_all(const std::string& bytes) {
    mphi::memory_bytes stream(bytes);
    mphi::reader_position position;
    reading out;
    while (stream.consumed() < bytes.size()) {
        out.results.push_back(mphi::read_value(stream, position));
        if (out.results.size() == 1) out.consumed_after_first = stream.consumed();
        if (out.results.back().outcome == kind::fault) break;
    }
    return out;
}

// Reads even when there are no bytes, which read_all does not, so the table can check the fault of
// an empty input.
mphi::read_result first_value(const std::string& bytes) {
    mphi::memory_bytes stream(bytes);
    mphi::reader_position position;
    return mphi::read_value(stream, position);
}

// `value` is compared only for a value and `fault` only for a fault; in the other cases they are
// fillers.
struct record_case {
    const char* record;
    kind outcome;
    double value;   // for a value
    code fault = code::read_failed;  // for a fault
};

// The first two characters of the made name are cut off; substr would throw if the name were
// shorter than that.
void PrintTo(const record_case& c, std::ostream* out) {
    *out << mphi::testing::case_name(0, c.record).substr(2);
}

class record_table : public ::testing::TestWithParam<record_case> {};

TEST_P(record_table, gives_the_value_of_its_first_token) {
    const mphi::read_result got = first_value(GetParam().record);
    // An assertion that ends the test here, since the value or fault of a wrong outcome would tell
    // nothing.
    ASSERT_EQ(got.outcome, GetParam().outcome) << GetParam().record << " " << got.message;
    if (got.outcome == kind::value) {
        EXPECT_EQ(got.value, GetParam().value);
    }
    if (got.outcome == kind::fault) {
        EXPECT_EQ(got.fault, GetParam().fault);
    }
}

// A bare sign after the mantissa starts an exponent, so "1.5-3" is 1.5 * 10^-3 = 0.0015. A blank
// or comma right after "3*" gives a null value, and the 7 behind it is not read. A number too
// small for a double becomes 0, while one too large is a fault.
INSTANTIATE_TEST_SUITE_P(
    records, record_table,
    ::testing::Values(
        record_case{"1.5 2.5\n", kind::value, 1.5}, record_case{"2,5\n", kind::value, 2},
        record_case{"1.5D2\n", kind::value, 150}, record_case{"1.5-3\n", kind::value, 0.0015},
        record_case{"3*7\n", kind::value, 7}, record_case{",\n", kind::null_value, 0},
        record_case{"/\n", kind::null_value, 0}, record_case{"  \t 42  \n", kind::value, 42},
        record_case{"42\tnote\n", kind::value, 42}, record_case{"7/8\n", kind::value, 7},
        record_case{"3* 7\n", kind::null_value, 0}, record_case{"3*,7\n", kind::null_value, 0},
        record_case{"5\r6\n", kind::value, 5}, record_case{"5", kind::value, 5},
        record_case{"\n\n  \n9\n", kind::value, 9}, record_case{"1e-999\n", kind::value, 0},
        record_case{"0*7\n", kind::fault, 0, code::repeat_count_zero},
        record_case{"*7\n", kind::fault, 0, code::repeat_count_zero},
        record_case{"1.5*7\n", kind::fault, 0, code::repeat_count_not_whole},
        record_case{"3000000000*7\n", kind::fault, 0, code::repeat_count_too_large},
        record_case{"3*4*5\n", kind::fault, 0, code::repeat_count_repeated},
        record_case{"3**5\n", kind::fault, 0, code::repeat_count_repeated},
        record_case{"1.5x\n", kind::fault, 0, code::not_a_number},
        record_case{"abc\n", kind::fault, 0, code::not_a_number},
        record_case{"T\n", kind::fault, 0, code::not_a_number},
        record_case{"1e999\n", kind::fault, 0, code::number_out_of_range},
        record_case{"'5'\n", kind::fault, 0, code::text_for_a_number},
        record_case{"\"5\"\n", kind::fault, 0, code::text_for_a_number},
        record_case{"(1,2)\n", kind::fault, 0, code::text_for_a_number},
        record_case{"3*'a'\n", kind::fault, 0, code::text_for_a_number},
        record_case{"5'\n", kind::fault, 0, code::not_a_number},
        record_case{"\xEF\xBB\xBF" "5\n", kind::fault, 0, code::not_a_number},
        record_case{"", kind::fault, 0, code::input_ends_early},
        record_case{"\n", kind::fault, 0, code::input_ends_early},
        record_case{"   ", kind::fault, 0, code::input_ends_early}),
    [](const auto& info) { return mphi::testing::case_name(info.index, info.param.record); });

TEST(record_reader, reads_lf_cr_lf_and_a_missing_last_line_end_alike) {
    for (const std::string bytes : {"100\n30\n1.2\n", "100\r\n30\r\n1.2\r\n", "100\n30\n1.2"}) {
        const reading got = read_all(bytes);
        ASSERT_EQ(got.results.size(), 3u) << bytes;
        EXPECT_EQ(got.results[0].value, 100);
        EXPECT_EQ(got.results[1].value, 30);
        EXPECT_EQ(got.results[2].value, 1.2);
        // In "100\r\n30..." the LF is at offset 4, so 5 bytes are consumed: CR and LF belong to
        // the first read, and nothing of the next record is taken.
        EXPECT_EQ(got.consumed_after_first, bytes.find('\n') + 1) << "the read stops after its line end";
    }
}

TEST(record_reader, passes_over_empty_records_between_values_but_not_after_the_last) {
    const reading between = read_all("1\n\n   \n2\n");
    ASSERT_EQ(between.results.size(), 2u);
    EXPECT_EQ(between.results[1].value, 2);

    const reading trailing = read_all("1\n2\n\n");
    // Two reads consume 4 of the 5 bytes, so a third one starts on the empty last record. That
    // record counts too, hence "after record 3" in the message.
    ASSERT_EQ(trailing.results.size(), 3u);
    EXPECT_EQ(trailing.results[2].fault, code::input_ends_early);
    EXPECT_EQ(trailing.results[2].message, "the input file ends after record 3 where a value is still sought");
}

TEST(record_reader, keeps_the_record_after_a_repeat_count_at_the_end_of_its_line) {
    // "3*" ends its record with a null value; the next number is read from the next record.
    const reading got = read_all("3*\n8\n");
    // One read gives one result: the count 3 does not produce three null values.
    ASSERT_EQ(got.results.size(), 2u);
    EXPECT_EQ(got.results[0].outcome, kind::null_value);
    EXPECT_EQ(got.results[1].outcome, kind::value);
    EXPECT_EQ(got.results[1].value, 8);
}

TEST(record_reader, a_cr_ends_the_value_and_drops_the_rest_of_its_line) {
    const reading got = read_all("5\r6\n7\n");
    ASSERT_EQ(got.results.size(), 2u);
    EXPECT_EQ(got.results[0].value, 5);
    EXPECT_EQ(got.results[1].value, 7);
}

TEST(record_reader, names_the_record_and_quotes_the_text_in_its_messages) {
    const reading got = read_all("100\n\n30\n1.5x\n");
    // The empty second record is counted, which puts "1.5x" in record 4.
    ASSERT_EQ(got.results.back().fault, code::not_a_number);
    EXPECT_EQ(got.results.back().message, "record 4: \"1.5x\" is not a number");

    // Bytes that are not printable are quoted as \x and two hex digits, so the byte order mark
    // stays visible in the message.
    EXPECT_EQ(first_value("\xEF\xBB\xBF" "5\n").message, "record 1: \"\\xEF\\xBB\\xBF5\" is not a number");
    EXPECT_EQ(first_value("1e999\n").message, "record 1: \"1e999\" is beyond the range of a double");
    EXPECT_EQ(first_value("0*7\n").message, "record 1: repeat count \"0*\" is zero");
    const std::string long_token(100, '7');
    EXPECT_EQ(first_value(long_token + "x\n").message,
              "record 1: \"" + std::string(40, '7') + "...\" is not a number");
}

// An endless stream of one byte after a beginning, as /dev/zero is.
class endless_bytes : public mphi::byte_stream {
public:
    endless_bytes(std::string beginning, char byte) : beginning_(std::move(beginning)), byte_(byte) {}
    int next_byte() override {
        // Counted before the byte is chosen, so `taken` includes the byte being returned and the
        // index into the beginning is one less.
        ++taken;
        // Through unsigned char, so that a byte of 0x80 or more does not turn negative where char
        // is signed.
        if (taken <= beginning_.size()) return static_cast<unsigned char>(beginning_[taken - 1]);
        return static_cast<unsigned char>(byte_);
    }
    std::size_t taken = 0;

private:
    std::string beginning_;
    char byte_;
};

// A number may be written with up to 4096 bytes; the byte after them ends the read (the
// token is not a number) without waiting for its end, which an endless stream never gives.
TEST(record_reader, takes_a_token_of_4096_bytes_and_refuses_a_longer_one_at_its_next_byte) {
    // 4094 zeros and "15" make exactly 4096 bytes. In the next line the "2*" before them does not
    // count towards the limit.
    EXPECT_EQ(first_value(std::string(4094, '0') + "15\n").value, 15);
    EXPECT_EQ(first_value("2*" + std::string(4094, '0') + "15\n").value, 15);

    // Each count is the beginning's length plus 4097, the first byte over the limit: 4 + 4097 =
    // 4101 after two line ends and two blanks, 2 + 4097 = 4099 after "3*".
    struct endless_case {
        std::string beginning;
        char byte;
        std::size_t taken;  // bytes taken up to the one that makes the token too long
    } cases[] = {
        {"", '7', 4097},
        {"", '\0', 4097},
        {"\n\n  ", '\0', 4101},
        {"3*", '7', 4099},
    };
    for (const auto& c : cases) {
        endless_bytes stream(c.beginning, c.byte);
        mphi::reader_position position;
        const mphi::read_result got = mphi::read_value(stream, position);
        ASSERT_EQ(got.outcome, kind::fault) << c.taken;
        EXPECT_EQ(got.fault, code::not_a_number) << c.taken;
        EXPECT_EQ(stream.taken, c.taken);
        // The message quotes the token's first 40 bytes, not 40 printed characters: each NUL takes
        // four characters, as \x00.
        const std::string shown = c.byte == '7' ? std::string(40, '7') : [] {
            std::string nul;
            for (int i = 0; i < 40; ++i) nul += "\\x00";
            return nul;
        }();
        // Two line ends in the beginning put the token in record 3.
        const std::string record = c.beginning.empty() || c.beginning == "3*" ? "1" : "3";
        EXPECT_EQ(got.message, "record " + record + ": \"" + shown +
                                   "...\" is not a number (a token longer than 4096 bytes)");
    }
}

// A stream whose read fails after some bytes.
class failing_bytes : public mphi::byte_stream {
public:
    explicit failing_bytes(std::string before) : before_(std::move(before)) {}
    int next_byte() override {
        if (next_ < before_.size()) return static_cast<unsigned char>(before_[next_++]);
        // Every call after the last byte fails again, so the stream never reports an end.
        return read_failed;
    }

private:
    std::string before_;
    std::size_t next_ = 0;
};

TEST(record_reader, reports_a_failed_read) {
    // The failure comes before a token, inside one, and after a complete one. In "12 rest" the
    // value is already known, but the read must still pass the rest of its record, so failing
    // there makes the whole read a fault.
    for (const char* before : {"", "12", "12 rest"}) {
        failing_bytes stream(before);
        mphi::reader_position position;
        const mphi::read_result got = mphi::read_value(stream, position);
        EXPECT_EQ(got.outcome, kind::fault) << before;
        EXPECT_EQ(got.fault, code::read_failed) << before;
    }
}

}  // namespace
