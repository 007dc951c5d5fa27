// Prints, as exact bit patterns, the section response and stiffness of a fixed sample of
// strain profiles over a few sections, so that two builds can be compared to the last bit.
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "tests/support/setup_of_values.hpp"
#include "materials/properties.hpp"
#include "numerics/float_faults.hpp"
#include "section/discretisation.hpp"
#include "section/state_tables.hpp"
#include "section/section_response.hpp"
#include "section/section_stiffness.hpp"

namespace {

// Sixteen hexadecimal digits show every bit, so 0.0 and -0.0 print differently and no decimal
// rounding hides a change.
void print_bits(double value) { std::printf(" %016" PRIx64, std::bit_cast<std::uint64_t>(value)); }

// Fills the model and its committed tables directly instead of going through setup_of_values. The
// cover serves as both bottom and top cover.
mphi::model_setup sample_section(double fc, double k, double fy, double b, double h, double cover,
                                 std::initializer_list<double> rows) {
    mphi::input_values input;
    const double head[] = {0, fc, k, fy, b, h, cover, cover, 35, static_cast<double>(rows.size())};
    std::size_t i = 0;
    for (double v : head) input.values[i++] = v;
    for (double a : rows) input.values[i++] = a;
    mphi::model_setup setup{};
    setup.model.concrete = mphi::make_concrete_props(fc, k);
    setup.model.steel = mphi::make_steel_props(fy);
    setup.tables.fiber_states_committed = mphi::initial_fiber_states(setup.model.concrete);
    setup.tables.bar_states_committed = mphi::initial_bar_states(setup.model.steel);
    auto& g = setup.model.geometry;
    g.width = b;
    g.height = h;
    // The cover passes through single precision here but not in the top row's depth. This matters
    // for 37.3, which float cannot hold exactly, while 40, 50 and 60 come through unchanged.
    g.depth_bottom_row = h - static_cast<double>(static_cast<float>(cover));
    g.depth_top_row = cover;
    g.side_cover = 35;
    // The row areas start at index 10, right behind the ten values of head.
    mphi::place_bar_rows(g, std::span<const double>(input.values.data() + 10, rows.size()));
    setup.model.strip_y = mphi::strip_y_for_height(h);
    return setup;
}

}  // namespace

int main() {
    const mphi::analysis_scope scope;
    mphi::model_setup sections[] = {
        sample_section(30, 1.2, 413.7, 300, 500, 40, {942.5, 402.1}),
        sample_section(45, 1.45, 500, 400, 400, 50, {1200, 800, 1200}),
        sample_section(25, 1.0, 450, 250, 450, 37.3, {804}),
        sample_section(40, 1.5, 500, 500, 800, 60, {1963, 402, 402, 402, 402, 402, 402, 402, 402, 1963}),
    };
    for (auto& s : sections) {
        // Gives 13 * 10 = 130 profiles per section, with eps0 from -0.00164 to 0.00328 and phi
        // from -6.9e-6 to 1.38e-5. Multiplying an integer, rather than adding steps, keeps each
        // value free of accumulated rounding.
        for (int a = -4; a <= 8; ++a) {
            for (int c = -3; c <= 6; ++c) {
                const double eps0 = a * 0.00041;
                const double phi = c * 2.3e-6;
                // Each profile starts from the committed states, so no line of output depends on
                // the profile before it.
                mphi::copy_states(s.tables.bar_states_committed, s.tables.bar_states_trial,
                                  s.tables.fiber_states_committed, s.tables.fiber_states_trial);
                const auto forces = mphi::section_response(eps0, phi, s.model, s.tables.fiber_states_trial,
                                                           s.tables.bar_states_trial);
                // Must follow section_response, because it reads the trial tables that the
                // response has just filled.
                const auto k = mphi::section_stiffness(s.model.geometry, s.model.strip_y,
                                                       s.tables.fiber_states_trial, s.tables.bar_states_trial);
                print_bits(forces.moment);
                print_bits(forces.axial);
                print_bits(k.k_axial);
                print_bits(k.k_coupling);
                print_bits(k.k_flexural);
                std::printf("\n");
            }
        }
    }
    return 0;
}
