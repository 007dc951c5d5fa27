// The interaction diagram for the Python layer (python/mphi/interaction.py): the library's
// diagram held as it is, its curves handed over as numpy arrays in the library's units
// (kN, N·mm, 1/mm); names, kN·m and the plot are the Python layer's.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include <mphi/interaction.hpp>
#include <mphi/interaction_csv.hpp>

namespace py = pybind11;

namespace {

// Computes an interaction diagram with the GIL released and keeps it as one C++ object, which
// Python then queries through its methods. curve_arrays and curve_points pick the bending
// direction through curve_of, which raises ValueError for an unknown name and otherwise returns a
// reference into the diagram, valid only while the diagram lives. check instead names a limit
// curve and leaves the comparison to the library. These three methods copy their numbers into new
// Python objects, so changing what they return leaves the diagram as it was.
const mphi::interaction_curve& curve_of(const mphi::interaction_diagram& d,
                                        const std::string& direction) {
    if (direction == "positive") return d.positive;
    if (direction == "negative") return d.negative;
    throw py::value_error("direction is \"positive\" or \"negative\", not \"" + direction + "\"");
}

// axial_load, first_yield_moment, first_yield_curvature (float64), first_yield_governs
// (int8: 0 none, 1 steel, 2 concrete), error (a list: None or (code, message)); beyond
// yield nominal_moment, peak_moment, ultimate_moment, ultimate_curvature,
// curvature_ductility (float64), nominal_governs, ultimate_governs (lists: None or the
// library's name), beyond_yield_reason (list: None or the text).
py::dict curve_arrays(const mphi::interaction_diagram& d, const std::string& direction) {
    const mphi::interaction_curve& c = curve_of(d, direction);
    const auto n = static_cast<py::ssize_t>(c.entries.size());
    py::array_t<double> load(n), moment(n), curvature(n);
    py::array_t<std::int8_t> governs(n);
    py::array_t<double> nominal(n), peak(n), ultimate(n), ultimate_curvature(n), ductility(n);
    py::list errors, nominal_governs, ultimate_governs, reasons;
    // Each pass fills one element of every array and appends exactly one to every list, also where
    // a value is missing, so index k means the same axial load in all of them.
    for (py::ssize_t k = 0; k < n; ++k) {
        const mphi::interaction_entry& e = c.entries[static_cast<std::size_t>(k)];
        load.mutable_at(k) = e.axial_load;
        moment.mutable_at(k) = e.first_yield_moment;
        curvature.mutable_at(k) = e.first_yield_curvature;
        // An empty value gives 0, bottom_bars_yield gives 1 and any other limit gives 2, so a
        // limit added to yield_limit would also be reported as 2 unless this is extended.
        governs.mutable_at(k) = !e.first_yield_governs ? 0
                                : *e.first_yield_governs == mphi::yield_limit::bottom_bars_yield
                                    ? 1
                                    : 2;
        // The None for an entry without an error holds its place; leaving it out would shift the
        // later errors to the wrong loads.
        if (e.first_yield_error) {
            errors.append(py::make_tuple(e.first_yield_error->code_text(),
                                         e.first_yield_error->message));
        } else {
            errors.append(py::none());
        }
        nominal.mutable_at(k) = e.nominal_moment;
        peak.mutable_at(k) = e.peak_moment;
        ultimate.mutable_at(k) = e.ultimate_moment;
        ultimate_curvature.mutable_at(k) = e.ultimate_curvature;
        ductility.mutable_at(k) = e.curvature_ductility;
        // Wrapping both branches as py::object gives the conditional one type that can hold either
        // a str or None.
        nominal_governs.append(e.nominal_governs ? py::object(py::str(mphi::name_of(*e.nominal_governs)))
                                                 : py::object(py::none()));
        ultimate_governs.append(e.ultimate_governs
                                    ? py::object(py::str(mphi::name_of(*e.ultimate_governs)))
                                    : py::object(py::none()));
        // An empty text stands for no reason and becomes None, so Python can test it in the same
        // way as the two governs lists.
        reasons.append(e.beyond_yield_reason.empty() ? py::object(py::none())
                                                     : py::object(py::str(e.beyond_yield_reason)));
    }
    py::dict out;
    out["axial_load"] = load;
    out["first_yield_moment"] = moment;
    out["first_yield_curvature"] = curvature;
    out["first_yield_governs"] = governs;
    out["error"] = errors;
    out["nominal_moment"] = nominal;
    out["peak_moment"] = peak;
    out["ultimate_moment"] = ultimate;
    out["ultimate_curvature"] = ultimate_curvature;
    out["curvature_ductility"] = ductility;
    out["nominal_governs"] = nominal_governs;
    out["ultimate_governs"] = ultimate_governs;
    out["beyond_yield_reason"] = reasons;
    return out;
}

// name -> (axial load kN, moment N·mm, curvature 1/mm, ref_strain)
py::dict curve_points(const mphi::interaction_diagram& d, const std::string& direction) {
    // curve_of returns a reference to a member of d, not a temporary, so p stays valid for the
    // whole function.
    const mphi::labelled_points& p = curve_of(d, direction).points;
    py::dict out;
    // The tuple carries no field names, so its order is part of the interface: Python code that
    // unpacks it by position depends on it.
    auto put = [&](const char* name, const mphi::labelled_point& q) {
        out[name] = py::make_tuple(q.axial_load, q.moment, q.curvature, q.ref_strain);
    };
    put("pure_compression", p.pure_compression);
    put("balanced_first_yield", p.balanced_first_yield);
    put("balanced_nominal", p.balanced_nominal);
    put("pure_tension", p.pure_tension);
    return out;
}

// (direction, ratio or None, inside or None, M(N) N·mm, why there is no ratio)
py::tuple check(const mphi::interaction_diagram& d, const std::string& limit, double axial_load,
                double moment) {
    // The start value serves "first_yield", which passes through the branches below unchanged. The
    // comparison is exact, so "nominal" selects its curve while "Nominal" raises ValueError.
    mphi::interaction_limit curve = mphi::interaction_limit::first_yield;
    if (limit == "nominal") {
        curve = mphi::interaction_limit::nominal;
    } else if (limit == "ultimate") {
        curve = mphi::interaction_limit::ultimate;
    } else if (limit != "first_yield") {
        throw py::value_error("the curve is \"first_yield\", \"nominal\" or \"ultimate\", not \"" +
                              limit + "\"");
    }
    // Both actions go on unconverted, so the caller must give the load in kN and the moment in
    // N·mm: 250 kN·m is passed as 250000000.
    const mphi::action_check c = mphi::check_action(d, curve, axial_load, moment);
    // The direction texts are the same two that curve_of accepts, so Python can pass the first
    // element straight on to curve_arrays or points.
    return py::make_tuple(c.direction == mphi::bending_direction::positive ? "positive" : "negative",
                          c.ratio, c.inside, c.capacity_moment, c.why_none);
}

}  // namespace

void bind_interaction(py::module_& m) {
    // No constructor is bound, so Python gets a diagram from interaction and cannot build an empty
    // one.
    py::class_<mphi::interaction_diagram>(m, "interaction_diagram")
        .def_readonly("tension_capacity", &mphi::interaction_diagram::tension_capacity)
        .def_readonly("compression_capacity", &mphi::interaction_diagram::compression_capacity)
        .def_readonly("error", &mphi::interaction_diagram::error)
        .def_readonly("cancelled", &mphi::interaction_diagram::cancelled)
        .def_readonly("no_thread", &mphi::interaction_diagram::no_thread)
        .def("curve_arrays", &curve_arrays, py::arg("direction"))
        .def("points", &curve_points, py::arg("direction"))
        .def("check", &check, py::arg("limit"), py::arg("axial_load"), py::arg("moment"))
        .def("csv_text", [](const mphi::interaction_diagram& d) {
            return mphi::interaction_csv_text(d);
        });

    // pybind11 converts default arguments while the function is being defined, so
    // material_settings must already be known to it when this runs. The call guard releases the
    // GIL for the whole lambda, after the arguments are converted and until the result is, so the
    // body must not touch Python objects.
    m.def("interaction", [](const mphi::section_input& section, std::size_t loads, unsigned threads,
                            const mphi::material_settings& materials, double spalling_strain,
                            double concrete_ultimate_strain, std::optional<double> steel_strain_limit,
                            double strength_drop,
                            std::optional<std::tuple<double, double, double, double>> hardening) {
              mphi::interaction_options options;
              options.loads = loads;
              options.threads = threads;
              options.materials = materials;
              options.beyond_yield.spalling_strain = spalling_strain;
              options.beyond_yield.concrete_ultimate_strain = concrete_ultimate_strain;
              options.beyond_yield.steel_strain_limit = steel_strain_limit;
              options.beyond_yield.strength_drop = strength_drop;
              // The tuple has the same order as in settings_of of
              // python/full_response_binding.cpp. This function fills its settings itself, so a
              // change to the hardening values has to be made in both places.
              if (hardening) {
                  const auto& [onset, ultimate, strength, exponent] = *hardening;
                  options.beyond_yield.hardening =
                      mphi::hardening_settings{onset, ultimate, strength, exponent};
              }
              return mphi::interaction(section, options);
          },
          py::arg("section"), py::arg("loads"), py::arg("threads"),
          py::arg("materials") = mphi::material_settings{}, py::arg("spalling_strain") = 0.006,
          py::arg("concrete_ultimate_strain") = 0.004, py::arg("steel_strain_limit") = py::none(),
          py::arg("strength_drop") = 0.8, py::arg("hardening") = py::none(),
          py::call_guard<py::gil_scoped_release>(),
          "The interaction diagram of the section both ways (threads 0: every core).");
    // Bound directly to the library function without a call guard, so it runs with the GIL held,
    // unlike interaction.
    m.def("turned", &mphi::turned, py::arg("section"), "The section upside down.");
    // Only the exact text "negative" selects the negative direction; any other text gives the
    // positive one, without the ValueError that curve_of raises.
    m.def("compressed_face", [](const std::string& direction) {
        return std::string(mphi::compressed_face(direction == "negative"
                                                     ? mphi::bending_direction::negative
                                                     : mphi::bending_direction::positive));
    });
}
