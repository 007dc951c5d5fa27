// Axial force and moment of the whole section for a plane strain profile.
#include "section/section_response.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/section_models.hpp"

namespace {

using mphi::n_bars;
using mphi::n_fibers;
using mphi::testing::beam_300x500;
using mphi::testing::trial_response;

double ulp_of(double v) {
    v = std::fabs(v);
    return std::nextafter(v, std::numeric_limits<double>::infinity()) - v;
}

template <class table>
bool same_states(const table& a, const table& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].code != b[i].code || a[i].strain != b[i].strain || a[i].stress != b[i].stress ||
            a[i].tangent != b[i].tangent) {
            return false;
        }
    }
    return true;
}

// A moment that should vanish by symmetry is a sum of about 310 terms whose magnitudes add
// up to at most |N| h / 2; each partial sum rounds by half an ulp at most, which bounds the
// leftover by about 2e-14 |N| h. The mirrored strip ordinates differ by an ulp of h, a
// further 1e-16 |N| h. A bar row at a wrong depth would leave millions of N·mm.
double symmetry_tol(double axial, double h) { return 1e-12 * std::fabs(axial) * h; }

TEST(section_response, zero_profile_on_fresh_tables_gives_nothing_and_leaves_the_bars_alone) {
    auto s = beam_300x500({942.5, 500, 402.1});
    auto& t = s.tables;
    const auto f = mphi::section_response(0.0, 0.0, s.model, t.fiber_states_committed,
                                          t.bar_states_committed);
    EXPECT_EQ(f.axial, 0.0);
    EXPECT_EQ(f.moment, 0.0);

    const double ec = s.model.concrete.modulus;
    for (int i = 0; i < n_fibers; ++i) {
        const auto& st = t.fiber_states_committed[i];
        EXPECT_EQ(st.code, 1.0) << "strip " << i + 1;
        EXPECT_EQ(st.strain, 0.0) << "strip " << i + 1;
        EXPECT_EQ(st.stress, 0.0) << "strip " << i + 1;
        // The initial slope of Mander's curve: Ec to the single-precision secant modulus.
        EXPECT_NEAR(st.tangent, ec, ec * std::ldexp(1.0, -23)) << "strip " << i + 1;
    }
    // A zero strain equals the stored one: the stored stress is used and the rows keep
    // code 0 and the tangent Es.
    for (int k = 0; k < n_bars; ++k) {
        const auto& st = t.bar_states_committed[k];
        EXPECT_EQ(st.code, 0.0) << "bar row " << k + 1;
        EXPECT_EQ(st.strain, 0.0) << "bar row " << k + 1;
        EXPECT_EQ(st.stress, 0.0) << "bar row " << k + 1;
        EXPECT_EQ(st.tangent, 205000.0) << "bar row " << k + 1;
    }
}

// d' = 40 and d = 460 put the core band symmetric about mid-height; with a symmetric bar
// layout a uniform strain gives no moment, whatever the materials do.
TEST(section_response, uniform_strain_on_a_symmetric_section_gives_no_moment) {
    for (auto areas : {std::initializer_list<double>{942.5, 942.5},
                       std::initializer_list<double>{800, 300, 300, 800}}) {
        auto s = beam_300x500(areas);
        for (double eps0 : {2e-4, -5e-5, 0.003, 0.012, -0.001}) {
            SCOPED_TRACE(::testing::Message() << areas.size() << " rows, eps0 " << eps0);
            const auto f = trial_response(s, eps0, 0.0);
            EXPECT_NE(f.axial, 0.0);
            EXPECT_NEAR(f.moment, 0.0, symmetry_tol(f.axial, 500));
        }
    }
}

// With unequal rows a uniform strain leaves the bar forces' moment about mid-height: the
// concrete is symmetric, the steel stress the same in both rows.
TEST(section_response, uniform_strain_on_unequal_rows_leaves_the_steel_moment) {
    auto s = beam_300x500({942.5, 402.1});
    for (double eps0 : {2e-4, 0.003, -0.001}) {
        SCOPED_TRACE(eps0);
        const auto f = trial_response(s, eps0, 0.0);
        const double sigma = s.tables.bar_states_trial[0].stress;
        ASSERT_EQ(s.tables.bar_states_trial[1].stress, sigma);
        EXPECT_NEAR(f.moment, 210 * sigma * (402.1 - 942.5), symmetry_tol(f.axial, 500));
    }
}

// The first listed area is the bottom row, the last the top row. With 1000 mm² listed first
// and 0 last all the steel acts at d; swapped, at d'. The concrete is the same in all three
// sections, so the differences are the steel alone, up to the rounding of the last sums.
TEST(section_response, first_listed_area_acts_at_the_bottom_row_and_the_last_at_the_top) {
    const double eps0 = 2e-4, phi = 3e-6;  // steel elastic: -4.3e-4 at d, 8.3e-4 at d'
    auto bare = beam_300x500({0, 0});
    auto bottom = beam_300x500({1000, 0});
    auto top = beam_300x500({0, 1000});
    const auto f0 = trial_response(bare, eps0, phi);
    const auto fb = trial_response(bottom, eps0, phi);
    const auto ft = trial_response(top, eps0, phi);

    const double h = 500, d = 460, dt = 40, es = 205000;
    const double eps_d = eps0 - (d - h / 2) * phi;
    const double eps_dt = (h / 2 - dt) * phi + eps0;
    ASSERT_EQ(bottom.tables.bar_states_trial[1].strain, eps_d);
    ASSERT_EQ(top.tables.bar_states_trial[0].strain, eps_dt);

    // The last sum rounds once, the difference at most once, and the expected steel term
    // groups its factors in another order: four ulps of the largest value cover all three.
    auto tol = [](double a, double b) { return 4 * ulp_of(std::fmax(std::fabs(a), std::fabs(b))); };
    EXPECT_NEAR(fb.axial - f0.axial, 1000 * es * eps_d, tol(fb.axial, f0.axial));
    EXPECT_NEAR(fb.moment - f0.moment, (h / 2 - d) * es * eps_d * 1000, tol(fb.moment, f0.moment));
    EXPECT_NEAR(ft.axial - f0.axial, 1000 * es * eps_dt, tol(ft.axial, f0.axial));
    EXPECT_NEAR(ft.moment - f0.moment, (h / 2 - dt) * es * eps_dt * 1000, tol(ft.moment, f0.moment));
}

TEST(section_response, positive_curvature_compresses_the_top_most) {
    auto s = beam_300x500({942.5, 500, 402.1});
    const double eps0 = 2e-4, phi = 3e-6;
    const auto f = trial_response(s, eps0, phi);
    const auto& fibers = s.tables.fiber_states_trial;
    const auto& bars = s.tables.bar_states_trial;
    const auto& g = s.model.geometry;
    const double h = g.height;

    for (int i = 0; i < n_fibers; ++i) {
        EXPECT_EQ(fibers[i].strain, s.model.strip_y[i] * phi + eps0) << "strip " << i + 1;
        if (i + 1 < n_fibers) {
            EXPECT_GT(fibers[i].strain, fibers[i + 1].strain) << "strip " << i + 1;
        }
    }
    EXPECT_EQ(bars[0].strain, (h / 2 - g.depth_top_row) * phi + eps0);
    EXPECT_EQ(bars[1].strain, eps0 - (g.depth_bottom_row - h / 2) * phi);
    EXPECT_EQ(bars[2].strain, (h / 2 - g.inner_rows[0].depth) * phi + eps0);
    EXPECT_GT(bars[0].strain, bars[2].strain);
    EXPECT_GT(bars[2].strain, bars[1].strain);
    EXPECT_GT(f.moment, 0.0);

    // Mirrored: the bottom compressed, the moment negative.
    const auto mirrored = trial_response(s, eps0, -phi);
    EXPECT_LT(s.tables.bar_states_trial[0].strain, s.tables.bar_states_trial[1].strain);
    EXPECT_LT(mirrored.moment, 0.0);
}

// Rows beyond the listed ones have depth 0 and area 0: they are evaluated at the strain of
// the top face and add nothing, whatever their strain.
TEST(section_response, zero_area_rows_are_evaluated_at_the_top_face_and_add_nothing) {
    auto s = beam_300x500();
    const double eps0 = 2e-4, phi = 3e-6;
    trial_response(s, eps0, phi);
    const double top_face = (500.0 / 2 - 0.0) * phi + eps0;
    for (int k = 3; k <= n_bars; ++k) {
        const auto& st = s.tables.bar_states_trial[k - 1];
        EXPECT_EQ(st.strain, top_face) << "bar row " << k;
        EXPECT_EQ(st.code, 1.0) << "bar row " << k;
        EXPECT_EQ(st.stress, top_face * 205000) << "bar row " << k;
    }

    // The same rows moved to other depths, some in tension or yielded: not one bit changes.
    auto moved = beam_300x500();
    for (std::size_t p = 0; p < moved.model.geometry.inner_rows.size(); ++p) {
        moved.model.geometry.inner_rows[p].depth = 60.0 * static_cast<double>(p);
    }
    const auto fm = trial_response(moved, eps0, 0.004 / 250);
    const auto fs = trial_response(s, eps0, 0.004 / 250);
    EXPECT_EQ(fm.axial, fs.axial);
    EXPECT_EQ(fm.moment, fs.moment);
}

// The response writes only the tables it is handed.
TEST(section_response, writes_only_the_tables_it_is_given) {
    auto s = beam_300x500();
    const auto before = s.tables;
    trial_response(s, 3e-4, 4e-6);
    EXPECT_TRUE(same_states(s.tables.fiber_states_committed, before.fiber_states_committed));
    EXPECT_TRUE(same_states(s.tables.bar_states_committed, before.bar_states_committed));
    EXPECT_FALSE(same_states(s.tables.fiber_states_trial, before.fiber_states_trial));
    EXPECT_FALSE(same_states(s.tables.bar_states_trial, before.bar_states_trial));
}

// A second evaluation at the same profile on the same tables reuses every bar row's stored
// stress; the stress is a function of the strain, so the result is the same to the bit.
TEST(section_response, repeats_itself_on_tables_it_has_already_written) {
    auto s = beam_300x500({942.5, 500, 402.1});
    for (double phi : {3e-6, 2e-5}) {
        const auto first = trial_response(s, 2e-4, phi);
        const auto bars = s.tables.bar_states_trial;
        const auto again = mphi::section_response(2e-4, phi, s.model, s.tables.fiber_states_trial,
                                                  s.tables.bar_states_trial);
        EXPECT_EQ(again.axial, first.axial);
        EXPECT_EQ(again.moment, first.moment);
        EXPECT_TRUE(same_states(s.tables.bar_states_trial, bars));
    }
}

}  // namespace
