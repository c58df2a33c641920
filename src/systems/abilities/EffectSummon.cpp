// Effects that bring something into the world: summoned creatures, cages and such around a target, a
// weather, and now and then a copy of the item an ability used up.

#include <algorithm>
#include <cfloat>
#include <exception>
#include <map>
#include <random>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/Controlled.h"
#include "components/Craftable.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Sight.h"
#include "components/Temporary.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityTarget.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/world/WeatherDatabase.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityOperations.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/abilities/EffectHandlers.h"

namespace {

// Index into Equipment::slots, read when an ability costs ammunition.
constexpr std::size_t kConsumedAmmoSlot = 4;

// Separate from constructEngine, so the number of summon rolls does not shift the rolls for item
// copies. Both have a fixed seed and repeat their sequence in a new run.
std::mt19937_64& summonEngine()
{
    static std::mt19937_64 engine(1);
    return engine;
}

std::mt19937_64& constructEngine()
{
    static std::mt19937_64 engine(1);
    return engine;
}

// Narrowed to float to be compared with the chances, which are floats as well.
float unitDraw(std::mt19937_64& engine)
{
    return static_cast<float>(Kelvane::randomDouble(engine));
}

// The last name of the kind wins, and an empty text means that the ability has none.
std::string lastNamedText(const Ability& ability, EffectKind kind)
{
    std::string text;
    for (const NamedAbilityEffect& effect : collectAbilityNamedEffects(ability)) {
        if (effect.kind == kind)
            text = effect.name;
    }
    return text;
}

// Places up to summon_count things over the area, one per tile; `place` answers whether one was made
// (then counted) and whether the count goes down.
struct PlaceAnswer
{
    // The id of the new entity, with 0 for none.
    int made = 0;
    // Kept apart from the id so that a callback can decide whether a failure uses up one of the
    // wanted number. applyCage says yes, applySummon says no.
    bool countDown = false;
};

template <typename Place>
std::map<std::string, int> placeOverArea(EffectUse& use, const std::string& name, Place place)
{
    // A copy, because tiles are struck off as they are tried and the ability's target area must
    // stay whole for other effects.
    std::vector<Kelvane::GridPosition> candidates = use.targetPositions;
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(use.ability);
    const AbilityEffect* count = firstModifierOf(collected, EffectKind::SummonCount);
    // At least one is wanted, but no more than there are tiles: a count of 5 over 3 tiles becomes
    // 3, and an empty area gives 0, so the loop never starts.
    int n = std::min(std::max(count ? count->value.asInt() : 1, 1), static_cast<int>(candidates.size()));
    std::map<std::string, int> made;
    // Each pass strikes off at least the tile it tried, so the loop ends even if nothing can be
    // placed and the count never goes down.
    while (n > 0 && !candidates.empty()) {
        const int size = static_cast<int>(candidates.size());
        Kelvane::GridPosition position;
        // As many tiles left as things to place means that all of them are needed, so they are
        // taken in order without a draw.
        if (size == n)
            position = candidates.front();
        else if (use.ability.target == static_cast<int>(AbilityTarget::Line) && n == 1)
            position = candidates[static_cast<std::size_t>(std::max(size - 2, 0))];
        else
            position = candidates[static_cast<std::size_t>(Kelvane::randomInt(0, size - 1))];
        // A taken tile is struck off without lowering the count, so another tile gets its turn.
        if (isSpawnSpotTaken(use.manager, name, use.ability.costItem, candidates, position)) {
            std::erase(candidates, position);
            continue;
        }
        const PlaceAnswer answer = place(position);
        // Removes all equal positions, so a tile listed twice in the area is not used twice.
        std::erase(candidates, position);
        if (answer.made != 0)
            ++made[coloredName(use.manager, answer.made)];
        if (answer.countDown)
            --n;
    }
    return made;
}

// Builds the text for the log, ordered by name as the map is.
std::string madeList(const std::map<std::string, int>& made)
{
    std::string list;
    for (const auto& [name, count] : made)
        list += Kelvane::safeFormat("{}x {}, ", count, name);
    // Cuts the last comma and space: two of A and one of B first give "2x A, 1x B, " and end as
    // "2x A, 1x B". The size check covers an empty map.
    if (list.size() >= 2)
        list.resize(list.size() - 2);
    return list;
}

// Writes the outcome and tells the caller whether anything was made. An empty map counts as a
// failure.
bool reportMade(EffectUse& use, const std::map<std::string, int>& made)
{
    if (made.empty()) {
        logEffectOutcome(EffectKind::Summon, false);
        return false;
    }
    logEffectOutcome(EffectKind::Summon, true, casterLabel(use.manager, use.caster, use.sourceText), madeList(made));
    const int player = abilityPlayerEntity();
    if (player != 0 && use.manager.has<Sight>(player))
        use.manager.getComponent<Sight>(player).fovDirty = true;
    return true;
}

// Writes to the log and changes nothing else; the callers carry on with an entity of 0.
void logCreationFailure(const std::string& name, const Kelvane::GridPosition& position, const char* reason)
{
    Kelvane::getLogger("errors.log")->error("Unable to create {} at {},{},{}: {}", name, position.x, position.y,
                                        position.z, reason);
}

// The item the ability uses up: ammunition first, then what is worn, then what is carried.
int consumedItem(Manager& manager, int caster, const Ability& ability)
{
    // The caller has to make sure that the entity has Equipment.
    const Equipment& equipment = manager.getComponent<Equipment>(caster);
    if (ability.costAmmo > 0 && equipment.slots[kConsumedAmmoSlot] != 0)
        return static_cast<int>(equipment.slots[kConsumedAmmoSlot]);
    // An item fits by its definition or by its type. An empty costItem or a costItemType of 0
    // means that this test was not asked for; without these checks an item with an empty
    // definition or type 0 could match an ability that names no item.
    const auto matches = [&](std::uint32_t id) {
        const int item = static_cast<int>(id);
        if (item == 0)
            return false;
        if (!ability.costItem.empty() && manager.has<Name>(item) &&
            manager.getComponent<Name>(item).definitionId == ability.costItem)
            return true;
        return ability.costItemType != 0 && manager.has<Item>(item) &&
               manager.getComponent<Item>(item).itemType == ability.costItemType;
    };
    // Worn slots are searched in slot order before the backpack, and the first match ends the
    // search.
    for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
        if (matches(equipment.slots[slot]))
            return static_cast<int>(equipment.slots[slot]);
    }
    for (const std::uint32_t item : equipment.backpack) {
        if (matches(item))
            return static_cast<int>(item);
    }
    return 0;
}

} // namespace

namespace AbilityProcessor {

// Spawns the named creature over the area through placeOverArea, with an optional chance rolled
// per tile.
bool applySummon(EffectUse& use)
{
    Manager& manager = use.manager;
    const std::string name = lastNamedText(use.ability, EffectKind::Summon);
    const float amplified = getAmplifierValue(EffectKind::Summon, use.ability).asFloat();
    // Just values between 0.01 and 1 count as a chance: 0.25 is rolled, while 0, 0.01, 1 or 3 all
    // mean certain.
    const float chance = amplified > 0.01f && amplified < 1.0f ? amplified : 1.0f;
    if (name.empty()) {
        logEffectOutcome(EffectKind::Summon, false);
        return false;
    }
    const float duration = getAbilityDuration(use.ability);
    const float castTime = getAbilityCastTime(manager, use.ability, 0);
    const auto made = placeOverArea(use, name, [&](const Kelvane::GridPosition& position) {
        // A lost roll uses up the tile but not the count, so the next tile is tried: with a chance
        // of 0.25, a draw of 0.6 skips the tile and a draw of 0.1 fills it. A certain summon takes
        // no draw from the engine.
        if (chance < 1.0f && chance < unitDraw(summonEngine()))
            return PlaceAnswer{};
        int entity = 0;
        // An exception is caught per tile, so one failed spawn does not stop the others.
        try {
            entity = manager.spawnSummon(name, use.caster, castTime, duration, position);
        } catch (const std::exception& error) {
            logCreationFailure(name, position, error.what());
        }
        return PlaceAnswer{entity, entity != 0};
    });
    return reportMade(use, made);
}

// Puts the named things around the target and limits their life when the ability has a duration.
// Unlike applySummon, it creates them through EntityDatabase and enters them on the map itself.
bool applyCage(EffectUse& use)
{
    Manager& manager = use.manager;
    const std::string name = lastNamedText(use.ability, EffectKind::Cage);
    const float duration = getAbilityDuration(use.ability);
    // A point in time, not a length: at 100 with a duration of 10 and a cast time of 2 it is 112.
    // A negative cast time counts as 0, and without a duration the end is as far off as a float
    // can hold.
    const float end = duration > 0.0f
                          ? abilityNow() + duration + std::max(0.0f, getAbilityCastTime(manager, use.ability, 0))
                          : FLT_MAX;
    RegionMap& map = RegionMap::instance();
    const auto made = placeOverArea(use, name, [&](const Kelvane::GridPosition& position) {
        int entity = 0;
        // With no name nothing is created on any tile, the map stays empty and reportMade returns
        // false.
        if (!name.empty()) {
            try {
                entity = EntityDatabase::instance().createEntity(name, position, manager, 0, map.regionIndex);
            } catch (const std::exception& error) {
                logCreationFailure(name, position, error.what());
            }
        }
        if (entity == 0)
            return PlaceAnswer{0, true};
        // Control makes sense for things that act, so plain objects get none. An existing
        // Controlled component is overwritten as a whole.
        if (use.caster != 0 && manager.has<Actor>(entity)) {
            Controlled control;
            control.controller = use.caster;
            // Holds the end time worked out above, not the time left.
            control.remaining = end;
            control.lastUpdate = 0.0f;
            manager.getOrAdd<Controlled>(entity) = control;
        }
        // Without a duration no Temporary is added here.
        if (duration > 0.0f)
            manager.getOrAdd<Temporary>(entity).endTime = end;
        if (map.isInBounds(position))
            map.insertLayer(makeTileEntry(manager, entity), position);
        return PlaceAnswer{entity, true};
    });
    return reportMade(use, made);
}

// Starts the weather named by the ability. A missing or unknown name returns false before anything
// is changed.
bool applySummonWeather(EffectUse& use)
{
    const std::string name = lastNamedText(use.ability, EffectKind::SummonWeather);
    if (name.empty())
        return false;
    const auto& known = WeatherDatabase::instance().definitions;
    // A name no weather carries would start a blank weather.
    if (std::none_of(known.begin(), known.end(), [&name](const WeatherDefinition& weather) { return weather.id == name; })) {
        Kelvane::getLogger("errors.log")->error("Unable to summon the weather {}: no such weather", name);
        return false;
    }
    // The cast time is added to the duration, so a duration of 30 with a cast time of 2 passes 32.
    WeatherDatabase::instance().startWeather(name, abilityNow(), true, true,
                                             getAbilityDuration(use.ability) + use.castTime);
    return true;
}

// Gives the ability a chance to leave a copy of the item it uses on the last target tile. The roll
// comes before the search for the item, so a lost roll skips that work.
bool applyConstructItemCost(EffectUse& use)
{
    Manager& manager = use.manager;
    if (use.caster == 0 || !manager.has<Equipment>(use.caster))
        return false;
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(use.ability);
    const AbilityEffect* chance = firstModifierOf(collected, EffectKind::ConstructItemCost);
    // A missing modifier becomes -1, which a draw of 0 or more exceeds, so nothing is made. With a
    // chance of 0.3, a draw of 0.5 ends here and a draw of 0.2 goes on.
    const float p = chance ? chance->value.asFloat() : -1.0f;
    if (unitDraw(constructEngine()) > p)
        return false;
    const int item = consumedItem(manager, use.caster, use.ability);
    // The empty check must come before back() below, which needs at least one tile.
    if (item == 0 || !manager.has<Name>(item) || use.targetPositions.empty())
        return false;
    const Kelvane::GridPosition position = use.targetPositions.back();
    RegionMap& map = RegionMap::instance();
    // Ingredients and definition are copied out before createEntity adds an entity, so they do not
    // depend on component storage staying in place. An item that was not crafted passes an empty
    // set.
    const IngredientMap ingredients =
        manager.has<Craftable>(item) ? manager.getComponent<Craftable>(item).ingredients : IngredientMap{};
    const std::string definition = manager.getComponent<Name>(item).definitionId;
    int copy = 0;
    try {
        copy = EntityDatabase::instance().createEntity(definition, position, manager, 0, map.regionIndex, 0,
                                                       ingredients);
    } catch (const std::exception& error) {
        logCreationFailure(definition, position, error.what());
    }
    if (copy == 0)
        return false;
    // A position outside the map gets no tile entry, though the copy itself exists.
    if (map.isInBounds(position))
        map.insertLayer(makeTileEntry(manager, copy), position);
    const int player = abilityPlayerEntity();
    // Ownership is given just when the player cast the ability. A caster of 0 was turned away at
    // the top, so it cannot match a missing player here.
    if (use.caster == player && manager.has<Name>(copy)) {
        Ownership& ownership = manager.getOrAdd<Ownership>(copy);
        ownership.owner = player;
    }
    if (player != 0 && manager.has<Sight>(player))
        manager.getComponent<Sight>(player).fovDirty = true;
    return true;
}

} // namespace AbilityProcessor
