#include "fileio/input_reading.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "numerics/float_faults.hpp"

namespace mphi {
namespace {

std::string brief(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

analysis_error read_error(error_code code, std::string_view file_name, std::string message) {
    return make_error(code, std::move(message), std::string(file_name));
}

class file_values : public value_source {
public:
    explicit file_values(text_file& file) : file_(file) {}
    bool at_end() override { return at_end_of_input(file_); }
    read_result next_value() override { return read_next_value(file_); }
    long next_record() const override { return file_.reader.record; }

private:
    text_file& file_;
};

// Bytes in memory are read as a regular file of that length is: its end is the end of
// the bytes, whatever the last record holds.
class memory_values : public value_source {
public:
    explicit memory_values(std::string_view bytes) : bytes_(bytes), size_(bytes.size()) {}
    bool at_end() override { return bytes_.consumed() == size_; }
    read_result next_value() override { return read_value(bytes_, position_); }
    long next_record() const override { return position_.record; }

private:
    memory_bytes bytes_;
    std::size_t size_;
    reader_position position_;
};

analysis_error cancelled_reading(std::string operation, std::string_view file_name) {
    return {error_code::cancelled, std::move(operation), std::string(file_name),
            "the reading was cancelled"};
}

// What position k (1-based) of the input holds, as a note names it.
std::string position_name(std::size_t k, bool plural) {
    static const char* const names[] = {"the axial load", "fc", "K", "fy", "the width",
                                        "the height", "the bottom cover", "the top cover",
                                        "the side cover", "the number of bar rows"};
    if (k <= 10) return names[k - 1];
    return plural ? "bar areas" : "a bar area";
}

// The shortest text that reads back as the value.
std::string shortest(double value) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string record_range(std::size_t first, std::size_t last) {
    if (first == last) return "record " + std::to_string(first);
    return "records " + std::to_string(first) + "\u2013" + std::to_string(last);
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Whether the text begins with a number: a digit, or a sign or point before one.
bool starts_a_number(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    return i < text.size() && digit(text[i]);
}

// The note of a record whose number the reading took other than the file seems to say: a
// decimal comma, a second number on the line, a comma or slash before any number. Text
// after the number (an annotation such as "30   fc in MPa") is no mistake and has none.
std::optional<std::string> passed_over_note(const read_result& result, long record,
                                            std::size_t position) {
    const std::string& rest = result.passed_over;
    const std::string head = "record " + std::to_string(record) + ": ";
    if (result.outcome != read_result::kind::value) {
        if (rest.empty() || (rest[0] != ',' && rest[0] != '/')) return std::nullopt;
        return head + "no number before the " + (rest[0] == '/' ? "slash" : "comma") + ": " +
               (position <= input_capacity ? position_name(position, false) : "the value") +
               " taken as 0";
    }
    std::string written = result.token + rest;
    while (!written.empty() && blank(written.back())) written.pop_back();
    const std::string read_as = "`" + written + "` read as " + shortest(result.value);
    if (rest.size() > 1 && rest[0] == ',' && digit(rest[1])) {
        return head + read_as + " \u2014 the decimal separator is the point";
    }
    std::size_t next = rest.empty() ? 0 : 1;
    while (next < rest.size() && blank(rest[next])) ++next;
    if (starts_a_number(std::string_view(rest).substr(next))) {
        return head + read_as + "; the number after it on the line is passed over (one number a line)";
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> position_notes(const values_reading& reading) {
    std::vector<std::string> notes;
    const input_values& input = reading.input;
    if (reading.count == 0) {
        notes.push_back(
            "the file gave no numbers: every value is taken as 0, so fc is 0 and a run stops "
            "with M6201 (DOMAIN)");
        return notes;
    }
    const std::size_t count = std::min(reading.count, input_capacity);
    const double m = row_count(input.values[9]);
    const bool usable_count = count >= 10 && m >= 1 && m <= 10;
    const std::size_t needed = usable_count ? 10 + static_cast<std::size_t>(m) : 10;
    if (usable_count && input.values[9] != m) {
        notes.push_back("record " + std::to_string(input.records[9]) + ": " +
                        shortest(input.values[9]) + " rows rounded to " + shortest(m));
    }
    if (count < needed) {
        std::string what;
        for (std::size_t k = count + 1; k <= std::min<std::size_t>(needed, 10); ++k) {
            what += (what.empty() ? "" : ", ") + position_name(k, false);
        }
        const std::size_t first_area = std::max<std::size_t>(count + 1, 11);
        if (needed >= first_area) {
            what += (what.empty() ? "" : ", ") + position_name(11, needed > first_area);
        }
        notes.push_back(record_range(count + 1, needed) + " missing: " + what + " taken as 0");
    } else if (usable_count && count > needed) {
        const std::size_t unused = count - needed;
        notes.push_back(record_range(static_cast<std::size_t>(input.records[needed]),
                                     static_cast<std::size_t>(input.records[count - 1])) +
                        ": " + std::to_string(unused) + (unused == 1 ? " number" : " numbers") +
                        " after the last bar area, not read (the file gives " + shortest(m) +
                        (m == 1 ? " bar row)" : " bar rows)"));
    }
    return notes;
}

values_reading read_input_values(value_source& input, std::string_view file_name) {
    values_reading reading;
    input_values& list = reading.input;
    std::size_t position = 0;
    while (!input.at_end()) {
        double surplus = 0.0;
        double& target = position < input_capacity ? list.values[position] : surplus;
        const read_result result = input.next_value();
        if (result.outcome == read_result::kind::fault) {
            reading.error = read_error(result.fault, file_name, result.message);
            return reading;
        }
        if (result.outcome == read_result::kind::value) target = result.value;
        const long record = input.next_record() - 1;
        if (auto note = passed_over_note(result, record, position + 1)) {
            reading.notes.push_back(std::move(*note));
        }
        reading.count = position + 1;
        if (position < input_capacity) {
            // A read consumes its record through the line end.
            list.records[position] = record;
        } else if (result.outcome == read_result::kind::value) {
            reading.error = read_error(error_code::too_many_numbers, file_name,
                                       "record " + std::to_string(input.next_record() - 1) +
                                           ": more than 20 numbers in the input file");
            return reading;
        }
        ++position;
    }
    return reading;
}

double row_count(double position_10) { return std::round(position_10); }

std::optional<std::string> row_count_problem(const input_values& input) {
    const double read = input.values[9];
    const double m = row_count(read);
    if (m >= 1 && m <= static_cast<double>(max_bar_rows)) return std::nullopt;
    const std::string where =
        input.records[9] > 0 ? "record " + std::to_string(input.records[9]) + ": " : "";
    const std::string what = input.records[9] > 0 ? "reads " + brief(read) : "is not given";
    return where + "the number of bar rows " + what + "; " + bar_row_count_rule();
}

section_input section_of_values(const input_values& input) {
    const auto& v = input.values;
    section_input s;
    s.axial_load = v[0];
    s.fc = v[1];
    s.confinement = v[2];
    s.fy = v[3];
    s.width = v[4];
    s.height = v[5];
    s.cover_bottom = v[6];
    s.cover_top = v[7];
    s.cover_side = v[8];
    if (!row_count_problem(input)) {
        const auto m = static_cast<std::size_t>(row_count(v[9]));
        s.bar_areas.assign(v.begin() + 10, v.begin() + 10 + static_cast<std::ptrdiff_t>(m));
    }
    return s;
}

std::optional<analysis_error> row_count_error(const input_values& input, std::string_view file_name) {
    if (auto problem = row_count_problem(input)) {
        return make_error(error_code::bar_row_count, std::move(*problem), std::string(file_name));
    }
    return std::nullopt;
}

analysis_options options_of(const input_reading& reading) {
    analysis_options options;
    options.bar_row_count_error = reading.bar_row_count_error;
    return options;
}

namespace {

input_reading section_reading(value_source& input, std::string_view file_name) {
    values_reading reading = read_input_values(input, file_name);
    if (reading.error) return {std::nullopt, reading.error, {}, std::nullopt};
    std::vector<std::string> notes = std::move(reading.notes);
    for (std::string& note : position_notes(reading)) notes.push_back(std::move(note));
    return {section_of_values(reading.input), std::nullopt, std::move(notes),
            row_count_error(reading.input, file_name)};
}

}  // namespace

input_reading read_section_input(text_file& input) {
    file_values values(input);
    return section_reading(values, input.name);
}

input_reading read_input_bytes(std::string_view bytes, std::string_view file_name) {
    const analysis_scope scope;  // as read_input
    memory_values values(bytes);
    return section_reading(values, file_name);
}

input_reading read_input(const std::string& path) { return read_input(path, reading_options{}); }

input_reading read_input(const std::string& path, const reading_options& options) {
    // A number beyond the double range raises overflow as it is converted; the caller's
    // floating-point environment stays as it was.
    const analysis_scope scope;
    // Read as the program reads its input, through a file of its own that no other
    // reading shares; it is neither created nor written.
    text_file file;
    file.name = path;
    // With a cancel flag nothing waits inside the system: a pipe opens at once, and the
    // reading polls for its writer and its bytes.
    const int waiting = options.cancel != nullptr ? O_NONBLOCK : 0;
    do {
        file.handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | waiting);
    } while (file.handle < 0 && errno == EINTR);
    // A folder opens for reading on this system, but it is not a file of records.
    struct stat status {};
    if (file.handle >= 0 && ::fstat(file.handle, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(file.handle);
        file.handle = -1;
        errno = EISDIR;
    }
    if (file.handle < 0) {
        const file_fault fault = open_fault(errno, path);
        return {std::nullopt, make_error(fault.code, fault.message, fault.file_name), {},
                std::nullopt};
    }
    // A pipe or a device has no length: it is read to its end.
    file.stream = !S_ISREG(status.st_mode);
    file.cancel = options.cancel;
    input_reading reading;
    // A pipe opened without waiting gives its end at once while no writer has come.
    if (waiting != 0 && S_ISFIFO(status.st_mode) && !wait_until_readable(file)) {
        reading.error = cancelled_reading("OPEN", path);
        reading.cancelled = true;
    } else {
        reading = read_section_input(file);
        // A wait given up for the cancel is a failed read (ECANCELED) to the reader.
        if (reading.error && reading.error->code == error_code::read_failed &&
            options.cancel != nullptr && options.cancel->load()) {
            reading.error = cancelled_reading("READ", path);
            reading.cancelled = true;
        }
    }
    ::close(file.handle);
    return reading;
}

}  // namespace mphi
