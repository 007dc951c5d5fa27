#pragma once

// The page's upload of an input file: the file's bytes read as the program reads
// "input_2.txt", for the page to fill its form from. Touches no socket and no file.

#include <string>

#include "server/json_interface.hpp"

namespace mphi::web {

// POST /api/read_input with the file's bytes as the body (at most the server's body limit):
// 200 with "section" (the form's fields, or null), "notes" (what the reading took, one
// sentence each naming the record), "warnings" (field and message, as /api/check gives
// them) and "error" (code, message, report; null when the file was read).
reply read_input_request(const std::string& body);

}  // namespace mphi::web
