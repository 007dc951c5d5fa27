// One trial evaluation of a typical section as the equilibrium solver makes it: restore the
// trial tables, respond (300 strips, 10 bar rows), form the tangent stiffness.
#include <benchmark/benchmark.h>

#include <fenv.h>

#include "app/input_parameters.hpp"
#include "numerics/float_environment.hpp"
#include "section/discretisation.hpp"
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
    mphi::text_file file;
    file.name = "input_2.txt";
    return mphi::set_up_model(input, file);
}

// A profile of the cracked range: the bottom strips cracked, the bars elastic. The
// program runs with the floating-point traps on, and every power holds and restores them;
// traps:1 times that, traps:0 the same arithmetic without them. The traps are on for the
// timed loop only.
void restore_respond_stiffness(benchmark::State& state) {
    auto s = beam();
    const double ref_strain = 2e-4;
    const double curvature = 3e-6;
    if (state.range(0) != 0) mphi::init_float_environment();
    for (auto _ : state) {
        mphi::restore_trial_states(s.tables);
        const auto forces = mphi::section_response(ref_strain, curvature, s.model,
                                                   s.tables.fiber_states_trial,
                                                   s.tables.bar_states_trial);
        const auto k = mphi::section_stiffness(s.model.geometry, s.model.strip_y,
                                               s.tables.fiber_states_trial,
                                               s.tables.bar_states_trial);
        benchmark::DoNotOptimize(forces);
        benchmark::DoNotOptimize(k);
        benchmark::ClobberMemory();
    }
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace

BENCHMARK(restore_respond_stiffness)->ArgName("traps")->Arg(1)->Arg(0);
BENCHMARK_MAIN();
