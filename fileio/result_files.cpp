/*
 * Turns an analysis result into the numbers of the result files and then into their text, and an
 * analysis error into its report. The text functions take their values from the records functions,
 * so numbers and text agree in order and units.
 */
#include "mphi/result_files.hpp"

#include "fileio/report_text.hpp"
#include "fileio/number_text.hpp"
#include "numerics/float_faults.hpp"

namespace mphi {

std::vector<double> output_records(const analysis_result& result) {
    const analysis_scope scope;
    std::vector<double> values;
    if (result.cracking) {
        values.push_back(moment_kn_m(result.cracking->point.moment));
        values.push_back(result.cracking->point.curvature);
    }
    // Nothing stands in for a missing cracking point, so the yield pair then comes first.
    if (result.yield) {
        values.push_back(moment_kn_m(result.yield->point.moment));
        values.push_back(result.yield->point.curvature);
    }
    return values;
}

std::vector<std::array<double, 2>> curve_records(const analysis_result& result) {
    std::vector<std::array<double, 2>> records;
    // Curvature goes first here, and the moment is kept as stored, without moment_kn_m.
    for (const section_state& point : result.curve) records.push_back({point.curvature, point.moment});
    return records;
}

std::string output_text(const analysis_result& result) {
    const analysis_scope scope;
    std::string text;
    for (double value : output_records(result)) text += number_record(std::array{value});
    return text;
}

std::string mom_curv_text(const analysis_result& result) {
    const analysis_scope scope;
    std::string text;
    for (const auto& record : curve_records(result)) text += number_record(record);
    return text;
}

std::string report_text(const analysis_error& error) {
    // Copied into a string because text() only views the temporary report's bytes.
    return std::string(
        report_text(error.code, error.operation, error.file_name, error.message)
            .text());
}

}  // namespace mphi
