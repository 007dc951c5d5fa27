// Sections built exactly as the program builds them from its input list, and the checks
// that the solver and the searches share: the committed tables are left alone, and the
// trial tables hold the state of the point handed back.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "analysis/analysis_sequence.hpp"
#include "tests/support/setup_of_values.hpp"
#include "fileio/text_file.hpp"
#include "section/discretisation.hpp"
#include "section/state_tables.hpp"
#include "section/section_response.hpp"

namespace mphi::solution_testing {

// The tolerance every caller hands to the solver: 1e-5 as a single-precision literal.
inline constexpr double single_tolerance = static_cast<double>(1e-5f);

// The input list by position: load (kN), fc, K, fy, b, h, bottom cover, top cover, side
// cover, number of rows, row areas from the bottom row up.
inline model_setup section_from_input(std::initializer_list<double> values) {
    input_values input;
    std::size_t i = 0;
    for (double v : values) input.values[i++] = v;
    return setup_of_values(input);
}

inline bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline bool same_state(const material_state& a, const material_state& b) {
    return same_bits(a.code, b.code) && same_bits(a.strain, b.strain) &&
           same_bits(a.stress, b.stress) && same_bits(a.tangent, b.tangent);
}

// Which rows differ to the last bit, for a failure message; empty when none.
template <class table>
std::string differing_rows(const table& a, const table& b) {
    std::string rows;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (same_state(a[i], b[i])) continue;
        rows += ' ';
        rows += std::to_string(i + 1);
    }
    return rows;
}

inline void expect_committed_unchanged(const state_tables& before, const state_tables& after) {
    EXPECT_EQ(differing_rows(before.fiber_states_committed, after.fiber_states_committed), "")
        << "committed strips changed";
    EXPECT_EQ(differing_rows(before.bar_states_committed, after.bar_states_committed), "")
        << "committed bar rows changed";
}

// Restores and evaluates (ref_strain, curvature) once more on a copy: the trial tables left
// behind must be those of this evaluation, to the last bit. Returns its forces, which the
// caller compares with what it was handed.
inline section_forces expect_trial_state_of(double ref_strain, double curvature,
                                            const section_model& model,
                                            const state_tables& tables) {
    state_tables again = tables;
    restore_trial_states(again);
    const section_forces forces = section_response(ref_strain, curvature, model,
                                                   again.fiber_states_trial,
                                                   again.bar_states_trial);
    EXPECT_EQ(differing_rows(tables.fiber_states_trial, again.fiber_states_trial), "")
        << "trial strips are not those of the returned point";
    EXPECT_EQ(differing_rows(tables.bar_states_trial, again.bar_states_trial), "")
        << "trial bar rows are not those of the returned point";
    return forces;
}

}  // namespace mphi::solution_testing
