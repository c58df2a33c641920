/*
 * Carries the player's throw through two phases of one queued action, told apart by whether the
 * action's path is still empty. While it is empty, the drawing pass recomputes the aim line and a
 * click fills in the path and gives the item a MoveAnimation. Once the path is set and that
 * animation is gone from the item, the update moves the item on the map, awards experience,
 * advances the clock and works out damage. The action stays at the front of the player's queue
 * until it is done or dropped, so that entry is what links the two passes.
 */
#include "systems/combat/Throw.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/map/GridShapes.h"
#include "components/Actor.h"
#include "components/Dialogue.h"
#include "components/Health.h"
#include "components/MoveAnimation.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Stamina.h"
#include "components/Weight.h"
#include "Kelvane/render/Camera2D.h"
#include "core/WorldClock.h"
#include "core/drawing/HighlightMarker.h"
#include "core/maps/RegionMap.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/combat/BaseAttack.h"
#include "systems/combat/CombatSupport.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {

constexpr int kThrowActionType = 40;
constexpr int kThrowTiredMessage = 58;
constexpr int kThrowTiredSound = 69;
constexpr int kThrowSound = 66;
constexpr std::uint32_t kLeftMouse = 1;

// Hands out the front action when it is a throw in the asked phase: `aiming` true wants an empty
// path, false a filled one. The pointer leads into the queue itself and dangles as soon as that
// entry is popped.
Action* frontThrow(Manager& manager, int player, bool aiming)
{
    auto* actor = Combat::componentOrNull<Actor>(manager, player);
    if (!actor || actor->actionQueue.empty())
        return nullptr;
    Action& front = actor->actionQueue.front();
    if (front.type != kThrowActionType || front.path.empty() != aiming)
        return nullptr;
    return &front;
}

float weightOf(Manager& manager, int item)
{
    const auto* weight = Combat::componentOrNull<Weight>(manager, item);
    return weight ? weight->weight : 1.0f;
}

} // namespace

int Throw::throwRange(int strength, float weight)
{
    // The weight is divided first and then cut to a whole number: strength 50 and weight 25 give 8
    // - 2 = 6 tiles, while strength 5 and weight 30 give 0 - 3, raised to 1.
    return std::clamp(strength / 6 - static_cast<int>(weight / 10.0f), 1, 10);
}

float Throw::throwCost(int endurance, float weight)
{
    // Endurance is taken off the weight point for point: weight 12 against endurance 5 costs 7,
    // and an endurance above the weight still costs 1.
    return std::clamp(weight - static_cast<float>(endurance), 1.0f, 20.0f);
}

float Throw::flightTime(int strength, std::size_t tiles)
{
    const float speed = 2.4f - static_cast<float>(strength) / 100.0f * 2.0f;
    // Strength 50 over 4 tiles gives a speed of 1.4 and 280 / 2 = 140 ms. The tile count is a
    // divisor, so it must not be 0; aim leaves before this call when the path is empty. From
    // strength 120 on the speed is no longer positive and the floor of 10 takes over.
    return std::max(10.0f, speed * 200.0f / (static_cast<float>(tiles) * 0.5f));
}

void Throw::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    // Without an input manager the pass still aims, but nothing counts as a click.
    const bool clicked = manager->inputManager && manager->inputManager->isKeyPressed(kLeftMouse);
    aim(RegionMap::instance().mouseTile, clicked);
    if (!aimLine.empty())
        HighlightMarker::instance().drawPath(*manager, renderer, camera.view, aimLine, false);
}

bool Throw::aim(const Kelvane::GridPosition& cursor, bool clicked)
{
    // Emptied first, so that each early return below leaves drawWorld with no stale line to draw.
    aimLine.clear();
    const int player = playerEntityId.load();
    Action* action = frontThrow(*manager, player, true);
    if (!action)
        return false;
    Actor& actor = manager->getComponent<Actor>(player);
    const int item = action->target;
    if (item == 0 || !manager->has<Name>(item)) {
        // An item that is gone ends the throw. Popping destroys the entry `action` points to,
        // hence the return right behind it.
        actor.actionQueue.pop_front();
        return false;
    }
    const float weight = weightOf(*manager, item);
    const int range = throwRange(getStrength(*manager, player), weight);
    const float cost = throwCost(getEndurance(*manager, player), weight);
    auto* stamina = Combat::componentOrNull<Stamina>(*manager, player);
    // Stamina counts the points already spent, up to maxStamina. With a maximum of 100, 95 spent
    // and a cost of 7, the 102 is too much and the throw is dropped, even before any click. A
    // player without the component throws for free.
    if (stamina && stamina->maxStamina < cost + stamina->stamina) {
        ItemHelper::postMessage(kThrowTiredMessage);
        MovementRules::playSound(kThrowTiredSound);
        actor.actionQueue.pop_front();
        return false;
    }
    const auto* at = Combat::componentOrNull<Position2D>(*manager, item);
    if (!at)
        return false;
    // The line starts at the item's own tile, not at the player's.
    const Kelvane::GridPosition from = at->grid();
    aimLine = Kelvane::linePositions(from, cursor, range);
    if (aimLine.empty() || !clicked)
        return !aimLine.empty();
    RegionMap& map = RegionMap::instance();
    Kelvane::GridPosition landing = cursor;
    // A target that is outside the map or cannot be entered moves the landing one tile back along
    // the line: with the cursor at index 3, the item lands on the tile at index 2. The cursor
    // stays the landing tile when it is not on the line or sits at index 0 or 1.
    if (!map.isInBounds(cursor) || !map.isPassable(*manager, cursor, true, true)) {
        const auto found = std::find(aimLine.begin(), aimLine.end(), cursor);
        if (found != aimLine.end() && found - aimLine.begin() >= 2)
            landing = *(found - 1);
    }
    // Filling the path is what ends the aiming phase: from now on frontThrow finds this action for
    // update and not for aim.
    action->path = Kelvane::linePositions(from, landing, range);
    action->position = landing;
    // An empty path keeps the action in its aiming phase. Sound, stamina and flight come after
    // this check, so no cost is charged for it.
    if (action->path.empty() || manager->has<MoveAnimation>(item))
        return true;
    MovementRules::playSound(kThrowSound);
    if (TileLayer* layer = map.findLayer(item, from))
        layer->animated = true;
    if (stamina)
        stamina->stamina += cost;
    MoveAnimation flight;
    flight.kind = 1;
    flight.start = from;
    flight.end = action->path.back();
    flight.duration = flightTime(getStrength(*manager, player), action->path.size());
    // This component is the signal between the passes: update holds back for as long as the item
    // carries it.
    manager->getOrAdd<MoveAnimation>(item) = flight;
    return true;
}

int Throw::update(float)
{
    const int player = playerEntityId.load();
    Action* action = frontThrow(*manager, player, false);
    if (!action || manager->has<MoveAnimation>(action->target))
        return 0;
    const int item = action->target;
    const Kelvane::GridPosition landed = action->path.back();
    const Kelvane::GridPosition aimedAt = action->position;
    RegionMap& map = RegionMap::instance();
    if (auto* position = Combat::componentOrNull<Position2D>(*manager, item)) {
        // The map is told first, while the component still holds the old tile that the move has to
        // start from.
        map.moveEntity(position->grid(), landed, item);
        position->x = landed.x;
        position->y = landed.y;
        position->z = landed.z;
    }
    SkillDatabase::instance().awardExperience(*manager, player, ExpSourceKind::Throw, Combat::kNoWeapon, "", "", 1);
    WorldClock::instance().advance(1.0f);
    if (map.isInBounds(aimedAt) && map.isBlocked(*manager, aimedAt, true, true)) {
        // An entity id of 0 means the layer belongs to no entity.
        const int hit = map.topLayerAt(aimedAt).entityId;
        if (hit != 0 && manager->has<Health>(hit)) {
            const float difference = static_cast<float>(getStrength(*manager, player) - getEndurance(*manager, hit));
            // Strength 80 against endurance 30 with a weight of 5 gives 50 / 50 * 5 = 5 damage; 40
            // against 30 with a weight of 2 gives 0.4, cut to 0. At 0 or below the target is not
            // touched and no attack is registered.
            const int damage = static_cast<int>(difference / 50.0f * weightOf(*manager, item));
            if (damage > 0)
                applyThrowHit(player, hit, damage);
        }
    }
    // Popped at the very end, which frees the queue for the next action; returning earlier would
    // leave the same throw to be finished again on the next update.
    manager->getComponent<Actor>(player).actionQueue.pop_front();
    return 1;
}

void Throw::applyThrowHit(int thrower, int target, int damage)
{
    // Only a target with an Actor can react, so other things with Health skip the attack record,
    // the waking and the dialogue entries and go straight to the damage.
    if (auto* actor = Combat::componentOrNull<Actor>(*manager, target)) {
        BaseAttack::registerAttack(*manager, thrower, target);
        BaseAttack::wakeDefender(*manager, target, *actor, thrower);
        if (auto* dialogue = Combat::componentOrNull<Dialogue>(*manager, target))
            dialogue->pending.push_back({2, thrower, {}});
        if (auto* dialogue = Combat::componentOrNull<Dialogue>(*manager, thrower))
            dialogue->pending.push_back({3, target, {}});
    }
    BaseAttack::clampAttackerTime(*manager, thrower, target);
    if (damage > 0) {
        BaseAttack::queueHitAnimation(*manager, thrower, target, damage, 0.0f);
        if (const auto* at = Combat::componentOrNull<Position2D>(*manager, target))
            addDamageNumber(damage, 0, at->grid(), 0.0f, false);
        BaseAttack::spillCorpseLiquid(*manager, target);
    }
    // The target must have Health; update checks that before calling.
    Health& health = manager->getComponent<Health>(target);
    health.current -= static_cast<float>(damage);
    int counted = damage;
    if (health.current <= 0.0f) {
        AbilityProcessor::killEntity(*manager, thrower, target, 0);
        // The part of the blow beyond the remaining health is taken off the count: 8 health and 12
        // damage leave -4, so 12 - 4 = 8 is recorded. This has to happen before the health is set
        // back to 0.
        counted += static_cast<int>(health.current);
        health.current = 0.0f;
    }
    manager->rememberDamageTaken(target, counted);
}
