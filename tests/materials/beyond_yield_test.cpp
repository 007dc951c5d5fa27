// The laws beyond first yield: the cover's straight fall from twice the peak strain to the
// spalling strain, the core unchanged, the plain law at and below twice the peak strain; the
// hardening curve between its onset and ultimate strain, symmetric, and the plain law
// without hardening.
#include "materials/beyond_yield.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "materials/properties.hpp"
#include "numerics/power.hpp"

namespace {

using mphi::material_state;

const double inf = std::numeric_limits<double>::infinity();
const mphi::concrete_props concrete = mphi::make_concrete_props(30, 1.25);
const mphi::strip_widths<double> band{300, 220, 80};  // a core-band strip, 40 mm side cover
const mphi::strip_widths<double> cover_only{300, 0, 300};
const double eps_sp = 0.006;
const double twice_peak = 2 * concrete.peak_strain;

// The unconfined curve at x = 2, as the plain law forms it at any strain.
double sigma_2() { return mphi::unconfined_curve_at_ratio(2.0, concrete).stress; }

double beyond(double strain, const mphi::strip_widths<double>& widths, material_state& state) {
    return mphi::concrete_stress_beyond_yield(strain, concrete, widths, eps_sp, state);
}

TEST(spalling_cover, is_the_plain_law_up_to_twice_the_peak_strain) {
    for (const double strain : {-1e-3, 0.0, 1e-3, concrete.peak_strain, twice_peak}) {
        material_state plain{}, spalled{};
        EXPECT_EQ(mphi::concrete_stress(strain, concrete, band, plain), beyond(strain, band, spalled));
        EXPECT_EQ(plain.tangent, spalled.tangent);
        EXPECT_EQ(plain.code, spalled.code);
    }
}

TEST(spalling_cover, falls_on_its_line_to_nothing_at_the_spalling_strain) {
    const double run = eps_sp - twice_peak;
    struct point {
        double strain;
        double cover_stress;
        double cover_tangent;
    };
    const double just_above = std::nextafter(twice_peak, inf);
    const double half_way = twice_peak + run / 2;
    const point points[] = {
        {just_above, (sigma_2() * (eps_sp - just_above)) / run, -sigma_2() / run},
        {half_way, (sigma_2() * (eps_sp - half_way)) / run, -sigma_2() / run},
        {eps_sp, 0.0, -sigma_2() / run},  // the line's end is on the line
        {std::nextafter(eps_sp, inf), 0.0, 0.0},
        {0.05, 0.0, 0.0},
    };
    for (const point& p : points) {
        SCOPED_TRACE(p.strain);
        material_state state{};
        EXPECT_EQ(beyond(p.strain, cover_only, state), (300 * p.cover_stress + 0 * 0.0) / 300);
        EXPECT_EQ(state.tangent, (300 * p.cover_tangent) / 300);
        EXPECT_EQ(state.code, 1.0);
        // A core-band strip keeps its confined part as the plain law gives it.
        const mphi::stress_and_tangent<double> core = mphi::confined_curve(p.strain, concrete);
        EXPECT_EQ(beyond(p.strain, band, state), (80 * p.cover_stress + 220 * core.stress) / 300);
        EXPECT_EQ(state.tangent, (80 * p.cover_tangent + 220 * core.tangent) / 300);
    }
    // Just above twice the peak strain the line starts where the curve was (continuity).
    EXPECT_NEAR(points[0].cover_stress, sigma_2(), 1e-9);  // one ulp of strain on the line
}

const mphi::steel_props steel = mphi::make_steel_props(500);
const mphi::steel_hardening hardening{0.008, 0.1, 575, 2.0};

double hardened(double strain, material_state& state) {
    return mphi::steel_stress_beyond_yield(strain, steel, std::optional(hardening), state);
}

TEST(hardening_steel, follows_plateau_curve_and_ultimate_strength_in_both_signs) {
    const double fy = steel.yield_strength;
    const double span = 0.1 - 0.008;
    auto curve = [&](double magnitude) {
        const double t = (0.1 - magnitude) / span;
        return mphi::stress_and_tangent<double>{
            575 - (575 - fy) * mphi::power(t, 2.0), ((2.0 * (575 - fy)) / span) * mphi::power(t, 1.0)};
    };
    const double above_onset = std::nextafter(0.008, inf);
    struct point {
        double magnitude;
        mphi::stress_and_tangent<double> expected;
    };
    const point points[] = {
        {0.005, {fy, 0.0}},     // on the plateau
        {0.008, {fy, 0.0}},     // the onset itself is on the plateau
        {above_onset, curve(above_onset)},
        {0.05, curve(0.05)},
        {0.1, {575, 0.0}},      // the ultimate strain: fsu
        {0.3, {575, 0.0}},      // beyond it fsu, no fracture in the law
    };
    for (const point& p : points) {
        for (const double sign : {1.0, -1.0}) {
            SCOPED_TRACE(sign * p.magnitude);
            material_state state{0, NAN, 0, 0};
            EXPECT_EQ(hardened(sign * p.magnitude, state), sign * p.expected.stress);
            EXPECT_EQ(state.tangent, p.expected.tangent);
            EXPECT_EQ(state.code, sign > 0 ? 1.0 : 2.0);
        }
    }
    EXPECT_GE(curve(above_onset).stress, fy);  // the curve starts at fy, not below
    EXPECT_NEAR(curve(above_onset).stress, fy, 1e-9);
}

TEST(hardening_steel, none_is_the_plain_law_and_an_unchanged_strain_keeps_the_row) {
    for (const double strain : {-0.05, -0.002, 0.0, 0.001, 0.05}) {
        material_state plain{0, NAN, 0, 0}, beyond_yield{0, NAN, 0, 0};
        EXPECT_EQ(mphi::steel_stress(strain, steel, plain),
                  mphi::steel_stress_beyond_yield(strain, steel, std::nullopt, beyond_yield));
        EXPECT_EQ(plain.tangent, beyond_yield.tangent);
    }
    material_state stored{2, -0.05, -123.0, 7.0};
    EXPECT_EQ(hardened(-0.05, stored), -123.0);
    EXPECT_EQ(stored.tangent, 7.0);
}

}  // namespace
