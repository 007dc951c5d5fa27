#pragma once

#include "section/section.hpp"

namespace mphi {

// Trial and committed states: every trial evaluation restores, then responds; only the
// curve loop commits.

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
