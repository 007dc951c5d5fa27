#include "analysis/analysis_sequence.hpp"
#include "analysis/model_setup.hpp"
#include "mphi/mphi.hpp"
#include "numerics/float_faults.hpp"

namespace mphi {

analysis_result analyse(const section_input& section) { return analyse(section, {}); }

analysis_result analyse(const section_input& section, const analysis_options& options) {
    const analysis_scope scope;
    analysis_result result;
    setup_outcome outcome = set_up_model(section, options.bar_row_count_error);
    if (outcome.error) {
        result.error = outcome.error;
    } else {
        model_setup& s = outcome.setup;
        s.model.cancel = options.cancel;
        run_analysis_sequence(s.axial_load, s.model, s.tables, result);
        result.cancelled = first_fault() == fault_kind::cancelled;
    }
    return result;
}

}  // namespace mphi
