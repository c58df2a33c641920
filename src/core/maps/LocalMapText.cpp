// Writing and reading a level's tiles as the text of its region file.

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/log/Logger.h"
#include "components/Name.h"
#include "core/maps/LocalMap.h"
#include "core/maps/ParsedTiles.h"
#include "core/maps/TileText.h"
#include "data/entities/EntityDatabase.h"

namespace {

// The layer a read layer text stands for; nothing (and `error` set) when its entity can be neither
// found nor built.
std::optional<TileLayer> layerFromText(const LayerText& text, Kelvane::Manager& manager,
                                       const Kelvane::GridPosition& position, int regionIndex,
                                       std::string& error)
{
    EntityDatabase& database = EntityDatabase::instance();
    if (text.entityId == 0) {
        TileLayer ground = database.makeTileEntry(text.name);
        // A ground whose definition went keeps its name, so that the level saves as it was read.
        ground.name = text.name;
        return ground;
    }
    bool named = false;
    {
        std::shared_lock lock(manager.mutex);
        named = manager.has<Name>(text.entityId);
    }
    if (!named) {
        // Not restored yet: built here from its definition, under its saved id.
        if (database.definitions().count(text.name) == 0) {
            error = "entity " + std::to_string(text.entityId) + " names no definition '" + text.name + "'";
            return std::nullopt;
        }
        {
            std::unique_lock lock(manager.mutex);
            manager.registerEntity(text.entityId);
            // Later new entities must not be handed this id again.
            manager.entityCounter = std::max(manager.entityCounter, text.entityId);
        }
        database.createEntity(text.name, position, manager, text.entityId, regionIndex);
        std::shared_lock lock(manager.mutex);
        if (!manager.has<Name>(text.entityId)) {
            error = "entity " + std::to_string(text.entityId) + " of '" + text.name + "' could not be built";
            return std::nullopt;
        }
    }
    std::shared_lock lock(manager.mutex);
    return makeTileEntry(manager, text.entityId);
}

} // namespace

void LocalMap::writeTiles(std::string& out) const
{
    const std::size_t start = out.size();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            bool first = true;
            for (const TileLayer& layer : tiles[index(x)][index(y)]) {
                if (!layer.saved)
                    continue;
                if (!first)
                    out += '*';
                first = false;
                appendLayerText(out, layer);
            }
            out += ',';
        }
    if (out.size() > start)
        out.pop_back();
    out += '\n';
}

ParsedTiles parseTileText(std::string_view text, int width, int height)
{
    ParsedTiles parsed;
    parsed.width = std::max(width, 0);
    parsed.height = std::max(height, 0);
    const std::size_t tileCount =
        static_cast<std::size_t>(parsed.width) * static_cast<std::size_t>(parsed.height);
    parsed.firstLayer.assign(tileCount + 1, 0);
    parsed.named.assign(tileCount, 0);
    parsed.order.reserve(tileCount * 2);
    // Entity-less layers repeat all over a level: each distinct text is read once. Not those whose
    // definition draws a start frame for every layer.
    std::unordered_map<std::string_view, std::uint32_t> readGround;
    // Neighbouring tiles mostly repeat their lower layers: the last one found at the same height of
    // the stack is tried before the table.
    struct RepeatedGround
    {
        std::string_view text;
        std::uint32_t layer = ParsedTiles::kNoLayer;
    };
    std::array<RepeatedGround, 4> lastAtHeight{};
    const EntityDatabase& database = EntityDatabase::instance();
    std::size_t nextTile = 0;
    forEachTileText(text, width, height, [&](int x, int y, const std::vector<std::string_view>& layers) {
        const std::size_t tile = static_cast<std::size_t>(x) +
                                 static_cast<std::size_t>(y) * static_cast<std::size_t>(parsed.width);
        // Tiles with an empty text in between hold no layers.
        for (; nextTile <= tile; ++nextTile)
            parsed.firstLayer[nextTile] = static_cast<std::uint32_t>(parsed.order.size());
        parsed.named[tile] = 1;
        const std::size_t bottom = parsed.order.size();
        for (std::string_view layerText : layers) {
            const std::size_t depth = parsed.order.size() - bottom;
            RepeatedGround* last = depth < lastAtHeight.size() ? &lastAtHeight[depth] : nullptr;
            if (last && last->layer != ParsedTiles::kNoLayer && last->text.size() == layerText.size() &&
                std::memcmp(last->text.data(), layerText.data(), layerText.size()) == 0) {
                parsed.order.push_back(last->layer);
                continue;
            }
            if (const auto known = readGround.find(layerText); known != readGround.end()) {
                if (last)
                    *last = {layerText, known->second};
                parsed.order.push_back(known->second);
                continue;
            }
            ParsedTiles::Deferred later;
            later.x = x;
            later.y = y;
            std::optional<LayerText> read = parseLayerText(layerText, later.error);
            if (!read) {
                parsed.deferred.push_back(std::move(later));
                continue;
            }
            const auto slot = static_cast<std::uint32_t>(parsed.layers.size());
            parsed.order.push_back(slot);
            if (read->entityId != 0 || !database.makesSameTileEntry(read->name)) {
                later.layer = slot;
                later.text = std::move(*read);
                parsed.deferred.push_back(std::move(later));
                parsed.layers.emplace_back();
                continue;
            }
            TileLayer ground = database.makeTileEntry(read->name);
            // A ground whose definition went keeps its name, so that the level saves as it was read.
            ground.name = read->name;
            ground.remembered = read->remembered;
            ground.transitionGlyph = read->transitionGlyph;
            ground.transitionColor = read->transitionColor;
            parsed.layers.push_back(std::move(ground));
            readGround.emplace(layerText, slot);
        }
    });
    for (; nextTile <= tileCount; ++nextTile)
        parsed.firstLayer[nextTile] = static_cast<std::uint32_t>(parsed.order.size());
    return parsed;
}

std::size_t LocalMap::applyTiles(ParsedTiles&& parsed, Kelvane::Manager& manager, int z, int regionIndex)
{
    std::size_t skipped = 0;
    // The layers that could not be made are left out of their stacks.
    std::vector<char> dropped(parsed.layers.size(), 0);
    for (ParsedTiles::Deferred& later : parsed.deferred) {
        std::optional<TileLayer> layer;
        if (later.layer != ParsedTiles::kNoLayer) {
            layer = layerFromText(later.text, manager, {later.x, later.y, z}, regionIndex, later.error);
            if (!layer)
                dropped[later.layer] = 1;
        }
        if (!layer) {
            Kelvane::getLogger("errors.log")
                ->error("Unable to read a layer of level {} at tile {},{}: {}", z, later.x, later.y,
                        later.error);
            ++skipped;
            continue;
        }
        layer->remembered = later.text.remembered;
        layer->transitionGlyph = later.text.transitionGlyph;
        layer->transitionColor = later.text.transitionColor;
        if (layer->entityId != 0)
            entities.insert(entities.end(), layer->entityId);
        parsed.layers[later.layer] = std::move(*layer);
    }
    const int width = std::min(width_, parsed.width);
    const int height = std::min(height_, parsed.height);
    const bool anyDropped = std::find(dropped.begin(), dropped.end(), 1) != dropped.end();
    const auto keptLayers = [&](std::size_t tile) {
        std::size_t kept = parsed.firstLayer[tile + 1] - parsed.firstLayer[tile];
        if (anyDropped)
            for (std::uint32_t at = parsed.firstLayer[tile]; at < parsed.firstLayer[tile + 1]; ++at)
                kept -= static_cast<std::size_t>(dropped[parsed.order[at]]);
        return kept;
    };
    // The taller stacks share one allocation: tens of thousands of them each made its own.
    std::size_t tallLayers = 0;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const std::size_t tile = index(x) + index(y) * index(parsed.width);
            if (const std::size_t kept = parsed.named[tile] ? keptLayers(tile) : 0;
                kept > LayerStack::kInlineLayers)
                tallLayers += kept;
        }
    TileLayer* room = tallLayers > 0 ? lentLayers.take(tallLayers) : nullptr;
    markAllWritten();
    // Column by column, as the tiles lie in memory; the text runs row by row.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const std::size_t tile = index(x) + index(y) * index(parsed.width);
            if (!parsed.named[tile])
                continue;
            LayerStack& stack = tiles[index(x)][index(y)];
            if (const std::size_t kept = keptLayers(tile); kept > LayerStack::kInlineLayers) {
                stack.lend(room, kept);
                room += kept;
            } else {
                stack.clear();
            }
            for (std::uint32_t at = parsed.firstLayer[tile]; at < parsed.firstLayer[tile + 1]; ++at)
                if (!dropped[parsed.order[at]])
                    stack.push_back(parsed.layers[parsed.order[at]]);
        }
    return skipped;
}

std::size_t LocalMap::readTiles(std::string_view text, Kelvane::Manager& manager, int z, int regionIndex)
{
    return applyTiles(parseTileText(text, width_, height_), manager, z, regionIndex);
}
