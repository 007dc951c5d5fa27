// POST /api/interaction: the library's diagram in kN·m, the design actions checked against
// it, its CSV text; a body it cannot take is refused naming the field.
#include "server/interaction_interface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mphi/interaction.hpp"
#include "mphi/interaction_csv.hpp"

namespace {

using nlohmann::json;

// There is no axial_load key, since the diagram runs over a range of loads of its own. The values
// must stay equal to those of beam_input below, or the comparisons with the library lose their
// meaning.
const json beam = {{"fc", 35},          {"confinement", 1.1}, {"fy", 500},
                   {"width", 350},      {"height", 700},      {"cover_bottom", 50},
                   {"cover_top", 50},   {"cover_side", 40},   {"bar_areas", {1473, 402}}};

// The same beam as the library takes it (the axial load is not used).
const mphi::section_input beam_input{0, 35, 1.1, 500, 350, 700, 50, 50, 40, {1473, 402}};

// The actions are pairs of axial load in kN and moment in kN·m, chosen to fall inside the curve,
// outside it on the negative side, and beyond any load the section can carry.
TEST(interaction_request, gives_the_librarys_diagram_in_kn_m_and_checks_the_actions) {
    const mphi::web::reply r = mphi::web::interaction_request(
        json{{"section", beam}, {"loads", 11}, {"actions", {{0, 100}, {0, -1000}, {1e6, 1}}}}.dump());
    ASSERT_EQ(r.status, 200) << r.body.dump();
    mphi::interaction_options o;
    o.loads = 11;
    const mphi::interaction_diagram d = mphi::interaction(beam_input, o);
    EXPECT_EQ(r.body["csv"], mphi::interaction_csv_text(d));
    EXPECT_EQ(r.body["compression_capacity"].get<double>(), d.compression_capacity);
    const json& negative = r.body["negative"];
    EXPECT_EQ(negative["compressed_face"], "bottom");
    ASSERT_EQ(negative["axial_load"].size(), d.negative.entries.size());
    // The entries are walked by index because the reply holds one array for each quantity, where
    // the library holds one record for each load.
    for (std::size_t k = 0; k < d.negative.entries.size(); ++k) {
        const mphi::interaction_entry& e = d.negative.entries[k];
        // JSON has no NaN, so a load without a first yield moment shows as null, with the code of
        // its error at the same index of the error array. A load that has a moment has null there
        // instead.
        if (std::isnan(e.first_yield_moment)) {
            EXPECT_TRUE(negative["first_yield_moment"][k].is_null());
            EXPECT_EQ(negative["error"][k]["code"], e.first_yield_error->code_text());
        } else {
            // The library's moment is divided by 1000000 to give kN·m, so 250000000 becomes 250.
            // The same division is done here as in the reply, which keeps exact equality possible.
            EXPECT_EQ(negative["first_yield_moment"][k].get<double>(), e.first_yield_moment / 1000000);
            EXPECT_TRUE(negative["error"][k].is_null());
        }
    }
    EXPECT_EQ(r.body["positive"]["points"]["pure_tension"]["axial_load"].get<double>(), d.tension_capacity);
    const json& actions = r.body["actions"];
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0]["inside"], true);
    EXPECT_EQ(actions[0]["direction"], "positive");
    EXPECT_EQ(actions[1]["inside"], false);
    EXPECT_EQ(actions[1]["direction"], "negative");
    EXPECT_GT(actions[1]["ratio"].get<double>(), 1);
    // The load of 1e6 kN is far out of reach: the full 350 by 700 concrete at 35 gives 350 * 700 *
    // 35 / 1000 = 8575 kN. With no moment capacity at that load there is nothing to divide by,
    // hence a null ratio instead of a number.
    EXPECT_EQ(actions[2]["inside"], false);
    EXPECT_TRUE(actions[2]["ratio"].is_null());
}

// The curves beyond yield in kN·m, and the actions checked against the curve asked for.
TEST(interaction_request, gives_the_curves_beyond_yield_and_checks_against_the_chosen_curve) {
    // The load count must match the one in the request, or the entries compared by index would
    // belong to different axial loads.
    mphi::interaction_options o;
    o.loads = 7;
    const mphi::interaction_diagram d = mphi::interaction(beam_input, o);
    const mphi::web::reply whole =
        mphi::web::interaction_request(json{{"section", beam}, {"loads", 7}}.dump());
    const json& curve = whole.body["positive"];
    for (std::size_t k = 0; k < d.positive.entries.size(); ++k) {
        const mphi::interaction_entry& e = d.positive.entries[k];
        // Moments are scaled to kN·m, but the curvature and the ductility are passed on as the
        // library gives them. A NaN stays NaN through the division, so the test for null below
        // serves both kinds.
        const std::pair<const char*, double> values[] = {
            {"nominal_moment", e.nominal_moment / 1000000}, {"peak_moment", e.peak_moment / 1000000},
            {"ultimate_moment", e.ultimate_moment / 1000000}, {"ultimate_curvature", e.ultimate_curvature},
            {"curvature_ductility", e.curvature_ductility}};
        for (const auto& [name, value] : values) {
            if (std::isnan(value)) {
                EXPECT_TRUE(curve[name][k].is_null()) << name << k;
            } else {
                EXPECT_EQ(curve[name][k].get<double>(), value) << name << k;
            }
        }
        // The reason is null exactly where the library's text is empty, so a client can test for
        // null without also testing for an empty string.
        EXPECT_EQ(curve["beyond_yield_reason"][k].is_null(), e.beyond_yield_reason.empty());
    }
    // Each name a client may send is tied to the limit the library checks against. The action is
    // sent as 100 kN·m and given to the library as 100e6, and the capacity is scaled back by
    // 1000000.
    for (const auto& [name, limit] : {std::pair{"first_yield", mphi::interaction_limit::first_yield},
                                      std::pair{"nominal", mphi::interaction_limit::nominal},
                                      std::pair{"ultimate", mphi::interaction_limit::ultimate}}) {
        const mphi::web::reply r = mphi::web::interaction_request(
            json{{"section", beam}, {"loads", 7}, {"curve", name}, {"actions", {{0, 100}}}}.dump());
        ASSERT_EQ(r.status, 200) << r.body.dump();
        EXPECT_EQ(r.body["curve"], name);
        EXPECT_EQ(r.body["actions"][0]["capacity_moment"].get<double>(),
                  mphi::check_action(d, limit, 0, 100e6).capacity_moment / 1000000)
            << name;
    }
}

// Comparing the whole CSV covers every load of the diagram at once, so settings that reached some
// loads and not others would show.
TEST(interaction_request, passes_the_settings_beyond_yield_to_every_load) {
    mphi::interaction_options o;
    o.loads = 5;
    o.beyond_yield.hardening = mphi::hardening_settings{0.008, 0.1, 650, 2.0};
    o.beyond_yield.strength_drop = 0.85;
    const mphi::interaction_diagram d = mphi::interaction(beam_input, o);
    const json settings = {{"strength_drop", 0.85},
                           {"hardening", {{"onset_strain", 0.008}, {"ultimate_strain", 0.1},
                                          {"ultimate_strength", 650}, {"exponent", 2.0}}}};
    const mphi::web::reply r = mphi::web::interaction_request(
        json{{"section", beam}, {"loads", 5}, {"settings", settings}}.dump());
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.body["csv"], mphi::interaction_csv_text(d));
    // The same diagram with default settings must differ. Without this, the equality above would
    // also hold if hardening and strength drop had no effect on the curves.
    mphi::interaction_options plain;
    plain.loads = 5;
    EXPECT_NE(r.body["csv"], mphi::interaction_csv_text(mphi::interaction(beam_input, plain)));
}

TEST(interaction_request, refuses_a_body_it_cannot_take_naming_the_field) {
    struct refusal {
        json body;
        const char* field;
    };
    // The load count is refused when too small, when not whole and when too large. An action must
    // be exactly two numbers, so three numbers or a number as a string are refused under
    // "actions", without saying which entry is at fault.
    const refusal cases[] = {
        {json{{"section", beam}, {"loads", 1}}, "loads"},
        {json{{"section", beam}, {"loads", 2.5}}, "loads"},
        {json{{"section", beam}, {"loads", 500}}, "loads"},
        {json{{"section", beam}, {"actions", {{1, 2, 3}}}}, "actions"},
        {json{{"section", beam}, {"actions", {{1, "2"}}}}, "actions"},
        {json{{"section", beam}, {"colour", "red"}}, "colour"},
        {json{{"loads", 5}}, "section"},
        {json{{"section", beam}, {"curve", "capacity"}}, "curve"},
        {json{{"section", beam}, {"curve", 1}}, "curve"},
        {json{{"section", beam}, {"settings", {{"strength_drop", 1.5}}}}, "settings.strength_drop"},
        {json{{"section", beam}, {"settings", {{"colour", 1}}}}, "settings.colour"},
        {json{{"section", beam}, {"settings", {{"hardening", {{"onset_strain", 0.01}}}}}},
         "settings.hardening"},
    };
    for (const refusal& c : cases) {
        const mphi::web::reply r = mphi::web::interaction_request(c.body.dump());
        EXPECT_EQ(r.status, 400) << c.body.dump();
        EXPECT_EQ(r.body["field"], c.field) << r.body.dump();
    }
    EXPECT_EQ(mphi::web::interaction_request("not json").status, 400);
    // A copy is changed because the beam is shared by the other tests. An empty list is still an
    // array of the right kind, so this checks that at least one bar row is asked for.
    json no_rows = beam;
    no_rows["bar_areas"] = json::array();
    EXPECT_EQ(mphi::web::interaction_request(json{{"section", no_rows}}.dump()).status, 400);
}

}  // namespace
