// The fuzzer's model of the reader, run in the ordinary test build: it must agree with the
// reader on the seed corpus and on every input the fuzzer ever found at fault, and it must
// itself notice a wrong value, a wrong number or a wrong position.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/reader_oracle.hpp"
#include "support/program_run.hpp"

namespace fs = std::filesystem;
using mphi::fuzz::check_input;
using mphi::fuzz::check_rounding;
using mphi::fuzz::model_reads;
using mphi::fuzz::token_decimal;
using mphi::read_result;

namespace {

TEST(fuzz_inputs, agree_with_the_model) {
    std::size_t replayed = 0;
    for (const char* folder : {MPHI_FUZZ_DIR "/corpus", MPHI_FUZZ_DIR "/regressions"}) {
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string bytes = mphi::testing::read_file(entry.path());
            EXPECT_EQ(check_input(bytes), "") << entry.path();
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u) << "no seed corpus found";
}

struct rounding_case {
    const char* token;
    double nearest;
};

// Tokens whose nearest double is known, many of them next to a rounding boundary.
const rounding_case rounding_cases[] = {
    {"5", 5.0},
    {"-.5e1", -5.0},
    {"1.5-3", 0.0015},
    {"2+4", 20000.0},
    {"1.5D2", 150.0},
    {"0.1", 0.1},
    {"-0", -0.0},
    {"0e999999999999999", 0.0},
    {"9007199254740993", 9007199254740992.0},   // tie between 2^53 and 2^53 + 2: even
    {"9007199254740995", 9007199254740996.0},   // tie: the even side is above
    {"9007199254740993.000000000000000000001", 9007199254740994.0},
    {"1.7976931348623157e308", DBL_MAX},
    {"1.7976931348623158e308", DBL_MAX},        // below the midpoint to 2^1024
    {"2.2250738585072014e-308", DBL_MIN},
    {"2.2250738585072011e-308", 2.225073858507201e-308},  // the largest subnormal
    {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
    {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
    {"2.4703282292062327e-324", 0.0},           // below half the smallest subnormal
    {"-1e-999", -0.0},
    {"1e-400", 0.0},
};

TEST(rounding_check, accepts_the_nearest_double_and_nothing_beside_it) {
    for (const auto& c : rounding_cases) {
        const auto d = token_decimal(c.token);
        ASSERT_TRUE(d) << c.token;
        EXPECT_EQ(check_rounding(*d, c.nearest), "") << c.token;
        const double up = std::nextafter(c.nearest, INFINITY);
        const double down = std::nextafter(c.nearest, -INFINITY);
        EXPECT_NE(check_rounding(*d, up), "") << c.token << " accepted " << up;
        EXPECT_NE(check_rounding(*d, down), "") << c.token << " accepted " << down;
        EXPECT_NE(check_rounding(*d, -c.nearest), "") << c.token << " accepted the wrong sign";
    }
}

TEST(rounding_check, tells_the_range_boundary) {
    // 2^1024 - 2^970 is the midpoint between the largest double and 2^1024.
    EXPECT_FALSE(mphi::fuzz::rounds_beyond_range(*token_decimal("1.7976931348623158e308")));
    EXPECT_TRUE(mphi::fuzz::rounds_beyond_range(*token_decimal("1.7976931348623159e308")));
    EXPECT_TRUE(mphi::fuzz::rounds_beyond_range(*token_decimal("-1e309")));
    EXPECT_FALSE(mphi::fuzz::rounds_beyond_range(*token_decimal("0e400")));
}

struct model_case {
    const char* file;
    std::vector<read_result::kind> outcomes;
    int fault_number;  // of the last read, 0 when it is no fault
};

constexpr auto value = read_result::kind::value;
constexpr auto null = read_result::kind::null_value;
constexpr auto fault = read_result::kind::fault;

// The record forms of the input file and what each gives.
const model_case model_cases[] = {
    {"1.5 2.5\n", {value}, 0},
    {"2,5\r\n7", {value, value}, 0},
    {"3*7\n", {value}, 0},
    {",\n/\n", {null, null}, 0},
    {"3* 5\n8\n", {null, value}, 0},
    {"3*\n5\n", {null, value}, 0},
    {"\n\n  4\n", {value}, 0},
    {"4\n\n", {value, fault}, 6501},
    {"4\n  ", {value, fault}, 6501},
    {"1.5\r junk\n2", {value, value}, 0},
    {"0*7\n", {fault}, 6502},
    {"*7\n", {fault}, 6502},
    {"3*4*5\n", {fault}, 6503},
    {"1.5*7\n", {fault}, 6101},
    {"2147483648*7\n", {fault}, 6100},
    {"-2147483648*7\n", {value}, 0},
    {"'a'\n", {fault}, 6504},
    {"(1,2)\n", {fault}, 6504},
    {"1.5x\n", {fault}, 6103},
    {"\xEF\xBB\xBF" "1\n", {fault}, 6103},
    {"1e999\n", {fault}, 6102},
    {"1e-999\n", {value}, 0},
};

TEST(reader_model, gives_the_outcome_of_each_record_form) {
    for (const auto& c : model_cases) {
        const auto steps = model_reads(c.file);
        std::vector<read_result::kind> outcomes;
        for (const auto& step : steps) outcomes.push_back(step.outcome);
        EXPECT_EQ(outcomes, c.outcomes) << c.file;
        EXPECT_EQ(steps.back().fault_number, c.fault_number) << c.file;
        EXPECT_EQ(check_input(c.file), "") << c.file;
    }
}

// A read failure ends the read that meets it, wherever in the record it comes.
TEST(reader_model, ends_with_a_read_failure_at_the_byte_that_cannot_be_read) {
    const std::string file = "1.5 junk\r\n2\r\n";
    for (std::size_t failing = 0; failing < file.size(); ++failing) {
        const auto steps = mphi::fuzz::model_reads(file, failing);
        EXPECT_EQ(steps.back().fault_number, 6500) << failing;
        EXPECT_EQ(steps.size(), failing < 10 ? 1u : 2u) << failing;
        EXPECT_EQ(mphi::fuzz::check_reads(file, failing), "") << failing;
    }
}

// The model and the reader agree on the longest token and the one byte more.
TEST(reader_model, refuses_a_token_longer_than_4096_bytes) {
    const std::string longest = std::string(4095, '0') + "5";
    const std::string files[] = {longest + "\n1\n", "0" + longest + "\n1\n", "2*" + longest + "\n",
                                 "2*0" + longest + "\n", std::string(5000, '\0')};
    const int last_fault[] = {0, 6103, 0, 6103, 6103};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        EXPECT_EQ(model_reads(files[i]).back().fault_number, last_fault[i]) << i;
        EXPECT_EQ(check_input(files[i]), "") << i;
    }
}

TEST(reader_model, places_the_read_position_after_the_record) {
    const auto steps = model_reads("1 2\r\n\r\n3,4\n5");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].consumed, 5u);   // "1 2\r\n"
    EXPECT_EQ(steps[1].consumed, 11u);  // the blank record and "3,4\n"
    EXPECT_EQ(steps[2].consumed, 12u);  // the last record, without its line end
}

}  // namespace
