// The 2x2 tangent stiffness of the section from the tangents of the last evaluation.
#include "section/section_stiffness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/section_models.hpp"

namespace {

using mphi::n_bars;
using mphi::n_fibers;
using mphi::testing::beam_300x500;
using mphi::testing::trial_response;
using mphi::testing::trial_stiffness;

const double es = 205000;

// The committed tables at set-up hold Ec in every strip and Es in every bar row.
mphi::section_stiffness_matrix initial_stiffness(const mphi::model_setup& s) {
    return mphi::section_stiffness(s.model.geometry, s.model.strip_y, s.tables.fiber_states_committed,
                                   s.tables.bar_states_committed);
}

// With every strip at Ec and every bar row at Es the sums have closed forms: for n strips
// of depth h/n centred at y_i, sum(y_i^2) h/n = h^3 (n^2 - 1) / (12 n^2). Positive terms
// summed 310 times round by at most 310 units of 2^-53 (3.4e-14); 1e-13 covers that.
// The coupling of a symmetric section cancels between terms of total size about
// k_axial h / 4, so it is held to 1e-12 of k_axial h.
TEST(section_stiffness, elastic_section_has_the_closed_form_stiffness) {
    const struct {
        std::initializer_list<double> areas;
        double top_area, bottom_area;  // the outer rows
        bool symmetric;
    } cases[] = {
        {{942.5, 942.5}, 942.5, 942.5, true},
        {{942.5, 402.1}, 402.1, 942.5, false},
        {{800, 300, 300, 800}, 800, 800, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.areas.size());
        const auto s = beam_300x500(c.areas);
        const auto& g = s.model.geometry;
        const double b = g.width, h = g.height, n = n_fibers;
        const double ec = s.model.concrete.modulus;

        double area_sum = 0, first_moment = 0, second_moment = 0;
        for (int k = 1; k <= n_bars; ++k) {
            const double a = mphi::bar_row_area(g, k);
            const double arm = h / 2 - mphi::bar_row_depth(g, k);
            area_sum += a;
            first_moment += a * arm;
            second_moment += a * arm * arm;
        }
        double listed_sum = 0;
        for (double a : c.areas) listed_sum += a;
        ASSERT_EQ(area_sum, listed_sum);

        const auto k = initial_stiffness(s);
        const double k_axial = ec * b * h + es * area_sum;
        const double k_flexural = ec * b * h * h * h * (n * n - 1) / (12 * n * n) + es * second_moment;
        EXPECT_NEAR(k.k_axial, k_axial, 1e-13 * k_axial);
        EXPECT_NEAR(k.k_flexural, k_flexural, 1e-13 * k_flexural);
        EXPECT_GT(k.k_flexural, 0.0);
        EXPECT_NEAR(k.k_coupling, es * first_moment, 1e-12 * k.k_axial * h);
        if (c.symmetric) {
            EXPECT_NEAR(k.k_coupling, 0.0, 1e-12 * k.k_axial * h);
        } else {
            // 210 (402.1 - 942.5) Es = -2.3e10 N·mm: the top row weighs with the last area.
            EXPECT_NEAR(k.k_coupling, 210 * (c.top_area - c.bottom_area) * es, 1e-12 * k.k_axial * h);
        }
    }
}

// With 1000 mm² listed first and 0 last only bar row 2, at depth d, adds to the bar terms;
// swapped, only bar row 1 at d'. The strip sums are the same in all three sections, so the
// differences are the bar terms alone, up to the rounding of the last additions.
TEST(section_stiffness, first_listed_area_weighs_the_bottom_row_and_the_last_the_top) {
    const auto k0 = initial_stiffness(beam_300x500({0, 0}));
    const auto kb = initial_stiffness(beam_300x500({1000, 0}));
    const auto kt = initial_stiffness(beam_300x500({0, 1000}));
    const double arm_d = 250 - 460.0, arm_dt = 250 - 40.0;
    // The values are about 4e9 N, 4e10 N·mm and 1e14 N·mm², with ulps of 5e-7, 8e-6 and
    // 0.016: the tolerances allow a few dozen ulps for the last additions and the
    // subtraction, and lie many orders below the row's own term.
    EXPECT_NEAR(kb.k_axial - k0.k_axial, es * 1000, 1e-5);
    EXPECT_NEAR(kb.k_coupling - k0.k_coupling, arm_d * es * 1000, 2e-4);
    EXPECT_NEAR(kb.k_flexural - k0.k_flexural, arm_d * arm_d * es * 1000, 0.5);
    EXPECT_NEAR(kt.k_axial - k0.k_axial, es * 1000, 1e-5);
    EXPECT_NEAR(kt.k_coupling - k0.k_coupling, arm_dt * es * 1000, 2e-4);
    EXPECT_NEAR(kt.k_flexural - k0.k_flexural, arm_dt * arm_dt * es * 1000, 0.5);
}

// Only the tangent column is read, and a row of area 0 adds nothing whatever its tangent.
TEST(section_stiffness, reads_only_tangents_of_rows_with_area) {
    auto s = beam_300x500();
    trial_response(s, 3e-4, 5e-6);
    const auto reference = trial_stiffness(s);

    auto& t = s.tables;
    for (auto& st : t.fiber_states_trial) st = {9, 1.0, -1e9, st.tangent};
    for (auto& st : t.bar_states_trial) st = {9, 1.0, -1e9, st.tangent};
    for (int k = 3; k <= n_bars; ++k) t.bar_states_trial[k - 1].tangent = 1e30;
    const auto k = trial_stiffness(s);
    EXPECT_EQ(k.k_axial, reference.k_axial);
    EXPECT_EQ(k.k_coupling, reference.k_coupling);
    EXPECT_EQ(k.k_flexural, reference.k_flexural);
}

// Central differences of N and M against the tangent stiffness, in the range where every
// strip is uncracked and every bar row elastic. The law's tangent uses the secant modulus
// held in single precision, so it departs from the slope of its own stress curve by up to
// 2^-24 = 6e-8 of it; the differences add truncation ((delta/eps_cc)^2, ~1e-11) and the
// rounding of the sums divided by 2 delta (~1e-10). 1e-6 of the scale covers them all; a
// missing bar row (Es A ~ 8e7 against k_axial ~ 4e9) fails by four orders.
TEST(section_stiffness, is_the_derivative_of_the_section_forces_in_the_elastic_range) {
    const struct {
        double eps0, phi;
    } profiles[] = {{1e-4, 1e-7}, {2e-4, 3e-7}, {-2e-5, 1e-7}, {4e-4, -6e-7}};
    // Two rows, and four unequal rows whose inner pair lies off mid-height.
    const std::initializer_list<double> layouts[] = {{942.5, 402.1}, {942.5, 300, 200, 402.1}};
    for (const auto& areas : layouts) {
        auto s = beam_300x500(areas);
        const double h = s.model.geometry.height;
        const double eps_t = s.model.concrete.tensile_strength / s.model.concrete.modulus;
        for (const auto& p : profiles) {
            SCOPED_TRACE(::testing::Message() << areas.size() << " rows, eps0 " << p.eps0
                                              << " phi " << p.phi);
            trial_response(s, p.eps0, p.phi);
            const auto k = trial_stiffness(s);
            for (const auto& st : s.tables.fiber_states_trial) ASSERT_GT(st.strain, eps_t);
            for (const auto& st : s.tables.bar_states_trial) ASSERT_EQ(st.tangent, es);

            const double de = 1e-8;
            const double dphi = de / (h / 2);
            const auto ep = trial_response(s, p.eps0 + de, p.phi);
            const auto em = trial_response(s, p.eps0 - de, p.phi);
            const auto pp = trial_response(s, p.eps0, p.phi + dphi);
            const auto pm = trial_response(s, p.eps0, p.phi - dphi);

            const double coupling_scale = k.k_axial * h / 2;  // bounds the sum of |c_i y_i|
            EXPECT_NEAR((ep.axial - em.axial) / (2 * de), k.k_axial, 1e-6 * k.k_axial);
            EXPECT_NEAR((pp.axial - pm.axial) / (2 * dphi), k.k_coupling, 1e-6 * coupling_scale);
            EXPECT_NEAR((ep.moment - em.moment) / (2 * de), k.k_coupling, 1e-6 * coupling_scale);
            EXPECT_NEAR((pp.moment - pm.moment) / (2 * dphi), k.k_flexural, 1e-6 * k.k_flexural);
        }
    }
}

// Strips beyond the peak have negative tangents: each lowers k_axial and k_flexural by its
// own term, against the same tables with those tangents put to 0.
TEST(section_stiffness, strips_past_the_peak_lower_the_stiffness) {
    auto s = beam_300x500();
    trial_response(s, 0.004, 1e-5);  // 0.0065 at the top face, 0.0015 at the bottom
    const auto k = trial_stiffness(s);

    const auto& g = s.model.geometry;
    double lost_axial = 0, lost_flexural = 0;
    int softened = 0;
    for (int i = 0; i < n_fibers; ++i) {
        auto& st = s.tables.fiber_states_trial[i];
        if (st.tangent < 0) {
            const double c = ((st.tangent * g.height) * g.width) / n_fibers;
            lost_axial += c;
            lost_flexural += c * s.model.strip_y[i] * s.model.strip_y[i];
            st.tangent = 0;
            ++softened;
        }
    }
    ASSERT_GT(softened, 0);
    const auto k_clipped = trial_stiffness(s);
    EXPECT_LT(k.k_axial, k_clipped.k_axial);
    EXPECT_LT(k.k_flexural, k_clipped.k_flexural);
    // The sums of a few hundred terms round by about 1e-13 of their size.
    EXPECT_NEAR(k.k_axial - k_clipped.k_axial, lost_axial, 1e-12 * k_clipped.k_axial);
    EXPECT_NEAR(k.k_flexural - k_clipped.k_flexural, lost_flexural, 1e-12 * k_clipped.k_flexural);
}

}  // namespace
