#include "python/input_binding.hpp"

#include <pybind11/stl.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>

#include <mphi/input_file.hpp>
#include <mphi/parallel_runs.hpp>


namespace py = pybind11;

namespace mphi::python {
namespace {

// The reading runs on a worker thread (mphi::run_in_parallel with one piece and a progress
// report, which keeps the calling thread free) while the calling thread, without the GIL,
// takes it every tenth of a second to let Python run its signal handlers: a Ctrl-C (or any
// handler that raises) cancels the reading, which stops within its next 0.1 s poll, and
// the exception is raised once the thread is joined. A regular file is read at once.
py::tuple read_input_interruptibly(const std::string& path) {
    std::atomic<bool> cancel{false};
    mphi::reading_options options;
    options.cancel = &cancel;
    mphi::input_reading reading;
    std::optional<py::error_already_set> python_failure;
    mphi::parallel_options parallel;
    parallel.threads = 1;
    parallel.progress = [&](std::size_t) {
        if (python_failure) return true;  // the reading is stopping; wait for it
        const py::gil_scoped_acquire acquire;
        if (PyErr_CheckSignals() != 0) {
            python_failure.emplace();
            cancel = true;
        }
        return true;
    };
    mphi::parallel_outcome outcome;
    {
        const py::gil_scoped_release release;
        outcome = mphi::run_in_parallel(
            1, [&](std::size_t) { reading = mphi::read_input(path, options); }, parallel);
    }
    if (python_failure) throw std::move(*python_failure);
    if (outcome.no_thread) {
        throw std::runtime_error("read_input could not start its thread: " + *outcome.no_thread);
    }
    return py::make_tuple(reading.section, reading.error, reading.notes, reading.bar_row_count_error);
}

}  // namespace

void bind_read_input(py::module_& module) {
    module.def("read_input", &read_input_interruptibly, py::arg("path"),
               "(section_input or None, analysis_error or None, notes, the F6601 of an unusable "
               "row count or None)");
    module.def(
        "input_file_text",
        [](const section_input& section, bool with_notes) {
            return input_file_text(section, with_notes ? input_text_notes::on_each_line : input_text_notes::none);
        },
        py::arg("section"), py::arg("with_notes") = false,
        "the text of an input file that reads back to the section's doubles");
}

}  // namespace mphi::python
