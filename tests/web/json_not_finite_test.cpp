// The JSON interface and values that are no finite number, in every field of the section
// and of a sweep: JSON has no infinity and no NaN, so a number beyond a double (1e999,
// -1e999) or the bare words are no JSON, and the words as strings are no number. Each is a
// 400 whose message names what it refused, and the next request is answered as before.
#include "server/json_interface.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mphi/input_file.hpp"

namespace {

using nlohmann::json;

const char* const number_fields[] = {"axial_load", "fc",     "confinement",  "fy",       "width",
                                     "height",     "cover_bottom", "cover_top", "cover_side"};

// The example beam as a JSON text, with the text of one field's value replaced.
std::string beam_with(const std::string& field, const std::string& value_text) {
    const mphi::section_input s = *mphi::read_input(MPHI_EXAMPLES "/beam-350x700/input_2.txt").section;
    json body = {{"axial_load", s.axial_load}, {"fc", s.fc}, {"confinement", s.confinement},
                 {"fy", s.fy}, {"width", s.width}, {"height", s.height},
                 {"cover_bottom", s.cover_bottom}, {"cover_top", s.cover_top},
                 {"cover_side", s.cover_side}, {"bar_areas", s.bar_areas}};
    const std::string marker = "\"@value@\"";
    if (field == "bar_areas") {
        body["bar_areas"][1] = "@value@";
    } else {
        body[field] = "@value@";
    }
    std::string text = body.dump();
    return text.replace(text.find(marker), marker.size(), value_text);
}

TEST(json_not_finite, every_field_is_refused_and_the_server_answers_on) {
    const std::string good = beam_with("fc", "35");
    std::vector<std::string> fields(std::begin(number_fields), std::end(number_fields));
    fields.push_back("bar_areas");
    for (const std::string& field : fields) {
        for (const std::string value : {"1e999", "-1e999", "NaN", "Infinity", "-Infinity",
                                        "\"NaN\"", "\"Infinity\"", "\"-inf\""}) {
            SCOPED_TRACE(field + " = " + value);
            const std::string body = beam_with(field, value);
            for (const mphi::web::reply& reply :
                 {mphi::web::analyse_request(body, mphi::web::analyse_section),
                  mphi::web::check_request(body)}) {
                EXPECT_EQ(reply.status, 400);
                const std::string message = reply.body.value("message", "");
                if (value.front() == '"') {
                    // Valid JSON, no number: refused by the field's name.
                    EXPECT_EQ(reply.body["field"], field);
                    EXPECT_EQ(message.rfind(field + ":", 0), 0u) << message;
                } else {
                    // No JSON at all: refused as a body, quoting the text it stopped at.
                    EXPECT_EQ(message.rfind("the body cannot be read as JSON", 0), 0u) << message;
                    if (value.find("1e999") != std::string::npos) {
                        EXPECT_NE(message.find("1e999"), std::string::npos) << message;
                    }
                }
            }
            EXPECT_EQ(mphi::web::analyse_request(good, mphi::web::analyse_section).status, 200);
        }
    }
}

TEST(json_not_finite, a_sweep_refuses_a_load_beyond_a_double) {
    json section = json::parse(beam_with("fc", "35"));
    section.erase("axial_load");
    auto sweep_of = [&](const std::string& second_load) {
        std::string text = json{{"section", section}, {"loads", "@loads@"}}.dump();
        const std::string marker = "\"@loads@\"";
        return text.replace(text.find(marker), marker.size(), "[100, " + second_load + "]");
    };
    for (const std::string load : {"1e999", "-1e999", "NaN", "\"Infinity\""}) {
        SCOPED_TRACE(load);
        const mphi::web::reply reply = mphi::web::sweep_request(sweep_of(load), mphi::web::analyse_section);
        EXPECT_EQ(reply.status, 400);
        if (load.front() == '"') {
            EXPECT_EQ(reply.body["field"], "loads");
        }
        EXPECT_EQ(mphi::web::sweep_request(sweep_of("200"), mphi::web::analyse_section).status, 200);
    }
}

}  // namespace
