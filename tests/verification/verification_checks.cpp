#include "verification/verification_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "materials/properties.hpp"
#include "section/strip_concrete.hpp"
#include "section/discretisation.hpp"
#include "section/state_tables.hpp"
#include "section/section_response.hpp"
#include "solution/equilibrium.hpp"

namespace mphi::verification {
namespace {

replayed_run complete(replayed_run run, const std::string& what) {
    if (run.stopped_at) throw std::runtime_error(what + ": the run stops at the " + *run.stopped_at);
    return run;
}

double softer_shortfall(const concrete_props& c, double strain) {
    return std::max(secant_shortfall(confined_curve(c), strain),
                    secant_shortfall(unconfined_curve(c), strain));
}

// Bisection of an increasing function on [lo, hi] for its zero.
template <class F>
double increasing_root(F&& f, double lo, double hi) {
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid == lo || mid == hi) break;
        (f(mid) < 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

// Why mphi's cracking moment differs from M_cr of the transformed section, and by how much
// at most. mphi's state has the bottom edge at εt = ft/Ec (as the formula does) and a
// curvature φ balanced within tol_N. Every strip is uncracked (φ > 0), the steel elastic,
// the tension branch linear at ft/εt = Ec: the one departure from the formula's linear
// section is the compression zone, where Mander's curve lies below Ec·ε by the shortfall
// D(φ) = ∫ (Ec ε − σ) b dy ≥ 0, its resultant at y_D between the neutral axis y_na and the
// top face. Rotating the linear section about its bottom edge changes
//   N by K Δφ,  K  = Ec A_tr (y_c + h/2),
//   M by K ȳ Δφ, ȳ = ∫(y + h/2) y dA_tr / ∫(y + h/2) dA_tr,
// so balancing the shortfall (and the residual r, and the strip-sum error e_N) moves the
// curvature by (D + r − e_N)/K, at most (D + tol_N + e_N)/K, and the moment by
//   ΔM = ȳ (D + r − e_N) − D y_D + e_M,
//   |ΔM| ≤ D · max(|ȳ − y_na|, |h/2 − ȳ|) + |ȳ| (tol_N + e_N) + e_M.
// Mander's shortfall is 1 − σ/(Ec ε) = x^r/(r − 1 + x^r) ≤ x^r/(r − 1), x = ε/ε_peak, so
//   D ≤ (b Ec/φ) ∫₀^ε_top ε x^r/(r − 1) dε = (b Ec/φ) ε_top² x_top^r / ((r + 2)(r − 1)),
// the larger of the confined and the unconfined curve. e_N, e_M: strip_sum_bound.
cracking_row cracking_check(const section_input& base, double load_kn, const std::string& load_case) {
    const section_input input = with_load(base, load_kn, load_case);
    const model_setup s = set_up(input);
    const concrete_props& c = s.model.concrete;
    const section_geometry& g = s.model.geometry;
    const replayed_run run = complete(replay_analysis(input), input.name);
    if (!run.cracking_searched) throw std::runtime_error(input.name + ": no cracking search");
    const double h = g.height;
    const double eps0 = run.cracking.ref_strain;
    const double phi = run.cracking.curvature;
    const double top = eps0 + phi * h / 2;

    cracking_row row{};
    row.section = base.name;
    row.load_case = load_case;
    row.axial_load = s.axial_load;
    row.theory = cracking_moment_theory(s.model, s.axial_load);
    row.concrete_tension_capacity = c.tensile_strength * row.theory.section.area;
    row.mphi_moment = run.cracking.moment;
    row.mphi_curvature = phi;
    row.top_strain = top;
    row.top_shortfall = softer_shortfall(c, top);
    row.curvatures_rise = run.points.size() == 13;
    for (std::size_t i = 1; i < run.points.size(); ++i) {
        if (!(run.points[i].curvature > run.points[i - 1].curvature)) row.curvatures_rise = false;
    }

    const transformed_section& t = row.theory.section;
    const double y_eff = (t.inertia + t.area * t.centroid_y * t.centroid_y +
                          h / 2 * t.area * t.centroid_y) /
                         (t.area * (t.centroid_y + h / 2));
    // Under enough tension the top face is in tension too: no compression zone, no shortfall.
    double shortfall_force = 0.0;
    double y_na = -h / 2;
    if (top > 0) {
        y_na = std::max(-h / 2, -eps0 / phi);
        for (const mander_curve& m : {confined_curve(c), unconfined_curve(c)}) {
            const double xr = std::pow(top / m.peak_strain, m.r);
            shortfall_force = std::max(
                shortfall_force, g.width * c.modulus / phi * top * top * xr / ((m.r + 2) * (m.r - 1)));
        }
    }
    const resultants strips = strip_sum_bound(s.model, eps0, phi);
    row.bound = shortfall_force * std::max(std::fabs(y_eff - y_na), std::fabs(h / 2 - y_eff)) +
                std::fabs(y_eff) * (run.tol_n + strips.axial) + strips.moment;
    row.curvature_bound = (shortfall_force + run.tol_n + strips.axial) /
                          (c.modulus * t.area * (t.centroid_y + h / 2));
    row.exact_moment = exact_response(s.model, eps0, phi).moment;
    row.strip_bound = strips.moment;
    return row;
}

std::vector<cracking_row> cracking_rows() {
    std::vector<cracking_row> rows;
    for (const section_input& base : checked_sections()) {
        const model_setup s = set_up(base);
        const concrete_props& c = s.model.concrete;
        const section_geometry& g = s.model.geometry;
        const transformed_section tr = uncracked_transformed(s.model, s.model.steel.modulus / c.modulus);
        const double moderate = 0.1 * c.strength * g.width * g.height / 1000;
        const double tension = -0.25 * -c.tensile_strength * tr.area / 1000;
        for (auto [load_kn, name] : {std::pair{0.0, "no load"}, std::pair{moderate, "0.1 fc b h"},
                                     std::pair{tension, "tension ¼ ft A_tr"}}) {
            rows.push_back(cracking_check(base, load_kn, name));
        }
    }
    return rows;
}

namespace {

// |ft| A_tr and fy ΣAs of a section, N: what the uncracked section and the steel alone carry
// in tension.
struct tension_capacities {
    double concrete;
    double steel;
};

tension_capacities tension_capacities_of(const section_input& section) {
    const model_setup s = set_up(section);
    const concrete_props& c = s.model.concrete;
    double steel = 0.0;
    for (const bar_row& r : steel_rows(s.model.geometry)) steel += r.area;
    return {-c.tensile_strength * uncracked_transformed(s.model, s.model.steel.modulus / c.modulus).area,
            s.model.steel.yield_strength * steel};
}

}  // namespace

// The derivation of cracking_check holds under tension as it stands: the bottom edge sits
// at the cracking strain with every strip uncracked and the curvature positive. As the
// tension grows the compression zone shrinks and, from about half of |ft| A_tr, vanishes
// (top face in tension): the shortfall D is then zero and only the solver's tol_N and the
// strip sums separate mphi from the formula.
std::vector<cracking_row> tension_cracking_rows() {
    std::vector<cracking_row> rows;
    for (const section_input& base : tension_sections()) {
        const double capacity = tension_capacities_of(base).concrete / 1000;
        for (double share : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            char name[32];
            std::snprintf(name, sizeof name, "%.1f ft A_tr", share);
            rows.push_back(cracking_check(base, -share * capacity, name));
        }
    }
    const section_input tie = tie_beam();
    rows.push_back(cracking_check(tie, tie.values[0], "its own load"));
    return rows;
}

std::vector<cracked_through_row> cracked_through_rows() {
    std::vector<cracked_through_row> rows;
    for (const section_input& base : tension_sections()) {
        const tension_capacities capacity = tension_capacities_of(base);
        for (auto [load, name] : {std::pair{-1.1 * capacity.concrete, "1.1 ft A_tr"},
                                  std::pair{-0.95 * capacity.steel, "0.95 fy ΣAs"}}) {
            const section_input input = with_load(base, load / 1000, name);
            cracked_through_row row{};
            row.section = base.name;
            row.load_case = name;
            row.run = replay_analysis(input);
            row.axial_load = row.run.axial_load;
            row.concrete_tension_capacity = -capacity.concrete;
            row.steel_tension_capacity = -capacity.steel;
            rows.push_back(row);
        }
    }
    return rows;
}

// At points 1-3 no strip is cracked and every strain lies below the peak: the reference is
// the same section integrated exactly, each fibre at Mander's secant for its own strain
// (at point 1 one strain for the whole section: the transformed section with the secant
// moduli of core and cover). Evaluated at mphi's own strains, it differs from mphi's
// 300-strip sums by at most strip_sum_bound; its axial force differs from the applied load
// by at most that plus the solver's tol_N.
std::vector<elastic_start_row> elastic_start_rows() {
    std::vector<elastic_start_row> rows;
    for (const section_input& base : checked_sections()) {
        std::vector<section_input> loads = {base};
        if (base.values[0] != 0) loads.push_back(with_load(base, 0.0, "no load"));
        for (const section_input& input : loads) {
            const model_setup s = set_up(input);
            const replayed_run run = complete(replay_analysis(input), input.name);
            const double h = s.model.geometry.height;
            for (int i = 0; i < 3; ++i) {
                const curve_point& p = run.points[static_cast<std::size_t>(i)];
                const resultants exact = exact_response(s.model, p.ref_strain, p.curvature);
                const resultants bound = strip_sum_bound(s.model, p.ref_strain, p.curvature);
                elastic_start_row row{};
                row.section = input.name == base.name ? base.name + " own load" : input.name;
                row.point = i + 1;
                row.curvature = p.curvature;
                row.ref_strain = p.ref_strain;
                row.axial_load = s.axial_load;
                row.mphi_axial = p.axial_force;
                row.reference_axial = exact.axial;
                row.axial_bound = bound.axial + run.tol_n;
                row.mphi_moment = p.moment;
                row.reference_moment = exact.moment;
                row.moment_bound = bound.moment;
                row.linear_moment =
                    exact_response(s.model, p.ref_strain, p.curvature, {false, true}).moment;
                row.top_strain = std::max(p.ref_strain + p.curvature * h / 2,
                                          p.ref_strain - p.curvature * h / 2);
                row.secant_ratio = 1 - secant_shortfall(confined_curve(s.model.concrete), row.top_strain);
                rows.push_back(row);
            }
        }
    }
    return rows;
}

section_input under_reinforced_beam(double steel_area) {
    // fc 30, K 1.2, fy 413.7, b 300, h 500, d = 460; the top row is listed with area 0.
    return {"beam 300x500 bottom bars", {0, 30, 1.2, 413.7, 300, 500, 40, 40, 35, 2, steel_area, 0}};
}

namespace {

struct yield_state {
    double curvature;
    double moment;
};

// First yield of the exactly integrated section at zero load: the bottom bars at −εy, the
// curvature tied to eps0 as in mphi's yield search.
yield_state exact_yield(const section_model& model, concrete_law law) {
    const section_geometry& g = model.geometry;
    const double eps_y = model.steel.yield_strain;
    auto phi_of = [&](double eps0) { return (eps0 + eps_y) / (g.depth_bottom_row - g.height / 2); };
    const double eps0 = increasing_root(
        [&](double e) { return exact_response(model, e, phi_of(e), law).axial; }, -eps_y * 0.999,
        model.concrete.peak_strain);
    return {phi_of(eps0), exact_response(model, eps0, phi_of(eps0), law).moment};
}

}  // namespace

// Cracked elastic theory takes the concrete linear at Ec in compression and without
// tension. mphi's section differs in two ways, both of which deepen the compression zone
// (larger k, larger yield curvature):
//   - Mander's curve: every compressed fibre lies between Ec ε (1 − s_top) and Ec ε, with
//     s_top the larger shortfall of the two curves at the top strain;
//   - tension: below the neutral axis the concrete carries Ec ε down to the cracking
//     strain, a triangle of depth t = |εt| (d − c)/εy and force ½ |ft| b t.
// With the bottom bars held at −εy, C(c) = ½ E b εy c²/(d − c) grows with the neutral-axis
// depth c, so equilibrium C = T brackets mphi's c between
//   c_low:  E = Ec,            T = As fy − e_N − tol_N          (the textbook k),
//   c_high: E = Ec (1 − s_top), T = As fy + ½|ft| b t + e_N + tol_N,
// and its yield curvature between εy/(d − c_low) and εy/(d − c_high). The moment is
// T_s (d − a) + T_c (z_t − a) with the compression resultant at depth a; for a block
// between (1 − s) and 1 times the triangle, a lies between c/3 − (2c/3) s/(1 − s) and
// c/3 + (2c/3) s; tension concrete adds at most its force times (d − a); the strip sums
// add e_M and the residual force at most tol_N h.
std::vector<first_yield_row> first_yield_rows() {
    std::vector<first_yield_row> rows;
    for (double rho : {0.005, 0.010, 0.015, 0.020}) {
        const double b = 300;
        const double d = 460;
        const double as = rho * b * d;
        const section_input input = under_reinforced_beam(as);
        const model_setup s = set_up(input);
        const replayed_run run = complete(replay_analysis(input), input.name);
        if (!run.steel_governs) throw std::runtime_error(input.name + ": concrete governs");
        const section_model& m = s.model;
        const concrete_props& c = m.concrete;
        const double h = m.geometry.height;
        const double eps_y = m.steel.yield_strain;
        const double fy = m.steel.yield_strength;
        const double ec = c.modulus;
        const double ft = -c.tensile_strength;
        const double eps_t = -c.tensile_strength / c.modulus;  // |εt|

        first_yield_row row{};
        row.rho = rho;
        row.steel_area = as;
        row.theory = cracked_elastic_yield(b, d, as, m.steel.modulus / ec, eps_y, fy);
        const double eps0 = run.yield.ref_strain;
        const double phi = run.yield.curvature;
        row.mphi_curvature = phi;
        row.mphi_moment = run.yield.moment;
        row.mphi_k = (h / 2 + eps0 / phi) / d;
        row.top_strain = eps0 + phi * h / 2;
        row.top_shortfall = softer_shortfall(c, row.top_strain);

        const resultants e = strip_sum_bound(m, eps0, phi);
        const double slack = e.axial + run.tol_n + 1e-7 * as * fy;
        const double s_top = row.top_shortfall;
        auto tension_concrete = [&](double na) { return 0.5 * ft * b * eps_t * (d - na) / eps_y; };
        auto depth_for = [&](double modulus, bool with_tension, double extra) {
            return increasing_root(
                [&](double na) {
                    const double compression = 0.5 * modulus * b * eps_y * na * na / (d - na);
                    return compression - (as * fy + (with_tension ? tension_concrete(na) : 0.0) + extra);
                },
                0.0, d);
        };
        const double c_low = depth_for(ec, false, -slack);
        const double c_high = depth_for(ec * (1 - s_top), true, slack);
        row.curvature_low = eps_y / (d - c_low);
        row.curvature_high = eps_y / (d - c_high);

        const double a_high = c_high / 3 + 2 * c_high / 3 * s_top;
        const double a_low = c_low / 3 - 2 * c_low / 3 * s_top / (1 - s_top);
        row.moment_low = (as * fy - slack) * (d - a_high) - e.moment - run.tol_n * h;
        row.moment_high = (as * fy + tension_concrete(c_low) + slack) * (d - a_low) + e.moment +
                          run.tol_n * h;

        const yield_state mander_only = exact_yield(m, {true, false});
        const yield_state tension_only = exact_yield(m, {false, true});
        const yield_state exact = exact_yield(m, {true, true});
        row.curvature_mander_only = mander_only.curvature;
        row.moment_mander_only = mander_only.moment;
        row.curvature_tension_only = tension_only.curvature;
        row.moment_tension_only = tension_only.moment;
        row.curvature_exact = exact.curvature;
        row.moment_exact = exact.moment;
        rows.push_back(row);
    }
    return rows;
}

std::vector<equilibrium_row> equilibrium_rows() {
    std::vector<equilibrium_row> rows;
    for (const section_input& input : recorded_sections()) {
        equilibrium_row row{};
        row.section = input.name;
        row.run = complete(replay_analysis(input), input.name);
        row.axial_load = row.run.axial_load;
        row.tol_n = row.run.tol_n;
        for (std::size_t i = 0; i < row.run.points.size(); ++i) {
            const curve_point& p = row.run.points[i];
            const double residual = std::fabs(p.axial_force - row.axial_load);
            if (residual >= row.largest_residual) {
                row.largest_residual = residual;
                row.worst_point = static_cast<int>(i) + 1;
            }
            row.largest_reevaluation_gap =
                std::max(row.largest_reevaluation_gap, std::fabs(p.reevaluated_axial - p.axial_force));
        }
        rows.push_back(row);
    }
    return rows;
}

namespace {
// Where a run stopped, with the number when it is not M6300.
std::string stop_of(const replayed_run& run) {
    if (run.stop_number == 6300) return *run.stopped_at;
    return *run.stopped_at + " (M" + std::to_string(run.stop_number) + ")";
}
}  // namespace

load_limit bisect_load_limit(const section_input& section, double complete_kn, double stopped_kn,
                             double resolution) {
    load_limit limit{complete_kn, stopped_kn, ""};
    const replayed_run first = replay_analysis(with_load(section, stopped_kn, ""));
    if (!first.stopped_at || replay_analysis(with_load(section, complete_kn, "")).stopped_at) {
        throw std::runtime_error(section.name + ": the loads do not bracket the end of the range");
    }
    limit.stopped_at = stop_of(first);
    while (std::fabs(limit.first_stopped - limit.last_complete) > resolution) {
        const double mid = 0.5 * (limit.first_stopped + limit.last_complete);
        const replayed_run run = replay_analysis(with_load(section, mid, ""));
        if (run.stopped_at) {
            limit.first_stopped = mid;
            limit.stopped_at = stop_of(run);
        } else {
            limit.last_complete = mid;
        }
    }
    return limit;
}

load_range measured_load_range(const section_input& section, double resolution) {
    load_range range = measured_load_range_bounds(section);
    // Start both bisections from a run that ends normally (no load) and from loads far
    // beyond anything the section carries.
    range.tension = bisect_load_limit(section, 0.0, 3 * range.steel_tension_capacity, resolution);
    range.compression = bisect_load_limit(section, 0.0, 3 * range.squash_with_top_at_peak, resolution);
    for (double kn = std::ceil(range.tension.last_complete / 50) * 50; kn < range.compression.last_complete;
         kn += 50) {
        ++range.inside_samples;
        if (replay_analysis(with_load(section, kn, "")).stopped_at) ++range.inside_stopped;
    }
    range.most_tensile_complete = 0.0;
    for (int n = -20; n <= 20; ++n) {
        const double kn = range.steel_tension_capacity + n * 0.001;
        if (replay_analysis(with_load(section, kn, "")).stopped_at) continue;
        range.most_tensile_complete = kn;
        break;
    }
    return range;
}

load_range measured_load_range_bounds(const section_input& section) {
    const model_setup s = set_up(section);
    const section_model& m = s.model;
    const section_geometry& g = m.geometry;
    double steel = 0.0;
    for (const bar_row& r : steel_rows(g)) steel += r.area;

    load_range range{};
    range.section = section.name;
    range.steel_tension_capacity = -m.steel.yield_strength * steel / 1000;
    range.tol_n_at_capacity = force_tolerance(range.steel_tension_capacity * 1000, static_cast<double>(1e-5f));

    // The largest axial force with the top face held at the peak strain (the constraint of
    // the concrete yield search), over reference strains on a fine grid.
    state_tables t = s.tables;
    double largest = -1e300;
    for (int i = 0; i <= 20000; ++i) {
        const double eps0 = -0.002 + 0.012 * i / 20000;
        const double phi = (m.concrete.peak_strain - eps0) / (g.height / 2);
        restore_trial_states(t);
        largest = std::max(largest,
                           section_response(eps0, phi, m, t.fiber_states_trial, t.bar_states_trial).axial);
    }
    range.squash_with_top_at_peak = largest / 1000;

    // The concrete yield search first balances the section at the curvature of eps0 = 0,
    // peak strain / (h/2), before it ties the curvature to eps0.
    const double start_phi = m.concrete.peak_strain / (g.height / 2);
    largest = -1e300;
    for (int i = 0; i <= 20000; ++i) {
        const double eps0 = -0.002 + 0.012 * i / 20000;
        restore_trial_states(t);
        largest = std::max(largest, section_response(eps0, start_phi, m, t.fiber_states_trial,
                                                     t.bar_states_trial)
                                        .axial);
    }
    range.largest_at_start_curvature = largest / 1000;
    return range;
}

std::vector<balanced_state> balanced_states_near(const section_input& section, int point,
                                                 double half_width, int samples) {
    const model_setup s = set_up(section);
    const replayed_run run = complete(replay_analysis(section), section.name);
    const std::size_t i = static_cast<std::size_t>(point - 1);
    const curve_point& p = run.points[i];
    state_tables t = run.committed_before[i];
    auto excess = [&](double eps0) {
        restore_trial_states(t);
        return section_response(eps0, p.curvature, s.model, t.fiber_states_trial,
                                t.bar_states_trial);
    };
    // A sign change is either a balanced state or a jump of N over the balance, where one
    // strip crosses the cracking strain (its tension |ft| b Δ drops out at once). Bisection
    // tells them apart: only a true root comes within tol_N.
    std::vector<balanced_state> states;
    double last_eps0 = p.ref_strain - half_width;
    double last = excess(last_eps0).axial - s.axial_load;
    for (int k = 1; k <= samples; ++k) {
        const double eps0 = p.ref_strain - half_width + 2 * half_width * k / samples;
        const double r = excess(eps0).axial - s.axial_load;
        if ((r > 0) != (last > 0)) {
            double lo = last_eps0;
            double hi = eps0;
            const bool rising = r > 0;
            for (int i = 0; i < 80; ++i) {
                const double mid = 0.5 * (lo + hi);
                if (mid == lo || mid == hi) break;
                (((excess(mid).axial - s.axial_load) > 0) == rising ? hi : lo) = mid;
            }
            const section_forces at_lo = excess(lo);
            const section_forces at_hi = excess(hi);
            const bool use_lo = std::fabs(at_lo.axial - s.axial_load) <= std::fabs(at_hi.axial - s.axial_load);
            const section_forces& best = use_lo ? at_lo : at_hi;
            if (std::fabs(best.axial - s.axial_load) <= run.tol_n) {
                states.push_back({use_lo ? lo : hi, best.moment});
            }
        }
        last = r;
        last_eps0 = eps0;
    }
    return states;
}

confinement_effect confinement_effect_of(const section_input& section) {
    section_input unconfined = section;
    unconfined.values[2] = 1.0;
    const replayed_run with_k = complete(replay_analysis(section), section.name);
    const replayed_run without = complete(replay_analysis(unconfined), section.name + " K = 1");
    confinement_effect e{section.name, section.values[2], with_k.yield.moment,
                         without.yield.moment, 0.0, 0};
    for (std::size_t i = 0; i < with_k.points.size(); ++i) {
        if (std::fabs(with_k.points[i].moment) < 0.01 * std::fabs(with_k.yield.moment)) continue;
        const double gain = without.points[i].moment / with_k.points[i].moment - 1;
        if (gain > e.largest_point_gain) {
            e.largest_point_gain = gain;
            e.largest_gain_point = static_cast<int>(i) + 1;
        }
    }
    return e;
}

concrete_stresses concrete_law_stresses(double strength, double confinement_ratio, double strain) {
    const concrete_props c = make_concrete_props(strength, confinement_ratio);
    section_geometry g{};
    g.width = 300;
    g.height = 500;
    g.depth_top_row = 40;
    g.depth_bottom_row = 460;
    material_state state{};
    g.side_cover = 0;
    const double confined = strip_concrete_stress(strain, c, state, g, 0.0);  // mid-height: core band
    const double unconfined = strip_concrete_stress(strain, c, state, g, 240.0);  // above the top bars
    return {confined, unconfined};
}

}  // namespace mphi::verification
