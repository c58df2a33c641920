#pragma once
// A level's tile line read as far as it can be without the entity registry and the random engine, so
// that the levels of a region file can be read side by side on the pool. What only the main thread may
// do (entities built, start frames drawn, errors logged) waits in `deferred`, in text order, for
// LocalMap::applyTiles. Flat, without a list per tile: a worker's every allocation is one its arena
// must grow for.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/maps/TileText.h"
#include "data/entities/TileLayer.h"

struct ParsedTiles
{
    static constexpr std::uint32_t kNoLayer = UINT32_MAX;

    // One layer text left to the main thread, in text order.
    struct Deferred
    {
        int x = 0;
        int y = 0;
        // Its own entry in `layers`, filled by applyTiles; kNoLayer for a text that did not read.
        std::uint32_t layer = kNoLayer;
        LayerText text;
        // Why the layer text could not be read, when it could not.
        std::string error;
    };

    int width = 0;
    int height = 0;
    // The distinct layers read, and a stand-in for each deferred one.
    std::vector<TileLayer> layers;
    // Every read layer of the text in order, as an index into `layers`.
    std::vector<std::uint32_t> order;
    // Per tile in text order (x + y × width), where its layers start in `order`; one more entry ends
    // the last tile.
    std::vector<std::uint32_t> firstLayer;
    // The tiles whose text is not empty, in text order: only those are replaced.
    std::vector<char> named;
    std::vector<Deferred> deferred;
};

// Any thread: reads the layer definitions only. Repeated ground texts are read once.
ParsedTiles parseTileText(std::string_view text, int width, int height);
