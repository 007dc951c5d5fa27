/*
 * Tests the diagram of axial load against moment that interaction builds for both bending
 * directions. The labelled points are compared with integrals worked out by the verification
 * helpers, the entries with separate runs of analyse and full_response at the same loads, and the
 * negative curve with the positive results of the turned section, negated. Other tests fix the
 * spacing of the loads, refusals, cancelling, and how check_action interpolates on small diagrams
 * made by hand. Forces are in kN in the diagram and in N in the helpers, which is why factors of
 * 1000 appear.
 */
#include "mphi/interaction.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/model_setup.hpp"
#include "numerics/float_faults.hpp"
#include "tests/verification/section_theory.hpp"

namespace mphi {
namespace {

struct named_section {
    std::string name;
    section_input section;
};

// Symmetric and unsymmetric steel, without confinement (K = 1) and with it (K > 1).
std::vector<named_section> hand_sections() {
    // The bottom cover of 37.3 in the wall has no exact single-precision value, so expected values
    // for it have to use the depths of the geometry as set up and not those of the input.
    return {
        {"symmetric_unconfined", {0, 30, 1.0, 500, 400, 600, 50, 50, 40, {1500, 1500}}},
        {"unsymmetric_unconfined_beam", {0, 35, 1.0, 500, 300, 500, 40, 60, 40, {2000, 400}}},
        {"symmetric_confined_column",
         {0, 40, 1.3, 460, 450, 450, 45, 45, 30, {1257, 628, 628, 1257}}},
        {"unsymmetric_confined_wall",
         {0, 32, 1.2, 420, 500, 700, 37.3, 55, 35, {2400, 800, 600}}},
    };
}

model_setup set_up(const section_input& s) {
    // A local object that lives until the return, so the whole of set_up_model runs within its
    // lifetime. Only the setup is handed on; an error is not looked at here.
    const analysis_scope scope;
    return set_up_model(s).setup;
}

double placed_steel(const section_geometry& g) {
    // Adds the rows as the geometry places them, in the order steel_rows gives them. The exact
    // comparison of the tension capacity depends on this sum rounding the same way.
    double total = 0;
    for (const verification::bar_row& r : verification::steel_rows(g)) total += r.area;
    return total;
}

class labelled_points_of : public ::testing::TestWithParam<named_section> {
protected:
    static interaction_options few_loads() {
        interaction_options o;
        // Two is the smallest number that interaction accepts. The labelled points do not need a
        // finer grid, so this keeps the tests short.
        o.loads = 2;
        return o;
    }
};

// The two balanced profiles against the exact integral of the same laws over the depth;
// the tolerance is the largest difference the 300-strip sum can make for the profile.
TEST_P(labelled_points_of, the_balanced_points_are_the_imposed_profiles_integrated_by_hand) {
    const section_input& s = GetParam().section;
    const model_setup m = set_up(s);
    const interaction_diagram d = interaction(s, few_loads());
    ASSERT_FALSE(d.error) << d.error->message;
    const section_geometry& g = m.model.geometry;
    const double h = g.height;
    const double dd = g.depth_bottom_row;
    // Holds a reference into the diagram, so d has to outlive the loop over the profiles.
    struct profile {
        const labelled_point& point;
        double top, bottom_row;
    };
    // Compression is positive. Each profile fixes the strain at the top face and at the bottom
    // row: peak strain with the steel just at yield, then 0.004 with -0.015.
    for (const profile& p :
         {profile{d.positive.points.balanced_first_yield, m.model.concrete.peak_strain,
                  -m.model.steel.yield_strain},
          profile{d.positive.points.balanced_nominal, 0.004, -0.015}}) {
        // Two strains fix a straight line. For the 600 deep section the bottom row is at 550, so
        // the second profile has phi = 0.019 / 550 = 3.45e-5 and a mid-height strain of 0.004 -
        // 300 * phi = -0.00636.
        const double phi = (p.top - p.bottom_row) / dd;
        const double eps0 = p.top - phi * (h / 2);
        EXPECT_NEAR(p.point.curvature, phi, 1e-15 * phi);  // rounding of the two forms
        EXPECT_NEAR(p.point.ref_strain, eps0, 1e-15);
        // Goes back from the stored pair to the bottom row: -0.00636 + 3.45e-5 * (300 - 550) is
        // -0.015 again. This catches a curvature and a reference strain that belong to different
        // reference heights.
        EXPECT_NEAR(p.point.ref_strain + p.point.curvature * (h / 2 - dd), p.bottom_row, 1e-15);
        const verification::resultants hand = verification::exact_response(m.model, eps0, phi);
        const verification::resultants bound = verification::strip_sum_bound(m.model, eps0, phi);
        // The helper's force is divided by 1000 and its bound with it; the moment needs no factor
        // on either side.
        EXPECT_NEAR(p.point.axial_load, hand.axial / 1000, bound.axial / 1000) << p.top;
        EXPECT_NEAR(p.point.moment, hand.moment, bound.moment) << p.top;
    }
}

TEST_P(labelled_points_of, pure_tension_is_every_bar_at_yield_and_pure_compression_the_largest_uniform_force) {
    const section_input& s = GetParam().section;
    const model_setup m = set_up(s);
    const interaction_diagram d = interaction(s, few_loads());
    ASSERT_FALSE(d.error);
    const section_geometry& g = m.model.geometry;
    const double fy = m.model.steel.yield_strength;

    // Pure tension: -fy ΣAs, and the moment of the steel alone about mid-height.
    const labelled_point& t = d.positive.points.pure_tension;
    // Exact equality: the concrete adds nothing in tension, so the capacity is one product of
    // strength and summed area.
    EXPECT_EQ(t.axial_load, -s.fy * placed_steel(g) / 1000);
    EXPECT_EQ(d.tension_capacity, t.axial_load);
    double steel_moment = 0;
    // Tension is negative, hence the minus sign, and y is measured from mid-height. With symmetric
    // steel the terms cancel; with more steel at the bottom a moment remains although the
    // curvature is zero.
    for (const verification::bar_row& r : verification::steel_rows(g)) steel_moment -= fy * r.area * r.y;
    EXPECT_NEAR(t.moment, steel_moment, 1e-12 * fy * placed_steel(g) * g.height);  // sum order
    EXPECT_EQ(t.curvature, 0);
    // Strictly past yield, so that every bar is on its plateau and not just at the corner.
    EXPECT_LT(t.ref_strain, -m.model.steel.yield_strain);

    // Pure compression: the largest force of a fine scan of uniform strains by hand, the
    // capacity's own strain within the strip sum's reach of it.
    const labelled_point& c = d.positive.points.pure_compression;
    EXPECT_EQ(d.compression_capacity, c.axial_load);
    EXPECT_EQ(c.curvature, 0);
    double largest = -1e300;
    // The scan has to reach past both peaks, that of the confined concrete and the yield of the
    // steel. For K = 1.3 the confined peak is at 5 * 0.3 + 1 = 2.5 times the plain peak strain, so
    // the scan runs to at least ten times that strain.
    const double end = 4 * std::max(m.model.concrete.peak_strain * (5 * (s.confinement - 1) + 1),
                                     m.model.steel.yield_strain);
    // Takes 5001 uniform strains from zero to the end, each with no curvature, and keeps the
    // largest force.
    for (int k = 0; k <= 5000; ++k) {
        largest = std::max(largest, verification::exact_response(m.model, end * k / 5000, 0).axial);
    }
    const verification::resultants at = verification::exact_response(m.model, c.ref_strain, 0);
    const verification::resultants bound = verification::strip_sum_bound(m.model, c.ref_strain, 0);
    // The strip bound covers the difference between summing and integrating; the extra millionth
    // covers a peak that falls between two steps of the scan.
    EXPECT_NEAR(c.axial_load, largest / 1000, bound.axial / 1000 + 1e-6 * largest / 1000);
    // Compared at the capacity's own strain, because unsymmetric steel gives a moment that changes
    // with the strain even without curvature.
    EXPECT_NEAR(c.moment, at.moment, bound.moment);
}

TEST_P(labelled_points_of, the_negative_points_are_the_turned_sections_negated) {
    const section_input& s = GetParam().section;
    const interaction_diagram d = interaction(s, few_loads());
    const interaction_diagram up = interaction(turned(s), few_loads());
    ASSERT_FALSE(d.error);
    // The axial load and the strain at mid-height do not change when the section is turned over,
    // but moment and curvature do. Zero curvature passes too, since EXPECT_EQ takes 0 and -0 as
    // equal.
    auto same_negated = [](const labelled_point& a, const labelled_point& b) {
        EXPECT_EQ(a.axial_load, b.axial_load);
        EXPECT_EQ(a.moment, -b.moment);
        EXPECT_EQ(a.curvature, -b.curvature);
        EXPECT_EQ(a.ref_strain, b.ref_strain);
    };
    same_negated(d.negative.points.balanced_first_yield, up.positive.points.balanced_first_yield);
    same_negated(d.negative.points.balanced_nominal, up.positive.points.balanced_nominal);
    same_negated(d.negative.points.pure_compression, up.positive.points.pure_compression);
    EXPECT_EQ(d.negative.points.pure_tension.moment, -up.positive.points.pure_tension.moment);
}

// Each test of the fixture runs once for each hand section, and the section's name becomes the end
// of the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(sections, labelled_points_of, ::testing::ValuesIn(hand_sections()),
                         [](const auto& info) { return info.param.name; });

TEST(turned_section, exchanges_the_covers_and_reverses_the_rows_and_twice_is_the_same_input) {
    // The two covers and the three areas all differ, so an exchange that is left out or done twice
    // cannot go unnoticed.
    const section_input s{120, 32, 1.2, 420, 500, 700, 37.3, 55, 35, {2400, 800, 600}};
    const section_input up = turned(s);
    EXPECT_EQ(up.cover_bottom, 55);
    EXPECT_EQ(up.cover_top, 37.3);
    EXPECT_EQ(up.bar_areas, (std::vector<double>{600, 800, 2400}));
    EXPECT_EQ(up.axial_load, 120);
    EXPECT_EQ(up.cover_side, 35);
    // Only the three members that turning changes are compared; the input has no rounding to lose,
    // so they come back exactly.
    const section_input back = turned(up);
    EXPECT_EQ(back.cover_bottom, s.cover_bottom);
    EXPECT_EQ(back.cover_top, s.cover_top);
    EXPECT_EQ(back.bar_areas, s.bar_areas);
}

// The bottom cover is held in single precision, the top cover is not: turned, the row at
// 37.3 mm from a face moves by the rounding of 37.3 to single precision.
TEST(turned_section, is_the_mirror_image_up_to_the_single_precision_bottom_cover) {
    const section_input s{0, 32, 1.2, 420, 500, 700, 37.3, 55, 35, {2400, 800, 600}};
    const std::vector<placed_bar_row> rows = placed_bar_rows(s);
    const std::vector<placed_bar_row> up = placed_bar_rows(turned(s));
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(up.size(), 3u);
    // Listed order: the turned section's first row is the former top row.
    EXPECT_EQ(up[0].area, rows[2].area);
    EXPECT_EQ(up[2].area, rows[0].area);
    // Depth is measured from the top face. 37.3f is about 37.2999992, some 7.6e-7 below 37.3, and
    // subtracting it from 700 in double precision loses nothing, so the difference can be
    // recovered exactly.
    EXPECT_EQ(700 - rows[0].depth, static_cast<double>(37.3f));  // the original bottom row
    EXPECT_EQ(up[2].depth, 37.3);                              // the same row turned
    EXPECT_NE(700 - rows[0].depth, up[2].depth);
    EXPECT_EQ(up[0].depth, 700 - 55);  // 55 is a single-precision number: exact both ways
    EXPECT_EQ(rows[2].depth, 55);
    EXPECT_EQ(compressed_face(bending_direction::positive), std::string("top"));
    EXPECT_EQ(compressed_face(bending_direction::negative), std::string("bottom"));
}

}  // namespace
}  // namespace mphi

namespace mphi {
namespace {

// The column is the same upside down, with equal covers and mirrored areas, and the tests on
// symmetry rely on that. The beam has different covers and steel, so its two curves differ.
const section_input column{0, 40, 1.3, 460, 450, 450, 45, 45, 30, {1257, 628, 628, 1257}};
const section_input beam{0, 35, 1.0, 500, 300, 500, 40, 60, 40, {2000, 400}};

std::uint64_t bits_of(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Every entry is one analyse at its load, in its direction, bit for bit (NaN with the
// analysis's error where it stops), on one thread and on several.
class diagram_on : public ::testing::TestWithParam<unsigned> {};

TEST_P(diagram_on, each_entry_is_one_analyse_at_its_load_bit_for_bit) {
    interaction_options o;
    o.loads = 17;
    // The expected values below are computed one at a time on the test's own thread, so a result
    // that depended on the order or number of workers would show up as a difference.
    o.threads = GetParam();
    std::size_t skipped = 0;
    for (const section_input& s : {column, beam}) {
        const interaction_diagram d = interaction(s, o);
        ASSERT_FALSE(d.error);
        EXPECT_FALSE(d.cancelled);
        ASSERT_EQ(d.positive.entries.size(), d.negative.entries.size());
        for (const interaction_curve* c : {&d.positive, &d.negative}) {
            const bool negative = c->direction == bending_direction::negative;
            for (const interaction_entry& e : c->entries) {
                // Turning comes first and the load second, so that the entry's load replaces
                // whatever load the section came with.
                section_input loaded = negative ? turned(s) : s;
                loaded.axial_load = e.axial_load;
                const analysis_result r = analyse(loaded);
                if (e.first_yield_error && e.first_yield_error->number() == 6301 &&
                    e.first_yield_error->message.find("it carries at most") != std::string::npos) {
                    // Not analysed: above the most the section carries with its compressed
                    // face at the peak strain. The analysis finds no first yield at a
                    // positive curvature there either.
                    ++skipped;
                    EXPECT_TRUE(std::isnan(e.first_yield_moment));
                    // Written as a negated comparison so that a NaN curvature counts as no yield
                    // point as well. The error is tested first, because r.yield is read only when
                    // there is none.
                    EXPECT_TRUE(r.error || !(r.yield->point.curvature > 0)) << e.axial_load;
                    continue;
                }
                if (r.error) {
                    ASSERT_TRUE(e.first_yield_error) << e.axial_load;
                    // Both number and message must match, so an entry gives the same explanation
                    // as a single analysis at that load.
                    EXPECT_EQ(e.first_yield_error->number(), r.error->number());
                    EXPECT_EQ(e.first_yield_error->message, r.error->message);
                    EXPECT_TRUE(std::isnan(e.first_yield_moment));
                    EXPECT_TRUE(std::isnan(e.first_yield_curvature));
                    // Tests that the optional is empty: a load without a yield point must not name
                    // what governs it.
                    EXPECT_FALSE(e.first_yield_governs);
                } else {
                    const double sign = negative ? -1 : 1;
                    EXPECT_FALSE(e.first_yield_error) << e.axial_load;
                    EXPECT_EQ(bits_of(e.first_yield_moment), bits_of(sign * r.yield->point.moment));
                    EXPECT_EQ(bits_of(e.first_yield_curvature),
                              bits_of(sign * r.yield->point.curvature));
                    EXPECT_EQ(e.first_yield_governs, r.yield->governs);
                }
            }
        }
    }
    // Makes sure the branch for loads that were not analysed was reached at least once, counted
    // over both sections and both curves.
    EXPECT_GT(skipped, 0u);
}

TEST(interaction_diagram, loads_above_the_first_yield_limit_are_not_analysed_and_say_why) {
    interaction_options o;
    o.loads = 41;
    const interaction_diagram d = interaction(column, o);
    std::size_t skipped = 0;
    for (const interaction_entry& e : d.positive.entries) {
        // Entries with a yield point, or with an error from the analysis itself, are passed over;
        // only those left out before any analysis are examined.
        if (!e.first_yield_error ||
            e.first_yield_error->message.find("it carries at most") == std::string::npos)
            continue;
        EXPECT_EQ(e.first_yield_error->number(), 6301);
        ++skipped;
        // The limit must cut off only the top tenth of the compression range; a lower limit would
        // drop loads that have a first yield.
        EXPECT_GT(e.axial_load, 0.9 * d.compression_capacity);
        EXPECT_NE(e.first_yield_error->message.find("no yield point at positive curvature"),
                  std::string::npos);
    }
    EXPECT_GE(skipped, 2u);
    // The last entry is the pure compression load itself, which has no first yield.
    EXPECT_TRUE(std::isnan(d.positive.entries.back().first_yield_moment));
}

INSTANTIATE_TEST_SUITE_P(threads, diagram_on, ::testing::Values(1u, 4u),
                         [](const auto& info) { return std::to_string(info.param) + "_threads"; });

TEST(interaction_diagram, the_grid_runs_from_nt_to_n0_exactly_denser_at_both_ends_with_the_added_loads) {
    interaction_options o;
    o.loads = 41;
    const interaction_diagram d = interaction(beam, o);
    ASSERT_FALSE(d.error);
    const std::vector<interaction_entry>& e = d.positive.entries;
    EXPECT_EQ(e.front().axial_load, d.tension_capacity);
    EXPECT_EQ(e.back().axial_load, d.compression_capacity);
    // The free function returns the capacity as a positive force, while the diagram stores it as a
    // load, with tension negative.
    EXPECT_EQ(d.tension_capacity, -tension_capacity(beam));
    std::vector<double> loads;
    for (const interaction_entry& x : e) loads.push_back(x.axial_load);
    EXPECT_TRUE(std::is_sorted(loads.begin(), loads.end()));
    // adjacent_find sees only equal neighbours, which is enough because the line before has shown
    // the loads to be sorted. An added load equal to a grid load would have to be merged.
    EXPECT_EQ(std::adjacent_find(loads.begin(), loads.end()), loads.end());
    // The grid itself, and the added loads: 0 and the balanced loads of both directions
    // (the beam is unsymmetric: four different balanced loads).
    const double nt = d.tension_capacity;
    const double range = d.compression_capacity - nt;
    std::vector<double> expected;
    for (int i = 0; i < 40; ++i) {
        const double t = i / 40.0;
        // The mean of a straight line and a smooth step: its slope is 0.5 at both ends and 1.25 in
        // the middle. The terms are compared exactly below, so the order of the operations
        // matters; regrouping them could change the last bit.
        expected.push_back(nt + range * ((t + (t * t) * (3 - 2 * t)) / 2));
    }
    // Added as the capacity itself, because nt + range can round to a neighbouring number and the
    // last load has to be exact.
    expected.push_back(d.compression_capacity);
    for (const interaction_curve* c : {&d.positive, &d.negative}) {
        expected.push_back(c->points.balanced_first_yield.axial_load);
        expected.push_back(c->points.balanced_nominal.axial_load);
    }
    expected.push_back(0);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(loads, expected);
    // 41 grid loads, four balanced loads and zero, with none coinciding.
    EXPECT_EQ(loads.size(), 46u);
    // Steps at the ends a little under half those in the middle.
    const double first = expected[1] - expected[0];
    const double middle = nt + range * 0.5;
    // A step in the middle is about 1.25 * range / 40. The first one is 0.01342 * range against a
    // limit of 0.01406 * range, and an added load falling into it could only make it shorter.
    EXPECT_LT(first, 0.45 * range * 1.25 / 40);
    // At t = 0.5 the formula gives (0.5 + 0.25 * 2) / 2 = 0.5, so the middle of the range is
    // itself a grid load.
    EXPECT_NE(std::find(loads.begin(), loads.end(), middle), loads.end());
    // Both curves use one list of loads, balanced loads of the other direction included, so entry
    // k of one can be set beside entry k of the other.
    for (std::size_t k = 0; k < loads.size(); ++k) EXPECT_EQ(d.negative.entries[k].axial_load, loads[k]);
}

TEST(interaction_diagram, a_symmetric_section_gives_the_same_diagram_both_ways_up_to_sign_an_unsymmetric_one_does_not) {
    interaction_options o;
    o.loads = 21;
    const interaction_diagram sym = interaction(column, o);
    ASSERT_EQ(sym.positive.entries.size(), sym.negative.entries.size());
    for (std::size_t k = 0; k < sym.positive.entries.size(); ++k) {
        const interaction_entry& p = sym.positive.entries[k];
        const interaction_entry& n = sym.negative.entries[k];
        // NaN has to be handled apart: negating it flips its sign bit, so the comparison of bits
        // below would not suit it.
        if (std::isnan(p.first_yield_moment)) {
            EXPECT_TRUE(std::isnan(n.first_yield_moment)) << p.axial_load;
            continue;
        }
        // Turning the column gives the very same input, so the two results can differ in nothing
        // but the sign.
        EXPECT_EQ(bits_of(p.first_yield_moment), bits_of(-n.first_yield_moment)) << p.axial_load;
        EXPECT_EQ(bits_of(p.first_yield_curvature), bits_of(-n.first_yield_curvature));
    }
    const interaction_diagram unsym = interaction(beam, o);
    std::size_t differ = 0;
    for (std::size_t k = 0; k < unsym.positive.entries.size(); ++k) {
        const interaction_entry& p = unsym.positive.entries[k];
        const interaction_entry& n = unsym.negative.entries[k];
        // The negative moment has the opposite sign, so the sum is the difference in size. Pairs
        // count when it exceeds 1 percent, and those without a yield point on either side are left
        // out.
        if (!std::isnan(p.first_yield_moment) && !std::isnan(n.first_yield_moment) &&
            std::fabs(p.first_yield_moment + n.first_yield_moment) > 0.01 * std::fabs(p.first_yield_moment))
            ++differ;
    }
    EXPECT_GT(differ, unsym.positive.entries.size() / 2);
    // The beam's bottom steel is five times its top steel: sagging is the stronger way at N = 0.
    const auto at_zero = [](const interaction_curve& c) {
        // The result is dereferenced without a check, which relies on the load zero being in each
        // diagram.
        return std::find_if(c.entries.begin(), c.entries.end(),
                            [](const interaction_entry& e) { return e.axial_load == 0; });
    };
    // The hogging moment is negative, so -2 times it is twice its size: sagging has to carry more
    // than double.
    EXPECT_GT(at_zero(unsym.positive)->first_yield_moment, -2 * at_zero(unsym.negative)->first_yield_moment);
}

TEST(interaction_diagram, refuses_fewer_than_two_loads_and_a_section_that_does_not_set_up) {
    interaction_options o;
    // One load cannot span the range from tension to compression; the options are refused with the
    // same number as bad settings.
    o.loads = 1;
    const interaction_diagram d = interaction(column, o);
    ASSERT_TRUE(d.error);
    EXPECT_EQ(d.error->letter(), 'F');
    EXPECT_EQ(d.error->number(), 6701);
    section_input no_rows = column;
    no_rows.bar_areas.clear();
    const interaction_diagram e = interaction(no_rows);
    ASSERT_TRUE(e.error);
    // Another number than for the options: this error comes from setting up the section, before
    // there are any loads.
    EXPECT_EQ(e.error->number(), 6601);
    EXPECT_TRUE(e.positive.entries.empty());
    section_input flat = column;
    flat.height = 0;
    // No height sets up; every analysis of it stops (a division by the height), and the loads
    // above what its bars carry at the peak strain are not analysed.
    const interaction_diagram f = interaction(flat);
    EXPECT_FALSE(f.error);
    // Either number is accepted, since it depends on the load whether an entry was analysed and
    // stopped or was left out beforehand.
    for (const interaction_entry& x : f.positive.entries) {
        ASSERT_TRUE(x.first_yield_error);
        EXPECT_TRUE(x.first_yield_error->number() == 6103 || x.first_yield_error->number() == 6301)
            << x.axial_load;
    }
}

TEST(interaction_diagram, a_cancelled_diagram_says_so_and_leaves_the_loads_not_analysed_as_nan) {
    // Set before the call, so no load gets its turn. The options hold only a pointer, and the flag
    // has to live until interaction returns.
    std::atomic<bool> cancel{true};
    interaction_options o;
    o.cancel = &cancel;
    const interaction_diagram d = interaction(column, o);
    EXPECT_TRUE(d.cancelled);
    // Cancelling keeps the list of loads, unlike a refusal, which leaves the curves empty.
    ASSERT_FALSE(d.positive.entries.empty());
    for (const interaction_entry& e : d.positive.entries) {
        EXPECT_TRUE(std::isnan(e.first_yield_moment));
        ASSERT_TRUE(e.first_yield_error);
    }
}

// A diagram of three loads made by hand, for the interpolation.
interaction_diagram three_loads() {
    interaction_diagram d{};
    d.negative.direction = bending_direction::negative;
    const double nan = std::nan("");
    // The positive curve has no point at its last load and the negative curve has all three, so
    // the same load can be tried with and without a usable neighbour.
    d.positive.entries = {{-100, 50e6, 1e-5, {}, {}}, {0, 150e6, 1e-5, {}, {}}, {200, nan, nan, {}, {}}};
    d.negative.entries = {{-100, -20e6, -1e-5, {}, {}}, {0, -60e6, -1e-5, {}, {}}, {200, -80e6, -1e-5, {}, {}}};
    return d;
}

TEST(action_check, interpolates_linearly_between_grid_loads_on_the_side_of_the_moment) {
    const interaction_diagram d = three_loads();
    const action_check at_grid = check_action(d, interaction_limit::first_yield, 0, 75e6);
    EXPECT_EQ(at_grid.direction, bending_direction::positive);
    EXPECT_EQ(at_grid.capacity_moment, 150e6);
    EXPECT_EQ(at_grid.ratio, 0.5);
    EXPECT_EQ(at_grid.inside, true);
    // Halfway between -100 and 0 the capacity is (50e6 + 150e6) / 2 = 100e6, so 120e6 gives 1.2
    // and lies outside.
    const action_check between = check_action(d, interaction_limit::first_yield, -50, 120e6);
    EXPECT_EQ(between.capacity_moment, 100e6);
    EXPECT_EQ(between.ratio, 1.2);
    EXPECT_EQ(between.inside, false);
    // The sign of the moment picks the curve: halfway from 0 to 200 the negative one gives (-60e6
    // - 80e6) / 2 = -70e6, and two negative moments make a positive ratio.
    const action_check hogging = check_action(d, interaction_limit::first_yield, 100, -35e6);
    EXPECT_EQ(hogging.direction, bending_direction::negative);
    EXPECT_EQ(hogging.capacity_moment, -70e6);
    EXPECT_EQ(hogging.ratio, 0.5);
    // The last load still belongs to the curve, and the interpolation must return the end value
    // itself there.
    EXPECT_EQ(check_action(d, interaction_limit::first_yield, 200, -80e6).ratio, 1.0);
}

TEST(action_check, has_no_ratio_where_the_curve_has_no_point_and_is_outside_beyond_the_ends) {
    const interaction_diagram d = three_loads();
    // Between 0 and 200 the positive curve has only one usable end, so nothing can be
    // interpolated. The check of inside asks that the optional is empty, meaning unknown, and not
    // that it holds false.
    const action_check none = check_action(d, interaction_limit::first_yield, 100, 1e6);
    EXPECT_FALSE(none.ratio);
    EXPECT_FALSE(none.inside);
    EXPECT_FALSE(none.why_none.empty());
    for (double load : {-100.5, 200.5}) {
        const action_check beyond = check_action(d, interaction_limit::first_yield, load, -1e6);
        EXPECT_FALSE(beyond.ratio);
        // Here the answer is known: a load past either capacity is outside whatever the moment, so
        // the optional must hold false.
        EXPECT_EQ(beyond.inside, false) << load;
        EXPECT_NE(beyond.why_none.find("capacity"), std::string::npos);
    }
    // NaN is neither below the first load nor above the last, so it needs its own answer; it is
    // reported as unknown and not as outside.
    const action_check no_load = check_action(d, interaction_limit::first_yield, std::nan(""), 1);
    EXPECT_FALSE(no_load.inside);
    EXPECT_EQ(no_load.why_none, "the axial load is not a number");
}

}  // namespace
}  // namespace mphi

// Beyond first yield: each entry is one full response at its load.
namespace mphi {
namespace {

// The same bits, NaN for a point that is not there.
void expect_same(double entry, const std::optional<double>& expected, double sign, double load,
                 const char* what) {
    // Presence decides which check applies, so an entry with a number where the full response has
    // no point fails, and so does the reverse.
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
    // The two changed settings touch different members, and each case passes them both to the
    // diagram and to the single response it is compared with.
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

// Printed by its name, not its bytes.
void PrintTo(const beyond_yield_case& c, std::ostream* os) { *os << c.name; }

class beyond_yield_of : public ::testing::TestWithParam<beyond_yield_case> {};

// Every entry is one full response at its load, in its direction, bit for bit, and its first
// yield is still one analyse there; the settings reach every load.
TEST_P(beyond_yield_of, each_entry_is_one_full_response_at_its_load_bit_for_bit) {
    const beyond_yield_case& c = GetParam();
    interaction_options o;
    o.loads = 13;
    // More loads than threads, so at least one worker takes several; nothing from one load may
    // carry over into the next.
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
            section_input loaded = negative ? turned(c.section) : c.section;
            loaded.axial_load = e.axial_load;
            // The cause is recognised by its wording, so a change to that message has to be made
            // here as well.
            if (e.first_yield_error && e.first_yield_error->message.find("it carries at most") !=
                                           std::string::npos) {
                // Not analysed (above the uniform peak-strain load): no point beyond yield.
                EXPECT_TRUE(std::isnan(e.nominal_moment));
                EXPECT_TRUE(std::isnan(e.ultimate_moment));
                EXPECT_EQ(e.beyond_yield_reason.rfind("no response beyond yield", 0), 0u);
                ++without_response;
                continue;
            }
            // The full response and the plain analysis are run separately, because the yield
            // values of an entry are to match analyse even when the settings change what follows
            // yield.
            const full_response_result r = full_response(loaded, c.settings);
            const analysis_result first = analyse(loaded);
            ASSERT_EQ(bool(first.error), bool(e.first_yield_error)) << e.axial_load;
            if (!first.error) {
                EXPECT_EQ(bits_of(e.first_yield_moment), bits_of(sign * first.yield->point.moment));
                EXPECT_EQ(bits_of(e.first_yield_curvature),
                          bits_of(sign * first.yield->point.curvature));
            }
            // Turns an optional state into an optional moment, so that a missing point reaches
            // expect_same as missing and not as a zero.
            auto moment_of = [](const std::optional<section_state>& s) {
                return s ? std::optional<double>(s->moment) : std::nullopt;
            };
            expect_same(e.nominal_moment, moment_of(r.nominal), sign, e.axial_load, "nominal");
            expect_same(e.peak_moment, moment_of(r.peak), sign, e.axial_load, "peak");
            expect_same(e.ultimate_moment, moment_of(r.ultimate), sign, e.axial_load, "ultimate");
            expect_same(e.ultimate_curvature,
                        r.ultimate ? std::optional<double>(r.ultimate->curvature) : std::nullopt,
                        sign, e.axial_load, "ultimate curvature");
            // The sign is 1 here on both curves, unlike in the calls above.
            expect_same(e.curvature_ductility, r.curvature_ductility, 1, e.axial_load, "ductility");
            EXPECT_EQ(e.nominal_governs.has_value(), r.nominal.has_value());
            if (r.nominal) {
                EXPECT_EQ(*e.nominal_governs, r.nominal_governs);
            }
            // What governs is stored exactly when the point exists, so a reader can rely on one to
            // tell the other.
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
            // Both operands are made bool so that presence is compared. An error in r that goes
            // with a reason for no response is expected to be absent from the entry.
            EXPECT_EQ(bool(e.beyond_yield_error), bool(r.error) && r.no_response_beyond_yield.empty());
        }
    }
    // The counts run over both curves of one case, so each case needs at least five ultimate
    // points and one load that was left out.
    EXPECT_GT(with_ultimate, 4u);
    EXPECT_GT(without_response, 0u);
}

INSTANTIATE_TEST_SUITE_P(cases, beyond_yield_of, ::testing::ValuesIn(beyond_yield_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(interaction_beyond_yield, refused_settings_leave_the_diagram_empty_with_f6701) {
    interaction_options o;
    // The settings are refused as a whole before any entry is made, so the error belongs to the
    // diagram and not to single loads.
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
        const interaction_entry& end = c->entries.front();
        EXPECT_TRUE(std::isnan(end.ultimate_moment));
        EXPECT_TRUE(std::isnan(end.curvature_ductility));
        // The empty options still ask for points beyond yield; at this end there are none, and the
        // entry has to say so in words.
        EXPECT_FALSE(end.beyond_yield_reason.empty());
    }
    // Near pure bending the beam has its whole response, the ultimate beyond the nominal.
    for (const interaction_entry& e : d.positive.entries) {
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
        // The first three values are the load, the yield moment and the yield curvature; what
        // governs and the error stay empty.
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
        const action_check check = check_action(d, c.limit, -50, 65e6);
        EXPECT_EQ(check.capacity_moment, c.capacity);
        // Both sides divide the same two doubles, so the quotients agree exactly even where, as
        // with 65 / 110, the result is rounded.
        EXPECT_EQ(check.ratio, 65e6 / c.capacity);
        EXPECT_EQ(check.inside, true);
    }
    const action_check no_ultimate = check_action(d, interaction_limit::ultimate, -50, -1e6);
    EXPECT_FALSE(no_ultimate.ratio);
    // The mean of -60e6 and -200e6: a capacity keeps the sign of its curve and is not returned as
    // a size.
    EXPECT_EQ(check_action(d, interaction_limit::nominal, -50, -65e6).capacity_moment, -130e6);
}

}  // namespace
}  // namespace mphi
