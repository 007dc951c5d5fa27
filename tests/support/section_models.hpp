#pragma once

#include <initializer_list>

#include "tests/support/setup_of_values.hpp"
#include "section/discretisation.hpp"
#include "section/state_tables.hpp"
#include "section/section_response.hpp"
#include "section/section_stiffness.hpp"

namespace mphi::testing {

// A section set up from an input list, as the program sets it up: fc and K, fy, b x h,
// bottom, top and side cover, then the listed row areas from the bottom row up.
inline model_setup section_from(double fc, double k, double fy, double b, double h,
                                double bottom_cover, double top_cover, double side_cover,
                                std::initializer_list<double> row_areas) {
    input_values input;
    const double head[] = {0, fc, k, fy, b, h, bottom_cover, top_cover, side_cover,
                           static_cast<double>(row_areas.size())};
    std::size_t i = 0;
    for (double v : head) {
        input.values[i] = v;
        input.records[i] = static_cast<long>(i + 1);
        ++i;
    }
    for (double a : row_areas) {
        input.values[i] = a;
        input.records[i] = static_cast<long>(i + 1);
        ++i;
    }
    return setup_of_values(input);
}

// The 300 x 500 beam: fc 30, K 1.2, fy 413.7, covers 40, side cover 35, 942.5 mm² at the
// bottom and 402.1 mm² at the top.
inline model_setup beam_300x500(std::initializer_list<double> row_areas = {942.5, 402.1}) {
    return section_from(30, 1.2, 413.7, 300, 500, 40, 40, 35, row_areas);
}

// One trial evaluation as the solver makes it: restore, then respond on the trial tables.
inline section_forces trial_response(model_setup& s, double ref_strain, double curvature) {
    restore_trial_states(s.tables);
    return section_response(ref_strain, curvature, s.model, s.tables.fiber_states_trial,
                            s.tables.bar_states_trial);
}

inline section_stiffness_matrix trial_stiffness(const model_setup& s) {
    return section_stiffness(s.model.geometry, s.model.strip_y, s.tables.fiber_states_trial,
                             s.tables.bar_states_trial);
}

}  // namespace mphi::testing
