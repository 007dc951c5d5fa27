// Two runs started in one folder at once, each with an input of its own, as a sweep
// script that rewrites input_2.txt starts them: the second waits for the first, so the
// folder ends as after the two runs one after the other, never with records of both in
// one file, nor with files of two runs that do not belong together.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "support/program_run.hpp"

namespace fs = std::filesystem;
using mphi::testing::finish_program;
using mphi::testing::program_run;
using mphi::testing::read_file;
using mphi::testing::scratch_directory;
using mphi::testing::start_program_in;

namespace {

// What the folder holds of the result files.
using folder_state = std::pair<std::string, std::string>;

folder_state state_of(const fs::path& folder) {
    auto content = [&](const char* name) {
        return fs::exists(folder / name) ? read_file(folder / name) : std::string("<missing>");
    };
    return {content("output.txt"), content("mom_curv.txt")};
}

// The input of a run is put in place whole, by renaming, as a careful script does.
void put_input(const scratch_directory& folder, const std::string& bytes) {
    folder.write("input_2.txt.new", bytes);
    fs::rename(folder.path() / "input_2.txt.new", folder.path() / "input_2.txt");
}

struct input_case {
    const char* name;
    std::string bytes;
};

TEST(shared_folder, two_runs_at_once_leave_the_files_of_one_after_the_other) {
    const input_case inputs[] = {
        {"example beam", read_file(MPHI_EXAMPLES "/beam-350x700/input_2.txt")},
        {"cracking beam", read_file(MPHI_TEST_DATA "/reference-runs/beam-cracking/input_2.txt")},
        // Stops with M6202 after the four records of output.txt, before any curve point.
        {"stopping column",
         "784.7\n120.46\n1.180\n460\n270\n250\n46.3\n60.2\n51\n10\n129.5\n129.5\n25.9\n51.8\n"
         "25.9\n90.6\n129.5\n77.7\n51.8\n103.6\n"},
    };
    constexpr std::size_t n_inputs = std::size(inputs);
    const folder_state start{"earlier output\r\n", "earlier curve\r\n"};

    // The folder after the runs of inputs i and then j, one after the other.
    std::map<std::pair<std::size_t, std::size_t>, folder_state> in_turn;
    for (std::size_t i = 0; i < n_inputs; ++i) {
        for (std::size_t j = 0; j < n_inputs; ++j) {
            scratch_directory folder;
            folder.write("output.txt", start.first);
            folder.write("mom_curv.txt", start.second);
            for (std::size_t k : {i, j}) {
                put_input(folder, inputs[k].bytes);
                mphi::testing::run_program_in(folder.path());
            }
            in_turn[{i, j}] = state_of(folder.path());
        }
    }

    std::mt19937 random(16);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    for (int pair = 0; pair < 100; ++pair) {
        const std::size_t a = static_cast<std::size_t>(pair) % n_inputs;
        const std::size_t b = (a + 1 + static_cast<std::size_t>(pair / n_inputs) % (n_inputs - 1)) % n_inputs;
        SCOPED_TRACE("pair " + std::to_string(pair) + ": " + inputs[a].name + ", then " + inputs[b].name);
        scratch_directory folder;
        folder.write("output.txt", start.first);
        folder.write("mom_curv.txt", start.second);
        put_input(folder, inputs[a].bytes);
        auto first = start_program_in(folder.path());
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        // A run that has not yet read its input reads the second one.
        put_input(folder, inputs[b].bytes);
        auto second = start_program_in(folder.path());
        const program_run first_run = finish_program(first);
        const program_run second_run = finish_program(second);
        ASSERT_FALSE(first_run.timed_out || second_run.timed_out);

        const folder_state got = state_of(folder.path());
        // The first run reads the first input, or the second if it opens the input after the
        // second was put in place; either run may take the folder first, the other follows.
        const std::set<folder_state> possible = {in_turn[{a, b}], in_turn[{b, b}]};
        EXPECT_TRUE(possible.count(got) == 1) << "output.txt:\n" << got.first << "mom_curv.txt:\n" << got.second;
        // Neither run met the other's files half made.
        for (const program_run* run : {&first_run, &second_run}) {
            EXPECT_TRUE(run->standard_error.empty() ||
                        run->standard_error.find("M6202") != std::string::npos)
                << run->standard_error;
        }
        if (HasFailure()) break;
    }
}

}  // namespace
