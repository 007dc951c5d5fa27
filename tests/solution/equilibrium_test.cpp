// Axial equilibrium at a fixed curvature: the force tolerance, the Newton path, the
// fallback stepping search and its bounds, and the trial/committed contract of every call.
#include "solution/equilibrium.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "section/discretisation.hpp"
#include "section/state_tables.hpp"
#include "section/section_response.hpp"
#include "section/section_stiffness.hpp"
#include "solution/stepping_search.hpp"
#include "support/solution_setups.hpp"

namespace mphi {
namespace {

using solution_testing::expect_committed_unchanged;
using solution_testing::expect_trial_state_of;
using solution_testing::section_from_input;
using solution_testing::single_tolerance;

// ---------------------------------------------------------------------------------------
// Force tolerance

TEST(force_tolerance, is_one_thousand_times_the_tolerance_up_to_1000_n_and_relative_above) {
    struct tolerance_case {
        double load;  // N
        double tolerance;
        double expected;  // N
    };
    const double inf = std::numeric_limits<double>::infinity();
    const tolerance_case cases[] = {
        // No load: the floor, 1000 times the single-precision 1e-5.
        {0.0, single_tolerance, 0.009999999747378752},
        {500.0, single_tolerance, 0.009999999747378752},
        {-999.0, single_tolerance, 0.009999999747378752},
        // |N| = 1000 N: both candidates are the same double.
        {1000.0, single_tolerance, 1000 * single_tolerance},
        {-1000.0, single_tolerance, 1000 * single_tolerance},
        // Above 1000 N the tolerance follows the load, for tension as for compression.
        {1000.5, single_tolerance, single_tolerance * 1000.5},
        {2.5e6, single_tolerance, single_tolerance * 2.5e6},
        {-3.0e6, single_tolerance, single_tolerance * 3.0e6},
        {std::nextafter(1.0e9, inf), single_tolerance, single_tolerance * std::nextafter(1.0e9, inf)},
        // The tolerance is the argument, not a built-in constant.
        {0.0, 1e-3, 1.0},
        {-5.0e6, 1e-3, 5000.0},
    };
    EXPECT_EQ(1000 * single_tolerance, 0.009999999747378752);
    for (const tolerance_case& c : cases) {
        EXPECT_EQ(force_tolerance(c.load, c.tolerance), c.expected)
            << "load " << c.load << " N, tolerance " << c.tolerance;
    }
}

// ---------------------------------------------------------------------------------------
// The shared stepping search, on residuals whose every value is exact in binary

struct traced_residual {
    std::vector<double> visited;  // every eps0 evaluated, in order
    template <class law>
    auto operator()(law residual) {
        return [this, residual](double eps0) {
            visited.push_back(eps0);
            return residual(eps0);
        };
    }
};

TEST(stepping_search, reverses_and_halves_the_step_after_a_sign_change) {
    traced_residual trace;
    double eps0 = 0.0;
    double r = -2.5;
    const search_status status =
        stepping_search(eps0, 1.0, r, 0.0, trace([](double e) { return e - 2.5; }));
    EXPECT_EQ(status, search_status::balanced);
    // -1.5, -0.5: shrinking, same step; +0.5: sign change, back by half a step to the root.
    EXPECT_EQ(trace.visited, (std::vector<double>{1.0, 2.0, 3.0, 2.5}));
    EXPECT_EQ(eps0, 2.5);
    EXPECT_EQ(r, 0.0);
}

TEST(stepping_search, reverses_and_grows_the_step_by_half_after_a_growing_residual) {
    traced_residual trace;
    double eps0 = 0.0;
    double r = 1.0;
    const search_status status =
        stepping_search(eps0, 1.0, r, 0.2, trace([](double e) { return e + 1.0; }));
    EXPECT_EQ(status, search_status::balanced);
    // r = 2 grew: step -1.5. r = 0.5 shrank: same step. r = -1 changed sign: +0.75.
    // r = -0.25 shrank: same step. r = 0.5 changed sign: -0.375, and r = 0.125 is within 0.2.
    EXPECT_EQ(trace.visited, (std::vector<double>{1.0, -0.5, -2.0, -1.25, -0.5, -0.875}));
    EXPECT_EQ(eps0, -0.875);
    EXPECT_EQ(r, 0.125);
}

TEST(stepping_search, keeps_the_step_while_the_residual_stays_equal_or_shrinks) {
    traced_residual trace;
    double eps0 = 0.0;
    double r = 5.0;
    // Equal magnitudes are no growth: the search walks on with the same step.
    const search_status status = stepping_search(
        eps0, 0.5, r, 0.0, trace([](double e) { return e < 1.5 ? 5.0 : (e < 2.5 ? 4.0 : 0.0); }));
    EXPECT_EQ(status, search_status::balanced);
    EXPECT_EQ(trace.visited, (std::vector<double>{0.5, 1.0, 1.5, 2.0, 2.5}));
}

TEST(stepping_search, takes_a_product_that_underflows_to_zero_as_no_sign_change) {
    traced_residual trace;
    double eps0 = 0.0;
    double r = -1e-200;
    // 1e-200 * -1e-200 is -0.0: no sign change and no growth, so the step stays +1. A test
    // on the signs themselves would halve and reverse it to 0.5.
    const search_status status = stepping_search(
        eps0, 1.0, r, 1e-300, trace([](double e) { return e < 1.5 ? 1e-200 : 0.0; }));
    EXPECT_EQ(status, search_status::balanced);
    EXPECT_EQ(trace.visited, (std::vector<double>{1.0, 2.0}));
}

TEST(stepping_search, ends_at_a_residual_exactly_equal_to_the_tolerance) {
    {
        traced_residual trace;
        double eps0 = 7.0;
        double r = -0.5;
        EXPECT_EQ(stepping_search(eps0, 1.0, r, 0.5, trace([](double) { return 9.0; })),
                  search_status::balanced);
        EXPECT_TRUE(trace.visited.empty());
        EXPECT_EQ(eps0, 7.0);
    }
    {
        traced_residual trace;
        double eps0 = 0.0;
        double r = 3.0;
        EXPECT_EQ(stepping_search(eps0, 1.25, r, 0.5, trace([](double e) { return 3.0 - e; })),
                  search_status::balanced);
        EXPECT_EQ(trace.visited, (std::vector<double>{1.25, 2.5}));
        EXPECT_EQ(r, 0.5);
    }
}

TEST(stepping_search, stops_when_the_step_no_longer_changes_eps0) {
    {
        // A step below half an ulp of eps0: nothing is evaluated, eps0 stays.
        traced_residual trace;
        double eps0 = 1.0;
        double r = 3.0;
        EXPECT_EQ(stepping_search(eps0, 1e-17, r, 0.0, trace([](double) { return 3.0; })),
                  search_status::step_without_effect);
        EXPECT_TRUE(trace.visited.empty());
        EXPECT_EQ(eps0, 1.0);
        EXPECT_EQ(r, 3.0);
    }
    {
        // A residual that jumps across zero at 0.3 (as at the cracking of a strip) has no
        // root: the step halves at every crossing until it cannot move eps0 any more.
        traced_residual trace;
        double eps0 = 0.0;
        double r = -1.0;
        EXPECT_EQ(stepping_search(eps0, 0.125, r, 0.0,
                                  trace([](double e) { return e > 0.3 ? 1.0 : -1.0; })),
                  search_status::step_without_effect);
        EXPECT_LT(trace.visited.size(), 200u);
        EXPECT_NEAR(eps0, 0.3, 1e-15);  // within a few ulps of the jump
        EXPECT_EQ(r, eps0 > 0.3 ? 1.0 : -1.0);
    }
}

TEST(stepping_search, gives_up_after_ten_thousand_steps) {
    traced_residual trace;
    double eps0 = 0.0;
    double r = 1.0;
    EXPECT_EQ(stepping_search(eps0, 1.0, r, 0.5, trace([](double) { return 1.0; })),
              search_status::step_limit);
    ASSERT_EQ(trace.visited.size(), static_cast<std::size_t>(max_search_steps));
    EXPECT_EQ(max_search_steps, 10000);
    EXPECT_EQ(trace.visited.back(), 10000.0);
    EXPECT_EQ(eps0, 10000.0);
}

// ---------------------------------------------------------------------------------------
// solve_axial_equilibrium on real sections

model_setup beam_350x700() {
    return section_from_input({50, 35, 1.1, 500, 350, 700, 50, 50, 40, 2, 1473, 402});
}
model_setup column_450x450() {
    return section_from_input({2500, 30, 1.25, 420, 450, 450, 50, 50, 40, 3, 1257, 628, 1257});
}
model_setup ten_rows() {
    return section_from_input({800, 40, 1.5, 500, 500, 800, 60, 60, 45, 10, 1963, 402, 402, 402,
                               402, 402, 402, 402, 402, 1963});
}
model_setup one_row() {
    return section_from_input({0, 25, 1.0, 450, 250, 450, 37.3, 40, 30, 1, 804});
}
// fc = 8 MPa has no tensile strength: every strip at a strain <= 0 is cracked, with no
// stress and no tangent. Without steel, k_axial is 0 wherever the section is not compressed.
model_setup no_tension_no_steel() {
    return section_from_input({0, 8, 1.0, 400, 300, 500, 40, 40, 30, 1, 0});
}

struct equilibrium_call {
    double eps0;
    equilibrium_result result;
};

// One call on a copy of the tables, with the contract every call keeps: the committed
// tables unchanged, the trial tables and the forces those of the returned eps0.
equilibrium_call solve_and_check(double load, double start, double curvature,
                                 const section_model& model, state_tables& tables) {
    const state_tables before = tables;
    double eps0 = start;
    const equilibrium_result result =
        solve_axial_equilibrium(load, single_tolerance, eps0, curvature, model, tables);
    expect_committed_unchanged(before, tables);
    const section_forces forces = expect_trial_state_of(eps0, curvature, model, tables);
    EXPECT_EQ(result.moment, forces.moment);
    EXPECT_EQ(result.axial_force, forces.axial);
    EXPECT_EQ(result.residual, load - forces.axial);
    return {eps0, result};
}

TEST(solve_axial_equilibrium, returns_an_already_balanced_start_unchanged) {
    {
        // No load, no curvature, no strain: the section carries nothing, exactly.
        model_setup s = beam_350x700();
        const auto [eps0, result] = solve_and_check(0.0, 0.0, 0.0, s.model, s.tables);
        EXPECT_EQ(result.status, search_status::balanced);
        EXPECT_TRUE(solution_testing::same_bits(eps0, 0.0));
        EXPECT_EQ(result.axial_force, 0.0);
        EXPECT_EQ(result.moment, 0.0);
    }
    {
        // A balanced eps0 handed in again: no Newton update may move it, not even by an ulp.
        model_setup s = beam_350x700();
        const auto first = solve_and_check(50e3, 0.0, 2e-6, s.model, s.tables);
        ASSERT_EQ(first.result.status, search_status::balanced);
        ASSERT_NE(first.eps0, 0.0);
        const auto again = solve_and_check(50e3, first.eps0, 2e-6, s.model, s.tables);
        EXPECT_EQ(again.result.status, search_status::balanced);
        EXPECT_TRUE(solution_testing::same_bits(again.eps0, first.eps0));
        EXPECT_EQ(again.result.moment, first.result.moment);
        EXPECT_EQ(again.result.axial_force, first.result.axial_force);
    }
}

TEST(solve_axial_equilibrium, balances_the_load_within_the_force_tolerance) {
    struct balance_case {
        const char* what;
        model_setup (*section)();
        double load;  // N
        double curvature;
        double start;
    };
    const balance_case cases[] = {
        {"beam, uniform strain", beam_350x700, 50e3, 0.0, 0.0},
        {"beam, cracked bottom", beam_350x700, 50e3, 3e-6, 0.0},
        {"beam in tension", beam_350x700, -300e3, 1e-6, 0.0},
        {"beam, no load, start in compression", beam_350x700, 0.0, 4e-6, 0.001},
        {"column", column_450x450, 2500e3, 5e-6, 0.0},
        {"column, start above the root", column_450x450, 2500e3, 5e-6, 0.001},
        {"ten rows, start in tension", ten_rows, 800e3, 4e-6, -0.0005},
        {"one row, no load", one_row, 0.0, 7e-6, 0.0},
        {"one row, hogging curvature", one_row, 100e3, -3e-6, 0.0},
    };
    for (const balance_case& c : cases) {
        SCOPED_TRACE(c.what);
        model_setup s = c.section();
        // The committed tables hold what the analysis sequence leaves in them before its
        // searches: the states of the crack-limit profile.
        mphi::classify_load(s.axial_load, s.model, s.tables);
        const auto [eps0, result] = solve_and_check(c.load, c.start, c.curvature, s.model, s.tables);
        EXPECT_EQ(result.status, search_status::balanced);
        EXPECT_LE(std::fabs(c.load - result.axial_force), force_tolerance(c.load, single_tolerance));
    }
}

TEST(solve_axial_equilibrium, starts_every_evaluation_from_the_committed_states) {
    // Whatever the trial tables hold on entry is overwritten before the first evaluation.
    // The steel law returns the stored stress for an unchanged strain, so a bar row left at
    // strain 0 with a stress of 1000 MPa would carry that into an evaluation at strain 0.
    model_setup clean = beam_350x700();
    model_setup dirty = beam_350x700();
    dirty.tables.bar_states_trial.fill({1.0, 0.0, 1000.0, 0.0});
    dirty.tables.fiber_states_trial.fill({3.0, -1.0, 0.0, 0.0});
    for (model_setup* s : {&clean, &dirty}) {
        const auto [eps0, result] = solve_and_check(0.0, 0.0, 0.0, s->model, s->tables);
        EXPECT_EQ(result.status, search_status::balanced);
        EXPECT_EQ(eps0, 0.0);
        EXPECT_EQ(result.axial_force, 0.0);
    }
}

// First fallback iterate of the search from start with a constant step that ends at the
// first strictly positive eps0, reached by repeated addition as the search adds.
double first_positive_iterate(double start, double step) {
    double eps0 = start;
    do {
        eps0 = eps0 + step;
    } while (eps0 <= 0.0);
    return eps0;
}

TEST(solve_axial_equilibrium, falls_back_from_the_start_strain_with_a_positive_step_of_1e_6) {
    // At every eps0 <= 0 (no curvature) all strips are cracked and there is no steel:
    // k_axial = 0 at the first pass, so Newton makes no update. The axial force is 0 there,
    // the residual does not change, and the fallback keeps its first step until the section
    // comes into compression; the load is the force of that first compressed iterate, so
    // the search ends there exactly, and only if its first step was +9.999999974752427e-07.
    const double smallest = 9.999999974752427e-07;
    EXPECT_EQ(smallest_step, smallest);
    EXPECT_EQ(step_fraction, 0.009999999776482582);
    struct start_case {
        const char* what;
        double start;
    };
    const start_case cases[] = {
        {"zero start: 1 % of it is no step", 0.0},
        {"negative start with 1 % below 1e-6: the step is still positive", -5.5e-5},
        {"tiny negative start", -5e-7},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.what);
        model_setup s = no_tension_no_steel();
        const double target = first_positive_iterate(c.start, smallest);
        state_tables scratch = s.tables;
        restore_trial_states(scratch);
        const double load = section_response(target, 0.0, s.model, scratch.fiber_states_trial,
                                             scratch.bar_states_trial)
                                .axial;
        ASSERT_GT(load, force_tolerance(load, single_tolerance));
        const auto [eps0, result] = solve_and_check(load, c.start, 0.0, s.model, s.tables);
        EXPECT_EQ(result.status, search_status::balanced);
        EXPECT_EQ(eps0, target);
        EXPECT_EQ(result.residual, 0.0);
    }
}

TEST(solve_axial_equilibrium, falls_back_from_the_start_strain_after_100_newton_updates) {
    // The same strips with a little steel: at eps0 <= 0 only the bars are stiff, so Newton
    // from 0 jumps far into compression, and from there back to the same tensile strain
    // again and again, never near the root just above 0. After 100 updates it gives up; the
    // fallback starts again from the caller's 0, not from the 100th iterate, and its first
    // step of 1e-6 lands on the root.
    model_setup s = section_from_input({0, 8, 1.0, 400, 300, 500, 40, 40, 30, 1, 50});
    state_tables scratch = s.tables;
    restore_trial_states(scratch);
    const double load = section_response(smallest_step, 0.0, s.model, scratch.fiber_states_trial,
                                         scratch.bar_states_trial)
                            .axial;

    // The cycle the test relies on: the third Newton iterate is the first one again.
    auto newton_update = [&](double e) {
        state_tables t = s.tables;
        restore_trial_states(t);
        const double axial =
            section_response(e, 0.0, s.model, t.fiber_states_trial, t.bar_states_trial).axial;
        const double k = section_stiffness(s.model.geometry, s.model.strip_y, t.fiber_states_trial,
                                           t.bar_states_trial)
                             .k_axial;
        return e + (load - axial) / k;
    };
    const double first = newton_update(0.0);
    const double second = newton_update(first);
    ASSERT_LT(second, 0.0);
    ASSERT_EQ(newton_update(second), first);

    const auto [eps0, result] = solve_and_check(load, 0.0, 0.0, s.model, s.tables);
    EXPECT_EQ(result.status, search_status::balanced);
    EXPECT_EQ(eps0, 9.999999974752427e-07);
    EXPECT_EQ(result.residual, 0.0);
}

TEST(solve_axial_equilibrium, falls_back_with_a_negative_step_of_one_percent_of_a_negative_start) {
    // At eps0 = -0.01 every strip is cracked and both bar rows (fy = 500 MPa, 2 x 1000 mm2)
    // have yielded in tension: no tangent anywhere, k_axial = 0. The load is 1 kN more
    // tension than the steel carries. The fallback steps by 1 % of -0.01, further into
    // tension, where the residual never changes, so it keeps that step for all 10000 steps
    // and stops at the step limit; a positive first step would have turned back.
    model_setup s = section_from_input({0, 8, 1.0, 500, 300, 500, 40, 40, 30, 2, 1000, 1000});
    const double start = -0.01;
    const double step = step_fraction * start;
    ASSERT_LT(step, -smallest_step);
    double expected = start;
    for (int i = 0; i < max_search_steps; ++i) expected = expected + step;

    const double load = -1.001e6;
    const auto [eps0, result] = solve_and_check(load, start, 0.0, s.model, s.tables);
    EXPECT_EQ(result.status, search_status::step_limit);
    EXPECT_EQ(eps0, expected);
    EXPECT_EQ(result.axial_force, -1.0e6);
    EXPECT_EQ(result.residual, load + 1.0e6);
}

TEST(solve_axial_equilibrium, reports_a_load_beyond_the_steel_in_tension_as_not_balanced) {
    // All the steel of the beam carries 500 MPa x 1875 mm2 = 937.5 kN in tension.
    model_setup s = beam_350x700();
    const auto [eps0, result] = solve_and_check(-1000e3, 0.0, 0.0, s.model, s.tables);
    EXPECT_NE(result.status, search_status::balanced);
    EXPECT_GT(std::fabs(result.residual), force_tolerance(-1000e3, single_tolerance));
}

}  // namespace
}  // namespace mphi
