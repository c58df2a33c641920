/*
 * Seeds resources around the layers of one level, tile by tile. For each layer, ResourceRules
 * gives the rule of its definition, and each roll of that rule picks a resource and tries random
 * offsets until one placement succeeds, the resource is already there or the attempts run out. A
 * success may then spread to neighbouring tiles. Both the first placement and the spreading go
 * through trySpawnResource, which judges the target tile and edits its stack, so one set of
 * placement conditions holds for both.
 */
#include "worldgen/ResourceSpawning.h"

#include <algorithm>
#include <deque>

#include <nlohmann/json.hpp>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "components/MapConnector.h"
#include "components/Openable.h"
#include "core/maps/LocalMap.h"
#include "data/entities/DefinitionRead.h"
#include "data/entities/EntityDatabase.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "worldgen/GenerationTiles.h"

namespace {

constexpr int kPlacementAttempts = 100;
// Counts tiles taken off the spreading queue, not resources placed.
constexpr int kSpreadSteps = 31;

bool listedName(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// rule.entity must not be empty, or size() - 1 wraps round; ResourceRules::find drops rules with
// an empty list.
const std::string& pickResource(std::mt19937_64& engine, const RandomResourceRule& rule)
{
    return rule.entity[static_cast<std::size_t>(Kelvane::randomUpTo(engine, rule.entity.size() - 1))];
}

bool holdsName(const LocalMap& level, const Kelvane::GridPosition& position, const std::string& name)
{
    if (!level.isInside(position))
        return false;
    for (const TileLayer& layer : level.stackAt(position))
        if (layer.name == name)
            return true;
    return false;
}

// Works breadth first from the tile just seeded: each tile that takes a resource is queued and
// tries its own neighbours later. spawnMultiply is tested anew for every neighbour, so at 25 about
// one in four is tried. `name` is a copy because it is picked again for each try unless
// multiplySame is set.
void spread(std::mt19937_64& engine, Manager& manager, LocalMap& level, const RandomResourceRule& rule,
            std::string name, const Kelvane::GridPosition& from, int regionIndex)
{
    std::deque<Kelvane::GridPosition> queue{from};
    for (int step = 0; step < kSpreadSteps && !queue.empty(); ++step) {
        const Kelvane::GridPosition tile = queue.front();
        queue.pop_front();
        for (const glm::ivec3& offset : TileDirections::four3D) {
            if (Kelvane::randomDouble(engine) > rule.spawnMultiply / 100.0)
                continue;
            if (!rule.multiplySame)
                name = pickResource(engine, rule);
            // The offset's z is ignored, which keeps the spread on its own level.
            const Kelvane::GridPosition next{tile.x + offset.x, tile.y + offset.y, tile.z};
            if (trySpawnResource(manager, name, next, rule, level, regionIndex))
                queue.push_back(next);
        }
    }
}

void rollResource(std::mt19937_64& engine, Manager& manager, LocalMap& level, const RandomResourceRule& rule, int x,
                  int y, int z, int regionIndex)
{
    if (Kelvane::randomDouble(engine) > rule.spawnChance / 100.0)
        return;
    const std::string name = pickResource(engine, rule);
    for (int attempt = 0; attempt < kPlacementAttempts; ++attempt) {
        // The distances hold for each axis by itself: with a minimum of 2, both dx and dy are at
        // least 2, so the target never shares a row or column with the source.
        int dx = Kelvane::randomInt(engine, rule.minDistance, rule.maxDistance);
        int dy = Kelvane::randomInt(engine, rule.minDistance, rule.maxDistance);
        if (Kelvane::randomDouble(engine) > 0.5)
            dx = -dx;
        if (Kelvane::randomDouble(engine) > 0.5)
            dy = -dy;
        const Kelvane::GridPosition target{x + dx, y + dy, z};
        // Meeting the same resource ends the whole roll, not just this attempt, so crowded
        // surroundings gain less. A tile refused below only costs one attempt.
        if (holdsName(level, target, name))
            return;
        if (!trySpawnResource(manager, name, target, rule, level, regionIndex))
            continue;
        if (rule.spawnMultiply > 0.0)
            spread(engine, manager, level, rule, name, target, regionIndex);
        return;
    }
}

} // namespace

RandomResourceRule readRandomResourceRule(const nlohmann::json& block)
{
    RandomResourceRule rule;
    rule.spawnRolls = readDouble(block, "spawn_rolls");
    rule.spawnChance = readDouble(block, "spawn_chance");
    rule.entity = readIdList(block, "entity");
    rule.minDistance = readInt(block, "min_distance");
    rule.maxDistance = readInt(block, "max_distance");
    rule.spawnAt = readIdList(block, "spawn_at");
    rule.spawnMultiply = readDouble(block, "spawn_multiply");
    // Read only when the resource spreads, so a block with a spawn_multiply of 0 may leave the key
    // out.
    if (rule.spawnMultiply > 0.0)
        rule.multiplySame = readBool(block, "multiply_same");
    if (rule.minDistance > rule.maxDistance)
        throw DataReadError("\"min_distance\" is above \"max_distance\"");
    return rule;
}

const RandomResourceRule* ResourceRules::find(const TileName& name)
{
    // The address serves as the key, so names must be the kept strings; an equal text stored
    // elsewhere would count as another definition.
    const std::string* kept = &name.str();
    if (kept == lastName_)
        return lastRule_;
    auto found = rules_.find(kept);
    if (found == rules_.end()) {
        std::optional<RandomResourceRule> rule;
        const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(name);
        const nlohmann::json* block =
            listsComponent(definition, "random_resource") ? findMember(definition, "random_resource") : nullptr;
        if (block != nullptr && !isEmptyValue(*block)) {
            try {
                rule = readRandomResourceRule(*block);
                if (rule->entity.empty())
                    rule.reset();
            } catch (const DataReadError& error) {
                Kelvane::getLogger("errors.log")
                    ->error("Unable to read \"random_resource\" of {}: {}", name, error.what());
            }
        }
        // An empty rule is stored too, so a definition that seeds nothing is neither read nor
        // logged again.
        found = rules_.emplace(kept, std::move(rule)).first;
    }
    lastName_ = kept;
    // Stays valid as the table grows, because an unordered_map does not move its elements when it
    // rehashes.
    lastRule_ = found->second ? &*found->second : nullptr;
    return lastRule_;
}

std::optional<TileLayer> makeResourceLayer(Manager& manager, const nlohmann::json& definition,
                                           const Kelvane::GridPosition& position, const std::string& name,
                                           int regionIndex)
{
    EntityDatabase& entities = EntityDatabase::instance();
    if (!listsComponent(definition, "position_2d"))
        return entities.makeTileEntry(name);
    const int entity = entities.createEntity(name, position, manager, 0, regionIndex);
    // 0 means no entity was created; trySpawnResource then reports the tile as refused.
    if (entity == 0)
        return std::nullopt;
    return makeTileEntry(manager, entity);
}

// Every check on the tile comes before the resource is made, so a tile they refuse leaves no stray
// entity behind. Returns true only when the resource is in the stack.
bool trySpawnResource(Manager& manager, const std::string& name, const Kelvane::GridPosition& position,
                      const RandomResourceRule& rule, LocalMap& level, int regionIndex)
{
    if (!level.isInside(position) || level.stackAt(position).empty())
        return false;
    bool standsOn = false;
    for (const TileLayer& layer : level.stackAt(position)) {
        // Any resource of the rule bars the tile, not only the one being placed.
        if (listedName(rule.entity, layer.name))
            return false;
        if (rule.spawnAt.empty() || listedName(rule.spawnAt, layer.name))
            standsOn = true;
    }
    if (!standsOn)
        return false;
    for (const TileLayer& layer : level.stackAt(position))
        if (layer.entityId != 0 && (manager.has<MapConnector>(layer.entityId) || manager.has<Openable>(layer.entityId)))
            return false;
    const std::optional<TileLayer> made =
        makeResourceLayer(manager, EntityDatabase::instance().getDefinitionJson(name), position, name, regionIndex);
    if (!made)
        return false;
    if (made->entityId == 0) {
        level.replaceGroundLayer(*made, position);
        return true;
    }
    // What it grows on, when that is an entity, makes way for it.
    for (const TileLayer& layer : level.stackAt(position))
        if (rule.spawnAt.empty() || listedName(rule.spawnAt, layer.name)) {
            if (layer.entityId != 0)
                removeEntityDestroying(manager, level, layer.entityId, position);
            // The first matching layer decides, even when it is terrain and nothing is removed.
            // Going on would also walk a stack that the removal may have changed.
            break;
        }
    LayerStack& stack = level.stackAt(position);
    const bool blocked = std::any_of(stack.begin(), stack.end(), [](const TileLayer& l) { return l.blocksMovement; });
    level.entities.insert(made->entityId);
    // Looked at after the removal, which may have left the stack empty or unblocked. A lone
    // blocking terrain layer gets the resource on top; otherwise a blocked stack takes it just
    // under its top layer, and a free one just above its bottom layer. So ground, trunk becomes
    // ground, new, trunk when the trunk blocks.
    if (stack.empty() || (blocked && stack.size() == 1 && stack.front().entityId == 0))
        stack.push_back(*made);
    else if (blocked)
        stack.insert(stack.end() - 1, *made);
    else
        stack.insert(stack.begin() + 1, *made);
    if (made->blocksMovement)
        level.changed = true;
    return true;
}

void spawnRandomResources(std::mt19937_64& engine, Manager& manager, LocalMap& level,
                          const Kelvane::GridPosition& levelKey, int regionIndex, ResourceRules& rules)
{
    for (int x = 0; x < level.width(); ++x)
        for (int y = 0; y < level.height(); ++y) {
            const LayerStack& stack = level.stackAt({x, y, levelKey.z});
            if (std::none_of(stack.begin(), stack.end(),
                             [&](const TileLayer& layer) { return rules.find(layer.name) != nullptr; }))
                continue;
            // A copy: the rolls may change this very tile.
            const LayerStack sources = stack;
            for (const TileLayer& layer : sources) {
                const RandomResourceRule* rule = rules.find(layer.name);
                if (rule == nullptr)
                    continue;
                // spawnRolls is a double, so a fraction rounds up: 2.5 gives rolls 0, 1 and 2.
                for (int roll = 0; roll < rule->spawnRolls; ++roll)
                    rollResource(engine, manager, level, *rule, x, y, levelKey.z, regionIndex);
            }
        }
}
