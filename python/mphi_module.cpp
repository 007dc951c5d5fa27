// mphi._mphi: the library interface for the Python layer of python/mphi. It hands over the
// library's records as they are (units of the library: N·mm, 1/mm; the axial load in kN);
// names, engineering units and exceptions are the Python layer's.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <mphi/mphi.hpp>
#include <mphi/input_file.hpp>
#include <mphi/parallel_runs.hpp>
#include <mphi/result_files.hpp>

#include "python/input_binding.hpp"
#include "python/python_progress.hpp"

// The material settings, the confinement and the derived quantities (materials_bindings.cpp).
void bind_materials(pybind11::module_& m);

namespace py = pybind11;

void bind_many_analyses(py::module_& m);  // many_analyses.cpp
void bind_interaction(py::module_& m);    // interaction_bindings.cpp
// The response beyond first yield (full_response_binding.cpp).
void bind_full_response(py::module_& m);

namespace {

mphi::analysis_options options_with(const std::optional<mphi::analysis_error>& row_count_error) {
    mphi::analysis_options options;
    options.bar_row_count_error = row_count_error;
    return options;
}

std::string kind_name(mphi::cracking_kind kind) { return std::string(mphi::name_of(kind)); }
std::string governs_name(mphi::yield_limit limit) { return std::string(mphi::name_of(limit)); }

// The analyses of one section under each load, shared out over the threads
// (mphi::run_in_parallel). The calling thread holds no GIL while they run; every tenth of a
// second it takes the GIL to let Python see a signal (Ctrl-C) and to report the count done
// to `progress`. A thread the system refuses stops the sweep, raised as RuntimeError once
// every started thread has been joined.
std::vector<mphi::analysis_result> sweep(const mphi::section_input& section,
                                         const std::vector<double>& axial_loads, int threads,
                                         const py::object& progress,
                                         const mphi::material_settings& materials) {
    const std::size_t n = axial_loads.size();
    std::vector<mphi::analysis_result> results(n);
    if (n == 0) return results;

    std::optional<py::error_already_set> python_failure;
    std::size_t reported = 0;
    mphi::parallel_options parallel;
    parallel.threads = static_cast<unsigned>(std::max(threads, 1));
    parallel.progress = mphi::python::python_progress(progress, reported, python_failure);
    mphi::parallel_outcome outcome;
    {
        const py::gil_scoped_release release;
        outcome = mphi::run_in_parallel(
            n,
            [&](std::size_t i) {
                mphi::section_input loaded = section;
                loaded.axial_load = axial_loads[i];
                mphi::analysis_options options;
                options.materials = materials;
                results[i] = mphi::analyse(loaded, options);
            },
            parallel);
    }
    if (python_failure) throw std::move(*python_failure);
    if (outcome.no_thread) {
        throw std::runtime_error("the sweep could not start its threads: " + *outcome.no_thread);
    }
    if (!progress.is_none() && reported != n) progress(n);
    return results;
}

}  // namespace

PYBIND11_MODULE(_mphi, m) {
    m.doc() = "The mphi library interface; use the module mphi.";
    bind_materials(m);  // first: the sweep's default settings are one of its records

    py::class_<mphi::section_input>(m, "section_input")
        .def(py::init<>())
        .def_readwrite("axial_load", &mphi::section_input::axial_load)
        .def_readwrite("fc", &mphi::section_input::fc)
        .def_readwrite("confinement", &mphi::section_input::confinement)
        .def_readwrite("fy", &mphi::section_input::fy)
        .def_readwrite("width", &mphi::section_input::width)
        .def_readwrite("height", &mphi::section_input::height)
        .def_readwrite("cover_bottom", &mphi::section_input::cover_bottom)
        .def_readwrite("cover_top", &mphi::section_input::cover_top)
        .def_readwrite("cover_side", &mphi::section_input::cover_side)
        .def_readwrite("bar_areas", &mphi::section_input::bar_areas);

    py::class_<mphi::analysis_error>(m, "analysis_error")
        .def_property_readonly("code", &mphi::analysis_error::code_text)
        .def_property_readonly("name", [](const mphi::analysis_error& e) { return std::string(mphi::name_of(e.code)); })
        .def_property_readonly("letter", [](const mphi::analysis_error& e) {
            return e.letter() ? std::string(1, e.letter()) : std::string();
        })
        .def_property_readonly("number", &mphi::analysis_error::number)
        .def_readonly("operation", &mphi::analysis_error::operation)
        .def_readonly("file_name", &mphi::analysis_error::file_name)
        .def_readonly("message", &mphi::analysis_error::message)
        .def_property_readonly("report", [](const mphi::analysis_error& e) { return mphi::report_text(e); });

    py::class_<mphi::section_state>(m, "section_state")
        .def_readonly("curvature", &mphi::section_state::curvature)
        .def_readonly("moment", &mphi::section_state::moment)
        .def_readonly("ref_strain", &mphi::section_state::ref_strain);

    py::class_<mphi::cracking_result>(m, "cracking_result")
        .def_property_readonly("kind", [](const mphi::cracking_result& c) { return kind_name(c.kind); })
        .def_readonly("point", &mphi::cracking_result::point);

    py::class_<mphi::yield_result>(m, "yield_result")
        .def_property_readonly("governs", [](const mphi::yield_result& y) { return governs_name(y.governs); })
        .def_readonly("point", &mphi::yield_result::point);

    py::class_<mphi::analysis_result>(m, "analysis_result")
        .def_readonly("cracking", &mphi::analysis_result::cracking)
        .def_readonly("yield_", &mphi::analysis_result::yield)
        .def_readonly("curve", &mphi::analysis_result::curve)
        .def_readonly("error", &mphi::analysis_result::error)
        // The points in one call, for the Python layer's speed: (cracking kind or None,
        // its curvature, moment, ref_strain, governs or None, the yield curvature, moment,
        // ref_strain); the values of a point not reached are 0.
        .def("points", [](const mphi::analysis_result& r) {
            const mphi::section_state none{};
            const mphi::section_state& c = r.cracking ? r.cracking->point : none;
            const mphi::section_state& y = r.yield ? r.yield->point : none;
            return py::make_tuple(
                r.cracking ? py::str(kind_name(r.cracking->kind)) : py::object(py::none()),
                c.curvature, c.moment, c.ref_strain,
                r.yield ? py::str(governs_name(r.yield->governs)) : py::object(py::none()),
                y.curvature, y.moment, y.ref_strain);
        })
        // The curve points as an array of rows (curvature, moment, ref_strain).
        .def("curve_array", [](const mphi::analysis_result& r) {
            py::array_t<double> rows({static_cast<py::ssize_t>(r.curve.size()), py::ssize_t{3}});
            auto out = rows.mutable_unchecked<2>();
            for (std::size_t i = 0; i < r.curve.size(); ++i) {
                const auto k = static_cast<py::ssize_t>(i);
                out(k, 0) = r.curve[i].curvature;
                out(k, 1) = r.curve[i].moment;
                out(k, 2) = r.curve[i].ref_strain;
            }
            return rows;
        })
        // The files' bytes as the program writes them.
        .def("output_text", [](const mphi::analysis_result& r) { return py::bytes(mphi::output_text(r)); })
        .def("mom_curv_text", [](const mphi::analysis_result& r) { return py::bytes(mphi::mom_curv_text(r)); });

    m.def("analyse", [](const mphi::section_input& section,
                        const std::optional<mphi::analysis_error>& row_count_error) {
              return mphi::analyse(section, options_with(row_count_error));
          },
          py::arg("section"), py::arg("row_count_error") = py::none(),
          py::call_guard<py::gil_scoped_release>(),
          "One analysis of the section under its axial_load (kN); row_count_error is the F6601 "
          "of read_input, reported where the program reports it.");
    mphi::python::bind_read_input(m);
    m.def("check_section", [](const mphi::section_input& s) {
              std::vector<std::pair<std::string, std::string>> warnings;
              for (const auto& w : mphi::check_section(s)) warnings.emplace_back(w.field, w.message);
              return warnings;
          }, py::arg("section"), "The warnings as (field, message).");
    m.def("placed_bar_rows", [](const mphi::section_input& s) {
              std::vector<std::pair<double, double>> rows;
              for (const auto& r : mphi::placed_bar_rows(s)) rows.emplace_back(r.area, r.depth);
              return rows;
          }, py::arg("section"), "(area mm², depth below the top face mm) of each row, listed order.");
    m.def("squash_load", &mphi::squash_load, py::arg("section"));
    m.def("tension_capacity", &mphi::tension_capacity, py::arg("section"));
    m.def("axial_load_ratio", &mphi::axial_load_ratio, py::arg("section"));
    m.def("compression_capacity", [](const mphi::section_input& s) {
              const mphi::compression_capacity_result c = mphi::compression_capacity(s);
              return py::make_tuple(c.force, c.strain, c.error);
          }, py::arg("section"),
          "(kN, the uniform strain, analysis_error or None): the largest force of a uniform strain.");
    m.def("sweep", &sweep, py::arg("section"), py::arg("axial_loads"), py::arg("threads"),
          py::arg("progress") = py::none(), py::arg("materials") = mphi::material_settings{},
          "One analysis per axial load (kN) on the given number of threads, in the order of the loads.");
    m.attr("n_curve_points") = mphi::n_curve_points;
    m.attr("max_bar_rows") = mphi::max_bar_rows;
    m.attr("n_mm_per_kn_m") = mphi::n_mm_per_kn_m;
    bind_many_analyses(m);
    bind_interaction(m);
    bind_full_response(m);
}
