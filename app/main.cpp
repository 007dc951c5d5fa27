#include <string>
#include <vector>

#include "mphi/mphi.hpp"
#include "app/error_report.hpp"
#include "app/full_response_options.hpp"
#include "app/full_response_run.hpp"
#include "fileio/input_reading.hpp"
#include "app/interrupts.hpp"
#include "mphi/result_files.hpp"
#include "app/program_files.hpp"

// mphi: moment-curvature response of a reinforced-concrete rectangular section under a
// constant axial load, from zero curvature to first yield. Reads "input_2.txt" in the
// working directory, writes "output.txt" and "mom_curv.txt". With --full (and its settings,
// app/full_response_options.hpp) it follows the response on to its ultimate point and
// writes "full_response.csv" and "full_response.txt" beside them.
int main(int argc, char** argv) {
    const mphi::request_reading request =
        mphi::read_program_request(std::vector<std::string>(argv + 1, argv + argc));
    if (request.error) {
        mphi::runtime_error_report(request.error->letter(), request.error->number(),
                                   request.error->operation, request.error->file_name,
                                   request.error->message);
    }
    mphi::install_interrupt_handlers();
    // One run at a time in the folder, from the first opening to the end.
    mphi::lock_working_folder();
    mphi::text_file& input = mphi::open_input_file("input_2.txt");
    mphi::text_file& output = mphi::open_text_file("output.txt");
    mphi::text_file& mom_curv = mphi::open_text_file("mom_curv.txt");

    if (request.request.full) mphi::run_full_response(request.request.settings, input, output, mom_curv);

    const mphi::input_reading reading = mphi::read_section_input(input);
    if (reading.error) mphi::stop_with_report(*reading.error, input);

    // A signal now stops the analysis, and the records of what it computed are written.
    mphi::defer_interrupts();
    mphi::analysis_options options;
    options.cancel = &mphi::interrupt_requested();
    const mphi::analysis_result result = mphi::analyse(*reading.section, options);

    // The records of everything computed, in the order the analysis found them; a run that
    // stopped then reports why (an interrupted one ends by its signal instead).
    for (double value : mphi::output_records(result)) write_number_record(output, value);
    for (const auto& record : mphi::curve_records(result)) write_number_record(mom_curv, record);
    if (result.error && !result.cancelled) mphi::stop_with_report(*result.error, input);
    mphi::end_run(0);
}
