// Elastic-perfectly-plastic steel: the branches, the strict yield bounds and the reuse of a
// stored stress when the strain has not changed to the last bit.
#include "materials/steel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "materials/properties.hpp"

namespace {

using mphi::material_state;

const double inf = std::numeric_limits<double>::infinity();

// fy = 450: the single-precision yield strain times Es is 450.00000042..., not fy, so the
// elastic value at exactly the yield strain can be told from the plastic one.
const mphi::steel_props steel = mphi::make_steel_props(450);
const double es = steel.modulus;
const double eps_y = steel.yield_strain;
const double fy = steel.yield_strength;
const material_state fresh{0, 0, 0, es};

void expect_state(const material_state& s, const material_state& e) {
    EXPECT_EQ(s.code, e.code);
    EXPECT_EQ(s.strain, e.strain);
    EXPECT_EQ(s.stress, e.stress);
    EXPECT_EQ(s.tangent, e.tangent);
}

struct steel_case {
    const char* what;
    material_state before;
    double strain;
    double stress;
    material_state after;
};

TEST(steel_stress, follows_the_table_of_branches_and_bounds) {
    ASSERT_NE(eps_y * es, fy);
    const double above = std::nextafter(eps_y, inf);
    const double below = std::nextafter(-eps_y, -inf);
    const double inside = std::nextafter(eps_y, 0.0);
    const steel_case cases[] = {
        {"0 on a fresh row: the stored stress, code 0 and tangent Es kept", fresh, 0.0, 0.0, fresh},
        {"0 on a used row (compressed)", {1, 0.001, 205, es}, 0.0, 0.0, {1, 0.0, 0.0, es}},
        {"0 on a used row (yielded in tension)", {2, -0.01, -fy, 0}, 0.0, 0.0, {1, 0.0, 0.0, es}},
        {"+eps_y exactly is elastic", fresh, eps_y, eps_y * es, {1, eps_y, eps_y * es, es}},
        {"-eps_y exactly is elastic", fresh, -eps_y, -eps_y * es, {2, -eps_y, -eps_y * es, es}},
        {"one bit inside +eps_y", fresh, inside, inside * es, {1, inside, inside * es, es}},
        {"one bit above +eps_y yields", fresh, above, fy, {1, above, fy, 0}},
        {"one bit below -eps_y yields", fresh, below, -fy, {2, below, -fy, 0}},
        {"far beyond in compression", fresh, 0.05, fy, {1, 0.05, fy, 0}},
        {"far beyond in tension", fresh, -0.05, -fy, {2, -0.05, -fy, 0}},
        {"the branch follows the sign, not the stored code", {2, -0.001, -205, es}, 0.001,
         0.001 * es, {1, 0.001, 0.001 * es, es}},
        {"tension after compression", {1, 0.001, 205, es}, -0.001, -0.001 * es,
         {2, -0.001, -0.001 * es, es}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        material_state state = c.before;
        EXPECT_EQ(mphi::steel_stress(c.strain, steel, state), c.stress);
        expect_state(state, c.after);
    }
}

// An equal strain hands back whatever stress the row holds, and leaves the row alone; a
// strain one bit away is evaluated afresh.
TEST(steel_stress, reuses_the_stored_stress_only_for_the_same_strain_to_the_last_bit) {
    const double eps = 0.001;
    const material_state marked{2, eps, 123.0, 7.0};

    material_state same = marked;
    EXPECT_EQ(mphi::steel_stress(eps, steel, same), 123.0);
    expect_state(same, marked);

    for (double next : {std::nextafter(eps, inf), std::nextafter(eps, 0.0)}) {
        material_state state = marked;
        EXPECT_EQ(mphi::steel_stress(next, steel, state), next * es);
        expect_state(state, {1, next, next * es, es});
    }
}

// No plastic strain: after yield in either sign the stress comes back on the elastic line
// through the origin.
TEST(steel_stress, returns_to_the_elastic_line_after_yield) {
    const struct {
        double strain;
        double stress;
        double code;
        double tangent;
    } path[] = {
        {0.05, fy, 1, 0},
        {0.001, 0.001 * es, 1, es},
        {-0.05, -fy, 2, 0},
        {-0.001, -0.001 * es, 2, es},
        {0.003, fy, 1, 0},
        {0.0, 0.0, 1, es},
    };
    material_state state = fresh;
    for (const auto& p : path) {
        SCOPED_TRACE(p.strain);
        EXPECT_EQ(mphi::steel_stress(p.strain, steel, state), p.stress);
        expect_state(state, {p.code, p.strain, p.stress, p.tangent});
    }
}

// The two branches hand the tangent back as well as writing it into the row.
TEST(steel_branches, return_stress_and_tangent) {
    material_state state = fresh;
    auto c = mphi::steel_compression(0.05, steel, state);
    EXPECT_EQ(c.stress, fy);
    EXPECT_EQ(c.tangent, 0.0);
    c = mphi::steel_compression(eps_y, steel, state);
    EXPECT_EQ(c.stress, eps_y * es);
    EXPECT_EQ(c.tangent, es);
    auto t = mphi::steel_tension(-0.05, steel, state);
    EXPECT_EQ(t.stress, -fy);
    EXPECT_EQ(t.tangent, 0.0);
    t = mphi::steel_tension(-eps_y, steel, state);
    EXPECT_EQ(t.stress, -eps_y * es);
    EXPECT_EQ(t.tangent, es);
    expect_state(state, {2, -eps_y, -eps_y * es, es});
}

}  // namespace
