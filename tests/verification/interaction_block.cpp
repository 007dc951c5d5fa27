/*
 * Recomputes first-yield states by hand at three axial loads and pairs them with the interaction
 * diagram's entries. The diagram supplies the loads and says whether steel or concrete governs;
 * that choice fixes how the top strain depends on the neutral axis depth c. Bisection then finds
 * the c that carries the load, and moment and curvature follow from it.
 */
#include "verification/interaction_block.hpp"

#include <algorithm>
#include <cmath>

#include "analysis/model_setup.hpp"
#include "mphi/interaction.hpp"
#include "numerics/float_faults.hpp"
#include "verification/section_theory.hpp"

namespace mphi::verification {
namespace {

const mphi::section_input block_column{0, 40, 1.0, 460, 450, 450, 45, 45, 30,
                                       {1257, 628, 628, 1257}};

struct block_state {
    double c, moment, curvature;
};

// The block at load n (N) with the top strain as a function of c.
template <class top_strain_of>
block_state block_at(const section_model& m, double n, double c_high, const top_strain_of& top) {
    const section_geometry& g = m.geometry;
    const double b = g.width;
    const double h = g.height;
    const double fc = m.concrete.strength;
    const double eps_c0 = 0.002;
    const std::vector<bar_row> bars = steel_rows(g);
    auto steel = [&](double e) {
        const double fy = m.steel.yield_strength;
        return std::clamp(e * m.steel.modulus, -fy, fy);
    };
    auto resultants = [&](double c, double& moment) {
        const double e_top = top(c);
        const double eta = e_top / eps_c0;
        // At eta = 0.5 the force ratio is 0.4167 and the arm ratio 0.65, so beta1 = 0.7 and alpha1
        // = 0.595.
        const double force_ratio = eta - eta * eta / 3;                   // α1 β1
        const double arm_ratio = (2 * eta / 3 - eta * eta / 4) / force_ratio;  // from the neutral axis
        const double beta1 = 2 * (1 - arm_ratio);
        const double alpha1 = force_ratio / beta1;
        // Once the rectangle fills the height, its arm about mid-height is zero and only the bars
        // add moment.
        const double a = std::min(beta1 * c, h);
        const double concrete = alpha1 * fc * b * a;
        double axial = concrete;
        moment = concrete * (h / 2 - a / 2);
        for (const bar_row& r : bars) {
            const double depth = h / 2 - r.y;
            // Strain is linear from e_top at the top face to zero at depth c, so rows deeper than
            // c come out negative, in tension.
            const double f = r.area * steel(e_top * (c - depth) / c);
            axial += f;
            moment += f * r.y;
        }
        return axial;
    };
    double lo = 1e-6, hi = c_high, moment = 0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (resultants(mid, moment) > n ? hi : lo) = mid;
    }
    const double c = 0.5 * (lo + hi);
    // The moment left by the loop belongs to the last trial depth, so it is evaluated again at the
    // final c.
    resultants(c, moment);
    return {c, moment, top(c) / c};
}

}  // namespace

std::vector<interaction_block_row> interaction_block_rows() {
    const interaction_diagram d = interaction(block_column);
    model_setup s;
    {
        const analysis_scope scope;
        s = set_up_model(block_column).setup;
    }
    const section_model& m = s.model;
    const double dd = m.geometry.depth_bottom_row;
    const double eps_y = m.steel.yield_strain;

    const double balanced = d.positive.points.balanced_first_yield.axial_load;
    // The grid load nearest half of N0.
    const interaction_entry* half = &d.positive.entries.front();
    // The strict comparison keeps the earlier entry on a tie. The pointer refers into d, which
    // must outlive it.
    for (const interaction_entry& e : d.positive.entries)
        if (std::fabs(e.axial_load - 0.5 * d.compression_capacity) <
            std::fabs(half->axial_load - 0.5 * d.compression_capacity))
            half = &e;
    std::vector<interaction_block_row> rows;
    for (const auto& [name, load] : {std::pair<std::string, double>{"N = 0", 0.0},
                                     {"first-yield balanced", balanced},
                                     {"≈ 0.5 N0", half->axial_load}}) {
        // Exact equality is enough for the balanced and half-capacity loads because they are
        // copied from the diagram, not recomputed. A load without an entry, or without a governing
        // limit, yields no row.
        const interaction_entry* e = nullptr;
        for (const interaction_entry& x : d.positive.entries)
            if (x.axial_load == load) e = &x;
        if (e == nullptr || !e->first_yield_governs) continue;
        const bool steel = *e->first_yield_governs == yield_limit::bottom_bars_yield;
        // For steel, the top strain keeps the bottom row at yield: c = dd / 2 gives a top strain
        // of eps_y, and it grows without limit as c nears dd, hence that upper end. For concrete
        // the top strain is fixed, and c may reach 20 heights, where the bottom face still has 95
        // % of the top strain, so nearly uniform compression is covered.
        const block_state b =
            steel ? block_at(m, load * 1000, dd, [&](double c) { return eps_y * c / (dd - c); })
                  : block_at(m, load * 1000, 20 * m.geometry.height,
                             [](double) { return 0.002; });
        rows.push_back({name, load, steel ? "steel" : "concrete", b.c, b.moment, b.curvature,
                        e->first_yield_moment, e->first_yield_curvature});
    }
    return rows;
}

}  // namespace mphi::verification
