#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mphi::testing {

// One element of a parsed document, with its character data decoded.
struct xml_element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    std::vector<xml_element> children;
    std::string text;       // character data directly inside, without the children's
    std::string all_text;   // character data of this element and all below, in document order

    // The attribute's value, or nothing.
    std::optional<std::string> attribute(std::string_view attribute_name) const;
    // Every element below (and including) this one that satisfies the test, in document order.
    std::vector<const xml_element*> find_all(const std::function<bool(const xml_element&)>& test) const;
    // Elements whose class attribute is exactly the given name.
    std::vector<const xml_element*> with_class(std::string_view class_name) const;
};

struct xml_parse {
    std::optional<xml_element> root;
    std::string error;  // with the byte offset, when root is empty
};

// A strict check of XML 1.0 well-formedness for the documents the project writes: valid
// UTF-8 without forbidden control characters, an optional XML declaration, comments,
// processing instructions and CDATA sections, one root element, properly nested and
// matching tags, quoted and unique attributes, '<' and '&' only as markup or references
// (the five named entities and character references). A document type declaration is
// refused, since the project never writes one.
xml_parse parse_xml(std::string_view document);

}  // namespace mphi::testing
