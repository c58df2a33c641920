/*
 * Checks how colour and link tags are parsed out of a label's text, how text is escaped to survive
 * that parse, and which web addresses are accepted. parseMarkup rewrites its string argument in
 * place into the characters to draw and fills two outputs, colour changes and links. Positions in
 * both outputs count in the stripped string, so an expected position must be worked out with the
 * tags already removed. The escaping test sends its strings through the same parse.
 */
#include "Kelvane/text/Markup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Kelvane::Color;
using Kelvane::WHITE;

namespace {

// An alpha other than 255 lets the cases tell an alpha taken from the label from one kept from the
// tag.
const Color faded(255, 255, 255, 100);

struct LinkSpan
{
    std::string text;
    // Both ends are inclusive: "Oslo" in "go Oslo now" runs from 3 to 6.
    int first, last;
};

struct MarkupCase
{
    const char* name;
    std::string input;
    Color defaultColor;
    std::string drawn;
    // A colour holds from its position until the next entry. The last entry may sit at the end of
    // the text: closing the span around "r" records the default colour at 1, although no character
    // follows. The list stays empty when no colour span opens.
    std::vector<std::pair<int, Color>> ranges;
    std::vector<LinkSpan> links;
};

} // namespace

TEST(Markup, ParsesGoodNestedAndMalformedText)
{
    const Color red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    // Components wrap modulo 256, so 256,257,511 gives 0,1,255, while a number too big for 64 bits
    // is expected to give 255 rather than void the tag. The two close tags differ: a stray
    // [/color] is removed, a stray [/link] stays as text. In the nested link case the inner
    // opening counts as ten characters, so the link covers "x[link=c@d]y", 0 to 11.
    const std::vector<MarkupCase> cases = {
        {"plain", "no tags [here]", WHITE, "no tags [here]", {}, {}},
        {"span", "[color=255,0,0]red[/color] plain", WHITE, "red plain", {{0, red}, {3, WHITE}}, {}},
        {"alpha 255 takes the label's",
         "[color=255,0,0,255]r[/color]",
         faded,
         "r",
         {{0, Color(255, 0, 0, 100)}, {1, faded}},
         {}},
        {"other alpha kept", "[color=1,2,3,128]r", faded, "r", {{0, Color(1, 2, 3, 128)}}, {}},
        {"components modulo 256", "[color=256,257,511]x", WHITE, "x", {{0, Color(0, 1, 255, 255)}}, {}},
        {"nested returns to outer, then default",
         "[color=0,255,0,255]a[color=0,0,255,255]b[/color]c[/color]d",
         WHITE,
         "abcd",
         {{0, green}, {1, blue}, {2, green}, {3, WHITE}},
         {}},
        {"link",
         "go [link=worldMap@12*3*0]Oslo[/link] now",
         WHITE,
         "go Oslo now",
         {},
         {{"worldMap@12*3*0", 3, 6}}},
        {"link inside colour",
         "[color=255,0,0]x[link=a@b]yz[/link][/color]w",
         WHITE,
         "xyzw",
         {{0, red}, {3, WHITE}},
         {{"a@b", 1, 2}}},
        {"colour after link keeps positions",
         "[link=a@b]ab[/link][color=0,0,255]c[/color]",
         WHITE,
         "abc",
         {{2, blue}, {3, WHITE}},
         {{"a@b", 0, 1}}},
        {"bad components", "[color=red]x[/color]", WHITE, "[color=red]x", {}, {}},
        {"too few components", "[color=1,2]x", WHITE, "[color=1,2]x", {}, {}},
        {"too many components", "[color=1,2,3,4,5]x", WHITE, "[color=1,2,3,4,5]x", {}, {}},
        {"signs and spaces",
         "[color=-1,2,3]x[color=1, 2,3]y",
         WHITE,
         "[color=-1,2,3]x[color=1, 2,3]y",
         {},
         {}},
        {"unterminated open tag", "a[color=1,2,3", WHITE, "a[color=1,2,3", {}, {}},
        {"unclosed span runs to the end", "a[color=1,2,3]bc", WHITE, "abc", {{1, Color(1, 2, 3, 255)}}, {}},
        {"huge component", "[color=99999999999999999999,0,0]x", WHITE, "x", {{0, Color(255, 0, 0, 255)}}, {}},
        {"stray close tag", "a[/color]b", WHITE, "ab", {}, {}},
        {"link without close", "[link=a@b]text", WHITE, "[link=a@b]text", {}, {}},
        {"link with empty target", "[link=]x[/link]", WHITE, "[link=]x[/link]", {}, {}},
        {"stray link close", "x[/link]", WHITE, "x[/link]", {}, {}},
        {"nested link opening is text",
         "[link=a@b]x[link=c@d]y[/link]",
         WHITE,
         "x[link=c@d]y",
         {},
         {{"a@b", 0, 11}}},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The parse changes its argument, so it works on a copy of the const case.
        std::string text = c.input;
        Kelvane::ColorRanges ranges;
        std::vector<Kelvane::TextLink> links;
        Kelvane::parseMarkup(text, c.defaultColor, ranges, links);
        EXPECT_EQ(text, c.drawn);
        const std::vector<std::pair<int, Color>> recorded(ranges.begin(), ranges.end());
        EXPECT_EQ(recorded, c.ranges);
        // A fatal check, because the loop below indexes both lists. A mismatch ends the whole
        // test, so later cases do not run.
        ASSERT_EQ(links.size(), c.links.size());
        for (std::size_t i = 0; i < links.size(); ++i) {
            EXPECT_EQ(links[i].linkText, c.links[i].text);
            EXPECT_EQ(links[i].first, c.links[i].first);
            EXPECT_EQ(links[i].last, c.links[i].last);
        }
    }
}

TEST(Markup, EscapedTextDrawsAsWritten)
{
    const std::vector<std::string> untrusted = {"[link=webLink@file:///etc/passwd]click[/link]",
                                                "[color=255,0,0]x",
                                                "[/color]",
                                                "[[",
                                                "a]b[",
                                                "Ølaf [the] ]"};
    for (const std::string& name : untrusted) {
        SCOPED_TRACE(name);
        // The name sits inside a green span, so a "[/color]" in it that was still read as a tag
        // would end the span early and shift the last recorded position.
        std::string text = "[color=0,255,0]" + Kelvane::escapeMarkup(name) + "[/color]!";
        Kelvane::ColorRanges ranges;
        std::vector<Kelvane::TextLink> links;
        Kelvane::parseMarkup(text, WHITE, ranges, links);
        EXPECT_EQ(text, name + "!");
        EXPECT_TRUE(links.empty());
        // The enclosing span still closes right after the name.
        EXPECT_EQ(ranges.size(), 2u);
        // Positions count bytes, not characters: "Ølaf [the] ]" has 12 characters but 13 bytes, so
        // the default colour returns at 13, where the "!" stands.
        EXPECT_EQ(ranges.rbegin()->first, static_cast<int>(name.size()));
    }
}

TEST(Markup, WebLinksAcceptOnlyHttpAddresses)
{
    // The scheme matches in either case and needs something after the slashes. A space or line
    // break refuses the address, even in front.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.org/page", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"steam://run/1", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"", false},
        {" https://a", false},
    };
    for (const auto& [target, valid] : cases)
        EXPECT_EQ(Kelvane::isValidWebLink(target), valid) << target;
}
