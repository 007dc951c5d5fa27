// The text of an input file is the inverse of the reading: every value comes back bit for
// bit, with or without the notes after the numbers.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "mphi/input_file.hpp"

namespace {

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal, so a lost sign is noticed.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Walks the library's table of names and member pointers, so a number added to that table is
// compared here without a change.
void expect_same_bits(const mphi::section_input& read, const mphi::section_input& written) {
    for (const auto& [name, field] : mphi::section_number_fields) {
        EXPECT_EQ(bits(read.*field), bits(written.*field)) << name;
    }
    // The loop below indexes both vectors by the length of the first, so the lengths must agree. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(read.bar_areas.size(), written.bar_areas.size());
    for (std::size_t i = 0; i < read.bar_areas.size(); ++i) {
        EXPECT_EQ(bits(read.bar_areas[i]), bits(written.bar_areas[i])) << "bar_areas[" << i << "]";
    }
}

// A value and the name its test carries, which must be unique and hold only letters, digits and
// underscores.
struct text_case {
    const char* name;
    double value;
};

// The values press on places where text easily loses bits: fractions with no exact binary form,
// the sign of zero, both ends of the double range, and the step from 999999999999999 to 1e15.
const text_case text_cases[] = {
    {"tenth", 0.1},
    {"third", 1.0 / 3},
    {"negative_zero", -0.0},
    {"small", 1e-7},
    {"ten_thousandth", 1e-4},
    {"hundred_thousand", 1e5},
    {"largest_whole_written_in_full", 999999999999999.0},
    {"whole_from_1e15", 1e15},
    {"huge", 1.5e300},
    {"many_digits", 123456789.123456789},
    {"smallest_subnormal", 5e-324},
    {"largest", std::numeric_limits<double>::max()},
    {"negative_tiny", -2.5e-17},
    {"whole", 1473},
};

class input_file_text : public ::testing::TestWithParam<text_case> {};

TEST_P(input_file_text, reads_back_to_the_same_bits_with_and_without_notes) {
    const double v = GetParam().value;
    // Runs exactly twice, with 1 row and with max_bar_rows: the step leads from the first to the
    // second, and the next one passes the limit. This relies on max_bar_rows being above 1; at 1
    // the step would be 0 and the loop would not end.
    for (std::size_t rows = 1; rows <= mphi::max_bar_rows; rows += mphi::max_bar_rows - 1) {
        // The same value fills all nine numbers and every bar area, so each position of the file
        // is tried with it. The number of rows is not given, as it follows from the length of the
        // vector.
        const mphi::section_input s{v, v, v, v, v, v, v, v, v, std::vector<double>(rows, v)};
        for (auto notes : {mphi::input_text_notes::none, mphi::input_text_notes::on_each_line}) {
            const std::string text = mphi::input_file_text(s, notes);
            const mphi::input_reading reading = mphi::read_input_bytes(text, "input_2.txt");
            ASSERT_TRUE(reading.section) << text;
            EXPECT_FALSE(reading.error) << text;
            // The words written after a number must be passed over silently; a reading note about
            // them would mean that the writer's own text looks doubtful to the reader.
            EXPECT_TRUE(reading.notes.empty()) << text;
            expect_same_bits(*reading.section, s);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(values, input_file_text, ::testing::ValuesIn(text_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(input_file_text_layout, writes_one_number_a_line_as_the_shipped_examples) {
    // The 2 in the expected text has no field here: it is the number of areas, written between the
    // side cover and the first area.
    const mphi::section_input beam{50, 35, 1.1, 500, 350, 700, 50, 50, 40, {1473, 402}};
    EXPECT_EQ(mphi::input_file_text(beam), "50\n35\n1.1\n500\n350\n700\n50\n50\n40\n2\n1473\n402\n");
}

TEST(input_file_text_layout, pads_each_number_before_its_note) {
    // Numbers of different lengths, from "1" to "804.25", show that the notes start in one column.
    // The axial load is -0.0 to show that the sign of zero is written.
    const mphi::section_input column{-0.0, 30, 1, 500, 400, 400, 50, 50, 40, {804.25, 0.1, 804.25}};
    EXPECT_EQ(mphi::input_file_text(column, mphi::input_text_notes::on_each_line),
              "-0                       axial load in kN (compression positive)\n"
              "30                       fc in MPa\n"
              "1                        K = confined strength over fc\n"
              "500                      fy in MPa\n"
              "400                      width b in mm\n"
              "400                      height h in mm\n"
              "50                       bottom cover in mm\n"
              "50                       top cover in mm\n"
              "40                       side cover in mm\n"
              "3                        number of bar rows\n"
              "804.25                   area of bar row 1 (bottom) in mm2\n"
              "0.1                      area of bar row 2 in mm2\n"
              "804.25                   area of bar row 3 (top) in mm2\n");
    // A single row is both the bottom and the top one, so its note must say both faces instead of
    // choosing one.
    const mphi::section_input single{0, 30, 1, 500, 400, 400, 50, 50, 40, {1000}};
    const std::string text = mphi::input_file_text(single, mphi::input_text_notes::on_each_line);
    EXPECT_NE(text.find("area of bar row 1 (both faces) in mm2\n"), std::string::npos) << text;
}

}  // namespace
