#pragma once

#include "mphi/mphi.hpp"
#include "numerics/float_faults.hpp"

namespace mphi {

// The code of a fault; a cancellation is no fault of the section and has no program code.
inline error_code error_code_of_fault(fault_kind fault) {
    switch (fault) {
        case fault_kind::none:
        case fault_kind::invalid: return error_code::invalid_operation;
        case fault_kind::divide_by_zero: return error_code::divide_by_zero;
        case fault_kind::overflow: return error_code::overflow;
        case fault_kind::power_domain: return error_code::power_domain;
        case fault_kind::power_singularity: return error_code::power_singularity;
        case fault_kind::power_overflow: return error_code::power_overflow;
        case fault_kind::cancelled: return error_code::cancelled;
    }
    return error_code::invalid_operation;
}

// The error of a fault, with the texts of the program's report.
inline analysis_error fault_error(fault_kind fault) {
    return make_error(error_code_of_fault(fault), message_of(fault));
}

}  // namespace mphi
