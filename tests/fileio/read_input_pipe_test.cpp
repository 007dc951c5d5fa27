// read_input on a pipe (a FIFO): read to its end like the same bytes in a regular file,
// whether the writer comes late, writes in pieces or all at once; with a cancel flag it
// waits by polling, so that a flag set while no writer has come, or while the writer
// pauses, stops it within a poll.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "mphi/input_file.hpp"
#include "mphi/result_files.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path beam_input = MPHI_TEST_DATA "/reference-runs/beam-cracking/input_2.txt";

// The values of a reading as bits, and its error's report: equal for equal readings.
std::vector<std::uint64_t> bits_of(const mphi::input_reading& reading, std::string& report) {
    report = reading.error ? mphi::report_text(*reading.error) : "";
    std::vector<std::uint64_t> bits;
    if (!reading.section) return bits;
    const mphi::section_input& s = *reading.section;
    for (double v : {s.axial_load, s.fc, s.confinement, s.fy, s.width, s.height, s.cover_bottom,
                     s.cover_top, s.cover_side}) {
        bits.push_back(std::bit_cast<std::uint64_t>(v));
    }
    for (double v : s.bar_areas) bits.push_back(std::bit_cast<std::uint64_t>(v));
    return bits;
}

// A FIFO in a fresh folder, and a writer that opens it after a delay and writes the bytes
// in pieces, pausing between them; a writer of no pieces never comes.
class pipe_input : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }
    void TearDown() override {
        if (writer.joinable()) writer.join();
    }

    void write_later(std::vector<std::string> pieces, std::chrono::milliseconds pause) {
        writer = std::thread([this, pieces = std::move(pieces), pause] {
            std::this_thread::sleep_for(pause);
            const int handle = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (handle < 0) return;
            for (const std::string& piece : pieces) {
                if (::write(handle, piece.data(), piece.size()) < 0) break;
                std::this_thread::sleep_for(pause);
            }
            ::close(handle);
        });
    }

    // Opens the pipe for writing without waiting, which only succeeds while a reader has
    // it open; closing it at once gives the reader an end without a byte.
    void unblock_the_reader() {
        const int handle = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (handle >= 0) ::close(handle);
    }

    mphi::testing::scratch_directory folder;
    const std::string path = (folder.path() / "input_2.txt").string();
    std::thread writer;
};

TEST_F(pipe_input, is_read_to_its_end_as_the_same_bytes_in_a_file) {
    const std::string bytes = mphi::testing::read_file(beam_input);
    std::string expected_report;
    const auto expected = bits_of(mphi::read_input(beam_input.string()), expected_report);
    ASSERT_FALSE(expected.empty()) << expected_report;

    struct writing {
        const char* what;
        std::vector<std::string> pieces;
        bool with_cancel_flag;
    };
    const writing writings[] = {
        {"all at once", {bytes}, false},
        {"all at once, polled", {bytes}, true},
        {"in three pieces, one cut inside a number, polled",
         {bytes.substr(0, 7), bytes.substr(7, 20), bytes.substr(27)}, true},
        {"in three pieces", {bytes.substr(0, 7), bytes.substr(7, 20), bytes.substr(27)}, false},
    };
    for (const writing& w : writings) {
        SCOPED_TRACE(w.what);
        write_later(w.pieces, 30ms);
        std::atomic<bool> cancel{false};
        mphi::reading_options options;
        if (w.with_cancel_flag) options.cancel = &cancel;
        const mphi::input_reading reading = mphi::read_input(path, options);
        writer.join();
        std::string report;
        EXPECT_EQ(bits_of(reading, report), expected);
        EXPECT_EQ(report, expected_report);
        EXPECT_FALSE(reading.cancelled);
    }
}

// Cancelled while no writer has come (the wait of the opening) and while the writer pauses
// after a first piece (the wait of a read): the reading stops within a poll of the flag.
TEST_F(pipe_input, with_a_cancel_flag_stops_within_a_poll) {
    const std::string bytes = mphi::testing::read_file(beam_input);
    for (const bool writer_comes : {false, true}) {
        SCOPED_TRACE(writer_comes ? "the writer pauses after 7 bytes" : "no writer comes");
        if (writer_comes) {
            writer = std::thread([this, &bytes] {
                const int handle = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
                if (handle < 0) return;
                if (::write(handle, bytes.data(), 7) == 7) std::this_thread::sleep_for(900ms);
                ::close(handle);
            });
        }
        std::atomic<bool> cancel{false};
        mphi::reading_options options;
        options.cancel = &cancel;
        std::thread canceller([&] {
            std::this_thread::sleep_for(300ms);
            cancel = true;
        });
        const auto started = std::chrono::steady_clock::now();
        const mphi::input_reading reading = mphi::read_input(path, options);
        const auto waited = std::chrono::steady_clock::now() - started;
        canceller.join();
        if (!reading.cancelled) unblock_the_reader();
        if (writer.joinable()) writer.join();

        ASSERT_TRUE(reading.error);
        EXPECT_TRUE(reading.cancelled);
        EXPECT_FALSE(reading.section);
        EXPECT_EQ(reading.error->code, mphi::error_code::cancelled);
        EXPECT_EQ(reading.error->operation, writer_comes ? "READ" : "OPEN");
        EXPECT_EQ(reading.error->file_name, path);
        EXPECT_EQ(reading.error->message, "the reading was cancelled");
        // The flag is read every 0.1 s; a loaded machine may take a little longer.
        EXPECT_LT(waited, 1200ms);
        EXPECT_GE(waited, 300ms);
    }
}

// A regular file is read at once, flag or not, and a flag that is never set changes nothing.
TEST(read_input_options, leave_a_regular_file_read_as_without_them) {
    std::atomic<bool> cancel{false};
    mphi::reading_options options;
    options.cancel = &cancel;
    std::string report_with, report_without;
    EXPECT_EQ(bits_of(mphi::read_input(beam_input.string(), options), report_with),
              bits_of(mphi::read_input(beam_input.string()), report_without));
    EXPECT_EQ(report_with, report_without);
}

}  // namespace
