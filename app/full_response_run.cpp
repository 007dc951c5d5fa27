/*
 * Carries out a run with --full: reads the section, applies hoops, checks the settings, analyses
 * and writes the records. stop_with_report ends the process, so code after an error test can rely
 * on the value it guards. Results are written before an analysis error is reported, so that what
 * was reached is kept in the files.
 */
#include "app/full_response_run.hpp"

#include "app/error_report.hpp"
#include "app/interaction_file.hpp"
#include "mphi/full_response_files.hpp"
#include "fileio/input_reading.hpp"
#include "app/interrupts.hpp"
#include "mphi/result_files.hpp"

namespace mphi {

// An F error without a file name is reported against the input file; other errors keep their name
// even when it is empty.
void stop_with_report(const analysis_error& error, const text_file& input) {
    const std::string& file_name =
        error.letter() == 'F' && error.file_name.empty() ? input.name : error.file_name;
    runtime_error_report(error.code, error.operation, file_name, error.message);
}

void run_full_response(const program_options& options, text_file& input,
                       text_file& output, text_file& mom_curv) {
    text_file& csv = open_text_file("full_response.csv");
    text_file& summary = open_text_file("full_response.txt");

    const input_reading reading = read_section_input(input);
    if (reading.error) stop_with_report(*reading.error, input);
    section_input section = *reading.section;
    full_response_settings settings = options.full_settings;
    settings.materials = options.materials;

    std::optional<hoop_confinement_result> confined;
    if (options.has_hoops()) {
        const hoop_confinement_outcome o = hoop_confinement(section, options.hoops_given,
                                                            options.bars_per_row, options.rule,
                                                            options.materials);
        if (o.error) stop_with_report(*o.error, input);
        confined = *o.result;
        // From here on the section is the one with the hoops' confinement, for the derived
        // quantities, the analysis and the diagram alike.
        section = confined->section;
        // An ultimate strain named by the user takes precedence over the one from the hoops.
        if (!options.concrete_ultimate_strain_named) settings = settings_with_hoops(settings, *confined);
    }
    const bool show_materials = confined || options.materials.any();
    const derived_quantities derived = derived_quantities_of(
        section, options.materials, confined ? confinement_source::hoops : confinement_source::given);
    // An error in the derived quantities stops the run only when they are to be printed.
    if (show_materials && derived.error) stop_with_report(*derived.error, input);
    if (const std::optional<analysis_error> refusal = check_full_response_settings(section, settings)) {
        stop_with_report(*refusal, input);
    }

    // A signal must no longer end the process at once: the analysis sees the request through
    // settings.cancel, the records reached are written, and end_run then ends by that signal.
    defer_interrupts();
    settings.cancel = &interrupt_requested();
    const full_response_result result = full_response(section, settings);

    const analysis_result& first = result.first_yield;
    for (double value : output_records(first)) write_number_record(output, value);
    for (const auto& record : curve_records(first)) write_number_record(mom_curv, record);
    // With --interaction the diagram of the section as analysed here (K from the hoops, the
    // material settings, the settings beyond yield), whatever became of the file's load.
    if (options.interaction && !first.cancelled) {
        write_interaction_file(section, settings, &interrupt_requested());
    }
    // A cancelled run is not reported as an error; it goes on to end_run.
    if (first.error && !first.cancelled) stop_with_report(*first.error, input);
    // Without a completed first yield the two full_response files get no records.
    if (!first.error) {
        for (const std::string& record : full_response_csv_records(result)) {
            write_text_record(csv, record);
        }
        for (const std::string& record : full_response_summary_records(result, settings)) {
            write_text_record(summary, record);
        }
        if (show_materials) {
            for (const std::string& record :
                 material_records(options.materials, confined ? &*confined : nullptr, derived)) {
                write_text_record(summary, record);
            }
        }
    }
    // An error beyond first yield is reported only now, after the curve up to it has been written.
    if (result.error && !result.cancelled) stop_with_report(*result.error, input);
    end_run(0);
}

}  // namespace mphi
