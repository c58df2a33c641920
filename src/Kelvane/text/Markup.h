#pragma once
// The text mark-up: colour spans "[color=r,g,b[,a]]…[/color]" and links "[link=kind@target]…[/link]".
// A tag that does not parse is drawn as written; parsing never throws.

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvane {

struct TextLink
{
    std::string linkText; // "kind@target"
    int first = 0;        // byte positions in the drawn text, inclusive
    int last = 0;
    std::vector<Rect> rects; // screen rectangles of the drawn characters, filled while drawing
    bool hovered = false;
};

// From each position on, characters take the colour.
using ColorRanges = std::map<int, Color>;

// Removes the mark-up from `text` and records colour ranges and links by their positions in what is left.
// After a span closes the text returns to the enclosing colour (the default outside every span).
// A fourth component of 255, or no fourth component, takes the default colour's alpha.
void parseMarkup(std::string& text, Color defaultColor, ColorRanges& ranges, std::vector<TextLink>& links);

// Makes free text (names from players and mods) draw exactly as written inside marked-up text.
std::string escapeMarkup(std::string_view text);

// Only http:// and https:// addresses without spaces or control characters may be opened.
bool isValidWebLink(std::string_view target);

} // namespace Kelvane
