#pragma once

#include <span>

#include "section/section.hpp"

namespace mphi {

// Ordinates of the strip centres, strip 1 at the top: y_i = h/2 - ((i - 1) + 0.5) (h/300).
strip_ordinates strip_y_for_height(double height);

// Places the listed row areas A_1 ... A_m (1 <= m <= 10): A_1 is the bottom row, A_m the
// top row, A_2 ... A_(m-1) become bar rows 3 ... m+1, spaced evenly from the top row down.
// The depths d and d' must already be in the geometry.
void place_bar_rows(section_geometry& geometry, std::span<const double> row_areas);

// Committed tables at set-up: no strain, no stress, the initial moduli as tangents.
fiber_table initial_fiber_states(const concrete_props& concrete);
bar_table initial_bar_states(const steel_props& steel);

// Copies every bar row, then every strip, from the sources over the targets.
void copy_states(const bar_table& bar_source, bar_table& bar_target,
                 const fiber_table& fiber_source, fiber_table& fiber_target);

// Restore: the trial tables start again from the accepted history.
inline void restore_trial_states(state_tables& t) {
    copy_states(t.bar_states_committed, t.bar_states_trial, t.fiber_states_committed,
                t.fiber_states_trial);
}

// The restore before a section evaluation. section_response rewrites the state of every
// strip from its strain alone, so the trial strip table ends each evaluation the same
// whether or not the committed strips were copied over it first; only the bar rows, whose
// law compares the new strain with the stored one, need the accepted history back.
inline void restore_trial_bar_states(state_tables& t) {
    t.bar_states_trial = t.bar_states_committed;
}

// Commit: the trial states become the accepted history.
inline void commit_trial_states(state_tables& t) {
    copy_states(t.bar_states_trial, t.bar_states_committed, t.fiber_states_trial,
                t.fiber_states_committed);
}

}  // namespace mphi
