#include "fileio/input_reading.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace mphi {
namespace {

std::string brief(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

analysis_error read_error(int number, std::string_view file_name, std::string message) {
    return make_error(*error_code_of('F', number), std::move(message), std::string(file_name));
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

}  // namespace

values_reading read_input_values(value_source& input, std::string_view file_name) {
    values_reading reading;
    input_values& list = reading.input;
    std::size_t position = 0;
    while (!input.at_end()) {
        double surplus = 0.0;
        double& target = position < input_capacity ? list.values[position] : surplus;
        const read_result result = input.next_value();
        if (result.outcome == read_result::kind::fault) {
            reading.error = read_error(result.fault_number, file_name, result.message);
            return reading;
        }
        if (result.outcome == read_result::kind::value) target = result.value;
        if (position < input_capacity) {
            // A read consumes its record through the line end.
            list.records[position] = input.next_record() - 1;
        } else if (result.outcome == read_result::kind::value) {
            reading.error = read_error(6600, file_name,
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
    if (reading.error) return {std::nullopt, reading.error, std::nullopt};
    return {section_of_values(reading.input), std::nullopt, row_count_error(reading.input, file_name)};
}

}  // namespace

input_reading read_section_input(text_file& input) {
    file_values values(input);
    return section_reading(values, input.name);
}

input_reading read_input_bytes(std::string_view bytes, std::string_view file_name) {
    memory_values values(bytes);
    return section_reading(values, file_name);
}

input_reading read_input(const std::string& path) {
    // Read as the program reads its input, through a file of its own that no other
    // reading shares; it is neither created nor written.
    text_file file;
    file.name = path;
    do {
        file.handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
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
        return {std::nullopt, make_error(*error_code_of('F', fault.number), fault.message,
                                         fault.file_name), std::nullopt};
    }
    input_reading reading = read_section_input(file);
    ::close(file.handle);
    return reading;
}

}  // namespace mphi
