// The JSON interface of the material settings, the confinement from the hoops and the
// derived quantities: each answer is the library's, each body it cannot take is refused
// naming the field, and the analyses with settings share the slots of the plain ones.
#include "server/materials_interface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mphi/result_files.hpp"
#include "support/column_sections.hpp"

namespace {

using nlohmann::json;

// The middle row holds two bars and the outer rows four, each of radius 10: π·10² = 314.16, so the
// rows are 1256.6, 628.3 and 1256.6. The tests send {4, 2, 4} as bars_per_row to match; change the
// areas and the counts together.
const json column = {{"axial_load", 1500}, {"fc", 30},        {"confinement", 1},
                     {"fy", 420},          {"width", 400},    {"height", 600},
                     {"cover_bottom", 50}, {"cover_top", 50}, {"cover_side", 40},
                     {"bar_areas", {4 * M_PI * 100, 2 * M_PI * 100, 4 * M_PI * 100}}};

// The same column as the library takes it. The tests compare the two routes with exact equality,
// so a change to the JSON column above needs the same change in the support header's column, and
// the other way round.
mphi::section_input column_input() { return mphi::testing::hooped_column(); }

// Valid hoops that the tests copy and then spoil in one place. Their values appear again, by
// position, in the direct library call of the first test.
const json hoops = {{"diameter", 10}, {"spacing", 100}, {"legs_x", 4}, {"legs_y", 3},
                    {"yield_strength", 420}};

// Runs one column through the request and through the library and expects identical doubles. Exact
// equality is fair although the body travels as text, because the JSON library writes a double so
// that it reads back unchanged.
TEST(confinement_request, gives_the_librarys_chain_and_section) {
    const mphi::web::reply r = mphi::web::confinement_request(
        json{{"section", column}, {"hoops", hoops}, {"bars_per_row", {4, 2, 4}}, {"rule", "minimum"}}.dump());
    // The body is printed on failure because it carries the message that explains the status;
    // ASSERT stops here, before the lookups below meet a body of another shape.
    ASSERT_EQ(r.status, 200) << r.body.dump();
    // The sixth hoop value, 0.10, has no key in the JSON hoops, so the request has to supply it by
    // itself for the two results to agree.
    const mphi::hoop_confinement_outcome o = mphi::hoop_confinement(
        column_input(), {10, 100, 4, 3, 420, 0.10}, {4, 2, 4}, mphi::confinement_rule::minimum);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(r.body["chain"]["K"].get<double>(), o.result->K);
    EXPECT_EQ(r.body["chain"]["eps_cu"].get<double>(), o.result->ultimate_strain);
    EXPECT_EQ(r.body["chain"]["ke"].get<double>(), o.result->ke);
    // The section comes back with its confinement replaced: the column was sent with 1, and the
    // answer must hold the computed K, ready to be analysed.
    EXPECT_EQ(r.body["section"]["confinement"].get<double>(), o.result->K);
    // Ten gaps for the 4 + 2 + 4 = 10 bars of the column.
    EXPECT_EQ(r.body["clear_gaps"].size(), 10u);
}

// One leg is a whole number, so the body can be read and the refusal comes from the judging of the
// value. That is why the status is 200 with an error object, where a body of the wrong shape gets
// a 400.
TEST(confinement_request, a_refused_setting_comes_back_as_f6701) {
    json h = hoops;
    h["legs_x"] = 1;
    const mphi::web::reply r = mphi::web::confinement_request(
        json{{"section", column}, {"hoops", h}, {"bars_per_row", {4, 2, 4}}}.dump());
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["error"]["code"], "F6701");
    EXPECT_NE(r.body["error"]["message"].get<std::string>().find("hoops.legs_x"), std::string::npos);
}

// One case of the parameterised test: a name for the test report, the body to send and the exact
// text expected in the answer's "field".
struct refused_body {
    const char* name;
    json body;
    const char* field;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// refused_body. Without it a failing case would be printed in a generic form instead of by its
// name.
void PrintTo(const refused_body& c, std::ostream* os) { *os << c.name; }

class confinement_bodies : public testing::TestWithParam<refused_body> {};

TEST_P(confinement_bodies, are_refused_naming_the_field) {
    const mphi::web::reply r = mphi::web::confinement_request(GetParam().body.dump());
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body["field"], GetParam().field) << r.body.dump();
}

// Builds a body that is valid but for one hoop entry, so that a refusal can only come from that
// entry. An existing key is overwritten, while a new one such as "pitch" is added; the shared
// hoops stay untouched because a copy is changed.
json with_hoops(const char* key, json value) {
    json h = hoops;
    h[key] = std::move(value);
    return {{"section", column}, {"hoops", h}, {"bars_per_row", {4, 2, 4}}};
}

// Each body has a single fault. A bad value of a known hoop key is named with its path, as in
// "hoops.legs_y", but an unknown key is named bare, as "pitch". The last argument turns the case
// name into the test name, so names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    bodies, confinement_bodies,
    testing::Values(
        refused_body{"no_hoops", json{{"section", column}, {"bars_per_row", {4, 2, 4}}}, "hoops"},
        refused_body{"legs_not_whole", with_hoops("legs_y", 2.5), "hoops.legs_y"},
        refused_body{"spacing_text", with_hoops("spacing", "100"), "hoops.spacing"},
        refused_body{"unknown_hoop_field", with_hoops("pitch", 100), "pitch"},
        refused_body{"counts_not_whole",
                     json{{"section", column}, {"hoops", hoops}, {"bars_per_row", {4, 2.5, 4}}},
                     "bars_per_row"},
        refused_body{"unknown_rule",
                     json{{"section", column}, {"hoops", hoops}, {"bars_per_row", {4, 2, 4}}, {"rule", "max"}},
                     "rule"},
        refused_body{"materials_not_an_object",
                     json{{"section", column}, {"hoops", hoops}, {"bars_per_row", {4, 2, 4}}, {"materials", 3}},
                     "materials"}),
    [](const testing::TestParamInfo<refused_body>& info) { return std::string(info.param.name); });

TEST(analyse_materials_request, is_the_librarys_analysis_with_the_settings) {
    // The null concrete_modulus must count as not given: the options built below leave that member
    // alone, and the texts still have to be equal.
    const json materials = {{"steel_modulus", 200000}, {"tension", false}, {"concrete_modulus", nullptr}};
    const mphi::web::limited_analyses analyses = mphi::web::analyses_with_limited_slots(2);
    const mphi::web::reply r = mphi::web::analyse_materials_request(
        json{{"section", column}, {"materials", materials}}.dump(), analyses.with_materials);
    ASSERT_EQ(r.status, 200) << r.body.dump();
    mphi::analysis_options options;
    options.materials.steel_modulus = 200000;
    options.materials.tension = false;
    const mphi::analysis_result expected = mphi::analyse(column_input(), options);
    EXPECT_EQ(r.body["output_txt"], mphi::output_text(expected));
    EXPECT_EQ(r.body["mom_curv_txt"], mphi::mom_curv_text(expected));
    EXPECT_EQ(r.body["cracking_kind"], "no_tension");
    EXPECT_EQ(r.body["derived"]["steel_modulus"], 200000.0);
    EXPECT_EQ(r.body["derived"]["tension"], false);
    // Without settings the plain function of the same slots gives the plain analysis.
    EXPECT_EQ(mphi::output_text(analyses.plain(column_input())),
              mphi::output_text(mphi::analyse(column_input())));
}

// Covers a text where a boolean belongs, a text where a number belongs and a key that is no
// setting. The field is named without a "materials." prefix.
TEST(analyse_materials_request, refuses_a_setting_of_the_wrong_kind_naming_it) {
    const mphi::web::limited_analyses analyses = mphi::web::analyses_with_limited_slots(1);
    for (const auto& [materials, field] :
         {std::pair{json{{"tension", "no"}}, "tension"}, std::pair{json{{"steel_modulus", "200000"}}, "steel_modulus"},
          std::pair{json{{"poisson", 0.2}}, "poisson"}}) {
        const mphi::web::reply r = mphi::web::analyse_materials_request(
            json{{"section", column}, {"materials", materials}}.dump(), analyses.with_materials);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body["field"], field);
    }
    // A value the analysis refuses is its F6701, in a 200 like any stopped analysis.
    const mphi::web::reply r = mphi::web::analyse_materials_request(
        json{{"section", column}, {"materials", {{"concrete_modulus", 100}}}}.dump(), analyses.with_materials);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["error"]["code"], "F6701");
}

// The body leaves the materials out, which must equal the library's default materials, passed as
// {} below; the flag in the body stands for confinement_source::hoops.
TEST(derived_request, gives_the_librarys_derived_quantities) {
    const mphi::web::reply r = mphi::web::derived_request(
        json{{"section", column}, {"confinement_from_hoops", true}}.dump());
    ASSERT_EQ(r.status, 200) << r.body.dump();
    const mphi::derived_quantities q =
        mphi::derived_quantities_of(column_input(), {}, mphi::confinement_source::hoops);
    EXPECT_EQ(r.body["balanced_load"].get<double>(), q.balanced_load);
    EXPECT_EQ(r.body["crack_limit_load"].get<double>(), q.crack_limit_load);
    EXPECT_EQ(r.body["compression_capacity"].get<double>(), q.compression_capacity);
    EXPECT_EQ(r.body["transformed_second_moment"].get<double>(), q.transformed_second_moment);
    EXPECT_EQ(r.body["confinement_origin"], "hoops");
}

}  // namespace
