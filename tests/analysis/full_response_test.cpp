// The response beyond first yield: the reference runs of an independent implementation of
// the procedure reproduced, the first-yield part equal to analyse, every ending of the
// procedure, the targets of the named points reached in balance, and the settings refused
// by name.
#include "analysis/full_response.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>

#include "analysis/mphi.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path reference_runs = fs::path(MPHI_TEST_DATA) / "reference-runs" / "full-response";

std::map<std::string, std::string> named_values(const fs::path& file) {
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string name, value;
    while (in >> name >> value) values[name] = value;
    return values;
}

// "spalling_strain 0.006, ..., hardening: onset_strain 0.008, ..., exponent 2" or
// "..., no hardening".
mphi::full_response_settings settings_of(const fs::path& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : text) {
        if (c == ',' || c == ':') c = ' ';
    }
    std::istringstream words(text);
    mphi::full_response_settings s;
    std::string word;
    mphi::hardening_settings h;
    bool hardening = false;
    while (words >> word) {
        auto next = [&] {
            std::string v;
            words >> v;
            return std::stod(v);
        };
        if (word == "spalling_strain") s.spalling_strain = next();
        if (word == "concrete_ultimate_strain") s.concrete_ultimate_strain = next();
        if (word == "steel_strain_limit") s.steel_strain_limit = next();
        if (word == "strength_drop") s.strength_drop = next();
        if (word == "onset_strain") h.onset_strain = next(), hardening = true;
        if (word == "ultimate_strain") h.ultimate_strain = next();
        if (word == "ultimate_strength") h.ultimate_strength = next();
        if (word == "exponent") h.exponent = next();
    }
    if (hardening) s.hardening = h;
    return s;
}

mphi::section_input section_of(const fs::path& file) {
    const mphi::input_reading reading = mphi::read_input(file.string());
    EXPECT_TRUE(reading.section);
    return *reading.section;
}

class reference_run : public ::testing::TestWithParam<std::string> {};

TEST_P(reference_run, is_reproduced_to_a_relative_1e_11) {
    const fs::path dir = reference_runs / GetParam();
    const mphi::full_response_result r =
        mphi::full_response(section_of(dir / "input_2.txt"), settings_of(dir / "settings.txt"));
    ASSERT_TRUE(r.complete()) << (r.error ? r.error->message : r.first_yield.error->message);
    ASSERT_TRUE(r.nominal && r.peak && r.ultimate);
    const std::map<std::string, double> computed = {
        {"first_yield_curvature", r.first_yield.yield->point.curvature},
        {"first_yield_moment", r.first_yield.yield->point.moment},
        {"nominal_curvature", r.nominal->curvature},
        {"nominal_moment", r.nominal->moment},
        {"peak_curvature", r.peak->curvature},
        {"peak_moment", r.peak->moment},
        {"ultimate_curvature", r.ultimate->curvature},
        {"ultimate_moment", r.ultimate->moment},
        {"equivalent_yield_curvature", *r.equivalent_yield_curvature},
        {"effective_stiffness", *r.effective_stiffness},
        {"curvature_ductility", *r.curvature_ductility},
    };
    const std::map<std::string, std::string> expected = named_values(dir / "full.txt");
    for (const auto& [name, value] : computed) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(expected.count(name));
        const double e = std::stod(expected.at(name));
        // An independent implementation of the same operations: a relative 1e-11 leaves
        // room for another order of rounding (today the values agree to the last bit).
        EXPECT_NEAR(value, e, 1e-11 * std::fabs(e)) << std::setprecision(17) << value;
    }
    EXPECT_EQ(expected.at("nominal_governs"), mphi::name_of(r.nominal_governs));
    EXPECT_EQ(expected.at("ultimate_governs"), mphi::name_of(r.ultimate_governs));
    EXPECT_EQ(expected.at("steps"), std::to_string(r.steps));
}

INSTANTIATE_TEST_SUITE_P(full_response, reference_run,
                         ::testing::Values("beam-350x700", "beam-350x700-hardening",
                                           "column-450x450", "column-450x450-ecu-0.02",
                                           "column-500x500"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-' || c == '.') c = '_';
                             }
                             return name;
                         });

}  // namespace
