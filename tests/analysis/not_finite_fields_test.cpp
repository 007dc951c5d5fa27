// Every door of the library refuses a section field of NaN or an infinity with F6700 naming
// the field, before anything is computed from it.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "mphi/full_response.hpp"
#include "mphi/interaction.hpp"
#include "mphi/mphi.hpp"
#include "support/case_names.hpp"
#include "support/column_sections.hpp"

namespace mphi {
namespace {

// The field text serves twice: field_of uses it to pick the member to overwrite, and the error
// must give it back.
struct not_finite_case {
    std::string field;  // as the error names it
    double value;
    std::string value_name;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// not_finite_case.
void PrintTo(const not_finite_case& c, std::ostream* os) { *os << c.field << " = " << c.value_name; }

// The field's place in the section: a number field by its name, a bar area by its index.
double& field_of(section_input& s, const std::string& field) {
    for (const auto& [name, member] : section_number_fields) {
        if (name == field) return s.*member;
    }
    // What matches no number field is taken as a bar area. The prefix "bar_areas[" is ten
    // characters long, so index 10 holds the digit: "bar_areas[2]" gives '2' - '0' = 2. This form
    // can name one-digit rows only.
    return s.bar_areas.at(static_cast<std::size_t>(field.at(10) - '0'));
}

std::vector<not_finite_case> every_field_and_value() {
    std::vector<std::string> fields;
    for (const auto& entry : section_number_fields) fields.emplace_back(entry.first);
    // Rows 0 to 2 need a base section with at least three bar areas, or the at call in field_of
    // throws. With three values for each field, n number fields give (n + 3) * 3 cases.
    for (int row = 0; row < 3; ++row) fields.push_back("bar_areas[" + std::to_string(row) + "]");
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> values[] = {
        {inf, "plus_infinity"}, {-inf, "minus_infinity"}, {std::numeric_limits<double>::quiet_NaN(), "NaN"}};
    std::vector<not_finite_case> cases;
    for (const std::string& field : fields) {
        for (const auto& [value, name] : values) cases.push_back({field, value, name});
    }
    return cases;
}

class not_finite_field : public ::testing::TestWithParam<not_finite_case> {
protected:
    // A fresh column with a single field overwritten, so a correct error can name no other field.
    section_input section() const {
        section_input s = testing::hooped_column();
        field_of(s, GetParam().field) = GetParam().value;
        return s;
    }
    // The field name is expected in file_name, and rfind from position 0 checks that the message
    // begins with it. A failed ASSERT leaves only this helper and the calling test goes on, so a
    // test must not read the error on the strength of this call.
    void expect_refused(const std::optional<analysis_error>& error) const {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, error_code::not_finite);
        EXPECT_EQ(error->code_text(), "F6700");
        EXPECT_EQ(error->file_name, GetParam().field);
        EXPECT_EQ(error->message.rfind(GetParam().field + " is ", 0), 0u) << error->message;
    }
};

TEST_P(not_finite_field, is_refused_by_analyse_with_nothing_computed) {
    const analysis_result r = analyse(section());
    expect_refused(r.error);
    EXPECT_FALSE(r.cracking.has_value());
    EXPECT_FALSE(r.yield.has_value());
    EXPECT_TRUE(r.curve.empty());
    // With material settings the field is refused the same way.
    analysis_options options;
    // Both settings are usable in themselves, so the refusal must still name the section's field.
    options.materials.steel_modulus = 200000;
    options.materials.tension = false;
    expect_refused(analyse(section(), options).error);
}

TEST_P(not_finite_field, is_refused_by_the_full_response) {
    full_response_settings settings;
    const full_response_result r = full_response(section(), settings);
    expect_refused(r.first_yield.error);
    EXPECT_TRUE(r.points.empty());
}

TEST_P(not_finite_field, is_refused_by_the_derived_quantities_at_once) {
    const derived_quantities q = derived_quantities_of(section());
    expect_refused(q.error);
    EXPECT_EQ(q.concrete_modulus, 0);
    EXPECT_EQ(q.squash_load, 0);
    EXPECT_EQ(q.compression_capacity, 0);
}

TEST_P(not_finite_field, is_refused_by_the_hoop_confinement_by_its_own_name) {
    const hoop_confinement_outcome o =
        hoop_confinement(section(), testing::hooped_column_hoops(), testing::hooped_column_bars);
    expect_refused(o.error);
    EXPECT_FALSE(o.result.has_value());
}

TEST_P(not_finite_field, is_the_one_warning_of_check_section) {
    const std::vector<section_warning> warnings = check_section(section());
    // A field that is not finite must not set off further warnings as well. The size is asserted
    // because warnings[0] is read next.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].field, GetParam().field);
    EXPECT_EQ(warnings[0].message, not_finite_error(GetParam().field, GetParam().value).message);
}

// The diagram sets its own loads, yet a section's load of NaN or an infinity is refused
// as every other door refuses it.
TEST_P(not_finite_field, is_refused_by_the_interaction_diagram) {
    interaction_options options;
    options.loads = 3;
    options.threads = 1;
    const interaction_diagram d = interaction(section(), options);
    expect_refused(d.error);
}

INSTANTIATE_TEST_SUITE_P(every_section_field, not_finite_field,
                         ::testing::ValuesIn(every_field_and_value()),
                         [](const ::testing::TestParamInfo<not_finite_case>& info) {
                             // A field such as bar_areas[0] has brackets, which googletest does
                             // not accept in a test name, so the text goes through case_name.
                             return testing::case_name(info.index,
                                                       info.param.field + "_" + info.param.value_name);
                         });

}  // namespace
}  // namespace mphi
