// The time of one interaction diagram (41 loads, both directions of bending) of each shipped
// example, on one thread and on every core: the best of repeated runs. Each load is one full
// response (first yield and beyond). Then, per example, the slowest loads timed one by one,
// with the section evaluations they took and how they ended: where the time goes.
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

#include <mphi/full_response.hpp>
#include <mphi/input_file.hpp>
#include <mphi/interaction.hpp>

namespace {

// Times whole diagrams and returns the shortest time, since other work on the machine can only
// lengthen a run. runs must be at least 1: with 0 the starting value 1e300 would come back and the
// two counts would stay as they were.
double best_seconds(const mphi::section_input& section, unsigned threads, int runs,
                    std::size_t& without_point, std::size_t& without_ultimate) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        mphi::interaction_options options;
        options.threads = threads;
        // The steady clock cannot jump when the system time is set. Only the call to interaction
        // lies between the two readings; the counting below is not timed.
        const auto start = std::chrono::steady_clock::now();
        const mphi::interaction_diagram d = mphi::interaction(section, options);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        // Reset in each run, so the counts describe one diagram and not the sum over the runs.
        without_point = 0;
        without_ultimate = 0;
        for (const mphi::interaction_curve* c : {&d.positive, &d.negative})
            for (const mphi::interaction_entry& e : c->entries) {
                // NaN marks a moment that was not found. Both directions add to the same count.
                if (std::isnan(e.first_yield_moment)) ++without_point;
                if (std::isnan(e.ultimate_moment)) ++without_ultimate;
            }
        // A stopped diagram did less work, so its time would not be comparable; the whole program
        // ends.
        if (d.error) {
            std::fprintf(stderr, "the diagram stopped: %s\n", d.error->message.c_str());
            std::exit(1);
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is no number gives 0 from atoi, which is raised to 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(MPHI_EXAMPLES))
        if (std::filesystem::is_regular_file(entry.path() / "input_2.txt")) folders.push_back(entry.path());
    // The directory iterator gives no fixed order; sorting keeps the rows comparable between runs
    // of the program.
    std::sort(folders.begin(), folders.end());
    // hardware_concurrency returns 0 when the number is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("interaction diagram, 41 grid loads both ways; best of %d runs; %u cores\n", runs, cores);
    std::printf("%-34s %6s %12s %12s %10s %12s\n", "example", "loads", "1 thread s", "all cores s",
                "no point", "no ultimate");
    // Collected here and printed after the loop, so that the table of diagram times is not
    // interrupted.
    std::vector<std::string> slowest;
    for (const auto& folder : folders) {
        const mphi::input_reading reading = mphi::read_input((folder / "input_2.txt").string());
        if (!reading.section) {
            std::fprintf(stderr, "%s: not read\n", folder.c_str());
            return 1;
        }
        std::size_t none = 0, no_ultimate = 0;
        const double one = best_seconds(*reading.section, 1, runs, none, no_ultimate);
        // Passes 0 threads for the all-cores column. This call overwrites the counts of the one
        // before, so the row shows those of this one.
        const double all = best_seconds(*reading.section, 0, runs, none, no_ultimate);
        // An untimed diagram that supplies the loads to time one by one. The loads column counts
        // its positive curve only, while the last two columns cover both directions.
        const mphi::interaction_diagram d = mphi::interaction(*reading.section);
        std::printf("%-34s %6zu %12.3f %12.3f %10zu %12zu\n", folder.filename().c_str(),
                    d.positive.entries.size(), one, all, none, no_ultimate);

        // Each load alone (those skipped by the diagram too, to show what skipping saves).
        struct timed {
            double seconds;
            std::string line;
        };
        std::vector<timed> loads;
        for (const mphi::interaction_curve* c : {&d.positive, &d.negative}) {
            const bool negative = c->direction == mphi::bending_direction::negative;
            for (const mphi::interaction_entry& e : c->entries) {
                // Negative bending is computed as the response of the turned section. The copy
                // lets the load be replaced without touching the input read.
                mphi::section_input loaded = negative ? mphi::turned(*reading.section) : *reading.section;
                loaded.axial_load = e.axial_load;
                const auto start = std::chrono::steady_clock::now();
                const mphi::full_response_result r = mphi::full_response(loaded, {});
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                // Recognised by the wording of the error message, so this text must follow any
                // change of that message; otherwise the mark silently disappears from the lines.
                const bool skipped = e.first_yield_error &&
                                     e.first_yield_error->message.find("it carries at most") !=
                                         std::string::npos;
                char line[400];
                // snprintf cuts a line that is too long for the buffer. An error at first yield is
                // shown in preference to one of the later response.
                std::snprintf(line, sizeof line, "  %-8s %12.6g kN %8.4f s %8ld evaluations %s%s%s",
                              negative ? "negative" : "positive", e.axial_load, took.count(),
                              r.section_evaluations, skipped ? "(skipped in the diagram) " : "",
                              r.first_yield.error ? r.first_yield.error->code_text().c_str()
                                                  : (r.error ? r.error->code_text().c_str() : "ok"),
                              r.ultimate_not_reached.empty() ? "" : ", ultimate not reached");
                loads.push_back({took.count(), line});
            }
        }
        // Slowest first, with both directions ranked together, so the six lines kept below may all
        // come from one of them.
        std::sort(loads.begin(), loads.end(),
                  [](const timed& a, const timed& b) { return a.seconds > b.seconds; });
        slowest.push_back(folder.filename().string() + ": slowest loads, one full response each");
        for (std::size_t k = 0; k < std::min<std::size_t>(6, loads.size()); ++k)
            slowest.push_back(loads[k].line);
    }
    for (const std::string& line : slowest) std::printf("%s\n", line.c_str());
    return 0;
}
