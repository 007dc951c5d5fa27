// Reading the result files back: records and their values, as the picture program needs them.
#include "fileio/result_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mphi::read_result_records;
using records = std::vector<std::vector<double>>;

TEST(result_records, line_ends_and_separators_do_not_change_the_values) {
    const records expected = {{0.0, -431546.6619720274}, {1.700958485463239e-07, 55676363.97}};
    // The same two records with CR LF, with LF, and with tabs and no last line end. The comparison
    // is exact, so each text must convert to the very double that the literal above stands for,
    // however many zeros pad it.
    for (const char* bytes : {
             "   0.000000000000000E+000  -431546.661972027400000\r\n"
             "   1.700958485463239E-007   5.567636397000000E+007\r\n",
             "   0.000000000000000E+000  -431546.661972027400000\n"
             "   1.700958485463239E-007   5.567636397000000E+007\n",
             "0\t-431546.6619720274\n1.700958485463239E-007 \t 55676363.97",
         }) {
        const auto read = read_result_records(bytes);
        ASSERT_TRUE(read.readable) << read.message;
        EXPECT_EQ(read.records, expected) << bytes;
    }
}

TEST(result_records, empty_records_are_kept_so_that_a_caller_can_count_them) {
    // No bytes give no record, not one empty record; in the next check a line of blanks does count
    // as an empty one.
    EXPECT_EQ(read_result_records("").records, records{});
    EXPECT_EQ(read_result_records("1\r\n\r\n  \r\n2\r\n").records, (records{{1}, {}, {}, {2}}));
}

TEST(result_records, number_forms_are_those_of_the_input) {
    // All four values stay in one record, though number_record puts no more than three on a line.
    EXPECT_EQ(read_result_records("1.5D2 1.5-3 .5 -2.500000000000000E+008").records,
              (records{{150, 0.0015, 0.5, -2.5e8}}));
}

TEST(result_records, a_token_that_is_not_a_number_names_its_record) {
    struct bad_case {
        const char* bytes;
        long record;
        const char* message;
    };
    // A comma does not separate values here, and a CR without an LF after it belongs to its token,
    // whereas read_value ends a value at either. Records are counted from 1, and the fault names
    // the one that holds the bad token.
    const bad_case cases[] = {
        {"1\r\n1.5x 2\r\n", 2, "record 2: \"1.5x\" is not a number"},
        {"1\r\n2\r\n1e999\r\n", 3, "record 3: \"1e999\" is beyond the range of a double"},
        {"nan\n", 1, "record 1: \"nan\" is not a number"},
        {"1,5\n", 1, "record 1: \"1,5\" is not a number"},
        {"1\r\n2\r3\r\n", 2, "record 2: \"2\\x0D3\" is not a number"},
    };
    for (const bad_case& c : cases) {
        const auto read = read_result_records(c.bytes);
        EXPECT_FALSE(read.readable) << c.bytes;
        EXPECT_EQ(read.fault_record, c.record) << c.bytes;
        EXPECT_EQ(read.message, c.message);
    }
}

}  // namespace
