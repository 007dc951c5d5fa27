#include "section/section_stiffness.hpp"

#include <cmath>

#include "materials/concrete_constants.hpp"
#include "numerics/double_pair.hpp"
#include "numerics/power.hpp"
#include "numerics/stepwise.hpp"

namespace mphi {

template <class number>
section_stiffness_matrix_of<number> section_stiffness(const section_geometry& g,
                                                      const strip_ordinates& strip_y,
                                                      const fiber_table& fiber_states_trial,
                                                      const bar_table& bar_states_trial) {
    const number h = g.height;
    const number b = g.width;
    auto strip_term = [&](int i) {
        const number tangent = fiber_states_trial[static_cast<std::size_t>(i)].tangent;
        return ((tangent * h) * b) / n_fibers;
    };
    auto bar_tangent = [&](int row) {
        return number(bar_states_trial[static_cast<std::size_t>(row - 1)].tangent);
    };
    auto arm = [&](int row) { return h / 2 - bar_row_depth(g, row); };
    auto y = [&](int i) { return number(strip_y[static_cast<std::size_t>(i)]); };

    // Each sum takes the strips top to bottom, then bar rows 1 (top), 2 (bottom), 3 ... 10.
    number k_axial = 0.0;
    for (int i = 0; i < n_fibers; ++i) k_axial = k_axial + strip_term(i);
    for (int row = 1; row <= n_bars; ++row) {
        k_axial = k_axial + bar_tangent(row) * bar_row_area(g, row);
    }

    number k_flexural = 0.0;
    for (int i = 0; i < n_fibers; ++i) {
        const number term = strip_term(i);
        k_flexural = k_flexural + term * power(y(i), number(2.0));
    }
    for (int row = 1; row <= n_bars; ++row) {
        const number arm_squared = power(arm(row), number(2.0));
        k_flexural = k_flexural + arm_squared * bar_tangent(row) * bar_row_area(g, row);
    }

    number k_coupling = 0.0;
    for (int i = 0; i < n_fibers; ++i) {
        const number term = strip_term(i);
        k_coupling = k_coupling + term * y(i);
    }
    for (int row = 1; row <= n_bars; ++row) {
        const number row_arm = arm(row);
        k_coupling = k_coupling + row_arm * bar_tangent(row) * bar_row_area(g, row);
    }

    return {k_axial, k_coupling, k_flexural};
}

template section_stiffness_matrix_of<double> section_stiffness<double>(const section_geometry&,
                                                                       const strip_ordinates&,
                                                                       const fiber_table&,
                                                                       const bar_table&);
template section_stiffness_matrix_of<stepwise> section_stiffness<stepwise>(
    const section_geometry&, const strip_ordinates&, const fiber_table&, const bar_table&);

double section_axial_stiffness(const section_geometry& g, const fiber_table& fiber_states_trial,
                               const bar_table& bar_states_trial) {
    const double h = g.height;
    const double b = g.width;
    // The strip terms ((E h) b) / 300 two at a time (each lane the operations of its own
    // strip), added one by one in strip order. Where the solver uses this (see
    // stiffness_sums_cannot_fault) the terms are below 1e75: nothing here can fault.
    const double_pair h_pair{h, h};
    const double_pair b_pair{b, b};
    const double strips = n_fibers;
    const double_pair fibers{strips, strips};
    double k_axial = 0.0;
    auto add_pair = [&](std::size_t i) {
        const double_pair tangent{fiber_states_trial[i].tangent, fiber_states_trial[i + 1].tangent};
        const double_pair term = ((tangent * h_pair) * b_pair) / fibers;
        k_axial = k_axial + term[0];
        k_axial = k_axial + term[1];
    };
    static_assert(n_fibers % 4 == 0);
    for (std::size_t i = 0; i < n_fibers; i += 4) {
        add_pair(i);
        add_pair(i + 2);
    }
    for (int row = 1; row <= n_bars; ++row) {
        k_axial = k_axial + bar_states_trial[static_cast<std::size_t>(row - 1)].tangent * bar_row_area(g, row);
    }
    return k_axial;
}

namespace {

bool within(double v, double bound) { return std::islessequal(std::fabs(v), bound); }

}  // namespace

// The bound on the strip tangents: in an ordinary section every Mander tangent is at most
// r Esec / (r - 1) <= 32 * 1e24 / 2.2e-16, about 1.5e41, in magnitude (before the peak,
// largest at zero strain) or r Esec beyond it; the width weighting multiplies that by at
// most (b + 4|c|) / b <= 4e13, and tension tangents are smaller. So each strip term
// c_i = E_i h b / 300 is below 1e75, c_i y_i^2 below 1e275 and the sums of 300 such terms,
// or of the bar terms (arm^2 tangent area below 1e150), stay far from the double range;
// nor can y^2 or arm^2 overflow.
bool stiffness_sums_cannot_fault(const section_model& model) {
    const section_geometry& g = model.geometry;
    // The bound on the tangents is that of the plain concrete law.
    if (model.beyond_yield != nullptr) return false;
    if (!mander_curves_for(model.concrete, g.width, g.side_cover, g.height).ordinary) return false;
    // The ordinates are monotonic: the end strips have the largest magnitudes.
    if (!within(model.strip_y.front(), 1e100) || !within(model.strip_y.back(), 1e100)) return false;
    for (int row = 1; row <= n_bars; ++row) {
        if (!within(bar_row_depth(model.geometry, row), 1e30) ||
            !within(bar_row_area(model.geometry, row), 1e30)) {
            return false;
        }
    }
    return true;
}

double section_axial_stiffness_checked(const section_model& model,
                                       const fiber_table& fiber_states_trial,
                                       const bar_table& bar_states_trial) {
    for (const material_state& bar : bar_states_trial) {
        if (!within(bar.tangent, 1e30)) {
            return section_stiffness(model.geometry, model.strip_y, fiber_states_trial,
                                     bar_states_trial)
                .k_axial;
        }
    }
    return section_axial_stiffness(model.geometry, fiber_states_trial, bar_states_trial);
}

}  // namespace mphi
