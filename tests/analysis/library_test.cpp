// The analysis as a library: every golden case read and analysed without the program gives
// the program's bytes and its report; analyses on many threads at once give the bits of one
// at a time; a fault comes back as the error whatever traps the caller has enabled, and the
// caller's floating-point environment is the same afterwards.
#include "mphi/mphi.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfenv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "mphi/input_file.hpp"
#include "mphi/result_files.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;

// The path is joined from two adjacent string literals, so MPHI_TEST_DATA must itself be a
// literal. A missing golden folder throws here and fails the calling test.
std::vector<fs::path> golden_cases() {
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(MPHI_TEST_DATA "/golden")) {
        if (entry.is_directory()) cases.push_back(entry.path());
    }
    // Directory iteration has no specified order. Sorting gives a section the same index on each
    // run, so the index printed by a failing thread test can be traced back to its case.
    std::sort(cases.begin(), cases.end());
    return cases;
}

// A file that was not recorded reads as empty text, so a case without stderr.txt simply expects no
// report. A case without exit_status.txt still fails, because an empty status matches neither
// "0\n" nor "1\n".
std::string recorded(const fs::path& file) {
    return fs::exists(file) ? mphi::testing::read_file(file) : std::string();
}

// The report as the program names the files: by the names it opens them with.
std::string program_report(mphi::analysis_error error) {
    // The library was given a full path, while the recorded report holds the bare name. The error
    // is taken by value, so only this copy is renamed.
    if (error.letter() == 'F') error.file_name = "input_2.txt";
    return mphi::report_text(error);
}

TEST(library, gives_the_program_bytes_and_report_of_every_golden_case) {
    const std::vector<fs::path> cases = golden_cases();
    // With an empty or truncated folder the loop would compare nothing and still pass.
    ASSERT_GT(cases.size(), 300u);
    for (const fs::path& dir : cases) {
        SCOPED_TRACE(dir.filename().string());
        const mphi::input_reading reading = mphi::read_input((dir / "input_2.txt").string());
        const std::string status = recorded(dir / "exit_status.txt");
        // A reading with an error is finished here, because the code below dereferences its
        // section.
        if (reading.error) {
            EXPECT_EQ(program_report(*reading.error), recorded(dir / "stderr.txt"));
            EXPECT_EQ(recorded(dir / "output.txt"), "");
            EXPECT_EQ(status, "1\n");
            continue;
        }
        const mphi::analysis_result result = mphi::analyse(*reading.section, mphi::options_of(reading));
        // The texts are compared before completeness is looked at, so an analysis that stopped on
        // an error must also match what was recorded for the part it did produce.
        EXPECT_EQ(mphi::output_text(result), recorded(dir / "output.txt"));
        EXPECT_EQ(mphi::mom_curv_text(result), recorded(dir / "mom_curv.txt"));
        EXPECT_EQ(result.error ? program_report(*result.error) : "", recorded(dir / "stderr.txt"));
        EXPECT_EQ(status, result.complete() ? "0\n" : "1\n");
        if (result.complete()) {
            EXPECT_EQ(result.curve.size(), mphi::n_curve_points);
        }
    }
}

// Every value of a result as its bit pattern, with the error's texts.
std::vector<std::uint64_t> bits_of(const mphi::analysis_result& r, std::string& error) {
    std::vector<std::uint64_t> bits;
    auto add = [&](const mphi::section_state& s) {
        for (double v : {s.curvature, s.moment, s.ref_strain}) bits.push_back(std::bit_cast<std::uint64_t>(v));
    };
    if (r.cracking) {
        bits.push_back(static_cast<std::uint64_t>(r.cracking->kind));
        add(r.cracking->point);
    }
    if (r.yield) {
        bits.push_back(static_cast<std::uint64_t>(r.yield->governs));
        add(r.yield->point);
    }
    for (const mphi::section_state& s : r.curve) add(s);
    // The text is assigned on each call, so a string used before keeps nothing old; empty means
    // there was no error.
    error = r.error ? mphi::report_text(*r.error) : "";
    return bits;
}

TEST(library_threads, give_the_bits_of_one_analysis_at_a_time) {
    std::vector<mphi::section_input> sections;
    for (const fs::path& dir : golden_cases()) {
        const mphi::input_reading reading = mphi::read_input((dir / "input_2.txt").string());
        // Only inputs that could be read are kept, so a section index counts readable cases and
        // not golden folders.
        if (reading.section) sections.push_back(*reading.section);
    }
    std::vector<std::vector<std::uint64_t>> expected_bits(sections.size());
    std::vector<std::string> expected_errors(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The reference values are formed on this one thread before any other is started.
        expected_bits[i] = bits_of(mphi::analyse(sections[i]), expected_errors[i]);
    }

    constexpr int n_threads = 8;
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        // The outer vectors get their full size before the threads start and are not resized
        // afterwards. Each thread then writes only to its own element t, so no lock is needed.
        std::vector<std::vector<std::vector<std::uint64_t>>> bits(n_threads);
        std::vector<std::vector<std::string>> errors(n_threads);
        std::vector<std::thread> threads;
        for (int t = 0; t < n_threads; ++t) {
            // t is captured by value because the loop goes on changing it. The rest is captured by
            // reference and outlives the threads, which are joined within the same round.
            threads.emplace_back([&, t] {
                bits[t].resize(sections.size());
                errors[t].resize(sections.size());
                // Each thread starts at another section, so that different sections and
                // different faults run side by side.
                for (std::size_t k = 0; k < sections.size(); ++k) {
                    // With 300 sections, thread 7 starts at 7 * 37 = 259, reaches 299 at k = 40
                    // and wraps to 0 at k = 41. As k takes as many values as there are sections,
                    // each thread still visits every section exactly once.
                    const std::size_t i = (k + static_cast<std::size_t>(t) * 37) % sections.size();
                    bits[t][i] = bits_of(mphi::analyse(sections[i]), errors[t][i]);
                }
            });
        }
        // All threads must be joined before the first assertion: a failing ASSERT returns from the
        // test, and destroying a thread that is still joinable terminates the program.
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < n_threads; ++t) {
            for (std::size_t i = 0; i < sections.size(); ++i) {
                ASSERT_EQ(bits[t][i], expected_bits[i]) << "round " << round << ", thread " << t << ", section " << i;
                ASSERT_EQ(errors[t][i], expected_errors[i]) << "round " << round << ", thread " << t;
            }
        }
    }
}

// A section of the example beam with the numbers given.
mphi::section_input beam(double load, double fc, double k, double fy, double width, double height,
                         std::vector<double> areas) {
    mphi::section_input s;
    s.axial_load = load;
    s.fc = fc;
    s.confinement = k;
    s.fy = fy;
    s.width = width;
    s.height = height;
    // The covers are the same for every section built here; a caller that needs others sets them
    // on the returned value.
    s.cover_bottom = 50;
    s.cover_top = 50;
    s.cover_side = 40;
    s.bar_areas = std::move(areas);
    return s;
}

// One row of the fault table. A row that leaves out field gets an empty string, which also states
// that the error must carry no name.
struct faulting_section {
    const char* what;
    mphi::section_input section;
    const char* code;
    const char* field = "";  // the field an F6700 names
};

// Within this namespace the unqualified name finds this constant before the C library function
// nan.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(library_faults, come_back_as_the_error_with_the_callers_environment_kept) {
    // The yield strength of 1e39 is a normal double but lies above the largest single precision
    // value, about 3.4e38. The row with both fy and width NaN expects "fy", which pins the order
    // in which the fields are checked.
    const faulting_section cases[] = {
        {"zero width: 0/0 in the load ratio", beam(-419, 39.79, 1.303, 555, 0, 240, {1648, 1648}), "M6101"},
        {"zero height: division by zero", beam(2707.5, 24.89, 1.477, 421, 490, 0, {312.7, 938.2}), "M6103"},
        {"yield strength beyond single precision", beam(50, 35, 1.1, 1e39, 350, 700, {1473, 402}), "M6104"},
        {"strength below 8", beam(50, 7, 1.1, 500, 350, 700, {1473, 402}), "M6201"},
        {"secant modulus above Ec", beam(947.7, 120.01, 1.486, 478, 450, 350, {1377.9, 590.5, 1968.5}), "M6202"},
        {"negative width", beam(655.1, 50.02, 1.548, 529, -320, 200, {486}), "M6203"},
        {"tension beyond the steel", beam(-4000, 35, 1.1, 500, 350, 700, {1473, 402}), "M6300"},
        // Refused before any value is formed, naming the first such field.
        {"NaN strength", beam(50, nan, 1.1, 500, 350, 700, {1473, 402}), "F6700", "fc"},
        {"infinite axial load", beam(inf, 35, 1.1, 500, 350, 700, {1473, 402}), "F6700", "axial_load"},
        {"negative infinite width", beam(50, 35, 1.1, 500, -inf, 700, {1473, 402}), "F6700", "width"},
        {"NaN yield strength and width", beam(50, 35, 1.1, nan, nan, 700, {1473, 402}), "F6700", "fy"},
        {"NaN second bar area", beam(50, 35, 1.1, 500, 350, 700, {1473, nan}), "F6700", "bar_areas[1]"},
        {"NaN in the first of eleven rows", beam(50, 35, 1.1, 500, 350, 700, std::vector<double>(11, nan)),
         "F6700", "bar_areas[0]"},
    };
    for (const faulting_section& c : cases) {
        // With traps on, a floating-point fault that reached the caller's settings would raise a
        // signal and end the process instead of returning an error.
        for (bool traps : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (traps ? ", caller's traps on" : ", traps off"));
            // The last check expects no flag at all, so flags raised by earlier code have to be
            // cleared first.
            std::feclearexcept(FE_ALL_EXCEPT);
            // A rounding mode other than the default is needed here: if the analysis merely reset
            // the mode to nearest, a caller already using nearest could not tell.
            std::fesetround(FE_TOWARDZERO);
            if (traps) feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
            const int round_before = std::fegetround();
            const int traps_before = fegetexcept();
            const mphi::analysis_result result = mphi::analyse(c.section);
            // The mode, traps and flags are read straight after the call, before other code can
            // change them.
            const int round_after = std::fegetround();
            const int traps_after = fegetexcept();
            const int flags_after = std::fetestexcept(FE_ALL_EXCEPT);
            // The test's own settings are undone before the assertions, since ASSERT_TRUE may
            // leave the function and later tests would then run with traps on and rounding toward
            // zero.
            fedisableexcept(FE_ALL_EXCEPT);
            std::fesetround(FE_TONEAREST);
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->code_text(), c.code) << result.error->message;
            // For an F6700 the file_name member carries the name of the refused field, not of a
            // file.
            EXPECT_EQ(result.error->file_name, c.field);
            if (*c.field) {  // refused before anything is computed
                EXPECT_FALSE(result.cracking);
            }
            EXPECT_EQ(round_after, round_before);
            EXPECT_EQ(traps_after, traps_before);
            // Even a section that ends in a fault such as 0/0 must leave no exception flag raised
            // for the caller.
            EXPECT_EQ(flags_after, 0);
        }
    }
}

// If the example cannot be read, a default section is returned instead of an exception being
// thrown.
mphi::section_input example_beam() {
    const mphi::input_reading reading = mphi::read_input(MPHI_EXAMPLES "/beam-350x700/input_2.txt");
    return reading.section.value_or(mphi::section_input{});
}

// Cancelled at any moment, from another thread, an analysis hands back exactly the start
// of what the whole analysis gives, to the bit, and says that it was cancelled; a flag
// that is never set changes nothing, and a cancelled analysis leaves nothing behind for
// the next one on its thread.
TEST(library_cancel, hands_back_the_start_of_the_whole_result) {
    const mphi::section_input section = example_beam();
    std::string whole_error;
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::uint64_t> whole = bits_of(mphi::analyse(section), whole_error);
    // The measured time is used below to spread the cancellations over the length of one analysis.
    const auto duration = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(whole_error, "");

    // This starts at the full length and falls to 0 only if some cancelled attempt returned no
    // values at all.
    std::size_t shortest = whole.size();
    for (int attempt = 0; attempt < 40; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        // Attempt 0 has the flag set before the analysis starts. The flag is new for each attempt
        // and outlives both the analysis and the thread that use its address.
        std::atomic<bool> cancel{attempt == 0};
        mphi::analysis_options options;
        options.cancel = &cancel;
        std::thread canceller([&] {
            // Attempts 1 and 2 cancel without a delay, attempt 17 after 15/30 or half the measured
            // time, attempt 32 after all of it and attempt 39 after 37/30. The late ones may find
            // the analysis finished, so both outcomes are accepted below.
            if (attempt > 1) std::this_thread::sleep_for(duration * (attempt - 2) / 30);
            if (attempt > 0) cancel = true;
        });
        const mphi::analysis_result result = mphi::analyse(section, options);
        canceller.join();
        std::string error;
        const std::vector<std::uint64_t> bits = bits_of(result, error);
        if (result.cancelled) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->code, mphi::error_code::cancelled);
            EXPECT_EQ(result.error->message, "the analysis was cancelled");
            EXPECT_LE(bits.size(), whole.size());
            EXPECT_TRUE(std::equal(bits.begin(), bits.end(), whole.begin()));
            shortest = std::min(shortest, bits.size());
        } else {
            EXPECT_EQ(bits, whole);
            EXPECT_EQ(error, "");
        }
    }
    EXPECT_EQ(shortest, 0u) << "a flag set before the start stops everything";
    // This runs on the thread that has just had its analyses cancelled, and without a flag, so it
    // must give the whole result again.
    std::string error;
    EXPECT_EQ(bits_of(mphi::analyse(section), error), whole);
}

// The slowest section known searches its yield point for 10,000 steps (about 0.35 s in a
// Release build): the flag stops the search itself, not only the sequence between searches.
TEST(library_cancel, stops_a_long_search_within_an_evaluation) {
    // The confinement of 4.9e-324 is the smallest positive double, so it is still not zero.
    mphi::section_input slow = beam(6411.4, 30, 4.9e-324, 1, 500, 300, {1000, 100});
    slow.cover_bottom = 30;
    slow.cover_top = 15;
    slow.cover_side = 10;
    std::atomic<bool> cancel{false};
    mphi::analysis_options options;
    options.cancel = &cancel;
    std::chrono::steady_clock::time_point cancelled;
    std::thread canceller([&] {
        // The delay has to end after the cracking point is found and before the yield search is
        // over, as the checks below expect the first and not the second.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The time is taken before the flag is set, so the measured wait cannot come out too
        // short. This thread writes it and the main thread reads it only after the join, so it
        // need not be atomic.
        cancelled = std::chrono::steady_clock::now();
        cancel = true;
    });
    const mphi::analysis_result result = mphi::analyse(slow, options);
    // Taken before the join, so that waiting for the other thread is not counted as part of the
    // analysis.
    const auto returned = std::chrono::steady_clock::now();
    canceller.join();

    EXPECT_TRUE(result.cancelled);
    ASSERT_TRUE(result.cracking);
    EXPECT_EQ(result.cracking->kind, mphi::cracking_kind::load_above_crack_limit);
    EXPECT_FALSE(result.yield);
    // A search that ignored the flag would go on for about 350 - 20 = 330 ms, well beyond this
    // limit.
    EXPECT_LT(returned - cancelled, std::chrono::milliseconds(100));
}

// The bytes of a file read in memory give what the file read through its handle gives: the
// same section to the bit, or the same error.
TEST(read_input_bytes, reads_every_golden_input_as_its_file_is_read) {
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    for (const fs::path& dir : golden_cases()) {
        SCOPED_TRACE(dir.filename().string());
        const std::string path = (dir / "input_2.txt").string();
        const mphi::input_reading from_file = mphi::read_input(path);
        // The same path is passed as the name, because the report texts compared below may contain
        // it.
        const mphi::input_reading from_bytes = mphi::read_input_bytes(recorded(path), path);
        // Both readings must agree on having an error before either optional is dereferenced.
        ASSERT_EQ(from_file.error.has_value(), from_bytes.error.has_value());
        if (from_file.error) {
            EXPECT_EQ(mphi::report_text(*from_bytes.error), mphi::report_text(*from_file.error));
            continue;
        }
        const mphi::section_input& a = *from_file.section;
        const mphi::section_input& b = *from_bytes.section;
        // The pointers to members let one loop compare all these fields. A new double field has to
        // be added to this list to be compared; the bar areas are a vector and are handled
        // separately.
        for (auto field : {&mphi::section_input::axial_load, &mphi::section_input::fc,
                           &mphi::section_input::confinement, &mphi::section_input::fy,
                           &mphi::section_input::width, &mphi::section_input::height,
                           &mphi::section_input::cover_bottom, &mphi::section_input::cover_top,
                           &mphi::section_input::cover_side}) {
            EXPECT_EQ(bits(a.*field), bits(b.*field));
        }
        // The loop indexes both vectors by the size of the first, so the sizes must be equal
        // before it runs.
        ASSERT_EQ(a.bar_areas.size(), b.bar_areas.size());
        for (std::size_t i = 0; i < a.bar_areas.size(); ++i) EXPECT_EQ(bits(a.bar_areas[i]), bits(b.bar_areas[i]));
        // This error is held apart from the reading's main error and can accompany a section that
        // was read, so it is compared here as well.
        ASSERT_EQ(from_file.bar_row_count_error.has_value(), from_bytes.bar_row_count_error.has_value());
        if (from_file.bar_row_count_error) {
            EXPECT_EQ(mphi::report_text(*from_bytes.bar_row_count_error),
                      mphi::report_text(*from_file.bar_row_count_error));
        }
    }
}

// A file that cannot be read is an error of the reading, named as the program names it.
TEST(read_input, names_a_file_it_cannot_open) {
    // The parent folder does not exist either, so the open fails; nothing is created on disk.
    const std::string missing = (fs::temp_directory_path() / "mphi-no-such-folder" / "input_2.txt").string();
    const mphi::input_reading nothing = mphi::read_input(missing);
    ASSERT_TRUE(nothing.error);
    EXPECT_EQ(nothing.error->letter(), 'F');
    EXPECT_EQ(nothing.error->number(), 6416);
    EXPECT_EQ(nothing.error->operation, "OPEN");
    EXPECT_EQ(nothing.error->file_name, missing);

    // A folder exists but cannot be read as an input file, and it gets a different number from a
    // missing path: 6414 instead of 6416.
    const mphi::input_reading folder = mphi::read_input(fs::temp_directory_path().string());
    ASSERT_TRUE(folder.error);
    EXPECT_EQ(folder.error->number(), 6414);
}

}  // namespace
