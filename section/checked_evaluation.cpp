// The section evaluations of the solver with their faults as values. They call the
// evaluations in other files, so that every operation of those is complete before the
// flags are tested.
#include <cmath>

#include "numerics/float_faults.hpp"
#include "numerics/stepwise.hpp"
#include "section/section_response.hpp"
#include "section/section_stiffness.hpp"

namespace mphi {

section_evaluation checked_section_response(double ref_strain, double curvature,
                                            const section_model& model, fiber_table& fiber_states,
                                            bar_table& bar_states) {
    // The flag is read once here, before any work, so a request that arrives during an evaluation
    // takes effect at the next call.
    if (model.cancel != nullptr && model.cancel->load(std::memory_order_relaxed)) {
        note_fault(fault_kind::cancelled);
    }
    if (first_fault() != fault_kind::none) return {{NAN, NAN}, first_fault()};
    ++section_evaluations_of_thread;
    // The bar law compares the new strain with the stored one, and section_response overwrites
    // what is stored, so a replay needs this copy. The strips need none: their states are
    // rewritten from the strain alone.
    const bar_table bars_before = bar_states;
    section_evaluation result{section_response(ref_strain, curvature, model, fiber_states,
                                               bar_states),
                              fault_kind::none};
    // Must stay between the evaluation and the flag test, which may only see finished operations.
    results_ready(&result);
    if (!fault_flags_raised()) return result;

    // Flags left raised by the fast pass would make the next evaluation's test succeed and send it
    // into a needless replay.
    clear_fault_flags();
    bar_states = bars_before;
    const section_forces_of<stepwise> replay =
        plain_section_response<stepwise>(ref_strain, curvature, model, fiber_states, bar_states);
    result.forces = {replay.moment.value(), replay.axial.value()};
    result.fault = first_fault();
    return result;
}

// Neither reads the cancel flag nor adds to the evaluation count; a cancellation already noted
// comes back through first_fault.
axial_stiffness_evaluation checked_axial_stiffness(const section_model& model,
                                                   bool other_sums_cannot_fault,
                                                   const fiber_table& fiber_states_trial,
                                                   const bar_table& bar_states_trial) {
    if (first_fault() != fault_kind::none) return {NAN, first_fault()};
    // With true, the coupling and flexural sums are skipped and cannot raise a flag, so the caller
    // must pass true only for a model that meets stiffness_sums_cannot_fault. The bar tangents are
    // still tested on each call.
    axial_stiffness_evaluation result{
        other_sums_cannot_fault
            ? section_axial_stiffness_checked(model, fiber_states_trial, bar_states_trial)
            : section_stiffness(model.geometry, model.strip_y, fiber_states_trial,
                                bar_states_trial)
                  .k_axial,
        fault_kind::none};
    results_ready(&result);
    if (!fault_flags_raised()) return result;

    clear_fault_flags();
    // Nothing has to be restored first, because the stiffness only reads the trial tables.
    result.k_axial = section_stiffness<stepwise>(model.geometry, model.strip_y, fiber_states_trial,
                                                 bar_states_trial)
                         .k_axial.value();
    result.fault = first_fault();
    return result;
}

}  // namespace mphi
