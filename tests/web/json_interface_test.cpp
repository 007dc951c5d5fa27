// The JSON interface of mphi-serve: every golden case sent as JSON text gives the
// program's bytes and report; the input file it writes reads back to the same bits; each
// body it cannot take is refused naming the field; a sweep is each load's analysis; no
// more analyses run at once than there are slots.
#include "server/json_interface.hpp"
#include "server/full_response_json.hpp"
#include "server/interaction_interface.hpp"
#include "server/materials_interface.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "mphi/input_file.hpp"
#include "mphi/result_files.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A missing file counts as empty text. A golden case that records no stderr.txt therefore expects
// an empty report, and one without an output file expects the reply's text for it to be empty.
std::string recorded(const fs::path& file) {
    return fs::exists(file) ? mphi::testing::read_file(file) : std::string();
}

// Numbers are written so that they parse back to the same double. The golden test depends on this
// when it compares bits after the section has gone through JSON and an input file.
json section_json(const mphi::section_input& s) {
    return {{"axial_load", s.axial_load}, {"fc", s.fc}, {"confinement", s.confinement},
            {"fy", s.fy}, {"width", s.width}, {"height", s.height},
            {"cover_bottom", s.cover_bottom}, {"cover_top", s.cover_top},
            {"cover_side", s.cover_side}, {"bar_areas", s.bar_areas}};
}

// The body is sent as text, so each call goes through the parsing and field checks a client's
// request meets. The analysis runs directly, with no slot to wait for.
mphi::web::reply analyse(const json& body) {
    return mphi::web::analyse_request(body.dump(), mphi::web::analyse_section);
}

// Bits are compared because == would take -0.0 and 0.0 as equal. The size check is an ASSERT,
// which leaves this function before the loop could index past the shorter list.
void expect_same_bits(const mphi::section_input& a, const mphi::section_input& b) {
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    EXPECT_EQ(bits(a.axial_load), bits(b.axial_load));
    EXPECT_EQ(bits(a.fc), bits(b.fc));
    EXPECT_EQ(bits(a.confinement), bits(b.confinement));
    EXPECT_EQ(bits(a.fy), bits(b.fy));
    EXPECT_EQ(bits(a.width), bits(b.width));
    EXPECT_EQ(bits(a.height), bits(b.height));
    EXPECT_EQ(bits(a.cover_bottom), bits(b.cover_bottom));
    EXPECT_EQ(bits(a.cover_top), bits(b.cover_top));
    EXPECT_EQ(bits(a.cover_side), bits(b.cover_side));
    ASSERT_EQ(a.bar_areas.size(), b.bar_areas.size());
    for (std::size_t i = 0; i < a.bar_areas.size(); ++i) EXPECT_EQ(bits(a.bar_areas[i]), bits(b.bar_areas[i]));
}

// The input file written for a section, read back as the program reads it.
mphi::section_input read_back(const std::string& text) {
    // The reader works on a path, so the text goes through a real file. If the reading fails, the
    // failure is recorded and an all-zero section returned, so the caller's comparison goes on
    // without touching an empty optional.
    mphi::testing::scratch_directory dir;
    dir.write("input_2.txt", text);
    const mphi::input_reading reading = mphi::read_input((dir.path() / "input_2.txt").string());
    EXPECT_FALSE(reading.error) << text;
    return reading.section.value_or(mphi::section_input{});
}

// Each readable case makes a full circle: file to section, section to JSON, reply compared with
// the recorded output, and the reply's own input file read back to the section it began with.
TEST(json_interface, gives_the_program_bytes_and_report_of_every_golden_case) {
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(MPHI_TEST_DATA "/golden")) {
        if (entry.is_directory()) cases.push_back(entry.path());
    }
    for (const char* example : {"beam-350x700", "column-450x450-concrete-governs", "column-500x500-high-load"}) {
        cases.push_back(fs::path(MPHI_EXAMPLES) / example);
    }
    // A directory is listed in no particular order; sorting gives the same order of cases, and of
    // failures, on every machine.
    std::sort(cases.begin(), cases.end());
    // Without this floor, a wrong or empty data directory would let the loop run over next to
    // nothing and the test pass.
    ASSERT_GT(cases.size(), 300u);
    std::size_t sent = 0, stopped = 0;
    for (const fs::path& dir : cases) {
        SCOPED_TRACE(dir.string());
        const mphi::input_reading reading = mphi::read_input((dir / "input_2.txt").string());
        // A file that cannot be read, or whose row count is unusable, is no section to send.
        if (reading.error || reading.bar_row_count_error) continue;
        const mphi::web::reply reply = analyse(section_json(*reading.section));
        ASSERT_EQ(reply.status, 200) << reply.body.dump();
        ++sent;
        EXPECT_EQ(reply.body["output_txt"], recorded(dir / "output.txt"));
        EXPECT_EQ(reply.body["mom_curv_txt"], recorded(dir / "mom_curv.txt"));
        // A null error stands for an empty report, which matches a case that has no recorded
        // stderr.txt. A run that stopped must give the recorded report byte for byte.
        const std::string report = reply.body["error"].is_null() ? "" : reply.body["error"]["report"].get<std::string>();
        EXPECT_EQ(report, recorded(dir / "stderr.txt"));
        if (!reply.body["error"].is_null()) {
            ++stopped;
            const std::string code = reply.body["error"]["code"];
            EXPECT_NE(report.find("error " + code + ":"), std::string::npos);
        }
        // The curve is compared by its number of points with a direct analysis; its values are
        // covered by the recorded mom_curv.txt above.
        EXPECT_EQ(reply.body["curve"].size(), mphi::analyse(*reading.section).curve.size());
        expect_same_bits(read_back(reply.body["input_txt"]), *reading.section);
    }
    // Cases that cannot be read are skipped, so the counts make sure that enough sections were
    // sent, and that enough of them stopped with an error to exercise that branch.
    EXPECT_GT(sent, 250u);
    EXPECT_GT(stopped, 10u);
}

// The reply's input file must equal the shipped one byte for byte, which asks more than reading
// back to the same values: number format, line ends and record order count too.
TEST(json_interface, the_example_gives_the_shipped_input_file_and_its_points) {
    const mphi::input_reading reading = mphi::read_input(MPHI_EXAMPLES "/beam-350x700/input_2.txt");
    const mphi::web::reply reply = analyse(section_json(*reading.section));
    EXPECT_EQ(reply.body["input_txt"], recorded(MPHI_EXAMPLES "/beam-350x700/input_2.txt"));
    const mphi::analysis_result result = mphi::analyse(*reading.section);
    EXPECT_EQ(reply.body["cracking_kind"], "found");
    EXPECT_EQ(reply.body["cracking"]["moment"].get<double>(), result.cracking->point.moment);
    EXPECT_EQ(reply.body["yield"]["curvature"].get<double>(), result.yield->point.curvature);
    EXPECT_EQ(reply.body["yield"]["governs"], "steel");
    EXPECT_EQ(reply.body["output_records"].get<std::vector<double>>(), mphi::output_records(result));
    EXPECT_TRUE(reply.body["warnings"].empty());
}

TEST(json_interface, writes_input_files_that_read_back_to_the_same_bits) {
    // Values that a careless number format would spoil: 1/3 needs 17 significant digits, -0.0 its
    // sign, 5e-324 is the smallest double above zero, and the largest double must not overflow
    // when read back.
    const double values[] = {0.1, 1.0 / 3, -0.0, 1e-7, 1.5e300, 123456789.123456789, 5e-324,
                             std::numeric_limits<double>::max(), -2.5e-17, 1e21, 1473};
    for (double value : values) {
        SCOPED_TRACE(value);
        // Every field takes the same value, so none escapes the check. The section is written and
        // read but not analysed, so it need not make sense as a beam.
        mphi::section_input s{value, value, value, value, value, value, value, value, value, {value, value, value}};
        expect_same_bits(read_back(mphi::input_file_text(s)), s);
    }
}

TEST(json_interface, refuses_a_body_it_cannot_take_naming_the_field) {
    const json beam = section_json(*mphi::read_input(MPHI_EXAMPLES "/beam-350x700/input_2.txt").section);
    // Works on a copy of the beam and returns its text. Assigning to a name the beam lacks adds
    // that key, which is how the misspelt "widht" gets in beside the correct width.
    auto with = [&](const char* field, json value) {
        json body = beam;
        body[field] = std::move(value);
        return body.dump();
    };
    auto without = [&](const char* field) {
        json body = beam;
        body.erase(field);
        return body.dump();
    };
    // A null field marks bodies refused as a whole: text that does not parse, a top level that is
    // no object, or a number too large for a double. The other bodies have a single fault, among
    // them a list of bar areas that is empty and one of eleven rows.
    const struct {
        std::string body;
        const char* field;  // nullptr: the body as a whole
    } cases[] = {
        {"{\"fc\": 35", nullptr},
        {"", nullptr},
        {"[1, 2]", nullptr},
        {"{\"axial_load\": 1e999}", nullptr},
        {with("width", "350"), "width"},
        {with("fc", nullptr), "fc"},
        {with("cover_side", true), "cover_side"},
        {without("fy"), "fy"},
        {without("bar_areas"), "bar_areas"},
        {with("bar_areas", json::array()), "bar_areas"},
        {with("bar_areas", std::vector<double>(11, 402.0)), "bar_areas"},
        {with("bar_areas", {1473, "402"}), "bar_areas"},
        {with("bar_areas", 1473), "bar_areas"},
        {with("widht", 350), "widht"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        for (const mphi::web::reply& reply : {mphi::web::analyse_request(c.body, mphi::web::analyse_section),
                                              mphi::web::check_request(c.body)}) {
            EXPECT_EQ(reply.status, 400);
            const std::string message = reply.body["message"];
            if (c.field) {
                EXPECT_EQ(reply.body["field"], c.field);
                // Searching backwards from position 0 can match only at the start, so this tests
                // that the message begins with the field's name and a colon.
                EXPECT_EQ(message.rfind(std::string(c.field) + ":", 0), 0u) << message;
            } else {
                EXPECT_TRUE(reply.body["field"].is_null());
                EXPECT_FALSE(message.empty());
                // Said in words of the body, never in the JSON library's own texts.
                EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
            }
        }
    }
    const mphi::web::reply overflow =
        mphi::web::analyse_request("{\"axial_load\": 1e400}", mphi::web::analyse_section);
    // The largest double is about 1.8e308, so 1e400 has no finite value. The message quotes the
    // number as the client wrote it.
    EXPECT_EQ(overflow.body["message"],
              "the body cannot be read as JSON: the number \"1e400\" is beyond the range of a double");
    const mphi::web::reply syntax = mphi::web::analyse_request("{\"fc\": 35", mphi::web::analyse_section);
    // The body has nine characters, so byte 10 is the one just past its end, where the closing
    // brace was expected. The text after that position is left open by testing the beginning
    // alone.
    EXPECT_EQ(std::string(syntax.body["message"]).rfind("the body cannot be read as JSON: a syntax error at byte 10", 0), 0u)
        << syntax.body["message"];
}

TEST(json_interface, check_gives_the_warnings_beside_their_fields) {
    json body = section_json(*mphi::read_input(MPHI_EXAMPLES "/beam-350x700/input_2.txt").section);
    // The section is 700 high, so a top cover of 680 puts the top row 20 from the bottom face,
    // down among the bottom bars.
    body["cover_top"] = 680;
    const mphi::web::reply reply = mphi::web::check_request(body.dump());
    ASSERT_EQ(reply.status, 200);
    bool overlap = false;
    // Looks for one warning with both the field and the word, since other warnings may come with
    // it and their order is not part of the check.
    for (const json& w : reply.body["warnings"]) {
        overlap = overlap || (w["field"] == "cover_top" && w["message"].get<std::string>().find("overlap") != std::string::npos);
    }
    EXPECT_TRUE(overlap) << reply.body.dump();
}

// The page draws the rows where the server says the analysis places them: in the listed
// order, the bottom cover held in single precision, one listed row at both faces.
TEST(json_interface, check_gives_the_bar_rows_as_the_analysis_places_them) {
    mphi::section_input section = *mphi::read_input(MPHI_EXAMPLES "/beam-350x700/input_2.txt").section;
    for (const std::vector<double>& areas : {std::vector<double>{1473}, std::vector<double>{1473, 300, 402}}) {
        // 50.1 has no exact binary form, so single and double precision differ. With a cover of 50
        // both would give the same depth and the check below could not tell them apart.
        section.cover_bottom = 50.1;
        section.bar_areas = areas;
        const mphi::web::reply reply = mphi::web::check_request(section_json(section).dump());
        ASSERT_EQ(reply.status, 200);
        const std::vector<mphi::placed_bar_row> placed = mphi::placed_bar_rows(section);
        ASSERT_EQ(reply.body["bar_rows"].size(), placed.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(reply.body["bar_rows"][i]["area"].get<double>(), placed[i].area);
            EXPECT_EQ(reply.body["bar_rows"][i]["depth"].get<double>(), placed[i].depth);
        }
        // The bottom row comes first, its depth measured from the top. In single precision 50.1 is
        // about 50.0999985, so the expected depth is about 649.9000015 and not 649.9.
        EXPECT_EQ(reply.body["bar_rows"][0]["depth"].get<double>(), 700 - static_cast<double>(50.1f));
    }
}

TEST(json_interface, a_sweep_is_each_load_analysed_and_takes_at_most_200_loads) {
    json section = section_json(*mphi::read_input(MPHI_EXAMPLES "/beam-350x700/input_2.txt").section);
    // The sweep's section goes without an axial load, as the loads are given in a list beside it.
    // Each single analysis below puts one of them back.
    section.erase("axial_load");
    std::vector<double> loads;
    // The loads run from -3000 to -3000 + 40 * 199 = 4960 kN, exactly 200 of them, so this is also
    // the longest list the request accepts.
    for (int i = 0; i < 200; ++i) loads.push_back(-3000 + 40.0 * i);
    const mphi::web::reply reply = mphi::web::sweep_request(json{{"section", section}, {"loads", loads}}.dump(), mphi::web::analyse_section);
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    ASSERT_EQ(reply.body["rows"].size(), 200u);
    std::size_t stopped = 0;
    for (std::size_t i = 0; i < loads.size(); i += 1) {
        const json& row = reply.body["rows"][i];
        json one = section;
        one["axial_load"] = loads[i];
        const json single = analyse(one).body;
        EXPECT_EQ(row["axial_load"].get<double>(), loads[i]);
        // The load in kN times 1000, over width times height times fc: for -3000 that is -3000000
        // / 8575000, about -0.35. The brackets fix the order of the operations, which exact
        // equality of doubles depends on.
        EXPECT_EQ(row["load_ratio"].get<double>(), (loads[i] * 1000) / ((350.0 * 700) * 35));
        EXPECT_EQ(row["yield"], single["yield"]);
        EXPECT_EQ(row["cracking"], single["cracking"]);
        EXPECT_EQ(row["error"], single["error"]);
        EXPECT_EQ(row["output_txt"], single["output_txt"]);
        stopped += !row["error"].is_null();
    }
    EXPECT_GT(stopped, 0u);  // the tensions beyond the steel's capacity stop with M6300

    // A list of 201 loads is one past the limit. A section holding fc alone is refused by the
    // first field it lacks, confinement, without the name of the object around it.
    const struct {
        json body;
        const char* field;
    } refusals[] = {
        {{{"section", section}, {"loads", std::vector<double>(201, 0.0)}}, "loads"},
        {{{"section", section}, {"loads", json::array()}}, "loads"},
        {{{"section", section}, {"loads", {0, "x"}}}, "loads"},
        {{{"section", section}}, "loads"},
        {{{"loads", {0}}}, "section"},
        {{{"section", section}, {"loads", {0}}, {"step", 1}}, "step"},
        {{{"section", json{{"fc", 35}}}, {"loads", {0}}}, "confinement"},
    };
    for (const auto& r : refusals) {
        // The trace is cut to 200 characters because the body with 201 loads would otherwise swamp
        // a failure's output.
        SCOPED_TRACE(r.body.dump().substr(0, 200));
        const mphi::web::reply refused = mphi::web::sweep_request(r.body.dump(), mphi::web::analyse_section);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.body["field"], r.field);
    }
}

// The wrapped function counts how many calls are inside it at once and keeps the highest count
// seen, while eight threads compete for two slots.
TEST(json_interface, runs_no_more_analyses_at_once_than_it_has_slots) {
    std::atomic<int> running = 0, most = 0, done = 0;
    const mphi::web::analyse_function limited = mphi::web::with_limited_slots(
        [&](const mphi::section_input& section) {
            const int now = ++running;
            int seen = most.load();
            // Raises the maximum without a lock. When another thread changed it first, the failed
            // exchange loads the new value into seen, and the loop ends as soon as that is at
            // least now. If two calls enter together with counts 1 and 2, the maximum ends at 2
            // whichever of them writes first.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // Holds the slot long enough for calls to overlap. Without the pause each might finish
            // before the next began, and the maximum could stay at 1.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Counted down before the function returns, so while the slot is still held. Counting
            // down any later could let the next caller in first and show three running on two
            // slots.
            --running;
            ++done;
            return mphi::analyse(section);
        },
        2);
    const mphi::section_input beam = *mphi::read_input(MPHI_EXAMPLES "/beam-350x700/input_2.txt").section;
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i) {
        // Copies of the function share its slots.
        callers.emplace_back([limited, &beam] { EXPECT_TRUE(limited(beam).complete()); });
    }
    // The threads use the beam and the counters by reference, so all must be joined before the
    // counts are read and before those variables go out of scope.
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(done, 8);
    // Equality checks both sides: more than 2 means the limit leaked, and less means the slots
    // were not used side by side.
    EXPECT_EQ(most, 2);
}

// The requests that carry a section inside their body (derived quantities, confinement from
// the hoops, the full response, the interaction diagram): JSON has no infinity or NaN, so
// the nearest a client comes is the word as a string, refused by the field's name before
// the library sees it; the load too where the request takes one.
TEST(json_interface, the_nested_sections_refuse_a_field_that_is_no_finite_number) {
    // Ten fields with three words each make 30 sections. Each goes to three requests, and to the
    // interaction request as well unless the field is the load, which makes 90 + 27 = 117
    // refusals.
    const mphi::section_input beam =
        *mphi::read_input(MPHI_EXAMPLES "/beam-350x700/input_2.txt").section;
    // The hoops are valid and stay the same throughout, so a refusal by the confinement request
    // must come from the section.
    const json hoops = {{"diameter", 10}, {"spacing", 100}, {"legs_x", 2}, {"legs_y", 2},
                        {"yield_strength", 420}};
    std::vector<std::string> fields = {"axial_load", "fc", "confinement", "fy", "width",
                                       "height", "cover_bottom", "cover_top", "cover_side",
                                       "bar_areas"};
    for (const std::string& field : fields) {
        for (const char* word : {"NaN", "Infinity", "-inf"}) {
            SCOPED_TRACE(field + " = " + word);
            json section = section_json(beam);
            // One entry of the list is replaced, not the list itself, so the refusal comes from
            // looking at each area and not from finding a string where an array belongs.
            if (field == "bar_areas") {
                section["bar_areas"][0] = word;
            } else {
                section[field] = word;
            }
            json without_load = section;
            without_load.erase("axial_load");
            std::vector<std::pair<const char*, mphi::web::reply>> replies = {
                {"derived", mphi::web::derived_request(json{{"section", section}}.dump())},
                {"confinement", mphi::web::confinement_request(
                                    json{{"section", section}, {"hoops", hoops},
                                         {"bars_per_row", std::vector<int>(beam.bar_areas.size(), 2)}}
                                        .dump())},
                {"full response", mphi::web::full_response_request(json{{"section", section}}.dump())},
            };
            // The interaction request is sent the section without its load. When the load is the
            // bad field, removing it leaves a sound body with nothing to refuse.
            if (field != "axial_load") {
                replies.emplace_back("interaction", mphi::web::interaction_request(
                                                        json{{"section", without_load}}.dump()));
            }
            for (const auto& [request, reply] : replies) {
                SCOPED_TRACE(request);
                EXPECT_EQ(reply.status, 400) << reply.body.dump();
                const std::string named = reply.body.value("field", "");
                // The name is looked for inside the reply's field rather than compared with it, so
                // a request may add the path of the enclosing object and still pass.
                EXPECT_NE(named.find(field), std::string::npos) << reply.body.dump();
            }
        }
    }
}

}  // namespace
