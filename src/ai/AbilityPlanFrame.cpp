#include "ai/AbilityPlanFrame.h"

#include <algorithm>
#include <optional>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/Random.h"
#include "ai/AILog.h"
#include "ai/AIPlan.h"
#include "ai/AbilityPlans.h"
#include "components/AbilityUser.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "systems/abilities/AbilityChecks.h"
#include "systems/abilities/AbilityRange.h"

std::mt19937_64& abilityPlanRandom()
{
    static std::mt19937_64 engine(1);
    return engine;
}

AbilityUser* openAbilityPlan(Manager& manager, int entity, const CandidateRule& rule, const AbilityPlanLines& lines,
                             std::string_view logName, bool skipItemCost, std::vector<int>& candidates)
{
    const auto refuse = [](const char* line) -> AbilityUser* {
        if (line)
            aiInfo("{}", line);
        return nullptr;
    };
    if (!manager.has<AbilityUser>(entity))
        return refuse(lines.noUser);
    AbilityUser& user = manager.getComponent<AbilityUser>(entity);
    const float now = WorldClock::instance().minute;
    if (manager.isSilenced(entity, user, now))
        return refuse(lines.silenced);
    candidates = rule(user);
    if (candidates.empty())
        return refuse(lines.noCandidates);
    if (!filterCastableAbilities(manager, entity, user, candidates, now, logName, skipItemCost))
        return refuse(lines.costNotMet);
    return &manager.getComponent<AbilityUser>(entity);
}

int aiAbilityRange(Manager& manager, const Ability& ability)
{
    return getAbilityRange(manager, ability, 0);
}

int drawAbility(std::vector<int>& candidates)
{
    Kelvane::shuffleList(abilityPlanRandom(), candidates);
    return candidates.back();
}

bool abilityHasKind(const Ability& ability, int kind)
{
    const auto same = [kind](const auto& effect) { return static_cast<int>(effect.kind) == kind; };
    return std::any_of(ability.effects.begin(), ability.effects.end(), same) ||
           std::any_of(ability.namedEffects.begin(), ability.namedEffects.end(), same);
}

std::vector<int> abilitySlotsWhere(const AbilityUser& user, const std::function<bool(const Ability&)>& rule)
{
    std::vector<int> slots;
    // Five plans of every creature that fights ask this: the bar is read straight, and the default
    // ability, which most slots of most creatures hold, is judged once.
    std::optional<bool> defaultAccepted;
    const std::size_t listed = user.abilities.size();
    for (std::size_t slot = 0; slot < kActionBarSlotCount; ++slot) {
        const int index = user.slots[slot];
        bool accepted = false;
        if (index < 0 || static_cast<std::size_t>(index) >= listed) {
            if (!defaultAccepted)
                defaultAccepted = rule(user.defaultAbility);
            accepted = *defaultAccepted;
        } else {
            accepted = rule(user.abilities[static_cast<std::size_t>(index)]);
        }
        if (accepted)
            slots.push_back(static_cast<int>(slot));
    }
    return slots;
}

Action abilityUseAction(const AIPlan& plan, int slot, int target, const Kelvane::GridPosition& position,
                        std::vector<PlanGoal> preconditions)
{
    Action action(plan.actionType, plan.name, target, position, plan.cost);
    action.abilitySlot = slot;
    action.preconditions = std::move(preconditions);
    return action;
}

std::vector<Kelvane::GridPosition> shuffledDisc(const Kelvane::GridPosition& centre, int radius)
{
    Kelvane::PositionList tiles = Kelvane::discPositions(centre, radius);
    Kelvane::shuffleList(abilityPlanRandom(), tiles);
    return tiles;
}

bool tileHoldsItemCost(Manager& manager, int entity, const Ability& ability, const Kelvane::GridPosition& tile)
{
    const bool named = !ability.costItem.empty();
    const bool typed = ability.costItemType != 0;
    if (!named && !typed)
        return false;
    return manager.findItemCostOnTiles(entity, RegionMap::instance(), {tile}, !named, !typed, ability.costItem,
                                       ability.costItemType);
}
