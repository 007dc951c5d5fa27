// Request bodies read within bounds: nesting beyond the limit refused at any depth without
// recursion, a key given twice refused by name, values quoted by a short excerpt, and the
// interface's refusals built from them; a sweep cancelled part-way answers with the loads
// done before the cancel.
#include "server/json_body.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "server/json_interface.hpp"

namespace {

using nlohmann::json;

std::string nested(std::size_t depth, const std::string& inside = "0") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) all += text;
    return all;
}

const std::string beam_fields =
    R"("fc": 35, "confinement": 1.1, "fy": 500, "width": 350, "height": 700, "cover_bottom": 50, )"
    R"("cover_top": 50, "cover_side": 40, "bar_areas": [1473, 402])";

TEST(json_body, takes_nesting_up_to_the_limit_and_refuses_it_beyond_at_any_depth) {
    const mphi::web::json_parse deepest = mphi::web::parse_json_body(nested(mphi::web::max_json_depth));
    ASSERT_TRUE(deepest.value) << deepest.message;
    // One level more, and far more than a recursive parser or printer survives: 64 KiB of
    // brackets, and 2 million (beyond the body limit, in case a caller passes one).
    for (std::size_t depth : {mphi::web::max_json_depth + 1, std::size_t(32 * 1024), std::size_t(2'000'000)}) {
        SCOPED_TRACE(depth);
        for (const std::string& body : {nested(depth), "{\"fc\": " + nested(depth) + "}",
                                        repeated("{\"a\": ", depth) + "0"}) {
            const mphi::web::json_parse parse = mphi::web::parse_json_body(body);
            EXPECT_FALSE(parse.value);
            EXPECT_EQ(parse.field, "");
            EXPECT_EQ(parse.message, "the body nests deeper than 20 levels");
        }
    }
}

TEST(json_body, refuses_a_key_given_twice_naming_it) {
    const struct {
        const char* body;
        const char* key;
    } cases[] = {
        {R"({"fc": 35, "fc": 40})", "fc"},
        {R"({"section": {"width": 350, "bar_areas": [1], "width": 350}, "loads": [0]})", "width"},
        {R"({"a": [{"x": 1}, {"x": 2, "x": 3}]})", "x"},
        {R"({"fc": 35, "f\u0063": 40})", "fc"},  // the same key however it is escaped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const mphi::web::json_parse parse = mphi::web::parse_json_body(c.body);
        EXPECT_FALSE(parse.value);
        EXPECT_EQ(parse.field, c.key);
        EXPECT_EQ(parse.message, std::string(c.key) + ": given more than once");
    }
    // The same key in different objects is no repetition.
    const mphi::web::json_parse apart = mphi::web::parse_json_body(R"({"a": {"x": 1}, "b": {"x": 2}, "x": [{"x": 3}]})");
    ASSERT_TRUE(apart.value) << apart.message;
    EXPECT_EQ(*apart.value, json::parse(R"({"a": {"x": 1}, "b": {"x": 2}, "x": [{"x": 3}]})"));
}

TEST(json_body, builds_the_same_value_as_the_plain_parser) {
    for (const char* body : {R"({"axial_load": -0.0, "fc": 1e308, "n": 18446744073709551615, "i": -9223372036854775808})",
                             R"([null, true, false, "t\u00e9xt", [], {}, [[1, 2], {"k": [3]}], 0.1])", R"("just a string")",
                             "42", R"({"bar_areas": [1473, 402], "width": 350})"}) {
        SCOPED_TRACE(body);
        const mphi::web::json_parse parse = mphi::web::parse_json_body(body);
        ASSERT_TRUE(parse.value) << parse.message;
        EXPECT_EQ(parse.value->dump(), json::parse(body).dump());
    }
}

TEST(json_body, quotes_the_parser_and_values_briefly) {
    // An unterminated 60 KiB string: the parser's message echoes the token; it is cut.
    const mphi::web::json_parse bad = mphi::web::parse_json_body("{\"fc\": \"" + std::string(60 * 1024, 'x'));
    EXPECT_FALSE(bad.value);
    EXPECT_EQ(bad.message.rfind("the body cannot be read as JSON: ", 0), 0u) << bad.message;
    EXPECT_LE(bad.message.size(), 200 + std::string("…").size());
    EXPECT_FALSE(mphi::web::parse_json_body(R"({"axial_load": 1e999})").value);

    const struct {
        json value;
        std::string excerpt;
    } cases[] = {
        {"350", "\"350\""},
        {json::array({1, 2}), "[1,2]"},
        {std::string(100, 'a'), "\"" + std::string(39, 'a') + "…"},
        // Cut before a character of two bytes that would straddle the limit.
        {std::string(38, 'a') + "éé", "\"" + std::string(38, 'a') + "…"},
        {std::string("fc\xff"), "\"fc\xEF\xBF\xBD\""},  // invalid UTF-8 replaced
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.excerpt);
        EXPECT_EQ(mphi::web::excerpt(c.value), c.excerpt);
    }
}

TEST(json_body, the_interface_refuses_deep_repeated_and_long_values_by_a_bounded_message) {
    const struct {
        std::string body;
        const char* field;  // nullptr: the body as a whole
        std::string message;
    } cases[] = {
        {"{\"axial_load\": 50, " + beam_fields + ", \"fc\": 40}", "fc", "fc: given more than once"},
        {"{\"axial_load\": " + nested(19) + ", " + beam_fields + "}", "axial_load",
         "axial_load: must be a finite number, not " + nested(19)},
        {"{\"axial_load\": [" + repeated("1,", 100) + "1], " + beam_fields + "}", "axial_load",
         "axial_load: must be a finite number, not [" + repeated("1,", 19) + "1…"},
        {"{\"axial_load\": 50, " + beam_fields + ", \"x\": " + nested(30000) + "}", nullptr,
         "the body nests deeper than 20 levels"},
        {"{\"axial_load\": \"" + std::string(50000, '9') + "\", " + beam_fields + "}", "axial_load",
         "axial_load: must be a finite number, not \"" + std::string(39, '9') + "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        for (const mphi::web::reply& reply : {mphi::web::analyse_request(c.body, mphi::web::analyse_section),
                                              mphi::web::check_request(c.body)}) {
            EXPECT_EQ(reply.status, 400);
            EXPECT_EQ(reply.body["field"], c.field ? json(c.field) : json());
            EXPECT_EQ(reply.body["message"], c.message);
        }
    }
    const std::string section = "{" + beam_fields + "}";
    const mphi::web::reply repeated = mphi::web::sweep_request(
        R"({"loads": [0], "section": )" + section + R"(, "loads": [1]})", mphi::web::analyse_section);
    EXPECT_EQ(repeated.status, 400);
    EXPECT_EQ(repeated.body["field"], "loads");
}

TEST(json_body, a_sweep_cancelled_part_way_answers_with_the_loads_done_before) {
    // The caller's cancel flag set once three loads are done: the fourth analysis and all
    // after it are cancelled.
    std::atomic<bool> cancel = false;
    int analysed = 0;
    const mphi::web::analyse_function analyse = [&](const mphi::section_input& section) {
        if (++analysed > 3) cancel = true;
        mphi::analysis_options options;
        options.cancel = &cancel;
        mphi::analysis_result result = mphi::analyse(section, options);
        if (result.cancelled) result.error->message = "the deadline stopped it";
        return result;
    };
    const mphi::web::reply reply = mphi::web::sweep_request(
        R"({"section": {)" + beam_fields + R"(}, "loads": [0, 100, 200, 300, 400, 500]})", analyse);
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    ASSERT_EQ(reply.body["rows"].size(), 3u);
    EXPECT_EQ(reply.body["rows"][2]["axial_load"], 200);
    EXPECT_TRUE(reply.body["rows"][2]["error"].is_null());
    EXPECT_EQ(analysed, 4);  // no analysis started after the cancelled one
    EXPECT_EQ(reply.body["error"], json({{"message", "the deadline stopped it: 3 of 6 loads analysed"}, {"loads_done", 3}}));

    const mphi::web::reply whole = mphi::web::sweep_request(
        R"({"section": {)" + beam_fields + R"(}, "loads": [0, 100]})", mphi::web::analyse_section);
    EXPECT_EQ(whole.body["rows"].size(), 2u);
    EXPECT_TRUE(whole.body["error"].is_null());
}

}  // namespace
