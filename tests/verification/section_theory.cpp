#include "verification/section_theory.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace mphi::verification {
namespace {

// 8-point Gauss–Legendre on [-1, 1].
constexpr double gauss_x[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                               -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                               0.7966664774136267,  0.9602898564975363};
constexpr double gauss_w[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                               0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                               0.2223810344533745, 0.1012285362903763};
// Subintervals of every smooth piece: the Mander curve behaves like x^r near zero strain
// (r about 1.3 ... 2.3), which Gauss–Legendre on 64 subintervals still integrates to a
// relative 1e-12.
constexpr int pieces_per_interval = 64;

double steel_law(const steel_props& s, double strain) {
    return std::clamp(strain * s.modulus, -s.yield_strength, s.yield_strength);
}

struct width_split {
    double core;
    double cover;
};

// Core band from depth d' to d (bounds included), side cover c on each side.
width_split widths_at(const section_geometry& g, double y) {
    const double z = g.height / 2 - y;
    if (g.depth_top_row <= z && z <= g.depth_bottom_row) {
        return {g.width - 2 * g.side_cover, 2 * g.side_cover};
    }
    return {0.0, g.width};
}

// Concrete force per unit height (N/mm) at ordinate y and strain eps.
double concrete_line_force(const section_model& model, const mander_curve& core,
                           const mander_curve& cover, concrete_law law, double y, double eps) {
    const concrete_props& c = model.concrete;
    const double b = model.geometry.width;
    if (eps < 0) {
        if (!law.tension) return 0.0;
        const double eps_t = c.tensile_strength / c.modulus;
        return eps <= eps_t ? 0.0 : c.modulus * eps * b;
    }
    if (!law.mander) return c.modulus * eps * b;
    const width_split w = widths_at(model.geometry, y);
    return w.cover * mander_stress(cover, eps) + w.core * mander_stress(core, eps);
}

// Ordinates where the integrand changes form: the faces, the core band limits, zero
// strain and the cracking strain.
std::vector<double> smooth_pieces(const section_model& model, double eps0, double phi) {
    const section_geometry& g = model.geometry;
    const double half = g.height / 2;
    std::vector<double> cuts = {-half, half, half - g.depth_top_row, half - g.depth_bottom_row};
    if (phi != 0) {
        const double eps_t = model.concrete.tensile_strength / model.concrete.modulus;
        cuts.push_back(-eps0 / phi);
        cuts.push_back((eps_t - eps0) / phi);
    }
    std::vector<double> inside;
    for (double y : cuts) {
        if (y >= -half && y <= half) inside.push_back(y);
    }
    std::sort(inside.begin(), inside.end());
    inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
    return inside;
}

}  // namespace

std::vector<bar_row> steel_rows(const section_geometry& g) {
    std::vector<bar_row> rows;
    for (int k = 1; k <= n_bars; ++k) {
        const double area = bar_row_area(g, k);
        if (area != 0) rows.push_back({area, g.height / 2 - bar_row_depth(g, k)});
    }
    return rows;
}

transformed_section uncracked_transformed(const section_model& model, double modular_ratio) {
    const section_geometry& g = model.geometry;
    const double concrete_area = g.width * g.height;
    double area = concrete_area;
    double first_moment = 0.0;  // about mid-height
    for (const bar_row& r : steel_rows(g)) {
        area += modular_ratio * r.area;
        first_moment += modular_ratio * r.area * r.y;
    }
    const double yc = first_moment / area;
    double inertia = g.width * std::pow(g.height, 3) / 12 + concrete_area * yc * yc;
    for (const bar_row& r : steel_rows(g)) {
        inertia += modular_ratio * r.area * (r.y - yc) * (r.y - yc);
    }
    return {area, yc, inertia};
}

cracking_theory cracking_moment_theory(const section_model& model, double axial_load) {
    return cracking_moment_theory(model, axial_load, model.steel.modulus / model.concrete.modulus);
}

cracking_theory cracking_moment_theory(const section_model& model, double axial_load,
                                       double modular_ratio) {
    const double ec = model.concrete.modulus;
    const double ft = -model.concrete.tensile_strength;  // positive here
    const transformed_section s = uncracked_transformed(model, modular_ratio);
    const double y_bottom = model.geometry.height / 2 + s.centroid_y;
    const double m_centroid = (ft + axial_load / s.area) * s.inertia / y_bottom;
    return {s, m_centroid, m_centroid + axial_load * s.centroid_y, m_centroid / (ec * s.inertia)};
}

mander_curve unconfined_curve(const concrete_props& c) {
    const double esec = c.strength / c.peak_strain;
    return {c.strength, c.peak_strain, c.modulus, c.modulus / (c.modulus - esec)};
}

mander_curve confined_curve(const concrete_props& c) {
    const double k = c.confinement_ratio;
    const double fcc = k * c.strength;
    const double eps_cc = (1 + 5 * (k - 1)) * c.peak_strain;
    const double esec = fcc / eps_cc;
    return {fcc, eps_cc, c.modulus, c.modulus / (c.modulus - esec)};
}

double mander_stress(const mander_curve& m, double strain) {
    const double x = strain / m.peak_strain;
    return m.peak_stress * x * m.r / (m.r - 1 + std::pow(x, m.r));
}

double mander_tangent(const mander_curve& m, double strain) {
    const double xr = std::pow(strain / m.peak_strain, m.r);
    const double den = m.r - 1 + xr;
    return m.peak_stress / m.peak_strain * m.r * (m.r - 1) * (1 - xr) / (den * den);
}

double secant_shortfall(const mander_curve& m, double strain) {
    if (strain <= 0) return 0.0;
    const double xr = std::pow(strain / m.peak_strain, m.r);
    return xr / (m.r - 1 + xr);
}

resultants exact_response(const section_model& model, double eps0, double phi,
                          concrete_law law) {
    const mander_curve core = confined_curve(model.concrete);
    const mander_curve cover = unconfined_curve(model.concrete);
    const std::vector<double> cuts = smooth_pieces(model, eps0, phi);
    resultants sum{0.0, 0.0};
    for (std::size_t p = 0; p + 1 < cuts.size(); ++p) {
        const double length = (cuts[p + 1] - cuts[p]) / pieces_per_interval;
        for (int s = 0; s < pieces_per_interval; ++s) {
            const double centre = cuts[p] + (s + 0.5) * length;
            for (int q = 0; q < 8; ++q) {
                const double y = centre + gauss_x[q] * length / 2;
                const double w = gauss_w[q] * length / 2;
                const double force = concrete_line_force(model, core, cover, law, y, eps0 + phi * y);
                sum.axial += w * force;
                sum.moment += w * force * y;
            }
        }
    }
    for (const bar_row& r : steel_rows(model.geometry)) {
        const double force = r.area * steel_law(model.steel, eps0 + phi * r.y);
        sum.axial += force;
        sum.moment += force * r.y;
    }
    return sum;
}

double exact_equilibrium(const section_model& model, double axial_load, double phi,
                         concrete_law law) {
    // Start from the linear transformed section, widen a bracket until the axial force
    // changes sign, then bisect to the last representable strain.
    const transformed_section s =
        uncracked_transformed(model, model.steel.modulus / model.concrete.modulus);
    const double guess = axial_load / (model.concrete.modulus * s.area) - s.centroid_y * phi;
    auto excess = [&](double eps0) { return exact_response(model, eps0, phi, law).axial - axial_load; };
    double lo = guess;
    double hi = guess;
    double width = 1e-6;
    while (excess(lo) > 0) lo -= (width *= 2);
    width = 1e-6;
    while (excess(hi) < 0) hi += (width *= 2);
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid == lo || mid == hi) break;
        (excess(mid) < 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// mphi sums 300 strips of depth Δ = h/300, each at the stress of its centre. Per strip of a
// smooth integrand f the midpoint rule errs by at most (Δ²/8)·∫|f''| over the strip, so
// over the depth:
//   force:  f = b σ(ε(y)),   ∫|f''| = b |φ| TV(σ')
//   moment: f = b σ y,       ∫|f''| ≤ (h/2) b |φ| TV(σ') + 2 b TV(σ)
// with the total variations taken over the strains of the profile (sampled finely; σ'
// and σ are monotone below the peak strain, where sampling is exact). On top of that:
//   core band: a strip is core or cover by its centre, so at each band limit the depth
//   between the limit and the nearest strip edge (at most Δ/2) is misclassified, carrying
//   at most (b - 2c)·|σ_core - σ_cover| there; both curves lie between
//   Ec ε (1 - shortfall(ε)) and Ec ε;
//   crack front: the strip holding the cracking strain is taken wholly cracked or wholly
//   uncracked by its centre, wrong over the depth between the front and the nearest strip
//   edge, where the concrete carries at most |ft|;
//   roundings: mphi holds the confined peak strain in single precision (relative 6e-8,
//   and the stress changes less than the strain ratio x below the peak) and sums 310
//   terms in double: 1e-7 of the sum of the absolute contributions covers both.
resultants strip_sum_bound(const section_model& model, double eps0, double phi) {
    const section_geometry& g = model.geometry;
    const concrete_props& c = model.concrete;
    const mander_curve core = confined_curve(c);
    const mander_curve cover = unconfined_curve(c);
    const double h = g.height;
    const double b = g.width;
    const double delta = h / n_fibers;
    const double eps_t = c.tensile_strength / c.modulus;
    const double eps_a = eps0 - std::fabs(phi) * h / 2;
    const double eps_b = eps0 + std::fabs(phi) * h / 2;

    // The uncracked law: the variations are taken from the cracking strain upwards, the
    // cut-off itself is the crack-front term below.
    auto stress = [&](const mander_curve& m, double e) {
        return e < 0 ? c.modulus * e : mander_stress(m, e);
    };
    auto tangent = [&](const mander_curve& m, double e) {
        return e < 0 ? c.modulus : mander_tangent(m, e);
    };

    // Total variations over the uncracked strains, the larger of the two curves.
    const double from = std::max(eps_a, eps_t);
    double tv_tangent = 0.0;
    double tv_stress = 0.0;
    double largest_stress = std::fabs(c.tensile_strength);
    if (eps_b > from) {
        for (const mander_curve* m : {&core, &cover}) {
            constexpr int samples = 4000;
            double tv_t = 0.0;
            double tv_s = 0.0;
            double last_t = tangent(*m, from);
            double last_s = stress(*m, from);
            for (int i = 1; i <= samples; ++i) {
                const double e = from + (eps_b - from) * i / samples;
                const double t = tangent(*m, e);
                const double s = stress(*m, e);
                tv_t += std::fabs(t - last_t);
                tv_s += std::fabs(s - last_s);
                largest_stress = std::max(largest_stress, std::fabs(s));
                last_t = t;
                last_s = s;
            }
            tv_tangent = std::max(tv_tangent, tv_t);
            tv_stress = std::max(tv_stress, tv_s);
        }
    }
    // Depth from a point at depth z to the nearest strip edge (edges at multiples of Δ).
    auto to_strip_edge = [&](double z) { return std::fabs(z - delta * std::round(z / delta)); };
    const double midpoint = delta * delta / 8;
    resultants bound{midpoint * b * std::fabs(phi) * tv_tangent,
                     midpoint * ((h / 2) * b * std::fabs(phi) * tv_tangent + 2 * b * tv_stress)};

    const double core_width = b - 2 * g.side_cover;
    for (double depth : {g.depth_top_row, g.depth_bottom_row}) {
        if (core_width <= 0 || depth <= 0 || depth >= h) continue;
        const double y = h / 2 - depth;
        const double e = std::max(eps0 + phi * (y - delta / 2), eps0 + phi * (y + delta / 2));
        if (e <= 0) continue;
        const double gap = c.modulus * e * std::max(secant_shortfall(core, e), secant_shortfall(cover, e));
        const double wrong = to_strip_edge(depth);
        bound.axial += wrong * core_width * gap;
        bound.moment += wrong * core_width * gap * (std::fabs(y) + delta / 2);
    }

    if (phi != 0) {
        const double y_crack = (eps_t - eps0) / phi;
        if (std::fabs(y_crack) < h / 2) {
            const double strip = to_strip_edge(h / 2 - y_crack) * b * std::fabs(c.tensile_strength);
            bound.axial += strip;
            bound.moment += strip * (std::fabs(y_crack) + delta / 2);
        }
    }

    double steel_force = 0.0;
    double steel_moment = 0.0;
    for (const bar_row& r : steel_rows(g)) {
        const double f = std::fabs(r.area * steel_law(model.steel, eps0 + phi * r.y));
        steel_force += f;
        steel_moment += f * std::fabs(r.y);
    }
    bound.axial += 1e-7 * (b * h * largest_stress + steel_force);
    bound.moment += 1e-7 * (b * h * h / 4 * largest_stress + steel_moment);
    return bound;
}

cracked_elastic cracked_elastic_yield(double width, double depth, double steel_area,
                                      double modular_ratio, double yield_strain,
                                      double yield_strength) {
    const double rho_n = steel_area / (width * depth) * modular_ratio;
    const double k = std::sqrt(rho_n * rho_n + 2 * rho_n) - rho_n;
    return {k, yield_strain / (depth - k * depth),
            steel_area * yield_strength * (depth - k * depth / 3)};
}

}  // namespace mphi::verification
