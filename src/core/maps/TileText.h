#pragma once
// The text form of a level's tiles in a region file: tiles row by row joined by ",", a tile's saved
// layers bottom first joined by "*", a layer's fields joined by "|": name, entity id, remembered, and,
// when it has one, the transition glyph and its red, green and blue. Kept free of the map itself so that
// the reader can be fuzzed on its own.

#include <functional>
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

// Calls `tile` for each tile of a width × height level whose text is not empty, in text order, with its
// layer texts bottom first. A trailing line end is ignored, and so are pieces past the last tile.
void forEachTileText(
    std::string_view text, int width, int height,
    const std::function<void(int x, int y, const std::vector<std::string_view>& layers)>& tile);

// The layer's text; its name is escaped where it holds a separator, otherwise written byte for byte.
void appendLayerText(std::string& out, const TileLayer& layer);

// Reads one layer text. On failure `error` says why and nothing is returned: fields other than three
// or seven, an entity id that is no whole number from 0 to the largest entity id, a transition field
// that is no whole number in range.
std::optional<LayerText> parseLayerText(std::string_view text, std::string& error);
