// section_response takes shortcuts: the concrete law's constants once per evaluation, the
// strips by runs of one kind of strain, two at a time, no power for a curve of zero width,
// cracked strips left out of the sums, and Newton's k_axial without the other stiffness
// sums. These tests hold it to the plain evaluation, strip by strip through the concrete
// law in order, to the last bit: forces, every strip and bar state, and the fault that the
// checked evaluation names.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/setup_of_values.hpp"
#include "materials/properties.hpp"
#include "numerics/float_faults.hpp"
#include "numerics/stepwise.hpp"
#include "section/discretisation.hpp"
#include "section/state_tables.hpp"
#include "section/section_response.hpp"
#include "section/section_stiffness.hpp"

namespace {

using mphi::material_state;

struct section_case {
    const char* what;
    double fc, k, fy, b, h, bottom_cover, top_cover, side_cover;
    std::vector<double> rows;
};

void PrintTo(const section_case& s, std::ostream* out) { *out << s.what; }

mphi::model_setup make_section(const section_case& s) {
    mphi::model_setup setup{};
    setup.model.concrete = mphi::make_concrete_props(s.fc, s.k);
    setup.model.steel = mphi::make_steel_props(s.fy);
    setup.tables.fiber_states_committed = mphi::initial_fiber_states(setup.model.concrete);
    setup.tables.bar_states_committed = mphi::initial_bar_states(setup.model.steel);
    mphi::section_geometry& g = setup.model.geometry;
    g.width = s.b;
    g.height = s.h;
    g.depth_bottom_row = s.h - static_cast<double>(static_cast<float>(s.bottom_cover));
    g.depth_top_row = s.top_cover;
    g.side_cover = s.side_cover;
    mphi::place_bar_rows(g, s.rows);
    setup.model.strip_y = mphi::strip_y_for_height(s.h);
    return setup;
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

bool same_bits(const material_state& a, const material_state& b) {
    return bits(a.code) == bits(b.code) && bits(a.strain) == bits(b.strain) &&
           bits(a.stress) == bits(b.stress) && bits(a.tangent) == bits(b.tangent);
}

void expect_same_states(const material_state& a, const material_state& b, const std::string& where) {
    EXPECT_EQ(bits(a.code), bits(b.code)) << where;
    EXPECT_EQ(bits(a.strain), bits(b.strain)) << where;
    EXPECT_EQ(bits(a.stress), bits(b.stress)) << where;
    EXPECT_EQ(bits(a.tangent), bits(b.tangent)) << where;
}

// Realistic sections and the edges of the width split: no side cover (no cover curve in
// the band), a core width of zero (no core curve), side cover wider than half the section
// (negative core width), a side cover of -0, no core band at all, K = 1; and sections the
// shortcuts leave alone (secant modulus near Ec, confined peak strain near zero).
const section_case sections[] = {
    {"beam", 35, 1.1, 500, 350, 700, 50, 50, 40, {1473, 402}},
    {"column", 40, 1.3, 500, 500, 500, 55, 55, 45, {1473, 982, 982, 1473}},
    {"ten_rows", 40, 1.5, 500, 500, 800, 60, 60, 45, {1963, 402, 402, 402, 402, 402, 402, 402, 402, 1963}},
    {"no_side_cover", 30, 1.2, 420, 300, 600, 40, 40, 0, {1000, 600}},
    {"negative_zero_side_cover", 30, 1.2, 420, 300, 600, 40, 40, -0.0, {1000, 600}},
    {"no_core_width", 30, 1.2, 420, 300, 600, 40, 40, 150, {1000, 600}},
    {"side_cover_beyond_half", 30, 1.2, 420, 300, 600, 40, 40, 180, {1000, 600}},
    {"no_core_band", 30, 1.2, 420, 300, 600, 400, 400, 40, {1000, 600}},
    {"unconfined", 25, 1.0, 450, 250, 450, 37.3, 40, 30, {804}},
    {"high_strength", 96, 1.2, 500, 400, 400, 50, 50, 40, {1200, 1200}},
    {"confined_peak_below_unconfined", 30, 0.95, 420, 300, 600, 40, 40, 40, {1000, 600}},
    {"confined_exponent_beyond_32", 30, 0.9, 420, 300, 600, 40, 40, 40, {1000, 600}},
};

// The fast evaluation of one profile against the plain one: forces, every strip and bar
// state, and the axial stiffness of the states written.
void expect_plain_evaluation(const mphi::model_setup& s, double eps0, double phi) {
    mphi::state_tables fast = s.tables;
    mphi::state_tables plain = s.tables;
    mphi::restore_trial_states(fast);
    mphi::restore_trial_states(plain);
    // A stale trial table must not matter: every strip state is rewritten.
    fast.fiber_states_trial.fill({9.0, 9.0, 9.0, 9.0});
    const auto a = mphi::section_response(eps0, phi, s.model, fast.fiber_states_trial,
                                          fast.bar_states_trial);
    const bool fast_raised = mphi::fault_flags_raised();
    mphi::clear_fault_flags();
    const auto b = mphi::plain_section_response(eps0, phi, s.model, plain.fiber_states_trial,
                                                plain.bar_states_trial);
    // The fast ways raise a fault flag exactly where the plain evaluation does.
    EXPECT_EQ(fast_raised, mphi::fault_flags_raised());
    mphi::clear_fault_flags();
    const std::string where = "eps0 " + std::to_string(eps0) + ", phi " + std::to_string(phi);
    EXPECT_EQ(bits(a.moment), bits(b.moment)) << where;
    EXPECT_EQ(bits(a.axial), bits(b.axial)) << where;
    for (std::size_t i = 0; i < mphi::n_fibers; ++i) {
        if (same_bits(fast.fiber_states_trial[i], plain.fiber_states_trial[i])) continue;
        expect_same_states(fast.fiber_states_trial[i], plain.fiber_states_trial[i],
                           where + ", strip " + std::to_string(i + 1));
    }
    for (std::size_t i = 0; i < mphi::n_bars; ++i) {
        if (same_bits(fast.bar_states_trial[i], plain.bar_states_trial[i])) continue;
        expect_same_states(fast.bar_states_trial[i], plain.bar_states_trial[i],
                           where + ", bar row " + std::to_string(i + 1));
    }
    const double full = mphi::section_stiffness(s.model.geometry, s.model.strip_y,
                                                fast.fiber_states_trial, fast.bar_states_trial)
                            .k_axial;
    EXPECT_EQ(bits(mphi::section_axial_stiffness(s.model.geometry, fast.fiber_states_trial,
                                                 fast.bar_states_trial)),
              bits(full))
        << where;
    EXPECT_EQ(bits(mphi::section_axial_stiffness_checked(s.model, fast.fiber_states_trial,
                                                         fast.bar_states_trial)),
              bits(full))
        << where;
}

class section_shortcuts : public ::testing::TestWithParam<section_case> {};

// Profiles from strong tension to far beyond the peak, with zero and negative curvature,
// a zero and a -0 reference strain, and strains beyond the quiet range of the shortcuts.
TEST_P(section_shortcuts, give_the_plain_evaluation_bit_for_bit) {
    const mphi::analysis_scope scope;
    mphi::model_setup s = make_section(GetParam());
    std::vector<double> eps0s = {0.0, -0.0, -0.003, -1e-4, 2e-5, 4e-4, 0.0011, 0.0027, 0.006, 0.05};
    std::vector<double> phis = {0.0, -0.0, 1e-7, 3.1e-6, 1.2e-5, 4e-5, -2.2e-6, -3e-5};
    if (GetParam().fc <= 60 && GetParam().k >= 1) {
        // Beyond the quiet range; with fc 96 (r0 about 50) or K 0.9 (r about 70) such
        // powers overflow.
        eps0s.insert(eps0s.end(), {0.3, 4.0});
        phis.push_back(1e-3);
    }
    for (double eps0 : eps0s) {
        for (double phi : phis) expect_plain_evaluation(s, eps0, phi);
    }
}

// The strips are taken by runs of one kind of strain on one side of the band edge; these
// profiles put the end of a run (the cracking strain, zero, the quiet limit) at every
// strip in turn, on either side of it, with either sign of curvature, and add profiles
// drawn at random over the working range.
TEST_P(section_shortcuts, give_the_plain_evaluation_wherever_a_run_ends) {
    const mphi::analysis_scope scope;
    mphi::model_setup s = make_section(GetParam());
    const mphi::concrete_props& c = s.model.concrete;
    const double eps_t = c.tensile_strength / c.modulus;
    std::vector<double> thresholds = {eps_t, 0.0, 0.5 * c.peak_strain};
    // Near the quiet limit; beyond it the powers of the last two sections overflow.
    if (GetParam().fc <= 60 && GetParam().k >= 1) thresholds.push_back(100 * c.peak_strain);
    std::mt19937_64 random(20261220);
    std::uniform_real_distribution<double> curvature(-4e-5, 4e-5);
    std::uniform_real_distribution<double> strain(-0.004, 0.006);
    for (std::size_t j = 0; j < mphi::n_fibers; j += 7) {
        for (double threshold : thresholds) {
            for (double phi : {curvature(random), -curvature(random)}) {
                const double at_strip = threshold - s.model.strip_y[j] * phi;
                for (double eps0 : {at_strip, std::nextafter(at_strip, 1.0), std::nextafter(at_strip, -1.0)}) {
                    SCOPED_TRACE("strip " + std::to_string(j + 1));
                    expect_plain_evaluation(s, eps0, phi);
                }
            }
        }
    }
    for (int trial = 0; trial < 300; ++trial) expect_plain_evaluation(s, strain(random), curvature(random));
}

INSTANTIATE_TEST_SUITE_P(all, section_shortcuts, ::testing::ValuesIn(sections),
                         [](const auto& info) { return std::string(info.param.what); });

struct faulting_profile {
    const char* what;
    section_case section;
    double eps0;
    double phi;
    mphi::fault_kind fault;
};

// Faults in the strains, in the powers of strains far beyond the peak, and in the law of a
// section the shortcuts leave alone: the checked evaluation must name the fault of the
// plain one, taken operation by operation.
const faulting_profile faulting_profiles[] = {
    {"strain_overflow", sections[0], 0.001, 1e306, mphi::fault_kind::overflow},
    {"power_overflow_far_beyond_peak", sections[0], 1e200, 0.0, mphi::fault_kind::power_overflow},
    {"square_overflow_far_beyond_peak", sections[1], 1e130, 1e-6, mphi::fault_kind::power_overflow},
    {"power_overflow_with_cracked_strips", sections[0], 0.0, 1e200, mphi::fault_kind::power_overflow},
    {"negative_confined_peak_strain", {"k_half", 30, 0.5, 420, 300, 600, 40, 40, 40, {1000, 600}}, 0.001, 1e-6,
     mphi::fault_kind::power_domain},
};

void PrintTo(const faulting_profile& p, std::ostream* out) { *out << p.what; }

class faulting_sections : public ::testing::TestWithParam<faulting_profile> {};

TEST_P(faulting_sections, name_the_fault_of_the_stepwise_plain_evaluation) {
    const faulting_profile& p = GetParam();
    mphi::model_setup s = make_section(p.section);
    mphi::fault_kind checked;
    mphi::fault_kind stepwise;
    {
        const mphi::analysis_scope scope;
        mphi::state_tables t = s.tables;
        mphi::restore_trial_states(t);
        checked = mphi::checked_section_response(p.eps0, p.phi, s.model, t.fiber_states_trial,
                                                 t.bar_states_trial)
                      .fault;
    }
    {
        const mphi::analysis_scope scope;
        mphi::state_tables t = s.tables;
        mphi::restore_trial_states(t);
        mphi::plain_section_response<mphi::stepwise>(p.eps0, p.phi, s.model, t.fiber_states_trial,
                                                     t.bar_states_trial);
        stepwise = mphi::first_fault();
    }
    EXPECT_NE(stepwise, mphi::fault_kind::none) << "the profile should fault";
    EXPECT_EQ(checked, stepwise);
    EXPECT_EQ(checked, p.fault);
}

INSTANTIATE_TEST_SUITE_P(all, faulting_sections, ::testing::ValuesIn(faulting_profiles),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
