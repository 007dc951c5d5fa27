#include "section/state_tables.hpp"

#include "numerics/double_pair.hpp"

namespace mphi {

// Row by row: for a block this large the C library's copy uses a string instruction
// whose byte steps valgrind counts one by one, which hides the evaluations in a profile;
// the row copies, two 16-byte halves a state, take no longer.
[[gnu::optimize("no-tree-loop-distribute-patterns")]] void copy_states(
    const bar_table& bar_source, bar_table& bar_target, const fiber_table& fiber_source,
    fiber_table& fiber_target) {
    bar_target = bar_source;
    auto copy_state = [&](std::size_t i) {
        const double_pair first_half = load_pair(&fiber_source[i].code);  // code and strain
        const double_pair second_half = load_pair(&fiber_source[i].stress);  // stress and tangent
        store_pair(&fiber_target[i].code, first_half);
        store_pair(&fiber_target[i].stress, second_half);
    };
    static_assert(n_fibers % 2 == 0);
    for (std::size_t i = 0; i < n_fibers; i += 2) {
        copy_state(i);
        copy_state(i + 1);
    }
}

}  // namespace mphi
