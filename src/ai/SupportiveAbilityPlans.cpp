// Abilities for the creature and its friends: healing the wounded, strengthening whoever lacks the
// effect, and getting away with a lunge or a rollback.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

#include "Kelvane/map/GridShapes.h"
#include "ai/AILog.h"
#include "ai/AbilityPlanFrame.h"
#include "ai/AbilityPlans.h"
#include "ai/PursuitPlans.h"
#include "components/AbilityUser.h"
#include "components/ArtificialIntelligence.h"
#include "components/Health.h"
#include "components/LightSource.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityTarget.h"
#include "data/manager/Manager.h"

namespace {

// An entity without Health never counts as wounded. The limit is 60 percent of the maximum: out of
// 50, a creature at 29 is wounded and one at 31 is not.
bool isWounded(Manager& manager, int entity)
{
    if (!manager.has<Health>(entity))
        return false;
    const Health& health = manager.getComponent<Health>(entity);
    return health.current < 0.6f * health.maximum;
}

bool castOnSelfOnly(const Ability& ability)
{
    return ability.target == static_cast<int>(AbilityTarget::Self) ||
           ability.target == static_cast<int>(AbilityTarget::AoeSelf);
}

// One matching effect is enough, whatever the others do. The tests fall into three groups: kinds
// that count at any value, light for a caster without it, and kinds where the sign of the value
// decides.
bool isBuff(const Ability& ability, bool lit)
{
    using K = EffectKind;
    static constexpr std::array kAnyValue{K::FullVision, K::Hide, K::PowerUp, K::Deflection, K::SummonWeather, K::Aura};
    static constexpr std::array kPositive{K::DamageBonus,   K::Resistance,    K::Regeneration,       K::DamageReduce,
                                          K::Strength,      K::Endurance,     K::Dexterity,          K::Intelligence,
                                          K::Willpower,     K::HitChance,     K::ParryChance,        K::Stamina,
                                          K::Sight,         K::DamageBonusPercent, K::ResistancePercent,
                                          K::AttackSpeed,   K::ClearCooldowns};
    for (const K kind : kAnyValue) {
        if (abilityHasKind(ability, static_cast<int>(kind)))
            return true;
    }
    // A caster that already has a LightSource gains nothing from another, so light alone does not
    // make a buff then.
    if (!lit && abilityHasKind(ability, static_cast<int>(K::LightSource)))
        return true;
    for (const AbilityEffect& effect : ability.effects) {
        // A Strength effect of 2 counts, one of -2 does not.
        if (std::find(kPositive.begin(), kPositive.end(), effect.kind) != kPositive.end() && effect.value.asInt() > 0)
            return true;
        if (effect.kind == K::DamageReducePercent && effect.value.asFloat() > 0.0f)
            return true;
        // For these two a value below zero is the helpful direction, so they are tested apart from
        // the positive kinds.
        if ((effect.kind == K::MovementSpeed || effect.kind == K::AttackSpeed) && effect.value.asFloat() < 0.0f)
            return true;
    }
    return false;
}

struct AllyChoice
{
    // 0 means no ally was found; tile and slot only hold a usable answer when this is not 0.
    int ally = 0;
    Kelvane::GridPosition tile = Kelvane::noPosition;
    int slot = -1;
};

// Draws the candidates one by one; each looks for the first ally in sight (ascending id) on the
// creature's level within its reach that `qualifies`. The last draw that found one stands.
AllyChoice chooseAlly(Manager& manager, int entity, AbilityUser& user, std::vector<int>& candidates,
                      const std::function<bool(const Ability&, int ally)>& qualifies, const char* foundLine)
{
    AllyChoice choice;
    const Kelvane::GridPosition own = manager.getComponent<Position2D>(entity).grid();
    const ArtificialIntelligence* ai =
        manager.has<ArtificialIntelligence>(entity) ? &manager.getComponent<ArtificialIntelligence>(entity) : nullptr;
    // Runs until candidates is empty, even after an ally is found. Callers must therefore finish
    // their own pass over the list first and take the slot from the result.
    while (!candidates.empty()) {
        // The pop_back below relies on the drawn slot being left at the back of the list.
        const int slot = drawAbility(candidates);
        const Ability ability = user.abilityInSlot(slot);
        const int reach = aiAbilityRange(manager, ability);
        // Choosing between a member and a temporary makes a copy of the set that lives as long as
        // the loop. Without an ArtificialIntelligence component the set is empty and no ally is
        // found.
        for (const std::uint32_t id : ai ? ai->visibleFriends : std::set<std::uint32_t>{}) {
            const int ally = static_cast<int>(id);
            if (!manager.has<Health>(ally) || !manager.has<Position2D>(ally))
                continue;
            const Kelvane::GridPosition at = manager.getComponent<Position2D>(ally).grid();
            // The larger of the two offsets, so a diagonal step counts as one: an ally 3 columns
            // and 5 rows away is at distance 5.
            const int distance = std::max(std::abs(at.x - own.x), std::abs(at.y - own.y));
            // The limit of 1000 holds even for an ability with a longer reach. qualifies comes
            // last, so it is only asked about allies that are in range.
            if (at.z != own.z || distance > 1000 || distance > reach || !qualifies(ability, ally))
                continue;
            // The text is only known at run time, so fmt cannot check it while compiling. Its
            // placeholders must fit these five arguments in this order.
            aiInfo(fmt::runtime(foundLine), ally, distance, at.x, at.y, at.z);
            choice = AllyChoice{ally, at, slot};
            break;
        }
        // Removes the slot just tried, whether or not it found an ally; without this the loop
        // would not end.
        candidates.pop_back();
    }
    return choice;
}

} // namespace

std::vector<int> healAbilitySlots(const AbilityUser& user)
{
    return abilitySlotsWhere(user, [](const Ability& ability) {
        return abilityHasKind(ability, static_cast<int>(EffectKind::Heal));
    });
}

std::vector<int> buffAbilitySlots(Manager& manager, int entity, const AbilityUser& user)
{
    // Looked up once for the whole list. It is the caster's light that counts, even if the ability
    // later goes to an ally.
    const bool lit = manager.has<LightSource>(entity);
    return abilitySlotsWhere(user, [lit](const Ability& ability) { return isBuff(ability, lit); });
}

// Accepts both kinds of movement; findRepositionTile later tells them apart effect by effect.
std::vector<int> teleportAbilitySlots(const AbilityUser& user)
{
    return abilitySlotsWhere(user, [](const Ability& ability) {
        return abilityHasKind(ability, static_cast<int>(EffectKind::Lunge)) ||
               abilityHasKind(ability, static_cast<int>(EffectKind::Rollback));
    });
}

// The creature itself comes before its friends: allies are considered only when it is not wounded.
Action AAbilityHeal::evaluate(int entity, const PlanGoal&)
{
    static const AbilityPlanLines frame{"AAbilityHeal: No AbilityUser.", "AAbilityHeal: Can't cast, silenced.",
                                        "AAbilityHeal: No buff abilities available",
                                        "AAbilityHeal: Plan unavailable - can't meet ability cost."};
    std::vector<int> candidates;
    // Fills candidates through the given rule. A null result means the plan is ruled out, and the
    // code below relies on a valid user.
    AbilityUser* user = openAbilityPlan(*manager, entity, healAbilitySlots, frame, "AAbilityHeal", false, candidates);
    if (!user || !manager->has<Position2D>(entity))
        return makeAction();
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    for (const int slot : candidates) {
        // The answer does not depend on the slot, so a wounded creature uses the first candidate.
        // For an unwounded one the loop only writes log lines.
        if (isWounded(*manager, entity)) {
            aiInfo("AAbilityHeal: targeting self");
            return abilityUseAction(*this, slot, entity, own);
        }
        const Ability& ability = user->abilityInSlot(slot);
        if (castOnSelfOnly(ability))
            aiInfo("AAbilityHeal: Already applied ability {} to self, moving on.", ability.name);
    }
    const AllyChoice choice = chooseAlly(
        *manager, entity, *user, candidates, [this](const Ability&, int ally) { return isWounded(*manager, ally); },
        "AAbilityHeal: Ally {} found in range {}, position {},{},{}");
    if (choice.ally == 0) {
        aiInfo("AAbilityHeal: No viable targets.");
        return makeAction();
    }
    aiInfo("AAbilityHeal: Available, matched target {}, requires {} preconditions.", choice.ally, 0);
    return abilityUseAction(*this, choice.slot, choice.ally, choice.tile);
}

// Goes through the candidates in order and takes the first one not yet active on the creature. If
// slot 2 is active and slot 5 is not, slot 5 is cast on itself; friends get their turn only when
// all candidates are active.
Action AAbilityBuff::evaluate(int entity, const PlanGoal&)
{
    static const AbilityPlanLines frame{"AAbilityBuff: No AbilityUser.", "AAbilityBuff: Can't cast, silenced.",
                                        "AAbilityBuff: No buff abilities available",
                                        "AAbilityBuff: Plan unavailable - can't meet ability cost."};
    std::vector<int> candidates;
    // Wraps buffAbilitySlots, which also needs the manager and the entity, into a rule that takes
    // only the user.
    const auto rule = [this, entity](const AbilityUser& user) { return buffAbilitySlots(*manager, entity, user); };
    AbilityUser* user = openAbilityPlan(*manager, entity, rule, frame, "AAbilityBuff", false, candidates);
    if (!user || !manager->has<Position2D>(entity))
        return makeAction();
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    for (const int slot : candidates) {
        const Ability& ability = user->abilityInSlot(slot);
        if (!manager->isAbilityApplied(entity, ability, "AAbilityBuff")) {
            aiInfo("AAbilityBuff: targeting self");
            return abilityUseAction(*this, slot, entity, own);
        }
        if (castOnSelfOnly(ability))
            aiInfo("AAbilityBuff: Already applied ability {} to self, moving on.", ability.name);
    }
    const AllyChoice choice = chooseAlly(
        *manager, entity, *user, candidates,
        [this](const Ability& ability, int ally) {
            // Self-only abilities are refused here because they cannot be aimed at an ally, and an
            // effect the ally already has is not cast again.
            return !castOnSelfOnly(ability) && !manager->isAbilityApplied(ally, ability, "AAbilityBuff");
        },
        "AAbilityBuff: Ally {} found in range {}, position {},{},{}");
    if (choice.ally == 0) {
        aiInfo("AAbilityBuff: No viable targets.");
        return makeAction();
    }
    aiInfo("AAbilityBuff: Available, matched target {}, requires {} preconditions.", choice.ally, 0);
    return abilityUseAction(*this, choice.slot, choice.ally, choice.tile);
}

Action ATeleportAway::evaluate(int entity, const PlanGoal&)
{
    static const AbilityPlanLines frame{"ATeleportAway: No ability user component", "ATeleportAway: Can't cast, silenced.",
                                        "ATeleportAway: No abilities available",
                                        "ATeleportAway: Plan unavailable - can't meet ability cost."};
    std::vector<int> candidates;
    // The list is handed on to findRepositionTile, which shortens it as it tries abilities.
    AbilityUser* user = openAbilityPlan(*manager, entity, teleportAbilitySlots, frame, "ATeleportAway", true, candidates);
    if (!user || !manager->has<Position2D>(entity))
        return makeAction();
    const Kelvane::GridPosition tile =
        findRepositionTile(entity, manager->getComponent<Position2D>(entity).grid(), *user, candidates);
    if (tile == Kelvane::noPosition) {
        aiInfo("ATeleportAway: No viable position or abilities to cast.");
        return makeAction();
    }
    // Valid only after the noPosition test: a successful search leaves the chosen slot at the
    // back, while a failed one may leave the list empty.
    const int slot = candidates.back();
    aiInfo("ATeleportAway: Plan available, ability chosen {} to reposition to {},{},{}.",
           user->abilityInSlot(slot).name, tile.x, tile.y, tile.z);
    // The target is 0 because the ability is aimed at a tile. The tiles it covers were already
    // stored in user.targetPositions by the search.
    return abilityUseAction(*this, slot, 0, tile);
}

// Draws abilities until one yields a tile and checks their effects in order, so the first usable
// Lunge or Rollback decides. On success it also writes user.targetPositions, which must match the
// returned tile.
Kelvane::GridPosition ATeleportAway::findRepositionTile(int entity, const Kelvane::GridPosition& tile,
                                                        AbilityUser& user, std::vector<int>& candidates)
{
    using T = AbilityTarget;
    const RegionMap& region = RegionMap::instance();
    const bool doorsOpen = !hasTagTwo(*manager, entity);
    while (!candidates.empty()) {
        const int slot = drawAbility(candidates);
        const Ability ability = user.abilityInSlot(slot);
        const bool itemOk = manager->canPayItemCost(entity, ability, "ATeleportAway");
        for (const AbilityEffect& modifier : ability.effects) {
            if (modifier.kind == EffectKind::Rollback) {
                // Without a facing there is no "behind"; with no free tile behind there is nowhere to go.
                if (!manager->has<Sight>(entity))
                    return Kelvane::noPosition;
                const glm::ivec2 facing = manager->getComponent<Sight>(entity).facing;
                std::vector<Kelvane::GridPosition> taken;
                // Steps backwards one tile at a time. From 10,4 facing 1,0 with a value of 3 it
                // tries 9,4, then 8,4, then 7,4; if 7,4 is blocked, the creature ends on 8,4.
                for (int step = 1; step <= modifier.value.asInt(); ++step) {
                    const Kelvane::GridPosition next{tile.x - step * facing.x, tile.y - step * facing.y, tile.z};
                    const LocalMap* level = region.levelAt(next.z);
                    // Stops at the first tile that cannot be entered, so the creature is not moved
                    // past an obstacle to a free tile behind it.
                    if (!level || !region.isInBounds(next) || !level->canEnter(*manager, next, true, doorsOpen))
                        break;
                    taken.push_back(next);
                }
                if (taken.empty())
                    return Kelvane::noPosition;
                // Holds the tiles in the order they are crossed, the landing tile last.
                user.targetPositions = taken;
                return taken.back();
            }
            const int type = ability.target;
            const bool onTiles = type == static_cast<int>(T::Any) || type == static_cast<int>(T::Tile) ||
                                 type == static_cast<int>(T::Corpse) || type == static_cast<int>(T::NonActor) ||
                                 type == static_cast<int>(T::Random);
            // A Lunge needs a target type that can be aimed at a tile; other effects are passed
            // over and the next one is checked.
            if (modifier.kind != EffectKind::Lunge || !onTiles)
                continue;
            // The disc comes in shuffled order, so taking the first tile that fits gives a random
            // landing place within range.
            for (const Kelvane::GridPosition& place : shuffledDisc(tile, aiAbilityRange(*manager, ability))) {
                // If the creature cannot pay the item cost itself, only a tile that holds the item
                // will do; otherwise the tile must be passable with creatures counted as
                // obstacles.
                const bool fits = itemOk ? region.isPassable(*manager, place, true, doorsOpen)
                                         : tileHoldsItemCost(*manager, entity, ability, place);
                if (fits) {
                    user.targetPositions = Kelvane::linePositions(tile, place, 100);
                    return place;
                }
            }
        }
        // Reached only when no effect of this ability gave a tile. The returns above skip it,
        // which keeps the chosen slot at the back for evaluate.
        candidates.pop_back();
    }
    return Kelvane::noPosition;
}
