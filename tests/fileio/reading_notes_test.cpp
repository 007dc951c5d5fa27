// The notes of a reading: where the reading rules take something other than what the file
// seems to say, the reading says so, naming the record; a file read as it is written has
// none. The rules themselves stay: the values are those of the reading without notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mphi/input_file.hpp"

namespace {

// The beam 300x500 with one record replaced or the records cut short.
std::string beam_file(std::size_t records = 12, int replaced = 0, const char* by = "") {
    // Records 2, 3 and 4 are fc, the confinement and fy, 8 and 9 the top and side cover, 10 the
    // number of bar rows, and the bar areas come last; the record numbers in the expected notes
    // rest on this order.
    const char* lines[] = {"0", "30", "1", "500", "300", "500", "50", "50", "40", "2", "1257", "402"};
    std::string text;
    for (std::size_t i = 0; i < records && i < 12; ++i) {
        // `replaced` counts from 1, as the notes do, so its default 0 matches no record and the
        // beam stays as written.
        text += (static_cast<int>(i) + 1 == replaced ? by : lines[i]);
        text += "\r\n";
    }
    return text;
}

struct notes_case {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::string file;
    std::vector<std::string> notes;
};

// The row count decides how many areas are wanted. In row_count_rounded 2.5 becomes 3, so a third
// area "0" is appended to leave the rounding as the only note; in numbers_not_read the count stays
// 2, so the two added lines are records 13 and 14, past the last area.
const notes_case notes_cases[] = {
    {"as_written", beam_file(), {}},
    {"trailing_comma_only", beam_file(12, 9, "40,"), {}},
    {"decimal_comma", beam_file(12, 3, "1,1"),
     {"record 3: `1,1` read as 1 \u2014 the decimal separator is the point"}},
    {"decimal_comma_in_fc", beam_file(12, 2, "27,5"),
     {"record 2: `27,5` read as 27 \u2014 the decimal separator is the point"}},
    // An annotation after the number is no mistake.
    {"text_after_the_number", beam_file(12, 1, "100.0   axial load, kN"), {}},
    {"two_numbers_on_a_line", beam_file(11, 11, "1257 402"),
     {"record 11: `1257 402` read as 1257; the number after it on the line is passed over "
      "(one number a line)",
      "record 12 missing: a bar area taken as 0"}},
    {"null_value", beam_file(12, 4, ",500"), {"record 4: no number before the comma: fy taken as 0"}},
    {"slash_first", beam_file(12, 4, "/"), {"record 4: no number before the slash: fy taken as 0"}},
    {"row_count_rounded", beam_file(12, 10, "2.5") + "0\r\n",
     {"record 10: 2.5 rows rounded to 3"}},
    {"areas_missing", beam_file(10), {"records 11\u201312 missing: bar areas taken as 0"}},
    {"one_area_missing", beam_file(11), {"record 12 missing: a bar area taken as 0"}},
    {"covers_missing", beam_file(7),
     {"records 8\u201310 missing: the top cover, the side cover, the number of bar rows taken as 0"}},
    {"numbers_not_read", beam_file() + "5\r\n6\r\n",
     {"records 13\u201314: 2 numbers after the last bar area, not read (the file gives 2 bar rows)"}},
    {"empty",
     "",
     {"the file gave no numbers: every value is taken as 0, so fc is 0 and a run stops with "
      "M6201 (DOMAIN)"}},
};

// GoogleTest finds this by argument-dependent lookup and shows the case by its name when it fails.
void PrintTo(const notes_case& c, std::ostream* out) { *out << c.name; }

class reading_notes : public ::testing::TestWithParam<notes_case> {};

TEST_P(reading_notes, name_the_record_and_what_was_taken) {
    const notes_case& c = GetParam();
    const mphi::input_reading reading = mphi::read_input_bytes(c.file, "input_2.txt");
    ASSERT_FALSE(reading.error) << reading.error->message;
    // The whole list is compared, so an extra note, a missing one or another order fails as well
    // as a changed text.
    EXPECT_EQ(reading.notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(all, reading_notes, ::testing::ValuesIn(notes_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(reading_notes, leave_the_values_as_the_rules_read_them) {
    const auto noted = mphi::read_input_bytes(beam_file(12, 3, "1,1"), "input_2.txt");
    ASSERT_TRUE(noted.section);
    EXPECT_EQ(noted.section->confinement, 1.0);
    const auto short_file = mphi::read_input_bytes(beam_file(11), "input_2.txt");
    ASSERT_TRUE(short_file.section);
    // Record 10 still says 2 rows, so the missing record 12 gives a second area of 0, not a
    // shorter list.
    EXPECT_EQ(short_file.section->bar_areas, (std::vector<double>{1257, 0}));
}

TEST(reading_notes, are_none_for_the_examples) {
    for (const char* example : {"beam-350x700", "column-450x450-concrete-governs",
                                "column-500x500-high-load"}) {
        SCOPED_TRACE(example);
        const auto reading =
            mphi::read_input(std::string(MPHI_EXAMPLES) + "/" + example + "/input_2.txt");
        ASSERT_TRUE(reading.section);
        EXPECT_TRUE(reading.notes.empty());
    }
}

}  // namespace
