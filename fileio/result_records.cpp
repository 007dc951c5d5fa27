/*
 * Reads result text back into numbers, one vector for each line. read_result_records cuts the
 * bytes into lines, record_tokens splits a line at blanks and tabs, and convert_token applies the
 * same number rules as for the input file. The first bad token ends the reading.
 */
#include "fileio/result_records.hpp"

#include "fileio/number_token.hpp"
#include "fileio/record_reader.hpp"
#include "numerics/float_faults.hpp"

namespace mphi {

std::vector<std::string_view> record_tokens(std::string_view record) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < record.size()) {
        if (record[i] == ' ' || record[i] == '\t') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < record.size() && record[i] != ' ' && record[i] != '\t') ++i;
        // The tokens are views into the record, so its bytes must outlive them.
        tokens.push_back(record.substr(start, i - start));
    }
    return tokens;
}

result_records read_result_records(std::string_view bytes) {
    // A token beyond the double range raises overflow as it is converted; the caller's
    // floating-point environment stays as it was.
    const analysis_scope scope;
    result_records result;
    long record = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        ++record;
        std::size_t end = bytes.find('\n', start);
        // A last line without an LF runs to the end of the bytes; a final LF opens no further
        // record.
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = next;

        std::vector<double> values;
        for (const std::string_view token : record_tokens(line)) {
            const token_value converted = convert_token(token);
            if (converted.fault) {
                // The records before the faulty one stay in the result; the values already read
                // from its own line are dropped.
                result.readable = false;
                result.fault_record = record;
                result.message = "record " + std::to_string(record) + ": " + quoted_token(token) +
                                 (converted.fault == error_code::number_out_of_range
                                      ? " is beyond the range of a double"
                                      : " is not a number");
                return result;
            }
            values.push_back(converted.value);
        }
        // A blank line adds an empty vector, so element i holds line i + 1.
        result.records.push_back(std::move(values));
    }
    return result;
}

}  // namespace mphi
