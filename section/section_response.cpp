#include "section/section_response.hpp"

#include <emmintrin.h>
#include <fenv.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "fileio/float_environment.hpp"
#include "materials/mander.hpp"
#include "materials/mander_curves.hpp"
#include "materials/sigma_eps_steel.hpp"

namespace mphi {
namespace {

// Two strips side by side in one register: each lane takes exactly the operations of its
// own strip, so the results are those of two scalar evaluations.
using double_pair = __m128d;

constexpr int trapped_faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

double_pair both(double value) { return _mm_set1_pd(value); }

// The constants of mander_curves, each in both lanes.
struct curve_pairs {
    double_pair eps_t, et, half_height, depth_top_row, depth_bottom_row, quiet_strain_limit;
    double_pair width, height, core_width, cover_width, fibers;
    double_pair tension_tangent_band, tension_tangent_outside;
    double_pair eps_cc, r, r_minus_1, fcc, esec;
    double_pair eps_c0, r0, r0_minus_1, fc, esec0;
};

curve_pairs pairs_of(const mander_curves& k, const section_geometry& g) {
    return {both(k.eps_t),       both(k.et),          both(k.half_height),
            both(g.depth_top_row), both(g.depth_bottom_row), both(k.quiet_strain_limit),
            both(k.width),       both(g.height),      both(k.core_width),
            both(k.cover_width), both(static_cast<double>(n_fibers)),
            both(k.tension_tangent_band), both(k.tension_tangent_outside),
            both(k.eps_cc),      both(k.r),           both(k.r_minus_1),
            both(k.fcc),         both(k.esec),        both(k.eps_c0),
            both(k.r0),          both(k.r0_minus_1),  both(k.fc),
            both(k.esec0)};
}

// Lane 0 of the first pair with lane 1 of the second, and the like.
double_pair lanes_00(double_pair a, double_pair b) { return _mm_unpacklo_pd(a, b); }
double_pair lanes_01(double_pair a, double_pair b) { return _mm_shuffle_pd(a, b, 2); }
double_pair lanes_11(double_pair a, double_pair b) { return _mm_unpackhi_pd(a, b); }

// Writes (code, strain, stress, tangent) of two strips, each lane pair into its own row.
void store_states(material_state& first, material_state& second, double_pair code,
                  double_pair strain, double_pair stress, double_pair tangent) {
    _mm_storeu_pd(&first.code, lanes_00(code, strain));
    _mm_storeu_pd(&first.stress, lanes_00(stress, tangent));
    _mm_storeu_pd(&second.code, lanes_01(code, strain));
    _mm_storeu_pd(&second.stress, lanes_11(stress, tangent));
}

struct strip_sums {
    double n = 0.0;  // axial force, N
    double m = 0.0;  // moment, N mm
};

// The strip force is formed once: the moment used to repeat the same operations.
void add_strip(strip_sums& sums, double stress, double y, double h, double b) {
    const double force = ((stress * h) * b) / n_fibers;
    sums.n = sums.n + force;
    sums.m = sums.m + force * y;
}

void add_pair(strip_sums& sums, double_pair stress, double_pair y, const curve_pairs& c) {
    const double_pair force = _mm_div_pd(_mm_mul_pd(_mm_mul_pd(stress, c.height), c.width), c.fibers);
    const double first = _mm_cvtsd_f64(force);
    const double second = _mm_cvtsd_f64(_mm_unpackhi_pd(force, force));
    sums.n = sums.n + first;
    sums.m = sums.m + first * _mm_cvtsd_f64(y);
    sums.n = sums.n + second;
    sums.m = sums.m + second * _mm_cvtsd_f64(_mm_unpackhi_pd(y, y));
}

// 0 when both strips of a pair lie outside the core band, 3 when both lie inside, 1 or 2
// when the band edge falls between them.
int band_of_pair(double_pair y, const curve_pairs& c) {
    const double_pair z = _mm_sub_pd(c.half_height, y);
    return _mm_movemask_pd(
        _mm_and_pd(_mm_cmple_pd(c.depth_top_row, z), _mm_cmple_pd(z, c.depth_bottom_row)));
}

// 3 when both strains of a pair are above zero and within the quiet range.
int quiet_pair(double_pair strain, const curve_pairs& c) {
    return _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(_mm_setzero_pd(), strain),
                                      _mm_cmple_pd(strain, c.quiet_strain_limit)));
}

// x[j] becomes x[j]^r for j in [first, end); a loop of its own, so that little has to be
// saved around each call.
void powers(double* x, std::size_t first, std::size_t end, double r) {
    power_each(std::span<double>(x + first, end - first), r);
}

// Pairs of cracked strips from strip i on; returns the first strip of a pair that is not
// all cracked. lowest keeps the lowest strain met (see quiet_strips on -inf).
[[gnu::noinline]] std::size_t cracked_pairs(std::size_t i, double_pair phi, double_pair eps0,
                                            const curve_pairs& c, const section_model& model,
                                            fiber_table& fibers, double_pair& lowest) {
    const double_pair zero = _mm_setzero_pd();
    const double_pair code = both(3.0);
    const double_pair eps_t = c.eps_t;
    double_pair lowest_here = lowest;
    for (; i < n_fibers; i += 2) {
        const double_pair strain = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(&model.strip_y[i]), phi), eps0);
        if (_mm_movemask_pd(_mm_cmple_pd(strain, eps_t)) != 3) break;
        store_states(fibers[i], fibers[i + 1], code, strain, zero, zero);
        lowest_here = _mm_min_pd(lowest_here, strain);
    }
    lowest = lowest_here;
    return i;
}

// Pairs of strips in tension (ft/Ec < strain < 0) on the same side of the band edge as the
// first pair, from strip i on; returns the first strip not taken.
[[gnu::noinline]] std::size_t tension_pairs(std::size_t i, double_pair phi, double_pair eps0,
                                            const curve_pairs& c, const section_model& model,
                                            fiber_table& fibers, strip_sums& sums) {
    const double_pair zero = _mm_setzero_pd();
    const int run_band = band_of_pair(_mm_loadu_pd(&model.strip_y[i]), c);
    const double_pair core_width = run_band == 3 ? c.core_width : zero;
    const double_pair cover_width = run_band == 3 ? c.cover_width : c.width;
    const double_pair tangent = run_band == 3 ? c.tension_tangent_band : c.tension_tangent_outside;
    strip_sums run = sums;
    for (; i < n_fibers; i += 2) {
        const double_pair y = _mm_loadu_pd(&model.strip_y[i]);
        const double_pair strain = _mm_add_pd(_mm_mul_pd(y, phi), eps0);
        if (_mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(c.eps_t, strain), _mm_cmplt_pd(strain, zero))) != 3 ||
            band_of_pair(y, c) != run_band) {
            break;
        }
        const double_pair es = _mm_mul_pd(c.et, strain);
        const double_pair stress =
            _mm_div_pd(_mm_add_pd(_mm_mul_pd(cover_width, es), _mm_mul_pd(core_width, es)), c.width);
        store_states(fibers[i], fibers[i + 1], both(2.0), strain, stress, tangent);
        add_pair(run, stress, y, c);
    }
    sums = run;
    return i;
}

// Pairs of strips in quiet compression, from strip i on, as long as both strips of a pair
// are in quiet compression and on the same side of the band edge as the first pair;
// returns the first strip not taken. The run is taken in three steps: the strain ratios of
// the curves that carry weight, then all their powers, then the curves, states and sums
// pair by pair in strip order. The powers are calls: kept together, with nothing else in
// flight, they do not make the compiler save and restore what the arithmetic keeps in
// registers.
template <unsigned curves>
std::size_t compressed_run(std::size_t i, int run_band, double_pair phi, double_pair eps0,
                           const curve_pairs& c, const mander_curves& k,
                           const section_model& model, fiber_table& fibers, strip_sums& sums) {
    const std::size_t first = i;
    // The strain ratios x = strain / eps_cc and x0 = strain / eps_c0, then their powers.
    alignas(16) std::array<double, n_fibers> core_power;
    alignas(16) std::array<double, n_fibers> cover_power;

    // (1) The run and its strain ratios (no power for a curve of zero width: see
    // weighted_compression).
    for (; i < n_fibers; i += 2) {
        const double_pair y = _mm_loadu_pd(&model.strip_y[i]);
        const double_pair strain = _mm_add_pd(_mm_mul_pd(y, phi), eps0);
        if (quiet_pair(strain, c) != 3 || band_of_pair(y, c) != run_band) break;
        if constexpr ((curves & core_curve) != 0) _mm_store_pd(&core_power[i], _mm_div_pd(strain, c.eps_cc));
        if constexpr ((curves & cover_curve) != 0) _mm_store_pd(&cover_power[i], _mm_div_pd(strain, c.eps_c0));
    }
    const std::size_t end = i;

    // (2) The powers.
    if constexpr ((curves & core_curve) != 0) powers(core_power.data(), first, end, k.r);
    if constexpr ((curves & cover_curve) != 0) powers(cover_power.data(), first, end, k.r0);

    // (3) The curves, the width weighting, the states and the sums.
    strip_sums run = sums;
    for (i = first; i < end; i += 2) {
        const double_pair y = _mm_loadu_pd(&model.strip_y[i]);
        const double_pair strain = _mm_add_pd(_mm_mul_pd(y, phi), eps0);
        double_pair core_stress = _mm_setzero_pd();
        double_pair core_tangent = _mm_setzero_pd();
        double_pair cover_stress = _mm_setzero_pd();
        double_pair cover_tangent = _mm_setzero_pd();
        if constexpr ((curves & core_curve) != 0) {
            mander_curve(_mm_div_pd(strain, c.eps_cc), _mm_load_pd(&core_power[i]), c.r_minus_1, c.r,
                         c.fcc, c.r, c.esec, core_stress, core_tangent);
        }
        if constexpr ((curves & cover_curve) != 0) {
            mander_curve(_mm_div_pd(strain, c.eps_c0), _mm_load_pd(&cover_power[i]), c.r0_minus_1, c.fc,
                         c.r0, c.esec0, c.r0, cover_stress, cover_tangent);
        }
        double_pair stress;
        double_pair tangent;
        weighted_compression(curves, k, core_stress, core_tangent, cover_stress, cover_tangent,
                             stress, tangent);
        store_states(fibers[i], fibers[i + 1], both(1.0), strain, stress, tangent);
        add_pair(run, stress, y, c);
    }
    sums = run;
    return end;
}

[[gnu::noinline]] std::size_t compressed_pairs(std::size_t i, double_pair phi, double_pair eps0,
                                               const curve_pairs& c, const mander_curves& k,
                                               const section_model& model, fiber_table& fibers,
                                               strip_sums& sums) {
    const int run_band = band_of_pair(_mm_loadu_pd(&model.strip_y[i]), c);
    switch (run_band == 3 ? k.band_curves : cover_curve) {
        case cover_curve:
            return compressed_run<cover_curve>(i, run_band, phi, eps0, c, k, model, fibers, sums);
        case core_curve:
            return compressed_run<core_curve>(i, run_band, phi, eps0, c, k, model, fibers, sums);
        default:
            return compressed_run<cover_curve | core_curve>(i, run_band, phi, eps0, c, k, model,
                                                            fibers, sums);
    }
}

// The strips of an ordinary section, two at a time where both are cracked, both in tension
// on the same side of the band edge, or both in quiet compression with the same curves,
// and one at a time otherwise. Each result is formed by the operations of concrete_stress
// on the same operands; the only change of order is that the strains of a pair are formed
// before the first strip's sums, and none of the shortcuts can fault. Returns false when a
// strip needs the full law (a compressed strain outside the quiet range) or a strain is
// -inf (whose cracked strip must keep its sums, and with them the fault 0 * inf); the
// caller then evaluates the strips in the usual order instead. Nothing here reports: it
// runs with the traps held, and the caller looks at the flags.
//
// A cracked strip has stress +0 (see concrete_stress_in_section), so its force
// ((0 h) b) / 300 and moment are +0 or -0 (h, b and y finite), and n and m are never -0
// (they start at +0, and a sum is -0 only when both terms are): adding them changes
// nothing, and they are left out.
bool quiet_strips(double ref_strain, double curvature, const section_model& model,
                  const mander_curves& k, fiber_table& fibers, double& n_out, double& m_out) {
    const section_geometry& g = model.geometry;
    const curve_pairs c = pairs_of(k, g);
    strip_sums sums;
    double lowest_cracked = 0.0;
    double_pair lowest_cracked_pair = _mm_setzero_pd();

    auto one_strip = [&](std::size_t i, double strain, double y) {
        material_state& state = fibers[i];
        if (strain <= k.eps_t) {
            state = {3.0, strain, 0.0, 0.0};
            lowest_cracked = std::min(lowest_cracked, strain);
            return true;
        }
        const bool band = in_core_band(k.half_height - y, g);
        double stress;
        if (strain < 0.0) {
            stress = tension_concrete_stress(strain, band, k, state);
        } else if (quiet_compression(strain, k)) {
            stress = quiet_concrete_stress(strain, band ? k.band_curves : cover_curve, k, state);
        } else {
            return false;
        }
        add_strip(sums, stress, y, g.height, g.width);
        return true;
    };

    const double_pair phi = both(curvature);
    const double_pair eps0 = both(ref_strain);
    const double_pair zero = _mm_setzero_pd();
    std::size_t i = 0;
    while (i < n_fibers) {
        const double_pair y = _mm_loadu_pd(&model.strip_y[i]);
        const double_pair strain = _mm_add_pd(_mm_mul_pd(y, phi), eps0);
        const int cracked = _mm_movemask_pd(_mm_cmple_pd(strain, c.eps_t));
        if (cracked == 3) {
            i = cracked_pairs(i, phi, eps0, c, model, fibers, lowest_cracked_pair);
            continue;
        }
        if (cracked == 0) {
            const int band = band_of_pair(y, c);
            if (band == 0 || band == 3) {
                if (_mm_movemask_pd(_mm_cmplt_pd(strain, zero)) == 3) {
                    i = tension_pairs(i, phi, eps0, c, model, fibers, sums);
                    continue;
                }
                if (quiet_pair(strain, c) == 3) {
                    i = compressed_pairs(i, phi, eps0, c, k, model, fibers, sums);
                    continue;
                }
            }
        }
        alignas(16) double lane[2];
        alignas(16) double ordinate[2];
        _mm_store_pd(lane, strain);
        _mm_store_pd(ordinate, y);
        if (!one_strip(i, lane[0], ordinate[0]) || !one_strip(i + 1, lane[1], ordinate[1])) {
            return false;
        }
        i += 2;
    }
    lowest_cracked = std::min(lowest_cracked, std::min(_mm_cvtsd_f64(lowest_cracked_pair),
                              _mm_cvtsd_f64(_mm_unpackhi_pd(lowest_cracked_pair, lowest_cracked_pair))));
    n_out = sums.n;
    m_out = sums.m;
    return lowest_cracked != -std::numeric_limits<double>::infinity();
}

}  // namespace

section_forces section_response(double ref_strain, double curvature, const section_model& model,
                                fiber_table& fiber_states, bar_table& bar_states) {
    const section_geometry& g = model.geometry;
    const double h = g.height;
    const double b = g.width;
    double n = 0.0;
    double m = 0.0;

    // The constants of the concrete law, once for all strips (see mander_curves.hpp).
    const mander_curves curves = mander_curves_for(model.concrete, g);

    // The sums run top to bottom, strip by strip, then the bars: the order fixes the rounding.
    //
    // An ordinary section first takes its strips two at a time, with the traps held: the
    // strains of a pair are formed before the first strip's sums, which is the only change
    // of order, and no law shortcut can fault. If that raised no invalid operation, division
    // by zero or overflow, its results are those of the usual order to the last bit.
    // Otherwise (or when a strip needs the full law) the strips are evaluated again one by
    // one with the traps on, which rewrites every state and faults exactly where it always
    // did.
    bool strips_done = false;
    if (curves.ordinary && fetestexcept(trapped_faults) == 0) {
        const int enabled = fedisableexcept(FE_ALL_EXCEPT);
        const bool quiet = quiet_strips(ref_strain, curvature, model, curves, fiber_states, n, m);
        const bool raised = fetestexcept(trapped_faults) != 0;
        if (raised) feclearexcept(trapped_faults);
        if (enabled > 0) feenableexcept(enabled);
        strips_done = quiet && !raised;
        if (!strips_done) n = m = 0.0;
    }
    if (strips_done) {
    } else if (curves.ordinary) {
        for (int i = 0; i < n_fibers; ++i) {
            const double y = model.strip_y[static_cast<std::size_t>(i)];
            const double strain = y * curvature + ref_strain;
            material_state& state = fiber_states[static_cast<std::size_t>(i)];
            const double stress =
                concrete_stress_in_section(strain, curves, model.concrete, state, g, y);
            // A cracked strip (finite strain) has stress +0, so its force ((0 h) b) / 300
            // and moment are +0 or -0 (h, b and y finite), and n and m are never -0 (they
            // start at +0, and a sum is -0 only when both terms are): adding them changes
            // nothing. An infinite strain keeps the sums and so the fault 0 * inf.
            if (strain <= curves.eps_t && strain >= -std::numeric_limits<double>::max()) continue;
            // The strip force is formed once: the moment used to repeat the same operations.
            const double force = ((stress * h) * b) / n_fibers;
            n = n + force;
            m = m + force * y;
        }
    } else {
        for (int i = 0; i < n_fibers; ++i) {
            const double y = model.strip_y[static_cast<std::size_t>(i)];
            const double strain = y * curvature + ref_strain;
            const double stress = concrete_stress(strain, model.concrete,
                                                  fiber_states[static_cast<std::size_t>(i)], g, y);
            const double force = ((stress * h) * b) / n_fibers;
            n = n + force;
            m = m + force * y;
        }
    }

    // Bars are evaluated bottom row first, then the top row, then the inner rows.
    std::array<double, n_bars + 1> sigma;  // rows 1 ... n_bars; element 0 is not used
    sigma[2] = steel_stress(ref_strain - (g.depth_bottom_row - h / 2) * curvature, model.steel,
                            bar_states[1]);
    sigma[1] = steel_stress((h / 2 - g.depth_top_row) * curvature + ref_strain, model.steel,
                            bar_states[0]);
    for (int k = 3; k <= n_bars; ++k) {
        sigma[k] = steel_stress((h / 2 - bar_row_depth(g, k)) * curvature + ref_strain, model.steel,
                                bar_states[static_cast<std::size_t>(k - 1)]);
    }

    n = n + (sigma[1] * g.area_top_row + sigma[2] * g.area_bottom_row);
    m = m + (((h / 2 - g.depth_top_row) * sigma[1]) * g.area_top_row +
             ((h / 2 - g.depth_bottom_row) * sigma[2]) * g.area_bottom_row);
    for (int k = 3; k <= n_bars; ++k) {
        const double area = bar_row_area(g, k);
        n = n + area * sigma[k];
        m = m + ((h / 2 - bar_row_depth(g, k)) * area) * sigma[k];
    }
    return {m, n};
}

}  // namespace mphi
