// Runs that end before their time: SIGINT, SIGTERM or SIGHUP while the analysis searches,
// while the run waits for the folder's lock or for its input, and SIGTERM or SIGKILL at
// random moments of a run. What each leaves in its files, on standard error and as its
// status.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fileio/number_text.hpp"
#include "support/program_run.hpp"

namespace fs = std::filesystem;
using mphi::testing::finish_program;
using mphi::testing::program_run;
using mphi::testing::read_file;
using mphi::testing::run_options;
using mphi::testing::scratch_directory;
using mphi::testing::start_program_in;
using mphi::testing::started_program;

namespace {

const fs::path example = MPHI_EXAMPLES "/beam-350x700";
const std::string old_output = "output of an earlier run\r\n";
const std::string old_mom_curv = "curve of an earlier run\r\n";

// The slowest input known: no cracking point (its records are 0 and 0), then a yield
// search that steps 10,000 times (about 0.35 s in a Release build) and ends with M6300.
const std::string slow_input = "6411.4\n30\n4.9e-324\n1\n500\n300\n30\n15\n10\n2\n1000\n100\n";

std::string notice(const std::string& signal_name, const std::string& what_is_left) {
    return "mphi: interrupted by " + signal_name + "; " + what_is_left + "\r\n";
}

// The fields of /proc/<pid>/stat after the command name.
std::vector<std::string> process_status(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::vector<std::string> out;
    for (std::string field; fields >> field;) out.push_back(field);
    return out;
}

// Waits until the run has used the given processor time: it is then past its input and
// in the analysis, which takes far longer. False if it ended or the wait took too long.
bool wait_for_processor_time(pid_t pid, std::chrono::milliseconds used) {
    const long ticks = used.count() * ::sysconf(_SC_CLK_TCK) / 1000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::string> status = process_status(pid);
        if (status.size() < 13 || status[0] == "Z") return false;
        if (std::stol(status[11]) + std::stol(status[12]) >= ticks) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Waits until the run holds its folder open (the lock's descriptor, taken after the
// handlers are installed) and sleeps: it waits for the lock or for its input.
bool wait_until_blocked(pid_t pid, const fs::path& folder) {
    const fs::path lock = "/proc/" + std::to_string(pid) + "/fd/3";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (fs::read_symlink(lock, error) == folder) {
            const std::vector<std::string> status = process_status(pid);
            if (!status.empty() && status[0] == "S") return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class interrupted_run : public ::testing::Test {
protected:
    void SetUp() override {
        directory.write("output.txt", old_output);
        directory.write("mom_curv.txt", old_mom_curv);
    }
    fs::path at(const std::string& name) const { return directory.path() / name; }

    scratch_directory directory;
};

struct signal_case {
    int signal;
    const char* name;
};

void PrintTo(const signal_case& c, std::ostream* out) { *out << c.name; }

class signal_in_the_search : public interrupted_run,
                             public ::testing::WithParamInterface<signal_case> {};

// The search is stopped at once: no M6300 follows, which the search would have reached.
// output.txt holds the records found before it (no cracking point: 0 and 0), mom_curv.txt
// keeps its content, and the run ends by the signal after the notice.
TEST_P(signal_in_the_search, keeps_the_records_written_so_far_and_ends_by_the_signal) {
    directory.write("input_2.txt", slow_input);
    started_program run = start_program_in(directory.path());
    ASSERT_TRUE(wait_for_processor_time(run.pid, std::chrono::milliseconds(50)));
    ::kill(run.pid, GetParam().signal);
    const program_run result = finish_program(run);

    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, GetParam().signal);
    EXPECT_EQ(result.standard_error, notice(GetParam().name, "the records written so far are kept"));
    const std::string zero = mphi::number_record(std::vector<double>{0.0});
    EXPECT_EQ(result.output.value_or("<missing>"), zero + zero);
    EXPECT_EQ(result.mom_curv.value_or("<missing>"), old_mom_curv);
    EXPECT_FALSE(fs::exists(at(".output.txt.partial")));
}

INSTANTIATE_TEST_SUITE_P(all, signal_in_the_search,
                         ::testing::Values(signal_case{SIGINT, "SIGINT"},
                                           signal_case{SIGTERM, "SIGTERM"},
                                           signal_case{SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

// nohup leaves SIGHUP ignored: the run goes on to its end.
TEST_F(interrupted_run, a_signal_ignored_at_the_start_stays_ignored) {
    directory.write("input_2.txt", slow_input);
    run_options options;
    options.ignored_signals = {SIGHUP};
    started_program run = start_program_in(directory.path(), options);
    ASSERT_TRUE(wait_for_processor_time(run.pid, std::chrono::milliseconds(50)));
    ::kill(run.pid, SIGHUP);
    const program_run result = finish_program(run);

    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(mphi::testing::report_heading(result.standard_error), "\r\nrun-time error M6300: MATH\r\n");
}

// A run that waits for the writer of its input, and a second run that waits for the
// first one's lock on the folder, each end at once on a signal, and neither has written.
// The first then gets its input and gives the example's results.
TEST_F(interrupted_run, a_run_waiting_for_its_input_or_for_the_lock_ends_at_once) {
    ASSERT_EQ(::mkfifo(at("input_2.txt").c_str(), 0600), 0);
    started_program waiting_for_input = start_program_in(directory.path());
    ASSERT_TRUE(wait_until_blocked(waiting_for_input.pid, directory.path()));
    started_program waiting_for_lock = start_program_in(directory.path());
    ASSERT_TRUE(wait_until_blocked(waiting_for_lock.pid, directory.path()));

    const auto signalled = std::chrono::steady_clock::now();
    ::kill(waiting_for_lock.pid, SIGINT);
    const program_run second = finish_program(waiting_for_lock);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2));
    EXPECT_EQ(second.signal, SIGINT);
    EXPECT_EQ(second.standard_error,
              notice("SIGINT", "nothing was computed and no record was written"));
    EXPECT_EQ(second.output.value_or("<missing>"), old_output);
    EXPECT_EQ(second.mom_curv.value_or("<missing>"), old_mom_curv);

    // The input, written once the first run has opened the pipe for reading.
    const int writer = ::open(at("input_2.txt").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0) << "the run does not hold its input open for reading";
    ::fcntl(writer, F_SETFL, 0);
    const std::string input = read_file(example / "input_2.txt");
    EXPECT_EQ(::write(writer, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(writer);
    const program_run first = finish_program(waiting_for_input);
    EXPECT_EQ(first.exit_status, 0);
    EXPECT_EQ(first.standard_error, "");
    EXPECT_EQ(first.output.value_or("<missing>"), read_file(example / "output.txt"));
    EXPECT_EQ(first.mom_curv.value_or("<missing>"), read_file(example / "mom_curv.txt"));

    // Waiting for the writer, a signal ends the run just as well.
    started_program waiting_again = start_program_in(directory.path());
    ASSERT_TRUE(wait_until_blocked(waiting_again.pid, directory.path()));
    ::kill(waiting_again.pid, SIGTERM);
    const program_run third = finish_program(waiting_again);
    EXPECT_EQ(third.signal, SIGTERM);
    EXPECT_EQ(third.standard_error,
              notice("SIGTERM", "nothing was computed and no record was written"));
    EXPECT_EQ(third.output.value_or("<missing>"), read_file(example / "output.txt"));
}

// How many whole records of the complete file the text holds, from its start; npos when
// it is no such start or holds none (a file that lost its content and received nothing).
std::size_t whole_records(const std::string& text, const std::string& complete) {
    if (text.empty() || complete.compare(0, text.size(), text) != 0) return std::string::npos;
    if (text.compare(text.size() - std::min<std::size_t>(2, text.size()), 2, "\r\n") != 0) {
        return std::string::npos;
    }
    std::size_t records = 0;
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++records;
    return records;
}

// The example beam's run, 100 times, each ended at a random moment from its start to a
// little after the end of a whole run. SIGKILL gives the program no chance to clean up:
// each file is either as it was or complete, and at most a partial file beside it is
// left, which the next run replaces. SIGTERM ends the run as an error stop does: each
// file is as it was or holds whole records of the complete one, and records in
// mom_curv.txt mean that output.txt is complete, for its records are found first.
struct random_end_case {
    int signal;
    const char* name;
};

void PrintTo(const random_end_case& c, std::ostream* out) { *out << c.name; }

class ended_at_random : public interrupted_run,
                        public ::testing::WithParamInterface<random_end_case> {};

TEST_P(ended_at_random, leaves_each_file_as_it_was_or_with_whole_records) {
    const std::string output = read_file(example / "output.txt");
    const std::string mom_curv = read_file(example / "mom_curv.txt");
    directory.write("input_2.txt", read_file(example / "input_2.txt"));
    const program_run whole = mphi::testing::run_program_in(directory.path());
    ASSERT_EQ(whole.exit_status, 0);
    const auto run_time = std::chrono::duration<double>(whole.seconds * 1.2);

    std::mt19937 random(20261221);
    std::uniform_real_distribution<double> moment(0.0, run_time.count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        directory.write("output.txt", old_output);
        directory.write("mom_curv.txt", old_mom_curv);
        started_program run = start_program_in(directory.path());
        std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
        ::kill(run.pid, GetParam().signal);
        const program_run result = finish_program(run);
        ASSERT_FALSE(result.timed_out);
        const std::string got_output = result.output.value_or("<missing>");
        const std::string got_mom_curv = result.mom_curv.value_or("<missing>");

        if (GetParam().signal == SIGKILL) {
            EXPECT_TRUE(got_output == old_output || got_output == output) << got_output;
            EXPECT_TRUE(got_mom_curv == old_mom_curv || got_mom_curv == mom_curv) << got_mom_curv;
        } else {
            const std::size_t output_records = got_output == old_output ? 0 : whole_records(got_output, output);
            const std::size_t curve_records =
                got_mom_curv == old_mom_curv ? 0 : whole_records(got_mom_curv, mom_curv);
            EXPECT_NE(output_records, std::string::npos) << got_output;
            EXPECT_NE(curve_records, std::string::npos) << got_mom_curv;
            if (curve_records > 0) {
                EXPECT_EQ(got_output, output);
            }
            if (result.signal == SIGTERM) {
                const bool computed =
                    result.standard_error == notice("SIGTERM", "the records written so far are kept");
                EXPECT_TRUE(computed ||
                            result.standard_error ==
                                notice("SIGTERM", "nothing was computed and no record was written") ||
                            result.standard_error.empty())  // before the handlers were installed
                    << result.standard_error;
                if (!computed) {
                    EXPECT_EQ(got_output, old_output);
                    EXPECT_EQ(got_mom_curv, old_mom_curv);
                }
            } else {
                EXPECT_EQ(result.exit_status, 0);  // the signal came after the end
                EXPECT_EQ(got_output, output);
                EXPECT_EQ(got_mom_curv, mom_curv);
            }
        }
        for (const auto& entry : fs::directory_iterator(directory.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "input_2.txt" || name == "output.txt" || name == "mom_curv.txt" ||
                        (GetParam().signal == SIGKILL &&
                         (name == ".output.txt.partial" || name == ".mom_curv.txt.partial")))
                << name;
        }
        if (HasFailure()) break;
    }

    // A whole run afterwards removes what a killed run left.
    const program_run last = mphi::testing::run_program_in(directory.path());
    EXPECT_EQ(last.output.value_or("<missing>"), output);
    EXPECT_EQ(last.mom_curv.value_or("<missing>"), mom_curv);
    EXPECT_FALSE(fs::exists(at(".output.txt.partial")));
    EXPECT_FALSE(fs::exists(at(".mom_curv.txt.partial")));
}

INSTANTIATE_TEST_SUITE_P(all, ended_at_random,
                         ::testing::Values(random_end_case{SIGKILL, "SIGKILL"},
                                           random_end_case{SIGTERM, "SIGTERM"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
