// The concrete law: Mander's curve for core and cover over the widths the section gives a
// strip (the width split by the strip centre),
// linear tension up to cracking, and the single-precision peak strain and secant moduli.
#include "materials/concrete.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "materials/properties.hpp"
#include "section/strip_concrete.hpp"

namespace {

using mphi::concrete_props;
using mphi::material_state;
using mphi::section_geometry;

const double inf = std::numeric_limits<double>::infinity();
const double unit = std::numeric_limits<double>::epsilon() / 2;  // 2^-53

// 300 x 500, d' = 40, d = 500 - 37.3f, side cover 35: the core band runs from depth 40 to
// depth 462.70000076293945 and is 230 mm wide.
section_geometry beam() {
    section_geometry g{};
    g.width = 300;
    g.height = 500;
    g.depth_bottom_row = 462.70000076293945;
    g.depth_top_row = 40;
    g.side_cover = 35;
    return g;
}

const double y_core = 0.0;    // depth 250
const double y_cover = 240.0;  // depth 10, above the top bar row

struct law_result {
    double stress;
    material_state state;
};

law_result evaluate(double strain, const concrete_props& c, const section_geometry& g, double y,
                    material_state before = {}) {
    law_result r{0, before};
    r.stress = mphi::strip_concrete_stress(strain, c, r.state, g, y);
    EXPECT_EQ(r.stress, r.state.stress);
    EXPECT_EQ(r.state.strain, strain);
    return r;
}

// Mander's curve written out afresh in long double, with the model's own roundings: the
// confined peak strain and both secant moduli held in single precision, the unrounded
// secant modulus in r, the rounded one in the tangent.
struct mander_curve {
    long double peak_stress;
    long double peak_strain;   // single precision
    long double esec_exact;
    long double esec_single;
    long double ec;

    long double r() const { return ec / (ec - esec_exact); }
    long double stress(long double eps) const {
        const long double x = eps / peak_strain;
        return peak_stress * r() * x / (r() - 1 + std::pow(x, r()));
    }
    long double tangent(long double eps) const {
        const long double x = eps / peak_strain;
        const long double d = r() - 1 + std::pow(x, r());
        return esec_single * r() * (r() - 1) * (1 - std::pow(x, r())) / (d * d);
    }
};

long double to_single(long double v) { return static_cast<float>(v); }

mander_curve confined_curve(const concrete_props& c) {
    const long double k = c.confinement_ratio;
    const long double fcc = k * c.strength;
    const long double eps_exact = c.peak_strain * (1 + 5 * (k - 1));
    const long double esec = fcc / eps_exact;
    return {fcc, to_single(eps_exact), esec, to_single(esec), c.modulus};
}

mander_curve unconfined_curve(const concrete_props& c) {
    const long double esec = c.strength / static_cast<long double>(c.peak_strain);
    return {c.strength, c.peak_strain, esec, to_single(esec), c.modulus};
}

// About twenty double roundings and two library powers (each within an ulp, and x^r is
// well conditioned here) separate the law from the long-double curve: far below 1e-13 of
// the curve's scale. Forming a single-precision quantity at the wrong place moves the
// result by up to 2^-24 = 6e-8 of it, which 1e-13 tells apart.
const double hand_tol = 1e-13;

TEST(concrete_stress, matches_a_hand_calculation_of_the_two_curves) {
    const concrete_props concretes[] = {mphi::make_concrete_props(30, 1.2),
                                        mphi::make_concrete_props(45, 1.5),
                                        mphi::make_concrete_props(25, 1.05)};
    const auto g = beam();
    const long double b = g.width, c = g.side_cover;
    for (const auto& concrete : concretes) {
        const auto core = confined_curve(concrete);
        const auto cover = unconfined_curve(concrete);
        for (double eps : {0.0003, 0.0011, 0.003, 0.0047, 0.0082, 0.02}) {
            SCOPED_TRACE(::testing::Message() << "fc " << concrete.strength << " K "
                                              << concrete.confinement_ratio << " eps " << eps);
            // A strip outside the core band: all cover.
            const auto out = evaluate(eps, concrete, g, y_cover);
            EXPECT_EQ(out.state.code, 1.0);
            EXPECT_NEAR(out.stress, static_cast<double>(cover.stress(eps)),
                        hand_tol * concrete.strength);
            EXPECT_NEAR(out.state.tangent, static_cast<double>(cover.tangent(eps)),
                        hand_tol * concrete.modulus);

            // A strip in the core band: 2c of cover and b - 2c of core across the width.
            const auto in = evaluate(eps, concrete, g, y_core);
            const long double stress = (2 * c * cover.stress(eps) + (b - 2 * c) * core.stress(eps)) / b;
            const long double tangent =
                (2 * c * cover.tangent(eps) + (b - 2 * c) * core.tangent(eps)) / b;
            EXPECT_EQ(in.state.code, 1.0);
            EXPECT_NEAR(in.stress, static_cast<double>(stress), hand_tol * concrete.strength);
            EXPECT_NEAR(in.state.tangent, static_cast<double>(tangent), hand_tol * concrete.modulus);
        }
    }
}

// At zero strain both curves start with the slope r Esec / (r - 1) = Ec Esec / Esec,exact:
// Ec up to the single-precision rounding of the secant modulus (at most 2^-24 of it), and
// a few double roundings (1e-14 of Ec is ample for those).
TEST(concrete_stress, zero_strain_gives_no_stress_and_about_the_initial_modulus) {
    const auto concrete = mphi::make_concrete_props(30, 1.2);
    const double ec = concrete.modulus;
    for (double y : {y_core, y_cover}) {
        SCOPED_TRACE(y);
        const auto r = evaluate(0.0, concrete, beam(), y);
        EXPECT_EQ(r.stress, 0.0);
        EXPECT_EQ(r.state.code, 1.0);
        EXPECT_NEAR(r.state.tangent, ec, ec * (std::ldexp(1.0, -24) + 1e-14));
    }
    // The cover's secant modulus 30 / 0.0020000000949949026 = 14999.9992875... is held as
    // 14999.9990234375, so its initial slope lies 1.76e-8 of Ec below Ec.
    const auto cover = unconfined_curve(concrete);
    const auto r = evaluate(0.0, concrete, beam(), y_cover);
    EXPECT_NEAR(r.state.tangent, static_cast<double>(ec * cover.esec_single / cover.esec_exact),
                hand_tol * ec);
    EXPECT_LT(r.state.tangent, ec);
}

// x = 1 exactly when the strain is the very single-precision peak strain that the law
// divides by, so x^r = 1 and 1 - x^r = 0: the tangent is exactly 0. The stress is
// (r fcc) / (1 + (r - 1)), three roundings from fcc: within four units of 2^-53 of it
// (fc = 25, K = 1.2 lands one ulp above 30). Side cover 0 and b = 256 make the width
// weighting exact, so what is seen is the core curve alone.
TEST(concrete_stress, is_at_the_peak_at_the_single_precision_peak_strains) {
    section_geometry g = beam();
    g.width = 256;
    g.side_cover = 0;
    const struct {
        double fc, k;
    } cases[] = {{30, 1.2}, {25, 1.2}, {45, 1.5}, {60, 1.05}, {8, 1.3}, {30, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fc " << c.fc << " K " << c.k);
        const auto concrete = mphi::make_concrete_props(c.fc, c.k);
        const double eps_cc = static_cast<float>(((c.k - 1) * 5 + 1) * concrete.peak_strain);
        const double fcc = c.k * c.fc;

        const auto core = evaluate(eps_cc, concrete, g, y_core);
        EXPECT_NEAR(core.stress, fcc, 4 * unit * fcc);
        EXPECT_EQ(core.state.tangent, 0.0);

        const auto cover = evaluate(concrete.peak_strain, concrete, g, y_cover);
        EXPECT_NEAR(cover.stress, c.fc, 4 * unit * c.fc);
        EXPECT_EQ(cover.state.tangent, 0.0);
    }
}

// Beyond the peak the stress falls, with a negative tangent, and there is no cut-off.
TEST(concrete_stress, softens_beyond_the_peak_without_limit) {
    const auto concrete = mphi::make_concrete_props(30, 1.2);
    double previous = inf;
    for (double eps : {0.005, 0.01, 0.05, 0.5}) {
        SCOPED_TRACE(eps);
        const auto r = evaluate(eps, concrete, beam(), y_core);
        EXPECT_GT(r.stress, 0.0);
        EXPECT_LT(r.stress, previous);
        EXPECT_LT(r.state.tangent, 0.0);
        previous = r.stress;
    }
}

// Et = ft / eps_t is Ec up to the two roundings of the quotients.
TEST(concrete_stress, is_linear_in_tension_and_carries_nothing_from_the_cracking_strain_on) {
    const auto concrete = mphi::make_concrete_props(30, 1.2);
    const double ft = concrete.tensile_strength;
    const double ec = concrete.modulus;
    const double eps_t = ft / ec;
    const double just_above = std::nextafter(eps_t, 0.0);
    for (double y : {y_core, y_cover}) {
        SCOPED_TRACE(y);
        for (double eps : {eps_t, std::nextafter(eps_t, -inf), 2 * eps_t, -0.01}) {
            const auto r = evaluate(eps, concrete, beam(), y);
            EXPECT_EQ(r.state.code, 3.0) << eps;
            EXPECT_EQ(r.stress, 0.0) << eps;
            EXPECT_EQ(r.state.tangent, 0.0) << eps;
        }
        // One bit short of cracking the stress is ft, to the rounding of Et, of the product
        // and of the width weighting (and the one-bit step of the strain).
        const auto r = evaluate(just_above, concrete, beam(), y);
        EXPECT_EQ(r.state.code, 2.0);
        EXPECT_NEAR(r.stress, ft, 8 * unit * -ft);
        EXPECT_NEAR(r.state.tangent, ec, 8 * unit * ec);

        const auto half = evaluate(eps_t / 2, concrete, beam(), y);
        EXPECT_EQ(half.state.code, 2.0);
        EXPECT_NEAR(half.stress, ft / 2, 8 * unit * -ft);
        EXPECT_NEAR(half.state.tangent, ec, 8 * unit * ec);
    }
}

// In tension core and cover are the same line; only the roundings of the weighting (two
// products, a sum and a quotient) may separate a core strip from a cover strip.
TEST(concrete_stress, tension_is_not_affected_by_the_width_split) {
    const auto concrete = mphi::make_concrete_props(30, 1.2);
    const double eps_t = concrete.tensile_strength / concrete.modulus;
    for (double eps : {eps_t * 0.999, eps_t / 3, -1e-9}) {
        SCOPED_TRACE(eps);
        const auto core = evaluate(eps, concrete, beam(), y_core);
        const auto cover = evaluate(eps, concrete, beam(), y_cover);
        EXPECT_NEAR(core.stress, cover.stress, 8 * unit * std::fabs(cover.stress));
        EXPECT_NEAR(core.state.tangent, cover.state.tangent, 8 * unit * cover.state.tangent);
    }
}

// With K = 1 the confined curve is the unconfined one; the two multiply the same factors
// in another order (two roundings each) and the weighting adds a few more, so they agree
// to eight units of 2^-53.
TEST(concrete_stress, confinement_ratio_one_makes_core_and_cover_agree) {
    const auto concrete = mphi::make_concrete_props(30, 1.0);
    for (double eps : {0.0, 0.0004, 0.0015, 0.002, 0.003, 0.006, 0.03}) {
        SCOPED_TRACE(eps);
        const auto core = evaluate(eps, concrete, beam(), y_core);
        const auto cover = evaluate(eps, concrete, beam(), y_cover);
        EXPECT_NEAR(core.stress, cover.stress, 8 * unit * concrete.strength);
        EXPECT_NEAR(core.state.tangent, cover.state.tangent, 8 * unit * concrete.modulus);
    }
}

// The band is closed: a centre exactly at depth d' or d is core, the nearest ordinate outside is cover.
// At eps = 0.003 the confined and unconfined curves differ, so the class shows in the
// stress; the law sees nothing but the class, so equal classes give equal bits.
TEST(concrete_stress, strips_centred_exactly_on_the_outer_bar_rows_are_core) {
    const auto concrete = mphi::make_concrete_props(30, 1.2);
    const auto g = beam();
    const double y_top_row = g.height / 2 - g.depth_top_row;
    const double y_bottom_row = g.height / 2 - g.depth_bottom_row;
    ASSERT_EQ(g.height / 2 - y_top_row, g.depth_top_row);
    ASSERT_EQ(g.height / 2 - y_bottom_row, g.depth_bottom_row);

    const double eps = 0.003;
    const auto core = evaluate(eps, concrete, g, y_core);
    const auto cover = evaluate(eps, concrete, g, y_cover);
    ASSERT_NE(core.stress, cover.stress);

    for (double y : {y_top_row, y_bottom_row}) {
        const auto r = evaluate(eps, concrete, g, y);
        EXPECT_EQ(r.stress, core.stress) << "y = " << y;
        EXPECT_EQ(r.state.tangent, core.state.tangent) << "y = " << y;
    }
    // The ordinates nearest to the bar rows whose depth h/2 - y falls outside the band.
    double y_above = y_top_row;
    do y_above = std::nextafter(y_above, inf);
    while (g.height / 2 - y_above >= g.depth_top_row);
    double y_below = y_bottom_row;
    do y_below = std::nextafter(y_below, -inf);
    while (g.height / 2 - y_below <= g.depth_bottom_row);
    for (double y : {y_above, y_below, -240.0}) {
        const auto r = evaluate(eps, concrete, g, y);
        EXPECT_EQ(r.stress, cover.stress) << "y = " << y;
        EXPECT_EQ(r.state.tangent, cover.state.tangent) << "y = " << y;
    }
}

// Side cover 0: a core strip is confined over its whole width.
TEST(concrete_stress, side_cover_zero_confines_the_whole_width) {
    const auto concrete = mphi::make_concrete_props(30, 1.2);
    auto g = beam();
    g.side_cover = 0;
    const auto core = confined_curve(concrete);
    for (double eps : {0.001, 0.003, 0.006}) {
        SCOPED_TRACE(eps);
        const auto r = evaluate(eps, concrete, g, y_core);
        EXPECT_NEAR(r.stress, static_cast<double>(core.stress(eps)), hand_tol * concrete.strength);
        EXPECT_NEAR(r.state.tangent, static_cast<double>(core.tangent(eps)),
                    hand_tol * concrete.modulus);
    }
}

// The law never reads the strip's state: a cracked strip compressed again follows the
// compression curve, and one back in small tension is uncracked again.
TEST(concrete_stress, ignores_the_stored_state) {
    const auto concrete = mphi::make_concrete_props(30, 1.2);
    const auto g = beam();
    const double eps_t = concrete.tensile_strength / concrete.modulus;
    const material_state cracked = evaluate(2 * eps_t, concrete, g, y_core).state;
    ASSERT_EQ(cracked.code, 3.0);

    for (double eps : {0.001, 0.005, eps_t / 2}) {
        SCOPED_TRACE(eps);
        const auto again = evaluate(eps, concrete, g, y_core, cracked);
        const auto fresh = evaluate(eps, concrete, g, y_core, material_state{0, 0, 0, concrete.modulus});
        const auto odd = evaluate(eps, concrete, g, y_core, material_state{7, eps, -1e6, 42});
        for (const auto& r : {again, odd}) {
            EXPECT_EQ(r.state.code, fresh.state.code);
            EXPECT_EQ(r.stress, fresh.stress);
            EXPECT_EQ(r.state.tangent, fresh.state.tangent);
        }
    }
    EXPECT_EQ(evaluate(0.001, concrete, g, y_core, cracked).state.code, 1.0);
    EXPECT_EQ(evaluate(eps_t / 2, concrete, g, y_core, cracked).state.code, 2.0);
}

}  // namespace
