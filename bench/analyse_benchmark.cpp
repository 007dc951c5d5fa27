// Whole analyses of the shipped examples through the library: analyses per second on one
// thread, and on 1, 2, 4, ... up to every core, each thread running one analysis at a time;
// beside them full responses (to the ultimate point) per second on one thread.
// The inputs are read once at start-up, so only mphi::analyse is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "mphi/full_response.hpp"
#include "mphi/input_file.hpp"
#include "mphi/mphi.hpp"

namespace {

struct example {
    std::string name;
    mphi::section_input section;
};

// examples/*/input_2.txt, in the order of their names. Empty when one cannot be read.
std::vector<example> read_examples() {
    std::vector<example> examples;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(MPHI_EXAMPLES, missing)) {
        const auto path = entry.path() / "input_2.txt";
        if (!std::filesystem::is_regular_file(path)) continue;
        auto reading = mphi::read_input(path.string());
        if (!reading.section) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(),
                         reading.error ? reading.error->message.c_str() : "not read");
            return {};
        }
        examples.push_back({entry.path().filename().string(), std::move(*reading.section)});
    }
    std::sort(examples.begin(), examples.end(),
              [](const example& a, const example& b) { return a.name < b.name; });
    return examples;
}

// A stopped analysis would time a shorter run than the example's, so it fails the benchmark.
bool analyse_once(benchmark::State& state, const mphi::section_input& section) {
    auto result = mphi::analyse(section);
    benchmark::DoNotOptimize(result);
    if (!result.complete()) {
        state.SkipWithError("an analysis stopped before its end");
        return false;
    }
    return true;
}

void analyse_example(benchmark::State& state, const example* one) {
    for (auto _ : state)
        if (!analyse_once(state, one->section)) break;
    state.SetItemsProcessed(state.iterations());
}

void full_response_of_example(benchmark::State& state, const example* one) {
    for (auto _ : state) {
        auto result = mphi::full_response(one->section, {});
        benchmark::DoNotOptimize(result);
        if (!result.complete() || !result.ultimate) {
            state.SkipWithError("a full response stopped before its ultimate point");
            break;
        }
        state.counters["section_evaluations"] = static_cast<double>(result.section_evaluations);
    }
    state.SetItemsProcessed(state.iterations());
}

// Each thread takes the examples in turn, starting from its own, so that the threads do not
// all run the same example at the same moment.
void analyse_in_threads(benchmark::State& state, const std::vector<example>* examples) {
    std::size_t next = static_cast<std::size_t>(state.thread_index()) % examples->size();
    for (auto _ : state) {
        if (!analyse_once(state, (*examples)[next].section)) break;
        next = (next + 1) % examples->size();
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    static const std::vector<example> examples = read_examples();
    if (examples.empty()) {
        std::fprintf(stderr, "no example read from %s\n", MPHI_EXAMPLES);
        return 1;
    }

    for (const auto& one : examples)
        benchmark::RegisterBenchmark(("analyse/" + one.name).c_str(), analyse_example, &one)
            ->Unit(benchmark::kMillisecond);

    for (const auto& one : examples)
        benchmark::RegisterBenchmark(("full_response/" + one.name).c_str(),
                                     full_response_of_example, &one)
            ->Unit(benchmark::kMillisecond);

    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    benchmark::RegisterBenchmark("analyse_in_threads/examples_in_turn", analyse_in_threads,
                                 &examples)
        ->ThreadRange(1, cores)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
