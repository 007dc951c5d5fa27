#include "section/strip_runs.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "numerics/double_pair.hpp"
#include "numerics/power.hpp"
#include "section/strip_concrete.hpp"

namespace mphi {
namespace {

// Two strips side by side in one register: each lane takes exactly the operations of its
// own strip, so the results are those of two scalar evaluations.
double_pair both(double value) { return double_pair{value, value}; }

// The constants of mander_curves that the strip runs use, each in both lanes.
struct curve_pairs {
    double_pair et, width, height, core_width, cover_width, fibers;
    double_pair eps_cc, r, r_minus_1, fcc, esec;
    double_pair eps_c0, r0, r0_minus_1, fc, esec0;
};

curve_pairs pairs_of(const mander_curves& k, const section_geometry& g) {
    return {both(k.et),     both(k.width),     both(g.height),    both(k.core_width),
            both(k.cover_width), both(static_cast<double>(n_fibers)),
            both(k.eps_cc), both(k.r),         both(k.r_minus_1), both(k.fcc),
            both(k.esec),   both(k.eps_c0),    both(k.r0),        both(k.r0_minus_1),
            both(k.fc),     both(k.esec0)};
}

// Writes (code, strain, stress, tangent) of two neighbouring strips: lane 0 of each pair
// to the first, lane 1 to the second.
void store_states(material_state* rows, double code, double_pair strain, double_pair stress,
                  double_pair tangent) {
    rows[0].code = code;
    rows[0].strain = strain[0];
    rows[0].stress = stress[0];
    rows[0].tangent = tangent[0];
    rows[1].code = code;
    rows[1].strain = strain[1];
    rows[1].stress = stress[1];
    rows[1].tangent = tangent[1];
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

// Two neighbouring strips, the first one's sums first; y points at the first ordinate.
void add_pair(strip_sums& sums, double_pair stress, const double* y, const curve_pairs& c) {
    const double_pair force = ((stress * c.height) * c.width) / c.fibers;
    const double first = force[0];
    const double second = force[1];
    sums.n = sums.n + first;
    sums.m = sums.m + first * y[0];
    sums.n = sums.n + second;
    sums.m = sums.m + second * y[1];
}

// The strain profile of one evaluation, y phi + eps0, for one strip or two neighbours.
struct strain_profile {
    double curvature;
    double ref_strain;
    double_pair phi;
    double_pair eps0;
    const double* y;

    double at(std::size_t i) const { return y[i] * curvature + ref_strain; }
    double_pair pair_at(std::size_t i) const {
        return load_pair(y + i) * phi + eps0;
    }
};

// The kinds of strain, in rising order of strain: cracked (at or below ft/Ec), tension,
// zero (+0 or -0) and compression.
enum strain_rank { cracked_rank, tension_rank, zero_rank, compression_rank };

strain_rank rank_of(double strain, const mander_curves& k) {
    if (strain <= k.eps_t) return cracked_rank;
    if (strain < 0.0) return tension_rank;
    return strain == 0.0 ? zero_rank : compression_rank;
}

// The first strip in [low, high] for which `holds` is true, given that it is false on the
// strips before some strip and true from there on, and that the strip lies in [low, high]
// (high = n_fibers: it never holds there).
template <class predicate>
std::size_t bisect_strips(std::size_t low, std::size_t high, predicate holds) {
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (holds(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// The first strip from `first` on for which `holds` is true (as bisect_strips). The hint is
// where it is likely to be: it is tried first with its neighbour, and any hint gives the
// same strip.
template <class predicate>
std::size_t first_strip(std::size_t first, std::size_t hint, predicate holds) {
    hint = std::clamp(hint, first, std::size_t{n_fibers});
    if (hint == n_fibers) {
        if (first == n_fibers || !holds(n_fibers - 1)) return n_fibers;
        hint = n_fibers - 1;
    }
    if (holds(hint)) {
        if (hint == first || !holds(hint - 1)) return hint;
        return bisect_strips(first, hint - 1, holds);
    }
    if (hint + 1 == n_fibers || holds(hint + 1)) return hint + 1;
    return bisect_strips(hint + 2, n_fibers, holds);
}

// Where the ordinates y_i pass `ordinate`, for a hint: the strips are evenly spaced, so
// y_i is about y_0 - i s. Formed only where no step can overflow (nothing here may raise a
// flag that counts), else 0.
std::size_t strip_near_ordinate(double ordinate, const double* y) {
    constexpr std::size_t last = n_fibers - 1;
    const double spacing = (y[0] - y[last]) / last;
    if (!(std::fabs(spacing) >= 1e-9 && std::fabs(ordinate) <= 1e100)) return 0;
    const double index = std::ceil((y[0] - ordinate) / spacing);
    return static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(n_fibers)));
}

// The same for the strip where the strain y phi + eps0 passes `strain`.
std::size_t strip_near_strain(double strain, double ref_strain, double curvature, const double* y) {
    if (!(std::fabs(curvature) >= 1e-200 && std::fabs(ref_strain) <= 1e100 && std::fabs(strain) <= 1)) {
        return 0;
    }
    return strip_near_ordinate((strain - ref_strain) / curvature, y);
}

// Strips [i, end), all cracked: stress and tangent +0, and no sums (see quiet_strips).
[[gnu::noinline]] void cracked_run(std::size_t i, std::size_t end, const strain_profile& p,
                                   fiber_table& fibers) {
    const double_pair zero{};
    const double_pair phi = p.phi;
    const double_pair eps0 = p.eps0;
    const double* const y = p.y;
    auto cracked_pair = [&](std::size_t first) {
        const double_pair strain = load_pair(y + first) * phi + eps0;
        material_state* rows = &fibers[first];
        rows[0].code = state_code::cracked;
        rows[0].strain = strain[0];
        store_pair(&rows[0].stress, zero);  // stress and tangent
        rows[1].code = state_code::cracked;
        rows[1].strain = strain[1];
        store_pair(&rows[1].stress, zero);
    };
    // Eight strips a turn: most strips of a cracked section take this loop.
    for (; end - i >= 8; i += 8) {
        cracked_pair(i);
        cracked_pair(i + 2);
        cracked_pair(i + 4);
        cracked_pair(i + 6);
    }
    for (; end - i >= 2; i += 2) cracked_pair(i);
    if (i < end) fibers[i] = {state_code::cracked, p.at(i), 0.0, 0.0};
}

// Strips [i, end), all in tension (ft/Ec < strain < 0), inside the core band or all outside.
// Outside it the core term 0 * (Et strain) is -0 (Et > 0, the strain negative), which leaves
// the cover term unchanged, so it is not formed.
template <bool band>
[[gnu::noinline]] void tension_run(std::size_t i, std::size_t end, const strain_profile& p,
                                   const curve_pairs& c, const mander_curves& k,
                                   fiber_table& fibers, strip_sums& sums) {
    const double tangent = band ? k.tension_tangent_band : k.tension_tangent_outside;
    strip_sums run = sums;
    for (; end - i >= 2; i += 2) {
        const double_pair strain = p.pair_at(i);
        const double_pair es = c.et * strain;
        const double_pair stress =
            band ? (c.cover_width * es + c.core_width * es) / c.width : (c.width * es) / c.width;
        store_states(&fibers[i], state_code::tension, strain, stress, both(tangent));
        add_pair(run, stress, p.y + i, c);
    }
    if (i < end) {
        const double stress = tension_concrete_stress(p.at(i), band, k, fibers[i]);
        add_strip(run, stress, p.y[i], c.height[0], k.width);
    }
    sums = run;
}

// Strips [first, end), all in quiet compression (+0 <= strain <= the quiet limit) with the
// same curves. Taken in three steps: the strains and the strain ratios of the curves that
// carry weight, then all their powers, then the curves, states and sums in strip order.
// The powers are calls: kept together, with nothing else in flight, they do not make the
// compiler save and restore what the arithmetic keeps in registers.
template <unsigned curves>
[[gnu::noinline]] void compressed_run(std::size_t first, std::size_t end, const strain_profile& p,
                                      const curve_pairs& c, const mander_curves& k,
                                      fiber_table& fibers, strip_sums& sums) {
    constexpr bool core = (curves & core_curve) != 0;
    constexpr bool cover = (curves & cover_curve) != 0;
    // The strains, then x = strain / eps_cc and x0 = strain / eps_c0 and their powers.
    std::array<double, n_fibers> strains;
    std::array<double, n_fibers> core_power;
    std::array<double, n_fibers> cover_power;

    // (1) The strains and the strain ratios (no power for a curve of zero width: see
    // weighted_compression).
    const std::size_t pairs_end = first + ((end - first) & ~std::size_t{1});
    std::size_t i = first;
    for (; i != pairs_end; i += 2) {
        const double_pair strain = p.pair_at(i);
        store_pair(&strains[i], strain);
        if constexpr (core) store_pair(&core_power[i], strain / c.eps_cc);
        if constexpr (cover) store_pair(&cover_power[i], strain / c.eps_c0);
    }
    if (i < end) {
        strains[i] = p.at(i);
        if constexpr (core) core_power[i] = strains[i] / k.eps_cc;
        if constexpr (cover) cover_power[i] = strains[i] / k.eps_c0;
    }

    // (2) The powers: ratios in [0, 100] and exponents in (1, 32].
    if constexpr (core) power_each_bounded(std::span(&core_power[first], end - first), k.r);
    if constexpr (cover) power_each_bounded(std::span(&cover_power[first], end - first), k.r0);

    // (3) The curves, the width weighting, the states and the sums.
    strip_sums run = sums;
    for (i = first; i != pairs_end; i += 2) {
        const double_pair strain = load_pair(&strains[i]);
        double_pair core_stress{};
        double_pair core_tangent{};
        double_pair cover_stress{};
        double_pair cover_tangent{};
        if constexpr (core) {
            mander_curve(strain / c.eps_cc, load_pair(&core_power[i]), c.r_minus_1, c.r,
                         c.fcc, c.r, c.esec, core_stress, core_tangent);
        }
        if constexpr (cover) {
            mander_curve(strain / c.eps_c0, load_pair(&cover_power[i]), c.r0_minus_1,
                         c.fc, c.r0, c.esec0, c.r0, cover_stress, cover_tangent);
        }
        double_pair stress;
        double_pair tangent;
        weighted_compression(curves, c.width, c.cover_width, c.core_width, core_stress, core_tangent,
                             cover_stress, cover_tangent, stress, tangent);
        store_states(&fibers[i], state_code::compression, strain, stress, tangent);
        add_pair(run, stress, p.y + i, c);
    }
    if (i < end) {
        const double stress = quiet_compression_state(strains[i], curves, k, core ? core_power[i] : 0.0,
                                                      cover ? cover_power[i] : 0.0, fibers[i]);
        add_strip(run, stress, p.y[i], c.height[0], k.width);
    }
    sums = run;
}

void compressed_strips(std::size_t first, std::size_t end, unsigned curves, const strain_profile& p,
                       const curve_pairs& c, const mander_curves& k, fiber_table& fibers,
                       strip_sums& sums) {
    switch (curves) {
        case cover_curve: return compressed_run<cover_curve>(first, end, p, c, k, fibers, sums);
        case core_curve: return compressed_run<core_curve>(first, end, p, c, k, fibers, sums);
        default: return compressed_run<cover_curve | core_curve>(first, end, p, c, k, fibers, sums);
    }
}

}  // namespace

// The strips of an ordinary section by runs of the same kind of strain and the same side of
// the band edge, each result formed by the operations of concrete_stress on the same
// operands, and the sums in strip order. The strains y phi + eps0 never rise from top to
// bottom or never fall (the ordinates are monotonic and rounding keeps their order), and
// the depths h/2 - y are monotonic as well, so each kind of strain and the core band take
// one run of consecutive strips, whose ends are found by bisection, starting from where
// the straight-line profile puts them. Returns false when a strip needs the full law (a
// compressed strain beyond the quiet range, or -0) or the profile is not finite; the
// caller then evaluates the strips in the usual order instead. Nothing here reports: the
// caller looks at the flags (an overflow of a strain is one).
//
// A cracked strip has stress +0 (see concrete_stress_in_section), so its force
// ((0 h) b) / 300 and moment are +0 or -0 (h, b and y finite), and n and m are never -0
// (they start at +0, and a sum is -0 only when both terms are): adding them changes
// nothing, and they are left out.
bool quiet_strips(double ref_strain, double curvature, const section_model& model,
                  const mander_curves& k, fiber_table& fibers, double& n_out, double& m_out) {
    if (!std::isfinite(ref_strain) || !std::isfinite(curvature)) return false;
    const section_geometry& g = model.geometry;
    const double* y = model.strip_y.data();
    const strain_profile p{curvature, ref_strain, both(curvature), both(ref_strain), y};
    constexpr std::size_t last = n_fibers - 1;
    if (p.at(0) > k.quiet_strain_limit || p.at(last) > k.quiet_strain_limit) return false;

    // The runs of each kind of strain, top to bottom: falling strains have compression at
    // the top and cracked strips at the bottom, rising strains the other way round.
    struct kind_run {
        std::size_t end;
        strain_rank rank;
    };
    auto rank_at = [&](std::size_t i) { return rank_of(p.at(i), k); };
    auto near = [&](double strain) { return strip_near_strain(strain, ref_strain, curvature, y); };
    std::array<kind_run, 4> runs;
    if (rank_at(0) >= rank_at(last)) {
        runs[0] = {first_strip(0, near(0.0), [&](std::size_t i) { return rank_at(i) < compression_rank; }),
                   compression_rank};
        runs[1] = {first_strip(runs[0].end, runs[0].end, [&](std::size_t i) { return rank_at(i) < zero_rank; }),
                   zero_rank};
        runs[2] = {first_strip(runs[1].end, near(k.eps_t), [&](std::size_t i) { return rank_at(i) < tension_rank; }),
                   tension_rank};
        runs[3] = {n_fibers, cracked_rank};
    } else {
        runs[0] = {first_strip(0, near(k.eps_t), [&](std::size_t i) { return rank_at(i) > cracked_rank; }),
                   cracked_rank};
        runs[1] = {first_strip(runs[0].end, near(0.0), [&](std::size_t i) { return rank_at(i) > tension_rank; }),
                   tension_rank};
        runs[2] = {first_strip(runs[1].end, runs[1].end, [&](std::size_t i) { return rank_at(i) > zero_rank; }),
                   zero_rank};
        runs[3] = {n_fibers, compression_rank};
    }
    // The core band: depths d' <= z <= d, found in either direction of z (a NaN bound
    // leaves it empty, as in_core_band would).
    auto depth = [&](std::size_t i) { return k.half_height - y[i]; };
    const std::size_t near_top_row = strip_near_ordinate(k.half_height - g.depth_top_row, y);
    const std::size_t near_bottom_row = strip_near_ordinate(k.half_height - g.depth_bottom_row, y);
    std::size_t band_first;
    std::size_t band_end;
    if (depth(0) <= depth(last)) {
        band_first = first_strip(0, near_top_row, [&](std::size_t i) { return g.depth_top_row <= depth(i); });
        band_end = first_strip(band_first, near_bottom_row,
                               [&](std::size_t i) { return !(depth(i) <= g.depth_bottom_row); });
    } else {
        band_first = first_strip(0, near_bottom_row, [&](std::size_t i) { return depth(i) <= g.depth_bottom_row; });
        band_end = first_strip(band_first, near_top_row, [&](std::size_t i) { return !(g.depth_top_row <= depth(i)); });
    }

    const curve_pairs c = pairs_of(k, g);
    strip_sums sums;
    // Strips [first, end) of one kind, all inside the band or all outside it.
    auto take = [&](std::size_t first, std::size_t end, strain_rank rank, bool band) {
        switch (rank) {
            case cracked_rank: cracked_run(first, end, p, fibers); break;
            case tension_rank:
                if (band) {
                    tension_run<true>(first, end, p, c, k, fibers, sums);
                } else {
                    tension_run<false>(first, end, p, c, k, fibers, sums);
                }
                break;
            case zero_rank:
                // With eps0 other than -0 every zero strain is +0 (y phi + eps0 is -0 only
                // when both terms are), whose powers are +0 like those of any quiet strain.
                if (!(ref_strain == 0.0 && std::signbit(ref_strain))) {
                    compressed_strips(first, end, band ? k.band_curves : cover_curve, p, c, k, fibers, sums);
                    break;
                }
                for (std::size_t i = first; i < end; ++i) {
                    const double strain = p.at(i);
                    if (std::signbit(strain)) return false;  // -0: a power of -0 may keep its sign
                    const double stress =
                        quiet_concrete_stress(strain, band ? k.band_curves : cover_curve, k, fibers[i]);
                    add_strip(sums, stress, y[i], g.height, g.width);
                }
                break;
            case compression_rank:
                compressed_strips(first, end, band ? k.band_curves : cover_curve, p, c, k, fibers, sums);
                break;
        }
        return true;
    };
    std::size_t first = 0;
    for (const kind_run& run : runs) {
        if (run.end == first) continue;
        const std::size_t into_band = std::clamp(band_first, first, run.end);
        const std::size_t out_of_band = std::clamp(band_end, into_band, run.end);
        if ((first != into_band && !take(first, into_band, run.rank, false)) ||
            (into_band != out_of_band && !take(into_band, out_of_band, run.rank, true)) ||
            (out_of_band != run.end && !take(out_of_band, run.end, run.rank, false))) {
            return false;
        }
        first = run.end;
    }
    n_out = sums.n;
    m_out = sums.m;
    return true;
}

}  // namespace mphi
