// Whole runs on a few hundred input files made from the recorded and example inputs by
// seeded random edits: changed, added and removed bytes, cut files, doubled, dropped and
// swapped records, extreme values and degenerate dimensions. Every run must end either
// normally with both result files complete, or with exactly one report and exit status 1,
// the result files holding whole records only; never a signal, a hang or a cut record.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.hpp"

namespace fs = std::filesystem;
using mphi::testing::program_run;

namespace {

// Makes the mutants one after another on the main thread, each from a base input and a seed fixed
// by its index, then lets up to four threads run the program on them. Each thread takes the next
// index from a shared atomic counter and stores its verdict in that index's own slot. A verdict
// comes from judge, which measures both result files with whole_records. Once the threads are
// joined, the main thread checks the problems and tallies the outcomes.
constexpr int mutant_count = 400;
// Mutant i is seeded with this value plus i, so the index in a failure message is enough to make
// the same mutant again.
constexpr std::uint64_t first_seed = 20240611;
// A normal run takes well under a second even under the sanitizers; a run that takes
// this long is hanging.
constexpr int time_limit_seconds = 60;

std::vector<std::string> base_inputs() {
    std::vector<fs::path> files;
    for (const char* root : {MPHI_TEST_DATA "/reference-runs", MPHI_EXAMPLES}) {
        for (const auto& entry : fs::directory_iterator(root)) {
            if (fs::exists(entry.path() / "input_2.txt")) files.push_back(entry.path() / "input_2.txt");
        }
    }
    // The order of a directory iterator is unspecified. Mutant i takes its base by position, so
    // without the sort the same seed could edit a different file on another machine.
    std::sort(files.begin(), files.end());
    std::vector<std::string> inputs;
    for (const auto& file : files) inputs.push_back(mphi::testing::read_file(file));
    return inputs;
}

// The records of a file, each with its line end.
std::vector<std::string> split_records(const std::string& bytes) {
    std::vector<std::string> records;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // The line end stays with its record, and a last record without one is kept as it is:
        // "a\nb" gives "a\n" and "b". Joining the records therefore gives back the exact bytes.
        end = end == std::string::npos ? bytes.size() : end + 1;
        records.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return records;
}

std::string join(const std::vector<std::string>& records) {
    std::string bytes;
    for (const auto& record : records) bytes += record;
    return bytes;
}

const char* const extreme_values[] = {"1e300", "-1e300", "1e-300", "-1e-300", "-0", "0",
                                      "1.7976931348623157e308", "4.9e-324", "1e9", "-1e9",
                                      "1e15", "1e-9", "1e6", "-1"};
const char* const dimension_values[] = {"0", "-0", "0.0", "1e300", "1e-300", "1e9", "-500",
                                        "1e-9", "1e150"};
const char* const row_count_values[] = {"0", "11", "2.5", "-1", "1e300", "10", "1", "9.5"};
const char interesting_bytes[] = "0123456789.eEdD+-*,/ \t\r\n'\"()x";

class mutator {
public:
    explicit mutator(std::uint64_t seed) : rng_(seed) {}

    std::string mutant(const std::string& base) {
        std::string bytes = base;
        // One to three edits, each applied to the result of the one before, so records are split
        // afresh every time. An edit can leave the bytes as they were, for instance when a byte is
        // replaced by itself.
        const int edits = pick(3) + 1;
        for (int i = 0; i < edits; ++i) bytes = edit(bytes);
        return bytes;
    }

private:
    // Gives 0 to n - 1, both ends included. n must not be 0: n - 1 would wrap to the largest
    // size_t, which is why edit tests for empty input before it picks.
    int pick(std::size_t n) { return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_)); }

    char some_byte() {
        // The array ends with the literal's terminating NUL, which the - 1 leaves out. A NUL can
        // still come from the other branch, which draws from all 256 byte values.
        if (pick(2) == 0) return interesting_bytes[pick(sizeof interesting_bytes - 1)];
        return static_cast<char>(pick(256));
    }

    template <std::size_t n>
    std::string one_of(const char* const (&values)[n]) {
        return values[pick(n)];
    }

    // A record's value replaced, its note (if any) and line end kept.
    static std::string with_value(const std::string& record, const std::string& value) {
        // The value ends at the first blank, comma or line end: "350, b\r\n" with "1e9" becomes
        // "1e9, b\r\n". A record that starts with a blank keeps its old value behind the new one,
        // and one with none of these characters is replaced whole.
        const std::size_t end = record.find_first_of(" ,\r\n");
        return value + (end == std::string::npos ? "" : record.substr(end));
    }

    std::string edit(const std::string& bytes) {
        std::vector<std::string> records = split_records(bytes);
        const std::size_t size = bytes.size();
        // The ten edits are equally likely. A case that lacks the bytes or records it needs breaks
        // out to the last line of the method, so every call still returns some input.
        switch (pick(10)) {
            case 0:  // a byte changed
                if (size == 0) break;
                {
                    std::string out = bytes;
                    out[static_cast<std::size_t>(pick(size))] = some_byte();
                    return out;
                }
            case 1: {  // a byte added
                std::string out = bytes;
                // size + 1 positions, so the byte can also go after the last one, and an empty
                // input can be edited.
                out.insert(out.begin() + pick(size + 1), some_byte());
                return out;
            }
            case 2:  // a byte removed
                if (size == 0) break;
                {
                    std::string out = bytes;
                    out.erase(static_cast<std::size_t>(pick(size)), 1);
                    return out;
                }
            case 3:  // the file cut short
                return bytes.substr(0, static_cast<std::size_t>(pick(size + 1)));
            case 4:  // a record doubled
                if (records.empty()) break;
                {
                    const auto at = static_cast<std::size_t>(pick(records.size()));
                    // The copy goes in front of the original. If that record is the last and has
                    // no line end, the two run together: "30" becomes "3030".
                    records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), records[at]);
                    return join(records);
                }
            case 5:  // a record dropped
                if (records.empty()) break;
                records.erase(records.begin() + pick(records.size()));
                return join(records);
            case 6:  // two records swapped
                if (records.size() < 2) break;
                // Both picks may name the same record, which leaves the input unchanged.
                std::swap(records[static_cast<std::size_t>(pick(records.size()))],
                          records[static_cast<std::size_t>(pick(records.size()))]);
                return join(records);
            case 7:  // an extreme value
                if (records.empty()) break;
                {
                    auto& record = records[static_cast<std::size_t>(pick(records.size()))];
                    record = with_value(record, one_of(extreme_values));
                    return join(records);
                }
            case 8:  // a dimension (width, height or a cover) degenerate
                if (records.size() < 9) break;
                {
                    // Index 4 to 8, the fifth to ninth records, hence the guard for at least nine.
                    auto& record = records[static_cast<std::size_t>(4 + pick(5))];
                    record = with_value(record, one_of(dimension_values));
                    return join(records);
                }
            case 9:  // the number of bar rows
                if (records.size() < 10) break;
                records[9] = with_value(records[9], one_of(row_count_values));
                return join(records);
        }
        // When the input does not end with a line end, the 0 is glued to its last record: "30"
        // becomes "300\n".
        return bytes + "0\n";  // nothing to edit: a record added
    }

    std::mt19937_64 rng_;
};

// Accepts two layouts, told apart by an E, and i moves through the text as each part is checked.
// The fixed layout refuses a leading 0, so a half passes only as "5.000000000000000E-001", never
// as "0.500000000000000".
bool is_number_text(const std::string& text) {
    std::size_t i = text.rfind('-', 0) == 0 ? 1 : 0;
    auto digits = [&](std::size_t n) {
        for (std::size_t k = 0; k < n; ++k, ++i) {
            if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        }
        return true;
    };
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return false;
    if (text.find('E') == std::string::npos) {  // fixed: 1 to 7 digits, then 15
        // i is past the sign here. With "-12." it is 1 and the point is at 3, which gives 2
        // digits.
        const std::size_t before = point - i;
        if (before < 1 || before > 7 || text[i] == '0') return false;
        if (!digits(before)) return false;
        ++i;
        return digits(15) && i == text.size();
    }
    if (!digits(1)) return false;
    // The order matters: substr throws when i is beyond the end, and only a successful digits(15)
    // guarantees that it is not.
    if (text[i++] != '.' || !digits(15) || text.substr(i, 1) != "E") return false;
    ++i;
    if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return false;
    ++i;
    return digits(3) && i == text.size();
}

// The number of whole, well-formed records of the given number of fields in the file, or
// -1 when any part of it is not one.
int whole_records(const std::string& file, int fields) {
    // Each field is a blank and 24 columns, and the record ends with CR LF: 27 bytes for one
    // field, 52 for two. An empty file has no remainder and counts as 0 records.
    const std::size_t length = 1 + 25 * static_cast<std::size_t>(fields) - 1 + 2;
    if (file.size() % length != 0) return -1;
    for (std::size_t at = 0; at < file.size(); at += length) {
        const std::string record = file.substr(at, length);
        if (record.compare(length - 2, 2, "\r\n") != 0) return -1;
        for (int f = 0; f < fields; ++f) {
            const std::size_t start = 25 * static_cast<std::size_t>(f);
            if (record[start] != ' ') return -1;
            std::string field = record.substr(start + 1, 24);
            const std::size_t first = field.find_first_not_of(' ');
            // Only leading blanks are skipped, so a number must reach the field's last column. The
            // widest fixed one, a sign, 7 digits, the point and 15 digits, fills all 24.
            if (first == std::string::npos || !is_number_text(field.substr(first))) return -1;
        }
    }
    return static_cast<int>(file.size() / length);
}

struct verdict {
    std::string outcome;  // "exit 0", or "exit 1" with the report's number
    std::string problem;  // empty when the run kept the program's promise
};

// The first broken rule decides the verdict, so the later checks can rely on a run that ended by
// itself.
verdict judge(const program_run& run, const std::string& input) {
    if (run.timed_out) return {"hang", "no end within the time limit"};
    if (run.signal != 0) return {"signal", "ended by signal " + std::to_string(run.signal)};
    if (!run.standard_output.empty()) return {"output", "wrote to standard output"};
    if (run.input != input) return {"input", "the input file changed"};
    // A missing file counts as empty here and would pass as 0 records; the test for missing files
    // below tells the two apart.
    const int output = whole_records(run.output.value_or(""), 1);
    const int curve = whole_records(run.mom_curv.value_or(""), 2);
    if (!run.output || !run.mom_curv) return {"files", "a result file is missing"};
    if (output < 0 || curve < 0) return {"files", "a result file holds a partial or malformed record"};
    if (run.exit_status == 0) {
        if (!run.standard_error.empty()) return {"exit 0", "a report with exit status 0"};
        if (output != 4 || curve != 13) return {"exit 0", "incomplete result files"};
        return {"exit 0", ""};
    }
    if (run.exit_status == 1) {
        if (!mphi::testing::is_one_report(run.standard_error)) {
            return {"exit 1", "not exactly one report: " + run.standard_error};
        }
        // "\r\nrun-time error " is 17 characters long, so this takes the five after it, such as
        // F6103. It relies on the is_one_report check above, since substr throws on a text shorter
        // than 17.
        const std::string outcome = "exit 1 " + run.standard_error.substr(17, 5);
        if (output > 4 || curve > 13) return {outcome, "too many records"};
        // A run that fails may stop after any whole record, but a curve point counts as valid only
        // once all four records of the other file are there.
        if (curve > 0 && output != 4) return {outcome, "curve points before the characteristic points"};
        return {outcome, ""};
    }
    return {"exit " + std::to_string(run.exit_status), "an exit status other than 0 and 1"};
}

// A backslash is escaped too, as \x5C, so that an escape in a message cannot be mistaken for text
// of the input. The loop variable is unsigned because a negative char would print as more than two
// hex digits.
std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            out += "\\n";
        } else if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

TEST(mutated_inputs, judge_tells_whole_records_from_cut_ones) {
    const std::string output = mphi::testing::read_file(MPHI_TEST_DATA "/reference-runs/one-row/output.txt");
    const std::string curve = mphi::testing::read_file(MPHI_TEST_DATA "/reference-runs/one-row/mom_curv.txt");
    EXPECT_EQ(whole_records(output, 1), 4);
    EXPECT_EQ(whole_records(curve, 2), 13);
    EXPECT_EQ(whole_records("", 2), 0);
    EXPECT_EQ(whole_records(output.substr(0, output.size() - 1), 1), -1);
    // 13 records of 52 bytes make 676 bytes, which is not a multiple of 27.
    EXPECT_EQ(whole_records(curve, 1), -1);
    std::string garbled = output;
    // Index 20 lies in the last 17 columns of the first field, which even the shortest accepted
    // number fills.
    garbled[20] = 'x';
    EXPECT_EQ(whole_records(garbled, 1), -1);
}

TEST(mutated_inputs, end_normally_or_with_one_report) {
    const std::vector<std::string> bases = base_inputs();
    ASSERT_FALSE(bases.empty());
    std::vector<std::string> inputs(mutant_count);
    // Sized before the threads start, so that each one writes only to its own elements and no lock
    // is needed.
    std::vector<verdict> verdicts(mutant_count);
    for (int i = 0; i < mutant_count; ++i) {
        mutator m(first_seed + static_cast<std::uint64_t>(i));
        inputs[static_cast<std::size_t>(i)] =
            m.mutant(bases[static_cast<std::size_t>(i) % bases.size()]);
    }

    std::atomic<int> next{0};
    auto work = [&] {
        // The increment is atomic, so no two threads get the same index. Each thread stops at its
        // first index past the end.
        for (int i = next++; i < mutant_count; i = next++) {
            const std::string& input = inputs[static_cast<std::size_t>(i)];
            verdicts[static_cast<std::size_t>(i)] =
                judge(mphi::testing::run_with_input(input, time_limit_seconds), input);
        }
    };
    // hardware_concurrency may return 0 when the number is unknown; the clamp then still gives one
    // worker.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) pool.emplace_back(work);
    for (auto& thread : pool) thread.join();

    std::map<std::string, int> outcomes;
    for (int i = 0; i < mutant_count; ++i) {
        const verdict& v = verdicts[static_cast<std::size_t>(i)];
        ++outcomes[v.outcome];
        EXPECT_EQ(v.problem, "") << "mutant " << i << " (" << v.outcome << "), input \""
                                 << printable(inputs[static_cast<std::size_t>(i)]) << "\"";
    }
    std::cout << "mutated inputs: " << mutant_count << "\n";
    for (const auto& [outcome, count] : outcomes) {
        std::cout << "  " << outcome << ": " << count << "\n";
        ::testing::Test::RecordProperty(outcome, count);
    }
}

}  // namespace
