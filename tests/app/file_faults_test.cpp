// Whole runs against faults of the file system: a full disk, a refused write, a folder or
// a device in place of a file, too many open files, files that may only be read or only
// be written. Each case checks the report, the exit status and what the files hold after.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/error_report.hpp"
#include "app/program_files.hpp"
#include "fileio/report_text.hpp"
#include "support/private_mount.hpp"
#include "support/program_run.hpp"

namespace fs = std::filesystem;
using mphi::testing::is_one_report;
using mphi::testing::program_run;
using mphi::testing::read_file;
using mphi::testing::run_options;
using mphi::testing::scratch_directory;

namespace {

const fs::path beam = MPHI_TEST_DATA "/reference-runs/beam-cracking";
const std::string old_content = "results of an earlier run\r\n";

std::string heading(int number, const std::string& operation, const std::string& file) {
    return "\r\nrun-time error F" + std::to_string(number) + ": " + operation + "(" + file + ")\r\n";
}

// The reports on standard error, one string each.
std::vector<std::string> reports(const std::string& text) {
    std::vector<std::string> out;
    const std::string start = "\r\nrun-time error ";
    for (std::size_t at = text.find(start); at != std::string::npos;) {
        const std::size_t next = text.find(start, at + start.size());
        out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    if (text.rfind(start, 0) != 0 && !text.empty()) out.insert(out.begin(), text);
    return out;
}

// A working folder with the input of the recorded cracking beam.
class file_fault : public ::testing::Test {
protected:
    void SetUp() override { directory.write("input_2.txt", read_file(beam / "input_2.txt")); }

    fs::path at(const std::string& name) const { return directory.path() / name; }

    program_run run(run_options options = {}) {
        return mphi::testing::run_program_in(directory.path(), options);
    }

    // Files that only an unprivileged user sees as they are: root ignores their modes.
    program_run run_unprivileged() {
        mphi::testing::allow_unprivileged_user(directory.path());
        run_options options;
        options.unprivileged = true;
        return run(options);
    }

    void expect_report(const program_run& result, const std::string& expected_heading) {
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.signal, 0);
        EXPECT_TRUE(is_one_report(result.standard_error)) << result.standard_error;
        EXPECT_EQ(mphi::testing::report_heading(result.standard_error), expected_heading);
        EXPECT_EQ(result.standard_output, "");
        EXPECT_EQ(result.input.value_or("<missing>"), read_file(beam / "input_2.txt"));
    }

    scratch_directory directory;
};

#define SKIP_UNLESS_UNPRIVILEGED_RUNS_ARE_POSSIBLE()                               \
    do {                                                                           \
        const std::string why_not = mphi::testing::unprivileged_run_impossible();  \
        if (!why_not.empty()) GTEST_SKIP() << why_not;                             \
    } while (false)

// The result records stay in the output buffer (4 records of 27 bytes, 13 of 52, both
// below one 1024-byte block) until the files are closed, so a full disk shows only then:
// the CLOSE form. The other file is still written whole, and the run ends with status 1.
struct full_disk_case {
    std::vector<std::string> on_full_disk;
    std::string reported;
};

void PrintTo(const full_disk_case& c, std::ostream* out) { *out << c.reported; }

class full_disk : public file_fault, public ::testing::WithParamInterface<full_disk_case> {};

TEST_P(full_disk, is_reported_at_closing_and_the_other_file_is_complete) {
    for (const std::string& name : GetParam().on_full_disk) fs::create_symlink("/dev/full", at(name));
    const program_run result = run();

    expect_report(result, heading(6422, "CLOSE", GetParam().reported));
    for (const std::string& name : {std::string("output.txt"), std::string("mom_curv.txt")}) {
        const bool full = std::find(GetParam().on_full_disk.begin(), GetParam().on_full_disk.end(),
                                    name) != GetParam().on_full_disk.end();
        if (full) {
            EXPECT_TRUE(fs::is_symlink(at(name))) << name;
        } else {
            EXPECT_EQ(read_file(at(name)), read_file(beam / name)) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    all, full_disk,
    ::testing::Values(full_disk_case{{"output.txt"}, "output.txt"},
                      full_disk_case{{"mom_curv.txt"}, "mom_curv.txt"},
                      // Only the first failure is reported; both files are still closed.
                      full_disk_case{{"output.txt", "mom_curv.txt"}, "output.txt"}),
    [](const auto& info) { return "index_" + std::to_string(info.index); });

// A device or a pipe has no length: the first record does not cut it, it only writes.
TEST_F(file_fault, result_file_on_a_device_or_a_pipe_is_written_without_a_cut) {
    fs::create_symlink("/dev/null", at("output.txt"));
    ASSERT_EQ(::mkfifo(at("mom_curv.txt").c_str(), 0600), 0);
    // Held open for reading, the pipe takes the records (676 bytes, far below its size).
    const int pipe_end = ::open(at("mom_curv.txt").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipe_end, 0);

    const program_run result = run();
    std::string through_pipe(2048, '\0');
    const ssize_t got = ::read(pipe_end, through_pipe.data(), through_pipe.size());
    ::close(pipe_end);
    through_pipe.resize(got > 0 ? static_cast<std::size_t>(got) : 0);

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(through_pipe, read_file(beam / "mom_curv.txt"));
}

// A link whose target is missing names an existing file whose path does not exist
// (F6416); nothing is created at the target.
TEST_F(file_fault, result_file_linked_to_a_missing_file_is_a_missing_path) {
    fs::create_symlink(at("nowhere") / "output.txt", at("output.txt"));
    const program_run result = run();

    expect_report(result, heading(6416, "OPEN", "output.txt"));
    EXPECT_TRUE(fs::is_symlink(at("output.txt")));
    EXPECT_FALSE(fs::exists(at("nowhere")));
    EXPECT_FALSE(fs::exists(at("mom_curv.txt")));
}

// A folder opens for reading on this system, but it is no file of records: access is
// refused (F6414), the run stops before the later files are opened, and the files opened
// before keep what they held.
class folder_in_place : public file_fault, public ::testing::WithParamInterface<std::string> {};

TEST_P(folder_in_place, is_refused_when_it_is_opened) {
    const std::string& name = GetParam();
    if (name == "input_2.txt") fs::remove(at(name));
    fs::create_directory(at(name));
    if (name != "output.txt") directory.write("output.txt", old_content);
    const program_run result = run();

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(is_one_report(result.standard_error)) << result.standard_error;
    EXPECT_EQ(mphi::testing::report_heading(result.standard_error), heading(6414, "OPEN", name));
    EXPECT_TRUE(fs::is_directory(at(name)));
    if (name != "output.txt") {
        EXPECT_EQ(read_file(at("output.txt")), old_content);
    }
    // mom_curv.txt is opened last: a failure before it leaves it uncreated.
    if (name != "mom_curv.txt") {
        EXPECT_FALSE(fs::exists(at("mom_curv.txt")));
    }
}

INSTANTIATE_TEST_SUITE_P(all, folder_in_place,
                         ::testing::Values("input_2.txt", "output.txt", "mom_curv.txt"),
                         [](const auto& info) {
                             return info.param.substr(0, info.param.find('.'));
                         });

// With standard input, output and error open and the folder's lock held, a limit of 5
// open files leaves room for the input file only, 6 for the input file and output.txt.
struct file_limit_case {
    long limit;
    std::string refused;
};

void PrintTo(const file_limit_case& c, std::ostream* out) { *out << c.limit; }

class open_file_limit : public file_fault, public ::testing::WithParamInterface<file_limit_case> {};

TEST_P(open_file_limit, stops_the_run_at_the_first_file_beyond_it) {
    directory.write("output.txt", old_content);
    run_options options;
    options.open_file_limit = GetParam().limit;
    const program_run result = run(options);

    expect_report(result, heading(6417, "OPEN", GetParam().refused));
    EXPECT_EQ(result.output.value_or("<missing>"), old_content);
    // The refused opening creates nothing.
    EXPECT_FALSE(fs::exists(at("mom_curv.txt")));
}

INSTANTIATE_TEST_SUITE_P(all, open_file_limit,
                         ::testing::Values(file_limit_case{5, "output.txt"},
                                           file_limit_case{6, "mom_curv.txt"}),
                         [](const auto& info) { return "limit_" + std::to_string(info.param.limit); });

// The longest run of whole records (ended by CR LF) at the start of the text, within size.
std::string whole_records_within(const std::string& text, std::size_t size) {
    std::size_t end = 0;
    for (std::size_t next; (next = text.find("\r\n", end)) != std::string::npos && next + 2 <= size;) {
        end = next + 2;
    }
    return text.substr(0, end);
}

// What one run under a file-size limit left, with the names in its folder.
struct limited_run {
    program_run run;
    std::vector<std::string> names;
};

// Runs the recorded cracking beam under every file-size limit from 1 to largest bytes, four
// folders side by side; before each run its folder holds the given earlier result files
// (none when empty). Index i of the result is the run under the limit i.
std::vector<limited_run> runs_under_file_size_limits(long largest,
                                                     const std::string& earlier_results) {
    const std::string input = read_file(beam / "input_2.txt");
    std::vector<limited_run> outcomes(static_cast<std::size_t>(largest) + 1);
    constexpr long n_folders = 4;
    std::vector<std::thread> folders;
    for (long first = 1; first <= n_folders; ++first) {
        folders.emplace_back([&, first] {
            scratch_directory folder;
            folder.write("input_2.txt", input);
            for (long limit = first; limit <= largest; limit += n_folders) {
                if (!earlier_results.empty()) {
                    folder.write("output.txt", earlier_results);
                    folder.write("mom_curv.txt", earlier_results);
                }
                run_options options;
                options.file_size_limit = limit;
                limited_run& got = outcomes[static_cast<std::size_t>(limit)];
                got.run = mphi::testing::run_program_in(folder.path(), options);
                for (const auto& entry : fs::directory_iterator(folder.path())) {
                    got.names.push_back(entry.path().filename().string());
                }
                std::sort(got.names.begin(), got.names.end());
            }
        });
    }
    for (std::thread& folder : folders) folder.join();
    return outcomes;
}

// Checks the runs of runs_under_file_size_limits. A limit on the size of the files the run
// may write is met like a disk that fills up at that size, at every size: a file keeps the
// records that fit whole below it and no part of the next; one that no whole record
// reached keeps what it held before the run. The first file refused is reported (F6422,
// when the files are closed, for both files' records are still buffered then), and the run
// ends with its report, not by the system's file-size signal. The limit holds for the file
// that takes standard error too: the report reaches it up to the limit. No partial file
// is left behind.
void expect_whole_records_or_earlier_results(const std::vector<limited_run>& outcomes,
                                             const std::string& earlier_results) {
    const std::string output = read_file(beam / "output.txt");      // 4 records, 108 bytes
    const std::string mom_curv = read_file(beam / "mom_curv.txt");  // 13 records, 676 bytes
    ASSERT_EQ(output.size(), 108u);
    ASSERT_EQ(mom_curv.size(), 676u);
    auto expected = [&](const std::string& text, std::size_t size) {
        const std::string kept = whole_records_within(text, size);
        return kept.empty() ? earlier_results : kept;
    };
    for (std::size_t limit = 1; limit < outcomes.size(); ++limit) {
        SCOPED_TRACE("file-size limit " + std::to_string(limit));
        const program_run& result = outcomes[limit].run;
        const std::size_t size = limit;
        const std::string refused = size < output.size()     ? "output.txt"
                                    : size < mom_curv.size() ? "mom_curv.txt"
                                                             : "";
        const std::string report =
            refused.empty() ? ""
                            : std::string(mphi::report_text('F', 6422, "CLOSE", refused,
                                                            mphi::write_fault(EFBIG, refused).message)
                                              .text());
        EXPECT_EQ(result.exit_status, refused.empty() ? 0 : 1);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.standard_error, report.substr(0, size));
        EXPECT_EQ(result.output.value_or("<missing>"), expected(output, size));
        EXPECT_EQ(result.mom_curv.value_or("<missing>"), expected(mom_curv, size));
        EXPECT_EQ(outcomes[limit].names,
                  (std::vector<std::string>{"input_2.txt", "mom_curv.txt", "output.txt"}));
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(file_size_limit, at_every_size_leaves_whole_records_and_reports_a_full_disk) {
    expect_whole_records_or_earlier_results(runs_under_file_size_limits(700, ""), "");
}

// With earlier results in place: from 1 byte to below one record (27 bytes in output.txt,
// 52 in mom_curv.txt) the limit lets no whole record through, and the earlier results
// stay as they were; beyond, the whole records that fit replace them.
TEST(file_size_limit, below_one_record_keeps_the_earlier_results) {
    expect_whole_records_or_earlier_results(runs_under_file_size_limits(120, old_content),
                                            old_content);
}

// A result folder on a small tmpfs that the earlier results fill: the partial files
// receive nothing, and the earlier results stay. With room for one more page, output.txt
// is renewed and only mom_curv.txt keeps its earlier content.
struct small_disk_case {
    const char* name;
    const char* tmpfs_options;
    std::string refused;
};

void PrintTo(const small_disk_case& c, std::ostream* out) { *out << c.name; }

class small_disk : public ::testing::TestWithParam<small_disk_case> {};

TEST_P(small_disk, keeps_the_earlier_results_that_no_whole_record_reached) {
    mphi::testing::private_mount disk(GetParam().tmpfs_options);
    if (!disk.impossible().empty()) GTEST_SKIP() << disk.impossible();
    // One page each: input_2.txt, output.txt, mom_curv.txt.
    disk.write("input_2.txt", read_file(beam / "input_2.txt"));
    disk.write("output.txt", old_content);
    disk.write("mom_curv.txt", old_content);
    const program_run result = mphi::testing::run_program_in(disk.path());

    const std::string& refused = GetParam().refused;
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.standard_error,
              std::string(mphi::report_text('F', 6422, "CLOSE", refused,
                                            mphi::write_fault(ENOSPC, refused).message)
                              .text()));
    EXPECT_EQ(result.output.value_or("<missing>"),
              refused == "output.txt" ? old_content : read_file(beam / "output.txt"));
    EXPECT_EQ(result.mom_curv.value_or("<missing>"), old_content);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"input_2.txt", "mom_curv.txt", "output.txt"}));
}

INSTANTIATE_TEST_SUITE_P(all, small_disk,
                         ::testing::Values(small_disk_case{"full", "size=12k", "output.txt"},
                                           small_disk_case{"one_page_free", "size=16k",
                                                           "mom_curv.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a read-only file system the result files open for reading only; the first record,
// which would cut output.txt, is refused, and the report says why: the file system, not
// the descriptor the cut met.
TEST(read_only_file_system, refuses_the_first_record_and_says_why) {
    mphi::testing::private_mount disk("size=64k");
    if (!disk.impossible().empty()) GTEST_SKIP() << disk.impossible();
    disk.write("input_2.txt", read_file(beam / "input_2.txt"));
    disk.write("output.txt", old_content);
    disk.write("mom_curv.txt", old_content);
    ASSERT_TRUE(disk.remount_read_only());
    const program_run result = mphi::testing::run_program_in(disk.path());

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.standard_error,
              std::string(mphi::report_text('F', 6421, "WRITE", "output.txt",
                                            mphi::write_fault(EROFS, "output.txt").message)
                              .text()));
    EXPECT_NE(result.standard_error.find("(Read-only file system)"), std::string::npos);
    EXPECT_EQ(result.output.value_or("<missing>"), old_content);
    EXPECT_EQ(result.mom_curv.value_or("<missing>"), old_content);
}

// Started with standard output and error closed, the program must not hand their
// descriptors to its files: the report (here of a blank record after the last value)
// would then be written into the input file or a result file.
TEST_F(file_fault, closed_standard_streams_leave_the_files_alone) {
    directory.write("input_2.txt", read_file(beam / "input_2.txt") + "\n");
    run_options options;
    options.standard_streams_closed = true;
    const program_run result = run(options);

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.input.value_or("<missing>"), read_file(beam / "input_2.txt") + "\n");
    EXPECT_EQ(result.output.value_or("<missing>"), "");
    EXPECT_EQ(result.mom_curv.value_or("<missing>"), "");
}

TEST_F(file_fault, input_that_may_only_be_read_is_read_as_usual) {
    SKIP_UNLESS_UNPRIVILEGED_RUNS_ARE_POSSIBLE();
    fs::permissions(at("input_2.txt"), fs::perms::owner_read | fs::perms::group_read |
                                           fs::perms::others_read);
    const program_run result = run_unprivileged();

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.output.value_or("<missing>"), read_file(beam / "output.txt"));
    EXPECT_EQ(result.mom_curv.value_or("<missing>"), read_file(beam / "mom_curv.txt"));
    EXPECT_EQ(result.input.value_or("<missing>"), read_file(beam / "input_2.txt"));
}

TEST_F(file_fault, input_that_may_only_be_written_fails_at_its_first_read) {
    SKIP_UNLESS_UNPRIVILEGED_RUNS_ARE_POSSIBLE();
    fs::permissions(at("input_2.txt"), fs::perms::owner_write | fs::perms::group_write |
                                           fs::perms::others_write);
    const program_run result = run_unprivileged();

    expect_report(result, "\r\nrun-time error F6500: READ(input_2.txt)\r\n");
    EXPECT_EQ(result.output.value_or("<missing>"), "");
    EXPECT_EQ(result.mom_curv.value_or("<missing>"), "");
}

// No result file can be created in a folder that may not be written: access refused.
TEST_F(file_fault, folder_that_may_not_be_written_refuses_the_result_files) {
    SKIP_UNLESS_UNPRIVILEGED_RUNS_ARE_POSSIBLE();
    mphi::testing::allow_unprivileged_user(directory.path());
    fs::permissions(directory.path(), fs::perms::owner_write | fs::perms::group_write |
                                          fs::perms::others_write,
                    fs::perm_options::remove);
    const program_run result = run_unprivileged();

    expect_report(result, heading(6414, "OPEN", "output.txt"));
    EXPECT_FALSE(result.output);
    EXPECT_FALSE(result.mom_curv);
}

// Result files that may be written in a folder that may not: no partial file can be made
// beside them, so they are written in place, as a link is.
TEST_F(file_fault, result_files_in_a_folder_that_may_not_be_written_are_written_in_place) {
    SKIP_UNLESS_UNPRIVILEGED_RUNS_ARE_POSSIBLE();
    directory.write("output.txt", old_content);
    directory.write("mom_curv.txt", old_content);
    mphi::testing::allow_unprivileged_user(directory.path());
    for (const char* name : {"output.txt", "mom_curv.txt"}) {
        if (::geteuid() == 0 && ::chown(at(name).c_str(), 65534, 65534) != 0) FAIL() << name;
    }
    fs::permissions(directory.path(), fs::perms::owner_write | fs::perms::group_write |
                                          fs::perms::others_write,
                    fs::perm_options::remove);
    const program_run result = run_unprivileged();

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.output.value_or("<missing>"), read_file(beam / "output.txt"));
    EXPECT_EQ(result.mom_curv.value_or("<missing>"), read_file(beam / "mom_curv.txt"));
}

// A result file that may only be read opens read-only; its first record, which would cut
// it, is refused (F6421). It keeps its old content; the records written to the other file
// before the fault reach it at closing.
TEST_F(file_fault, output_that_may_only_be_read_refuses_the_first_record) {
    SKIP_UNLESS_UNPRIVILEGED_RUNS_ARE_POSSIBLE();
    directory.write("output.txt", old_content);
    fs::permissions(at("output.txt"), fs::perms::owner_read | fs::perms::others_read);
    const program_run result = run_unprivileged();

    expect_report(result, heading(6421, "WRITE", "output.txt"));
    // The refusal met at opening, not the descriptor open for reading only that the cut met.
    EXPECT_NE(result.standard_error.find("(Permission denied)"), std::string::npos)
        << result.standard_error;
    EXPECT_EQ(result.output.value_or("<missing>"), old_content);
    EXPECT_EQ(result.mom_curv.value_or("<missing>"), "");
}

TEST_F(file_fault, curve_file_that_may_only_be_read_keeps_it_and_the_points_are_complete) {
    SKIP_UNLESS_UNPRIVILEGED_RUNS_ARE_POSSIBLE();
    directory.write("mom_curv.txt", old_content);
    fs::permissions(at("mom_curv.txt"), fs::perms::owner_read | fs::perms::others_read);
    const program_run result = run_unprivileged();

    expect_report(result, heading(6421, "WRITE", "mom_curv.txt"));
    EXPECT_EQ(result.output.value_or("<missing>"), read_file(beam / "output.txt"));
    EXPECT_EQ(result.mom_curv.value_or("<missing>"), old_content);
}

// A run already stopping with a report still closes every file: a closing failure then
// follows as a second report, and the exit status stays 1.
TEST_F(file_fault, closing_failure_after_an_earlier_fault_is_reported_after_it) {
    SKIP_UNLESS_UNPRIVILEGED_RUNS_ARE_POSSIBLE();
    fs::create_symlink("/dev/full", at("output.txt"));
    directory.write("mom_curv.txt", old_content);
    fs::permissions(at("mom_curv.txt"), fs::perms::owner_read | fs::perms::others_read);
    const program_run result = run_unprivileged();

    EXPECT_EQ(result.exit_status, 1);
    const std::vector<std::string> seen = reports(result.standard_error);
    ASSERT_EQ(seen.size(), 2u) << result.standard_error;
    EXPECT_TRUE(is_one_report(seen[0])) << seen[0];
    EXPECT_TRUE(is_one_report(seen[1])) << seen[1];
    EXPECT_EQ(mphi::testing::report_heading(seen[0]), heading(6421, "WRITE", "mom_curv.txt"));
    EXPECT_EQ(mphi::testing::report_heading(seen[1]), heading(6422, "CLOSE", "output.txt"));
    EXPECT_EQ(result.mom_curv.value_or("<missing>"), old_content);
}

}  // namespace
