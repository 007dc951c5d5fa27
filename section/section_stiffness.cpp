#include "section/section_stiffness.hpp"

#include "fileio/float_environment.hpp"

namespace mphi {

section_stiffness_matrix section_stiffness(const section_geometry& g,
                                           const strip_ordinates& strip_y,
                                           const fiber_table& fiber_states_trial,
                                           const bar_table& bar_states_trial) {
    const double h = g.height;
    const double b = g.width;
    auto strip_term = [&](int i) {
        return ((fiber_states_trial[static_cast<std::size_t>(i)].tangent * h) * b) / n_fibers;
    };
    auto bar_tangent = [&](int row) {
        return bar_states_trial[static_cast<std::size_t>(row - 1)].tangent;
    };
    auto arm = [&](int row) { return h / 2 - bar_row_depth(g, row); };

    // Each sum takes the strips top to bottom, then bar rows 1 (top), 2 (bottom), 3 ... 10.
    double k_axial = 0.0;
    for (int i = 0; i < n_fibers; ++i) k_axial = k_axial + strip_term(i);
    for (int row = 1; row <= n_bars; ++row) {
        k_axial = k_axial + bar_tangent(row) * bar_row_area(g, row);
    }

    double k_flexural = 0.0;
    for (int i = 0; i < n_fibers; ++i) {
        k_flexural = k_flexural + strip_term(i) * power(strip_y[static_cast<std::size_t>(i)], 2.0);
    }
    for (int row = 1; row <= n_bars; ++row) {
        k_flexural = k_flexural + power(arm(row), 2.0) * bar_tangent(row) * bar_row_area(g, row);
    }

    double k_coupling = 0.0;
    for (int i = 0; i < n_fibers; ++i) {
        k_coupling = k_coupling + strip_term(i) * strip_y[static_cast<std::size_t>(i)];
    }
    for (int row = 1; row <= n_bars; ++row) {
        k_coupling = k_coupling + arm(row) * bar_tangent(row) * bar_row_area(g, row);
    }

    return {k_axial, k_coupling, k_flexural};
}

}  // namespace mphi
