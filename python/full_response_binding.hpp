#pragma once

#include <pybind11/pybind11.h>

// Adds the response beyond first yield to the module.
void bind_full_response(pybind11::module_& m);
