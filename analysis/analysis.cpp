#include "analysis/analysis_sequence.hpp"
#include "analysis/compression_capacity.hpp"
#include "analysis/model_setup.hpp"
#include "mphi/mphi.hpp"
#include "numerics/float_faults.hpp"

#include <cstdio>
#include <string>

namespace mphi {
namespace {

std::string kilonewtons(double kn) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", kn);
    return text;
}

// A search that cannot balance a load beyond what the section carries says so, with the
// capacity: the message gains the reason before its parenthesis (the search's details).
void insert_reason(analysis_error& error, const std::string& reason) {
    const std::size_t details = error.message.find(" (");
    error.message.insert(details == std::string::npos ? error.message.size() : details, reason);
}

// The compression side is the model's own capacity (the largest force at a uniform strain
// under the same laws and settings), formed from a fresh set-up: the analysis has moved the
// committed states on. Any fault of that scan is forgotten, and then no reason is given.
void name_the_capacity(const section_input& section, const material_settings& materials,
                       analysis_error& error) {
    if (error.code != error_code::no_equilibrium) return;
    const double tension = tension_capacity(section);
    if (section.axial_load < -tension) {
        insert_reason(error, ": the tension of " + kilonewtons(-section.axial_load) +
                                 " kN is beyond what all the steel carries at yield, fy As = " +
                                 kilonewtons(tension) + " kN");
        return;
    }
    if (!(section.axial_load > 0) || first_fault() != fault_kind::none) return;
    const setup_outcome fresh = set_up_model(section, materials);
    if (fresh.error) return;
    const double capacity = compression_capacity_point(fresh.setup).axial_load;
    const bool faulted = first_fault() != fault_kind::none;
    forget_faults();
    if (faulted || !(section.axial_load > capacity)) return;
    insert_reason(error, ": the compression of " + kilonewtons(section.axial_load) +
                             " kN is beyond what the section carries in compression, " +
                             kilonewtons(capacity) + " kN");
}

}  // namespace

void run_first_yield_analysis(const section_input& section, const material_settings& materials,
                              model_setup& s, analysis_result& result) {
    run_analysis_sequence(s.axial_load, s.model, s.tables, result);
    result.cancelled = first_fault() == fault_kind::cancelled;
    if (result.error) name_the_capacity(section, materials, *result.error);
}

analysis_result analyse(const section_input& section) { return analyse(section, {}); }

analysis_result analyse(const section_input& section, const analysis_options& options) {
    const analysis_scope scope;
    analysis_result result;
    setup_outcome outcome = set_up_model(section, options.materials, options.bar_row_count_error);
    if (outcome.error) {
        result.error = outcome.error;
    } else {
        model_setup& s = outcome.setup;
        s.model.cancel = options.cancel;
        run_first_yield_analysis(section, options.materials, s, result);
    }
    return result;
}

}  // namespace mphi
