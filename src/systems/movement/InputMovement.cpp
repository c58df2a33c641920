/*
 * Turns key presses into actions on the player's Actor queue and a target tile in Moveable; it
 * never changes the position itself. Each input() call first keeps a press made while repeatDelay
 * runs, then tries the facing-relative keys, the compass keys and pending connector travel in that
 * order, and last lets fear cancel the outcome. A handler that steps sets repeatDelay, which
 * update() counts down and which makes the next handler pass, so the keys give at most one step a
 * frame. A kept press sits in kept_ and reads as a held key through isDown().
 */
#include "systems/movement/InputMovement.h"

#include <algorithm>
#include <array>

#include "Kelvane/map/TileDirections.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Effects.h"
#include "components/MapConnector.h"
#include "components/Moveable.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {

// Set after a step, and after a turn by compass key, so a held key asks for at most five steps a
// second (1000 / 200).
constexpr float kRepeatMs = 200.0f;
constexpr int kAfraidMessage = 301;
// Starting value of the nearest-enemy search; coming back unchanged it means that no enemy was
// found, so real distances have to stay below it.
constexpr int kNoEnemy = 9999;

enum : GameplayKey {
    kMoveForward = 1,
    kMoveBackward = 2,
    kMoveLeft = 3,
    kMoveRight = 4,
    kRotateLeft = 5,
    kRotateRight = 6,
    kWithoutRotation = 63,
};

// Move North, Northeast, ... Northwest in the order the keys are read, with their offsets.
constexpr std::array<std::pair<GameplayKey, glm::ivec2>, 8> kDirectionKeys{{
    {57, {0, 1}},
    {58, {1, 1}},
    {59, {1, 0}},
    {60, {1, -1}},
    {61, {0, -1}},
    {62, {-1, -1}},
    {55, {-1, 0}},
    {56, {-1, 1}},
}};

// MapConnectorTravel has to be accepted here: input() would otherwise return before
// handleMapConnector could finish a travel left pending from an earlier frame.
bool takesMovementInput(int state)
{
    return state == PlayerState::Normal || state == PlayerState::BuildingMenu ||
           state == PlayerState::MapConnectorTravel;
}

} // namespace

int InputMovement::update(float elapsedMs)
{
    // May end a little below zero, which is why the handlers test for zero or less and not for
    // exactly zero.
    if (repeatDelay > 0.0f)
        repeatDelay -= elapsedMs;
    return 1;
}

void InputMovement::input()
{
    const int player = MovementRules::player();
    if (player == 0 || !manager->has<Player>(player) || !manager->has<Actor>(player) ||
        !takesMovementInput(manager->getComponent<Player>(player).state) || manager->inputManager == nullptr ||
        !manager->has<Sight>(player) || !manager->has<Moveable>(player) || !manager->has<Position2D>(player)) {
        // A press kept from the delay is dropped here, so it can't walk the player once input is
        // taken again.
        kept_ = 0;
        return;
    }
    // A press made during a step is taken after it, once; until then the keys below see nothing to do.
    const bool delayOver = repeatDelay <= 0.0f;
    // Runs before the handlers but after delayOver is read. A handler starts the delay anew, so
    // reading it afterwards would leave a used press in kept_ and make the same step twice.
    keepPressDuringDelay();
    if (pressedWalkingKey() != 0)
        manager->getComponent<Player>(player).walkPressed = true;
    // The compass keys walk as the key map names them in either style; the facing style adds its own.
    if (GlobalSettings::instance().movementStyle != 1)
        handleRelativeKeys(player);
    handleDirectionKeys(player);
    if (delayOver)
        kept_ = 0;
    handleMapConnector(player);
    // Must come last, since it judges the target the handlers have just put into Moveable. A
    // refused step loses both its target and its queued action.
    if (isFearBlocked(player)) {
        manager->getComponent<Moveable>(player).setGrid(Kelvane::noPosition);
        manager->getComponent<Actor>(player).actionQueue.clear();
        ItemHelper::postMessage(kAfraidMessage);
    }
}

// The walking key pressed this frame, the compass keys' last; 0 when none.
GameplayKey InputMovement::pressedWalkingKey()
{
    KeyBindings& keys = bindings ? *bindings : KeyBindings::instance();
    Kelvane::InputManager& input = *manager->inputManager;
    GameplayKey pressed = 0;
    if (GlobalSettings::instance().movementStyle != 1)
        for (const GameplayKey id : {kMoveForward, kMoveBackward, kMoveLeft, kMoveRight})
            if (keys.isPressed(id, input, true))
                pressed = id;
    for (const auto& [id, offset] : kDirectionKeys)
        if (keys.isPressed(id, input, true))
            pressed = id;
    return pressed;
}

void InputMovement::keepPressDuringDelay()
{
    if (repeatDelay <= 0.0f)
        return;
    // A later press replaces an earlier one: forward at 50 ms and left at 120 ms into the delay
    // leave only left waiting. A frame without a press keeps what is there.
    if (const GameplayKey pressed = pressedWalkingKey(); pressed != 0)
        kept_ = pressed;
}

bool InputMovement::isDown(GameplayKey id) const
{
    const KeyBindings& keys = bindings ? *bindings : KeyBindings::instance();
    return kept_ == id || keys.isHeld(id, *manager->inputManager);
}

void InputMovement::clearHighlight(int player)
{
    Player& state = manager->getComponent<Player>(player);
    // The target position is wiped only together with a highlight; without one it is left as it
    // was.
    if (state.highlightedEntity != 0) {
        state.highlightedEntity = 0;
        state.targetPosition = Kelvane::noPosition;
    }
}

void InputMovement::handleRelativeKeys(int player)
{
    KeyBindings& keys = bindings ? *bindings : KeyBindings::instance();
    Kelvane::InputManager& input = *manager->inputManager;
    Sight& sight = manager->getComponent<Sight>(player);
    // With both turn keys pressed in one frame, right wins. Turning is handled above the delay
    // check, so it also works while a step's delay still runs.
    const bool right = keys.isPressed(kRotateRight, input, true);
    const bool left = !right && keys.isPressed(kRotateLeft, input, true);
    if (right || left) {
        sight.turnDirection = left ? -1 : 1;
        std::deque<Action>& queue = manager->getComponent<Actor>(player).actionQueue;
        queue.clear();
        queue.emplace_back(ActionType::Rotating, "Rotate", 0, Kelvane::noPosition);
        clearHighlight(player);
        // Walking resumes with the next movement key, not one pressed before the turn.
        kept_ = 0;
    }
    if (repeatDelay > 0.0f)
        return;
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(player).grid();
    // Level 0 in the offset keeps the step on the player's own level when it is added to or taken
    // from the position.
    const Kelvane::GridPosition facing{sight.facing.x, sight.facing.y, 0};
    if (isDown(kMoveForward)) {
        queueStep(player, at + facing, false);
    } else if (isDown(kMoveBackward)) {
        queueStep(player, at - facing, false);
    } else if (isDown(kMoveLeft) || isDown(kMoveRight)) {
        const auto& ring = TileDirections::eight2D;
        // A facing that is not on the ring makes find return the end, which gives index 8 and
        // fails the test below.
        const auto index = static_cast<int>(std::find(ring.begin(), ring.end(), sight.facing) - ring.begin());
        // Facing nowhere on the ring, the step goes where the last one was meant to.
        Kelvane::GridPosition target = manager->getComponent<Moveable>(player).grid();
        if (index < 8) {
            // Sideways is two places along the ring. Adding 8 before the remainder keeps the index
            // from going negative: index 1 to the left gives -1, then 7; index 7 to the right
            // gives 9, then 17, then 1.
            const int side = isDown(kMoveLeft) ? index - 2 : index + 2;
            const glm::ivec2 offset = ring[static_cast<std::size_t>((side + 8) % 8)];
            target = at + Kelvane::GridPosition{offset.x, offset.y, 0};
        }
        queueStep(player, target, true);
    }
}

// Replaces whatever was queued with a single step whose path is just the target tile. keepFacing
// is set because these keys walk relative to the facing, backwards and sideways included.
void InputMovement::queueStep(int player, const Kelvane::GridPosition& target, bool sideStep)
{
    manager->getComponent<Moveable>(player).setGrid(target);
    manager->getComponent<Sight>(player).keepFacing = true;
    repeatDelay = kRepeatMs;
    Player& state = manager->getComponent<Player>(player);
    // A step also ends a pending MapConnectorTravel, and handleMapConnector, running later in the
    // frame, then finds nothing to do. The building menu stays open while walking.
    if (state.state != PlayerState::BuildingMenu)
        state.state = PlayerState::Normal;
    std::deque<Action>& queue = manager->getComponent<Actor>(player).actionQueue;
    queue.clear();
    Action move(ActionType::Moving, "Move", 0, target);
    move.path = {target};
    queue.push_back(move);
    state.targetPosition = Kelvane::noPosition;
    if (sideStep)
        clearHighlight(player);
}

void InputMovement::handleDirectionKeys(int player)
{
    if (repeatDelay > 0.0f)
        return;
    KeyBindings& keys = bindings ? *bindings : KeyBindings::instance();
    const Kelvane::InputManager& input = *manager->inputManager;
    // The first match in table order wins, so with keys 57 and 59 both down the offset is {0, 1}.
    const auto held = std::find_if(kDirectionKeys.begin(), kDirectionKeys.end(),
                                   [&](const auto& key) { return isDown(key.first); });
    if (held == kDirectionKeys.end())
        return;
    const glm::ivec2 offset = held->second;
    const bool straight = keys.isHeld(kWithoutRotation, input);
    Sight& sight = manager->getComponent<Sight>(player);
    if (!straight)
        sight.turnBeforeMove = true;
    std::deque<Action>& queue = manager->getComponent<Actor>(player).actionQueue;
    queue.clear();
    const Kelvane::GridPosition target =
        manager->getComponent<Position2D>(player).grid() + Kelvane::GridPosition{offset.x, offset.y, 0};
    // A step is taken only when the wanted facing already matches the key, or when
    // kWithoutRotation is held. With desiredFacing {0, 1}, key 59 ({1, 0}) queues a turn towards
    // the tile at x + 1; it steps there once desiredFacing is {1, 0}.
    if (straight || offset == sight.desiredFacing) {
        manager->getComponent<Moveable>(player).setGrid(target);
        Action move(ActionType::Moving, "Move", 0, target);
        move.path = {target};
        queue.push_back(move);
    } else {
        queue.emplace_back(ActionType::Rotating, "Rotate", 0, target);
    }
    repeatDelay = kRepeatMs;
    Player& state = manager->getComponent<Player>(player);
    if (state.state != PlayerState::BuildingMenu)
        state.state = PlayerState::Normal;
}

void InputMovement::handleMapConnector(int player)
{
    std::deque<Action>& queue = manager->getComponent<Actor>(player).actionQueue;
    Player& state = manager->getComponent<Player>(player);
    // The connector is copied into connector_ before the action is popped, because the travel may
    // be finished in a later frame when the action is gone.
    if (!queue.empty() && queue.front().type == ActionType::MapConnectorTravel) {
        state.state = PlayerState::MapConnectorTravel;
        connector_ = queue.front().target;
        queue.pop_front();
    }
    if (state.state != PlayerState::MapConnectorTravel)
        return;
    int connector = manager->has<MapConnector>(connector_) ? connector_ : 0;
    if (connector == 0) {
        // Without a usable connector_, the stack on the player's own tile is searched; of several
        // connectors there, the last in the stack is taken.
        for (const TileLayer& layer : RegionMap::instance().tileAt(manager->getComponent<Position2D>(player).grid())) {
            if (layer.entityId != 0 && manager->has<MapConnector>(layer.entityId))
                connector = layer.entityId;
        }
    }
    // The state is left as it is, so the search is repeated next frame until a connector is found
    // or a step changes the state.
    if (connector == 0)
        return;
    connector_ = 0;
    // A walk to the stairs broken off before it reached them leaves their travel behind: away from
    // them it is given up, not made as a leap to their far end.
    if (!MovementRules::standsAtConnector(*manager, player, connector)) {
        state.state = PlayerState::Normal;
        return;
    }
    const Kelvane::GridPosition target = manager->getComponent<MapConnector>(connector).target;
    manager->getComponent<Moveable>(player).setGrid(target);
    state.state = PlayerState::Normal;
    queue.emplace_back(ActionType::Moving, "Move", 0, target);
}

bool InputMovement::isFearBlocked(int player)
{
    // Adds an empty Effects to a player without one, so the reference is valid in either case.
    const Effects& effects = manager->getOrAdd<Effects>(player);
    if (!effects.hasEffectKind(EffectKind::Fear, WorldClock::instance().minute))
        return false;
    const Kelvane::GridPosition target = manager->getComponent<Moveable>(player).grid();
    if (target == Kelvane::noPosition)
        return false;
    const int now = distanceToNearestEnemy(player, manager->getComponent<Position2D>(player).grid());
    // With no enemy about there is nothing to flee from, so every step is free.
    if (now == kNoEnemy)
        return false;
    // A step that merely keeps the distance is refused too: from 3 tiles away, a target at 3 or 2
    // is blocked and one at 4 is allowed.
    return now >= distanceToNearestEnemy(player, target);
}

int InputMovement::distanceToNearestEnemy(int player, const Kelvane::GridPosition& tile)
{
    int nearest = kNoEnemy;
    for (int entity : manager->view<Position2D, ArtificialIntelligence>()) {
        if (!manager->getComponent<ArtificialIntelligence>(entity).countsAsEnemy(player))
            continue;
        // Levels count as well: an enemy straight above the tile on the next level is at distance
        // 1.
        nearest = std::min(nearest, MovementRules::reach(tile, manager->getComponent<Position2D>(entity).grid()));
    }
    return nearest;
}
