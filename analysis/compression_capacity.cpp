#include <algorithm>
#include <cmath>

#include "analysis/fault_error.hpp"
#include "analysis/model_setup.hpp"
#include "mphi/mphi.hpp"
#include "numerics/float_faults.hpp"
#include "section/section_response.hpp"

namespace mphi {

compression_capacity_result compression_capacity(const section_input& section) {
    const analysis_scope scope;
    setup_outcome outcome = set_up_model(section);
    if (outcome.error) return {0, 0, outcome.error};
    model_setup& setup = outcome.setup;
    const concrete_props& concrete = setup.model.concrete;

    // The laws never read the states they write: one pair of tables serves every strain.
    state_tables& tables = setup.tables;
    auto force_at = [&](double strain) {
        return checked_section_response(strain, 0.0, setup.model, tables.fiber_states_trial,
                                        tables.bar_states_trial)
            .forces.axial;
    };

    // The concrete law holds the confined peak strain in single precision, which may lie a
    // little above this double: the scan reaches 1 % beyond the largest peak.
    const double confined_peak = ((concrete.confinement_ratio - 1) * 5 + 1) * concrete.peak_strain;
    const double top_strain =
        1.01 * std::max({concrete.peak_strain, confined_peak, setup.model.steel.yield_strain});

    double best_strain = 0;
    double best_force = force_at(0.0);
    auto consider = [&](double strain, double force) {
        if (force > best_force) {
            best_force = force;
            best_strain = strain;
        }
    };
    const double step = top_strain / compression_scan_steps;
    int best_step = 0;
    for (int i = 1; i <= compression_scan_steps; ++i) {
        const double strain = step * i;
        const double force = force_at(strain);
        if (force > best_force) best_step = i;
        consider(strain, force);
    }

    // Golden section over the neighbouring steps of the best one.
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double low = step * std::max(best_step - 1, 0);
    double high = step * std::min(best_step + 1, compression_scan_steps);
    double left = high - ratio * (high - low);
    double right = low + ratio * (high - low);
    double left_force = force_at(left);
    double right_force = force_at(right);
    consider(left, left_force);
    consider(right, right_force);
    for (int i = 0; i < compression_refinements; ++i) {
        if (left_force >= right_force) {
            high = right;
            right = left;
            right_force = left_force;
            left = high - ratio * (high - low);
            left_force = force_at(left);
            consider(left, left_force);
        } else {
            low = left;
            left = right;
            left_force = right_force;
            right = low + ratio * (high - low);
            right_force = force_at(right);
            consider(right, right_force);
        }
    }

    if (first_fault() != fault_kind::none) return {0, 0, fault_error(first_fault())};
    return {best_force / 1000, best_strain, std::nullopt};
}

}  // namespace mphi
