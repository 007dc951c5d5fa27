#pragma once

#include <string_view>
#include <vector>

namespace mphi::web {

// One file of the page, compiled into the server.
struct page_file {
    std::string_view path;  // as requested, "/index.html"
    std::string_view body;
};

const std::vector<page_file>& page_files();

}  // namespace mphi::web
