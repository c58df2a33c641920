// Writing and reading a level's tiles as the text of its region file.

#include <algorithm>
#include <array>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/log/Logger.h"
#include "components/Name.h"
#include "core/maps/LocalMap.h"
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

std::size_t LocalMap::readTiles(std::string_view text, Kelvane::Manager& manager, int z, int regionIndex)
{
    std::size_t skipped = 0;
    // Entity-less layers repeat all over a level: each distinct text is read once. Not those whose
    // definition draws a start frame for every layer.
    std::unordered_map<std::string_view, TileLayer> readGround;
    // Neighbouring tiles mostly repeat their lower layers: the last one found at the same height of
    // the stack is tried before the table.
    struct RepeatedGround
    {
        std::string_view text;
        const TileLayer* layer = nullptr;
    };
    std::array<RepeatedGround, 4> lastAtHeight{};
    const EntityDatabase& database = EntityDatabase::instance();
    forEachTileText(text, width_, height_, [&](int x, int y, const std::vector<std::string_view>& layers) {
        const Kelvane::GridPosition position{x, y, z};
        LayerStack& stack = tiles[index(x)][index(y)];
        stack.clear();
        stack.reserve(layers.size());
        for (std::string_view layerText : layers) {
            RepeatedGround* last = stack.size() < lastAtHeight.size() ? &lastAtHeight[stack.size()] : nullptr;
            if (last && last->layer && last->text == layerText) {
                stack.push_back(*last->layer);
                continue;
            }
            if (const auto known = readGround.find(layerText); known != readGround.end()) {
                if (last)
                    *last = {layerText, &known->second};
                stack.push_back(known->second);
                continue;
            }
            std::string error;
            std::optional<TileLayer> layer;
            if (const std::optional<LayerText> read = parseLayerText(layerText, error)) {
                layer = layerFromText(*read, manager, position, regionIndex, error);
                if (layer) {
                    layer->remembered = read->remembered;
                    layer->transitionGlyph = read->transitionGlyph;
                    layer->transitionColor = read->transitionColor;
                }
            }
            if (!layer) {
                Kelvane::getLogger("errors.log")
                    ->error("Unable to read a layer of level {} at tile {},{}: {}", z, x, y, error);
                ++skipped;
                continue;
            }
            if (layer->entityId != 0)
                entities.insert(layer->entityId);
            else if (database.makesSameTileEntry(layer->name))
                readGround.emplace(layerText, *layer);
            stack.push_back(std::move(*layer));
        }
    });
    return skipped;
}
