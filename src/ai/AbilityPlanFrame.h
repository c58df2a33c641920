#pragma once
// What the ability plans share: the first checks and the candidate list, the reach a plan gives an
// ability, the random draw of an ability, and the action that uses it.

#include <functional>
#include <string_view>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "components/Action.h"

class AIPlan;
class Manager;
struct Ability;
struct AbilityUser;

// The refusal lines of the first checks; a null line refuses silently.
struct AbilityPlanLines
{
    const char* noUser;
    const char* silenced;
    const char* noCandidates;
    const char* costNotMet;
};

using CandidateRule = std::function<std::vector<int>(const AbilityUser& user)>;

// No user, silenced, no candidate, none castable: null after the refusal's line. Otherwise the user,
// with `candidates` holding the castable slots.
AbilityUser* openAbilityPlan(Manager& manager, int entity, const CandidateRule& rule, const AbilityPlanLines& lines,
                             std::string_view logName, bool skipItemCost, std::vector<int>& candidates);

// The reach the planner gives an ability: as used without a weapon.
int aiAbilityRange(Manager& manager, const Ability& ability);

// Shuffles the candidates and answers the last, which stays last.
int drawAbility(std::vector<int>& candidates);

// Whether the ability's own modifiers or named effects hold the kind, whatever its value.
bool abilityHasKind(const Ability& ability, int kind);

// The action-bar slots whose ability the rule accepts, in slot order.
std::vector<int> abilitySlotsWhere(const AbilityUser& user, const std::function<bool(const Ability&)>& rule);

// The plan's "use ability" action for the slot.
Action abilityUseAction(const AIPlan& plan, int slot, int target, const Kelvane::GridPosition& position,
                        std::vector<PlanGoal> preconditions = {});

// Tiles within the radius of `centre`, in the plans' shuffled order.
std::vector<Kelvane::GridPosition> shuffledDisc(const Kelvane::GridPosition& centre, int radius);

// Whether the tile's layers hold what the ability's item costs name: the named definition, the item
// type (for 18, a corpse of the entity); false for an ability without either cost.
bool tileHoldsItemCost(Manager& manager, int entity, const Ability& ability, const Kelvane::GridPosition& tile);
