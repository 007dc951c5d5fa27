#pragma once

// The options of `mphi --full` beside the program's option table (program_options.cpp):
// how a setting's value is read and how the options come together. Their values are judged
// by the library (F6701) once the input is read.

#include <optional>
#include <string>
#include <string_view>

#include "app/program_options.hpp"

namespace mphi {

// The value as a finite number into target, or why not.
std::optional<std::string> store_number(double& target, std::string_view value);

// After every option is read: a setting of the response beyond yield needs --full, and the
// hardening its onset strain, ultimate strain and ultimate strength together.
std::optional<std::string> settle_full_response(program_options& options);

}  // namespace mphi
