/*
 * Exercises the text-file layer against real files: opening by name, reading number records up to
 * the end test, writing number records, and turning system errors into error codes. The fixture
 * makes a scratch directory the working directory, so a test hands the layer a bare name and then
 * inspects the same file through the file system. Open files are state shared by the process,
 * released by close_all_files. Checks on a finished result file therefore come after that call,
 * which also reports a fault if closing fails.
 */
#include "app/program_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/number_text.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;
using mphi::testing::read_file;
using mphi::testing::scratch_directory;

// The file layer opens names relative to the working directory, as the program does.
class in_scratch_directory : public ::testing::Test {
protected:
    void SetUp() override {
        // The old working directory has to be saved before the change, since TearDown returns to
        // it.
        previous_ = fs::current_path();
        fs::current_path(directory_.path());
    }
    // Closes before leaving the directory, because files may have been opened by relative names.
    // It also covers a test that a failed ASSERT ended early, whose open files would otherwise
    // carry over into the next test of the process.
    void TearDown() override {
        mphi::close_all_files();
        fs::current_path(previous_);
    }
    fs::path path(const std::string& name) const { return directory_.path() / name; }

    scratch_directory directory_;

private:
    fs::path previous_;
};

// The blanks around the name are dropped, and the file exists as soon as it is opened, before a
// record is written. An empty file is at its end at once, whereas one with content is not.
TEST_F(in_scratch_directory, opening_creates_a_missing_file_empty_and_leaves_an_existing_one_alone) {
    mphi::text_file& created = mphi::open_text_file("  new.txt ");
    EXPECT_EQ(created.name, "new.txt");
    EXPECT_EQ(created.access, mphi::file_access::read_write);
    EXPECT_TRUE(fs::exists(path("new.txt")));
    EXPECT_TRUE(mphi::at_end_of_input(created));

    directory_.write("old.txt", "old content\n");
    mphi::text_file& existing = mphi::open_text_file("old.txt");
    EXPECT_FALSE(mphi::at_end_of_input(existing));
    ASSERT_FALSE(mphi::close_all_files());
    EXPECT_EQ(read_file(path("old.txt")), "old content\n");
}

// The end test comes before each read, and the bound of 3 keeps a wrong end test from writing past
// the array. The blank line is passed over, the text after 2.5 is ignored, and the last record
// counts without a line end. The final position is the whole file: 5 + 2 + 8 + 2 = 17 bytes.
TEST_F(in_scratch_directory, reads_values_until_the_end_test_is_true) {
    directory_.write("input.txt", "1.5\r\n\r\n2.5 kN\r\n-3");
    mphi::text_file& input = mphi::open_text_file("input.txt");
    double values[3] = {0, 0, 0};
    int read = 0;
    while (!mphi::at_end_of_input(input) && read < 3) {
        EXPECT_TRUE(mphi::read_number_record(input, values[read++]));
    }
    EXPECT_EQ(read, 3);
    EXPECT_TRUE(mphi::at_end_of_input(input));
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(values[1], 2.5);
    EXPECT_EQ(values[2], -3);
    EXPECT_EQ(input.read_position, 17);
}

// A lone comma is a record without a value: the read returns false and leaves the target alone,
// yet the record is consumed. False therefore does not mean that the input has ended.
TEST_F(in_scratch_directory, a_null_value_leaves_the_target_as_it_was) {
    directory_.write("input.txt", ",\n");
    mphi::text_file& input = mphi::open_text_file("input.txt");
    double target = 7.0;
    EXPECT_FALSE(mphi::read_number_record(input, target));
    EXPECT_EQ(target, 7.0);
    EXPECT_TRUE(mphi::at_end_of_input(input));
}

TEST_F(in_scratch_directory, reads_across_the_1024_byte_blocks) {
    std::string bytes;
    // Gives 10 * 2 + 90 * 3 + 300 * 4 = 1490 bytes. The record 283 starts at byte 1022, so its
    // digits are split by the block boundary at 1024.
    for (int i = 0; i < 400; ++i) bytes += std::to_string(i) + "\n";
    directory_.write("input.txt", bytes);
    mphi::text_file& input = mphi::open_text_file("input.txt");
    for (int i = 0; i < 400; ++i) {
        double value = -1;
        ASSERT_TRUE(mphi::read_number_record(input, value));
        ASSERT_EQ(value, i);
    }
    EXPECT_TRUE(mphi::at_end_of_input(input));
}

TEST_F(in_scratch_directory, the_first_record_replaces_what_the_file_held) {
    // Far longer than the 27 and 52 bytes of the two records, so any old content left behind would
    // show in the comparison.
    directory_.write("result.txt", std::string(5000, 'x'));
    mphi::text_file& result = mphi::open_text_file("result.txt");
    mphi::write_number_record(result, 1.0);
    mphi::write_number_record(result, 0.5, 2.5);
    ASSERT_FALSE(mphi::close_all_files());
    EXPECT_EQ(read_file(path("result.txt")),
              "        1.000000000000000\r\n"
              "   5.000000000000000E-001        2.500000000000000\r\n");
}

// Replacement begins with the first record, not with opening, so opening and closing alone must
// leave the old bytes.
TEST_F(in_scratch_directory, a_file_that_receives_no_record_keeps_its_content) {
    directory_.write("result.txt", "earlier results\n");
    mphi::open_text_file("result.txt");
    ASSERT_FALSE(mphi::close_all_files());
    EXPECT_EQ(read_file(path("result.txt")), "earlier results\n");
}

// A regular result file receives its records in a partial file beside it, block by
// block; the file keeps its content until the closing puts the partial file in its place.
TEST_F(in_scratch_directory, records_reach_a_partial_file_in_blocks_of_1024_bytes_that_replaces_the_file) {
    directory_.write("result.txt", "earlier results\n");
    // A mode set explicitly, so that the check at the end compares with a known value.
    fs::permissions(path("result.txt"), fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read);
    mphi::text_file& result = mphi::open_text_file("result.txt");
    for (int i = 0; i < 19; ++i) mphi::write_number_record(result, 1.0, 2.0);  // 988 bytes
    // file_size throws for a missing file, so this also shows that the partial file already exists
    // while its first block is still held back.
    EXPECT_EQ(fs::file_size(path(".result.txt.partial")), 0u);
    mphi::write_number_record(result, 1.0, 2.0);  // 1040 bytes: one block passed, split record
    // Only the full block is out: 988 bytes and the first 36 of the twentieth record. Its other 16
    // bytes follow at closing.
    EXPECT_EQ(fs::file_size(path(".result.txt.partial")), 1024u);
    EXPECT_EQ(read_file(path("result.txt")), "earlier results\n");
    ASSERT_FALSE(mphi::close_all_files());
    EXPECT_FALSE(fs::exists(path(".result.txt.partial")));
    const std::string bytes = read_file(path("result.txt"));
    EXPECT_EQ(bytes.size(), 1040u);
    // The twentieth record starts at byte 988, so byte 1000 is its offset 12, and the 40 bytes up
    // to its end span the block boundary.
    EXPECT_EQ(bytes.substr(1000, 40), mphi::number_record(std::vector<double>{1.0, 2.0}).substr(12, 40));
    // The new file has the mode of the one it replaces.
    EXPECT_EQ(fs::status(path("result.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Renaming would replace a link, not what it points to, and would split the names of a
// file that has two; a partial file of that name may belong to a run in progress. Such
// files are cut at their first record and written in place.
TEST_F(in_scratch_directory, a_link_a_file_of_two_names_or_one_beside_a_partial_file_is_written_in_place) {
    directory_.write("target.txt", "earlier\n");
    fs::create_symlink("target.txt", path("linked.txt"));
    directory_.write("one.txt", "earlier\n");
    fs::create_hard_link(path("one.txt"), path("two.txt"));
    directory_.write("busy.txt", "earlier\n");
    directory_.write(".busy.txt.partial", "someone else's\n");
    for (const char* name : {"linked.txt", "one.txt", "busy.txt"}) {
        mphi::write_number_record(mphi::open_text_file(name), 1.0);
    }
    ASSERT_FALSE(mphi::close_all_files());

    const std::string record = mphi::number_record(std::vector<double>{1.0});
    EXPECT_TRUE(fs::is_symlink(path("linked.txt")));
    EXPECT_EQ(read_file(path("target.txt")), record);
    EXPECT_EQ(fs::hard_link_count(path("one.txt")), 2u);
    // Read through the other name: the record appears here only if both names still share one
    // file, which the link count of 2 confirms too.
    EXPECT_EQ(read_file(path("two.txt")), record);
    EXPECT_EQ(read_file(path("busy.txt")), record);
    EXPECT_EQ(read_file(path(".busy.txt.partial")), "someone else's\n");
    EXPECT_FALSE(fs::exists(path(".linked.txt.partial")));
    EXPECT_FALSE(fs::exists(path(".one.txt.partial")));
}

// try_open_text_file hands back the fault instead of a file. Each ASSERT_TRUE must precede the use
// of its fault, which is empty when the opening succeeded.
TEST_F(in_scratch_directory, opening_failures_carry_the_number_of_their_cause) {
    mphi::text_file* opened = nullptr;
    const auto missing_folder = mphi::try_open_text_file("no-such-folder/output.txt", opened);
    ASSERT_TRUE(missing_folder);
    EXPECT_EQ(missing_folder->code, mphi::error_code::path_missing);
    EXPECT_EQ(missing_folder->operation, "OPEN");
    EXPECT_EQ(missing_folder->file_name, "no-such-folder/output.txt");

    // A folder in the file's place counts as refused access, not as a missing path.
    fs::create_directory(path("output.txt"));
    const auto folder = mphi::try_open_text_file("output.txt", opened);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->code, mphi::error_code::access_refused);

    const auto too_long = mphi::try_open_text_file(std::string(300, 'n'), opened);
    ASSERT_TRUE(too_long);
    EXPECT_EQ(too_long->code, mphi::error_code::file_name_invalid)
        << "a name of 259 characters is still too long for one path element";
}

// Needs no files, as the system error is passed in directly. The same error can mean different
// things by operation: ENOSPC is open_failed when opening but disk_full when writing. Among the
// errors listed, only ENOSPC, EDQUOT and EFBIG give disk_full on a write; the others give
// write_refused.
TEST(file_faults, map_system_errors_to_error_codes) {
    using code = mphi::error_code;
    constexpr code refused = code::write_refused;
    struct mapping {
        int system_error;
        code open;
        code write;
    } cases[] = {
        {EACCES, code::access_refused, refused},
        {EROFS, code::access_refused, refused},
        {EISDIR, code::access_refused, refused},
        {EEXIST, code::created_meanwhile, refused},
        {ENOENT, code::path_missing, refused},
        {ENOTDIR, code::path_missing, refused},
        {EMFILE, code::too_many_open_files, refused},
        {ENFILE, code::too_many_open_files, refused},
        {ENAMETOOLONG, code::file_name_invalid, refused},
        {EINVAL, code::file_name_invalid, refused},
        {EBADF, code::open_failed, refused},
        {ENOSPC, code::open_failed, code::disk_full},
        {EDQUOT, code::open_failed, code::disk_full},
        {EFBIG, code::open_failed, code::disk_full},
    };
    for (const auto& c : cases) {
        const mphi::file_fault open = mphi::open_fault(c.system_error, "f");
        const mphi::file_fault write = mphi::write_fault(c.system_error, "f");
        EXPECT_EQ(open.code, c.open) << c.system_error;
        EXPECT_EQ(write.code, c.write) << c.system_error;
        // The report's operation is the code's.
        EXPECT_EQ(open.operation, mphi::entry_of(open.code).operation) << c.system_error;
        EXPECT_EQ(write.operation, mphi::entry_of(write.code).operation) << c.system_error;
    }
}

// Opening falls back to reading alone when writing is not permitted, and the access field records
// it.
TEST_F(in_scratch_directory, a_read_only_file_is_opened_for_reading_and_read_as_usual) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens a read-only file for writing too";
    directory_.write("input.txt", "42\n");
    fs::permissions(path("input.txt"), fs::perms::owner_read);
    mphi::text_file& input = mphi::open_text_file("input.txt");
    EXPECT_EQ(input.access, mphi::file_access::read_only);
    double value = 0;
    EXPECT_TRUE(mphi::read_number_record(input, value));
    EXPECT_EQ(value, 42);
}

}  // namespace
