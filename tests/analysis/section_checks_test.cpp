// The plain-language checks of a section: each warning on a section made to provoke it, and
// none on the shipped examples and the reference runs that complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mphi/input_file.hpp"
#include "mphi/mphi.hpp"

namespace {

namespace fs = std::filesystem;

// The example beam 350 x 700.
mphi::section_input beam() {
    // The cases below change one copy of this section each, so it has to raise no warning itself.
    // Its squash load is (0.85 * 35 * 350 * 700 + 500 * 1875) / 1000 = 8226.25 kN and its steel
    // carries 937.5 kN in tension; changing these numbers moves the limits the load cases must
    // pass.
    mphi::section_input s;
    s.axial_load = 50;
    s.fc = 35;
    s.confinement = 1.1;
    s.fy = 500;
    s.width = 350;
    s.height = 700;
    s.cover_bottom = 50;
    s.cover_top = 50;
    s.cover_side = 40;
    s.bar_areas = {1473, 402};
    return s;
}

// Joins the field names with single spaces in the order of the warnings, keeping repeats; no
// warnings give an empty string.
std::string fields_of(const std::vector<mphi::section_warning>& warnings) {
    std::string fields;
    for (const auto& w : warnings) fields += (fields.empty() ? "" : " ") + w.field;
    return fields;
}

TEST(check_section, is_silent_on_the_examples_and_the_complete_reference_runs) {
    EXPECT_EQ(fields_of(mphi::check_section(beam())), "");
    for (const char* root : {MPHI_EXAMPLES, MPHI_TEST_DATA "/reference-runs"}) {
        for (const auto& entry : fs::directory_iterator(root)) {
            if (!fs::exists(entry.path() / "input_2.txt")) continue;
            const auto reading = mphi::read_input((entry.path() / "input_2.txt").string());
            // The section is tested before it is dereferenced. A run that does not complete is
            // skipped, since its section may deserve a warning.
            if (!reading.section || !mphi::analyse(*reading.section).complete()) continue;
            SCOPED_TRACE(entry.path().string());
            EXPECT_EQ(fields_of(mphi::check_section(*reading.section)), "");
        }
    }
}

struct provoking_section {
    const char* what;
    // A lambda converts to this plain pointer only if it captures nothing, so a change works on
    // the section it is handed.
    void (*change)(mphi::section_input&);
    const char* fields;    // the fields the warnings name, in order
    const char* contains;  // a phrase of the first warning
};

TEST(check_section, gives_each_warning_on_a_section_made_to_provoke_it) {
    const provoking_section cases[] = {
        {"covers overlap", [](mphi::section_input& s) { s.cover_bottom = s.cover_top = 360; }, "cover_top", "overlap"},
        {"bottom cover outside", [](mphi::section_input& s) { s.cover_bottom = -5; }, "cover_bottom", "outside"},
        {"top cover outside", [](mphi::section_input& s) { s.cover_top = 700; }, "cover_top cover_top", "outside"},
        {"side cover of half the width", [](mphi::section_input& s) { s.cover_side = 175; }, "cover_side", "half the width"},
        {"K below 1", [](mphi::section_input& s) { s.confinement = 0.8; }, "confinement", "below 1"},
        {"empty bottom row", [](mphi::section_input& s) { s.bar_areas = {0, 402}; }, "bar_areas", "yield of nothing"},
        {"metres", [](mphi::section_input& s) { s.width = 0.35; s.height = 0.7; s.cover_bottom = s.cover_top = 0.05; s.cover_side = 0.04; },
         "width height", "looks like metres"},
        {"covers in metres in a section in mm", [](mphi::section_input& s) { s.cover_bottom = s.cover_top = 0.05; s.cover_side = 0.04; },
         "cover_bottom cover_top cover_side", "looks like metres"},
        {"beyond the squash load", [](mphi::section_input& s) { s.axial_load = 20000; }, "axial_load", "squash load"},
        {"beyond the steel in tension", [](mphi::section_input& s) { s.axial_load = -1000; }, "axial_load", "steel carries"},
        {"fc below 8", [](mphi::section_input& s) { s.fc = 5; }, "fc", "below 8"},
        {"eleven rows", [](mphi::section_input& s) { s.bar_areas.assign(11, 100); }, "bar_areas", "1 to 10"},
        // Units mistaken: fy in ksi and in psi, fc in psi, areas in cm², covers in cm, K
        // given as a strength.
        {"fy in ksi", [](mphi::section_input& s) { s.fy = 60; }, "fy", "ksi or psi"},
        {"fy in psi", [](mphi::section_input& s) { s.fy = 60000; }, "fy", "ksi or psi"},
        {"fc in psi", [](mphi::section_input& s) { s.fc = 5000; }, "fc", "psi"},
        {"areas in cm²", [](mphi::section_input& s) { s.bar_areas = {14.73, 4.02}; }, "bar_areas", "cm²"},
        {"covers in cm", [](mphi::section_input& s) { s.cover_bottom = s.cover_top = 5; s.cover_side = 4; },
         "cover_bottom cover_top", "centimetres"},
        {"K as a strength", [](mphi::section_input& s) { s.confinement = 42; }, "confinement", "above 2.5"},
    };
    for (const provoking_section& c : cases) {
        SCOPED_TRACE(c.what);
        mphi::section_input s = beam();
        c.change(s);
        const auto warnings = mphi::check_section(s);
        EXPECT_EQ(fields_of(warnings), c.fields);
        ASSERT_FALSE(warnings.empty());
        EXPECT_NE(warnings.front().message.find(c.contains), std::string::npos) << warnings.front().message;
    }
}

// "Cannot carry it" is said from the model's own capacity, which an analysis agrees with:
// between the code's squash load and the capacity nothing is said, and beyond it the
// analysis cannot balance the load either.
TEST(check_section, says_cannot_carry_it_from_the_models_capacity) {
    mphi::section_input s = beam();
    const mphi::compression_capacity_result capacity = mphi::compression_capacity(s);
    ASSERT_FALSE(capacity.error);
    const double squash = mphi::squash_load(s);
    ASSERT_GT(capacity.force, squash);
    s.axial_load = (squash + capacity.force) / 2;
    EXPECT_EQ(fields_of(mphi::check_section(s)), "");
    s.axial_load = capacity.force * 1.01;
    const auto warnings = mphi::check_section(s);
    EXPECT_EQ(fields_of(warnings), "axial_load");
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].message.find("the model's compression capacity"), std::string::npos);
    EXPECT_NE(warnings[0].message.find("the code's squash load 0.85 fc b h + fy As is"), std::string::npos)
        << warnings[0].message;
    const mphi::analysis_result r = mphi::analyse(s);
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->message.find("beyond what the section carries in compression"), std::string::npos)
        << r.error->message;
}

// Just inside each limit of the unit checks nothing is said: they warn of units, not of
// unusual sections.
TEST(check_section, is_silent_just_inside_the_unit_limits) {
    const provoking_section cases[] = {
        {"fy 150", [](mphi::section_input& s) { s.fy = 150; }, "", ""},
        {"fy 1000", [](mphi::section_input& s) { s.fy = 1000; }, "", ""},
        {"fc 120", [](mphi::section_input& s) { s.fc = 120; }, "", ""},
        {"K 2.5", [](mphi::section_input& s) { s.confinement = 2.5; }, "", ""},
        {"0.05 % of steel", [](mphi::section_input& s) { s.bar_areas = {100, 22.5}; }, "", ""},
        {"covers of 10 mm", [](mphi::section_input& s) { s.cover_bottom = s.cover_top = 10; }, "", ""},
        {"covers of 5 mm in a slab strip 150 mm deep",
         [](mphi::section_input& s) { s.height = 150; s.cover_bottom = s.cover_top = 5; s.cover_side = 5; }, "", ""},
    };
    for (const provoking_section& c : cases) {
        SCOPED_TRACE(c.what);
        mphi::section_input s = beam();
        s.axial_load = 0;
        c.change(s);
        EXPECT_EQ(fields_of(mphi::check_section(s)), "");
    }
}

// The capacities in kN, with a single listed row counted at both faces.
TEST(load_capacity, is_the_squash_load_and_the_steel_in_tension) {
    mphi::section_input s = beam();
    // Compared exactly, so regrouping the products on either side could fail on the last bit.
    EXPECT_EQ(mphi::squash_load(s), (0.85 * 35 * 350 * 700 + 500 * (1473.0 + 402)) / 1000);
    EXPECT_EQ(mphi::tension_capacity(s), 500 * (1473.0 + 402) / 1000);
    // Counted at both faces, 500 * 2 * 1000 / 1000 = 1000 kN; counted once it would be 500.
    s.bar_areas = {1000};
    EXPECT_EQ(mphi::tension_capacity(s), 1000.0);
}

// The checks only warn: the analysis runs as it would.
TEST(check_section, does_not_stop_the_analysis) {
    mphi::section_input s = beam();
    s.confinement = 0.95;
    // Without a warning here, the completed run below would prove nothing.
    ASSERT_FALSE(mphi::check_section(s).empty());
    EXPECT_TRUE(mphi::analyse(s).complete());
}

}  // namespace
