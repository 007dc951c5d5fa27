// mphi._mphi: the material settings, the confinement from the hoops and the derived
// quantities, as the library gives them (records in the library's units; the Python layer
// of python/mphi/confinement.py names them and raises the errors).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>

#include <mphi/mphi.hpp>

namespace py = pybind11;

namespace {

// Turns the rule text from Python into the library's enum for mander_confinement and
// hoop_confinement. The comparison is exact, so "Mean" or an empty string is refused. A rule added
// to the enum needs its own line here and a place in the message below, or Python cannot ask for
// it.
mphi::confinement_rule rule_named(const std::string& name) {
    if (name == "surface") return mphi::confinement_rule::surface;
    if (name == "minimum") return mphi::confinement_rule::minimum;
    if (name == "mean") return mphi::confinement_rule::mean;
    // pybind11 turns this into Python's ValueError. A bad rule therefore arrives as an exception,
    // whereas errors the library finds come back as the second element of the returned tuple.
    throw py::value_error("rule must be \"surface\", \"minimum\" or \"mean\", not \"" + name + "\"");
}

}  // namespace

// python/mphi_module.cpp repeats this declaration instead of sharing a header, so a changed
// signature must be changed there too or the module will not link. For the same reason the
// function stays outside the unnamed namespace.
void bind_materials(py::module_& m);

// Runs before the module registers section_input and analysis_error. The functions below can still
// name them, because pybind11 looks up argument and result types when a call is made. A default
// argument is converted at registration, though, so none here may hold a value of those two types.
void bind_materials(py::module_& m) {
    // Python creates this record without arguments and then sets its fields. The result records
    // further down have no constructor and read-only fields, so Python gets them only from the
    // library's calls.
    py::class_<mphi::material_settings>(m, "material_settings")
        .def(py::init<>())
        .def_readwrite("steel_modulus", &mphi::material_settings::steel_modulus)
        .def_readwrite("concrete_modulus", &mphi::material_settings::concrete_modulus)
        .def_readwrite("tensile_strength", &mphi::material_settings::tensile_strength)
        .def_readwrite("tension", &mphi::material_settings::tension)
        .def_readwrite("peak_strain", &mphi::material_settings::peak_strain);

    // The call guard gives up the GIL for the body only: pybind11 converts the arguments before it
    // and the result after it. The body must therefore not touch Python objects.
    m.def("analyse_with", [](const mphi::section_input& section, const mphi::material_settings& materials,
                             const std::optional<mphi::analysis_error>& row_count_error) {
              // Built afresh for each call, so an option not set here keeps the library's default.
              // Of the module's single analyses, analyse sets only the row count error, while this
              // one sets the materials as well.
              mphi::analysis_options options;
              options.materials = materials;
              // None from Python arrives as an empty optional, which leaves the analysis without a
              // row count error to report.
              options.bar_row_count_error = row_count_error;
              return mphi::analyse(section, options);
          }, py::arg("section"), py::arg("materials"), py::arg("row_count_error") = py::none(),
          py::call_guard<py::gil_scoped_release>(),
          "One analysis of the section under its axial_load (kN) with the material settings.");

    py::class_<mphi::mander_result>(m, "mander_result")
        .def_readonly("gap_squares", &mphi::mander_result::gap_squares)
        .def_readonly("ke", &mphi::mander_result::ke)
        .def_readonly("lateral_pressure_x", &mphi::mander_result::lateral_pressure_x)
        .def_readonly("lateral_pressure_y", &mphi::mander_result::lateral_pressure_y)
        .def_readonly("K", &mphi::mander_result::K)
        .def_readonly("fcc", &mphi::mander_result::fcc)
        .def_readonly("peak_strain", &mphi::mander_result::peak_strain);

    m.def("mander_confinement",
          [](double bc, double dc, double clear_spacing, std::vector<double> clear_gaps,
             double rho_cc, double rho_x, double rho_y, double fyh, double fc,
             const std::string& rule) {
              mphi::mander_inputs in;
              in.bc = bc;
              in.dc = dc;
              in.clear_spacing = clear_spacing;
              // The parameter is already a copy converted from the Python sequence, so moving it
              // saves a second copy and leaves the caller's list unchanged.
              in.clear_gaps = std::move(clear_gaps);
              in.rho_cc = rho_cc;
              in.rho_x = rho_x;
              in.rho_y = rho_y;
              in.fyh = fyh;
              in.fc = fc;
              // Throws on an unknown rule, before the library is called.
              in.rule = rule_named(rule);
              const mphi::mander_confinement_outcome o = mphi::mander_confinement_checked(in);
              // The tuple holds copies, so both elements outlive the local outcome.
              return py::make_tuple(o.result, o.error);
          },
          py::arg("bc"), py::arg("dc"), py::arg("clear_spacing"), py::arg("clear_gaps"),
          py::arg("rho_cc"), py::arg("rho_x"), py::arg("rho_y"), py::arg("fyh"), py::arg("fc"),
          py::arg("rule"), "(mander_result or None, analysis_error or None)");

    py::class_<mphi::hoop_confinement_result>(m, "hoop_confinement_result")
        .def_readonly("core_width", &mphi::hoop_confinement_result::core_width)
        .def_readonly("core_depth", &mphi::hoop_confinement_result::core_depth)
        .def_readonly("clear_spacing", &mphi::hoop_confinement_result::clear_spacing)
        .def_readonly("clear_gaps", &mphi::hoop_confinement_result::clear_gaps)
        .def_readonly("gap_squares", &mphi::hoop_confinement_result::gap_squares)
        .def_readonly("rho_cc", &mphi::hoop_confinement_result::rho_cc)
        .def_readonly("ke", &mphi::hoop_confinement_result::ke)
        .def_readonly("rho_x", &mphi::hoop_confinement_result::rho_x)
        .def_readonly("rho_y", &mphi::hoop_confinement_result::rho_y)
        .def_readonly("lateral_pressure_x", &mphi::hoop_confinement_result::lateral_pressure_x)
        .def_readonly("lateral_pressure_y", &mphi::hoop_confinement_result::lateral_pressure_y)
        .def_readonly("K", &mphi::hoop_confinement_result::K)
        .def_readonly("fcc", &mphi::hoop_confinement_result::fcc)
        .def_readonly("peak_strain", &mphi::hoop_confinement_result::peak_strain)
        .def_readonly("ultimate_strain", &mphi::hoop_confinement_result::ultimate_strain);

    m.def("hoop_confinement",
          [](const mphi::section_input& section, double diameter, double spacing, int legs_x,
             int legs_y, double yield_strength, double ultimate_strain,
             const std::vector<int>& bars_per_row, const std::string& rule,
             const mphi::material_settings& materials) {
              // The values are matched by position, so this order must follow the fields of
              // mphi::hoops. Swapping two of the same type, such as diameter and spacing, would
              // still compile and give wrong results.
              const mphi::hoops h{diameter, spacing, legs_x, legs_y, yield_strength, ultimate_strain};
              const mphi::hoop_confinement_outcome o =
                  mphi::hoop_confinement(section, h, bars_per_row, rule_named(rule), materials);
              return py::make_tuple(o.result, o.error);
          },
          py::arg("section"), py::arg("diameter"), py::arg("spacing"), py::arg("legs_x"),
          py::arg("legs_y"), py::arg("yield_strength"), py::arg("ultimate_strain"),
          py::arg("bars_per_row"), py::arg("rule"), py::arg("materials"),
          "(hoop_confinement_result or None, analysis_error or None)");

    // Unlike the confinement calls, which return a pair, this record carries its error as a field,
    // so a caller has to look at error itself.
    py::class_<mphi::derived_quantities>(m, "derived_quantities")
        .def_readonly("concrete_modulus", &mphi::derived_quantities::concrete_modulus)
        .def_readonly("tensile_strength", &mphi::derived_quantities::tensile_strength)
        .def_readonly("tension", &mphi::derived_quantities::tension)
        .def_readonly("steel_modulus", &mphi::derived_quantities::steel_modulus)
        .def_readonly("modular_ratio", &mphi::derived_quantities::modular_ratio)
        .def_readonly("yield_strength", &mphi::derived_quantities::yield_strength)
        .def_readonly("yield_strain", &mphi::derived_quantities::yield_strain)
        .def_readonly("peak_strain", &mphi::derived_quantities::peak_strain)
        .def_readonly("gross_second_moment", &mphi::derived_quantities::gross_second_moment)
        .def_readonly("transformed_second_moment", &mphi::derived_quantities::transformed_second_moment)
        .def_readonly("squash_load", &mphi::derived_quantities::squash_load)
        .def_readonly("tension_capacity", &mphi::derived_quantities::tension_capacity)
        .def_readonly("compression_capacity", &mphi::derived_quantities::compression_capacity)
        .def_readonly("balanced_load", &mphi::derived_quantities::balanced_load)
        .def_readonly("crack_limit_load", &mphi::derived_quantities::crack_limit_load)
        .def_readonly("confinement_ratio", &mphi::derived_quantities::confinement_ratio)
        .def_property_readonly("confinement_origin", [](const mphi::derived_quantities& q) {
            // Every source other than hoops reads as "given", so a new enum value would need its
            // own case here.
            return q.confinement_origin == mphi::confinement_source::hoops ? "hoops" : "given";
        })
        .def_readonly("error", &mphi::derived_quantities::error);

    m.def("derived_quantities_of",
          [](const mphi::section_input& section, const mphi::material_settings& materials, bool from_hoops) {
              // The flag maps true to hoops and false to given, the same two sources that
              // confinement_origin turns into text.
              return mphi::derived_quantities_of(
                  section, materials,
                  from_hoops ? mphi::confinement_source::hoops : mphi::confinement_source::given);
          },
          py::arg("section"), py::arg("materials"), py::arg("from_hoops"));
}
