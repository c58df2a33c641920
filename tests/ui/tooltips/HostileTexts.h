#pragma once
// Texts a mod, a key map or a player may hand a card: a link, an unclosed colour tag, a name far longer
// than a card, and a format with more fields than the values it gets. A card draws each as written,
// throws nothing and logs a fault at most once.

#include <string>
#include <vector>

#include "Kelvane/text/Markup.h"

struct HostileText
{
    const char* name;
    std::string text;
};

inline std::vector<HostileText> hostileTexts()
{
    std::string longName;
    for (int i = 0; longName.size() < 300; ++i)
        longName += "Longname" + std::to_string(i) + " ";
    return {
        {"a link", "Bob [link=webLink@http://x]click[/link]"},
        {"an unclosed colour tag", "Red [color=255,0,0 bob"},
        {"300 characters", longName.substr(0, 300)},
    };
}

// A format with more fields than the one value the game gives it.
inline const char* hostileFormat()
{
    return "Hold {} to {} look {}.";
}

// Whether a drawn label shows `text` as written: no link, no colour taken from it.
inline bool drawnAsWritten(const std::string& drawnLabelText, const std::string& text)
{
    std::string plain = drawnLabelText;
    Kelvane::ColorRanges ranges;
    std::vector<Kelvane::TextLink> links;
    Kelvane::parseMarkup(plain, Kelvane::WHITE, ranges, links);
    return links.empty() && plain.find(text) != std::string::npos;
}
