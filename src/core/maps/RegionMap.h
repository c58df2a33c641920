#pragma once
// The map of the region the player is in: up to 66 levels, one per height z, and every position-based
// map operation the game calls. A position whose level is not stored, or that lies off its level, is
// outside: queries answer a fixed default and changes do nothing. Beside the map the same object keeps
// world-level state: the world record, the world changes record and the world's save folder name.
//
// Main thread only, except setLevelMap under levelLock and the region saver, which reads the levels on
// a pool thread while the main thread waits.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/map/BaseMap.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/render/Color.h"
#include "Kelvane/util/GridPosition.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionLight.h"
#include "core/maps/WorldChanges.h"
#include "core/maps/WorldRegions.h"

namespace Kelvane {
class Manager;
}

class RegionMap : public Kelvane::BaseMap
{
  public:
    static constexpr int kSlotCount = 66;

    static RegionMap& instance();

    RegionMap();
    RegionMap(const RegionMap&) = delete;
    RegionMap& operator=(const RegionMap&) = delete;

    // --- Slots. The level goes into the first slot holding the key or, failing that, the first free
    // one; with all slots taken by other keys nothing is stored. A level passed as an rvalue is moved.
    void setLevelMap(LocalMap level, const Kelvane::GridPosition& key);
    // Frees every slot; the current level, the region index and the rest stay.
    void clearLevelMaps();
    const Kelvane::GridPosition& levelKey(int slot) const { return keys_[static_cast<std::size_t>(slot)]; }
    // Null for a free slot.
    const LocalMap* levelInSlot(int slot) const { return levels_[static_cast<std::size_t>(slot)].get(); }
    LocalMap* levelInSlot(int slot) { return levels_[static_cast<std::size_t>(slot)].get(); }
    // The level keyed (0, 0, z); null when none is stored.
    const LocalMap* levelAt(int z) const;
    LocalMap* levelAt(int z);

    // --- Position tests and tile reads.
    bool isInBounds(const Kelvane::GridPosition& position) const;
    // The path search's passability: the context must be the manager whose entities lie on the map.
    bool isPassable(Kelvane::Manager* context, const Kelvane::GridPosition& position, bool creaturesBlock,
                    bool doorsOpen) const override;
    bool isPassable(Kelvane::Manager& manager, const Kelvane::GridPosition& position, bool creaturesBlock,
                    bool doorsOpen) const;
    // The answers of the walking pass open for the context, when the level at z spans the whole map.
    PassableBytes passableBytes(Kelvane::Manager* context, int z, bool creaturesBlock,
                                bool doorsOpen) const override;
    bool isBlocked(Kelvane::Manager& manager, const Kelvane::GridPosition& position, bool creaturesBlock,
                   bool doorsOpen) const;
    bool isSurrounded(Kelvane::Manager& manager, const Kelvane::GridPosition& position) const;
    // The no-position value when no neighbour can be entered.
    Kelvane::GridPosition findFreeNeighbour(Kelvane::Manager& manager,
                                            const Kelvane::GridPosition& position) const;
    bool blocksLine(const Kelvane::GridPosition& position) const;
    bool blocksLineOrActor(Kelvane::Manager& manager, const Kelvane::GridPosition& position) const;
    // Whether the player sees the tile: no layers, or a visible bottom layer.
    bool isOpenToBelow(const Kelvane::GridPosition& position) const;
    bool isTileExplored(const Kelvane::GridPosition& position) const;
    bool hasFloorMark(const Kelvane::GridPosition& position) const;
    // A shared empty stack outside.
    const LayerStack& tileAt(const Kelvane::GridPosition& position) const;
    int layerCount(const Kelvane::GridPosition& position) const;
    // A shared, read-only default layer outside and on an empty tile.
    const TileLayer& topLayerAt(const Kelvane::GridPosition& position) const;
    const TileLayer& bottomLayerAt(const Kelvane::GridPosition& position) const;
    // The lowest layer of the entity on the tile, for callers that change it in place; null when the
    // entity has none there or the position is outside, so nobody writes into a default.
    TileLayer* findLayer(int entity, const Kelvane::GridPosition& position);
    // For reading: the tile is not marked as written.
    const TileLayer* findLayer(int entity, const Kelvane::GridPosition& position) const;
    // The entity of the lowest construction site on the tile; 0 when none.
    int usableEntityAt(const Kelvane::GridPosition& position) const;
    int tileHeight(Kelvane::Manager& manager, const Kelvane::GridPosition& position, bool anyElevation) const;
    float lightAt(const Kelvane::GridPosition& position) const;
    Kelvane::Color minimapColorAt(const Kelvane::GridPosition& position) const;
    // The layer whose colour the minimap shows: the topmost remembered one not hidden; null for none.
    const TileLayer* minimapLayerAt(const Kelvane::GridPosition& position) const;
    // The same of one stack.
    static const TileLayer* minimapLayerOf(const LayerStack& stack);
    // Both on one stored level and in one walkable area of it.
    bool isReachable(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to) const;

    // --- Changing tiles; each forwards to the level of the position.
    void pushLayer(const TileLayer& layer, const Kelvane::GridPosition& position);
    void insertLayer(const TileLayer& layer, const Kelvane::GridPosition& position);
    // Beneath every layer of the tile; over a level below, the tile counts as covered.
    void insertGroundLayer(const TileLayer& layer, const Kelvane::GridPosition& position);
    void replaceEntityLayer(const Kelvane::GridPosition& position, int entity, const TileLayer& layer);
    void removeEntityAt(int entity, const Kelvane::GridPosition& position);
    // Every layer with an entity; the entity-less ground and covers stay.
    void removeEntitiesAt(const Kelvane::GridPosition& position);
    void clearTile(const Kelvane::GridPosition& position);
    // Looking down an empty tile shows the tile beneath it on the level below.
    void revealTile(Kelvane::Manager& manager, const Kelvane::GridPosition& position);
    // Only the level's entity set; x and y are not looked at.
    void forgetEntityOnLevel(int entity, const Kelvane::GridPosition& position);
    void removeEntityEverywhere(int entity);
    // The entity sets only; layers stay where they are.
    void moveEntityBetweenLevels(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to,
                                 int entity);
    // The entity's lowest layer on `from` goes to `to`: on top, or beneath a blocking top layer such as a
    // table on a tile with a floor. The player's move to another level makes that level current.
    void moveEntity(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to, int entity);

    // --- Region-wide operations.
    // From the goal back to the first step after `from`, across levels through map connectors (at
    // most 10 hops); empty when the goal cannot be reached. Unless `skipReachabilityCheck`, a goal in
    // another walkable area is refused without a search.
    std::vector<Kelvane::GridPosition> findPath(Kelvane::Manager& manager, const Kelvane::GridPosition& from,
                                                const Kelvane::GridPosition& to, int limit,
                                                bool creaturesBlock, bool eightDirections,
                                                const Kelvane::PositionHeuristic& estimate,
                                                bool skipReachabilityCheck) const;
    // Where a walker arriving over the region's edge from `direction` stands on level 0: the first
    // enterable tile one in from that edge, from the middle outwards; the no-position value when none.
    Kelvane::GridPosition findEdgeEntry(Kelvane::Manager& manager, glm::ivec2 direction) const;
    // Daylight by the clock's phase on every level, dimmed under roofs; nothing visible any more.
    void resetLightAndVisibility();
    // Covered bits of every level: a tile is covered when some level above has layers over it.
    void computeCoveredTiles();
    // The covered bits of one x, y column over all levels, from the highest ground in it.
    void updateCoveredColumn(const Kelvane::GridPosition& position);
    // "region.sav": current level x|y|z|region index.
    std::string serialize() const;

    // A new world's regions, copied, under no name yet. The grid takes the default settings, not
    // those the world was generated with: it wraps across x and not across y.
    void installWorld(std::int32_t side, const std::vector<WorldRegion>& regions);

    // The level the player is on, (0, 0, z).
    Kelvane::GridPosition currentLevel{0, 0, 0};
    // Only around setLevelMap.
    std::mutex levelLock;
    // -1 on the world map.
    int regionIndex = -1;
    // The world regions that have a region file.
    std::vector<int> savedRegionIndices;
    Kelvane::GridPosition mouseTile = Kelvane::noPosition;
    // Nobody notices anybody by noise while set.
    bool noticingOff = false;
    bool mouseOverInterface = false;
    // Once a frame, with the tile under the pointer: it becomes mouseTile unless an interface panel holds
    // the pointer (it lies on a panel, or a panel said so since the last call). The panels' word is used up.
    void pointAt(const Kelvane::GridPosition& tile, bool onPanel);

    // World-level members.
    // "world.sav". Its regions are shared with the history tasks under regionListLock().
    WorldRegions worldRegions;
    WorldChanges worldChanges;
    // The current world's save folder.
    std::string worldFolderName;
    // From the world's seed text: with the region index it decides every region's first map.
    std::uint64_t worldSeed = 1;

  private:
    // The slot of each z whose level is keyed (0, 0, z), rebuilt whenever a slot changes, so that a
    // position finds its level without comparing 66 keys.
    void rebuildLevelIndex();
    // Inline, as every tile a path search or plan asks about finds its level through it.
    int slotOfZ(int z) const
    {
        if (slotByZ_.empty())
            return sortedSlotOfZ(z);
        const long long offset = static_cast<long long>(z) - lowestZ_;
        if (offset < 0 || offset >= static_cast<long long>(slotByZ_.size()))
            return -1;
        return slotByZ_[static_cast<std::size_t>(offset)];
    }
    int sortedSlotOfZ(int z) const;
    static const TileLayer* layerOfEntity(const LayerStack& stack, int entity);
    const LocalMap* levelOf(const Kelvane::GridPosition& position) const;
    LocalMap* levelOf(const Kelvane::GridPosition& position);
    // The level when the position lies on it, else null.
    const LocalMap* levelHolding(const Kelvane::GridPosition& position) const
    {
        const int slot = slotOfZ(position.z);
        if (slot < 0)
            return nullptr;
        const LocalMap* level = levels_[static_cast<std::size_t>(slot)].get();
        if (!level || position.x < 0 || position.y < 0 || position.x >= level->width() ||
            position.y >= level->height())
            return nullptr;
        return level;
    }
    LocalMap* levelHolding(const Kelvane::GridPosition& position)
    {
        return const_cast<LocalMap*>(static_cast<const RegionMap*>(this)->levelHolding(position));
    }
    // One level change towards `to`: the first connector that serves, with the walk to it put in
    // front of `collected`; its target, or nothing when none serves.
    std::optional<Kelvane::GridPosition>
    takeConnector(Kelvane::Manager& manager, const Kelvane::PathGraph& graph,
                  const Kelvane::GridPosition& current, const Kelvane::GridPosition& to, int limit,
                  bool creaturesBlock, bool skipReachabilityCheck, bool firstPass,
                  std::vector<Kelvane::GridPosition>& collected) const;

    std::array<Kelvane::GridPosition, kSlotCount> keys_;
    std::array<std::unique_ptr<LocalMap>, kSlotCount> levels_;
    // Dropped with the slot's level.
    std::array<LevelLightMemo, kSlotCount> levelLight_;
    // Slots by z - lowestZ_ (-1: none) while the stored z lie close together; otherwise (z, slot)
    // pairs sorted by z.
    int lowestZ_ = 0;
    std::vector<std::int8_t> slotByZ_;
    std::vector<std::pair<int, int>> sortedSlots_;
};
