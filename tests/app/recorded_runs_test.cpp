// Whole runs against recorded results: the reference runs of an independent
// implementation and the shipped example sections, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.hpp"

namespace fs = std::filesystem;
using mphi::testing::read_file;
using mphi::testing::run_with_input;

namespace {

// Turns each folder that holds an input_2.txt, under the reference runs and the examples, into one
// parameterized test. The test runs the program on that input and compares the exit status, both
// result files and the error output with the files recorded beside it. Sorting keeps the order of
// the tests independent of the file system.
std::vector<std::string> run_folders() {
    std::vector<std::string> folders;
    for (const char* root : {MPHI_TEST_DATA "/reference-runs", MPHI_EXAMPLES}) {
        for (const auto& entry : fs::directory_iterator(root)) {
            if (fs::exists(entry.path() / "input_2.txt")) folders.push_back(entry.path().string());
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

class recorded_run : public ::testing::TestWithParam<std::string> {};

TEST_P(recorded_run, is_reproduced_byte_for_byte) {
    const fs::path folder = GetParam();
    const auto run = run_with_input(read_file(folder / "input_2.txt"));

    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.signal, 0);
    // Only the first character of the recorded file counts, which drops its line end, so a
    // recorded status must be a single digit.
    EXPECT_EQ(std::to_string(run.exit_status), read_file(folder / "exit_status.txt").substr(0, 1));
    // The placeholder makes a file that was not written differ from one that was written empty.
    EXPECT_EQ(run.output.value_or("<missing>"), read_file(folder / "output.txt"));
    EXPECT_EQ(run.mom_curv.value_or("<missing>"), read_file(folder / "mom_curv.txt"));
    EXPECT_EQ(run.standard_output, "");
    // The presence of stderr.txt marks a run that is expected to report; without it the error
    // output must be empty.
    if (fs::exists(folder / "stderr.txt")) {
        // The empty line and the "run-time error" line are exact; the message is ours.
        EXPECT_TRUE(mphi::testing::is_one_report(run.standard_error)) << run.standard_error;
        EXPECT_EQ(mphi::testing::report_heading(run.standard_error),
                  mphi::testing::report_heading(read_file(folder / "stderr.txt")));
    } else {
        EXPECT_EQ(run.standard_error, "");
    }
    // The input file is never written.
    EXPECT_EQ(run.input.value_or("<missing>"), read_file(folder / "input_2.txt"));
}

INSTANTIATE_TEST_SUITE_P(all, recorded_run, ::testing::ValuesIn(run_folders()),
                         [](const auto& info) {
                             // The parent folder's name comes first, so that folders of the same
                             // name under the two roots stay apart. GoogleTest allows only
                             // letters, digits and underscores here: reference-runs/one-row
                             // becomes reference_runs_one_row.
                             std::string name = fs::path(info.param).parent_path().filename().string() +
                                                "_" + fs::path(info.param).filename().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
