#include <cstdio>
#include <string_view>
#include <vector>

#include "app/error_report.hpp"
#include "app/full_response_run.hpp"
#include "app/input_check.hpp"
#include "app/interaction_file.hpp"
#include "app/interrupts.hpp"
#include "app/program_files.hpp"
#include "app/program_options.hpp"
#include "fileio/input_reading.hpp"
#include "mphi/input_file.hpp"
#include "mphi/mphi.hpp"
#include "mphi/result_files.hpp"

// mphi: moment-curvature response of a reinforced-concrete rectangular section under a
// constant axial load, from zero curvature to first yield. Reads "input_2.txt" in the
// working directory, writes "output.txt" and "mom_curv.txt". Without options it prints
// nothing; the options (app/program_options.hpp) are read before any file is touched.
// With --full it follows the response on to its ultimate point and writes
// "full_response.csv" and "full_response.txt" beside them.
int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const mphi::option_parsing parsed = mphi::parse_program_options(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "mphi: %s (%s)\n", parsed.problem.c_str(), mphi::usage_line().c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(mphi::help_text().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (parsed.options->check) {
        const mphi::input_check check = mphi::check_input_file("input_2.txt");
        if (check.error) {
            const mphi::analysis_error& e = *check.error;
            mphi::runtime_error_report(e.code, e.operation, e.file_name, e.message);
        }
        std::fputs(check.text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? check.exit_status : 1;
    }

    mphi::install_interrupt_handlers();
    // One run at a time in the folder, from the first opening to the end.
    mphi::lock_working_folder();
    mphi::text_file& input = mphi::open_input_file("input_2.txt");
    mphi::text_file& output = mphi::open_text_file("output.txt");
    mphi::text_file& mom_curv = mphi::open_text_file("mom_curv.txt");

    if (parsed.options->full) {
        mphi::run_full_response(*parsed.options, input, output, mom_curv);
    }

    const mphi::input_reading reading = mphi::read_section_input(input);
    if (reading.error) mphi::stop_with_report(*reading.error, input);

    // A signal now stops the analysis, and the records of what it computed are written.
    mphi::defer_interrupts();
    mphi::analysis_options options = mphi::options_of(reading);
    options.cancel = &mphi::interrupt_requested();
    const mphi::analysis_result result = mphi::analyse(*reading.section, options);

    // The records of everything computed, in the order the analysis found them; a run that
    // stopped then reports why (an interrupted one ends by its signal instead).
    for (double value : mphi::output_records(result)) write_number_record(output, value);
    for (const auto& record : mphi::curve_records(result)) write_number_record(mom_curv, record);
    // The diagram does not depend on the file's load: it is written whatever became of
    // the analysis at that load, unless a signal stopped the run.
    if (parsed.options->interaction && !result.cancelled) {
        mphi::write_interaction_file(*reading.section, parsed.options->full_settings,
                                     &mphi::interrupt_requested());
    }
    if (result.error && !result.cancelled) mphi::stop_with_report(*result.error, input);
    mphi::end_run(0);
}
