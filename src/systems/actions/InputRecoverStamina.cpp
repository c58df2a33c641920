/*
 * Turns the rest and sleep keys, or a matching request left in the player's state, into one action
 * at the end of the player's queue. Queuing it sets the state back to normal, so a request is
 * served once. Nothing happens while playerTakingKeys yields no player.
 */
#include <cfloat>
#include <deque>

#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "systems/actions/PlayerInputStates.h"
#include "systems/actions/RestAndSleep.h"
#include "systems/input/KeyBindings.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr GameplayKey kRestKey = 18;
constexpr GameplayKey kRestUntilHealedKey = 19;
constexpr GameplayKey kSleepKey = 20;
} // namespace

void InputRecoverStamina::input()
{
    const int player = MovementRules::player();
    Player* taking = playerTakingKeys(*manager, player, isRecoveryInputBlocked);
    if (taking == nullptr)
        return;
    Player& state = *taking;
    // Bindings set on the object take precedence over the shared ones.
    KeyBindings& keys = bindings ? *bindings : KeyBindings::instance();
    const bool sleep = keys.isPressed(kSleepKey, *manager->inputManager);
    const bool rest = keys.isPressed(kRestKey, *manager->inputManager);
    const bool restLong = keys.isPressed(kRestUntilHealedKey, *manager->inputManager);
    std::deque<Action>& queue = manager->getComponent<Actor>(player).actionQueue;
    const Kelvane::GridPosition here =
        manager->has<Position2D>(player) ? manager->getComponent<Position2D>(player).grid() : Kelvane::noPosition;

    int type = ActionType::None;
    const char* name = "";
    Kelvane::GridPosition at = here;
    // The order of the tests is the priority: with the sleep and rest keys pressed together, the
    // player sleeps.
    if (sleep || state.state == InputState::SleepRequest) {
        type = ActionType::Sleeping;
        name = "Sleep";
    } else if (state.state == InputState::SleepTillMorningRequest) {
        type = ActionType::SleepingUntilDawn;
        name = "Sleep till early morning";
    } else if (state.state == InputState::SleepTillEveningRequest) {
        type = ActionType::SleepingUntilDusk;
        name = "Sleep till evening";
    } else if (rest || state.state == InputState::RestRequest) {
        // One rest step queued last is enough.
        if (!queue.empty() && queue.back().type == ActionType::Resting)
            return;
        // A single rest step carries no start time or limit, unlike the longer actions below.
        queue.emplace_back(ActionType::Resting, "Rest");
        state.state = PlayerState::Normal;
        return;
    } else if (restLong || state.state == InputState::RestUntilHealedRequest) {
        type = ActionType::RestingUntilHealed;
        name = "Rest";
        // Long rest is queued without a position, while the sleep actions keep the player's tile.
        at = Kelvane::noPosition;
    } else {
        return;
    }
    Action action(type, name, 0, at, 0.0f);
    // The largest float means that the clock never reaches the limit, so the action has to end for
    // another reason.
    action.timeLimit = FLT_MAX;
    action.startTime = WorldClock::instance().minute;
    queue.push_back(std::move(action));
    state.state = PlayerState::Normal;
}
