// The picture program as a user runs it, in the folder of a finished run.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plot/curve_plot.hpp"
#include "support/program_run.hpp"
#include "support/xml_document.hpp"

namespace fs = std::filesystem;
using mphi::testing::names_in;
using mphi::testing::read_file;
using mphi::testing::scratch_directory;

namespace {

// Starts the plot executable as a child process in scratch folders and checks what a user would
// see: exit status, both output streams, the picture and the names left in the folder. A test
// takes a map of file names to bytes from a shipped example, often alters it, and hands it to
// run_plot, which writes it out, runs the program and records the folder in a plot_run. Expected
// pictures come from the documentation folder or from the library's own drawing calls made in this
// process, and are compared byte for byte. Refusals are checked by comparing the folder afterwards
// with the map that went in.
std::map<std::string, std::string> example_files(const char* folder) {
    std::map<std::string, std::string> files;
    for (const char* name : {"input_2.txt", "output.txt", "mom_curv.txt"}) {
        files[name] = read_file(fs::path(MPHI_EXAMPLES) / folder / name);
    }
    return files;
}

struct plot_run {
    mphi::testing::program_run run;
    std::optional<std::string> picture;  // mom_curv.svg afterwards, when it is a file
    std::set<std::string> names;         // what the folder holds afterwards
    std::map<std::string, std::string> files;  // the files put there, as they are afterwards
};

// The order matters: prepare runs after the files are written and before the program starts, so it
// can remove one or put a folder in its place. The result is read back once the program has
// returned.
plot_run run_plot(const std::map<std::string, std::string>& files,
                  const std::vector<std::string>& arguments = {},
                  const std::function<void(const fs::path&)>& prepare = {}) {
    scratch_directory directory;
    for (const auto& [name, bytes] : files) directory.write(name, bytes);
    if (prepare) prepare(directory.path());
    plot_run result;
    result.run = mphi::testing::run_executable_in(MPHI_PLOT_EXECUTABLE, arguments, directory.path());
    const fs::path picture = directory.path() / "mom_curv.svg";
    // A folder may hold this name, as one test arranges; picture then stays empty while names
    // still lists it.
    if (fs::is_regular_file(picture)) result.picture = read_file(picture);
    result.names = names_in(directory.path());
    for (const auto& [name, bytes] : files) {
        // A file that was removed or turned into a folder is left out, so comparing the two maps
        // shows the loss.
        if (fs::is_regular_file(directory.path() / name)) result.files[name] = read_file(directory.path() / name);
    }
    return result;
}

// Failures come back as a bracketed text instead of a title, so a comparison in a test prints the
// reason and no null root is followed.
std::string title_of(const std::string& svg) {
    const auto parsed = mphi::testing::parse_xml(svg);
    if (!parsed.root) return "<not XML: " + parsed.error + ">";
    const auto titles = parsed.root->with_class("title");
    return titles.size() == 1 ? titles[0]->all_text : "<no single title>";
}

// The picture in the README is the one the program draws of the shipped example.
TEST(mphi_plot, draws_the_shipped_example_as_the_readme_shows_it) {
    const auto files = example_files("beam-350x700");
    const plot_run r = run_plot(files);
    ASSERT_FALSE(r.run.timed_out);
    EXPECT_EQ(r.run.exit_status, 0) << r.run.standard_error;
    EXPECT_EQ(r.run.standard_error, "");
    EXPECT_EQ(r.run.standard_output, "");
    // Must be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(r.picture);
    // Byte equality ties the two together: a change in how the curve is drawn also needs a new
    // copy of this SVG.
    EXPECT_EQ(*r.picture, read_file(fs::path(MPHI_DOCS) / "beam-350x700.svg"));
    EXPECT_EQ(r.files, files) << "the run's files are only read";
    // Looks for extra files, which r.files cannot show because it holds just the names that were
    // put in.
    EXPECT_EQ(r.names, (std::set<std::string>{"input_2.txt", "output.txt", "mom_curv.txt", "mom_curv.svg"}));
}

// What the program draws is the picture of the files in its folder, with the load of the
// input in the title when the input can be read, and an old picture is replaced.
TEST(mphi_plot, draws_the_files_of_its_folder) {
    for (const char* folder : {"beam-350x700", "column-500x500-high-load"}) {
        // A changeable copy, since the three runs below build on each other: input present, input
        // removed, input malformed.
        auto files = example_files(folder);
        auto data = mphi::read_curve(files["output.txt"], files["mom_curv.txt"]).data;
        ASSERT_TRUE(data) << folder;
        data->axial_load = mphi::axial_load_from_input(files["input_2.txt"]);
        const std::string with_load = mphi::curve_svg(*data);

        // The entry stays in the map, so the two later runs also start with an old picture to
        // replace.
        files["mom_curv.svg"] = "an old picture";
        // An absent picture is an empty optional and compares unequal to the string, so a run that
        // drew nothing fails here too.
        EXPECT_EQ(run_plot(files).picture, with_load) << folder;

        data->axial_load.reset();
        const std::string without_load = mphi::curve_svg(*data);
        files.erase("input_2.txt");
        EXPECT_EQ(run_plot(files).picture, without_load) << folder << ", no input";
        EXPECT_EQ(title_of(without_load), "Moment\u2013curvature curve");
        // "fifty" is not a number, yet the expected picture is the one without a load: a bad input
        // file costs the title its load and does not stop the drawing.
        files["input_2.txt"] = "50\r\nfifty\r\n";
        EXPECT_EQ(run_plot(files).picture, without_load) << folder << ", unreadable input";
    }
}

TEST(mphi_plot, explains_itself) {
    for (const char* option : {"--help", "-h"}) {
        // The folder holds a complete example, so the missing picture checked below is due to the
        // option and not to missing data.
        const plot_run r = run_plot(example_files("beam-350x700"), {option});
        EXPECT_EQ(r.run.exit_status, 0);
        EXPECT_EQ(r.run.standard_error, "");
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(r.run.standard_output.rfind("Usage: mphi-plot", 0), 0u) << r.run.standard_output;
        for (const char* word : {"output.txt", "mom_curv.txt", "input_2.txt", "mom_curv.svg", "exit status 1"}) {
            EXPECT_NE(r.run.standard_output.find(word), std::string::npos) << word;
        }
        const auto lines = std::count(r.run.standard_output.begin(), r.run.standard_output.end(), '\n');
        EXPECT_LE(lines, 8) << "a few lines";
        EXPECT_FALSE(r.picture) << "help draws nothing";
    }
}

// Every failure is one line of its own on standard error (not the analysis's run-time
// error report), exit status 1, and the folder exactly as it was: no picture, no half of
// one, the old picture untouched.
TEST(mphi_plot, refuses_missing_or_malformed_results_and_writes_nothing) {
    const auto good = example_files("beam-350x700");
    // Starts from the good files and changes one: nullopt removes it, while an empty string leaves
    // a file of zero bytes, which gets a different message. An old picture is added in either
    // case.
    auto with = [&](const char* name, std::optional<std::string> bytes) {
        auto files = good;
        if (bytes) files[name] = *bytes;
        else files.erase(name);
        files["mom_curv.svg"] = "an old picture";
        return files;
    };
    const struct {
        const char* name;
        std::map<std::string, std::string> files;
        // The cases that pass arguments keep the example's files unchanged, so the arguments alone
        // must cause the refusal.
        std::vector<std::string> arguments;
        // Null where the exact wording is not fixed; the general checks on the line's form still
        // apply.
        const char* message;
    } cases[] = {
        {"no output", with("output.txt", std::nullopt), {},
         "mphi-plot: cannot read output.txt (No such file or directory); run mphi in this folder first\n"},
        {"no curve", with("mom_curv.txt", std::nullopt), {},
         "mphi-plot: cannot read mom_curv.txt (No such file or directory); run mphi in this folder first\n"},
        {"empty output", with("output.txt", ""), {},
         "mphi-plot: output.txt holds 0 records, 4 expected (did the run finish?)\n"},
        {"curve not a number", with("mom_curv.txt", "   0.0 abc\r\n"), {},
         "mphi-plot: mom_curv.txt: record 1: \"abc\" is not a number\n"},
        {"curve of another run", with("mom_curv.txt", read_file(fs::path(MPHI_EXAMPLES) /
                                                                "column-500x500-high-load/mom_curv.txt")),
         {}, nullptr},
        {"unknown argument", with("input_2.txt", good.at("input_2.txt")), {"--svg"},
         "mphi-plot: unknown argument \"--svg\"; mphi-plot takes none (see mphi-plot --help)\n"},
        {"two arguments", with("input_2.txt", good.at("input_2.txt")), {"--help", "now"}, nullptr},
    };
    for (const auto& c : cases) {
        const plot_run r = run_plot(c.files, c.arguments);
        EXPECT_EQ(r.run.exit_status, 1) << c.name;
        EXPECT_EQ(r.run.standard_output, "") << c.name;
        const std::string& err = r.run.standard_error;
        EXPECT_EQ(err.rfind("mphi-plot: ", 0), 0u) << c.name << ": " << err;
        // One newline in total, together with a newline as the last character, means exactly one
        // line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        EXPECT_EQ(err.back(), '\n') << c.name;
        // The malformed curve record ends in "\r\n"; its carriage return must not be carried into
        // the message.
        EXPECT_EQ(err.find('\r'), std::string::npos) << c.name;
        EXPECT_FALSE(mphi::testing::is_one_report(err)) << c.name;
        if (c.message) {
            EXPECT_EQ(err, c.message) << c.name;
        }
        // c.files includes the old picture, so this also proves that it was not overwritten.
        EXPECT_EQ(r.files, c.files) << c.name << ": the folder must stay as it was";
        std::set<std::string> names;
        for (const auto& [name, bytes] : c.files) names.insert(name);
        EXPECT_EQ(r.names, names) << c.name;
    }
}

// A picture that cannot be put in place leaves no temporary file behind.
TEST(mphi_plot, leaves_nothing_behind_when_the_picture_cannot_be_written) {
    const auto files = example_files("beam-350x700");
    const plot_run blocked = run_plot(files, {}, [](const fs::path& dir) {
        // A folder with something in it takes the picture's name, so a finished picture cannot be
        // renamed over it.
        fs::create_directory(dir / "mom_curv.svg");
        std::ofstream(dir / "mom_curv.svg" / "inside") << "kept";
    });
    EXPECT_EQ(blocked.run.exit_status, 1);
    // Just the beginning is compared, which leaves the system's reason open.
    EXPECT_EQ(blocked.run.standard_error.rfind("mphi-plot: mom_curv.svg: cannot put it in place: ", 0), 0u)
        << blocked.run.standard_error;
    EXPECT_EQ(std::count(blocked.run.standard_error.begin(), blocked.run.standard_error.end(), '\n'), 1);
    // Here mom_curv.svg is the folder made above; a leftover temporary file would appear as a
    // fifth name.
    EXPECT_EQ(blocked.names, (std::set<std::string>{"input_2.txt", "output.txt", "mom_curv.txt", "mom_curv.svg"}));

    // The picture beyond the file-size limit (its signal ignored, as nohup may leave it):
    // the write fails, the earlier picture stays, nothing else is left.
    scratch_directory limited;
    // The folder is filled by hand because run_plot has no way to pass a size limit or ignored
    // signals.
    for (const auto& [name, bytes] : files) limited.write(name, bytes);
    limited.write("mom_curv.svg", "an earlier picture");
    mphi::testing::run_options options;
    options.executable = MPHI_PLOT_EXECUTABLE;
    // In bytes; the test relies on the picture being larger than this.
    options.file_size_limit = 4096;
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which the
    // program can report and clean up after.
    options.ignored_signals = {SIGXFSZ};
    const auto too_large = mphi::testing::run_program_in(limited.path(), options);
    EXPECT_EQ(too_large.exit_status, 1);
    EXPECT_EQ(too_large.standard_error, "mphi-plot: mom_curv.svg: cannot write it: File too large\n");
    EXPECT_EQ(read_file(limited.path() / "mom_curv.svg"), "an earlier picture");
    EXPECT_EQ(names_in(limited.path()),
              (std::set<std::string>{"input_2.txt", "output.txt", "mom_curv.txt", "mom_curv.svg"}));

    const plot_run unreadable = run_plot(files, {}, [](const fs::path& dir) {
        // The file has to go first, since a folder cannot be created while a file holds the name.
        fs::remove(dir / "output.txt");
        fs::create_directory(dir / "output.txt");
    });
    EXPECT_EQ(unreadable.run.exit_status, 1);
    // The name exists but cannot be read as a file, so the reason differs from the one for a
    // missing output.txt while the rest of the message stays the same.
    EXPECT_EQ(unreadable.run.standard_error,
              "mphi-plot: cannot read output.txt (Is a directory); run mphi in this folder first\n");
    EXPECT_FALSE(unreadable.picture);
}

}  // namespace
