// The time of one interaction diagram (41 loads, both directions of bending) of each shipped
// example, on one thread and on every core: the best of repeated runs.
//
//     build/bench/interaction_benchmark [runs]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <mphi/input_file.hpp>
#include <mphi/interaction.hpp>

namespace {

double best_seconds(const mphi::section_input& section, unsigned threads, int runs,
                    std::size_t& without_point) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        mphi::interaction_options options;
        options.threads = threads;
        const auto start = std::chrono::steady_clock::now();
        const mphi::interaction_diagram d = mphi::interaction(section, options);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        without_point = 0;
        for (const mphi::interaction_curve* c : {&d.positive, &d.negative})
            for (const mphi::interaction_entry& e : c->entries)
                if (std::isnan(e.first_yield_moment)) ++without_point;
        if (d.error) {
            std::fprintf(stderr, "the diagram stopped: %s\n", d.error->message.c_str());
            std::exit(1);
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(MPHI_EXAMPLES))
        if (std::filesystem::is_regular_file(entry.path() / "input_2.txt")) folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("interaction diagram, 41 grid loads both ways; best of %d runs; %u cores\n", runs, cores);
    std::printf("%-34s %6s %12s %12s %10s\n", "example", "loads", "1 thread s", "all cores s",
                "no point");
    for (const auto& folder : folders) {
        const mphi::input_reading reading = mphi::read_input((folder / "input_2.txt").string());
        if (!reading.section) {
            std::fprintf(stderr, "%s: not read\n", folder.c_str());
            return 1;
        }
        std::size_t none = 0;
        const double one = best_seconds(*reading.section, 1, runs, none);
        const double all = best_seconds(*reading.section, 0, runs, none);
        const mphi::interaction_diagram d = mphi::interaction(*reading.section);
        std::printf("%-34s %6zu %12.3f %12.3f %10zu\n", folder.filename().c_str(),
                    d.positive.entries.size(), one, all, none);
    }
    return 0;
}
