// Strip ordinates, bar-row placement, the initial state tables and the direction of copies.
#include "section/discretisation.hpp"
#include "section/state_tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using mphi::material_state;
using mphi::n_fibers;

double ulp_of(double v) { return std::nextafter(v, std::numeric_limits<double>::infinity()) - v; }

// 300 ordinates against the exact centres: h/300 is rounded once, each product and each
// difference once more. A mirrored pair sums five such roundings, each at most half an
// ulp of a value no larger than h.
TEST(strip_y, is_symmetric_about_mid_height_and_evenly_spaced) {
    for (double h : {500.0, 450.0, 700.0, 37.3, 333.3, 1234.5}) {
        SCOPED_TRACE(h);
        const auto y = mphi::strip_y_for_height(h);
        const double tol = 2.5 * ulp_of(h);
        for (int i = 0; i < n_fibers; ++i) {
            EXPECT_NEAR(y[i] + y[n_fibers - 1 - i], 0.0, tol) << "strip " << i + 1;
            if (i + 1 < n_fibers) {
                EXPECT_GT(y[i], y[i + 1]);
                EXPECT_NEAR(y[i] - y[i + 1], h / 300, tol) << "strip " << i + 1;
            }
        }
        // The outermost centres lie h/600 inside the faces; strips 150 and 151 straddle
        // mid-height at +-h/600.
        EXPECT_NEAR(y[0], h / 2 - h / 600, tol);
        EXPECT_NEAR(y[n_fibers - 1], -h / 2 + h / 600, tol);
        EXPECT_NEAR(y[149], h / 600, tol);
        EXPECT_NEAR(y[150], -h / 600, tol);
    }
}

// With h/300 a whole number every ordinate is exact.
TEST(strip_y, is_exact_when_the_strip_depth_is) {
    const auto y = mphi::strip_y_for_height(600);
    EXPECT_EQ(y[0], 299.0);
    EXPECT_EQ(y[149], 1.0);
    EXPECT_EQ(y[150], -1.0);
    EXPECT_EQ(y[299], -299.0);
    for (int i = 0; i < n_fibers; ++i) EXPECT_EQ(y[i], -y[n_fibers - 1 - i]);
}

// The strip depth h/300 is formed first and then scaled by the strip's position; scaling h
// first, (k h)/300, gives other last bits for about a third of the strips at h = 500.
TEST(strip_y, forms_the_strip_depth_before_scaling_it) {
    const double h = 500;
    const auto y = mphi::strip_y_for_height(h);
    int other_grouping_differs = 0;
    for (int i = 1; i <= n_fibers; ++i) {
        EXPECT_EQ(y[i - 1], h / 2 - ((i - 1) + 0.5) * (h / 300)) << "strip " << i;
        if (h / 2 - (((i - 1) + 0.5) * h) / 300 != y[i - 1]) ++other_grouping_differs;
    }
    EXPECT_GT(other_grouping_differs, 0);  // the check above can tell the groupings apart
}

mphi::section_geometry depths(double d, double d_top) {
    mphi::section_geometry g{};
    g.width = 300;
    g.height = 500;
    g.depth_bottom_row = d;
    g.depth_top_row = d_top;
    return g;
}

struct placed_row {
    int row;
    double area;
    double depth;
};

// Which listed area lands in which bar row, and at which depth, for m = 1, 2, 3 and 10.
TEST(place_bar_rows, puts_the_first_area_at_the_bottom_the_last_at_the_top_and_the_rest_between) {
    const double d = 462.70000076293945;
    const double dt = 40;
    const double s9 = (d - dt);  // (k - 2)(d - d')/9 for m = 10, product first
    const struct {
        std::vector<double> areas;
        std::vector<placed_row> expected;  // rows 1 ... 10
    } cases[] = {
        {{804},
         {{1, 804, dt}, {2, 804, d}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0},
          {8, 0, 0}, {9, 0, 0}, {10, 0, 0}}},
        {{942.5, 402.1},
         {{1, 402.1, dt}, {2, 942.5, d}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0},
          {8, 0, 0}, {9, 0, 0}, {10, 0, 0}}},
        {{1200, 800, 600},
         {{1, 600, dt}, {2, 1200, d}, {3, 800, dt + (1 * (d - dt)) / 2}, {4, 0, 0}, {5, 0, 0},
          {6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10, 0, 0}}},
        {{101, 102, 103, 104, 105, 106, 107, 108, 109, 110},
         {{1, 110, dt}, {2, 101, d}, {3, 102, dt + (1 * s9) / 9}, {4, 103, dt + (2 * s9) / 9},
          {5, 104, dt + (3 * s9) / 9}, {6, 105, dt + (4 * s9) / 9}, {7, 106, dt + (5 * s9) / 9},
          {8, 107, dt + (6 * s9) / 9}, {9, 108, dt + (7 * s9) / 9}, {10, 109, dt + (8 * s9) / 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("m = " + std::to_string(c.areas.size()));
        auto g = depths(d, dt);
        mphi::place_bar_rows(g, c.areas);
        for (const auto& e : c.expected) {
            EXPECT_EQ(mphi::bar_row_area(g, e.row), e.area) << "bar row " << e.row;
            EXPECT_EQ(mphi::bar_row_depth(g, e.row), e.depth) << "bar row " << e.row;
        }
    }
}

// The inner rows of m = 10 are an even spacing from the top row down to the bottom row.
TEST(place_bar_rows, spaces_ten_rows_evenly_from_the_top_down) {
    const double d = 760, dt = 40;
    auto g = depths(d, dt);
    const std::vector<double> areas(10, 314.2);
    mphi::place_bar_rows(g, areas);
    // Depths of a few hundred mm carry rounding of about 1e-13 mm.
    const double tol = 1e-12;
    EXPECT_NEAR(mphi::bar_row_depth(g, 3) - dt, 80.0, tol);
    EXPECT_NEAR(d - mphi::bar_row_depth(g, 10), 80.0, tol);
    for (int k = 3; k < 10; ++k) {
        EXPECT_NEAR(mphi::bar_row_depth(g, k + 1) - mphi::bar_row_depth(g, k), 80.0, tol);
    }
}

// A second placement with fewer rows leaves nothing of the first behind.
TEST(place_bar_rows, clears_the_rows_beyond_the_listed_ones) {
    auto g = depths(460, 40);
    const std::vector<double> ten(10, 500.0);
    mphi::place_bar_rows(g, ten);
    const std::vector<double> three{100, 200, 300};
    mphi::place_bar_rows(g, three);
    EXPECT_EQ(g.inner_rows[0].area, 200.0);
    EXPECT_EQ(g.inner_rows[0].depth, 250.0);
    for (int k = 4; k <= 10; ++k) {
        EXPECT_EQ(mphi::bar_row_area(g, k), 0.0) << "bar row " << k;
        EXPECT_EQ(mphi::bar_row_depth(g, k), 0.0) << "bar row " << k;
    }
}

void expect_state(const material_state& s, const material_state& e) {
    EXPECT_EQ(s.code, e.code);
    EXPECT_EQ(s.strain, e.strain);
    EXPECT_EQ(s.stress, e.stress);
    EXPECT_EQ(s.tangent, e.tangent);
}

TEST(initial_states, hold_no_strain_no_stress_and_the_initial_moduli) {
    const mphi::concrete_props concrete{0.0020000000949949026, 30, 27386.127875258306, -2.82651, 1.2};
    const mphi::steel_props steel{205000, 0.002018048893660307, 413.70001220703125};
    for (const auto& s : mphi::initial_fiber_states(concrete)) {
        expect_state(s, {0, 0, 0, 27386.127875258306});
    }
    for (const auto& s : mphi::initial_bar_states(steel)) expect_state(s, {0, 0, 0, 205000});
}

// Every row distinct, so that a copy from the wrong row or the wrong table shows.
struct marked_tables {
    mphi::state_tables t;
    marked_tables() {
        for (int i = 0; i < n_fibers; ++i) {
            t.fiber_states_committed[i] = {1, 1e-4 * i, 2.0 * i, 3.0 * i};
            t.fiber_states_trial[i] = {2, -1e-4 * i, -2.0 * i, -3.0 * i};
        }
        for (int k = 0; k < mphi::n_bars; ++k) {
            t.bar_states_committed[k] = {1, 1e-3 * k, 20.0 * k, 30.0 * k};
            t.bar_states_trial[k] = {2, -1e-3 * k, -20.0 * k, -30.0 * k};
        }
    }
};

TEST(copy_states, restore_copies_the_committed_tables_over_the_trial_tables) {
    marked_tables m;
    const auto before = m.t;
    mphi::restore_trial_states(m.t);
    for (int i = 0; i < n_fibers; ++i) {
        expect_state(m.t.fiber_states_trial[i], before.fiber_states_committed[i]);
        expect_state(m.t.fiber_states_committed[i], before.fiber_states_committed[i]);
    }
    for (int k = 0; k < mphi::n_bars; ++k) {
        expect_state(m.t.bar_states_trial[k], before.bar_states_committed[k]);
        expect_state(m.t.bar_states_committed[k], before.bar_states_committed[k]);
    }
}

TEST(copy_states, commit_copies_the_trial_tables_over_the_committed_tables) {
    marked_tables m;
    const auto before = m.t;
    mphi::commit_trial_states(m.t);
    for (int i = 0; i < n_fibers; ++i) {
        expect_state(m.t.fiber_states_committed[i], before.fiber_states_trial[i]);
        expect_state(m.t.fiber_states_trial[i], before.fiber_states_trial[i]);
    }
    for (int k = 0; k < mphi::n_bars; ++k) {
        expect_state(m.t.bar_states_committed[k], before.bar_states_trial[k]);
        expect_state(m.t.bar_states_trial[k], before.bar_states_trial[k]);
    }
}

}  // namespace
