#include "systems/movement/TileMovement.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Kelvane/ecs/StorageLists.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/map/PathFinding.h"
#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Background.h"
#include "components/Controlled.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/MapConnector.h"
#include "components/MoveAnimation.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "components/Water.h"
#include "components/Weight.h"
#include "core/RegionTravel.h"
#include "core/Tutorial.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "Kelvane/text/Markup.h"
#include "data/texts/ColorText.h"
#include "systems/combat/BaseAttack.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {

constexpr int kNoMapMessage = 54;
// Longer than two repeats of a held walking key.
constexpr float kBumpRepeatMs = 500.0f;
constexpr int kExhaustedMessage = 58;
constexpr int kOverloadedMessage = 598;
constexpr int kDoorOpenedMessage = 41;
constexpr int kBlockedMessage = 26;
constexpr int kDragSound = 48;
constexpr int kDoorSound = 49;
constexpr int kNoStaminaSound = 69;
constexpr int kStaminaTutorial = 10;
constexpr float kStaminaTutorialAt = 70.0f;
constexpr int kWaitsBeforeSwap = 3;
constexpr auto kBreakingStrength = static_cast<PassivePropertyKind>(19);
constexpr int kBreakingStrengthBonusValue = 19;
constexpr int kBreakingLocation = 6;
constexpr float kBreakingSelfDamage = 5.0f;
constexpr int kBreakingSound = 52;
constexpr int kBreakingMessage = 38;

void logInfo(bool logging, const char* text)
{
    if (logging)
        Kelvane::getLogger("")->info(text);
}

std::string layerName(Manager& manager, const TileLayer& layer)
{
    return EntityDatabase::instance().getName(layer, manager).getFullName();
}

// The thing's name in its minimap colour.
std::string coloredName(Manager& manager, int entity, const TileLayer& layer)
{
    const std::string definition =
        manager.has<Name>(entity) ? manager.getComponent<Name>(entity).definitionId : layer.name;
    return colorText(Kelvane::escapeMarkup(layerName(manager, layer)),
                     EntityTemplates::instance().getMinimapColor(definition).packed());
}

} // namespace

TileMovement::TileMovement(Manager& manager) : BaseMovement(manager)
{
    leaveRegionToWorldMap = [&manager](int edgeX, int edgeY) { return manager.leaveRegionToWorldMap(edgeX, edgeY); };
    changeMap = [&manager](const Kelvane::GridPosition& to) { ChangeMap(manager, to); };
}

int TileMovement::update(float elapsedMs)
{
    sinceLastBumpMs_ += elapsedMs;
    const int player = MovementRules::player();
    teleport_ = Kelvane::noPosition;
    dropGoneEntities();
    if (manager->holdFlag)
        return 1;
    // Most actors stand, work or rest: their queue is read straight from the list, and only walkers
    // and travellers go on to the movement rules.
    const Kelvane::StorageLists<const Actor> actors(manager->getStorage<Actor>());
    for (int actor : manager->view<Actor, Moveable, Sight, Position2D>()) {
        const std::deque<Action>& queue = actors.of(actor).actionQueue;
        if (queue.empty() ||
            !(queue.front().type == ActionType::Moving || queue.front().type == ActionType::Fleeing ||
              queue.front().type == ActionType::MapConnectorTravel))
            continue;
        if (moveActor(actor, player) == Outcome::StopAll)
            break;
    }
    if (teleport_ != Kelvane::noPosition && player != 0 && manager->has<Moveable>(player)) {
        manager->getComponent<Moveable>(player).setGrid(Kelvane::noPosition);
        if (changeMap)
            changeMap(teleport_);
    }
    return 1;
}

void TileMovement::dropGoneEntities()
{
    const Kelvane::EntitySparseSet& actors = manager->getStorage<Actor>();
    std::erase_if(speedCache, [&actors](const auto& entry) { return !actors.contains(entry.first); });
}

TileMovement::Outcome TileMovement::moveActor(int actor, int player)
{
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (queue.empty())
        return Outcome::Continue;
    if (actor != player && queue.front().type == ActionType::MapConnectorTravel) {
        const int connector = queue.front().target;
        if (!manager->has<MapConnector>(connector))
            return Outcome::Continue;
        const Kelvane::GridPosition to = manager->getComponent<MapConnector>(connector).target;
        // A connector whose far end was never set leads nowhere, and one the walk there stopped short
        // of is out of reach: the walker gives it up rather than leap to its far end.
        if (to == Kelvane::noPosition || !MovementRules::standsAtConnector(*manager, actor, connector)) {
            queue.pop_front();
            return Outcome::Continue;
        }
        manager->getComponent<Moveable>(actor).setGrid(to);
        queue.pop_front();
        Action move(ActionType::Moving, "Move", 0, to);
        move.path = {to};
        queue.push_front(move);
    }
    const int type = queue.front().type;
    if (type != ActionType::Moving && type != ActionType::Fleeing)
        return Outcome::Continue;
    // A creature's mind picks each tile of its flight in its own turn; a flight that came to the front
    // after that turn (the action before it ended this update) waits for the next one.
    if (type == ActionType::Fleeing && queue.front().target != 0 && manager->has<ArtificialIntelligence>(actor) &&
        manager->getComponent<Moveable>(actor).grid() == Kelvane::noPosition)
        return Outcome::Continue;

    const float available = WorldClock::instance().minute - manager->getComponent<Actor>(actor).time;
    float step = 0.0f;
    if (actor == player) {
        step = stepTime(actor);
    } else {
        const auto cached = speedCache.find(actor);
        if (cached != speedCache.end() && cached->second.first == available) {
            step = cached->second.second;
        } else {
            step = stepTime(actor);
            if (cached != speedCache.end())
                cached->second = {available, step};
            else
                speedCache.emplace(actor, std::pair{available, step});
        }
        if (available < step)
            return Outcome::Continue;
    }
    if (!manager->animationQueue.empty())
        return Outcome::StopAll;
    if (manager->has<MoveAnimation>(actor) ||
        (manager->has<AbilityUser>(actor) && manager->getComponent<AbilityUser>(actor).inUse()))
        return Outcome::Continue;

    const bool logging = selectEntityLog(*manager, actor);
    Moveable& moveable = manager->getComponent<Moveable>(actor);
    Action& front = manager->getComponent<Actor>(actor).actionQueue.front();
    if (moveable.grid() == Kelvane::noPosition && front.type == ActionType::Moving) {
        if (front.path.empty()) {
            logInfo(logging, "TileMovement: No path in move action, popping.");
            manager->getComponent<Actor>(actor).actionQueue.pop_front();
            return Outcome::Continue;
        }
        if (actor == player)
            repathToMeleeTarget(actor);
        MovementRules::walkFromHere(*manager, actor, manager->getComponent<Actor>(actor).actionQueue.front());
        const std::vector<Kelvane::GridPosition>& path = manager->getComponent<Actor>(actor).actionQueue.front().path;
        if (path.empty()) {
            manager->getComponent<Actor>(actor).actionQueue.pop_front();
            return Outcome::Continue;
        }
        moveable.setGrid(path.back());
    }
    if (logging)
        Kelvane::getLogger("")->info("TileMovement: Processing movement, time available {}, movement speed {}",
                                     available, step);
    Sight& sight = manager->getComponent<Sight>(actor);
    if (sight.turnDirection != 0 && !sight.keepFacing) {
        if (logging)
            Kelvane::getLogger("")->info("TileMovement: Entity {} didn't finish rotating, skipping movement", actor);
        return Outcome::Continue;
    }
    if (checkStepDistance(actor))
        return Outcome::Continue;
    if (!checkStamina(actor, stepStaminaCost(actor))) {
        logInfo(logging, "TileMovement: Not enough stamina to move");
        // A step given up keeps no facing: turning skips a walker that keeps it, so a turn asked for
        // next would wait on the step for ever.
        if (manager->getComponent<Moveable>(actor).grid() == Kelvane::noPosition)
            sight.keepFacing = false;
        return Outcome::Continue;
    }
    if (actor == player && manager->has<Equipment>(actor)) {
        const float capacity = ItemHelper::carryCapacity(*manager, actor, getCarryAttribute(*manager, actor));
        if (manager->getComponent<Equipment>(actor).carriedWeight > capacity) {
            sight.keepFacing = false;
            manager->getComponent<Actor>(actor).actionQueue.clear();
            ItemHelper::postMessage(kOverloadedMessage);
            return Outcome::Continue;
        }
    }
    sight.keepFacing = false;
    bool accepted = false;
    try {
        accepted = canMoveTo(actor, step, manager->getComponent<Moveable>(actor));
    } catch (const std::exception& error) {
        Kelvane::getLogger("")->warn("Exception during movement: {}", error.what());
        accepted = false;
    }
    if (manager->getComponent<Moveable>(actor).grid() == Kelvane::noPosition) {
        std::deque<Action>& actions = manager->getComponent<Actor>(actor).actionQueue;
        const Kelvane::GridPosition at = manager->getComponent<Position2D>(actor).grid();
        Kelvane::getLogger("errors.log")
            ->error("TileMovement: Invalid moveTo position after canMoveTo for entity {} at {},{},{} doing {} ({} "
                    "actions), cleared actions",
                    actor, at.x, at.y, at.z, actions.empty() ? -1 : actions.front().type, actions.size());
        actions.clear();
        return Outcome::Continue;
    }
    if (!accepted) {
        refuseStep(actor);
        return Outcome::Continue;
    }
    return makeStep(actor, player, step);
}

float TileMovement::stepTime(int actor)
{
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(actor).grid();
    const EntityDatabase& database = EntityDatabase::instance();
    float penalty = 0.0f;
    bool inWater = false;
    for (const TileLayer& layer : RegionMap::instance().tileAt(at)) {
        penalty = std::max(penalty, database.getBackground(layer, *manager).movementPenalty);
        if (layer.entityId != 0 && manager->has<Water>(layer.entityId))
            inWater = true;
    }
    if (penalty > 0.0f) {
        float relief = 0.0f;
        for (const Passive& passive : SkillDatabase::instance().collectPassivesWithEffect(
                 *manager, actor, PassivePropertyKind::MovementPenalty, 9)) {
            for (const PassiveProperty& property : passive.properties) {
                if (property.kind == PassivePropertyKind::MovementPenalty)
                    relief += property.value.asFloat();
            }
        }
        penalty *= 1.0f - std::min(1.0f, relief);
    }
    // Swimming speed is the derived statistics' own concern; the water only matters there.
    (void)inWater;
    return getMovementSpeed(*manager, actor) + penalty;
}

float TileMovement::stepStaminaCost(int actor)
{
    float drag = 0.0f;
    if (manager->has<Humanoid>(actor)) {
        const int dragged = manager->getComponent<Humanoid>(actor).dragged;
        if (dragged != 0 && manager->has<Weight>(dragged)) {
            // Strength below 2 pulls as if it were 2, never dividing by nothing.
            const int pull = std::max(1, getStrength(*manager, actor) / 2);
            drag = manager->getComponent<Weight>(dragged).weight / static_cast<float>(pull);
            MovementRules::playSound(kDragSound);
        }
    }
    float cost = 5.0f / static_cast<float>(std::max(1, getEndurance(*manager, actor))) + drag;
    const Passive& passive = SkillDatabase::instance().findPassiveWithEffect(
        *manager, actor, PassivePropertyKind::MovementStamina, 9);
    for (const PassiveProperty& property : passive.properties) {
        if (property.kind == PassivePropertyKind::MovementStamina)
            cost += cost * property.value.asFloat();
    }
    return cost;
}

bool TileMovement::checkStamina(int actor, float cost)
{
    if (!manager->has<Stamina>(actor))
        return true;
    const Stamina& stamina = manager->getComponent<Stamina>(actor);
    if (stamina.stamina + cost <= stamina.maxStamina)
        return true;
    Actor& state = manager->getComponent<Actor>(actor);
    Moveable& moveable = manager->getComponent<Moveable>(actor);
    if (actor != MovementRules::player()) {
        if (debugLogging())
            Kelvane::getLogger("")->info("TileMovement: Entity {} has no stamina to move: {} / {}, fatigue: {} / {}",
                                         actor, stamina.stamina, stamina.maxStamina, stamina.fatigue,
                                         stamina.maxFatigue);
        state.actionQueue.clear();
        moveable.setGrid(Kelvane::noPosition);
    } else if (stamina.stamina <= stamina.fatigue) {
        ItemHelper::postMessage(kExhaustedMessage);
        MovementRules::playSound(kNoStaminaSound);
        if (!state.actionQueue.empty() && state.actionQueue.front().type == ActionType::Moving)
            state.actionQueue.pop_front();
        moveable.setGrid(Kelvane::noPosition);
    } else {
        state.actionQueue.emplace_front(ActionType::Resting, "Rest");
    }
    return false;
}

void TileMovement::spendStamina(int actor, float cost)
{
    if (!manager->has<Stamina>(actor))
        return;
    Stamina& stamina = manager->getComponent<Stamina>(actor);
    stamina.stamina += cost;
    if (actor == MovementRules::player() && stamina.stamina > kStaminaTutorialAt)
        Tutorial::instance().activateSubject(kStaminaTutorial, false);
}

bool TileMovement::checkStepDistance(int actor)
{
    Moveable& moveable = manager->getComponent<Moveable>(actor);
    const Kelvane::GridPosition to = moveable.grid();
    if (to == Kelvane::noPosition)
        return false;
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(actor).grid();
    const int d = std::max(std::abs(to.x - at.x), std::abs(to.y - at.y));
    if (d == 1 || (d == 0 && to.z != at.z))
        return false;
    const bool logging = debugLogging();
    if (d >= 2)
        Kelvane::getLogger("errors.log")->error("TileMovement: Entity {} is moving too far: {},{},{} => {},{},{}", actor,
                                            at.x, at.y, at.z, to.x, to.y, to.z);
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (!queue.empty() && queue.front().type == ActionType::Moving) {
        if (d != 0 || queue.front().path.size() < 2) {
            queue.clear();
            logInfo(logging, "TileMovement: Actions cleared");
        } else {
            queue.front().path.pop_back();
            logInfo(logging, "TileMovement: Distance 0, popped path tile.");
        }
    }
    moveable.setGrid(Kelvane::noPosition);
    return true;
}

bool TileMovement::canMoveTo(int actor, float step, Moveable& moveable)
{
    RegionMap& map = RegionMap::instance();
    const int player = MovementRules::player();
    const bool logging = debugLogging();
    for (int detours = 0;; ++detours) {
        const Kelvane::GridPosition target = moveable.grid();
        const LayerStack& stack = map.tileAt(target);
        if (stack.empty()) {
            if (actor == player)
                ItemHelper::postMessage(kNoMapMessage);
            if (logging)
                Kelvane::getLogger("")->info("TileMovement: No map or tiles at position {},{},{}", target.x, target.y,
                                             target.z);
            return false;
        }
        auto deciding = std::find_if(stack.rbegin(), stack.rend(), [](const TileLayer& l) { return l.blocksMovement; });
        const TileLayer layer = deciding == stack.rend() ? stack.back() : *deciding;
        const int entity = layer.entityId;
        // The walker's own layer left behind on the tile ahead would have it bump and swap with itself.
        if (entity == actor) {
            const Kelvane::GridPosition at = manager->getComponent<Position2D>(actor).grid();
            Kelvane::getLogger("errors.log")
                ->error("TileMovement: Entity {} standing at {},{},{} left a layer at {},{},{}; removed it", actor,
                        at.x, at.y, at.z, target.x, target.y, target.z);
            map.removeEntityAt(actor, target);
            if (detours < 1)
                continue;
            return false;
        }
        if (entity == 0 && !layer.blocksMovement) {
            spendStamina(actor, stepStaminaCost(actor));
            if (logging)
                Kelvane::getLogger("")->info("TileMovement: Move successful to {},{},{}", target.x, target.y, target.z);
            return true;
        }
        // A door held open stays solid in its layer only while it is closed.
        const bool blocking =
            layer.blocksMovement && !(manager->has<Openable>(entity) && manager->getComponent<Openable>(entity).open);
        if (!blocking) {
            spendStamina(actor, stepStaminaCost(actor));
            if (manager->has<ArtificialIntelligence>(actor))
                manager->getComponent<ArtificialIntelligence>(actor).bumpCount = 0;
            return true;
        }
        if (manager->has<Openable>(entity)) {
            manager->getComponent<Openable>(entity).toggleRequested = true;
            if (logging)
                Kelvane::getLogger("")->info("TileMovement: Opening entity [{}] {}", entity, layerName(*manager, layer));
            if (layer.visible)
                MovementRules::playSound(kDoorSound);
            if (actor == player) {
                ItemHelper::postMessage(kDoorOpenedMessage, manager->getComponent<Name>(actor).getFullName(),
                                        coloredName(*manager, entity, layer));
                manager->getComponent<Sight>(actor).fovDirty = true;
                WorldClock::instance().advance(1.0f);
            }
            return false;
        }
        if (manager->has<Health>(entity) && manager->has<Actor>(entity)) {
            if (logging)
                Kelvane::getLogger("")->info("TileMovement: Bumped into health target [{}] {}", entity,
                                             layerName(*manager, layer));
            const Kelvane::GridPosition before = moveable.grid();
            const bool result = bump(actor, entity, target, step);
            // A detour set a new next tile: judge that one.
            if (!result && moveable.grid() != before && moveable.grid() != Kelvane::noPosition && detours < 1)
                continue;
            return result;
        }
        // Too weak to break it, a walker is stopped and told so, as at any other blocker: a refusal
        // that said nothing left a press into an idol or a crate looking lost.
        if (!breakAt(actor, entity, layer, step))
            collide(actor, entity);
        return false;
    }
}

bool TileMovement::bump(int actor, int creature, const Kelvane::GridPosition& target, float)
{
    if (!manager->has<ArtificialIntelligence>(actor))
        return bumpAsPlayer(actor, creature);
    const bool logging = debugLogging();
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (isHostileTo(*manager, actor, creature)) {
        queue.pop_front();
        queueMeleeAction(actor, creature);
        return false;
    }
    if (creature == MovementRules::player() || !manager->has<Moveable>(creature))
        return false;
    const std::deque<Action>& theirs = manager->getComponent<Actor>(creature).actionQueue;
    const bool busy = !theirs.empty() && (theirs.front().type == ActionType::Moving ||
                                          theirs.front().type == ActionType::Fleeing ||
                                          theirs.back().type == ActionType::MeleeAttacking ||
                                          theirs.back().type == ActionType::Shooting ||
                                          theirs.back().type == ActionType::UseAbility);
    const Action& front = queue.front();
    if (busy || (!front.path.empty() && front.path.front() == target))
        return waitOrSwap(actor, creature);

    const Kelvane::GridPosition at = manager->getComponent<Position2D>(actor).grid();
    const std::vector<Kelvane::GridPosition> path = RegionMap::instance().findPath(
        *manager, at, front.position, 10 * static_cast<int>(std::max<std::size_t>(1, front.path.size())), true, true,
        octileDistance, false);
    logInfo(logging, "TileMovement: Calculated path.");
    if (path.empty())
        return waitOrSwap(actor, creature);
    if (path.front() == front.position && path.back() != target) {
        queue.front().path = path;
        manager->getComponent<Moveable>(actor).setGrid(path.back());
        logInfo(logging, "TileMovement: Recalculated path to move around entity in the previous path.");
        return false;
    }
    manager->getComponent<ArtificialIntelligence>(actor).bumpCount = 0;
    swapWithBlocker(actor, creature);
    spendStamina(actor, stepStaminaCost(actor));
    return true;
}

bool TileMovement::bumpAsPlayer(int actor, int creature)
{
    const int player = MovementRules::player();
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (manager->has<ArtificialIntelligence>(creature) && manager->has<Moveable>(creature)) {
        if (manager->has<Controlled>(creature) && manager->getComponent<Controlled>(creature).controller == actor) {
            swapWithBlocker(actor, creature);
            spendStamina(actor, stepStaminaCost(actor));
            return true;
        }
        if (actor == player && queue.back().type == ActionType::MeleeAttacking && queue.back().target == creature) {
            queue.pop_front();
            if (debugLogging())
                Kelvane::getLogger("")->info("TileMovement: Attacking target [{}] {}", creature,
                                             manager->getComponent<Name>(creature).getFullName());
            return false;
        }
        const ArtificialIntelligence& mind = manager->getComponent<ArtificialIntelligence>(creature);
        // A creature that sees the player as its enemy is fought, not shoved aside, also before it
        // has been struck.
        if (actor == player && !mind.countsAsEnemy(player) && mind.target != player) {
            swapWithBlocker(actor, creature);
            spendStamina(actor, stepStaminaCost(actor));
            if (manager->has<Sight>(actor))
                manager->getComponent<Sight>(actor).fovDirty = true;
            return true;
        }
    }
    queue.pop_front();
    queueMeleeAction(actor, creature);
    return false;
}

bool TileMovement::waitOrSwap(int actor, int creature)
{
    ArtificialIntelligence& mind = manager->getComponent<ArtificialIntelligence>(actor);
    if (mind.bumpCount < kWaitsBeforeSwap) {
        ++mind.bumpCount;
        manager->getComponent<Actor>(actor).actionQueue.emplace_front(ActionType::Standing, "Idle");
        if (debugLogging())
            Kelvane::getLogger("")->info("TileMovement: Didn't do anything to [{}] {}, inserted idle action", creature,
                                         manager->getComponent<Name>(creature).getFullName());
        return false;
    }
    mind.bumpCount = 0;
    swapWithBlocker(actor, creature);
    spendStamina(actor, stepStaminaCost(actor));
    const int player = MovementRules::player();
    if (player != 0 && manager->has<Sight>(player))
        manager->getComponent<Sight>(player).fovDirty = true;
    return true;
}

void TileMovement::swapWithBlocker(int actor, int creature)
{
    RegionMap& map = RegionMap::instance();
    const Kelvane::GridPosition to = manager->getComponent<Position2D>(actor).grid();
    const Kelvane::GridPosition from = manager->getComponent<Position2D>(creature).grid();
    startMoveAnimation(creature, to, map.findLayer(creature, from), kStep, 1.0f);
    map.moveEntity(from, to, creature);
    Position2D& position = manager->getComponent<Position2D>(creature);
    position.x = to.x, position.y = to.y, position.z = to.z;
    if (manager->has<Moveable>(creature))
        manager->getComponent<Moveable>(creature).setGrid(Kelvane::noPosition);
    manager->getComponent<Actor>(creature).actionQueue.clear();
    if (selectEntityLog(*manager, creature))
        Kelvane::getLogger("")->info("TileMovement: Entity [{}] {} was moved, clearing path, actions and moving to {},{},{}",
                                     creature, manager->getComponent<Name>(creature).getFullName(), to.x, to.y, to.z);
    selectEntityLog(*manager, actor);
}

void TileMovement::queueMeleeAction(int actor, int creature)
{
    manager->getComponent<Actor>(actor).actionQueue.emplace_back(ActionType::MeleeAttacking, "Melee", creature);
    if (debugLogging())
        Kelvane::getLogger("")->info("TileMovement: Attacking target [{}] {}", creature,
                                     manager->has<Name>(creature) ? manager->getComponent<Name>(creature).getFullName()
                                                                  : std::string());
}

void TileMovement::collide(int actor, int blocker)
{
    const Kelvane::GridPosition target = manager->getComponent<Moveable>(actor).grid();
    const LayerStack& stack = RegionMap::instance().tileAt(target);
    auto deciding = std::find_if(stack.rbegin(), stack.rend(), [](const TileLayer& l) { return l.blocksMovement; });
    const TileLayer layer = deciding == stack.rend() ? stack.back() : *deciding;
    if (actor == MovementRules::player()) {
        // A held key asks for the same step again at every repeat, and one more may follow its release:
        // that is one attempt, told once. A new press, or the same bump a moment later, is told again,
        // and so is one whose refusal takes more than that step with it (a rest asked for meanwhile).
        Player* keys = manager->has<Player>(actor) ? &manager->getComponent<Player>(actor) : nullptr;
        const bool again = blocker == lastBumpBlocker_ && target == lastBumpTarget_ &&
                           sinceLastBumpMs_ < kBumpRepeatMs && !(keys && keys->walkPressed) &&
                           manager->getComponent<Actor>(actor).actionQueue.size() <= 1;
        lastBumpBlocker_ = blocker;
        lastBumpTarget_ = target;
        sinceLastBumpMs_ = 0.0f;
        if (keys)
            keys->walkPressed = false;
        if (!again)
            ItemHelper::postMessage(kBlockedMessage, coloredName(*manager, blocker, layer));
        return;
    }
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (!queue.empty())
        queue.pop_front();
    if (debugLogging())
        Kelvane::getLogger("")->info("TileMovement: Collided with, can't move there [{}] {}", blocker,
                                     layerName(*manager, layer));
}

bool TileMovement::breakAt(int actor, int object, const TileLayer& layer, float step)
{
    if (!manager->has<Health>(object) || !manager->has<Humanoid>(actor) ||
        manager->getComponent<Humanoid>(actor).race.empty())
        return false;
    const Humanoid& humanoid = manager->getComponent<Humanoid>(actor);
    const Race& race = CharacterDatabase::instance().getRaceById(humanoid.race);
    int strength = race.findPassiveProperty(kBreakingStrength).value.asInt();
    if (humanoid.value1 == kBreakingStrengthBonusValue)
        strength += 50;
    if (strength <= 0)
        return false;
    const int hit = strength + getEndurance(*manager, actor);
    manager->getOrAddEffects(object);
    const int damage =
        BaseAttack::damageAfterArmor(*manager, object, kBreakingLocation, {0}, hit, hit, actor, Combat::defaultWeapon().weaponType);
    spendStamina(actor, stepStaminaCost(actor));
    const int player = MovementRules::player();
    if (actor == player)
        manager->getComponent<Sight>(actor).fovDirty = true;
    if (manager->has<Health>(actor)) {
        Health& own = manager->getComponent<Health>(actor);
        own.current = std::min(own.current - kBreakingSelfDamage, own.maximum);
        if (own.current <= 0.0f) {
            own.current = 0.0f;
            manager->deathCandidates.insert(actor);
            return true;
        }
    }
    Health& health = manager->getComponent<Health>(object);
    health.current = std::clamp(health.current - static_cast<float>(damage), 0.0f, health.maximum);
    MovementRules::playSound(kBreakingSound);
    if (actor == player)
        WorldClock::instance().advance(step);
    if (health.current <= 0.0f)
        manager->deathCandidates.insert(object);
    ItemHelper::postMessage(kBreakingMessage, manager->getComponent<Name>(actor).getFullName(), layerName(*manager, layer),
                            damage, static_cast<int>(kBreakingSelfDamage));
    return true;
}

void TileMovement::repathToMeleeTarget(int actor)
{
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (queue.front().type != ActionType::Moving || queue.back().type != ActionType::MeleeAttacking)
        return;
    const int target = queue.back().target;
    if (!manager->has<Actor>(target) || !manager->has<Position2D>(target))
        return;
    queue.front().path = RegionMap::instance().findPath(*manager, manager->getComponent<Position2D>(actor).grid(),
                                                        manager->getComponent<Position2D>(target).grid(), 10000,
                                                        false, true, octileDistance, true);
}

void TileMovement::refuseStep(int actor)
{
    Moveable& moveable = manager->getComponent<Moveable>(actor);
    const Kelvane::GridPosition target = moveable.grid();
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(actor).grid();
    startMoveAnimation(actor, target, RegionMap::instance().findLayer(actor, at), kBump, 1.0f);
    const bool logging = debugLogging();
    if (logging)
        Kelvane::getLogger("")->info("TileMovement: Entity {} can't move to {},{},{}", actor, target.x, target.y,
                                     target.z);
    moveable.setGrid(Kelvane::noPosition);
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (queue.empty())
        return;
    if (queue.front().type == ActionType::MapConnectorTravel) {
        queue.pop_front();
        if (queue.empty())
            return;
    }
    Action& front = queue.front();
    if (front.type == ActionType::Standing) {
        logInfo(logging, "TileMovement: Idling.");
        return;
    }
    if (queue.back().type != ActionType::MeleeAttacking) {
        if (!manager->has<Party>(actor) || front.path.empty()) {
            queue.clear();
            logInfo(logging, "TileMovement: Path is invalid, clearing actions.");
            return;
        }
        const Kelvane::GridPosition destination = front.path.front();
        std::vector<Kelvane::GridPosition> path =
            RegionMap::instance().findPath(*manager, at, destination, 10000, true, true, octileDistance, true);
        if (!path.empty() && path.front() == destination) {
            front.path = std::move(path);
            logInfo(logging, "TileMovement: Recalculated path for party member");
        } else {
            queue.clear();
            logInfo(logging, "TileMovement: Path is invalid, clearing actions.");
        }
        return;
    }
    if (front.type == ActionType::Moving) {
        queue.pop_front();
        logInfo(logging, "TileMovement: Path is invalid, but attack is scheduled, so popping move only.");
    }
}

TileMovement::Outcome TileMovement::makeStep(int actor, int player, float step)
{
    RegionMap& map = RegionMap::instance();
    const bool logging = debugLogging();
    manager->getComponent<Sight>(actor).fovDirty = true;
    if (actor == player)
        WorldClock::instance().advance(step);
    manager->getComponent<Actor>(actor).time += step;
    const Kelvane::GridPosition from = manager->getComponent<Position2D>(actor).grid();
    const Kelvane::GridPosition to = manager->getComponent<Moveable>(actor).grid();
    if (manager->has<Effects>(actor) &&
        manager->getComponent<Effects>(actor).hasEffectKind(EffectKind::Immobilize, WorldClock::instance().minute)) {
        manager->getComponent<Actor>(actor).actionQueue.clear();
        manager->getComponent<Moveable>(actor).setGrid(Kelvane::noPosition);
        logInfo(logging, "TileMovement: Entity immobilized");
        return Outcome::Continue;
    }
    makeStepNoise(to, actor);
    alarmOwners(to, actor);
    if (actor == player)
        collectOwnAmmunition(actor, to);
    const Kelvane::GridPosition teleport = triggerOnEnter(actor, to);
    if (actor == player && teleport != Kelvane::noPosition)
        teleport_ = teleport;
    pullDraggedEntity(actor, from);
    TileLayer* layer = map.findLayer(actor, from);
    startMoveAnimation(actor, to, layer, kStep, step);
    if (layer != nullptr) {
        map.moveEntity(from, to, actor);
    } else {
        Kelvane::getLogger("errors.log")->error("TileMovement: TILE MISSING");
        restoreLostLayer(actor, from, to);
    }
    Position2D& position = manager->getComponent<Position2D>(actor);
    position.x = to.x, position.y = to.y, position.z = to.z;
    if (logging)
        Kelvane::getLogger("")->info("TileMovement: Entity {} moved to: {},{},{}", actor, to.x, to.y, to.z);
    discoverSpecialLocation(actor, to);
    applyDamageAppliers(actor, to);
    announceDestinationBuilding(actor, to);
    triggerSummonOnMove(actor, from);
    manager->getComponent<Moveable>(actor).setGrid(Kelvane::noPosition);
    // Only the tile just entered leaves the path: a step decided before the path was made is not on it,
    // and dropping the path's first tile for it would send the walker two tiles at once.
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (!queue.empty() && !queue.front().path.empty() && queue.front().path.back() == to)
        queue.front().path.pop_back();
    if (actor != player)
        return Outcome::Continue;
    const LocalMap* level = map.levelAt(to.z);
    if (level != nullptr && (to.x == 0 || to.y == 0 || to.x == level->width() - 1 || to.y == level->height() - 1)) {
        if (leaveRegionToWorldMap)
            leaveRegionToWorldMap(to.x, to.y);
        return Outcome::StopAll;
    }
    checkOldAgeDeath(actor);
    return Outcome::Continue;
}

void TileMovement::restoreLostLayer(int actor, const Kelvane::GridPosition& from, const Kelvane::GridPosition& to)
{
    Kelvane::getLogger("errors.log")->error("Entity {} lost its local tile at position {},{},{} moving to {},{},{}", actor,
                                        from.x, from.y, from.z, to.x, to.y, to.z);
    RegionMap& map = RegionMap::instance();
    map.removeEntityEverywhere(actor);
    map.pushLayer(makeTileEntry(*manager, actor), to);
}
