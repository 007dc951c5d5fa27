// mphi._mphi's part for the response beyond first yield: the library's full_response with its
// settings by name and its points as arrays (units of the library: N·mm, 1/mm, N·mm²).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <optional>

#include <mphi/full_response.hpp>
#include <mphi/full_response_files.hpp>

namespace py = pybind11;

namespace {

// Gathers the flat arguments of a Python call into one settings object, runs the library without
// the GIL and hands back C++ results, which pybind11 converts once the GIL is held again. Both
// module functions, state_at and full_response, build their settings through settings_of and then
// add the materials themselves. The result of full_response stays a C++ object with read-only
// fields on the Python side, and its points are copied into numpy arrays only when point_arrays is
// called.
mphi::full_response_settings settings_of(double spalling_strain, double concrete_ultimate_strain,
                                         std::optional<double> steel_strain_limit,
                                         double strength_drop,
                                         std::optional<std::tuple<double, double, double, double>> hardening) {
    mphi::full_response_settings s;
    s.spalling_strain = spalling_strain;
    s.concrete_ultimate_strain = concrete_ultimate_strain;
    s.steel_strain_limit = steel_strain_limit;
    s.strength_drop = strength_drop;
    // Without a tuple, s.hardening keeps the value that full_response_settings starts with.
    if (hardening) {
        // The four values are matched by position alone and are all doubles, so a changed order
        // would still compile: (0.01, 0.1, 600, 4) gives onset 0.01, ultimate strain 0.1, strength
        // 600 and exponent 4.
        const auto& [onset, ultimate, strength, exponent] = *hardening;
        s.hardening = mphi::hardening_settings{onset, ultimate, strength, exponent};
    }
    return s;
}

// The points as arrays: one per quantity, the bar rows as (points, rows).
py::dict point_arrays(const mphi::full_response_result& r) {
    const auto n = static_cast<py::ssize_t>(r.points.size());
    // The first point sets the row count for all of them, so each point must hold at least that
    // many bar strains and stresses. Without points both counts are 0, and the dict gets arrays of
    // shape (0,) and (0, 0).
    const auto rows = static_cast<py::ssize_t>(r.points.empty() ? 0 : r.points.front().bar_strains.size());
    py::array_t<double> curvature(n), moment(n), ref_strain(n), top(n), ultimate(n), depth(n);
    py::array_t<double> bar_strain({n, rows}), bar_stress({n, rows});
    // These views skip the bounds checks on each access, so the loops below must stay within the
    // shapes given above: with 3 points of 2 rows the last bar element is bs(2, 1).
    auto c = curvature.mutable_unchecked<1>();
    auto m = moment.mutable_unchecked<1>();
    auto e = ref_strain.mutable_unchecked<1>();
    auto t = top.mutable_unchecked<1>();
    auto u = ultimate.mutable_unchecked<1>();
    auto d = depth.mutable_unchecked<1>();
    auto bs = bar_strain.mutable_unchecked<2>();
    auto bf = bar_stress.mutable_unchecked<2>();
    for (py::ssize_t i = 0; i < n; ++i) {
        const mphi::response_point& p = r.points[static_cast<std::size_t>(i)];
        c(i) = p.curvature;
        m(i) = p.moment;
        e(i) = p.ref_strain;
        t(i) = p.top_strain;
        u(i) = p.ultimate_fibre_strain;
        // A float64 array cannot hold None, so a point without a neutral axis depth gets NaN. NaN
        // is unequal even to itself, so Python code has to look for it with isnan.
        d(i) = p.neutral_axis_depth ? *p.neutral_axis_depth : NAN;
        for (py::ssize_t k = 0; k < rows; ++k) {
            bs(i, k) = p.bar_strains[static_cast<std::size_t>(k)];
            bf(i, k) = p.bar_stresses[static_cast<std::size_t>(k)];
        }
    }
    py::dict arrays;
    arrays["curvature"] = curvature;
    arrays["moment"] = moment;
    arrays["ref_strain"] = ref_strain;
    arrays["top_strain"] = top;
    arrays["ultimate_fibre_strain"] = ultimate;
    arrays["neutral_axis_depth"] = depth;
    arrays["bar_strain"] = bar_strain;
    arrays["bar_stress"] = bar_stress;
    return arrays;
}

}  // namespace

// Keep this the same as the declaration in python/full_response_binding.hpp: another parameter
// list would declare a separate overload, and callers of the header's function would not link.
void bind_full_response(py::module_& m);

void bind_full_response(py::module_& m) {
    // No constructor is bound, so Python code receives points from the library but cannot build
    // one or assign to its fields.
    py::class_<mphi::response_point>(m, "response_point")
        .def_readonly("curvature", &mphi::response_point::curvature)
        .def_readonly("moment", &mphi::response_point::moment)
        .def_readonly("ref_strain", &mphi::response_point::ref_strain)
        .def_readonly("top_strain", &mphi::response_point::top_strain)
        .def_readonly("ultimate_fibre_strain", &mphi::response_point::ultimate_fibre_strain)
        .def_readonly("neutral_axis_depth", &mphi::response_point::neutral_axis_depth)
        .def_readonly("bar_strains", &mphi::response_point::bar_strains)
        .def_readonly("bar_stresses", &mphi::response_point::bar_stresses);

    m.def("state_at",
          [](const mphi::section_input& section, std::optional<double> curvature,
             std::optional<double> moment, double spalling_strain, double concrete_ultimate_strain,
             std::optional<double> steel_strain_limit, double strength_drop,
             std::optional<std::tuple<double, double, double, double>> hardening,
             const mphi::material_settings& materials) {
              mphi::full_response_settings s = settings_of(
                  spalling_strain, concrete_ultimate_strain, steel_strain_limit, strength_drop,
                  hardening);
              // settings_of takes no materials, so without this line the caller's choice would be
              // dropped without an error.
              s.materials = materials;
              // Other Python threads may run from here to the end of the lambda, so nothing below
              // may create or touch a Python object.
              const py::gil_scoped_release release;
              // The curvature decides which search runs: if one is given, the moment is not read,
              // even when both are passed.
              const mphi::state_reading r = curvature
                                                ? mphi::state_at_curvature(section, s, *curvature)
                                                : mphi::state_at_moment(section, s, *moment);
              // This has to be a std::tuple, because py::make_tuple would create Python objects
              // while the GIL is released. pybind11 builds the Python tuple after the lambda has
              // returned and the GIL is back.
              return std::make_tuple(r.point, r.not_on_the_response, r.error);
          },
          py::arg("section"), py::arg("curvature"), py::arg("moment"), py::arg("spalling_strain"),
          py::arg("concrete_ultimate_strain"), py::arg("steel_strain_limit"),
          py::arg("strength_drop"), py::arg("hardening"), py::arg("materials"),
          "(response_point or None, why not, analysis_error or None); the moment in N·mm.");

    py::class_<mphi::full_response_result>(m, "full_response_result")
        .def_readonly("first_yield", &mphi::full_response_result::first_yield)
        .def_readonly("no_response_beyond_yield", &mphi::full_response_result::no_response_beyond_yield)
        .def_readonly("nominal", &mphi::full_response_result::nominal)
        .def_property_readonly("nominal_governs", [](const mphi::full_response_result& r) {
            // Gives Python the library's text for the enum value, so this property needs no enum
            // type bound to Python.
            return mphi::name_of(r.nominal_governs);
        })
        .def_readonly("peak", &mphi::full_response_result::peak)
        .def_readonly("ultimate", &mphi::full_response_result::ultimate)
        .def_property_readonly("ultimate_governs", [](const mphi::full_response_result& r) {
            return mphi::name_of(r.ultimate_governs);
        })
        .def_readonly("ultimate_not_reached", &mphi::full_response_result::ultimate_not_reached)
        .def_readonly("steps", &mphi::full_response_result::steps)
        .def_readonly("first_yield_points", &mphi::full_response_result::first_yield_points)
        .def_readonly("equivalent_yield_curvature", &mphi::full_response_result::equivalent_yield_curvature)
        .def_readonly("effective_stiffness", &mphi::full_response_result::effective_stiffness)
        .def_readonly("curvature_ductility", &mphi::full_response_result::curvature_ductility)
        .def_readonly("error", &mphi::full_response_result::error)
        .def_readonly("section_evaluations", &mphi::full_response_result::section_evaluations)
        .def("point_arrays", &point_arrays)
        .def("csv_records", [](const mphi::full_response_result& r) {
            return mphi::full_response_csv_records(r);
        });

    m.def("full_response",
          [](const mphi::section_input& section, double spalling_strain,
             double concrete_ultimate_strain, std::optional<double> steel_strain_limit,
             double strength_drop,
             std::optional<std::tuple<double, double, double, double>> hardening,
             const mphi::material_settings& materials) {
              mphi::full_response_settings s = settings_of(
                  spalling_strain, concrete_ultimate_strain, steel_strain_limit, strength_drop,
                  hardening);
              s.materials = materials;
              // The arguments are plain C++ values by now, so the whole computation can run
              // without the GIL; the returned result is wrapped for Python after release has taken
              // the GIL back.
              const py::gil_scoped_release release;
              return mphi::full_response(section, s);
          },
          py::arg("section"), py::arg("spalling_strain"), py::arg("concrete_ultimate_strain"),
          py::arg("steel_strain_limit"), py::arg("strength_drop"), py::arg("hardening"),
          py::arg("materials"),
          "The response beyond first yield; hardening is (onset, ultimate strain, fsu, exponent).");
}
