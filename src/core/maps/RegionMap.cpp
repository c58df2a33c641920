/*
 * Stores the levels of a region in a fixed row of slots and carries out tile reads and changes
 * asked for by position. Storing or clearing levels rebuilds an index from height z to slot, and
 * positions find their level through that index, so it has to match the slots before the next
 * read. Most tile work goes through levelHolding, which checks x and y as well, while work on a
 * level's entity set goes by z alone. A level keeps its layer stacks and its entity set apart, so
 * a move has to update both. Installing a new world touches only the world record and does so
 * under a lock.
 */
#include "core/maps/RegionMap.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/Background.h"
#include "core/maps/PassWalkTiles.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/WorldLocks.h"
#include "data/world/RegionListLock.h"

namespace {

// Stored z that lie further apart than this are found by a binary search instead of a direct table.
constexpr int kDirectTableSpan = 4096;

const LayerStack& emptyStack()
{
    // Static because tileAt hands out a reference to it, which has to stay valid after the call.
    static const LayerStack empty;
    return empty;
}

const TileLayer& defaultLayer()
{
    static const TileLayer layer;
    return layer;
}

// Tells which keys the index takes: only (0, 0, z), and not the mark of a free slot, whatever its
// x and y are.
bool isLevelKey(const Kelvane::GridPosition& key)
{
    return key.x == 0 && key.y == 0 && key != Kelvane::noPosition;
}

// The place of a tile in the level's flat light and covered arrays: with a width of 100, (3, 2)
// gives 3 + 2 * 100 = 203. Nothing is checked here and z is ignored, so the position must already
// have come through levelHolding.
std::size_t rowMajor(const LocalMap& level, const Kelvane::GridPosition& position)
{
    return static_cast<std::size_t>(position.x) +
           static_cast<std::size_t>(position.y) * static_cast<std::size_t>(level.width());
}

} // namespace

RegionMap& RegionMap::instance()
{
    static RegionMap map;
    return map;
}

RegionMap::RegionMap() : BaseMap(LocalMap::kLevelSide, LocalMap::kLevelSide)
{
    // setLevelMap knows a free slot by this key, so each slot must carry it before the first level
    // is stored.
    keys_.fill(Kelvane::noPosition);
}

void RegionMap::setLevelMap(LocalMap level, const Kelvane::GridPosition& key)
{
    // One pass serves both for replacing a level and for taking a free slot: slots fill from the
    // front and clearLevelMaps frees them all together, so no free slot comes before the one that
    // holds the key.
    for (std::size_t slot = 0; slot < keys_.size(); ++slot) {
        if (keys_[slot] != key && keys_[slot] != Kelvane::noPosition)
            continue;
        keys_[slot] = key;
        levels_[slot] = std::make_unique<LocalMap>(std::move(level));
        // The kept light was worked out for the slot's former level and would otherwise be taken
        // for the new one's.
        levelLight_[slot] = LevelLightMemo{};
        // Comes last, as the index is built from the key and level pointer just written.
        rebuildLevelIndex();
        return;
    }
}

void RegionMap::clearLevelMaps()
{
    keys_.fill(Kelvane::noPosition);
    for (std::unique_ptr<LocalMap>& level : levels_)
        level.reset();
    levelLight_.fill(LevelLightMemo{});
    rebuildLevelIndex();
}

// Collects the (z, slot) pairs, sorts them and, when the heights lie close enough, spreads them
// into a direct table. Levels at z -2, 0 and 3 give a span of 5 and a table of 6 entries from
// lowestZ_ = -2: z 0 sits at entry 2, and the entries for -1, 1 and 2 hold -1.
void RegionMap::rebuildLevelIndex()
{
    sortedSlots_.clear();
    for (std::size_t slot = 0; slot < keys_.size(); ++slot)
        if (levels_[slot] && isLevelKey(keys_[slot]))
            sortedSlots_.emplace_back(keys_[slot].z, static_cast<int>(slot));
    // Keys are unique, so each z has one slot.
    std::sort(sortedSlots_.begin(), sortedSlots_.end());
    // An empty table is what sends slotOfZ to the binary search, so both early returns below must
    // leave it empty.
    slotByZ_.clear();
    if (sortedSlots_.empty())
        return;
    // Widened before subtracting, since two int heights far enough apart would overflow an int.
    const long long span = static_cast<long long>(sortedSlots_.back().first) -
                           static_cast<long long>(sortedSlots_.front().first);
    if (span >= kDirectTableSpan)
        return;
    lowestZ_ = sortedSlots_.front().first;
    slotByZ_.assign(static_cast<std::size_t>(span + 1), -1);
    // Slot numbers run from 0 to 65, so they fit an int8_t with -1 left over for heights without a
    // level.
    for (const auto& [z, slot] : sortedSlots_)
        slotByZ_[static_cast<std::size_t>(z - lowestZ_)] = static_cast<std::int8_t>(slot);
}

int RegionMap::sortedSlotOfZ(int z) const
{
    // Paired with -1, which sorts before any real slot number, the search stops at the pair of
    // this z if there is one, or else at the next higher z, which the check below turns into -1.
    const auto found = std::lower_bound(sortedSlots_.begin(), sortedSlots_.end(), std::make_pair(z, -1));
    return found != sortedSlots_.end() && found->first == z ? found->second : -1;
}

const LocalMap* RegionMap::levelAt(int z) const
{
    const int slot = slotOfZ(z);
    return slot < 0 ? nullptr : levels_[static_cast<std::size_t>(slot)].get();
}

LocalMap* RegionMap::levelAt(int z)
{
    const int slot = slotOfZ(z);
    return slot < 0 ? nullptr : levels_[static_cast<std::size_t>(slot)].get();
}

// Looks at z alone, so x and y may lie off the level returned. Code that goes on to touch a tile
// needs levelHolding instead.
const LocalMap* RegionMap::levelOf(const Kelvane::GridPosition& position) const
{
    return levelAt(position.z);
}

LocalMap* RegionMap::levelOf(const Kelvane::GridPosition& position)
{
    return levelAt(position.z);
}

void RegionMap::pointAt(const Kelvane::GridPosition& tile, bool onPanel)
{
    mouseTile = mouseOverInterface || onPanel ? Kelvane::noPosition : tile;
    mouseOverInterface = false;
}

bool RegionMap::isInBounds(const Kelvane::GridPosition& position) const
{
    return levelHolding(position) != nullptr;
}

// Without a context no tile is passable.
bool RegionMap::isPassable(Kelvane::Manager* context, const Kelvane::GridPosition& position,
                           bool creaturesBlock, bool doorsOpen) const
{
    return context != nullptr && isPassable(*context, position, creaturesBlock, doorsOpen);
}

bool RegionMap::isPassable(Kelvane::Manager& manager, const Kelvane::GridPosition& position,
                           bool creaturesBlock, bool doorsOpen) const
{
    const LocalMap* level = levelHolding(position);
    if (level == nullptr)
        return false;
    // A walking pass open for this manager gives the answer in place of the level. passableBytes
    // reads from the same pass, so both ways of asking share one source.
    if (PassWalkTiles* pass = PassWalkTiles::openFor(manager))
        return pass->canEnter(*level, position, creaturesBlock, doorsOpen);
    return level->canEnter(manager, position, creaturesBlock, doorsOpen);
}

Kelvane::BaseMap::PassableBytes RegionMap::passableBytes(Kelvane::Manager* context, int z,
                                                         bool creaturesBlock, bool doorsOpen) const
{
    if (context == nullptr)
        return {};
    PassWalkTiles* pass = PassWalkTiles::openFor(*context);
    const LocalMap* level = levelAt(z);
    // Only then is every cell of the map on the level, and isPassable asks the pass about it.
    if (pass == nullptr || level == nullptr || level->width() != width() || level->height() != height())
        return {};
    return {pass->answersOf(*level), level->height(), LocalMap::walkAnswerBit(creaturesBlock, doorsOpen)};
}

bool RegionMap::isBlocked(Kelvane::Manager& manager, const Kelvane::GridPosition& position,
                          bool creaturesBlock, bool doorsOpen) const
{
    return !isPassable(manager, position, creaturesBlock, doorsOpen);
}

// Creatures count as obstacles and doors as open, as findFreeNeighbour asks it, so a tile whose
// only way out is a door is not surrounded.
bool RegionMap::isSurrounded(Kelvane::Manager& manager, const Kelvane::GridPosition& position) const
{
    return findFreeNeighbour(manager, position) == Kelvane::noPosition;
}

// Takes the first enterable neighbour in the order of the direction table, without weighing one
// against another. The position itself is not tested.
Kelvane::GridPosition RegionMap::findFreeNeighbour(Kelvane::Manager& manager,
                                                   const Kelvane::GridPosition& position) const
{
    for (const glm::ivec3& step : TileDirections::eight3D) {
        const Kelvane::GridPosition next = position + step;
        if (isPassable(manager, next, true, true))
            return next;
    }
    return Kelvane::noPosition;
}

// Outside the map the line is blocked, whereas blocksLineOrActor answers false there.
bool RegionMap::blocksLine(const Kelvane::GridPosition& position) const
{
    const LocalMap* level = levelHolding(position);
    if (!level)
        return true;
    return stackBlocksLine(level->stackAt(position));
}

bool RegionMap::blocksLineOrActor(Kelvane::Manager& manager, const Kelvane::GridPosition& position) const
{
    const LocalMap* level = levelHolding(position);
    if (!level)
        return false;
    const LayerStack& stack = level->stackAt(position);
    if (stackBlocksLine(stack))
        return true;
    // Only the top layer is looked at for an actor; one lying beneath another layer does not
    // count.
    return !stack.empty() && manager.has<Actor>(stack.back().entityId);
}

bool RegionMap::isOpenToBelow(const Kelvane::GridPosition& position) const
{
    const LocalMap* level = levelHolding(position);
    if (!level)
        return false;
    const LayerStack& stack = level->stackAt(position);
    return stack.empty() || stack.front().visible;
}

// The bottom layer speaks for the whole tile. A tile without layers counts as explored, a position
// outside does not.
bool RegionMap::isTileExplored(const Kelvane::GridPosition& position) const
{
    const LocalMap* level = levelHolding(position);
    if (!level)
        return false;
    const LayerStack& stack = level->stackAt(position);
    return stack.empty() || stack.front().remembered;
}

bool RegionMap::hasFloorMark(const Kelvane::GridPosition& position) const
{
    const LocalMap* level = levelHolding(position);
    return level != nullptr && level->covered[rowMajor(*level, position)];
}

const LayerStack& RegionMap::tileAt(const Kelvane::GridPosition& position) const
{
    const LocalMap* level = levelHolding(position);
    return level ? level->stackAt(position) : emptyStack();
}

int RegionMap::layerCount(const Kelvane::GridPosition& position) const
{
    return static_cast<int>(tileAt(position).size());
}

// The reference points into the tile's own stack, so it must not be kept across a change to that
// tile.
const TileLayer& RegionMap::topLayerAt(const Kelvane::GridPosition& position) const
{
    const LayerStack& stack = tileAt(position);
    return stack.empty() ? defaultLayer() : stack.back();
}

const TileLayer& RegionMap::bottomLayerAt(const Kelvane::GridPosition& position) const
{
    const LayerStack& stack = tileAt(position);
    return stack.empty() ? defaultLayer() : stack.front();
}

TileLayer* RegionMap::findLayer(int entity, const Kelvane::GridPosition& position)
{
    LocalMap* level = levelHolding(position);
    if (!level)
        return nullptr;
    LayerStack& stack = level->stackAt(position);
    // The stack is not const here; the cast only takes off the const that layerOfEntity adds to
    // its result.
    return const_cast<TileLayer*>(layerOfEntity(stack, entity));
}

const TileLayer* RegionMap::findLayer(int entity, const Kelvane::GridPosition& position) const
{
    const LocalMap* level = levelHolding(position);
    return level ? layerOfEntity(level->stackAt(position), entity) : nullptr;
}

// Searches from the bottom up, so the lowest layer wins when an entity has several. Entity 0 finds
// the lowest layer that belongs to no entity.
const TileLayer* RegionMap::layerOfEntity(const LayerStack& stack, int entity)
{
    const auto found = std::find_if(stack.begin(), stack.end(),
                                    [entity](const TileLayer& layer) { return layer.entityId == entity; });
    return found == stack.end() ? nullptr : &*found;
}

int RegionMap::usableEntityAt(const Kelvane::GridPosition& position) const
{
    for (const TileLayer& layer : tileAt(position))
        if (layer.inProgress)
            return layer.entityId;
    return 0;
}

// Goes from the top down and returns the elevation of the first layer with a background that is
// not fully transparent or, with anyElevation, of any layer raised above 0. With an opaque layer
// of elevation 2 under a transparent one of elevation 5, the answer is 5 with anyElevation and 2
// without. An opaque layer of elevation 0 ends the search as well.
int RegionMap::tileHeight(Kelvane::Manager& manager, const Kelvane::GridPosition& position,
                          bool anyElevation) const
{
    const LayerStack& stack = tileAt(position);
    const EntityDatabase& database = EntityDatabase::instance();
    for (auto layer = stack.rbegin(); layer != stack.rend(); ++layer) {
        if (database.getBackground(*layer, manager).color.a != 0 || (anyElevation && layer->elevation > 0))
            return layer->elevation;
    }
    return 0;
}

float RegionMap::lightAt(const Kelvane::GridPosition& position) const
{
    const LocalMap* level = levelHolding(position);
    return level ? level->light[rowMajor(*level, position)] : 0.0f;
}

// Fully transparent both when no layer qualifies and when the layer's name has no stored minimap
// colour.
Kelvane::Color RegionMap::minimapColorAt(const Kelvane::GridPosition& position) const
{
    const TileLayer* layer = minimapLayerAt(position);
    if (layer == nullptr)
        return Kelvane::Color(0, 0, 0, 0);
    return EntityTemplates::instance().storedMinimapColor(layer->name).value_or(Kelvane::Color(0, 0, 0, 0));
}

const TileLayer* RegionMap::minimapLayerAt(const Kelvane::GridPosition& position) const
{
    return minimapLayerOf(tileAt(position));
}

const TileLayer* RegionMap::minimapLayerOf(const LayerStack& stack)
{
    for (auto layer = stack.rbegin(); layer != stack.rend(); ++layer)
        if (layer->remembered && !layer->hidden)
            return &*layer;
    return nullptr;
}

// Two levels joined by a connector still give false; findPath crosses levels itself and asks this
// only about a stretch on one level.
bool RegionMap::isReachable(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to) const
{
    if (from.z != to.z)
        return false;
    const LocalMap* level = levelOf(from);
    return level != nullptr && level->isReachable(from, to);
}

void RegionMap::pushLayer(const TileLayer& layer, const Kelvane::GridPosition& position)
{
    if (LocalMap* level = levelHolding(position))
        level->pushLayer(layer, position);
}

void RegionMap::insertLayer(const TileLayer& layer, const Kelvane::GridPosition& position)
{
    if (LocalMap* level = levelHolding(position))
        level->insertLayer(layer, position);
}

void RegionMap::insertGroundLayer(const TileLayer& layer, const Kelvane::GridPosition& position)
{
    LocalMap* level = levelHolding(position);
    if (!level)
        return;
    level->insertBottomLayer(layer, position);
    // Only asks that a level is stored one below, not what lies on it at this x and y.
    if (levelAt(position.z - 1) != nullptr)
        level->covered[rowMajor(*level, position)] = true;
}

void RegionMap::replaceEntityLayer(const Kelvane::GridPosition& position, int entity, const TileLayer& layer)
{
    if (LocalMap* level = levelHolding(position))
        level->replaceEntityLayer(entity, layer, position);
}

void RegionMap::removeEntityAt(int entity, const Kelvane::GridPosition& position)
{
    if (LocalMap* level = levelHolding(position))
        level->removeEntityAt(entity, position);
}

void RegionMap::removeEntitiesAt(const Kelvane::GridPosition& position)
{
    LocalMap* level = levelHolding(position);
    if (!level)
        return;
    LayerStack& stack = level->stackAt(position);
    // Runs from the top down, so that erasing a layer does not shift those still to be looked at.
    for (std::size_t i = stack.size(); i-- > 0;) {
        if (stack[i].entityId == 0)
            continue;
        // The entity id and the blocking flag are read before the layer is erased below. Only the
        // loss of a layer that blocks movement marks the level as changed.
        level->entities.erase(stack[i].entityId);
        if (stack[i].blocksMovement)
            level->changed = true;
        stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void RegionMap::clearTile(const Kelvane::GridPosition& position)
{
    if (LocalMap* level = levelHolding(position))
        level->clearTile(position);
}

void RegionMap::revealTile(Kelvane::Manager& manager, const Kelvane::GridPosition& position)
{
    LocalMap* level = levelHolding(position);
    if (!level)
        return;
    if (!level->stackAt(position).empty()) {
        level->revealTile(manager, position);
        return;
    }
    // Looks down a single level: from an empty (4, 7, 2) the request passes to (4, 7, 1) and this
    // method goes no deeper. Without a level there, nothing happens.
    const Kelvane::GridPosition below{position.x, position.y, position.z - 1};
    if (LocalMap* lower = levelHolding(below))
        lower->revealTile(manager, below);
}

void RegionMap::forgetEntityOnLevel(int entity, const Kelvane::GridPosition& position)
{
    if (LocalMap* level = levelOf(position))
        level->entities.erase(entity);
}

void RegionMap::removeEntityEverywhere(int entity)
{
    for (std::unique_ptr<LocalMap>& level : levels_) {
        if (!level)
            continue;
        // Every layer of it, not only the first: a leftover one would later be met as the entity itself.
        for (int x = 0; x < level->width(); ++x)
            for (int y = 0; y < level->height(); ++y)
                level->removeEntityAt(entity, {x, y, 0});
        // The set can name an entity that has no layer on the level, as moveEntityBetweenLevels
        // leaves it, so it is cleared apart from the tiles.
        level->entities.erase(entity);
    }
}

// Erasing comes before inserting, so an entity whose two positions share a level stays in its set.
// If the target level is not stored, the entity ends up in neither set. Entity 0 means no entity
// and is not entered.
void RegionMap::moveEntityBetweenLevels(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to,
                                        int entity)
{
    if (LocalMap* level = levelOf(from))
        level->entities.erase(entity);
    if (LocalMap* level = levelOf(to); level && entity != 0)
        level->entities.insert(entity);
}

void RegionMap::moveEntity(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to, int entity)
{
    if (from == to)
        return;
    // A destination off its level would take the layer into no tile at all.
    LocalMap* toLevel = levelHolding(to);
    if (!toLevel)
        return;
    // Happens before the layer is looked for, so the player's level changes even when `from` turns
    // out to hold no layer of the player.
    if (entity == EntityDatabase::instance().services().playerEntity() && from.z != to.z)
        currentLevel = {0, 0, to.z};
    LocalMap* fromLevel = levelHolding(from);
    if (!fromLevel)
        return;
    LayerStack& source = fromLevel->stackAt(from);
    const auto found = std::find_if(source.begin(), source.end(),
                                    [entity](const TileLayer& layer) { return layer.entityId == entity; });
    if (found == source.end())
        return;
    // Copied first, because erasing the layer ends the life of what `found` points to.
    TileLayer moved = *found;
    source.erase(found);
    LayerStack& target = toLevel->stackAt(to);
    // A glide shows what it carries when it ends; without one, a thing is seen where it lands as that
    // tile is seen, or what steps out of the dark beside the player stays unseen until the player looks
    // again.
    const bool seen = !target.empty() && target.front().visible;
    // The player and gliding layers keep their visibility as it was. For the rest, fade is set
    // only when the layer turns visible while moveFade is off; one that drops out of sight keeps
    // its fade.
    if (!moved.animated && entity != EntityDatabase::instance().services().playerEntity() &&
        moved.visible != seen) {
        moved.visible = seen;
        if (seen && !GlobalSettings::instance().moveFade)
            moved.fade = 1000;
    }
    // An item moved onto [floor, table] gives [floor, item, table]. On a lone blocking layer, or
    // on one still in progress, it goes on top.
    if (target.size() >= 2 && target.back().blocksMovement && !target.back().inProgress)
        target.insert(target.end() - 1, moved);
    else
        target.push_back(moved);
    // Erased before it is inserted, or a move within one level would drop the entity from the set
    // it belongs in.
    fromLevel->entities.erase(entity);
    if (entity != 0)
        toLevel->entities.insert(entity);
}

std::string RegionMap::serialize() const
{
    // Level 2 of region 14 gives "0|0|2|14"; on the world map the last number is -1.
    return fmt::format("{}|{}|{}|{}", currentLevel.x, currentLevel.y, currentLevel.z, regionIndex);
}

void RegionMap::installWorld(std::int32_t side, const std::vector<WorldRegion>& regions)
{
    // A copy that fails leaves the old world in place.
    std::vector<WorldRegion> copied(regions);
    // The copying is already done, so the lock covers only the swap and a few resets. The old
    // regions end up in `copied`, which was declared before the guard and is therefore destroyed
    // after the lock is released.
    WorldWriteLock guard(regionListLock());
    worldRegions.name.clear();
    worldRegions.regions.swap(copied);
    worldRegions.size = side;
    worldRegions.settings = WorldSettings();
}
