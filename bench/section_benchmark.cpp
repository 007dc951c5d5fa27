// One trial evaluation of a typical section: restore the trial tables, respond (300 strips,
// 10 bar rows), form the whole tangent stiffness. The equilibrium solver does less around
// the response: it restores only the bar rows, and Newton mostly forms k_axial alone.
#include <benchmark/benchmark.h>

#include "tests/support/setup_of_values.hpp"
#include "numerics/float_faults.hpp"
#include "section/discretisation.hpp"
#include "section/state_tables.hpp"
#include "section/section_response.hpp"
#include "section/section_stiffness.hpp"

namespace {

// The 300 x 500 beam: 100 kN, fc 30, K 1.2, fy 413.7, covers 40 / 40 / 35, two rows.
mphi::model_setup beam() {
    const double numbers[] = {100, 30, 1.2, 413.7, 300, 500, 40, 40, 35, 2, 942.5, 402.1};
    mphi::input_values input;
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        input.values[i] = numbers[i];
        input.records[i] = static_cast<long>(i + 1);
    }
    return mphi::setup_of_values(input);
}

// A profile of the cracked range: the bottom strips cracked, the bars elastic. checked:1
// is the evaluation as the solver makes it, with its fault test; checked:0 the same
// arithmetic without it.
void restore_respond_stiffness(benchmark::State& state) {
    auto s = beam();
    const double ref_strain = 2e-4;
    const double curvature = 3e-6;
    const bool checked = state.range(0) != 0;
    const mphi::analysis_scope scope;
    for (auto _ : state) {
        mphi::restore_trial_states(s.tables);
        const auto forces =
            checked ? mphi::checked_section_response(ref_strain, curvature, s.model,
                                                     s.tables.fiber_states_trial,
                                                     s.tables.bar_states_trial)
                          .forces
                    : mphi::section_response(ref_strain, curvature, s.model,
                                             s.tables.fiber_states_trial, s.tables.bar_states_trial);
        const auto k = mphi::section_stiffness(s.model.geometry, s.model.strip_y,
                                               s.tables.fiber_states_trial,
                                               s.tables.bar_states_trial);
        benchmark::DoNotOptimize(forces);
        benchmark::DoNotOptimize(k);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(restore_respond_stiffness)->ArgName("checked")->Arg(1)->Arg(0);
BENCHMARK_MAIN();
