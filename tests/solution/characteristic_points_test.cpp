// The cracking and yield searches: the point each returns holds its fixed point at the
// target strain, carries the applied load, belongs to the trial tables left behind and
// leaves the committed tables alone; a load that cannot be carried ends the search. Under
// axial tension the cracking point lies on the uncracked branch, or there is none.
#include "solution/characteristic_points.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "solution/equilibrium.hpp"
#include "support/solution_setups.hpp"

namespace mphi {
namespace {

using solution_testing::differing_rows;
using solution_testing::expect_committed_unchanged;
using solution_testing::expect_trial_state_of;
using solution_testing::section_from_input;
using solution_testing::single_tolerance;

struct named_section {
    const char* name;
    model_setup (*build)();
};

const named_section sections[] = {
    {"beam 350x700", [] {
         return section_from_input({50, 35, 1.1, 500, 350, 700, 50, 50, 40, 2, 1473, 402});
     }},
    {"beam 350x700 in tension", [] {
         return section_from_input({-300, 35, 1.1, 500, 350, 700, 50, 50, 40, 2, 1473, 402});
     }},
    {"beam 300x500", [] {
         return section_from_input({100, 30, 1.2, 413.7, 300, 500, 40, 40, 35, 2, 942.5, 402.1});
     }},
    {"column 450x450", [] {
         return section_from_input(
             {2500, 30, 1.25, 420, 450, 450, 50, 50, 40, 3, 1257, 628, 1257});
     }},
    {"ten rows", [] {
         return section_from_input({800, 40, 1.5, 500, 500, 800, 60, 60, 45, 10, 1963, 402, 402,
                                    402, 402, 402, 402, 402, 402, 1963});
     }},
    {"one row, no load", [] {
         return section_from_input({0, 25, 1.0, 450, 250, 450, 37.3, 40, 30, 1, 804});
     }},
};

struct named_search {
    const char* name;
    fixed_point point;
    characteristic_point (*search)(double, double, const section_model&, state_tables&);
};

const named_search searches[] = {
    {"cracking_point", fixed_point::bottom_edge_cracking,
     [](double load, double tolerance, const section_model& model, state_tables& tables) {
         return cracking_point(load, tolerance, model, tables).value();
     }},
    // The analysis sequence calls yield_point_steel only at or below the balanced load; above
    // it, where its near-branch search has no point, the plain stepping search stands in.
    {"yield_point_steel", fixed_point::bottom_row_yield,
     [](double load, double tolerance, const section_model& model, state_tables& tables) {
         state_tables classified = tables;
         const load_classification c = mphi::classify_load(load, model, classified);
         return c.balanced_ratio >= c.load_ratio
                    ? yield_point_steel(load, tolerance, model, tables)
                    : fixed_point_search(fixed_point::bottom_row_yield, load, tolerance, model,
                                         tables);
     }},
    {"yield_point_concrete", fixed_point::top_edge_peak, yield_point_concrete},
};

// Ordinate of the fixed point and its target strain.
struct fixed_point_target {
    double y;
    double strain;
};

fixed_point_target target_of(fixed_point point, const section_model& m) {
    const double h = m.geometry.height;
    switch (point) {
        case fixed_point::bottom_edge_cracking:
            return {-(h / 2), m.concrete.tensile_strength / m.concrete.modulus};
        case fixed_point::bottom_row_yield:
            return {h / 2 - m.geometry.depth_bottom_row, -m.steel.yield_strain};
        case fixed_point::top_edge_peak:
            return {h / 2, m.concrete.peak_strain};
    }
    return {0, 0};
}

TEST(characteristic_points, hold_the_fixed_point_at_its_target_and_carry_the_load) {
    for (const named_section& section : sections) {
        for (const named_search& search : searches) {
            SCOPED_TRACE(std::string(section.name) + ", " + search.name);
            model_setup s = section.build();
            // As in the analysis sequence, the committed tables hold the crack-limit states.
            mphi::classify_load(s.axial_load, s.model, s.tables);
            const state_tables before = s.tables;

            const characteristic_point p =
                search.search(s.axial_load, single_tolerance, s.model, s.tables);

            ASSERT_EQ(p.status, search_status::balanced);
            expect_committed_unchanged(before, s.tables);
            const section_forces forces =
                expect_trial_state_of(p.ref_strain, p.curvature, s.model, s.tables);
            EXPECT_EQ(p.moment, forces.moment);
            EXPECT_LE(std::fabs(forces.axial - s.axial_load),
                      force_tolerance(s.axial_load, single_tolerance));
            EXPECT_EQ(p.residual, s.axial_load - forces.axial);

            // The curvature is the one tied to the returned eps0, bit for bit.
            EXPECT_EQ(p.curvature, tied_curvature(search.point, p.ref_strain, s.model));

            // The curvature rule rounds twice (a sum, a quotient) and the strain below twice
            // more (a product, a sum); each rounding is within half an ulp of a value no
            // larger than |eps0| + |target|.
            const fixed_point_target t = target_of(search.point, s.model);
            const double strain = p.ref_strain + p.curvature * t.y;
            EXPECT_NEAR(strain, t.strain,
                        2 * DBL_EPSILON * (std::fabs(p.ref_strain) + std::fabs(t.strain)));
        }
    }
}

TEST(characteristic_points, put_the_bottom_bar_row_at_tensile_yield_as_the_steel_law_sees_it) {
    // The strain the section response hands to the steel law of the bottom row is
    // eps0 - (d - h/2) phi; at the yield point it is -eps_y, within the same rounding bound.
    for (const named_section& section : sections) {
        SCOPED_TRACE(section.name);
        model_setup s = section.build();
        const characteristic_point p =
            searches[1].search(s.axial_load, single_tolerance, s.model, s.tables);
        ASSERT_EQ(p.status, search_status::balanced);
        const double eps_y = s.model.steel.yield_strain;
        const double bottom_row = s.tables.bar_states_trial[1].strain;
        EXPECT_NEAR(bottom_row, -eps_y, 2 * DBL_EPSILON * (std::fabs(p.ref_strain) + eps_y));
        EXPECT_EQ(s.tables.bar_states_trial[1].code, 2.0);  // tension
    }
}

TEST(tied_curvature, follows_each_rule_as_computed) {
    const double strains[] = {0.0, 1e-5, -1e-5, 0.0005, -0.0009071, 0.0035, -0.004};
    for (const named_section& section : sections) {
        SCOPED_TRACE(section.name);
        const model_setup s = section.build();
        const section_model& m = s.model;
        const double h = m.geometry.height;
        const double d = m.geometry.depth_bottom_row;
        const double eps_cr = m.concrete.tensile_strength / m.concrete.modulus;
        const double eps_y = m.steel.yield_strain;
        const double eps_c0 = m.concrete.peak_strain;
        EXPECT_EQ(eps_c0, 0.0020000000949949026);
        for (double e : strains) {
            SCOPED_TRACE(e);
            const double cracking = tied_curvature(fixed_point::bottom_edge_cracking, e, m);
            const double steel = tied_curvature(fixed_point::bottom_row_yield, e, m);
            const double concrete = tied_curvature(fixed_point::top_edge_peak, e, m);
            EXPECT_EQ(cracking, (e - eps_cr) / (h / 2));
            EXPECT_EQ(steel, (e + eps_y) / (d - h / 2));
            EXPECT_EQ(concrete, (eps_c0 - e) / (h / 2));
            // The general form (eps_f - eps0) / y_f differs from the rules above only by
            // negating numerator and denominator, which is exact.
            const fixed_point_target bottom = target_of(fixed_point::bottom_edge_cracking, m);
            const fixed_point_target row = target_of(fixed_point::bottom_row_yield, m);
            EXPECT_EQ(cracking, (bottom.strain - e) / bottom.y);
            EXPECT_EQ(steel, (row.strain - e) / row.y);
            // With the bottom row below mid-height each curvature is positive exactly when
            // eps0 lies on the compression side of its target (top side for the top edge).
            ASSERT_GT(d, h / 2);
            EXPECT_EQ(cracking > 0, e > eps_cr);
            EXPECT_EQ(steel > 0, e > -eps_y);
            EXPECT_EQ(concrete > 0, e < eps_c0);
        }
    }
}

// What the cracking search does under a tension: keep the stepping search's point where it
// ends balanced above the cracking strain; find the point on the uncracked branch where the
// stepping search settles on the branch where every strip is cracked; find none where even
// the uncracked section at the cracking strain carries less tension than the load.
enum class cracking_under_tension { stepped_point_kept, uncracked_branch_point, no_point };

model_setup tie_beam(double load_kn) {
    return section_from_input({load_kn, 30, 1.0, 500, 300, 500, 50, 50, 40, 2, 1257, 402});
}

model_setup wall_200x1500(double load_kn) {
    return section_from_input({load_kn, 30, 1.0, 500, 200, 1500, 50, 50, 40, 10, 804, 157, 157,
                               157, 157, 157, 157, 157, 157, 804});
}

// The tie beam under a share of |ft| A_tr, A_tr = b h + (Es/Ec) ΣAs: the tension that its
// uncracked section carries with every fibre at the cracking strain.
model_setup tie_beam_at_share_of_uncracked_capacity(double share) {
    model_setup s = tie_beam(0);
    const double transformed_area =
        300.0 * 500.0 + s.model.steel.modulus / s.model.concrete.modulus * (1257.0 + 402.0);
    s.axial_load = share * s.model.concrete.tensile_strength * transformed_area;
    return s;
}

struct tension_case {
    const char* name;
    model_setup (*build)();
    cracking_under_tension expected;
};

const tension_case tension_cases[] = {
    {"tie beam, -45 kN", [] { return tie_beam(-45); }, cracking_under_tension::stepped_point_kept},
    {"wall, -90 kN", [] { return wall_200x1500(-90); }, cracking_under_tension::stepped_point_kept},
    {"tie beam, -300 kN", [] { return tie_beam(-300); },
     cracking_under_tension::uncracked_branch_point},
    {"column 500x500, -500 kN",
     [] {
         return section_from_input({-500, 30, 1.0, 500, 500, 500, 50, 50, 40, 3, 1473, 982, 1473});
     },
     cracking_under_tension::uncracked_branch_point},
    // Top face in tension too: no compression zone left.
    {"wall, -800 kN", [] { return wall_200x1500(-800); },
     cracking_under_tension::uncracked_branch_point},
    {"tie beam, 0.999 ft A_tr", [] { return tie_beam_at_share_of_uncracked_capacity(0.999); },
     cracking_under_tension::uncracked_branch_point},
    {"tie beam, 1.001 ft A_tr", [] { return tie_beam_at_share_of_uncracked_capacity(1.001); },
     cracking_under_tension::no_point},
    // The reference run column-cracked-through-by-tension.
    {"column 400x400, -600 kN",
     [] {
         return section_from_input({-600, 30, 1.0, 500, 400, 400, 50, 50, 40, 3, 942, 628, 942});
     },
     cracking_under_tension::no_point},
};

TEST(cracking_point, under_tension_lies_on_the_uncracked_branch_or_there_is_none) {
    for (const tension_case& c : tension_cases) {
        SCOPED_TRACE(c.name);
        model_setup s = c.build();
        mphi::classify_load(s.axial_load, s.model, s.tables);
        const state_tables before = s.tables;
        const double eps_cr = s.model.concrete.tensile_strength / s.model.concrete.modulus;
        const double tol_n = force_tolerance(s.axial_load, single_tolerance);

        state_tables stepped_tables = s.tables;
        const characteristic_point stepped =
            fixed_point_search(fixed_point::bottom_edge_cracking, s.axial_load, single_tolerance,
                               s.model, stepped_tables);
        // Each case takes the path it is listed for.
        const bool stepped_above_cracking =
            stepped.status == search_status::balanced && stepped.ref_strain > eps_cr;
        ASSERT_EQ(stepped_above_cracking, c.expected == cracking_under_tension::stepped_point_kept);

        const std::optional<characteristic_point> found =
            cracking_point(s.axial_load, single_tolerance, s.model, s.tables);
        expect_committed_unchanged(before, s.tables);
        if (c.expected == cracking_under_tension::no_point) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        const characteristic_point& p = *found;
        ASSERT_EQ(p.status, search_status::balanced);
        EXPECT_GT(p.ref_strain, eps_cr);
        EXPECT_GT(p.curvature, 0.0);
        EXPECT_EQ(p.curvature,
                  tied_curvature(fixed_point::bottom_edge_cracking, p.ref_strain, s.model));
        const section_forces forces =
            expect_trial_state_of(p.ref_strain, p.curvature, s.model, s.tables);
        EXPECT_LE(std::fabs(forces.axial - s.axial_load), tol_n);
        EXPECT_EQ(p.moment, forces.moment);
        EXPECT_EQ(p.residual, s.axial_load - forces.axial);

        if (c.expected == cracking_under_tension::stepped_point_kept) {
            // The stepping search's point and its trial states, to the last bit.
            EXPECT_TRUE(solution_testing::same_bits(p.moment, stepped.moment));
            EXPECT_TRUE(solution_testing::same_bits(p.ref_strain, stepped.ref_strain));
            EXPECT_TRUE(solution_testing::same_bits(p.curvature, stepped.curvature));
            EXPECT_TRUE(solution_testing::same_bits(p.residual, stepped.residual));
            EXPECT_EQ(differing_rows(s.tables.fiber_states_trial,
                                     stepped_tables.fiber_states_trial), "");
            EXPECT_EQ(differing_rows(s.tables.bar_states_trial, stepped_tables.bar_states_trial),
                      "");
        }
    }
}

TEST(characteristic_points, end_without_balance_when_the_load_cannot_be_carried) {
    // 4000 kN of tension on a beam whose steel carries 937.5 kN: no strain profile balances
    // it. Each search stops at its bound, well within a second, and says it is not balanced.
    for (const named_search& search : searches) {
        SCOPED_TRACE(search.name);
        model_setup s =
            section_from_input({-4000, 35, 1.1, 500, 350, 700, 50, 50, 40, 2, 1473, 402});
        const state_tables before = s.tables;
        const auto started = std::chrono::steady_clock::now();
        const characteristic_point p =
            search.search(s.axial_load, single_tolerance, s.model, s.tables);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

        EXPECT_NE(p.status, search_status::balanced);
        // Generous: the bound is 10000 evaluations of a mostly cracked section.
        EXPECT_LT(took.count(), 5.0);
        expect_committed_unchanged(before, s.tables);
        // What comes back still describes the last evaluation.
        const section_forces forces =
            expect_trial_state_of(p.ref_strain, p.curvature, s.model, s.tables);
        EXPECT_EQ(p.moment, forces.moment);
        EXPECT_EQ(p.residual, s.axial_load - forces.axial);
        EXPECT_GT(std::fabs(p.residual), force_tolerance(s.axial_load, single_tolerance));
    }
}

}  // namespace
}  // namespace mphi

namespace mphi {
namespace {

enum class steel_yield_path {
    stepped_point_kept,  // the stepping search ends balanced with the top face at or below 0.002
    near_branch,         // it ends past the peak strain or unbalanced: bisection on the near branch
    tension_past_yield,  // even every bar row at yield carries less tension than the load
};

struct steel_yield_case {
    const char* name;
    model_setup (*build)();
    steel_yield_path expected;
};

const steel_yield_case steel_yield_cases[] = {
    {"beam 350x700",
     [] { return section_from_input({50, 35, 1.1, 500, 350, 700, 50, 50, 40, 2, 1473, 402}); },
     steel_yield_path::stepped_point_kept},
    // No top steel: a sliver of concrete far past its peak balances the bottom steel on the
    // far branch, where the stepping search settles.
    {"beam 300x500 without top steel",
     [] { return section_from_input({0, 30, 1.0, 500, 300, 500, 50, 50, 40, 2, 1257, 0}); },
     steel_yield_path::near_branch},
    // Under 200 kN the stepping search finds the near branch itself.
    {"beam 300x500 without top steel, 200 kN",
     [] { return section_from_input({200, 30, 1.0, 500, 300, 500, 50, 50, 40, 2, 1257, 0}); },
     steel_yield_path::stepped_point_kept},
    // The near-branch search is for K >= 1 only.
    {"beam 300x500 without top steel, K 0.9",
     [] { return section_from_input({0, 30, 0.9, 500, 300, 500, 50, 50, 40, 2, 1257, 0}); },
     steel_yield_path::stepped_point_kept},
    // 2000 kN of tension on steel that carries 1964 kN at yield.
    {"column 500x500, -2000 kN",
     [] {
         return section_from_input(
             {-2000, 40, 1.2, 500, 500, 500, 50, 50, 40, 3, 1473, 982, 1473});
     },
     steel_yield_path::tension_past_yield},
};

TEST(yield_point_steel, keeps_the_stepping_search_below_the_peak_and_else_takes_the_near_branch) {
    for (const steel_yield_case& c : steel_yield_cases) {
        SCOPED_TRACE(c.name);
        model_setup s = c.build();
        mphi::classify_load(s.axial_load, s.model, s.tables);
        const state_tables before = s.tables;
        const double h = s.model.geometry.height;
        const double eps_c0 = s.model.concrete.peak_strain;
        const double tol_n = force_tolerance(s.axial_load, single_tolerance);
        auto top_face_strain = [&](const characteristic_point& p) {
            return p.ref_strain + p.curvature * (h / 2);
        };

        state_tables stepped_tables = s.tables;
        const characteristic_point stepped =
            fixed_point_search(fixed_point::bottom_row_yield, s.axial_load, single_tolerance,
                               s.model, stepped_tables);
        const bool stepped_below_peak =
            stepped.status == search_status::balanced && top_face_strain(stepped) <= eps_c0;
        // Each case takes the path it is listed for (K < 1 keeps the stepping search's point).
        ASSERT_EQ(stepped_below_peak || s.model.concrete.confinement_ratio < 1,
                  c.expected == steel_yield_path::stepped_point_kept);

        const characteristic_point p =
            yield_point_steel(s.axial_load, single_tolerance, s.model, s.tables);
        expect_committed_unchanged(before, s.tables);
        const section_forces forces =
            expect_trial_state_of(p.ref_strain, p.curvature, s.model, s.tables);
        EXPECT_EQ(p.moment, forces.moment);
        EXPECT_EQ(p.residual, s.axial_load - forces.axial);
        EXPECT_EQ(p.curvature, tied_curvature(fixed_point::bottom_row_yield, p.ref_strain, s.model));

        switch (c.expected) {
            case steel_yield_path::stepped_point_kept:
                EXPECT_TRUE(solution_testing::same_bits(p.moment, stepped.moment));
                EXPECT_TRUE(solution_testing::same_bits(p.ref_strain, stepped.ref_strain));
                EXPECT_TRUE(solution_testing::same_bits(p.curvature, stepped.curvature));
                EXPECT_EQ(p.status, stepped.status);
                break;
            case steel_yield_path::near_branch:
                ASSERT_EQ(p.status, search_status::balanced);
                EXPECT_LE(std::fabs(forces.axial - s.axial_load), tol_n);
                EXPECT_GT(p.curvature, 0.0);
                EXPECT_LE(top_face_strain(p), eps_c0);
                // The far branch's moment is a fraction of the near one's.
                EXPECT_GT(p.moment, 2 * stepped.moment);
                break;
            case steel_yield_path::tension_past_yield:
                // The last evaluation is the uniform strain -eps_y at zero curvature.
                EXPECT_EQ(p.status, search_status::tension_past_yield);
                EXPECT_EQ(p.ref_strain, -s.model.steel.yield_strain);
                EXPECT_EQ(p.curvature, 0.0);
                EXPECT_LT(p.residual, -tol_n);  // the load minus the section's force
                break;
        }
    }
}

}  // namespace
}  // namespace mphi
