/*
 * Carries out three chores that actors hold at the front of their action queues: passing time
 * while standing or working, washing at a liquid source, and filling or emptying a liquid
 * container. On each update a system walks the actors, acts only on a front action of its own
 * kind, and takes that action off when it is done or cannot be done. Idling is paced by how far an
 * actor's own time lags behind the world clock, and a working actor keeps its action over several
 * steps. Washing and filling stop while the player is in the settings or the death message. An
 * amount of -1 in a liquid source means it never runs out.
 */
#include <algorithm>
#include <deque>
#include <vector>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Container.h"
#include "components/Effects.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "Kelvane/map/TileDirections.h"
#include "systems/actions/Chores.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kSourceEmptyMessage = 173;
constexpr int kContainerFullMessage = 175;
constexpr int kFilledMessage = 176;
constexpr int kNothingToFillMessage = 177;
constexpr int kCleanedMessage = 235;
constexpr int kEmptiedMessage = 241;
constexpr int kCleanSound = 47;
constexpr int kFillSound = 62;
constexpr int kCleaningUse = 30;
constexpr float kCleaningMinutes = 0.2f;
constexpr float kFillingMinutes = 1.0f;
// Keys into the ability database; clean() grants both abilities as timed effects.
constexpr const char* kFreshEffect = "88";
constexpr const char* kCleanEffect = "89";

// While this holds, CleanUp and FillContainer leave the queues untouched, so a pending action
// waits instead of being lost. Without a Player component on the player entity nothing is paused.
bool choresPaused(Manager& manager)
{
    const int player = MovementRules::player();
    if (!manager.has<Player>(player))
        return false;
    const int state = manager.getComponent<Player>(player).state;
    return state == PlayerState::Settings || state == PlayerState::DeathMessage;
}

void choresLog(Manager& manager, int entity, const std::string& line)
{
    if (selectEntityLog(manager, entity))
        Kelvane::getLogger("")->info(line);
}

// Last to first, as the views walk.
template <class Visit> void forEachActorBackwards(Manager& manager, Visit visit)
{
    // Walks a copy of the list, because a visit may change component storage. The check inside the
    // loop then skips an entity that lost its Actor along the way.
    const std::vector<int> actors = manager.getStorage<Actor>().direct;
    for (auto next = actors.rbegin(); next != actors.rend(); ++next) {
        if (manager.has<Actor>(*next))
            visit(*next, manager.getComponent<Actor>(*next));
    }
}
} // namespace

void addTimedEffect(const std::string& abilityName, Effects& effects)
{
    const Ability ability = AbilityDatabase::instance().getAbility(abilityName);
    // The end is a point on the clock, not a remaining time. With a duration of 30, a start at
    // minute 100 ends at 130; renewing it at 110 moves the end to 140, so durations do not add up.
    const float end = WorldClock::instance().minute + ability.duration;
    for (ActiveEffect& active : effects.activeEffects) {
        if (active.ability.name == ability.name) {
            active.endTime = end;
            return;
        }
    }
    effects.activeEffects.push_back(ActiveEffect{ability, end});
}

// Standing lasts a single step and is then taken off. Working stays at the front, step after step,
// until its time limit is reached.
int Idling::update(float)
{
    const float now = WorldClock::instance().minute;
    for (const int entity : manager->view<Name, Actor>()) {
        Actor& actor = manager->getComponent<Actor>(entity);
        if (actor.actionQueue.empty())
            continue;
        Action& action = actor.actionQueue.front();
        if (action.type != ActionType::Standing && action.type != ActionType::Working)
            continue;
        // How far the actor lags behind the clock. With the clock at 100, an actor at 99.5 waits,
        // one at 98 moves to 99, and one at 90 jumps by 7 to 97.
        const float available = now - actor.time;
        if (available < 1.0f)
            continue;
        // An actor far behind catches up to three minutes behind the clock at once.
        actor.time += available > 3.0f ? available - 3.0f : 1.0f;
        // A start time of 0 marks work not yet begun. The first step only sets the start and draws
        // the length: begun at 200 with a draw of 7, the work is taken off at the first step made
        // at 207 or later.
        if (action.type == ActionType::Working && action.startTime == 0.0f) {
            action.startTime = now;
            action.timeLimit = action.startTime + static_cast<float>(Kelvane::randomInt(5, 10));
        } else if (action.type == ActionType::Standing || now >= action.timeLimit) {
            // This destroys the element `action` refers to, so nothing below may read `action`
            // again.
            actor.actionQueue.pop_front();
        }
        if (manager->has<Sight>(entity))
            manager->getComponent<Sight>(entity).fovDirty = true;
        if (selectEntityLog(*manager, entity))
            Kelvane::getLogger("")->info("Idling: Idling for 1.0 turns. Time available {}.", available - 1.0f);
    }
    return 1;
}

// A front Cleaning action gets one attempt: once the actor's time allows it, the action leaves the
// queue whether the washing succeeded, the source was invalid or it was refused.
int CleanUp::update(float)
{
    if (choresPaused(*manager))
        return 1;
    const int player = MovementRules::player();
    const float now = WorldClock::instance().minute;
    forEachActorBackwards(*manager, [&](int cleaner, Actor& actor) {
        if (actor.actionQueue.empty() || actor.actionQueue.front().type != ActionType::Cleaning)
            return;
        // Others clean on their own time, as with any deed; only the player moves the clock.
        if (cleaner != player && now - actor.time < kCleaningMinutes)
            return;
        const int source = actor.actionQueue.front().target;
        if (!manager->has<Name>(cleaner) || source == 0 || !manager->has<LiquidSource>(source)) {
            if (selectEntityLog(*manager, cleaner))
                Kelvane::getLogger("")->warn("CleanUp: Invalid liquid source.");
        } else if (manager->getComponent<LiquidSource>(source).open) {
            // A source with its `open` flag set is refused here, while clean() uses the same flag
            // on the cleaner to find liquid that has to be washed off.
            choresLog(*manager, cleaner, "CleanUp: Can't clean up from covered");
        } else {
            clean(cleaner, source);
        }
        // The component is fetched again rather than used through `actor`, since clean() can add
        // components and post messages in between.
        if (manager->has<Actor>(cleaner) && !manager->getComponent<Actor>(cleaner).actionQueue.empty())
            manager->getComponent<Actor>(cleaner).actionQueue.pop_front();
    });
    return 1;
}

// The caller has already checked that the source has a LiquidSource and that the cleaner has a
// Name. Liquid covering the cleaner is removed first, so that happens even when the source turns
// out to be empty.
void CleanUp::clean(int cleaner, int source)
{
    const int player = MovementRules::player();
    if (manager->has<LiquidSource>(cleaner) && manager->getComponent<LiquidSource>(cleaner).open) {
        LiquidSource& covering = manager->getComponent<LiquidSource>(cleaner);
        covering.amount = 0;
        covering.changed = true;
    }
    const std::string cleanerName = ItemHelper::creatureDisplayName(*manager, cleaner);
    const std::string sourceName = ItemHelper::creatureDisplayName(*manager, source);
    LiquidSource& liquid = manager->getComponent<LiquidSource>(source);
    // An empty source ends the attempt before any effect is granted or time is spent.
    if (liquid.amount == 0) {
        if (cleaner == player)
            ItemHelper::postMessage(kSourceEmptyMessage, sourceName);
        choresLog(*manager, cleaner, "CleanUp: Cleanup performed.");
        return;
    }
    // Only a positive amount shrinks, so an endless source stays at -1. An amount of 45 drops to
    // 15 and then to 0; the last 15 still give a full wash.
    if (liquid.amount > 0)
        liquid.amount = std::max(0, liquid.amount - kCleaningUse);
    // The player's washing is always announced; another cleaner's only if it has a position that
    // passes the map's isOpenToBelow test.
    const bool seen = cleaner == player || (manager->has<Position2D>(cleaner) &&
                                            RegionMap::instance().isOpenToBelow(
                                                manager->getComponent<Position2D>(cleaner).grid()));
    if (seen) {
        ItemHelper::postMessage(kCleanedMessage, cleanerName, sourceName, cleanerName);
        MovementRules::playSound(kCleanSound);
    }
    Effects& effects = manager->getOrAddEffects(cleaner);
    addTimedEffect(kFreshEffect, effects);
    addTimedEffect(kCleanEffect, effects);
    if (manager->has<Sight>(cleaner))
        manager->getComponent<Sight>(cleaner).fovDirty = true;
    // The player pays by moving the world clock, others by moving their own time. The cost equals
    // the lag update() demands of them, so washing does not push them ahead of the clock.
    if (cleaner == player)
        WorldClock::instance().advance(kCleaningMinutes);
    else
        manager->getComponent<Actor>(cleaner).time += kCleaningMinutes;
    choresLog(*manager, cleaner, "CleanUp: Cleanup performed.");
}

// Unlike CleanUp, this does not wait for an actor's time to catch up. The action is removed only
// after the work, because fill() still reads the position from the front of the queue.
int FillContainer::update(float)
{
    if (choresPaused(*manager))
        return 1;
    forEachActorBackwards(*manager, [&](int actor, Actor& state) {
        if (state.actionQueue.empty())
            return;
        const Action& action = state.actionQueue.front();
        if (action.type != ActionType::Filling && action.type != ActionType::Clearing)
            return;
        const int target = action.target;
        if (target != 0 && manager->has<Container>(target)) {
            Container& container = manager->getComponent<Container>(target);
            if (action.type == ActionType::Filling)
                fill(actor, container, state, target);
            else
                empty(container, target);
        }
        if (!state.actionQueue.empty())
            state.actionQueue.pop_front();
    });
    return 1;
}

// Draws from the first suitable source only, even if that leaves the container partly empty.
// Filling from a second source takes another action.
void FillContainer::fill(int actor, Container& container, Actor& actorState, int containerEntity)
{
    if (container.kind != static_cast<int>(ContainerKind::Liquid) || !manager->has<LiquidSource>(containerEntity))
        return;
    const int player = MovementRules::player();
    const std::string containerName = ItemHelper::itemDisplayName(*manager, containerEntity);
    LiquidSource& content = manager->getComponent<LiquidSource>(containerEntity);
    const int freeSpace = container.capacity - content.amount;
    if (freeSpace == 0) {
        if (actor == player)
            ItemHelper::postMessage(kContainerFullMessage, containerName);
        return;
    }
    std::vector<Kelvane::GridPosition> tiles;
    const Kelvane::GridPosition target = actorState.actionQueue.front().position;
    // A position in the action limits the search to that one tile. Without one, the tiles around
    // the actor are tried in the order of the offset table; an actor without a position has no
    // tiles to try.
    if (target != Kelvane::noPosition) {
        tiles.push_back(target);
    } else if (manager->has<Position2D>(actor)) {
        const Kelvane::GridPosition at = manager->getComponent<Position2D>(actor).grid();
        for (const glm::ivec2& offset : TileDirections::eight2D)
            tiles.push_back({at.x + offset.x, at.y + offset.y, at.z});
    }
    bool filled = false;
    for (const Kelvane::GridPosition& tile : tiles) {
        for (const TileLayer& layer : RegionMap::instance().tileAt(tile)) {
            const int sourceEntity = layer.entityId;
            // The container may itself lie on a searched tile and must not be filled from its own
            // content.
            if (sourceEntity == 0 || sourceEntity == containerEntity || !manager->has<LiquidSource>(sourceEntity))
                continue;
            LiquidSource& source = manager->getComponent<LiquidSource>(sourceEntity);
            // Liquids are never mixed: a container that holds something accepts only the same
            // type, while an empty one takes over the type of the source.
            if (source.amount == 0 || (content.amount > 0 && source.liquidType != content.liquidType))
                continue;
            // Must come before the amount changes, since an amount of 0 is what shows that the old
            // type no longer counts.
            if (content.amount == 0)
                content.liquidType = source.liquidType;
            // With a capacity of 20 and 5 inside, 15 are free. A source of 40 drops to 25 and the
            // container reaches 20; a source of 10 drops to 0 and the container reaches 15. An
            // endless source fills it and stays at -1.
            if (source.amount == -1) {
                content.amount = container.capacity;
            } else if (source.amount > freeSpace) {
                source.amount -= freeSpace;
                content.amount = container.capacity;
            } else {
                content.amount += source.amount;
                source.amount = 0;
            }
            filled = true;
            break;
        }
        if (filled)
            break;
    }
    if (!filled) {
        if (actor == player)
            ItemHelper::postMessage(kNothingToFillMessage);
        return;
    }
    // Only the player's filling moves the world clock and is announced; the actor's own time moves
    // for everyone.
    if (actor == player) {
        WorldClock::instance().advance(kFillingMinutes);
        const std::string playerName =
            manager->has<Name>(player) ? manager->getComponent<Name>(player).getFullName() : std::string();
        ItemHelper::postMessage(kFilledMessage, playerName, containerName,
                                MessageDatabase::instance().getLiquidType(content.liquidType).text, content.amount,
                                container.capacity);
        MovementRules::playSound(kFillSound);
    }
    actorState.time += kFillingMinutes;
}

// Costs no time and posts its message whoever the actor is.
void FillContainer::empty(Container& container, int containerEntity)
{
    if (container.kind != static_cast<int>(ContainerKind::Liquid))
        return;
    // A liquid container that never held anything gets an empty LiquidSource here, which fill()
    // needs before it can work on it. An entity without a Name is left alone.
    if (!manager->has<LiquidSource>(containerEntity)) {
        if (!manager->has<Name>(containerEntity))
            return;
        LiquidSource none(0, 0);
        manager->addComponent(containerEntity, none);
    }
    LiquidSource& content = manager->getComponent<LiquidSource>(containerEntity);
    content.liquidType = 0;
    content.amount = 0;
    ItemHelper::postMessage(kEmptiedMessage, ItemHelper::itemDisplayName(*manager, containerEntity));
}
