// The worker threads of the Python module's sweeps: all of them run their work once; when
// the system refuses one of them, none runs it, every started one is joined, and the
// refusal is a std::runtime_error (Python's RuntimeError), never std::terminate.
#include "python/worker_threads.hpp"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

namespace {

int threads_of_this_process() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}

TEST(worker_threads, run_the_work_once_on_each_thread) {
    std::atomic<int> runs{0};
    {
        mphi::python::worker_threads pool(8, [&] { ++runs; });
        pool.join();
        EXPECT_EQ(runs, 8);
    }
    EXPECT_EQ(runs, 8);
}

// In a child whose address space allows a few dozen 8 MiB stacks: 1000 threads are refused
// part-way, no work has run, and the child is back to its one thread.
TEST(worker_threads, refused_by_the_system_run_no_work_and_leave_no_thread) {
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            std::ifstream status("/proc/self/status");
            long size_kib = 0;
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("VmSize:", 0) == 0) size_kib = std::stol(line.substr(7));
            }
            limit.rlim_cur = static_cast<rlim_t>(size_kib + 256 * 1024) * 1024;
            if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
            std::atomic<int> runs{0};
            try {
                mphi::python::worker_threads pool(1000, [&] { ++runs; });
                std::_Exit(4);  // all 1000 started: the limit did not hold
            } catch (const std::runtime_error& refusal) {
                const bool said = std::regex_match(
                    refusal.what(), std::regex(R"(only \d+ of 1000 threads could be started \(.+\))"));
                std::_Exit(!said ? 5 : runs != 0 ? 6 : threads_of_this_process() != 1 ? 7 : 0);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
