#pragma once
// The text form of a level's tiles in a region file: tiles row by row joined by ",", a tile's saved
// layers bottom first joined by "*", a layer's fields joined by "|": name, entity id, remembered, and,
// when it has one, the transition glyph and its red, green and blue. Kept free of the map itself so that
// the reader can be fuzzed on its own.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/entities/TileLayer.h"

// What one layer text holds.
struct LayerText
{
    std::string name;
    int entityId = 0;
    bool remembered = false;
    // -1: none; then the colour is not read.
    int transitionGlyph = -1;
    Kelvane::Color transitionColor;
};

// The first "," or "*" from `at` on, or `end`; eight bytes at a time, as most tiles' texts run to a
// dozen bytes and more.
inline const char* nextTileSeparator(const char* at, const char* end)
{
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    // The high bit of each byte of `x` that is zero, and of no other byte.
    const auto zeroBytes = [](std::uint64_t x) { return ~(((x & low7) + low7) | x | low7); };
    for (; end - at >= 8; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        if (const std::uint64_t found = zeroBytes(word ^ (ones * ',')) | zeroBytes(word ^ (ones * '*')))
            return at + (std::countr_zero(found) >> 3);
    }
    while (at != end && *at != ',' && *at != '*')
        ++at;
    return at;
}

// Calls `tile(x, y, layers)` for each tile of a width × height level whose text is not empty, in text
// order, with its layer texts bottom first (a const std::vector<std::string_view>&). A trailing line end
// is ignored, and so are pieces past the last tile.
template <class Tile> void forEachTileText(std::string_view text, int width, int height, Tile&& tile)
{
    if (width <= 0 || height <= 0)
        return;
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    const std::size_t tiles = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // One scan over the bytes with one list of layers for every tile: a level holds tens of thousands
    // of tiles, and a list or two searches of their own for each cost more than reading them.
    std::vector<std::string_view> layers;
    const char* at = text.data();
    const char* const end = at + text.size();
    int x = 0;
    int y = 0;
    for (std::size_t i = 0; i < tiles; ++i) {
        const char* const start = at;
        const char* from = at;
        layers.clear();
        while ((at = nextTileSeparator(at, end)) != end && *at == '*') {
            layers.emplace_back(from, static_cast<std::size_t>(at - from));
            from = ++at;
        }
        if (at != start) {
            layers.emplace_back(from, static_cast<std::size_t>(at - from));
            tile(x, y, static_cast<const std::vector<std::string_view>&>(layers));
        }
        if (++x == width) {
            x = 0;
            ++y;
        }
        if (at == end)
            break;
        ++at;
    }
}

// The layer's text; its name is escaped where it holds a separator, otherwise written byte for byte.
void appendLayerText(std::string& out, const TileLayer& layer);

// Reads one layer text. On failure `error` says why and nothing is returned: fields other than three
// or seven, an entity id that is no whole number from 0 to the largest entity id, a transition field
// that is no whole number in range.
std::optional<LayerText> parseLayerText(std::string_view text, std::string& error);
