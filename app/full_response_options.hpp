#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mphi/full_response.hpp"
#include "mphi/mphi.hpp"

namespace mphi {

// The program's request for the response beyond first yield: `--full` with the settings
// of its model, each as `--name value` or `--name=value`:
//   --spalling-strain, --concrete-ultimate-strain, --steel-strain-limit, --strength-drop,
//   --hardening-onset-strain, --hardening-ultimate-strain, --hardening-ultimate-strength
//   (MPa), --hardening-exponent (default 2).
// Hardening needs its onset strain, ultimate strain and ultimate strength together.
struct program_request {
    bool full = false;
    full_response_settings settings;
};

struct request_reading {
    program_request request;
    std::optional<analysis_error> error;  // F6701 naming the option
};

// The arguments after the program's name. None: the plain run.
request_reading read_program_request(const std::vector<std::string>& arguments);

}  // namespace mphi
