/*
 * Turns uploaded bytes into form data by filling one answer in steps: section and error start as
 * null, then either the error is set or the section and its warnings are.
 */
#include "server/input_upload.hpp"

#include <mphi/input_file.hpp>
#include <mphi/result_files.hpp>

namespace mphi::web {

reply read_input_request(const std::string& body) {
    using nlohmann::json;
    const input_reading reading = read_input_bytes(body, "input_2.txt");
    json answer = {{"section", json()}, {"notes", reading.notes}, {"warnings", json::array()},
                   {"error", json()}};
    // The status stays 200 for a file that can't be used, so the page must look at "error". Both
    // uses return before "section" is filled, leaving it null, while the reading's notes are still
    // sent.
    auto with_error = [&](const analysis_error& e) {
        answer["error"] = {{"code", e.code_text()}, {"message", e.message}, {"report", report_text(e)}};
        return reply{200, answer};
    };
    if (reading.error) return with_error(*reading.error);
    const section_input& s = *reading.section;
    // The form holds 1 to 10 bar rows: a file whose count is unusable stops as a run would.
    if (reading.bar_row_count_error) return with_error(*reading.bar_row_count_error);
    answer["section"] = {{"axial_load", s.axial_load}, {"fc", s.fc},
                         {"confinement", s.confinement}, {"fy", s.fy},
                         {"width", s.width}, {"height", s.height},
                         {"cover_bottom", s.cover_bottom}, {"cover_top", s.cover_top},
                         {"cover_side", s.cover_side}, {"bar_areas", s.bar_areas}};
    for (const section_warning& w : check_section(s)) {
        answer["warnings"].push_back({{"field", w.field}, {"message", w.message}});
    }
    return {200, answer};
}

}  // namespace mphi::web
