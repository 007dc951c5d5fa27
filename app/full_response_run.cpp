#include "app/full_response_run.hpp"

#include "app/error_report.hpp"
#include "mphi/full_response_files.hpp"
#include "fileio/input_reading.hpp"
#include "app/interrupts.hpp"
#include "mphi/result_files.hpp"

namespace mphi {

void stop_with_report(const analysis_error& error, const text_file& input) {
    const std::string& file_name =
        error.letter() == 'F' && error.file_name.empty() ? input.name : error.file_name;
    runtime_error_report(error.letter(), error.number(), error.operation, file_name,
                         error.message);
}

void run_full_response(const full_response_settings& requested, text_file& input,
                       text_file& output, text_file& mom_curv) {
    text_file& csv = open_text_file("full_response.csv");
    text_file& summary = open_text_file("full_response.txt");

    const input_reading reading = read_section_input(input);
    if (reading.error) stop_with_report(*reading.error, input);
    if (const std::optional<analysis_error> refusal =
            check_full_response_settings(*reading.section, requested)) {
        stop_with_report(*refusal, input);
    }

    defer_interrupts();
    full_response_settings settings = requested;
    settings.cancel = &interrupt_requested();
    const full_response_result result = full_response(*reading.section, settings);

    const analysis_result& first = result.first_yield;
    for (double value : output_records(first)) write_number_record(output, value);
    for (const auto& record : curve_records(first)) write_number_record(mom_curv, record);
    if (first.error && !first.cancelled) stop_with_report(*first.error, input);
    if (!first.error) {
        for (const std::string& record : full_response_csv_records(result)) {
            write_text_record(csv, record);
        }
        for (const std::string& record : full_response_summary_records(result, settings)) {
            write_text_record(summary, record);
        }
    }
    if (result.error && !result.cancelled) stop_with_report(*result.error, input);
    end_run(0);
}

}  // namespace mphi
