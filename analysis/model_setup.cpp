#include "analysis/model_setup.hpp"

#include <span>

#include "analysis/fault_error.hpp"
#include "materials/properties.hpp"
#include "numerics/float_faults.hpp"
#include "numerics/stepwise.hpp"
#include "section/discretisation.hpp"

namespace mphi {

setup_outcome set_up_model(const section_input& section) {
    setup_outcome outcome{};
    model_setup& setup = outcome.setup;
    auto stopped = [&] {
        if (first_fault() == fault_kind::none) return false;
        outcome.error = fault_error(first_fault());
        return true;
    };

    setup.axial_load = checked(section.axial_load * 1000);
    setup.model.concrete = make_concrete_props(section.fc, section.confinement);
    setup.tables.fiber_states_committed = initial_fiber_states(setup.model.concrete);
    setup.model.steel = make_steel_props(section.fy);
    setup.tables.bar_states_committed = initial_bar_states(setup.model.steel);

    // The bottom cover is held in single precision before it gives the depth d.
    section_geometry& g = setup.model.geometry;
    g.width = section.width;
    g.height = section.height;
    g.depth_bottom_row = checked(section.height - to_single(stepwise(section.cover_bottom)).value());
    g.depth_top_row = section.cover_top;
    g.side_cover = section.cover_side;
    if (stopped()) return outcome;

    const std::size_t rows = section.bar_areas.size();
    if (!section.bar_row_count_problem.empty() || rows < 1 || rows > 10) {
        const std::string problem = !section.bar_row_count_problem.empty()
                                        ? section.bar_row_count_problem
                                        : "the number of bar rows is " + std::to_string(rows) +
                                              "; it must be 1 to 10";
        outcome.error = analysis_error{'F', 6601, "READ", {}, problem};
        return outcome;
    }
    place_bar_rows(g, std::span<const double>(section.bar_areas));
    setup.model.strip_y = strip_y_for_height(g.height);
    stopped();
    return outcome;
}

}  // namespace mphi
