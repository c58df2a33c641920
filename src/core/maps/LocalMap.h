#pragma once
// One level of a region: a grid of tiles, each a stack of layers bottom first. The ground is the bottom
// layer; walls, furniture, items and creatures on the tile lie above it. Every system that moves,
// places or removes an entity keeps its layer in step through the operations here.
//
// Main thread only; the region saver may read the tiles on a pool thread while the main thread waits.
// Positions must lie inside the map and layer indices inside the stack: the region map checks them.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kelvane/map/BaseMap.h"
#include "Kelvane/util/GridPosition.h"
#include "core/maps/LayerStack.h"
#include "core/maps/LocalMapWatch.h"
#include "data/entities/TileLayer.h"

namespace Kelvane {
class Manager;
}

struct ParsedTiles;

// Whether a tile's layers stop sight and lines of fire; a wall still being built does not yet.
inline bool stackBlocksLine(const LayerStack& stack)
{
    for (const TileLayer& layer : stack)
        if (layer.blocksLight && !layer.inProgress)
            return true;
    return false;
}

// Asks the memory for a stack's layers some tiles before a walk over a whole level reaches it: the
// layers of a taller stack lie elsewhere on the heap, where the hardware cannot guess them.
inline void prefetchStack(const LayerStack& stack)
{
    // Layers held in the stack lie in its column, which the walk reads in order anyway.
    if (stack.layersInline())
        return;
    const char* line = reinterpret_cast<const char*>(stack.data());
    const char* end = reinterpret_cast<const char*>(stack.data() + stack.size());
    for (; line < end; line += 64)
        __builtin_prefetch(line);
}

class LocalMap final : public Kelvane::BaseMap
{
  public:
    // The size of every level.
    static constexpr int kLevelSide = 192;

    explicit LocalMap(std::pair<int, int> dimensions = {kLevelSide, kLevelSide});

    // Existing tiles are kept, surplus ones dropped, new ones empty; light and cover follow the size.
    void resize(std::pair<int, int> dimensions);

    // A write may wake the tile's animation or show a layer, so the tile is marked for both.
    LayerStack& stackAt(const Kelvane::GridPosition& position)
    {
        markWritten(index(position.x) * index(height_) + index(position.y));
        return tiles[index(position.x)][index(position.y)];
    }
    const LayerStack& stackAt(const Kelvane::GridPosition& position) const
    {
        return tiles[index(position.x)][index(position.y)];
    }

    // Layer operations. "changed" is set only where a layer that blocks movement comes or goes.
    void pushLayer(const TileLayer& layer, const Kelvane::GridPosition& position);
    // On top of a bare ground or of nothing; otherwise just beneath the topmost layer.
    void insertLayer(const TileLayer& layer, const Kelvane::GridPosition& position);
    void insertBottomLayer(const TileLayer& layer, const Kelvane::GridPosition& position);
    // The old ground's id stays among the entities. On an empty tile the layer becomes the ground.
    void replaceGroundLayer(const TileLayer& layer, const Kelvane::GridPosition& position);
    // In place of the entity's lowest layer on the tile; pushed on top when it has none there.
    void replaceEntityLayer(int entity, const TileLayer& layer, const Kelvane::GridPosition& position);
    // The first layer of the entity, column by column; the entity set is left as it is.
    void removeEntity(int entity);
    void removeEntityAt(int entity, const Kelvane::GridPosition& position);
    void removeLayersByName(std::string_view layerName, const Kelvane::GridPosition& position);
    void removeLayer(int x, int y, int layerIndex);
    void popLayer(const Kelvane::GridPosition& position);
    void clearTile(const Kelvane::GridPosition& position);
    // To layerIndex + delta, the layers between shifting by one.
    void moveLayer(int x, int y, int layerIndex, int delta);
    // Tiles, entities, light and cover; the areas, the changed flag and the name stay.
    void clear();
    // Only while transition tiles are drawn at all.
    void clearTransitions();

    // The level's tile text (one line): appended to `out`.
    void writeTiles(std::string& out) const;
    // Rebuilds the tiles the text names; a layer that cannot be read is skipped with an error naming
    // the level and tile. Entities of the text that are not restored yet are built from their
    // definitions, at their tile on level z of the given region. Never throws for bad text; returns
    // how many layers it skipped.
    std::size_t readTiles(std::string_view text, Kelvane::Manager& manager, int z, int regionIndex);
    // readTiles' second half, for a text parsed elsewhere (see ParsedTiles.h): its tiles take the place
    // of those the text names, then the deferred layers are made in text order.
    std::size_t applyTiles(ParsedTiles&& parsed, Kelvane::Manager& manager, int z, int regionIndex);

    // Walking, areas, sight and animation.
    bool canEnter(Kelvane::Manager& manager, const Kelvane::GridPosition& position, bool creaturesBlock,
                  bool doorsOpen) const;
    // canEnter's four answers for every tile, column by column: walkAnswerBit(creaturesBlock, doorsOpen)
    // is set where that one is yes; the low four bits are always set, marking a tile answered.
    void walkAnswers(Kelvane::Manager& manager, std::vector<std::uint8_t>& answers) const;
    // The same for one tile.
    std::uint8_t walkAnswers(Kelvane::Manager& manager, const Kelvane::GridPosition& position) const;
    static constexpr std::uint8_t walkAnswerBit(bool creaturesBlock, bool doorsOpen)
    {
        return static_cast<std::uint8_t>(1u << (4u + (creaturesBlock ? 2u : 0u) + (doorsOpen ? 1u : 0u)));
    }
    // Only while "changed" is set; clears it.
    void computeAreas(Kelvane::Manager& manager);
    // The areas again whatever "changed" says, reading only the tiles written since the areas were last
    // made. Only for a caller that changes what can be entered by tile writes alone, as generation
    // does: a component added to or taken from an entity already on a tile goes unseen.
    void computeAreasFromWrites(Kelvane::Manager& manager);
    // The tiles written since the last call, numbered x × height + y, for the creatures' sight, which
    // keeps what it read of every other tile from one pass to the next; true instead when the whole
    // level is to be read again.
    bool takeSightWrites(std::vector<std::uint32_t>& written) { return sighted.take(written); }
    bool isReachable(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to) const;
    void revealTile(Kelvane::Manager& manager, const Kelvane::GridPosition& position);
    // Every layer out of view again, and faded out too unless `keepFade`.
    void hideAll(bool keepFade);
    void updateAnimations(Kelvane::Manager& manager, float milliseconds);
    // The transition overlays of every tile, column by column, each tile seeing the overlays already
    // renewed before it.
    void computeTransitions(Kelvane::Manager& manager);

    std::string name;
    // Per tile, row-major (x + y × width): 0 dark to 1 full daylight.
    std::vector<float> light;
    // Per tile, row-major: a floor above a lower level, or layers on a level above.
    std::vector<bool> covered;
    // The entities that have layers here; may keep ids whose layers went by other ways.
    std::set<int> entities;
    // [x][y]: -1 untouched by the last computation, 0 empty or not enterable, else an area number.
    std::vector<std::vector<int>> areas;
    bool changed = false;
    // Milliseconds towards the next animation step.
    float animationClock = 0.0f;
    // [x][y], each stack bottom first. Written through stackAt, or the animation may miss the change.
    std::vector<std::vector<LayerStack>> tiles;

  private:
    static std::size_t index(int coordinate) { return static_cast<std::size_t>(coordinate); }
    void forget(const TileLayer& layer);
    void noteBlocking(const TileLayer& layer);
    void markWritten(std::size_t tile)
    {
        watch.mark(tile);
        shown.mark(tile);
        sighted.mark(tile);
        walked.mark(tile);
    }
    void markAllWritten()
    {
        watch.markAll();
        shown.markAll();
        sighted.markAll();
        walked.markAll();
    }
    // The areas of a framed walkable grid (see areaWalkable), unless they are those made last.
    void fillAreas(std::vector<std::uint8_t>&& walkable);

    TileWatch watch;
    // The tiles that may hold a layer in view or faded in: those written since the last hiding.
    TileWatch shown;
    // The tiles written since the creatures' last sight pass.
    TileWatch sighted;
    // The tiles written since areaWalkable was read.
    TileWatch walked;
    std::vector<std::uint32_t> walkedTiles;
    // The layers of the taller stacks a text laid out (applyTiles).
    LayerRoom lentLayers;
    // Whether the last hiding left the fades.
    bool fadesKept = false;
    // The walkable grid, framed as the fill reads it, that `areas` was made from.
    std::vector<std::uint8_t> areaWalkable;
};
