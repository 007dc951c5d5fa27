#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <mphi/mphi.hpp>

namespace mphi {

// As the analysis, these keep the caller's floating-point environment as it was.

// The values of the records of "output.txt" that a result holds, one value a record:
// cracking moment (kN·m) and curvature (both 0 when there is no cracking point), then the
// yield moment (kN·m) and curvature. Fewer when the run stopped before them.
std::vector<double> output_records(const analysis_result& result);

// The records of "mom_curv.txt": curvature (1/mm) and moment (N·mm) of each curve point.
std::vector<std::array<double, 2>> curve_records(const analysis_result& result);

// The two files' bytes as the program writes them.
std::string output_text(const analysis_result& result);
std::string mom_curv_text(const analysis_result& result);

// The error report as the program writes it to standard error.
std::string report_text(const analysis_error& error);

// The text of one value as the result files write it, 16 significant digits: fixed form
// for 1 <= |v| < 10^7, otherwise d.ddddddddddddddd E, sign and three exponent digits, at
// most 24 characters ("-431546.6619720274", "1.700958485463239E-007"). An infinity or NaN
// (which no analysis gives) is "Infinity", "-Infinity" or "NaN". It raises no
// floating-point flag.
std::string number_text(double v);

// The values of a result file ("output.txt", "mom_curv.txt") read back from its bytes,
// record by record, or why they cannot be read.
struct result_records {
    std::vector<std::vector<double>> records;
    bool readable = true;
    long fault_record = 0;  // the record (line) that could not be read, counted from 1
    std::string message;    // one line naming the record and the token: "record 2: \"abc\" is not a number"
};

// Reads every record: LF or CR LF line ends, a last record without a line end, the values
// separated by blanks or tabs, each converted as a number of the input file is (so
// "1.5D2" is 150). An empty record is kept, with no values, so that a caller counting
// records and values sees it. The reading stops at the first token that is not a number
// or lies beyond the range of a double; the records before it are kept.
result_records read_result_records(std::string_view bytes);

}  // namespace mphi
