// POST /api/full in-process: the example beam's response beyond yield as the library gives
// it, its CSV the program's, the settings by name, and refusals naming the field.
#include "server/full_response_json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "mphi/full_response.hpp"
#include "mphi/full_response_files.hpp"
#include "mphi/input_file.hpp"

namespace {

using nlohmann::json;

mphi::section_input example_beam() {
    return *mphi::read_input(std::string(MPHI_EXAMPLES) + "/beam-350x700/input_2.txt").section;
}

json section_json(const mphi::section_input& s) {
    return {{"axial_load", s.axial_load}, {"fc", s.fc}, {"confinement", s.confinement},
            {"fy", s.fy}, {"width", s.width}, {"height", s.height},
            {"cover_bottom", s.cover_bottom}, {"cover_top", s.cover_top},
            {"cover_side", s.cover_side}, {"bar_areas", s.bar_areas}};
}

TEST(full_response_json, gives_the_librarys_response_and_the_programs_csv) {
    const mphi::section_input beam = example_beam();
    mphi::full_response_settings hardening;
    hardening.hardening = mphi::hardening_settings{0.008, 0.1, 575, 2};
    const json body = {{"section", section_json(beam)},
                       {"settings", {{"hardening", {{"onset_strain", 0.008},
                                                    {"ultimate_strain", 0.1},
                                                    {"ultimate_strength", 575}}}}}};
    const mphi::web::reply r = mphi::web::full_response_request(body.dump());
    ASSERT_EQ(r.status, 200) << r.body.dump();
    const mphi::full_response_result expected = mphi::full_response(beam, hardening);
    EXPECT_EQ(r.body["peak"]["moment"].get<double>(), expected.peak->moment);
    EXPECT_EQ(r.body["nominal"]["governs"], "steel");
    EXPECT_EQ(r.body["ultimate"]["governs"], "concrete_strain");
    EXPECT_EQ(r.body["curvature_ductility"].get<double>(), *expected.curvature_ductility);
    EXPECT_EQ(r.body["points"].size(), expected.points.size());
    EXPECT_EQ(r.body["first_yield_points"], 13);
    std::string csv;
    for (const std::string& record : mphi::full_response_csv_records(expected)) csv += record + "\r\n";
    EXPECT_EQ(r.body["csv"], csv);
    EXPECT_TRUE(r.body["error"].is_null());
}

TEST(full_response_json, refuses_a_body_it_cannot_take_naming_the_field) {
    const json section = section_json(example_beam());
    struct refusal {
        json body;
        const char* field;
    };
    const refusal refusals[] = {
        {{{"section", section}, {"settings", {{"strength_drop", 1.5}}}}, "settings.strength_drop"},
        {{{"section", section}, {"settings", {{"drop", 0.5}}}}, "settings.drop"},
        {{{"section", section}, {"settings", {{"spalling_strain", "x"}}}}, "settings.spalling_strain"},
        {{{"section", section}, {"settings", {{"hardening", {{"onset_strain", 0.01}}}}}},
         "settings.hardening"},
        {{{"settings", json::object()}}, "section"},
        {{{"section", section}, {"extra", 1}}, "extra"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.body.dump());
        const mphi::web::reply reply = mphi::web::full_response_request(r.body.dump());
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body["field"], r.field) << reply.body.dump();
    }
}

}  // namespace
