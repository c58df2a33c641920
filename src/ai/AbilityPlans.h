#pragma once
// The plans that use abilities: harming, weakening and summoning against an enemy, healing and
// strengthening the creature or an ally, and stepping away with a lunge or rollback. Each picks a
// castable ability from the action bar by what it does, a target for it, and queues a "use ability"
// action that the ability use system carries out.

#include <random>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "ai/AIPlan.h"

struct Ability;
struct AbilityUser;

// The action-bar slots, in ascending order, whose ability does what each plan looks for.
std::vector<int> damageAbilitySlots(const AbilityUser& user);
std::vector<int> debuffAbilitySlots(const AbilityUser& user);
std::vector<int> summonAbilitySlots(const AbilityUser& user);
std::vector<int> healAbilitySlots(const AbilityUser& user);
std::vector<int> buffAbilitySlots(Manager& manager, int entity, const AbilityUser& user);
std::vector<int> teleportAbilitySlots(const AbilityUser& user);

// The engine the ability plans shuffle with, seeded with 1 at start.
std::mt19937_64& abilityPlanRandom();

class AAbilityDamage : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    // A corpse within the ability's reach of the entity with the enemy beside it (within the ability's
    // area); 0 when none.
    int findCorpseTarget(int entity, const Kelvane::GridPosition& tile, const Ability& ability, int enemy);
};

class AAbilityDebuff : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};

class AAbilitySummon : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    // The tile to summon on for the ability left last in the list; the no-position value when no
    // candidate finds one (each such candidate leaves the list).
    Kelvane::GridPosition findSummonPosition(int entity, const Kelvane::GridPosition& tile, AbilityUser& user,
                                             std::vector<int>& candidates);
};

class AAbilityHeal : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};

class AAbilityBuff : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
};

class ATeleportAway : public AIPlan
{
  public:
    using AIPlan::AIPlan;
    Action evaluate(int entity, const PlanGoal& goal) override;
    // Where a lunge or rollback of the ability left last in the list takes the entity; the tiles on the
    // way become the use's target positions. The no-position value when no candidate moves it.
    Kelvane::GridPosition findRepositionTile(int entity, const Kelvane::GridPosition& tile, AbilityUser& user,
                                             std::vector<int>& candidates);
};
