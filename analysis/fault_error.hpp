#pragma once

#include "mphi/mphi.hpp"
#include "numerics/float_faults.hpp"

namespace mphi {

// The error of a fault, with the texts of the program's report.
inline analysis_error fault_error(fault_kind fault) {
    const fault_text text = text_of(fault);
    return {'M', text.number, {}, {}, text.message};
}

}  // namespace mphi
