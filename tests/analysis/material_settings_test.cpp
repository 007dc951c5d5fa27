// Material settings: with none, and with today's values given explicitly, every golden case
// keeps its bytes; a given value enters with the set-up's roundings; each setting changes
// what a hand calculation says it changes; values that cannot be used are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/model_setup.hpp"
#include "mphi/mphi.hpp"
#include "support/column_sections.hpp"
#include "mphi/input_file.hpp"
#include "mphi/result_files.hpp"

namespace mphi {
namespace {

namespace fs = std::filesystem;

std::vector<section_input> golden_sections() {
    std::vector<fs::path> dirs;
    for (const auto& entry : fs::directory_iterator(MPHI_TEST_DATA "/golden")) {
        if (entry.is_directory()) dirs.push_back(entry.path());
    }
    std::sort(dirs.begin(), dirs.end());
    std::vector<section_input> sections;
    for (const fs::path& dir : dirs) {
        const input_reading reading = read_input((dir / "input_2.txt").string());
        if (reading.section) sections.push_back(*reading.section);
    }
    return sections;
}

std::string texts_of(const analysis_result& r) {
    return output_text(r) + "|" + mom_curv_text(r) + "|" + (r.error ? report_text(*r.error) : "");
}

analysis_result analysed_with(const section_input& s, const material_settings& m) {
    analysis_options options;
    options.materials = m;
    return analyse(s, options);
}

TEST(material_settings, todays_values_given_keep_every_golden_byte) {
    const std::vector<section_input> sections = golden_sections();
    ASSERT_GT(sections.size(), 200u);
    material_settings es;
    es.steel_modulus = 205000;
    material_settings eps;
    eps.peak_strain = 0.002;  // held in single precision, as the analysis's own
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string plain = texts_of(analyse(sections[i]));
        EXPECT_EQ(texts_of(analysed_with(sections[i], es)), plain) << "section " << i;
        EXPECT_EQ(texts_of(analysed_with(sections[i], eps)), plain) << "section " << i;
    }
}

TEST(material_settings, ec_and_ft_given_as_formed_keep_the_bytes) {
    // Where the set-up forms Ec and ft without a fault and the given Ec is accepted, giving
    // the same two numbers changes nothing.
    int compared = 0;
    for (const section_input& s : golden_sections()) {
        if (!(std::isfinite(s.fc) && s.fc >= 8 && s.fc < 1e6)) continue;
        material_settings m;
        m.concrete_modulus = 5000 * std::pow(s.fc, 0.5);
        m.tensile_strength = static_cast<double>(0.36f) *
                             std::pow(s.fc - 8, static_cast<double>(2.0f / 3.0f));
        if (material_settings_refusal(s, m) || !(*m.tensile_strength > 0)) continue;
        ++compared;
        EXPECT_EQ(texts_of(analysed_with(s, m)), texts_of(analyse(s))) << "fc " << s.fc;
    }
    EXPECT_GT(compared, 100);
}

section_input column(double load) { return testing::column_300x500(load, {942, 942}); }

// What each setting changes in the properties, against a hand calculation.
struct setting_case {
    const char* name;
    material_settings materials;
    double steel_modulus;
    double yield_strain;
    double concrete_modulus;
    double tensile_strength;
    double peak_strain;
};

material_settings with(void (*set)(material_settings&)) {
    material_settings m;
    set(m);
    return m;
}

const double fy_single = static_cast<double>(450.0f);
const double ec_30 = 5000 * std::sqrt(30.0);
const double ft_30 = -(static_cast<double>(0.36f) * std::pow(22.0, static_cast<double>(2.0f / 3.0f)));
const double eps_c0 = static_cast<double>(0.002f);

void PrintTo(const setting_case& c, std::ostream* os) { *os << c.name; }

class material_setting_cases : public ::testing::TestWithParam<setting_case> {};

TEST_P(material_setting_cases, enter_the_properties_as_a_hand_calculation_says) {
    const setting_case& c = GetParam();
    const setup_outcome o = set_up_model(column(500), c.materials);
    ASSERT_FALSE(o.error) << o.error->message;
    EXPECT_EQ(o.setup.model.steel.modulus, c.steel_modulus);
    EXPECT_EQ(o.setup.model.steel.yield_strain, c.yield_strain);
    EXPECT_EQ(o.setup.model.concrete.modulus, c.concrete_modulus);
    EXPECT_EQ(o.setup.model.concrete.tensile_strength, c.tensile_strength);
    EXPECT_EQ(o.setup.model.concrete.peak_strain, c.peak_strain);
    EXPECT_EQ(o.setup.model.concrete.tension, c.materials.tension);
    // n = Es / Ec as the derived quantities give it.
    EXPECT_EQ(derived_quantities_of(column(500), c.materials).modular_ratio,
              c.steel_modulus / c.concrete_modulus);
}

INSTANTIATE_TEST_SUITE_P(
    settings, material_setting_cases,
    ::testing::Values(
        setting_case{"none", {}, 205000, static_cast<double>(static_cast<float>(fy_single / 205000)),
                     ec_30, ft_30, eps_c0},
        // 200000 is exact in single precision; the yield strain is fy / Es in single precision.
        setting_case{"steel_modulus_200000", with([](material_settings& m) { m.steel_modulus = 200000; }),
                     200000, static_cast<double>(static_cast<float>(fy_single / 200000)), ec_30,
                     ft_30, eps_c0},
        // 200000.3 is held as the nearest single-precision number, 200000.296875.
        setting_case{"steel_modulus_held_in_single_precision",
                     with([](material_settings& m) { m.steel_modulus = 200000.3; }), 200000.296875,
                     static_cast<double>(static_cast<float>(fy_single / 200000.296875)), ec_30,
                     ft_30, eps_c0},
        setting_case{"concrete_modulus", with([](material_settings& m) { m.concrete_modulus = 31000; }),
                     205000, static_cast<double>(static_cast<float>(fy_single / 205000)), 31000,
                     ft_30, eps_c0},
        setting_case{"tensile_strength", with([](material_settings& m) { m.tensile_strength = 3.5; }),
                     205000, static_cast<double>(static_cast<float>(fy_single / 205000)), ec_30,
                     -3.5, eps_c0},
        setting_case{"no_tension", with([](material_settings& m) { m.tension = false; }), 205000,
                     static_cast<double>(static_cast<float>(fy_single / 205000)), ec_30, 0.0,
                     eps_c0},
        // 0.0025 is held as 0.0024999999441206455.
        setting_case{"peak_strain", with([](material_settings& m) { m.peak_strain = 0.0025; }),
                     205000, static_cast<double>(static_cast<float>(fy_single / 205000)), ec_30,
                     ft_30, 0.0024999999441206455}),
    [](const ::testing::TestParamInfo<setting_case>& info) { return std::string(info.param.name); });

TEST(material_settings, without_tension_nothing_cracks_and_the_cracking_moment_is_zero) {
    material_settings m;
    m.tension = false;
    for (const double load : {-200.0, 0.0, 500.0}) {
        const analysis_result r = analysed_with(column(load), m);
        ASSERT_TRUE(r.complete()) << load << ": " << r.error->message;
        EXPECT_EQ(r.cracking->kind, cracking_kind::no_tension);
        EXPECT_EQ(r.cracking->point.moment, 0.0);
        EXPECT_EQ(r.cracking->point.curvature, 0.0);
        // The curve starts at 0, 0, 0 and then rises to yield.
        EXPECT_EQ(r.curve[1].curvature, 0.0);
        EXPECT_EQ(r.curve[2].curvature, 0.0);
        EXPECT_GT(r.curve[3].moment, 0.0);
        // Without the tension of the concrete the yield moment can only be the same or lower.
        const analysis_result with_tension = analyse(column(load));
        EXPECT_LE(r.yield->point.moment, with_tension.yield->point.moment * (1 + 1e-9)) << load;
    }
}

TEST(material_settings, the_cracking_moment_follows_the_tensile_strength) {
    // Without axial load and before cracking the section is elastic: the cracking moment is
    // ft I / (h/2) of the transformed section, proportional to ft. Doubling ft doubles it to
    // within the concrete's slight nonlinearity in compression at that moment (below 1 %).
    material_settings weak;
    weak.tensile_strength = 2;
    material_settings strong;
    strong.tensile_strength = 4;
    const analysis_result a = analysed_with(column(0), weak);
    const analysis_result b = analysed_with(column(0), strong);
    ASSERT_TRUE(a.complete() && b.complete());
    EXPECT_NEAR(b.cracking->point.moment / a.cracking->point.moment, 2.0, 0.02);
    // And the curvature at cracking is ft / (Ec h/2) at the bottom face, doubled as well.
    EXPECT_NEAR(b.cracking->point.curvature / a.cracking->point.curvature, 2.0, 0.02);
}

TEST(material_settings, the_yield_curvature_follows_the_yield_strain) {
    // Below the balanced load the bottom bars yield first at eps_y = fy / Es: a smaller Es
    // means a larger yield strain and a larger yield curvature (eps_c0 of the top unchanged,
    // the neutral axis moves little), roughly in proportion.
    material_settings soft;
    soft.steel_modulus = 164000;  // 205000 / 1.25
    const analysis_result a = analyse(column(0));
    const analysis_result b = analysed_with(column(0), soft);
    ASSERT_TRUE(a.complete() && b.complete());
    const double ratio = b.yield->point.curvature / a.yield->point.curvature;
    EXPECT_GT(ratio, 1.1);
    EXPECT_LT(ratio, 1.25);
}

struct refused_setting {
    const char* name;
    material_settings materials;
    const char* field;
};

void PrintTo(const refused_setting& c, std::ostream* os) { *os << c.name; }

class material_refusals : public ::testing::TestWithParam<refused_setting> {};

TEST_P(material_refusals, stop_the_analysis_with_f6701_naming_the_field) {
    const analysis_result r = analysed_with(column(500), GetParam().materials);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->letter(), 'F');
    EXPECT_EQ(r.error->number(), 6701);
    EXPECT_NE(r.error->message.find(GetParam().field), std::string::npos) << r.error->message;
    EXPECT_FALSE(r.cracking);
    EXPECT_TRUE(r.curve.empty());
}

INSTANTIATE_TEST_SUITE_P(
    settings, material_refusals,
    ::testing::Values(
        // fc / eps_c0 = 15000 MPa; K fc / eps_cc = 36 / 0.004 = 9000 MPa.
        refused_setting{"concrete_modulus_at_the_secant",
                        with([](material_settings& m) { m.concrete_modulus = 14999; }),
                        "concrete_modulus"},
        refused_setting{"tensile_strength_zero",
                        with([](material_settings& m) { m.tensile_strength = 0; }),
                        "tensile_strength"},
        refused_setting{"tensile_strength_negative",
                        with([](material_settings& m) { m.tensile_strength = -2.8; }),
                        "tensile_strength"},
        refused_setting{"tensile_strength_without_tension",
                        with([](material_settings& m) {
                            m.tension = false;
                            m.tensile_strength = 2.8;
                        }),
                        "tensile_strength"},
        refused_setting{"steel_modulus_not_a_number",
                        with([](material_settings& m) { m.steel_modulus = std::nan(""); }),
                        "steel_modulus"},
        refused_setting{"steel_modulus_beyond_single_precision",
                        with([](material_settings& m) { m.steel_modulus = 1e39; }),
                        "steel_modulus"},
        refused_setting{"peak_strain_zero_in_single_precision",
                        with([](material_settings& m) { m.peak_strain = 1e-50; }), "peak_strain"}),
    [](const ::testing::TestParamInfo<refused_setting>& info) { return std::string(info.param.name); });

TEST(material_settings, a_given_ec_above_both_secants_is_taken) {
    // 20000 MPa, below 5000 fc^0.5 = 27386 MPa but above both secants: r0 = 20000 / 5000 = 4.
    material_settings m;
    m.concrete_modulus = 20000;
    const analysis_result r = analysed_with(column(0), m);
    ASSERT_TRUE(r.complete()) << r.error->message;
    // The cracking strain ft / Ec is larger: the section cracks at a larger curvature.
    EXPECT_GT(r.cracking->point.curvature, analyse(column(0)).cracking->point.curvature);
}

}  // namespace
}  // namespace mphi
