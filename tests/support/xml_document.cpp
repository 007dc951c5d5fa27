/*
 * Checks a document for well-formedness and, in the same pass, builds its tree of elements by
 * recursive descent. parse_xml hands the text to the parser, whose run first scans every byte for
 * bad UTF-8 and forbidden characters, so the later steps can copy bytes without looking at them
 * again. After that, one offset moves forward through the text, and each routine starts at its
 * construct's opening token and leaves the offset just behind it. The first mistake throws a
 * string holding the byte offset, which run turns into the error of the result.
 */
#include "support/xml_document.hpp"

#include <cctype>
#include <cstdint>
#include <set>

namespace mphi::testing {
namespace {

// Just the four characters that XML counts as white space; std::isspace would also let form feed
// and vertical tab through.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes from 0x80 up are accepted, so a non-ASCII letter passes whole, lead and continuation bytes
// alike. The parameter is unsigned because a plain char may be negative and would then fail that
// comparison.
bool is_name_start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool is_name_char(unsigned char c) {
    return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The lead byte tells the length and each following byte carries six bits: 0x3C6 gives 0xC0 | 0xF
// = 0xCF, then 0x80 | 0x06 = 0x86. The caller has already refused surrogates and codes above
// 0x10FFFF.
void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Leaves out the control characters except tab, line feed and carriage return, the surrogates
// 0xD800 to 0xDFFF, and 0xFFFE and 0xFFFF.
bool is_xml_char(std::uint32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Offset of the first byte that is not valid UTF-8 or not an XML character, or npos.
std::size_t first_bad_character(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t code;
        std::size_t length;
        if (c < 0x80) {
            code = c;
            length = 1;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            length = 2;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            length = 3;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            length = 4;
        } else {
            return i;
        }
        // A sequence cut off by the end of the text is refused here, before the loop reads its
        // continuation bytes.
        if (i + length > s.size()) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char more = static_cast<unsigned char>(s[i + k]);
            if ((more & 0xC0) != 0x80) return i;
            code = (code << 6) | (more & 0x3F);
        }
        // Indexed by length: the smallest code that needs that many bytes. The bytes C0 AF decode
        // to 0x2F, which is below 0x80 and so an overlong form to refuse.
        const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < shortest[length] || !is_xml_char(code)) return i;
        i += length;
    }
    return std::string_view::npos;
}

class parser {
public:
    explicit parser(std::string_view s) : s_(s) {}

    xml_parse run() {
        xml_parse result;
        if (const std::size_t bad = first_bad_character(s_); bad != std::string_view::npos) {
            result.error = "byte " + std::to_string(bad) + ": not a valid UTF-8 XML character";
            return result;
        }
        try {
            // The space in the token keeps a target such as xml-stylesheet out of this branch;
            // misc takes it as a processing instruction.
            if (s_.substr(0, 6) == "<?xml ") declaration();
            misc();
            if (at_end() || peek() != '<') fail("no root element");
            xml_element root = element();
            misc();
            if (!at_end()) fail("content after the root element");
            // Set only after the trailing content has passed, so a result never holds both a root
            // and an error.
            result.root = std::move(root);
        } catch (const std::string& message) {
            result.error = message;
        }
        return result;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        // The thrown type must stay std::string, since that is what run catches.
        throw "byte " + std::to_string(i_) + ": " + what;
    }
    bool at_end() const { return i_ >= s_.size(); }
    // Does no bounds check: callers test at_end first or have just matched a token here.
    char peek() const { return s_[i_]; }
    // At the end of the text substr gives an empty view, so this is false for a non-empty prefix
    // and needs no at_end test.
    bool starts(std::string_view prefix) const { return s_.substr(i_, prefix.size()) == prefix; }
    void expect(std::string_view token) {
        if (!starts(token)) fail("expected \"" + std::string(token) + "\"");
        i_ += token.size();
    }
    bool spaces() {
        const std::size_t from = i_;
        while (!at_end() && is_space(peek())) ++i_;
        return i_ > from;
    }

    std::string name() {
        if (at_end() || !is_name_start(static_cast<unsigned char>(peek()))) fail("expected a name");
        const std::size_t from = i_;
        while (!at_end() && is_name_char(static_cast<unsigned char>(peek()))) ++i_;
        return std::string(s_.substr(from, i_ - from));
    }

    // Reads up to and including the terminator; gives what stood before it.
    std::string_view until(std::string_view terminator, const char* what) {
        // The search begins behind the opening token, so "<!-->" does not count as a complete
        // comment.
        const std::size_t end = s_.find(terminator, i_);
        if (end == std::string_view::npos) fail(std::string("unterminated ") + what);
        const std::string_view inside = s_.substr(i_, end - i_);
        i_ = end + terminator.size();
        return inside;
    }

    void declaration() {
        expect("<?xml");
        const std::string_view inside = until("?>", "XML declaration");
        if (inside.find("version=\"1.0\"") == std::string_view::npos &&
            inside.find("version='1.0'") == std::string_view::npos) {
            fail("the XML declaration needs version 1.0");
        }
    }

    void comment() {
        expect("<!--");
        const std::string_view inside = until("-->", "comment");
        // The terminator is already cut off, so a body ending in '-' means the text closed with
        // "--->", which also contains the forbidden pair.
        if (inside.find("--") != std::string_view::npos || (!inside.empty() && inside.back() == '-')) {
            fail("\"--\" inside a comment");
        }
    }

    void processing_instruction() {
        expect("<?");
        const std::string target = name();
        // Setting bit 0x20 folds ASCII capitals to small letters, so "XML" and "Xml" are refused
        // as targets too.
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
            (target[2] | 0x20) == 'l') {
            fail("an XML declaration that is not at the start");
        }
        until("?>", "processing instruction");
    }

    // Stops at the first thing that is not white space, comment or instruction, and leaves it to
    // run to judge: a '<' before the root, the end of the text after it.
    void misc() {
        for (;;) {
            spaces();
            if (starts("<!--")) comment();
            else if (starts("<?")) processing_instruction();
            else if (starts("<!DOCTYPE")) fail("a document type declaration");
            else return;
        }
    }

    // A reference after '&': the five named entities or a character reference.
    void reference(std::string& out) {
        expect("&");
        if (starts("#")) {
            const bool hexadecimal = starts("#x");
            i_ += hexadecimal ? 2 : 1;
            const std::uint32_t base = hexadecimal ? 16 : 10;
            std::uint32_t code = 0;
            const std::size_t from = i_;
            while (!at_end()) {
                const char c = peek();
                const bool digit = hexadecimal ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                                               : c >= '0' && c <= '9';
                if (!digit) break;
                // Letters sort above '9', so the comparison separates them from digits. For "3c6"
                // the code goes 3, 3 * 16 + 12 = 60, 60 * 16 + 6 = 966.
                code = code * base + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
                // Tested after each digit, so a long run of digits cannot overflow the 32 bits.
                if (code > 0x10FFFF) fail("character reference beyond Unicode");
                ++i_;
            }
            // The first test catches "&#;", which has no digits, and the second "&#0;".
            if (i_ == from || !is_xml_char(code)) fail("bad character reference");
            expect(";");
            append_utf8(out, code);
            return;
        }
        // The semicolon belongs to each name, so "&amp" without it finds no match.
        static const std::pair<const char*, char> named[] = {
            {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& [entity, c] : named) {
            if (starts(entity)) {
                i_ += std::string_view(entity).size();
                out += c;
                return;
            }
        }
        fail("'&' that does not begin a known reference");
    }

    std::string attribute_value() {
        if (at_end() || (peek() != '"' && peek() != '\'')) fail("attribute value without quotes");
        const char quote = peek();
        ++i_;
        std::string value;
        for (;;) {
            if (at_end()) fail("unterminated attribute value");
            const char c = peek();
            if (c == quote) {
                ++i_;
                return value;
            }
            if (c == '<') fail("'<' in an attribute value");
            if (c == '&') {
                // The decoded character goes straight into the value, so "&lt;" yields a '<' that
                // the test above does not see.
                reference(value);
                continue;
            }
            value += c;
            ++i_;
        }
    }

    // Calls content, which calls back here for each child, so the call depth follows the nesting
    // of the document.
    xml_element element() {
        expect("<");
        xml_element e;
        e.name = name();
        std::set<std::string> seen;
        for (;;) {
            // Remembered rather than demanded at once, because white space is optional before "/>"
            // and ">" but required before an attribute.
            const bool separated = spaces();
            if (starts("/>")) {
                i_ += 2;
                return e;
            }
            if (starts(">")) {
                ++i_;
                break;
            }
            if (!separated) fail("attributes must be separated by white space");
            std::string attribute_name = name();
            spaces();
            expect("=");
            spaces();
            std::string value = attribute_value();
            // The set receives a copy of the name, which leaves the original free to be moved into
            // the element below.
            if (!seen.insert(attribute_name).second) fail("attribute \"" + attribute_name + "\" given twice");
            e.attributes.emplace_back(std::move(attribute_name), std::move(value));
        }
        content(e);
        expect("</");
        const std::string closing = name();
        if (closing != e.name) fail("</" + closing + "> closes <" + e.name + ">");
        spaces();
        expect(">");
        return e;
    }

    // Returns at "</" without consuming it, so that element can compare the closing name. The
    // longer tokens are tested before "<!" and '<', which would otherwise match them first.
    void content(xml_element& e) {
        for (;;) {
            if (at_end()) fail("<" + e.name + "> is not closed");
            if (starts("</")) return;
            if (starts("<!--")) {
                comment();
            } else if (starts("<![CDATA[")) {
                i_ += 9;
                const std::string_view data = until("]]>", "CDATA section");
                e.text += data;
                e.all_text += data;
            } else if (starts("<?")) {
                processing_instruction();
            } else if (starts("<!")) {
                fail("markup declaration inside an element");
            } else if (peek() == '<') {
                e.children.push_back(element());
                // Appended as soon as the child is complete, which keeps all_text in document
                // order; text gets nothing from children.
                e.all_text += e.children.back().all_text;
            } else if (peek() == '&') {
                std::string decoded;
                reference(decoded);
                e.text += decoded;
                e.all_text += decoded;
            } else {
                if (starts("]]>")) fail("\"]]>\" in character data");
                e.text += peek();
                e.all_text += peek();
                ++i_;
            }
        }
    }

    // A view, not a copy: the document must outlive the parser, while the finished tree owns its
    // strings.
    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

std::optional<std::string> xml_element::attribute(std::string_view attribute_name) const {
    for (const auto& [key, value] : attributes) {
        if (key == attribute_name) return value;
    }
    return std::nullopt;
}

// The pointers lead into this tree, so they hold only while it is neither destroyed nor changed.
// Adding the element before its children gives document order.
std::vector<const xml_element*> xml_element::find_all(
    const std::function<bool(const xml_element&)>& test) const {
    std::vector<const xml_element*> found;
    if (test(*this)) found.push_back(this);
    for (const xml_element& child : children) {
        for (const xml_element* below : child.find_all(test)) found.push_back(below);
    }
    return found;
}

std::vector<const xml_element*> xml_element::with_class(std::string_view class_name) const {
    return find_all([&](const xml_element& e) { return e.attribute("class") == class_name; });
}

xml_parse parse_xml(std::string_view document) { return parser(document).run(); }

}  // namespace mphi::testing
