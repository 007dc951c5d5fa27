/*
 * Compares what interaction stores beyond first yield, the nominal, peak and ultimate points and
 * the curvature ductility, with full_response run separately at each entry's load. The negative
 * curve is compared with the turned section, its moments and curvatures multiplied by -1, and an
 * absent point is expected as NaN. Further tests cover refused settings, the pure tension end and
 * check_action on a small diagram filled in by hand. The entry comparisons are made on bits and
 * not within a tolerance, so both sides need exactly the same section, load and settings.
 */
#include "mphi/interaction.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mphi {
namespace {

// The values go in by position: axial load first, confinement third, then yield strength, width,
// height, the bottom, top and side covers, and the bar areas from the bottom row up. Exchanging
// the two covers would still compile and give another section.
const section_input column{0, 40, 1.3, 460, 450, 450, 45, 45, 30, {1257, 628, 628, 1257}};
const section_input beam{0, 35, 1.0, 500, 300, 500, 40, 60, 40, {2000, 400}};

std::uint64_t bits_of(double x) {
    std::uint64_t b;
    // Comparing the bits is stricter than comparing doubles: it tells 0 from -0, which == treats
    // as equal.
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The same bits, NaN for a point that is not there.
void expect_same(double entry, const std::optional<double>& expected, double sign, double load,
                 const char* what) {
    // Multiplying by 1 or -1 is exact in floating point, so turning the sign does not spoil the
    // comparison of bits.
    if (expected) {
        EXPECT_EQ(bits_of(entry), bits_of(sign * *expected)) << what << " at " << load;
    } else {
        EXPECT_TRUE(std::isnan(entry)) << what << " at " << load;
    }
}

struct beyond_yield_case {
    std::string name;
    section_input section;
    full_response_settings settings;
};

std::vector<beyond_yield_case> beyond_yield_cases() {
    full_response_settings hardened;
    hardened.hardening = hardening_settings{0.008, 0.1, 650, 2.0};
    hardened.spalling_strain = 0.008;
    hardened.strength_drop = 0.85;
    full_response_settings short_limits;
    short_limits.concrete_ultimate_strain = 0.003;
    short_limits.steel_strain_limit = 0.03;
    return {{"column_default_settings", column, {}},
            {"beam_default_settings", beam, {}},
            {"column_hardened_steel", column, hardened},
            {"beam_short_strain_limits", beam, short_limits}};
}

class beyond_yield_of : public ::testing::TestWithParam<beyond_yield_case> {};

// Every entry is one full response at its load, in its direction, bit for bit, and its first
// yield is still one analyse there; the settings reach every load.
TEST_P(beyond_yield_of, each_entry_is_one_full_response_at_its_load_bit_for_bit) {
    const beyond_yield_case& c = GetParam();
    interaction_options o;
    o.loads = 13;
    o.threads = 3;
    o.beyond_yield = c.settings;
    const interaction_diagram d = interaction(c.section, o);
    ASSERT_FALSE(d.error);
    std::size_t with_ultimate = 0;
    std::size_t without_response = 0;
    for (const interaction_curve* curve : {&d.positive, &d.negative}) {
        const bool negative = curve->direction == bending_direction::negative;
        const double sign = negative ? -1 : 1;
        for (const interaction_entry& e : curve->entries) {
            // Bending the other way is analysed as positive bending of the section upside down.
            // The load is set after the turn and keeps its sign; only moments and curvatures
            // change theirs.
            section_input loaded = negative ? turned(c.section) : c.section;
            loaded.axial_load = e.axial_load;
            if (e.first_yield_error && e.first_yield_error->message.find("it carries at most") !=
                                           std::string::npos) {
                // Not analysed (above the uniform peak-strain load): no point beyond yield.
                EXPECT_TRUE(std::isnan(e.nominal_moment));
                EXPECT_TRUE(std::isnan(e.ultimate_moment));
                // rfind with start position 0 can match only at the beginning, so this asks for
                // the prefix and leaves the rest of the reason free.
                EXPECT_EQ(e.beyond_yield_reason.rfind("no response beyond yield", 0), 0u);
                ++without_response;
                continue;
            }
            const full_response_result r = full_response(loaded, c.settings);
            const analysis_result first = analyse(loaded);
            // Fatal on purpose: first.yield is dereferenced below on the strength of both sides
            // agreeing that there was no error.
            ASSERT_EQ(bool(first.error), bool(e.first_yield_error)) << e.axial_load;
            if (!first.error) {
                EXPECT_EQ(bits_of(e.first_yield_moment), bits_of(sign * first.yield->point.moment));
                EXPECT_EQ(bits_of(e.first_yield_curvature),
                          bits_of(sign * first.yield->point.curvature));
            }
            auto moment_of = [](const std::optional<section_state>& s) {
                return s ? std::optional<double>(s->moment) : std::nullopt;
            };
            expect_same(e.nominal_moment, moment_of(r.nominal), sign, e.axial_load, "nominal");
            expect_same(e.peak_moment, moment_of(r.peak), sign, e.axial_load, "peak");
            expect_same(e.ultimate_moment, moment_of(r.ultimate), sign, e.axial_load, "ultimate");
            expect_same(e.ultimate_curvature,
                        r.ultimate ? std::optional<double>(r.ultimate->curvature) : std::nullopt,
                        sign, e.axial_load, "ultimate curvature");
            // Ductility is a ratio of two curvatures, so the sign cancels and it stays positive on
            // both curves.
            expect_same(e.curvature_ductility, r.curvature_ductility, 1, e.axial_load, "ductility");
            EXPECT_EQ(e.nominal_governs.has_value(), r.nominal.has_value());
            if (r.nominal) {
                EXPECT_EQ(*e.nominal_governs, r.nominal_governs);
            }
            EXPECT_EQ(e.ultimate_governs.has_value(), r.ultimate.has_value());
            if (r.ultimate) {
                EXPECT_EQ(*e.ultimate_governs, r.ultimate_governs);
                ++with_ultimate;
            }
            // A point that is missing always says why.
            if (!r.ultimate || !r.curvature_ductility) {
                EXPECT_FALSE(e.beyond_yield_reason.empty()) << e.axial_load;
            } else {
                EXPECT_TRUE(e.beyond_yield_reason.empty()) << e.beyond_yield_reason;
            }
            if (!r.no_response_beyond_yield.empty()) {
                EXPECT_EQ(e.beyond_yield_reason,
                          "no response beyond yield: " + r.no_response_beyond_yield);
            }
            // A response that ends at first yield is reported through the reason alone. The entry
            // carries an error only when full_response failed without giving such an explanation.
            EXPECT_EQ(bool(e.beyond_yield_error), bool(r.error) && r.no_response_beyond_yield.empty());
        }
    }
    // Without these two counts the test could pass with every load taking the early continue, or
    // with none taking it.
    EXPECT_GT(with_ultimate, 4u);
    EXPECT_GT(without_response, 0u);
}

INSTANTIATE_TEST_SUITE_P(cases, beyond_yield_of, ::testing::ValuesIn(beyond_yield_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(interaction_beyond_yield, refused_settings_leave_the_diagram_empty_with_f6701) {
    interaction_options o;
    o.beyond_yield.strength_drop = 1.5;
    const interaction_diagram d = interaction(column, o);
    ASSERT_TRUE(d.error);
    EXPECT_EQ(d.error->number(), 6701);
    EXPECT_TRUE(d.positive.entries.empty());
    EXPECT_TRUE(d.negative.entries.empty());
}

TEST(interaction_beyond_yield, the_pure_tension_end_has_no_point_and_says_why) {
    const interaction_diagram d = interaction(beam, {});
    ASSERT_FALSE(d.error);
    for (const interaction_curve* c : {&d.positive, &d.negative}) {
        // Loads run upwards from the largest tension, so the first entry of each curve is the pure
        // tension end.
        const interaction_entry& end = c->entries.front();
        EXPECT_TRUE(std::isnan(end.ultimate_moment));
        EXPECT_TRUE(std::isnan(end.curvature_ductility));
        EXPECT_FALSE(end.beyond_yield_reason.empty());
    }
    // Near pure bending the beam has its whole response, the ultimate beyond the nominal.
    for (const interaction_entry& e : d.positive.entries) {
        // Zero is put into the grid as an exact value, so the exact comparison finds it and the
        // checks below do run.
        if (e.axial_load != 0) continue;
        EXPECT_GE(e.peak_moment, e.nominal_moment);
        EXPECT_GE(e.peak_moment, e.ultimate_moment);
        EXPECT_GT(e.ultimate_curvature, e.first_yield_curvature);
        EXPECT_GT(e.curvature_ductility, 1);
    }
}

// The check reads the chosen curve: the same interpolation on each.
TEST(interaction_beyond_yield, check_action_reads_the_chosen_curve) {
    interaction_diagram d{};
    d.positive.direction = bending_direction::positive;
    d.negative.direction = bending_direction::negative;
    auto entry = [](double n, double first, double nominal, double ultimate) {
        interaction_entry e{n, first, 1e-5, {}, {}};
        e.nominal_moment = nominal;
        e.ultimate_moment = ultimate;
        return e;
    };
    const double nan = std::nan("");
    d.positive.entries = {entry(-100, 50e6, 60e6, 40e6), entry(0, 150e6, 200e6, 180e6)};
    d.negative.entries = {entry(-100, -50e6, -60e6, nan), entry(0, -150e6, -200e6, nan)};
    const struct {
        interaction_limit limit;
        double capacity;
    } cases[] = {{interaction_limit::first_yield, 100e6},
                 {interaction_limit::nominal, 130e6},
                 {interaction_limit::ultimate, 110e6}};
    for (const auto& c : cases) {
        // A load of -50 is halfway between the two entries, so each capacity is the mean of its
        // pair: (50 + 150) / 2 = 100, (60 + 200) / 2 = 130 and (40 + 180) / 2 = 110, in units of
        // 1e6. The ratios are then 0.65, 0.5 and about 0.59.
        const action_check check = check_action(d, c.limit, -50, 65e6);
        EXPECT_EQ(check.capacity_moment, c.capacity);
        EXPECT_EQ(check.ratio, 65e6 / c.capacity);
        EXPECT_EQ(check.inside, true);
    }
    // The negative moment selects the negative curve, whose ultimate moments are NaN; that has to
    // give no ratio at all and not a NaN ratio. The nominal curve on the same side still answers.
    const action_check no_ultimate = check_action(d, interaction_limit::ultimate, -50, -1e6);
    EXPECT_FALSE(no_ultimate.ratio);
    EXPECT_EQ(check_action(d, interaction_limit::nominal, -50, -65e6).capacity_moment, -130e6);
}

}  // namespace
}  // namespace mphi
