#include "section/state_tables.hpp"

namespace mphi {

// Row by row, kept from becoming a call of memcpy: for a block this large the C library's
// copy uses a string instruction whose byte steps valgrind counts one by one, and the
// profile of bench/run-profile.sh then no longer shows the evaluations. The plain
// assignment takes no longer, but puts the beam's profile ratio at 1.52 against 1.49.
[[gnu::optimize("no-tree-loop-distribute-patterns")]] void copy_states(
    const bar_table& bar_source, bar_table& bar_target, const fiber_table& fiber_source,
    fiber_table& fiber_target) {
    bar_target = bar_source;
    for (std::size_t i = 0; i < n_fibers; ++i) fiber_target[i] = fiber_source[i];
}

}  // namespace mphi
