// The well-formedness checker the picture tests rely on: it must refuse what an XML
// parser refuses, or a broken picture would pass them.
#include "support/xml_document.hpp"

#include <gtest/gtest.h>

namespace {

using mphi::testing::parse_xml;

// Writes the same letter as a decimal and as a hexadecimal reference (966 = 0x3C6) and puts text
// before, inside and after a child, so the all_text check covers both decoding and order. The
// root's own text is the CDATA content alone, because the line break after the closing tag lies
// outside it.
TEST(xml_document, accepts_well_formed_documents_and_decodes_their_text) {
    const auto parsed = parse_xml(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- note -->\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><g class='a'><text x=\"1\">M &lt; 5 &amp; "
        "&#966;=&#x3c6;<tspan>\u00b7m</tspan>!</text></g><line/><![CDATA[<raw>]]></svg>\n");
    ASSERT_TRUE(parsed.root) << parsed.error;
    const auto& svg = *parsed.root;
    EXPECT_EQ(svg.name, "svg");
    EXPECT_EQ(svg.attribute("xmlns"), "http://www.w3.org/2000/svg");
    ASSERT_EQ(svg.children.size(), 2u);
    EXPECT_EQ(svg.with_class("a").size(), 1u);
    EXPECT_EQ(svg.children[0].children[0].all_text, "M < 5 & \u03c6=\u03c6\u00b7m!");
    EXPECT_EQ(svg.text, "<raw>");
}

TEST(xml_document, refuses_documents_that_are_not_well_formed) {
    // Some entries differ from a valid document by very little: C3 is a lead byte followed by '<'
    // instead of a continuation byte, C0 AF is an overlong form, and one declaration has a space
    // before it.
    const char* const broken[] = {
        "",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a/><b/>",
        "<a x=1/>",
        "<a x=\"1\" x=\"2\"/>",
        "<a x=\"1\"y=\"2\"/>",
        "<a x=\"<\"/>",
        "<a>fish & chips</a>",
        "<a>&nbsp;</a>",
        "<a>&#0;</a>",
        "<a>1 < 2</a>",
        "<a>]]></a>",
        "<a><!-- a -- b --></a>",
        "<a><!-- open </a>",
        "<a>\x01</a>",
        "<a>\xC3</a>",
        "<a>\xC0\xAF</a>",
        "<!DOCTYPE a><a/>",
        " <?xml version=\"1.0\"?><a/>",
        "<?xml version=\"2.0\"?><a/>",
        "<1a/>",
        "<a/>text",
    };
    for (const char* document : broken) {
        EXPECT_FALSE(parse_xml(document).root) << document;
    }
}

}  // namespace
