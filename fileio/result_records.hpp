#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mphi {

// The values of a result file, record by record, or why they cannot be read.
struct result_records {
    std::vector<std::vector<double>> records;
    bool readable = true;
    long fault_record = 0;  // the record (line) that could not be read
    std::string message;    // one line, naming the record and the token
};

// The blank- or tab-separated tokens of one record (without its line end).
std::vector<std::string_view> record_tokens(std::string_view record);

// Reads every record of a result file: LF or CR LF line ends, a last record without a line
// end, each token converted as an input number is. An empty record is kept, with no values,
// so that a caller counting records and values sees it.
result_records read_result_records(std::string_view bytes);

}  // namespace mphi
