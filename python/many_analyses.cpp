// Many analyses in one call, for mphi.sweep and mphi.analyse_many: the library's analyses on
// its worker threads with the GIL released, each result reduced at once, on its worker, to
// the numbers of the sweep's arrays, written straight into numpy arrays. Nothing else of an
// analysis is kept: a Result is made later, when asked for, by analysing that one load again.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <mphi/material_settings.hpp>
#include <mphi/mphi.hpp>
#include <mphi/parallel_runs.hpp>

#include "python/python_progress.hpp"

namespace py = pybind11;

namespace {

// The arrays of a sweep, one entry per analysis. Moments kN·m as output.txt gives them (the
// same division by 1000000), stiffness kN·m² as Result.effective_stiffness forms it.
struct summary_arrays {
    py::array_t<double> cracking_moment, cracking_curvature, yield_moment, yield_curvature,
        effective_stiffness;
    py::array_t<std::int8_t> governs;       // 0 none, 1 steel, 2 concrete
    py::array_t<std::int32_t> error_number;  // 0 without error
    py::array_t<std::int8_t> error_letter;   // 'F', 'M', or 0

    explicit summary_arrays(std::size_t n)
        : cracking_moment(n), cracking_curvature(n), yield_moment(n), yield_curvature(n),
          effective_stiffness(n), governs(n), error_number(n), error_letter(n) {}

    py::dict as_dict() const {
        py::dict d;
        d["cracking_moment"] = cracking_moment;
        d["cracking_curvature"] = cracking_curvature;
        d["yield_moment"] = yield_moment;
        d["yield_curvature"] = yield_curvature;
        d["effective_stiffness"] = effective_stiffness;
        d["governs"] = governs;
        d["error_number"] = error_number;
        d["error_letter"] = error_letter;
        return d;
    }
};

// Raw pointers into the arrays, for the workers (which never touch a Python object).
struct summary_writer {
    double *cracking_moment, *cracking_curvature, *yield_moment, *yield_curvature,
        *effective_stiffness;
    std::int8_t* governs;
    std::int32_t* error_number;
    std::int8_t* error_letter;

    explicit summary_writer(summary_arrays& a)
        : cracking_moment(a.cracking_moment.mutable_data()),
          cracking_curvature(a.cracking_curvature.mutable_data()),
          yield_moment(a.yield_moment.mutable_data()),
          yield_curvature(a.yield_curvature.mutable_data()),
          effective_stiffness(a.effective_stiffness.mutable_data()),
          governs(a.governs.mutable_data()),
          error_number(a.error_number.mutable_data()),
          error_letter(a.error_letter.mutable_data()) {}

    void write(std::size_t i, const mphi::analysis_result& r) const {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        cracking_moment[i] = cracking_curvature[i] = nan;
        yield_moment[i] = yield_curvature[i] = effective_stiffness[i] = nan;
        governs[i] = 0;
        error_number[i] = r.error ? r.error->number() : 0;
        error_letter[i] = r.error ? static_cast<std::int8_t>(r.error->letter()) : 0;
        // A stopped analysis has no entry in the arrays: its partial result is the Result's.
        if (r.error) return;
        if (r.cracking && r.cracking->kind == mphi::cracking_kind::found) {
            cracking_moment[i] = r.cracking->point.moment / 1000000;
            cracking_curvature[i] = r.cracking->point.curvature;
        }
        if (r.yield) {
            const double moment = r.yield->point.moment / 1000000;
            yield_moment[i] = moment;
            yield_curvature[i] = r.yield->point.curvature;
            effective_stiffness[i] = moment / (r.yield->point.curvature * 1000);
            governs[i] = r.yield->governs == mphi::yield_limit::bottom_bars_yield ? 1 : 2;
        }
    }
};

// A mphi.Section (the Python layer's) as the library's input, under axial_load kN.
mphi::section_input input_of(py::handle section, double axial_load) {
    mphi::section_input s;
    s.axial_load = axial_load;
    s.fc = section.attr("fc").cast<double>();
    s.confinement = section.attr("confinement").cast<double>();
    s.fy = section.attr("fy").cast<double>();
    s.width = section.attr("width").cast<double>();
    s.height = section.attr("height").cast<double>();
    s.cover_bottom = section.attr("cover_bottom").cast<double>();
    s.cover_top = section.attr("cover_top").cast<double>();
    s.cover_side = section.attr("cover_side").cast<double>();
    s.bar_areas = section.attr("bar_areas").cast<std::vector<double>>();
    return s;
}

// Runs analysis(i) for every i on `threads` threads with the GIL released, writing each
// result's numbers. Every tenth of a second the calling thread takes the GIL to let Python
// see a signal (Ctrl-C) and to report the count done to `progress`; an exception there
// stops the run and is raised once every thread has finished. A thread the system refuses
// stops the run too, raised as RuntimeError after every started thread has been joined.
template <class analysis_of>
void run_analyses(std::size_t n, int threads, const py::object& progress, summary_arrays& out,
                  const analysis_of& analysis) {
    if (threads < 1) throw py::value_error("threads must be at least 1");
    const summary_writer writer(out);
    std::optional<py::error_already_set> python_failure;
    std::size_t reported = 0;
    mphi::parallel_options options;
    options.threads = static_cast<unsigned>(threads);
    options.progress = mphi::python::python_progress(progress, reported, python_failure);
    mphi::parallel_outcome outcome;
    {
        const py::gil_scoped_release release;
        outcome = mphi::run_in_parallel(
            n, [&](std::size_t i) { writer.write(i, analysis(i)); }, options);
    }
    if (python_failure) throw std::move(*python_failure);
    if (outcome.no_thread) {
        throw std::runtime_error("the analyses could not start their threads: " +
                                 *outcome.no_thread);
    }
    if (!progress.is_none() && reported != n) progress(n);
}

using load_array = py::array_t<double, py::array::c_style | py::array::forcecast>;

py::dict sweep_summaries(const mphi::section_input& section, const load_array& axial_loads,
                         int threads, const py::object& progress,
                         const mphi::material_settings& materials,
                         const std::optional<mphi::analysis_error>& row_count_error) {
    mphi::analysis_options options;
    options.materials = materials;
    options.bar_row_count_error = row_count_error;
    const std::size_t n = static_cast<std::size_t>(axial_loads.size());
    const double* loads = axial_loads.data();
    summary_arrays out(n);
    run_analyses(n, threads, progress, out, [&](std::size_t i) {
        mphi::section_input loaded = section;
        loaded.axial_load = loads[i];
        return mphi::analyse(loaded, options);
    });
    return out.as_dict();
}

py::dict many_summaries(const py::sequence& sections, const load_array& axial_loads,
                        int threads, const py::object& progress,
                        const mphi::material_settings& materials) {
    mphi::analysis_options options;
    options.materials = materials;
    const std::size_t n = static_cast<std::size_t>(py::len(sections));
    if (static_cast<std::size_t>(axial_loads.size()) != n) {
        throw py::value_error("one axial load per section: " + std::to_string(n) +
                              " sections, " + std::to_string(axial_loads.size()) + " loads");
    }
    std::vector<mphi::section_input> inputs;
    inputs.reserve(n);
    // A section read from a file brings the reader's F6601, if its row count was unusable.
    std::vector<mphi::analysis_options> options_of_section(n, options);
    const double* loads = axial_loads.data();
    for (std::size_t i = 0; i < n; ++i) {
        inputs.push_back(input_of(sections[i], loads[i]));
        options_of_section[i].bar_row_count_error =
            sections[i].attr("_row_count_error").cast<std::optional<mphi::analysis_error>>();
    }
    summary_arrays out(n);
    run_analyses(n, threads, progress, out,
                 [&](std::size_t i) { return mphi::analyse(inputs[i], options_of_section[i]); });
    return out.as_dict();
}

// The library alone, for the benchmark: every analysis on `threads` threads, nothing kept;
// the seconds it took.
double time_library(const std::vector<mphi::section_input>& inputs, int threads) {
    const py::gil_scoped_release release;
    mphi::parallel_options options;
    options.threads = static_cast<unsigned>(threads < 1 ? 1 : threads);
    const auto start = std::chrono::steady_clock::now();
    const mphi::parallel_outcome outcome = mphi::run_in_parallel(
        inputs.size(), [&](std::size_t i) { (void)mphi::analyse(inputs[i]); }, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (outcome.no_thread) throw std::runtime_error("no thread: " + *outcome.no_thread);
    return took.count();
}

}  // namespace

void bind_many_analyses(py::module_& m) {
    m.def("sweep_summaries", &sweep_summaries, py::arg("section"), py::arg("axial_loads"),
          py::arg("threads"), py::arg("progress") = py::none(),
          py::arg("materials") = mphi::material_settings{}, py::arg("row_count_error") = py::none(),
          "The sweep's arrays of one section_input under each load (kN), as a dict.");
    m.def("many_summaries", &many_summaries, py::arg("sections"), py::arg("axial_loads"),
          py::arg("threads"), py::arg("progress") = py::none(),
          py::arg("materials") = mphi::material_settings{},
          "The sweep's arrays of each mphi.Section under its load (kN), as a dict.");
    m.def("time_library", &time_library, py::arg("inputs"), py::arg("threads"),
          "Seconds the library takes for the analyses of the inputs on the threads.");
}
