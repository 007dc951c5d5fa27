#include "python/input_binding.hpp"

#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include <mphi/input_file.hpp>

#include "python/worker_threads.hpp"

namespace py = pybind11;

namespace mphi::python {
namespace {

// The reading runs on a thread of its own while the calling thread, without the GIL, takes
// it every tenth of a second to let Python run its signal handlers: a Ctrl-C (or any
// handler that raises) cancels the reading, which stops within its next 0.1 s poll, and
// the exception is raised once the thread is joined. A regular file is read at once.
py::tuple read_input_interruptibly(const std::string& path) {
    std::atomic<bool> cancel{false};
    mphi::reading_options options;
    options.cancel = &cancel;
    mphi::input_reading reading;
    std::optional<py::error_already_set> python_failure;
    {
        const py::gil_scoped_release release;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        auto read = [&] {
            mphi::input_reading got = mphi::read_input(path, options);
            const std::lock_guard lock(mutex);
            reading = std::move(got);
            done = true;
            finished.notify_one();
        };
        worker_threads reader(1, read);
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
            lock.unlock();
            if (!python_failure) {
                const py::gil_scoped_acquire acquire;
                if (PyErr_CheckSignals() != 0) {
                    python_failure.emplace();
                    cancel = true;
                }
            }
            lock.lock();
        }
        lock.unlock();
        reader.join();
    }
    if (python_failure) throw std::move(*python_failure);
    return py::make_tuple(reading.section, reading.error, reading.notes);
}

}  // namespace

void bind_read_input(py::module_& module) {
    module.def("read_input", &read_input_interruptibly, py::arg("path"),
               "(section_input or None, analysis_error or None, notes)");
}

}  // namespace mphi::python
