#pragma once
// What the card builders share: message texts made safe to stand in mark-up, mod texts used as
// formats, the colours of the colour table, and the log lines that would otherwise repeat each frame.
// Every text that comes from a mod, the key map or a player (names, descriptions, message texts) is
// escaped before it meets the colour tags the builders add, so it draws exactly as written.

#include <string>
#include <string_view>
#include <type_traits>

#include "Kelvane/render/Color.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"

// Free text as it may stand inside marked-up text.
inline std::string cardText(std::string_view text)
{
    return Kelvane::escapeMarkup(text);
}

// Message `id`'s text, escaped.
std::string cardMessage(int id);

inline std::string cardArgument(std::string_view text)
{
    return cardText(text);
}
inline std::string cardArgument(const std::string& text)
{
    return cardText(text);
}
inline std::string cardArgument(const char* text)
{
    return cardText(text);
}
template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>> T cardArgument(T value)
{
    return value;
}

// Message `id` used as a format: text arguments are escaped; a text the values do not fit is shown as
// written and logged once (Kelvane::safeFormat).
template <class... Args> std::string formatCardMessage(int id, const Args&... args)
{
    return Kelvane::safeFormat(cardMessage(id), cardArgument(args)...);
}

// The colour table's colour of a type, with its fixed default.
Kelvane::Color cardColour(int type);
// Message `id`'s own colour.
Kelvane::Color cardMessageColour(int id);

// A damage type's name, escaped, and its colour, the entry's pulse advanced once.
struct CardDamageType
{
    std::string name;
    Kelvane::Color colour;
};
CardDamageType cardDamageType(int type);

// "+" before a positive number, nothing otherwise ("-1", never "+-1").
inline const char* plusSign(double value)
{
    return value > 0.0 ? "+" : "";
}
// " +" before a positive number, " " otherwise.
inline const char* spacedPlusSign(double value)
{
    return value > 0.0 ? " +" : " ";
}
// An item's rarity colour; a rarity past the "item_rarity" list reads red, green and blue 200.
Kelvane::Color rarityColour(int rarity);

// The "component_type" name of a component type id, escaped. A mod set without it shows message
// 100 and logs that once.
std::string componentTypeCaption(int id);
// The "container_types" name of a container type, the same way.
std::string containerTypeName(int type);
// The "biomes" name of a biome, the same way.
std::string biomeName(int biome);

// The name of a family of the world's history, read under its registry's lock; empty for an unknown id.
std::string familyNameOf(int family);

// True the first time a key is given in this run: a line drawn each frame logs its fault once.
bool firstReport(const std::string& key);

// The transparent colour of a column's invisible copies.
inline constexpr Kelvane::Color kInvisibleText{0, 0, 0, 0};
