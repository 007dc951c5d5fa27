#pragma once

// The progress report of mphi::run_in_parallel for a call made from Python.

#include <pybind11/pybind11.h>

#include <cstddef>
#include <functional>
#include <optional>

namespace mphi::python {

// Takes the GIL, lets Python run its signal handlers (Ctrl-C) and calls `progress` (None:
// nothing) with the count done when it changed since `reported`. An exception there is
// kept in `failure` and stops the run; the caller raises it once every thread is joined.
inline std::function<bool(std::size_t)> python_progress(
    const pybind11::object& progress, std::size_t& reported,
    std::optional<pybind11::error_already_set>& failure) {
    return [&progress, &reported, &failure](std::size_t done) {
        const pybind11::gil_scoped_acquire acquire;
        try {
            if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
            if (!progress.is_none() && done != reported) progress(done);
            reported = done;
            return true;
        } catch (pybind11::error_already_set& e) {
            failure.emplace(std::move(e));
            return false;
        }
    };
}

}  // namespace mphi::python
