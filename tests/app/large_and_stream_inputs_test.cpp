// Inputs beyond an ordinary file: a number of 64 MiB, a file of 2 GB, a pipe, standard
// input, endless devices. Each run ends soon, in little memory, with the example's results
// or its report.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/program_run.hpp"

namespace fs = std::filesystem;
using mphi::testing::finish_program;
using mphi::testing::program_run;
using mphi::testing::read_file;
using mphi::testing::run_options;
using mphi::testing::scratch_directory;

namespace {

const fs::path example = MPHI_EXAMPLES "/beam-350x700";

// The sanitizers reserve far more address space than the program, and their memory
// is not the program's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

std::string long_token_report(const std::string& shown) {
    return "\r\nrun-time error F6103: READ(input_2.txt)\r\n- record 1: \"" + shown +
           "...\" is not a number (a token longer than 4096 bytes)\r\n";
}

std::string nul_bytes_shown() {
    std::string shown;
    for (int i = 0; i < 40; ++i) shown += "\\x00";
    return shown;
}

// A token is refused at its 4097th byte, so that neither the size of the file nor the
// memory the run may have matters.
TEST(large_input, a_number_of_64_mib_is_not_a_number_even_under_a_100_mb_address_space) {
    if (sanitized) GTEST_SKIP() << "a sanitized program cannot start in 100 MB of address space";
    scratch_directory directory;
    directory.write("input_2.txt", std::string(64 << 20, '7') + "\n30\n");
    run_options options;
    options.address_space_limit = 100'000'000;
    options.input_read_back = false;
    const program_run result = mphi::testing::run_program_in(directory.path(), options);

    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error, long_token_report(std::string(40, '7')));
    EXPECT_EQ(result.output.value_or("<missing>"), "");
}

TEST(large_input, a_sparse_file_of_2_gb_of_nul_bytes_ends_at_once_in_little_memory) {
    scratch_directory directory;
    {
        const int file = ::open((directory.path() / "input_2.txt").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::ftruncate(file, 2'000'000'000), 0);
        ::close(file);
    }
    run_options options;
    options.input_read_back = false;
    const program_run result = mphi::testing::run_program_in(directory.path(), options);

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error, long_token_report(nul_bytes_shown()));
    EXPECT_LT(result.seconds, 1.0);
    if (!sanitized) {
        EXPECT_LT(result.peak_memory_kib, 16 * 1024);
    }
}

// An input that is not a regular file has no length: it is read to its end.
struct stream_case {
    const char* name;
    const char* link_target;  // the input is a link to it; none for a pipe in the folder
    int exit_status;
    std::string report;  // empty for the example's results; "READ" for any READ report
};

void PrintTo(const stream_case& c, std::ostream* out) { *out << c.name; }

class stream_input : public ::testing::TestWithParam<stream_case> {};

TEST_P(stream_input, is_read_to_its_end) {
    const stream_case& c = GetParam();
    scratch_directory directory;
    const fs::path input = directory.path() / "input_2.txt";
    const std::string example_input = read_file(example / "input_2.txt");
    run_options options;
    options.timeout_seconds = 20;
    std::thread writer;
    if (c.link_target == nullptr) {
        ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
        // Opened for writing once the run has opened it for reading, in small pieces.
        writer = std::thread([&] {
            int end = -1;
            for (int tries = 0; tries < 20000 && end < 0; ++tries) {
                end = ::open(input.c_str(), O_WRONLY | O_NONBLOCK);
                if (end < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (end < 0) return;
            ::fcntl(end, F_SETFL, 0);
            for (std::size_t at = 0; at < example_input.size(); at += 7) {
                const std::string piece = example_input.substr(at, 7);
                if (::write(end, piece.data(), piece.size()) < 0) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ::close(end);
        });
    } else {
        fs::create_symlink(c.link_target, input);
        if (std::string(c.link_target) == "/dev/stdin") options.standard_input = example_input;
    }
    const program_run result = mphi::testing::run_program_in(directory.path(), options);
    if (writer.joinable()) writer.join();

    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, c.exit_status);
    if (c.report.empty()) {
        EXPECT_EQ(result.standard_error, "");
        EXPECT_EQ(result.output.value_or("<missing>"), read_file(example / "output.txt"));
        EXPECT_EQ(result.mom_curv.value_or("<missing>"), read_file(example / "mom_curv.txt"));
    } else if (c.report == "READ") {
        // Random bytes end with whatever READ error they happen to form.
        EXPECT_TRUE(mphi::testing::is_one_report(result.standard_error)) << result.standard_error;
        EXPECT_NE(result.standard_error.find(": READ(input_2.txt)\r\n"), std::string::npos);
        EXPECT_EQ(result.output.value_or("<missing>"), "");
    } else {
        EXPECT_EQ(result.standard_error, c.report);
        EXPECT_EQ(result.output.value_or("<missing>"), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    all, stream_input,
    ::testing::Values(stream_case{"fifo", nullptr, 0, ""},
                      stream_case{"standard_input", "/dev/stdin", 0, ""},
                      stream_case{"dev_zero", "/dev/zero", 1, long_token_report(nul_bytes_shown())},
                      stream_case{"dev_urandom", "/dev/urandom", 1, "READ"},
                      // A device that is empty: the run sees an empty input, as of an empty file.
                      stream_case{"dev_null", "/dev/null", 1,
                                  "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
