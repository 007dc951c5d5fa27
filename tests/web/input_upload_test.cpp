// The page's upload of an input file: the section as the program reads it, with the
// reading's notes and the section's warnings, or the error a run would stop with.
#include "server/input_upload.hpp"

#include <gtest/gtest.h>

#include <string>

#include <mphi/input_file.hpp>

#include "support/program_run.hpp"

namespace {

using nlohmann::json;

TEST(input_upload, gives_the_example_as_the_program_reads_it) {
    const std::string bytes = mphi::testing::read_file(MPHI_EXAMPLES "/beam-350x700/input_2.txt");
    const mphi::web::reply reply = mphi::web::read_input_request(bytes);
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body["error"].is_null());
    EXPECT_EQ(reply.body["notes"], json::array());
    EXPECT_EQ(reply.body["warnings"], json::array());
    const mphi::section_input s = *mphi::read_input_bytes(bytes, "input_2.txt").section;
    EXPECT_EQ(reply.body["section"]["fc"], s.fc);
    EXPECT_EQ(reply.body["section"]["bar_areas"], json(s.bar_areas));
}

TEST(input_upload, says_what_the_reading_took_and_what_looks_wrong) {
    // fc in psi, a decimal comma in K, the top row's area missing.
    const mphi::web::reply reply = mphi::web::read_input_request(
        "0\r\n4000\r\n1,1\r\n500\r\n300\r\n500\r\n50\r\n50\r\n40\r\n2\r\n1257\r\n");
    EXPECT_TRUE(reply.body["error"].is_null());
    EXPECT_EQ(reply.body["notes"],
              json({"record 3: `1,1` read as 1 \u2014 the decimal separator is the point",
                    "record 12 missing: a bar area taken as 0"}));
    ASSERT_FALSE(reply.body["warnings"].empty());
    EXPECT_EQ(reply.body["warnings"][0]["field"], "fc");
}

TEST(input_upload, gives_the_error_of_a_file_a_run_cannot_read) {
    for (const auto& [bytes, code] : {std::pair<std::string, std::string>{"0\r\n30x\r\n", "F6103"},
                                      {"0\r\n30\r\n1\r\n500\r\n300\r\n500\r\n50\r\n50\r\n40\r\n12\r\n", "F6601"}}) {
        SCOPED_TRACE(code);
        const mphi::web::reply reply = mphi::web::read_input_request(bytes);
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body["section"].is_null());
        EXPECT_EQ(reply.body["error"]["code"], code);
        EXPECT_FALSE(std::string(reply.body["error"]["report"]).empty());
    }
}

}  // namespace
