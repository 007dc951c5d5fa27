/*
 * Runs numbered pieces of work on several threads and checks what the caller gets back: how many
 * pieces were done, whether the run was stopped and whether a thread was refused. The plain runs
 * count every piece in an atomic slot of its own, so a skipped or repeated piece shows. The other
 * runs are cut short by the progress callback, the cancel flag, an exception or a cap on memory.
 * What the pieces change is atomic, because several workers may touch it at once.
 */
#include "mphi/parallel_runs.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace mphi {
namespace {

// The vector gets its full size at construction, since atomics can be neither copied nor moved.
// The job captures this, so the object must outlive the run.
struct counted_run {
    std::vector<std::atomic<int>> runs;
    explicit counted_run(std::size_t n) : runs(n) {}
    std::function<void(std::size_t)> job() {
        return [this](std::size_t i) { ++runs[i]; };
    }
    bool each_once() const {
        for (const auto& r : runs)
            if (r.load() != 1) return false;
        return true;
    }
};

class parallel_runs_on : public ::testing::TestWithParam<unsigned> {};

TEST_P(parallel_runs_on, every_piece_runs_exactly_once) {
    // No pieces at all must still end as a normal run, and 7 pieces on 16 threads is the case of
    // more threads than work.
    for (std::size_t n : {0u, 1u, 7u, 1000u}) {
        counted_run counted(n);
        parallel_options options;
        options.threads = GetParam();
        const parallel_outcome outcome = run_in_parallel(n, counted.job(), options);
        EXPECT_EQ(outcome.done, n);
        EXPECT_FALSE(outcome.stopped);
        EXPECT_FALSE(outcome.no_thread);
        EXPECT_TRUE(counted.each_once()) << n << " pieces";
    }
}

INSTANTIATE_TEST_SUITE_P(threads, parallel_runs_on, ::testing::Values(0u, 1u, 2u, 16u),
                         [](const auto& info) {
                             return info.param == 0 ? std::string("every_core")
                                                    : std::to_string(info.param) + "_threads";
                         });

TEST(parallel_runs, a_worker_count_never_exceeds_the_pieces) {
    EXPECT_EQ(worker_count(3, 8), 3u);
    EXPECT_EQ(worker_count(100, 8), 8u);
    EXPECT_EQ(worker_count(0, 8), 1u);
    // With 0 threads asked for, the count may depend on the machine, so only the lower bound is
    // checked.
    EXPECT_GE(worker_count(100, 0), 1u);
}

TEST(parallel_runs, progress_is_told_on_the_calling_thread_and_false_stops_the_run) {
    // The pieces wait for release, which only the progress callback sets, so the run cannot end
    // before progress has been told once. told and on_caller need no lock as long as the callback
    // stays on the calling thread.
    std::atomic<bool> release{false};
    std::vector<std::size_t> told;
    const auto caller = std::this_thread::get_id();
    bool on_caller = true;
    parallel_options options;
    options.threads = 1;  // with progress to report, even one worker runs beside the caller
    options.progress = [&](std::size_t done) {
        on_caller = on_caller && std::this_thread::get_id() == caller;
        told.push_back(done);
        release = true;
        return false;
    };
    const parallel_outcome outcome = run_in_parallel(
        100000,
        [&](std::size_t) {
            while (!release) std::this_thread::yield();
        },
        options);
    EXPECT_TRUE(on_caller);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(outcome.stopped);
    EXPECT_LT(outcome.done, 100000u);
}

TEST(parallel_runs, the_cancel_flag_stops_further_pieces) {
    std::atomic<bool> cancel{false};
    std::atomic<std::size_t> started{0};
    parallel_options options;
    options.threads = 4;
    options.cancel = &cancel;
    const parallel_outcome outcome = run_in_parallel(
        100000,
        [&](std::size_t) {
            // The atomic increment gives each piece its own number, so exactly one piece sees 10
            // and sets the flag. The bound of 100 below leaves room for pieces that other workers
            // start before they notice it.
            if (++started == 10) cancel = true;
        },
        options);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_LT(outcome.done, 100u);
}

TEST(parallel_runs, an_exception_of_a_piece_is_thrown_after_every_worker_has_finished) {
    std::atomic<int> running{0};
    parallel_options options;
    options.threads = 4;
    EXPECT_THROW(run_in_parallel(
                     1000,
                     [&](std::size_t i) {
                         ++running;
                         if (i == 17) {
                             // The count is lowered before the throw, so a nonzero count
                             // afterwards can only mean that a piece was still running when the
                             // exception reached the caller.
                             --running;
                             throw std::runtime_error("piece 17");
                         }
                         --running;
                     },
                     options),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0);
}

// Threads the system refuses: with the address space capped just above what the process
// uses, a thread's stack cannot be mapped. In a child, since the cap is the process's.
[[noreturn]] void run_with_threads_refused() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    // 24u << 20 is 24 MiB above present use: a few stacks of the common 8 MiB may fit, but not 64.
    const rlimit cap{used + (24u << 20), used + (24u << 20)};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(3);
    counted_run counted(2000);
    parallel_options options;
    options.threads = 64;
    const parallel_outcome outcome = run_in_parallel(2000, counted.job(), options);
    // Every piece a started thread took ran once; none ran twice.
    std::size_t ran = 0;
    for (const auto& r : counted.runs) {
        if (r.load() > 1) _exit(4);
        ran += static_cast<std::size_t>(r.load());
    }
    // The exit code tells what failed: 3 the cap could not be set, 4 a piece ran twice, 5 the
    // outcome does not report the refusal or miscounts the pieces.
    _exit(outcome.no_thread && !outcome.no_thread->empty() && ran == outcome.done ? 0 : 5);
}

TEST(parallel_runs_death, a_refused_thread_is_reported_after_the_started_ones_are_joined) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's own allocations fail first under the cap, and end the child.
    GTEST_SKIP() << "the address space cap is not the program's under AddressSanitizer";
#endif
    EXPECT_EXIT(run_with_threads_refused(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace mphi
