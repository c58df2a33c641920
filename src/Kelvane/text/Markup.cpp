/*
 * Strips mark-up in one pass from left to right, copying plain bytes to an output string and
 * dropping the tags it recognises. At a '[' the tag attempts run in turn: one that succeeds moves
 * the read position past its tag, and one that fails changes nothing, so the bracket is copied as
 * text. Colours and links are recorded by output position and therefore fit the cleaned string.
 * Separate helpers double the brackets of free text, which the pass turns back into single ones,
 * and check web addresses.
 */
#include "Kelvane/text/Markup.h"

#include <optional>

namespace Kelvane {

namespace {

constexpr std::string_view colorOpen = "[color=";
constexpr std::string_view colorClose = "[/color]";
constexpr std::string_view linkOpen = "[link=";
constexpr std::string_view linkClose = "[/link]";

bool startsAt(std::string_view text, std::size_t at, std::string_view tag)
{
    return text.compare(at, tag.size(), tag) == 0;
}

// Three or four decimal components, each kept modulo 256; anything else is not a colour.
std::optional<Color> parseColor(std::string_view parameter, Color defaultColor)
{
    int components[4] = {0, 0, 0, 0};
    int count = 0;
    std::size_t at = 0;
    while (true) {
        if (count == 4)
            return std::nullopt;
        std::size_t digits = 0;
        int value = 0;
        while (at < parameter.size() && parameter[at] >= '0' && parameter[at] <= '9') {
            // The mask stops long digit runs from overflowing and leaves the low eight bits exact,
            // so 300 still ends as 44.
            value = (value * 10 + (parameter[at] - '0')) & 0xFFFF;
            ++at;
            ++digits;
        }
        // Rejects an empty component, as in "1,,3" or after the last comma of "1,2,3,".
        if (digits == 0)
            return std::nullopt;
        components[count++] = value & 0xFF;
        if (at == parameter.size())
            break;
        if (parameter[at] != ',')
            return std::nullopt;
        ++at;
    }
    if (count < 3)
        return std::nullopt;
    int alpha = defaultColor.a;
    // With a default alpha of 120, a fourth component of 255 gives 120 and one of 90 gives 90.
    if (count == 4 && !(components[3] == 255 && defaultColor.a != 255))
        alpha = components[3];
    return Color(components[0], components[1], components[2], alpha);
}

class MarkupParser
{
  public:
    MarkupParser(std::string_view text, Color defaultColor, ColorRanges& ranges, std::vector<TextLink>& links)
        : in(text), defaultColor(defaultColor), ranges(ranges), links(links)
    {
    }

    std::string run()
    {
        while (at < in.size()) {
            // The escape is tried first, so "[[color=1,2,3]" draws as "[color=1,2,3]" and opens no
            // span.
            if (in[at] != '[' ||
                !(tryEscape() || tryColorOpen() || tryColorClose() || tryLinkOpen() || tryLinkClose()))
                out.push_back(in[at++]);
        }
        return std::move(out);
    }

  private:
    int position() const { return static_cast<int>(out.size()); }

    // A later colour at the same position replaces the earlier one, so in "[/color][color=1,2,3]"
    // the new span wins.
    void record(Color color) { ranges[position()] = color; }

    bool tryEscape()
    {
        if (!startsAt(in, at, "[["))
            return false;
        out.push_back('[');
        at += 2;
        return true;
    }

    bool tryColorOpen()
    {
        if (!startsAt(in, at, colorOpen))
            return false;
        const std::size_t start = at + colorOpen.size();
        const std::size_t end = in.find(']', start);
        if (end == std::string_view::npos)
            return false;
        const auto color = parseColor(in.substr(start, end - start), defaultColor);
        if (!color)
            return false;
        colors.push_back(*color);
        record(*color);
        at = end + 1;
        return true;
    }

    bool tryColorClose()
    {
        if (!startsAt(in, at, colorClose))
            return false;
        // The tag is consumed before the stack is looked at, so a stray closing tag vanishes from
        // the text without recording a colour.
        at += colorClose.size();
        if (colors.empty())
            return true;
        colors.pop_back();
        record(colors.empty() ? defaultColor : colors.back());
        return true;
    }

    bool tryLinkOpen()
    {
        if (openLink || !startsAt(in, at, linkOpen))
            return false;
        const std::size_t start = at + linkOpen.size();
        const std::size_t end = in.find(']', start);
        // Looks ahead for a closing tag, so a link without one is drawn as written.
        if (end == std::string_view::npos || end == start ||
            in.find(linkClose, end) == std::string_view::npos)
            return false;
        TextLink link;
        link.linkText = std::string(in.substr(start, end - start));
        link.first = position();
        links.push_back(std::move(link));
        openLink = true;
        at = end + 1;
        return true;
    }

    bool tryLinkClose()
    {
        if (!openLink || !startsAt(in, at, linkClose))
            return false;
        // For "ab[link=x@y]cd[/link]" first is 2 and last is 3. A link around no text ends with
        // last one below first.
        links.back().last = position() - 1;
        openLink = false;
        at += linkClose.size();
        return true;
    }

    std::string_view in;
    Color defaultColor;
    ColorRanges& ranges;
    std::vector<TextLink>& links;
    std::string out;
    std::size_t at = 0;
    std::vector<Color> colors; // open spans, innermost last
    bool openLink = false;
};

} // namespace

void parseMarkup(std::string& text, Color defaultColor, ColorRanges& ranges, std::vector<TextLink>& links)
{
    // The parser reads text through a view, so text is overwritten only after run() has finished.
    text = MarkupParser(text, defaultColor, ranges, links).run();
}

std::string escapeMarkup(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        escaped.push_back(c);
        if (c == '[')
            escaped.push_back('[');
    }
    return escaped;
}

bool isValidWebLink(std::string_view target)
{
    std::string lower;
    for (char c : target.substr(0, 8))
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    std::size_t scheme = 0;
    if (lower.rfind("https://", 0) == 0)
        scheme = 8;
    else if (lower.rfind("http://", 0) == 0)
        scheme = 7;
    if (scheme == 0 || target.size() == scheme)
        return false;
    for (char c : target) {
        // Unsigned, so that UTF-8 bytes from 128 up do not turn negative and fail the test for 32
        // and below.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 32 || byte == 127)
            return false;
    }
    return true;
}

} // namespace Kelvane
