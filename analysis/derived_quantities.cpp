/*
 * Collects the quantities that follow from a section before any curve is solved: capacities,
 * material values, second moments and reference loads. They are filled in stages, from those that
 * need only the input to those that need a valid set-up, and a failure returns what has been
 * filled so far together with its error.
 */
#include "analysis/analysis_sequence.hpp"
#include "analysis/compression_capacity.hpp"
#include "analysis/fault_error.hpp"
#include "analysis/model_setup.hpp"
#include "mphi/mphi.hpp"
#include "numerics/float_faults.hpp"

namespace mphi {

derived_quantities derived_quantities_of(const section_input& section,
                                         const material_settings& materials,
                                         confinement_source origin) {
    const analysis_scope scope;
    derived_quantities q;
    q.confinement_ratio = section.confinement;
    q.confinement_origin = origin;
    // Nothing is formed from a field that holds NaN or an infinity.
    if ((q.error = non_finite_field(section))) return q;
    q.squash_load = squash_load(section);
    q.tension_capacity = tension_capacity(section);

    setup_outcome outcome = set_up_model(section, materials);
    const section_model& model = outcome.setup.model;
    // A refused setting returns before the material values are copied; with another set-up error
    // they are still reported, and the return follows further down.
    if (outcome.error && outcome.error->code == error_code::setting_refused) {
        q.error = outcome.error;
        return q;
    }
    const concrete_props& concrete = model.concrete;
    const steel_props& steel = model.steel;
    q.concrete_modulus = concrete.modulus;
    // The model holds tension as negative, so the sign is turned for the report.
    q.tensile_strength = -concrete.tensile_strength;
    q.tension = concrete.tension;
    q.steel_modulus = steel.modulus;
    q.modular_ratio = steel.modulus / concrete.modulus;
    q.yield_strength = steel.yield_strength;
    q.yield_strain = steel.yield_strain;
    q.peak_strain = concrete.peak_strain;
    if (outcome.error) {
        q.error = outcome.error;
        return q;
    }

    const section_geometry& g = model.geometry;
    const double h = g.height;
    q.gross_second_moment = g.width * (h * h * h) / 12;
    q.transformed_second_moment = q.gross_second_moment;
    for (int row = 1; row <= n_bars; ++row) {
        const double y = h / 2 - bar_row_depth(g, row);
        // A row adds its area times the modular ratio times the square of its distance from
        // mid-height: 1000 mm2 at 200 mm with a ratio of 8 adds 3.2e8 mm4.
        q.transformed_second_moment += q.modular_ratio * bar_row_area(g, row) * (y * y);
    }

    // The capacity scan starts from the set-up's states, which the reference profiles move on.
    const model_setup initial = outcome.setup;
    const load_classification load =
        classify_load(outcome.setup.axial_load, model, outcome.setup.tables);
    if (first_fault() != fault_kind::none) {
        q.error = fault_error(first_fault());
        return q;
    }
    // The classification works in newtons, the reported loads are in kN.
    q.balanced_load = load.balanced_force / 1000;
    q.crack_limit_load = load.crack_limit_force / 1000;
    q.compression_capacity = compression_capacity_point(initial).axial_load;
    if (first_fault() != fault_kind::none) {
        q.error = fault_error(first_fault());
        return q;
    }
    return q;
}

}  // namespace mphi
