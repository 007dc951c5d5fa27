// POST /api/full in-process: the example beam's response beyond yield as the library gives
// it, its CSV the program's, the settings by name, and refusals naming the field.
#include "server/full_response_json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "mphi/full_response.hpp"
#include "mphi/full_response_files.hpp"
#include "mphi/input_file.hpp"
#include "server/materials_interface.hpp"

namespace {

using nlohmann::json;

// The example file has to be there and readable: the optional section is dereferenced without a
// check, so every test here rests on this reading.
mphi::section_input example_beam() {
    return *mphi::read_input(std::string(MPHI_EXAMPLES) + "/beam-350x700/input_2.txt").section;
}

// The keys are the names the request accepts, so a field renamed on one side is refused as unknown
// or missing. Numbers are written with enough digits to read back to the same double, which is
// what lets the tests compare results with exact equality.
json section_json(const mphi::section_input& s) {
    return {{"axial_load", s.axial_load}, {"fc", s.fc}, {"confinement", s.confinement},
            {"fy", s.fy}, {"width", s.width}, {"height", s.height},
            {"cover_bottom", s.cover_bottom}, {"cover_top", s.cover_top},
            {"cover_side", s.cover_side}, {"bar_areas", s.bar_areas}};
}

TEST(full_response_json, gives_the_librarys_response_and_the_programs_csv) {
    const mphi::section_input beam = example_beam();
    mphi::full_response_settings hardening;
    // The last value, 2, is the exponent. The body below leaves it out, so the two results agree
    // only if the request fills in the same 2 by default.
    hardening.hardening = mphi::hardening_settings{0.008, 0.1, 575, 2};
    const json body = {{"section", section_json(beam)},
                       {"settings", {{"hardening", {{"onset_strain", 0.008},
                                                    {"ultimate_strain", 0.1},
                                                    {"ultimate_strength", 575}}}}}};
    const mphi::web::reply r = mphi::web::full_response_request(body.dump());
    ASSERT_EQ(r.status, 200) << r.body.dump();
    // The library is called directly with the same section and settings, and its figures are
    // compared exactly: the route may pass values on but not round or rescale them.
    const mphi::full_response_result expected = mphi::full_response(beam, hardening);
    EXPECT_EQ(r.body["peak"]["moment"].get<double>(), expected.peak->moment);
    EXPECT_EQ(r.body["nominal"]["governs"], "steel");
    EXPECT_EQ(r.body["ultimate"]["governs"], "concrete_strain");
    EXPECT_EQ(r.body["curvature_ductility"].get<double>(), *expected.curvature_ductility);
    EXPECT_EQ(r.body["points"].size(), expected.points.size());
    // A fixed count, unlike the lines around it, so a change in the library's own stepping up to
    // first yield shows here even when route and library still agree.
    EXPECT_EQ(r.body["first_yield_points"], 13);
    std::string csv;
    // The records come without line ends. Each gets CR LF, the last one too, to match the text in
    // the reply byte for byte.
    for (const std::string& record : mphi::full_response_csv_records(expected)) csv += record + "\r\n";
    EXPECT_EQ(r.body["csv"], csv);
    EXPECT_TRUE(r.body["error"].is_null());
}

// Each body has one thing wrong beside an otherwise usable section, so the field named in the
// reply can come from that fault alone.
TEST(full_response_json, refuses_a_body_it_cannot_take_naming_the_field) {
    const json section = section_json(example_beam());
    struct refusal {
        json body;
        const char* field;
    };
    // Names inside the settings carry the prefix "settings.", while those inside the materials
    // stand bare, as "tension" does. Hardening given by its onset strain alone is refused as a
    // whole object, not by the name of a value it lacks.
    const refusal refusals[] = {
        {{{"section", section}, {"settings", {{"strength_drop", 1.5}}}}, "settings.strength_drop"},
        {{{"section", section}, {"settings", {{"drop", 0.5}}}}, "settings.drop"},
        {{{"section", section}, {"settings", {{"spalling_strain", "x"}}}}, "settings.spalling_strain"},
        {{{"section", section}, {"settings", {{"hardening", {{"onset_strain", 0.01}}}}}},
         "settings.hardening"},
        {{{"settings", json::object()}}, "section"},
        {{{"section", section}, {"extra", 1}}, "extra"},
        {{{"section", section}, {"materials", {{"tension", "no"}}}}, "tension"},
        {{{"section", section}, {"materials", {{"poisson", 0.2}}}}, "poisson"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.body.dump());
        const mphi::web::reply reply = mphi::web::full_response_request(r.body.dump());
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body["field"], r.field) << reply.body.dump();
    }
}

// The body is read within the bounds every route keeps: a deep nesting and a key given
// twice are refused, naming the key, without the JSON library's own text.
TEST(full_response_json, reads_its_body_within_the_bounds_of_every_route) {
    // The brackets balance, so the text is well-formed JSON and its depth is what must be refused.
    // At 100000 levels a parser that recursed for each one could exhaust the stack instead of
    // answering.
    const std::string deep = "{\"section\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    const mphi::web::reply nested = mphi::web::full_response_request(deep);
    EXPECT_EQ(nested.status, 400);

    // The first section is complete and the second empty. Naming "section" shows that the repeat
    // itself was noticed; a parser that kept the last value would go on to complain of a field
    // missing inside it.
    const std::string twice = "{\"section\": " + section_json(example_beam()).dump() +
                              ", \"section\": {}}";
    const mphi::web::reply repeated = mphi::web::full_response_request(twice);
    EXPECT_EQ(repeated.status, 400);
    EXPECT_EQ(repeated.body["field"], "section") << repeated.body.dump();

    // The text stops where a value should begin. The whole reply is searched for the word the JSON
    // library puts in its exception texts, so a leak into any of its fields is caught.
    const mphi::web::reply broken = mphi::web::full_response_request("{\"section\": ");
    EXPECT_EQ(broken.status, 400);
    EXPECT_EQ(broken.body.dump().find("parse_error"), std::string::npos) << broken.body.dump();
}

// The materials reach the response; the server's slots run it (here one slot of a pool).
TEST(full_response_json, takes_the_material_settings_and_runs_in_a_slot) {
    const mphi::section_input beam = example_beam();
    const json body = {{"section", section_json(beam)},
                       {"materials", {{"steel_modulus", 200000}, {"tension", false}}}};
    // Both requests given this pool share its single slot, so the second one relies on the first
    // having handed the slot back.
    const mphi::web::limited_analyses analyses = mphi::web::analyses_with_limited_slots(1);
    const mphi::web::reply r = mphi::web::full_response_request(body.dump(), analyses.full);
    ASSERT_EQ(r.status, 200) << r.body.dump();
    mphi::full_response_settings settings;
    settings.materials.steel_modulus = 200000;
    settings.materials.tension = false;
    const mphi::full_response_result expected = mphi::full_response(beam, settings);
    std::string csv;
    for (const std::string& record : mphi::full_response_csv_records(expected)) csv += record + "\r\n";
    EXPECT_EQ(r.body["csv"], csv);
    // Guards the equality above: if the materials made no difference to the response, that check
    // would pass even with them ignored. This request gives no materials and runs outside the
    // pool.
    EXPECT_NE(r.body["csv"], mphi::web::full_response_request(json{{"section", section_json(beam)}}.dump()).body["csv"]);
    EXPECT_EQ(r.body["ultimate"]["curvature"].get<double>(), expected.ultimate->curvature);
    // A value the analysis refuses is its F6701, in a 200 as /api/analyse_materials gives it.
    const mphi::web::reply refused = mphi::web::full_response_request(
        json{{"section", section_json(beam)}, {"materials", {{"concrete_modulus", 100}}}}.dump(), analyses.full);
    ASSERT_EQ(refused.status, 200) << refused.body.dump();
    EXPECT_EQ(refused.body["error"]["code"], "F6701");
}

}  // namespace
