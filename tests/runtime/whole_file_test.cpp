// The whole-file write the programs share: the file holds its earlier content or all of the
// new one, and no partial file is left, whatever step fails.
#include "runtime/whole_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;
using mphi::testing::names_in;
using mphi::testing::read_file;
using mphi::testing::scratch_directory;
using mphi::whole_file_failure;

TEST(whole_file, its_partial_file_is_hidden_beside_it_and_names_the_process) {
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(mphi::whole_file_partial_name("interaction.csv"), ".interaction.csv." + pid + ".partial");
    EXPECT_EQ(mphi::whole_file_partial_name("run/a/mom_curv.svg"), "run/a/.mom_curv.svg." + pid + ".partial");
    EXPECT_EQ(mphi::whole_file_partial_name("/x"), "/.x." + pid + ".partial");
}

// A new file and a file replaced: the bytes, the permissions of any new file, nothing else
// in the folder.
TEST(whole_file, writes_the_bytes_whole_with_the_permissions_of_a_new_file) {
    scratch_directory folder;
    const fs::path file = folder.path() / "picture.svg";
    const std::string bytes = std::string("<svg>\0\r\n", 8) + std::string(100000, 'x');
    for (const std::string& earlier : {std::string(), std::string("an earlier, longer content\n")}) {
        if (!earlier.empty()) folder.write("picture.svg", earlier);
        ASSERT_FALSE(mphi::write_whole_file(file.string(), bytes));
        EXPECT_EQ(read_file(file), bytes);
        EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"picture.svg"});
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
    }
}

// A partial file of this process's id was left by an earlier process: removed, and a link
// there is not written through.
TEST(whole_file, replaces_what_an_ended_process_left_and_follows_no_link) {
    scratch_directory folder;
    const fs::path file = folder.path() / "interaction.csv";
    folder.write("elsewhere.txt", "kept");
    fs::create_symlink(folder.path() / "elsewhere.txt", mphi::whole_file_partial_name(file.string()));
    ASSERT_FALSE(mphi::write_whole_file(file.string(), "new\n"));
    EXPECT_EQ(read_file(file), "new\n");
    EXPECT_EQ(read_file(folder.path() / "elsewhere.txt"), "kept");
    EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"elsewhere.txt", "interaction.csv"}));
}

// Each step that can fail: the step and the system's reason, and the folder as it was.
TEST(whole_file, a_failed_step_leaves_the_folder_as_it_was) {
    scratch_directory folder;
    // No folder to make the partial file in.
    const auto no_folder = mphi::write_whole_file((folder.path() / "missing" / "a.csv").string(), "x");
    ASSERT_TRUE(no_folder);
    EXPECT_EQ(no_folder->at, whole_file_failure::step::create);
    EXPECT_EQ(no_folder->error, ENOENT);

    // A folder in the file's place: the partial file is written, the rename is refused.
    fs::create_directory(folder.path() / "a.csv");
    std::ofstream(folder.path() / "a.csv" / "inside") << "kept";
    const auto blocked = mphi::write_whole_file((folder.path() / "a.csv").string(), "x");
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->at, whole_file_failure::step::put_in_place);
    EXPECT_EQ(blocked->error, EISDIR);
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"a.csv"});
    EXPECT_EQ(read_file(folder.path() / "a.csv" / "inside"), "kept");
}

// A write beyond the file-size limit (in a child, which takes the limit and ignores the
// signal): EFBIG at the write, the earlier file kept, no partial file.
TEST(whole_file, a_write_beyond_the_file_size_limit_fails_at_the_write) {
    scratch_directory folder;
    folder.write("a.csv", "earlier\n");
    const std::string path = (folder.path() / "a.csv").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{1000, 1000};
        std::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        const auto failure = mphi::write_whole_file(path, std::string(5000, 'y'));
        if (!failure) ::_exit(11);
        if (failure->at != whole_file_failure::step::write) ::_exit(12);
        ::_exit(failure->error == EFBIG ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit, 11: written, 12: another step, 13: another error";
    EXPECT_EQ(read_file(path), "earlier\n");
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"a.csv"});
}

}  // namespace
