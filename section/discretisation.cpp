/*
 * Turns the section's height, row areas and materials into the strip ordinates, bar rows and
 * starting states that the evaluations read. The ordinates and the bar depths take different
 * routes to a fault: the first are replayed in stepwise form after a flag, the second pass each
 * operation through checked.
 */
#include "section/discretisation.hpp"

#include "numerics/float_faults.hpp"
#include "numerics/stepwise.hpp"

namespace mphi {

namespace {

template <class number>
strip_ordinates strip_y_for(number height) {
    strip_ordinates y{};
    const number half = height / 2;
    const number strip_depth = height / n_fibers;
    for (int i = 1; i <= n_fibers; ++i) {
        // For a height of 600 the strips are 2 deep: strip 1 lies at 300 - 1 = 299, strip 300 at
        // 300 - 599 = -299.
        const number offset = number((i - 1) + 0.5) * strip_depth;
        y[static_cast<std::size_t>(i - 1)] = value_of(half - offset);
    }
    return y;
}

}  // namespace

// Formed plainly; only where that raised a flag again step by step, to name the fault.
strip_ordinates strip_y_for_height(double height) {
    strip_ordinates y = strip_y_for(height);
    results_ready(&y);
    // After an earlier fault the replay is skipped and the flags stay as they are.
    if (first_fault() == fault_kind::none && fault_flags_raised()) {
        clear_fault_flags();
        y = strip_y_for(stepwise(height));
    }
    return y;
}

void place_bar_rows(section_geometry& geometry, std::span<const double> row_areas) {
    const int m = static_cast<int>(row_areas.size());
    const double d = geometry.depth_bottom_row;
    const double d_top = geometry.depth_top_row;
    geometry.area_bottom_row = row_areas.front();
    geometry.area_top_row = row_areas.back();
    geometry.inner_rows.fill({0.0, 0.0});
    for (int j = 2; j <= m - 1; ++j) {
        inner_row& row = geometry.inner_rows[static_cast<std::size_t>(j - 2)];
        row.area = row_areas[static_cast<std::size_t>(j - 1)];
        // With d = 350, d_top = 50 and m = 4, rows j = 2 and 3 get 50 + 300/3 = 150 and 50 + 600/3
        // = 250. The loop runs only for m of 3 or more, so m - 1 is never zero.
        const double spread = checked((j - 1) * checked(d - d_top));
        row.depth = checked(d_top + checked(spread / (m - 1)));
    }
}

fiber_table initial_fiber_states(const concrete_props& concrete) {
    fiber_table table;
    table.fill({state_code::not_evaluated, 0.0, 0.0, concrete.modulus});
    return table;
}

bar_table initial_bar_states(const steel_props& steel) {
    bar_table table;
    // Unused rows get the modulus too; their zero area keeps them out of the sums.
    table.fill({state_code::not_evaluated, 0.0, 0.0, steel.modulus});
    return table;
}

}  // namespace mphi
