// The response beyond first yield: the reference runs of an independent implementation of
// the procedure reproduced, the first-yield part equal to analyse, every ending of the
// procedure, the targets of the named points reached in balance, and the settings refused
// by name.
#include "mphi/full_response.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <vector>
#include <algorithm>
#include <atomic>
#include <thread>
#include <sstream>
#include <string>

#include "analysis/analysis_sequence.hpp"
#include "analysis/model_setup.hpp"
#include "mphi/mphi.hpp"
#include "mphi/input_file.hpp"
#include "mphi/result_files.hpp"
#include "materials/properties.hpp"
#include "section/section_response.hpp"
#include "solution/beyond_yield.hpp"
#include "solution/equilibrium.hpp"

namespace {

namespace fs = std::filesystem;

// Each run is one folder here, holding input_2.txt (the section), settings.txt (read by
// settings_of) and full.txt (the expected values, read by named_values).
const fs::path reference_runs = fs::path(MPHI_TEST_DATA) / "reference-runs" / "full-response";

// Reads pairs of words separated by white space and keeps the values as text, because some are
// numbers and others the names of criteria. A value must be a single word, or the pairs after it
// shift; a repeated name keeps its last value, and a file that does not open gives an empty map.
std::map<std::string, std::string> named_values(const fs::path& file) {
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string name, value;
    while (in >> name >> value) values[name] = value;
    return values;
}

// "spalling_strain 0.006, ..., hardening: onset_strain 0.008, ..., exponent 2" or
// "..., no hardening".
mphi::full_response_settings settings_of(const fs::path& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With commas and colons blanked, "0.006," reads as a plain number and "hardening:" as a word
    // that matches no setting and is passed over, as are the words of "no hardening".
    for (char& c : text) {
        if (c == ',' || c == ':') c = ' ';
    }
    std::istringstream words(text);
    mphi::full_response_settings s;
    std::string word;
    mphi::hardening_settings h;
    bool hardening = false;
    while (words >> word) {
        // Takes the word after a setting's name as its value, so that the outer loop goes on with
        // the next name. std::stod throws if that word is absent or not a number, which fails the
        // test.
        auto next = [&] {
            std::string v;
            words >> v;
            return std::stod(v);
        };
        if (word == "spalling_strain") s.spalling_strain = next();
        if (word == "concrete_ultimate_strain") s.concrete_ultimate_strain = next();
        if (word == "steel_strain_limit") s.steel_strain_limit = next();
        if (word == "strength_drop") s.strength_drop = next();
        // The comma operator puts both assignments under the one if: an onset strain is what marks
        // hardening as given, so the other hardening values have no effect in a file without it.
        if (word == "onset_strain") h.onset_strain = next(), hardening = true;
        if (word == "ultimate_strain") h.ultimate_strain = next();
        if (word == "ultimate_strength") h.ultimate_strength = next();
        if (word == "exponent") h.exponent = next();
    }
    // Left empty otherwise, since an engaged optional would itself turn hardening on.
    if (hardening) s.hardening = h;
    return s;
}

// The file must give a section. EXPECT_TRUE stands here because the fatal assertions of gtest work
// only in functions that return void.
mphi::section_input section_of(const fs::path& file) {
    const mphi::input_reading reading = mphi::read_input(file.string());
    EXPECT_TRUE(reading.section);
    return *reading.section;
}

// The parameter is the name of a folder under reference_runs.
class reference_run : public ::testing::TestWithParam<std::string> {};

// Runs the section with the settings of its folder and compares the named points and derived
// quantities as numbers, then the governing criteria and the step count as exact text.
TEST_P(reference_run, is_reproduced_to_a_relative_1e_11) {
    const fs::path dir = reference_runs / GetParam();
    const mphi::full_response_result r =
        mphi::full_response(section_of(dir / "input_2.txt"), settings_of(dir / "settings.txt"));
    ASSERT_TRUE(r.complete()) << (r.error ? r.error->message : r.first_yield.error->message);
    // The table below dereferences all three points, so the test has to stop here if one is
    // absent.
    ASSERT_TRUE(r.nominal && r.peak && r.ultimate);
    const std::map<std::string, double> computed = {
        {"first_yield_curvature", r.first_yield.yield->point.curvature},
        {"first_yield_moment", r.first_yield.yield->point.moment},
        {"nominal_curvature", r.nominal->curvature},
        {"nominal_moment", r.nominal->moment},
        {"peak_curvature", r.peak->curvature},
        {"peak_moment", r.peak->moment},
        {"ultimate_curvature", r.ultimate->curvature},
        {"ultimate_moment", r.ultimate->moment},
        {"equivalent_yield_curvature", *r.equivalent_yield_curvature},
        {"effective_stiffness", *r.effective_stiffness},
        {"curvature_ductility", *r.curvature_ductility},
    };
    const std::map<std::string, std::string> expected = named_values(dir / "full.txt");
    // The loop goes over the computed names, so a name missing from full.txt fails the test, while
    // a further name in the file is ignored.
    for (const auto& [name, value] : computed) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(expected.count(name));
        const double e = std::stod(expected.at(name));
        // An independent implementation of the same operations: a relative 1e-11 leaves
        // room for another order of rounding (today the values agree to the last bit).
        EXPECT_NEAR(value, e, 1e-11 * std::fabs(e)) << std::setprecision(17) << value;
    }
    // Text against text: the file must spell a criterion as name_of does, and give the steps as a
    // plain integer.
    EXPECT_EQ(expected.at("nominal_governs"), mphi::name_of(r.nominal_governs));
    EXPECT_EQ(expected.at("ultimate_governs"), mphi::name_of(r.ultimate_governs));
    EXPECT_EQ(expected.at("steps"), std::to_string(r.steps));
}

INSTANTIATE_TEST_SUITE_P(full_response, reference_run,
                         ::testing::Values("beam-350x700", "beam-350x700-hardening",
                                           "column-450x450", "column-450x450-ecu-0.02",
                                           "column-500x500"),
                         [](const auto& info) {
                             // A gtest parameter name may hold only letters, digits and
                             // underscores, so column-450x450-ecu-0.02 becomes
                             // column_450x450_ecu_0_02.
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-' || c == '.') c = '_';
                             }
                             return name;
                         });

// A section with the covers fixed at 50, 50 and 40. The load is in kN, as in an input file; the
// tests multiply it by 1000 to compare it with section forces.
mphi::section_input section(double axial_load_kn, double fc, double k, double fy, double b,
                            double h, std::vector<double> areas) {
    mphi::section_input s;
    s.axial_load = axial_load_kn;
    s.fc = fc;
    s.confinement = k;
    s.fy = fy;
    s.width = b;
    s.height = h;
    s.cover_bottom = 50;
    s.cover_top = 50;
    s.cover_side = 40;
    s.bar_areas = std::move(areas);
    return s;
}

// Sets only the three limits that decide where the response ends; the spalling strain and the
// hardening keep their defaults. An empty steel_limit leaves the choice to steel_strain_limit_of.
mphi::full_response_settings limits(double ecu, std::optional<double> steel_limit, double drop) {
    mphi::full_response_settings s;
    s.concrete_ultimate_strain = ecu;
    s.steel_strain_limit = steel_limit;
    s.strength_drop = drop;
    return s;
}

const mphi::section_input column_450 = section(2500, 30, 1.25, 420, 450, 450, {1257, 628, 1257});
// Differs from column_450 only in the confinement ratio of 1, for which the ending test takes the
// ultimate strain at the top face (y = 225) and not at the edge of the core (y = 175).
const mphi::section_input unconfined_column_450 =
    section(2500, 30, 1, 420, 450, 450, {1257, 628, 1257});
const mphi::section_input beam_350x700 = section(50, 35, 1.1, 500, 350, 700, {1473, 402});

struct ending_case {
    // Used unchanged as the gtest parameter name, so it must be distinct within the table and hold
    // only letters, digits and underscores.
    const char* name;
    mphi::section_input section;
    mphi::full_response_settings settings;
    mphi::nominal_criterion nominal;
    std::optional<mphi::ultimate_criterion> ultimate;  // nothing: not reached
};

// The settings steer each section to its ending. Limits of 100 and a drop of 1e-6 put every limit
// out of reach, so that the steps run out. An ultimate concrete strain of 0.0035 comes before the
// 0.004 of the nominal concrete criterion, so that the ultimate point serves as the nominal one
// too.
const ending_case ending_cases[] = {
    {"beam_governed_by_steel_strain", section(0, 35, 1.2, 500, 300, 600, {600, 600}), {},
     mphi::nominal_criterion::steel, mphi::ultimate_criterion::steel_strain},
    {"column_whose_moment_drops_after_the_cover_spalls", column_450, limits(0.02, {}, 0.8),
     mphi::nominal_criterion::concrete, mphi::ultimate_criterion::strength_drop},
    {"confined_column_governed_by_concrete_strain", column_450, {},
     mphi::nominal_criterion::concrete, mphi::ultimate_criterion::concrete_strain},
    // The strength drop is set out of the way, so that the cover's spalling leaves the core
    // unable to carry the load.
    {"unconfined_column_whose_load_is_no_longer_carried",
     section(5500, 30, 1, 420, 450, 450, {1257, 628, 1257}), limits(0.05, 0.5, 1e-9),
     mphi::nominal_criterion::concrete, mphi::ultimate_criterion::axial_load},
    {"beam_that_does_not_reach_ultimate_in_120_steps",
     section(0, 30, 1, 420, 400, 600, {1500, 1500}), limits(100, 100, 1e-6),
     mphi::nominal_criterion::steel, std::nullopt},
    {"nominal_point_that_is_the_ultimate_point", unconfined_column_450, limits(0.0035, {}, 0.8),
     mphi::nominal_criterion::ultimate, mphi::ultimate_criterion::concrete_strain},
};

class ending : public ::testing::TestWithParam<ending_case> {};

// The axial force of the section at a state, by the laws beyond yield.
double axial_force_at(const mphi::section_input& s, const mphi::full_response_settings& settings,
                      const mphi::section_state& state) {
    // A fresh model and fresh tables for every call, so the force is worked out from the state
    // alone and owes nothing to the run that produced it. Only the strain and the curvature are
    // used; the state's moment is not.
    mphi::setup_outcome setup = mphi::set_up_model(s);
    const mphi::beyond_yield_laws laws{
        settings.spalling_strain,
        settings.hardening ? std::optional<mphi::steel_hardening>(mphi::steel_hardening{
                                 settings.hardening->onset_strain,
                                 settings.hardening->ultimate_strain,
                                 settings.hardening->ultimate_strength,
                                 settings.hardening->exponent})
                           : std::nullopt};
    // The model keeps a pointer to the local laws, so they have to live until the response below
    // has been evaluated.
    setup.setup.model.beyond_yield = &laws;
    mphi::state_tables& t = setup.setup.tables;
    // The response is given the trial states, which therefore start from the committed ones of the
    // new model.
    t.bar_states_trial = t.bar_states_committed;
    return mphi::checked_section_response(state.ref_strain, state.curvature, setup.setup.model,
                                          t.fiber_states_trial, t.bar_states_trial)
        .forces.axial;
}

// Plane sections: y is measured from mid-height, positive towards the top, and compression is
// positive. The top face is at h/2 and the bottom bars at h/2 - d, which for h = 600 and a cover
// of 50 is 300 - 550 = -250.
double strain_at(const mphi::section_state& s, double y) { return s.ref_strain + s.curvature * y; }

// Checks each ending by recomputing strain and axial force at the named points, then the derived
// quantities, then the list of points against a plain first-yield analysis.
TEST_P(ending, ends_as_its_section_does_with_the_targets_reached_in_balance) {
    const ending_case& c = GetParam();
    const mphi::full_response_result r = mphi::full_response(c.section, c.settings);
    // A response that runs out of steps is complete as well: it has no ultimate point but also no
    // error, so this holds for every row of the table.
    ASSERT_TRUE(r.complete()) << (r.error ? r.error->message : "");
    ASSERT_TRUE(r.no_response_beyond_yield.empty());
    ASSERT_TRUE(r.nominal);
    EXPECT_EQ(r.nominal_governs, c.nominal);
    EXPECT_EQ(r.ultimate.has_value(), c.ultimate.has_value());
    if (c.ultimate) {
        EXPECT_EQ(r.ultimate_governs, *c.ultimate);
    }

    const double n = c.section.axial_load * 1000;
    const double tol_n = mphi::force_tolerance(n, mphi::analysis_tolerance);
    const double h = c.section.height;
    const double d = h - c.section.cover_bottom;
    // The ultimate concrete strain is taken at the edge of the confined core, one top cover below
    // the face: for h = 450 that is 225 - 50 = 175. Without confinement it is taken at the face
    // itself.
    const double y_ult = c.section.confinement == 1 ? h / 2 : h / 2 - c.section.cover_top;
    // Tied searches hold the fibre at its target up to the rounding of eps0 + phi y; the
    // bisection brackets it within 2^-60 of a step: 1e-12 covers both by far.
    const double within_rounding = 1e-12;
    // A named point has to meet two conditions at once: the governing fibre at its target strain,
    // and the section's axial force equal to the load within the force tolerance.
    auto expect_target = [&](const mphi::section_state& p, double y, double target) {
        EXPECT_NEAR(strain_at(p, y), target, within_rounding);
        EXPECT_LE(std::fabs(axial_force_at(c.section, c.settings, p) - n), tol_n);
    };
    // The nominal targets are 0.004 in compression at the top face and 0.015 in tension at the
    // bottom bars, hence the minus sign for the steel.
    if (r.nominal_governs == mphi::nominal_criterion::concrete) expect_target(*r.nominal, h / 2, 0.004);
    if (r.nominal_governs == mphi::nominal_criterion::steel) expect_target(*r.nominal, h / 2 - d, -0.015);
    if (r.ultimate && r.ultimate_governs == mphi::ultimate_criterion::concrete_strain) {
        expect_target(*r.ultimate, y_ult, c.settings.concrete_ultimate_strain);
    }
    if (r.ultimate && r.ultimate_governs == mphi::ultimate_criterion::steel_strain) {
        expect_target(*r.ultimate, h / 2 - d, -mphi::steel_strain_limit_of(c.settings));
    }
    // This ending has no target strain. Its point is known by its moment, strictly below the given
    // fraction of the peak (0.8 in the column's row), and must still be in balance. An ending by
    // axial load enters none of these branches, as the load is then no longer carried.
    if (r.ultimate && r.ultimate_governs == mphi::ultimate_criterion::strength_drop) {
        EXPECT_LT(r.ultimate->moment, c.settings.strength_drop * r.peak->moment);
        EXPECT_LE(std::fabs(axial_force_at(c.section, c.settings, *r.ultimate) - n), tol_n);
    }
    if (r.nominal_governs == mphi::nominal_criterion::ultimate) {
        EXPECT_EQ(r.nominal->curvature, r.ultimate->curvature);
        EXPECT_EQ(r.nominal->moment, r.ultimate->moment);
    }

    // The derived quantities from the named points, as defined.
    const mphi::section_state& y = r.first_yield.yield->point;
    // Exact equality of doubles, so these expressions keep the library's order of operations:
    // curvature times nominal moment first, then the division. Another grouping could differ in
    // the last bit.
    EXPECT_EQ(*r.effective_stiffness, y.moment / y.curvature);
    EXPECT_EQ(*r.equivalent_yield_curvature, (y.curvature * r.nominal->moment) / y.moment);
    if (r.ultimate) {
        EXPECT_EQ(*r.curvature_ductility, r.ultimate->curvature / *r.equivalent_yield_curvature);
        EXPECT_TRUE(r.ultimate_not_reached.empty());
    } else {
        // Ductility is a ratio to the ultimate curvature, so without an ultimate point it stays
        // empty and a reason is given in its place.
        EXPECT_FALSE(r.curvature_ductility);
        EXPECT_EQ(r.ultimate_not_reached, "not reached within 1000 times the first-yield curvature");
        EXPECT_EQ(r.steps, 120);
    }

    // The points: the first-yield curve as analyse gives it, then rising curvatures up to
    // the ultimate, the peak the largest moment among them.
    const mphi::analysis_result plain = mphi::analyse(c.section);
    ASSERT_EQ(r.first_yield_points, plain.curve.size());
    EXPECT_EQ(mphi::output_text(r.first_yield), mphi::output_text(plain));
    EXPECT_EQ(mphi::mom_curv_text(r.first_yield), mphi::mom_curv_text(plain));
    // The first pair compared is the first two points beyond yield; the pair across the end of the
    // first-yield curve is left out.
    for (std::size_t i = r.first_yield_points + 1; i < r.points.size(); ++i) {
        EXPECT_LT(r.points[i - 1].curvature, r.points[i].curvature);
    }
    if (r.ultimate) {
        EXPECT_EQ(r.points.back().curvature, r.ultimate->curvature);
    }
    // One point for each step, one more for the ultimate if reached, and one for the nominal
    // unless it is the ultimate or already the last point. The beam that runs out of steps thus
    // has its first-yield points, 120 more, and its nominal point where that is not the last.
    EXPECT_EQ(r.points.size(), r.first_yield_points + r.steps + (r.ultimate ? 1 : 0) +
                                   (r.nominal_governs != mphi::nominal_criterion::ultimate &&
                                            r.nominal->curvature != r.points.back().curvature
                                        ? 1
                                        : 0));
    // The peak is judged over the points beyond first yield only.
    for (std::size_t i = r.first_yield_points; i < r.points.size(); ++i) {
        EXPECT_LE(r.points[i].moment, r.peak->moment);
    }

    // Without hardening no bar stress leaves the plateau.
    const double fy = mphi::make_steel_props(c.section.fy).yield_strength;
    for (const mphi::response_point& p : r.points) {
        // A point carries at least two bar stresses, even for a section with fewer than two areas.
        ASSERT_EQ(p.bar_stresses.size(), c.section.bar_areas.size() < 2 ? 2 : c.section.bar_areas.size());
        for (const double stress : p.bar_stresses) EXPECT_LE(std::fabs(stress), fy);
    }
}

INSTANTIATE_TEST_SUITE_P(full_response, ending, ::testing::ValuesIn(ending_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same beam with and without hardening: its peak moment rises, and the bar stresses pass the
// yield strength without exceeding the ultimate strength of 575.
TEST(full_response, hardening_lifts_the_beam_past_its_plateau) {
    mphi::full_response_settings hardening;
    hardening.hardening = mphi::hardening_settings{0.008, 0.1, 575, 2.0};
    const mphi::full_response_result plateau = mphi::full_response(beam_350x700, {});
    const mphi::full_response_result hardened = mphi::full_response(beam_350x700, hardening);
    ASSERT_TRUE(plateau.complete() && hardened.complete());
    // kN·m to two decimals, as the figures are quoted.
    EXPECT_NEAR(plateau.peak->moment / 1e6, 470.53, 0.005);
    EXPECT_NEAR(hardened.peak->moment / 1e6, 499.16, 0.005);
    double largest = 0;
    for (const mphi::response_point& p : hardened.points) {
        for (const double stress : p.bar_stresses) largest = std::max(largest, std::fabs(stress));
        EXPECT_LE(largest, 575.0);
    }
    // Shows that the hardening branch was really entered; the upper bound above would hold on the
    // plateau as well.
    EXPECT_GT(largest, mphi::make_steel_props(500).yield_strength);
}

TEST(full_response, first_yield_part_equals_analyse_on_every_golden_case) {
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(fs::path(MPHI_TEST_DATA) / "golden")) {
        if (entry.is_directory()) cases.push_back(entry.path());
    }
    // Keeps the test from passing on an empty or partly filled folder, where the loop would
    // compare little or nothing.
    ASSERT_GT(cases.size(), 300u);
    for (const fs::path& dir : cases) {
        const mphi::input_reading reading = mphi::read_input((dir / "input_2.txt").string());
        // Cases whose input gives no section have nothing to analyse.
        if (!reading.section) continue;
        SCOPED_TRACE(dir.filename().string());
        const mphi::analysis_result plain = mphi::analyse(*reading.section);
        const mphi::full_response_result full = mphi::full_response(*reading.section, {});
        EXPECT_EQ(mphi::output_text(full.first_yield), mphi::output_text(plain));
        EXPECT_EQ(mphi::mom_curv_text(full.first_yield), mphi::mom_curv_text(plain));
        EXPECT_EQ(full.first_yield.error.has_value(), plain.error.has_value());
        if (plain.error) {
            // A stopped analysis must be passed on with the same message, and the full response
            // must also say why nothing follows it.
            EXPECT_EQ(full.first_yield.error->message, plain.error->message);
            EXPECT_FALSE(full.no_response_beyond_yield.empty());
        }
    }
}

TEST(full_response, says_why_there_is_no_response_beyond_yield) {
    // Under this load the axial load alone takes the section past first yield: the
    // first-yield analysis stops (M6301) and the response ends with it.
    const mphi::full_response_result r =
        mphi::full_response(section(6000, 30, 1, 420, 450, 450, {1257, 628, 1257}), {});
    ASSERT_TRUE(r.first_yield.error);
    EXPECT_EQ(r.first_yield.error->code, mphi::error_code::no_yield_point);
    // The stop is reported inside first_yield together with the reason below. The response's own
    // error stays empty, unlike for a refused setting.
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.no_response_beyond_yield, "the first-yield analysis stopped");
    EXPECT_FALSE(r.nominal || r.peak || r.ultimate || r.curvature_ductility);
}

struct refused_case {
    const char* name;
    mphi::full_response_settings settings;
    const char* names;  // the setting the message names
};

// Starts from the defaults so that a case shows only what it changes. The lambdas passed in
// capture nothing, which is what lets them convert to this function pointer.
mphi::full_response_settings with(void (*change)(mphi::full_response_settings&)) {
    mphi::full_response_settings s;
    change(s);
    return s;
}

// Hardening values that are accepted for the beam, so that in a case built on them the one field
// changed afterwards is the one refused.
void hardened(mphi::full_response_settings& s) { s.hardening = mphi::hardening_settings{0.008, 0.1, 575, 2}; }

// Several cases sit exactly on a bound to show that the bound itself is refused: a drop of 0 or 1,
// an ultimate strain equal to the onset, and a spalling strain of twice the peak strain. That last
// one is doubled from the float 0.002f, since twice the double 0.002 is a slightly different
// number.
const refused_case refused_cases[] = {
    {"spalling_at_twice_the_peak_strain",
     with([](auto& s) { s.spalling_strain = 2 * static_cast<double>(0.002f); }), "spalling_strain"},
    {"spalling_not_a_number", with([](auto& s) { s.spalling_strain = NAN; }), "spalling_strain"},
    {"ultimate_strain_zero", with([](auto& s) { s.concrete_ultimate_strain = 0; }),
     "concrete_ultimate_strain"},
    {"steel_limit_at_yield", with([](auto& s) { s.steel_strain_limit = 0.5e-3; }), "steel_strain_limit"},
    {"steel_limit_beyond_the_ultimate_strain", with([](auto& s) {
         // Has to come first: the limit of 0.2 is refused against the ultimate strain of 0.1 set
         // here.
         hardened(s);
         s.steel_strain_limit = 0.2;
     }),
     "steel_strain_limit"},
    {"drop_of_one", with([](auto& s) { s.strength_drop = 1; }), "strength_drop"},
    {"drop_of_zero", with([](auto& s) { s.strength_drop = 0; }), "strength_drop"},
    {"onset_at_yield", with([](auto& s) {
         // Fills the optional that the next line dereferences.
         hardened(s);
         s.hardening->onset_strain = 1e-3;
     }),
     "hardening onset_strain"},
    {"ultimate_strain_at_onset", with([](auto& s) {
         hardened(s);
         s.hardening->ultimate_strain = 0.008;
     }),
     "hardening ultimate_strain"},
    {"ultimate_strength_below_fy", with([](auto& s) {
         hardened(s);
         // Just below the 500 of beam_350x700, the section all these cases are run with.
         s.hardening->ultimate_strength = 499;
     }),
     "hardening ultimate_strength"},
    {"exponent_zero", with([](auto& s) {
         hardened(s);
         s.hardening->exponent = 0;
     }),
     "hardening exponent"},
};

class refused_setting : public ::testing::TestWithParam<refused_case> {};

TEST_P(refused_setting, is_an_error_naming_it_before_any_analysis) {
    const refused_case& c = GetParam();
    const mphi::full_response_result r = mphi::full_response(beam_350x700, c.settings);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code, mphi::error_code::setting_refused);
    EXPECT_EQ(r.error->code_text(), "F6701");
    EXPECT_EQ(r.error->file_name, c.names);
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the setting's name.
    EXPECT_EQ(r.error->message.rfind(std::string(c.names) + ": ", 0), 0u) << r.error->message;
    EXPECT_NE(r.error->message.find(" is refused: "), std::string::npos) << r.error->message;
    EXPECT_FALSE(r.first_yield.yield);
    // No section evaluation at all: the settings are checked before the first-yield analysis
    // begins.
    EXPECT_EQ(r.section_evaluations, 0);
}

INSTANTIATE_TEST_SUITE_P(full_response, refused_setting, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(full_response, defaults_of_the_steel_limit) {
    mphi::full_response_settings s;
    EXPECT_EQ(mphi::steel_strain_limit_of(s), 0.06);
    s.hardening = mphi::hardening_settings{0.008, 0.05, 575, 2};
    EXPECT_EQ(mphi::steel_strain_limit_of(s), 0.05);
    s.hardening->ultimate_strain = 0.1;
    EXPECT_EQ(mphi::steel_strain_limit_of(s), 0.06);
    EXPECT_FALSE(mphi::check_full_response_settings(beam_350x700, s));
}

TEST(state_at, reads_a_balanced_state_off_the_response_at_a_curvature_or_a_moment) {
    const mphi::full_response_result r = mphi::full_response(beam_350x700, {});
    ASSERT_TRUE(r.complete());
    const double n = beam_350x700.axial_load * 1000;
    const double tol_n = mphi::force_tolerance(n, mphi::analysis_tolerance);

    // At a point of the response: that point itself.
    const mphi::response_point& nominal_point = r.points[r.first_yield_points + 5];
    const mphi::state_reading at_point =
        mphi::state_at_curvature(beam_350x700, {}, nominal_point.curvature);
    ASSERT_TRUE(at_point.point);
    EXPECT_EQ(at_point.point->moment, nominal_point.moment);

    // Between two points, in each part: balanced at the curvature asked for.
    for (const double curvature : {0.5 * r.first_yield.yield->point.curvature,
                                   0.5 * (r.nominal->curvature + r.ultimate->curvature)}) {
        const mphi::state_reading s = mphi::state_at_curvature(beam_350x700, {}, curvature);
        ASSERT_TRUE(s.point);
        EXPECT_EQ(s.point->curvature, curvature);
        // The braces fill a section_state in the order curvature, moment, reference strain. The
        // force is then worked out anew from that state, independently of the reading.
        EXPECT_LE(std::fabs(axial_force_at(beam_350x700, {}, {s.point->curvature, s.point->moment,
                                                              s.point->ref_strain}) -
                            n),
                  tol_n);
        EXPECT_EQ(s.point->bar_stresses.size(), 2u);
    }

    // A service moment of 300 kN·m, before first yield: reached to a relative 1e-9 (the
    // bisection halves the step 60 times, the moment rises steadily within it).
    const mphi::state_reading service = mphi::state_at_moment(beam_350x700, {}, 300e6);
    ASSERT_TRUE(service.point);
    // The reading settles on the side that reaches the moment, so it is never below 300e6 N·mm and
    // at most 0.3 N·mm above it.
    EXPECT_GE(service.point->moment, 300e6);
    EXPECT_NEAR(service.point->moment, 300e6, 300e6 * 1e-9);
    EXPECT_LT(service.point->curvature, r.first_yield.yield->point.curvature);
    EXPECT_LT(std::fabs(service.point->bar_stresses[0]), mphi::make_steel_props(500).yield_strength);

    // Past either end of the response no point is given: a moment 1% above the peak returns the
    // reason, and twice the ultimate curvature returns an empty point.
    EXPECT_EQ(mphi::state_at_moment(beam_350x700, {}, 1.01 * r.peak->moment).not_on_the_response,
              "the moment is above the peak of the response");
    EXPECT_FALSE(mphi::state_at_curvature(beam_350x700, {}, 2 * r.ultimate->curvature).point);
}

// Work in section evaluations: a full response of a shipped example costs at most five
// first-yield analyses.
TEST(full_response, costs_at_most_five_analyses_on_the_shipped_examples) {
    for (const auto& entry : fs::directory_iterator(MPHI_EXAMPLES)) {
        const fs::path input = entry.path() / "input_2.txt";
        if (!fs::exists(input)) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const mphi::section_input s = section_of(input);
        const long before = mphi::section_evaluations_of_thread;
        const mphi::analysis_result plain = mphi::analyse(s);
        // The counter belongs to the thread and keeps running, so the cost of analyse is the
        // difference around the call. The full response reports its own count.
        const long analysis = mphi::section_evaluations_of_thread - before;
        const mphi::full_response_result full = mphi::full_response(s, {});
        ASSERT_TRUE(plain.complete() && full.complete() && full.ultimate);
        EXPECT_LE(full.section_evaluations, 5 * analysis)
            << full.section_evaluations << " against " << analysis;
        std::printf("%s: analysis %ld, full response %ld section evaluations\n",
                    entry.path().filename().c_str(), analysis, full.section_evaluations);
    }
}

// Full responses on many threads at once give the bits of one at a time; a cancel flag
// set before the start stops it as it stops analyse.
TEST(full_response, is_thread_safe_and_cancellable) {
    const mphi::section_input sections[] = {beam_350x700, column_450, unconfined_column_450};
    std::vector<mphi::full_response_result> alone;
    for (const mphi::section_input& s : sections) alone.push_back(mphi::full_response(s, {}));
    std::vector<std::thread> threads;
    // One list for each thread, all made before the first thread starts: each thread appends only
    // to its own, so no lock is needed and the outer vector never moves.
    std::vector<std::vector<mphi::full_response_result>> together(4);
    for (std::size_t t = 0; t < together.size(); ++t) {
        // t is captured by value because the loop goes on changing it; the rest may be captured by
        // reference, as the threads are joined before any of it goes out of scope.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (const mphi::section_input& s : sections) together[t].push_back(mphi::full_response(s, {}));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (const auto& results : together) {
        for (std::size_t i = 0; i < results.size(); ++i) {
            // Each thread holds three rounds of the three sections in order, nine results, so the
            // remainder finds the section: result 7 belongs to sections[1].
            const mphi::full_response_result& a = alone[i % 3];
            const mphi::full_response_result& b = results[i];
            ASSERT_EQ(a.points.size(), b.points.size());
            for (std::size_t k = 0; k < a.points.size(); ++k) {
                EXPECT_EQ(a.points[k].moment, b.points[k].moment);
                EXPECT_EQ(a.points[k].ref_strain, b.points[k].ref_strain);
            }
            EXPECT_EQ(a.ultimate->curvature, b.ultimate->curvature);
        }
    }

    // The settings hold only a pointer to the flag, so it must outlive the call.
    const std::atomic<bool> cancel{true};
    mphi::full_response_settings settings;
    settings.cancel = &cancel;
    const mphi::full_response_result cancelled = mphi::full_response(beam_350x700, settings);
    EXPECT_TRUE(cancelled.first_yield.cancelled);
    ASSERT_TRUE(cancelled.first_yield.error);
    EXPECT_EQ(cancelled.first_yield.error->code, mphi::error_code::cancelled);
    EXPECT_FALSE(cancelled.nominal || cancelled.ultimate);
}

// The materials of the first-yield analysis carry through: the first-yield part is analyse's
// with the same materials, and the spalling strain is judged against their peak strain.
TEST(full_response, takes_the_materials_of_the_analysis) {
    mphi::full_response_settings settings;
    settings.materials.steel_modulus = 200000;
    settings.materials.peak_strain = 0.0025;
    // Accepted because it is above twice the peak strain set here, 2 x 0.0025 = 0.005.
    settings.spalling_strain = 0.007;
    mphi::analysis_options options;
    options.materials = settings.materials;
    const mphi::full_response_result r = mphi::full_response(beam_350x700, settings);
    ASSERT_TRUE(r.complete()) << (r.error ? r.error->message : "");
    EXPECT_EQ(mphi::output_text(r.first_yield), mphi::output_text(mphi::analyse(beam_350x700, options)));
    // Makes sure that these materials change the result; otherwise the equality above would also
    // hold if they were ignored.
    EXPECT_NE(mphi::output_text(r.first_yield), mphi::output_text(mphi::analyse(beam_350x700)));

    settings.spalling_strain = 0.0045;  // above 0.004, not above twice 0.0025
    const mphi::full_response_result refused = mphi::full_response(beam_350x700, settings);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->file_name, "spalling_strain");
}

}  // namespace
