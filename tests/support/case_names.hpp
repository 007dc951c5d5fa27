#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace mphi::testing {

// A parameterised case's name from its index and its text: letters and digits kept, every
// other byte as '_', so that the name is the same on every run and unique within its table.
inline std::string case_name(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index) + "_";
    for (const char c : text) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

}  // namespace mphi::testing
