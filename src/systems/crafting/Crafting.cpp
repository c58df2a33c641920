#include "systems/crafting/Crafting.h"

#include "Kelvane/log/Logger.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Stamina.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kTooTiredMessage = 58;
// Fatigue from which resting no longer restores enough to go on.
constexpr float kWornOutFatigue = 80.0f;
} // namespace

bool Crafting::useStamina(int entity, float cost)
{
    if (!manager->has<Stamina>(entity))
        return true;
    Stamina& stamina = manager->getComponent<Stamina>(entity);
    if (stamina.stamina + cost <= stamina.maxStamina) {
        stamina.stamina += cost;
        return true;
    }
    if (entity == MovementRules::player())
        ItemHelper::postMessage(kTooTiredMessage);
    std::deque<Action>& queue = manager->getComponent<Actor>(entity).actionQueue;
    const bool logging = debugLogging();
    if (stamina.fatigue < kWornOutFatigue) {
        queue.emplace_front(ActionType::Resting, "Rest");
        if (logging)
            Kelvane::getLogger("")->info("Producing: Auto rest.");
    } else {
        if (!queue.empty())
            queue.pop_front();
        if (logging)
            Kelvane::getLogger("")->info("Producing: No stamina to climb.");
    }
    return false;
}
