// Every public function of the library, fed a section beyond the double range or holding
// NaN or an infinity, works in its own floating-point environment: the caller's rounding,
// traps and flags are the same afterwards (no flag raised, no trap taken, even with the
// caller's traps on), and the value is the one computed in the default environment.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "mphi/confinement.hpp"
#include "mphi/input_file.hpp"
#include "mphi/interaction.hpp"
#include "mphi/interaction_csv.hpp"
#include "mphi/mphi.hpp"
#include "mphi/result_files.hpp"
#include "support/program_run.hpp"

namespace {

constexpr double huge = 1e300;
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// The example beam 350 x 700, as its input file gives it.
mphi::section_input beam() {
    const mphi::input_reading reading = mphi::read_input(MPHI_EXAMPLES "/beam-350x700/input_2.txt");
    return reading.section.value_or(mphi::section_input{});
}

struct hostile_section {
    const char* what;
    mphi::section_input section;
};

std::vector<hostile_section> hostile_sections() {
    std::vector<hostile_section> cases;
    auto with = [&](const char* what, auto change) {
        mphi::section_input s = beam();
        change(s);
        cases.push_back({what, s});
    };
    with("areas and strength overflowing", [](auto& s) { s.width = huge; s.height = huge; s.fy = huge; s.bar_areas = {huge, huge}; });
    with("NaN everywhere", [&](auto& s) {
        s.axial_load = s.fc = s.confinement = s.fy = s.width = s.height = nan;
        s.cover_bottom = s.cover_top = s.cover_side = nan;
        s.bar_areas = {nan, nan, nan};
    });
    with("infinite width and zero height", [](auto& s) { s.width = inf; s.height = 0; s.cover_side = -inf; });
    with("infinite load and strength", [](auto& s) { s.axial_load = -inf; s.fc = inf; s.fy = inf; });
    with("one infinite row", [](auto& s) { s.bar_areas = {inf}; s.cover_bottom = huge; s.cover_top = -huge; });
    return cases;
}

// What a call gives, as bits, so that NaN compares equal to itself.
std::vector<std::uint64_t> bits(const std::vector<double>& values) {
    std::vector<std::uint64_t> out;
    for (double v : values) out.push_back(std::bit_cast<std::uint64_t>(v));
    return out;
}

struct public_function {
    const char* name;
    // The values (and texts, as their lengths and bytes) the call gives for the section.
    std::function<std::vector<double>(const mphi::section_input&)> call;
};

std::vector<double> text_values(const std::string& text) {
    return std::vector<double>(text.begin(), text.end());
}

const public_function public_functions[] = {
    {"squash_load", [](const auto& s) { return std::vector{mphi::squash_load(s)}; }},
    {"tension_capacity", [](const auto& s) { return std::vector{mphi::tension_capacity(s)}; }},
    {"check_section", [](const auto& s) {
         std::string all;
         for (const auto& w : mphi::check_section(s)) all += w.field + ": " + w.message + "\n";
         return text_values(all);
     }},
    {"placed_bar_rows", [](const auto& s) {
         std::vector<double> values;
         for (const auto& row : mphi::placed_bar_rows(s)) {
             values.push_back(row.area);
             values.push_back(row.depth);
         }
         return values;
     }},
    {"analyse", [](const auto& s) {
         const mphi::analysis_result r = mphi::analyse(s);
         std::vector<double> values = mphi::output_records(r);
         for (const auto& record : mphi::curve_records(r)) values.insert(values.end(), record.begin(), record.end());
         return values;
     }},
    {"derived_quantities_of", [](const auto& s) {
         const mphi::derived_quantities q = mphi::derived_quantities_of(s);
         return std::vector{q.concrete_modulus, q.modular_ratio, q.transformed_second_moment,
                            q.squash_load, q.balanced_load, q.crack_limit_load};
     }},
    {"hoop_confinement", [](const auto& s) {
         const mphi::hoops hoops{10, 100, 4, 4, 420, 0.1};
         const auto outcome = mphi::hoop_confinement(s, hoops, std::vector<int>(s.bar_areas.size(), 2));
         if (!outcome.result) return std::vector<double>{};
         return std::vector{outcome.result->ke, outcome.result->K, outcome.result->ultimate_strain};
     }},
    {"the confinement formulas", [](const auto& s) {
         mphi::mander_inputs in;
         in.bc = s.width;
         in.dc = s.height;
         in.clear_spacing = s.cover_side;
         in.clear_gaps = s.bar_areas;
         // No arithmetic here: it would raise flags in the caller's environment itself.
         in.rho_cc = 0.015625;
         in.rho_x = in.rho_y = s.confinement;
         in.fyh = s.fy;
         in.fc = s.fc;
         const mphi::mander_outcome m = mphi::mander_confinement(in);
         std::vector<double> values{m.result ? m.result->K : -1};
         values.push_back(mphi::closed_form_confinement_ratio(s.fy, s.fc));
         values.push_back(mphi::surface_confinement_ratio(s.fy, s.width, s.fc).value_or(-1));
         values.push_back(mphi::surface_excess(s.width, s.height, s.fy));
         values.push_back(mphi::confined_ultimate_strain(s.confinement, s.cover_side, s.fy, 0.1, s.fc));
         for (double gap : mphi::rectangular_hoop_gaps(s.width, {{s.cover_top, 3, s.cover_side},
                                                                  {s.height, 3, s.fy}})) {
             values.push_back(gap);
         }
         return values;
     }},
    {"interaction, check_action and interaction_csv_text", [](const auto& s) {
         mphi::interaction_options options;
         options.loads = 5;
         options.threads = 2;
         const mphi::interaction_diagram d = mphi::interaction(s, options);
         std::vector<double> values{d.tension_capacity, d.compression_capacity};
         for (const auto& e : d.positive.entries) values.push_back(e.first_yield_moment);
         const mphi::action_check check =
             mphi::check_action(d, mphi::interaction_limit::first_yield, s.axial_load, s.fy);
         values.push_back(check.ratio.value_or(-1));
         values.push_back(check.capacity_moment);
         const std::vector<double> text = text_values(mphi::interaction_csv_text(d));
         values.insert(values.end(), text.begin(), text.end());
         return values;
     }},
    {"output_text and mom_curv_text", [](const auto& s) {
         // A result with the section's numbers as its points: the texts of values at the
         // edges of the double range.
         mphi::analysis_result r;
         r.cracking = mphi::cracking_result{mphi::cracking_kind::found, {s.width, s.fy, s.fc}};
         r.yield = mphi::yield_result{mphi::yield_limit::bottom_bars_yield, {s.height, s.cover_top, 0}};
         r.curve = {{s.width, s.height, 0}, {s.axial_load, s.cover_side, 0}};
         return text_values(mphi::output_text(r) + mphi::mom_curv_text(r));
     }},
    {"number_text and read_result_records", [](const auto& s) {
         // Read back: a record that underflows and rounds, the section's numbers as the
         // result files write them, then one beyond the double range, where the reading
         // stops (a NaN or an infinity stops it earlier).
         std::string bytes = "1e-999 -4.9e-325 0.1\r\n";
         for (double v : {s.axial_load, s.fc, s.width, s.height, s.fy, s.cover_side}) {
             bytes.append(" ").append(mphi::number_text(v)).append("\r\n");
         }
         bytes += "1e999\r\n";
         const mphi::result_records read = mphi::read_result_records(bytes);
         std::vector<double> values = text_values(bytes + read.message);
         for (const auto& record : read.records) values.insert(values.end(), record.begin(), record.end());
         values.push_back(read.readable ? 1 : 0);
         values.push_back(static_cast<double>(read.fault_record));
         return values;
     }},
};

// Makes the call in an environment a caller may have (all flags cleared, the rounding
// given, the traps of invalid, division by zero and overflow on or off) and checks that the
// call leaves it as it was; the default environment is restored afterwards.
template <class Call>
void in_a_callers_environment(int rounding, bool traps, Call call) {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(rounding);
    if (traps) feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    const int traps_before = fegetexcept();
    call();
    const int rounding_after = std::fegetround();
    const int traps_after = fegetexcept();
    const int flags_after = std::fetestexcept(FE_ALL_EXCEPT);
    fedisableexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(rounding_after, rounding);
    EXPECT_EQ(traps_after, traps_before);
    EXPECT_EQ(flags_after, 0);
}

TEST(public_functions, keep_the_callers_floating_point_environment) {
    for (const public_function& f : public_functions) {
        for (const hostile_section& c : hostile_sections()) {
            const std::vector<std::uint64_t> in_default_environment = bits(f.call(c.section));
            for (bool traps : {false, true}) {
                SCOPED_TRACE(std::string(f.name) + ", " + c.what +
                             (traps ? ", caller's traps on" : ", traps off"));
                std::vector<std::uint64_t> got;
                in_a_callers_environment(FE_UPWARD, traps, [&] { got = bits(f.call(c.section)); });
                EXPECT_EQ(got, in_default_environment);
            }
        }
    }
}

// The reading of an input file, from a path or from bytes, converts its numbers in the
// same way: 1e999 (beyond the double range, F6102) and 1e-999 (0) raise overflow and
// underflow in the conversion.
TEST(public_functions, read_input_keeps_the_callers_floating_point_environment) {
    for (const char* number : {"1e999", "1e-999", "0.1", "-4.9e-324"}) {
        mphi::testing::scratch_directory folder;
        folder.write("input_2.txt", std::string(number) + "\r\n35\r\n1.1\r\n");
        const std::string path = (folder.path() / "input_2.txt").string();
        const std::string bytes = mphi::testing::read_file(path);
        const mphi::input_reading in_default_environment = mphi::read_input(path);
        for (const auto& [from_bytes, traps] : {std::pair{false, false}, std::pair{false, true},
                                               std::pair{true, false}, std::pair{true, true}}) {
            SCOPED_TRACE(std::string(number) + (from_bytes ? " from bytes" : " from the file") +
                         (traps ? ", caller's traps on" : ", traps off"));
            mphi::input_reading got;
            in_a_callers_environment(FE_DOWNWARD, traps, [&] {
                got = from_bytes ? mphi::read_input_bytes(bytes, path) : mphi::read_input(path);
            });
            ASSERT_EQ(got.section.has_value(), in_default_environment.section.has_value());
            if (got.section) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(got.section->axial_load),
                          std::bit_cast<std::uint64_t>(in_default_environment.section->axial_load));
            } else {
                EXPECT_EQ(got.error->code, in_default_environment.error->code);
            }
        }
    }
}

}  // namespace
