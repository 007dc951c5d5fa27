#pragma once

#include <pybind11/pybind11.h>

namespace mphi::python {

// read_input(path): the reading of an input file, waiting (for a pipe's writer, for the
// bytes of a slow one) without the GIL and stopped by Ctrl-C.
void bind_read_input(pybind11::module_& module);

}  // namespace mphi::python
