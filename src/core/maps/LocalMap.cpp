/*
 * Keeps one level's tiles as stacks of layers, bottom first, together with the set of entity ids
 * on them and a flag raised when something that blocks movement comes or goes. An edit finds the
 * tile's stack, changes it and does the bookkeeping its kind of change calls for. Removals read a
 * layer before erasing it, since the stack destroys it or moves another into its place. An entity
 * id of 0 means a layer without an entity and is not added to the set.
 */
#include "core/maps/LocalMap.h"

#include <algorithm>

#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"

namespace {

// What is laid on a tile in view is seen there at once, not only when the view is next worked out: a
// creature called up or set down where the player looks is drawn there.
TileLayer seenOn(const LayerStack& stack, TileLayer layer)
{
    if (!stack.empty() && stack.front().visible)
        layer.visible = true;
    return layer;
}

} // namespace

LocalMap::LocalMap(std::pair<int, int> dimensions)
{
    resize(dimensions);
}

void LocalMap::resize(std::pair<int, int> dimensions)
{
    // Negative sizes become 0 before they are used as element counts. Both members are set first
    // because the lines below size everything from them; tiles inside both the old and the new
    // size keep their layers.
    width_ = std::max(dimensions.first, 0);
    height_ = std::max(dimensions.second, 0);
    tiles.resize(index(width_));
    for (std::vector<LayerStack>& column : tiles)
        column.resize(index(height_));
    const std::size_t count = index(width_) * index(height_);
    light.resize(count, 0.0f);
    covered.resize(count, false);
    watch.reset(count);
    shown.reset(count);
    sighted.reset(count);
    walked.reset(count);
}

namespace {

// Ids mostly come in ascending order (a new level's walls, a text read tile by tile), where the hint at
// the end spares the walk down the tree.
void noteEntity(std::set<int>& entities, int entity)
{
    // A wrong hint only costs the ordinary search, and an id already present is left as it is.
    entities.insert(entities.end(), entity);
}

} // namespace

void LocalMap::forget(const TileLayer& layer)
{
    if (layer.entityId != 0)
        entities.erase(layer.entityId);
}

void LocalMap::noteBlocking(const TileLayer& layer)
{
    // The flag is only raised here, so a layer that does not block leaves an earlier change
    // standing.
    if (layer.blocksMovement)
        changed = true;
}

void LocalMap::pushLayer(const TileLayer& layer, const Kelvane::GridPosition& position)
{
    LayerStack& stack = stackAt(position);
    stack.push_back(seenOn(stack, layer));
    if (layer.entityId != 0)
        noteEntity(entities, layer.entityId);
    noteBlocking(layer);
}

void LocalMap::insertLayer(const TileLayer& layer, const Kelvane::GridPosition& position)
{
    if (layer.entityId != 0)
        noteEntity(entities, layer.entityId);
    LayerStack& stack = stackAt(position);
    // A new layer goes just under the top one, so a creature standing there stays on top: ground,
    // creature becomes ground, item, creature. A lone layer without an entity is ground, and the
    // new layer goes above it.
    if (stack.empty() || (stack.size() == 1 && stack.front().entityId == 0))
        stack.push_back(seenOn(stack, layer));
    else
        stack.insert(stack.end() - 1, seenOn(stack, layer));
    noteBlocking(layer);
}

void LocalMap::insertBottomLayer(const TileLayer& layer, const Kelvane::GridPosition& position)
{
    LayerStack& stack = stackAt(position);
    stack.insert(stack.begin(), layer);
    if (layer.entityId != 0)
        noteEntity(entities, layer.entityId);
}

void LocalMap::replaceGroundLayer(const TileLayer& layer, const Kelvane::GridPosition& position)
{
    if (layer.entityId != 0)
        noteEntity(entities, layer.entityId);
    LayerStack& stack = stackAt(position);
    if (!stack.empty())
        stack.erase(stack.begin());
    stack.insert(stack.begin(), layer);
}

// Replaces the first layer with this id in place, so its height in the stack is kept. An entity of
// 0 finds the lowest layer without an entity, which is how placeGroundDefinition swaps the ground.
void LocalMap::replaceEntityLayer(int entity, const TileLayer& layer, const Kelvane::GridPosition& position)
{
    LayerStack& stack = stackAt(position);
    auto found = std::find_if(stack.begin(), stack.end(),
                              [entity](const TileLayer& l) { return l.entityId == entity; });
    if (found == stack.end()) {
        pushLayer(layer, position);
        return;
    }
    // Tested before the assignment, which overwrites the old layer's blocking.
    if (found->blocksMovement || layer.blocksMovement)
        changed = true;
    *found = layer;
    // The old id goes before the new one is noted; the other way round, replacing a layer by one
    // of the same entity would drop its id.
    entities.erase(entity);
    if (layer.entityId != 0)
        noteEntity(entities, layer.entityId);
}

// Searches column by column and stops at the first match, so at most one layer goes.
void LocalMap::removeEntity(int entity)
{
    for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y) {
            LayerStack& stack = tiles[index(x)][index(y)];
            for (std::size_t i = 0; i < stack.size(); ++i) {
                if (stack[i].entityId != entity)
                    continue;
                // The written mark counts column by column, x * height + y: with a height of 25,
                // tile (2, 3) is 53. This is not the order of the covered flags.
                markWritten(index(x) * index(height_) + index(y));
                noteBlocking(stack[i]);
                Kelvane::getLogger("")->debug("Removed entity {} from local map at {},{},{}", entity, x, y,
                                              i);
                stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
}

void LocalMap::removeEntityAt(int entity, const Kelvane::GridPosition& position)
{
    LayerStack& stack = stackAt(position);
    erase_if(stack, [&](const TileLayer& layer) {
        if (layer.entityId != entity)
            return false;
        noteBlocking(layer);
        return true;
    });
    entities.erase(entity);
}

void LocalMap::removeLayersByName(std::string_view layerName, const Kelvane::GridPosition& position)
{
    erase_if(stackAt(position), [&](const TileLayer& layer) {
        if (layer.name != layerName)
            return false;
        forget(layer);
        noteBlocking(layer);
        return true;
    });
}

// The index counts from the bottom and is not checked; it must name an existing layer.
void LocalMap::removeLayer(int x, int y, int layerIndex)
{
    LayerStack& stack = stackAt({x, y, 0});
    const auto at = stack.begin() + layerIndex;
    noteBlocking(*at);
    forget(*at);
    stack.erase(at);
}

void LocalMap::popLayer(const Kelvane::GridPosition& position)
{
    LayerStack& stack = stackAt(position);
    if (stack.empty())
        return;
    noteBlocking(stack.back());
    forget(stack.back());
    stack.pop_back();
}

void LocalMap::clearTile(const Kelvane::GridPosition& position)
{
    LayerStack& stack = stackAt(position);
    for (const TileLayer& layer : stack)
        forget(layer);
    stack.clear();
}

// Shifts one layer by delta places while the others keep their order: in A B C D, index 1 with
// delta 2 gives A C D B. Both the index and index + delta must lie within the stack; a delta of 0
// changes nothing.
void LocalMap::moveLayer(int x, int y, int layerIndex, int delta)
{
    LayerStack& stack = stackAt({x, y, 0});
    const auto from = stack.begin() + layerIndex;
    const auto to = from + delta;
    if (delta > 0)
        std::rotate(from, from + 1, to + 1);
    else if (delta < 0)
        std::rotate(to, from, from + 1);
}

void LocalMap::clear()
{
    for (std::vector<LayerStack>& column : tiles)
        for (LayerStack& stack : column)
            stack.clear();
    entities.clear();
    markAllWritten();
    const std::size_t count = index(width_) * index(height_);
    // The size is unchanged, so resize would keep the old values; assign overwrites them.
    light.assign(count, 0.0f);
    covered.assign(count, false);
}

void LocalMap::clearTransitions()
{
    if (!GlobalSettings::instance().transitionTiles)
        return;
    for (std::vector<LayerStack>& column : tiles)
        for (LayerStack& stack : column)
            for (TileLayer& layer : stack)
                if (layer.transitionGlyph != -1) {
                    // A glyph of -1 means no overlay. The colour is reset with it, whereas
                    // chooseTransitionGlyph leaves the old colour when no side differs.
                    layer.transitionGlyph = -1;
                    layer.transitionColor = Kelvane::Color{};
                }
}
