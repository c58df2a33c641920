// Abilities against enemies: harm, weaken, or summon help. Each enemy is scored with an ability drawn
// for it, and the best one is attacked with that same ability.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <set>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/Random.h"
#include "ai/AILog.h"
#include "ai/AbilityPlanFrame.h"
#include "ai/AbilityPlans.h"
#include "ai/GoalPriorities.h"
#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityTarget.h"
#include "data/manager/Manager.h"
#include "systems/combat/BaseAttack.h"
#include "systems/combat/LineOfFire.h"

namespace {

// Pushed for an enemy outside the ability's range and again for one without a clear line, so an
// enemy failing both tests carries this goal twice.
constexpr int kGoalShootingRange = 22;
constexpr int kGoalTrack = 17;
constexpr int kGoalBreakHidden = 29;
// Compared inclusively with the world clock: an enemy noticed at minute 100 still counts as
// noticed at minute 130.
constexpr float kAwarenessMinutes = 30.0f;

// Asks the shared abilityHasKind, whereas hasOwnModifier and ownFirstValue below look at
// ability.effects alone.
bool hasModifier(const Ability& ability, EffectKind kind)
{
    return abilityHasKind(ability, static_cast<int>(kind));
}

// A debuff weakens whatever value it carries, or lowers a statistic, or slows.
bool isDebuff(const Ability& ability)
{
    using K = EffectKind;
    // Presence is enough for these kinds, whatever the sign of the value, and they count among the
    // named effects too.
    static constexpr std::array kAnyValue{K::Fear,   K::Immobilize, K::Disadvantage, K::Knockback, K::PoisonEffect,
                                          K::Disarm, K::HitSelf,    K::Burn,         K::Corrupt,   K::Stun,
                                          K::Bleed,  K::Silence,    K::Frostbite};
    // These kinds count when their integer value is below zero: Strength at -2 makes a debuff,
    // Strength at 2 does not.
    static constexpr std::array kNegative{K::DamageBonus,  K::Resistance, K::Regeneration, K::DamageReduce,
                                          K::Strength,     K::Endurance,  K::Dexterity,    K::Intelligence,
                                          K::Willpower,    K::HitChance,  K::ParryChance,  K::Stamina,
                                          K::Sight};
    for (const AbilityEffect& effect : ability.effects) {
        const K kind = effect.kind;
        if (std::find(kAnyValue.begin(), kAnyValue.end(), kind) != kAnyValue.end())
            return true;
        if (std::find(kNegative.begin(), kNegative.end(), kind) != kNegative.end() && effect.value.asInt() < 0)
            return true;
        if (kind == K::DamageReducePercent && effect.value.asFloat() < 0.0f)
            return true;
        // The sign runs the other way for the two speeds: a value above zero is what slows the
        // target.
        if ((kind == K::MovementSpeed || kind == K::AttackSpeed) && effect.value.asFloat() > 0.0f)
            return true;
    }
    // Named effects are judged by kind alone, so one that touches a statistic such as Strength
    // does not make the ability a debuff.
    for (const NamedAbilityEffect& effect : ability.namedEffects) {
        if (std::find(kAnyValue.begin(), kAnyValue.end(), effect.kind) != kAnyValue.end())
            return true;
    }
    return false;
}

// The first effect of the kind decides and later ones are ignored. A missing effect gives 0, the
// same as a stored 0; the callers here treat both as having no area.
int ownFirstValue(const Ability& ability, EffectKind kind)
{
    for (const AbilityEffect& effect : ability.effects) {
        if (effect.kind == kind)
            return effect.value.asInt();
    }
    return 0;
}

bool hasOwnModifier(const Ability& ability, EffectKind kind)
{
    return std::any_of(ability.effects.begin(), ability.effects.end(),
                       [kind](const AbilityEffect& effect) { return effect.kind == kind; });
}

// Builds a precondition tied to one enemy, so that whatever plan serves the goal knows whom it
// concerns.
PlanGoal goalAt(int goal, int enemy)
{
    PlanGoal precondition(goal);
    precondition.target = enemy;
    return precondition;
}

// The lines one scoring plan writes; the step lines take the enemy.
struct ScoringLines
{
    const char* tooFar;
    const char* notInSight;
    const char* unaware;
    const char* hidden;
    const char* noTarget;
    const char* noAbility;
    // Takes two arguments, the target and the number of preconditions. The texts go through
    // fmt::runtime, so the compiler does not check their placeholders: the first four must take
    // one enemy, this one two values.
    const char* available;
};

// The best choice so far. The score starts at -1 so that the first enemy scored replaces it even
// with 0 points; a target of 0 means that nothing was chosen.
struct Scored
{
    int target = 0;
    int slot = -1;
    int score = -1;
    std::vector<PlanGoal> preconditions;
};

} // namespace

// Picks abilities with a Damage effect of their own that can be aimed at an actor. Those that also
// carry RevengeCounter qualify only while at least one of the user's revenge values is above zero;
// this is worked out once, before the slots are filtered.
std::vector<int> damageAbilitySlots(const AbilityUser& user)
{
    const bool revenge = std::any_of(user.revengeValues.begin(), user.revengeValues.end(), [](int v) { return v > 0; });
    return abilitySlotsWhere(user, [revenge](const Ability& ability) {
        if (ability.target == static_cast<int>(AbilityTarget::NonActor) || !hasOwnModifier(ability, EffectKind::Damage))
            return false;
        return revenge || !hasOwnModifier(ability, EffectKind::RevengeCounter);
    });
}

// Abilities aimed at oneself are left out, since their weakening effects would fall on the user
// and not on an enemy.
std::vector<int> debuffAbilitySlots(const AbilityUser& user)
{
    return abilitySlotsWhere(user, [](const Ability& ability) {
        return ability.target != static_cast<int>(AbilityTarget::Self) && isDebuff(ability);
    });
}

std::vector<int> summonAbilitySlots(const AbilityUser& user)
{
    return abilitySlotsWhere(user, [](const Ability& ability) {
        return hasModifier(ability, EffectKind::Summon) || hasModifier(ability, EffectKind::SummonOnMove) ||
               hasModifier(ability, EffectKind::Cage);
    });
}

namespace {

// Scores every enemy with an ability drawn for it. A corpse ability (the damage plan only) looks for
// a corpse beside the enemy instead and, finding one, ends the search.
Action scoreEnemies(AIPlan& plan, AAbilityDamage* corpses, int entity, AbilityUser& user,
                    std::vector<int>& candidates, const ScoringLines& lines, bool healthBonus)
{
    Manager& manager = *plan.manager;
    const ArtificialIntelligence& ai = manager.getComponent<ArtificialIntelligence>(entity);
    const std::set<std::uint32_t> enemies = ai.getEnemies();
    if (enemies.empty()) {
        // The health bonus flag also tells the two plans apart here, as the damage plan is the one
        // that sets it.
        aiInfo("{}", healthBonus ? "AAbilityDamage: No Enemies detected." : "AAbilityDebuff: No Enemies detected.");
        return plan.makeAction();
    }
    const Position2D& own = manager.getComponent<Position2D>(entity);
    const Kelvane::GridPosition ownTile = own.grid();
    const float now = WorldClock::instance().minute;
    Scored best;
    // The set yields the enemies in rising id order. Failing a test does not exclude an enemy: it
    // costs points and adds a precondition, so even one scoring 0 can be chosen.
    for (const std::uint32_t id : enemies) {
        // The list shrinks only when a corpse ability finds no corpse, so it can run out before
        // the enemies do.
        if (candidates.empty())
            break;
        const int enemy = static_cast<int>(id);
        if (!manager.isTargetReachable(own, enemy, plan.name))
            continue;
        // The drawn slot is expected at the back of the list, where the pop_back below removes it.
        // An ability that is scored stays in the list and can be drawn again for the next enemy.
        const int slot = drawAbility(candidates);
        const Ability ability = user.abilityInSlot(slot);
        int maximum = aiAbilityRange(manager, ability);
        const int aoe = ownFirstValue(ability, EffectKind::AoeRange);
        // An area around the user reaches as far as the area does, less the user's own tile: range
        // 0 with an area of 3 gives a maximum of 2. The change cannot shorten the range, since it
        // applies only when the area is the larger.
        if (ability.target == static_cast<int>(AbilityTarget::AoeSelf) && aoe > maximum)
            maximum = aoe - 1;
        const int minimum = ability.minRange;
        if (corpses && ability.target == static_cast<int>(AbilityTarget::Corpse)) {
            const int corpse = corpses->findCorpseTarget(entity, ownTile, ability, enemy);
            if (corpse != 0) {
                aiInfo("AAbilityDamage: Found corpse target {} near enemy {} for ability {}.", corpse, enemy,
                       ability.name);
                // The corpse is what the use aims at; the conditions of the enemies scored before do
                // not concern it.
                best = Scored{corpse, slot, 0, {}};
                // Ends the search at once, even if an earlier enemy scored higher. The slot stays
                // in the list, which therefore passes the check for an empty list after the loop.
                break;
            }
            aiInfo("AAbilityDamage: Couldn't find corpse target near enemy for ability {}.", ability.name);
            // The ability is dropped for the remaining enemies as well, and this enemy is not
            // tried again with another one.
            candidates.pop_back();
            continue;
        }
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(enemy).grid();
        const int distance = Combat::tileDistance(ownTile, at);
        std::vector<PlanGoal> needs;
        int score = 0;
        // Both limits are inclusive, and a minimum of 0 sets no lower limit. With a range of 2 to
        // 6, distances 1 and 7 fail while 2 and 6 pass.
        if (distance > maximum || (minimum > 0 && distance < minimum)) {
            aiInfo(fmt::runtime(lines.tooFar), enemy);
            needs.push_back(goalAt(kGoalShootingRange, enemy));
        } else {
            score = 1;
        }
        if (isLineClear(manager, RegionMap::instance(), ownTile, at)) {
            ++score;
        } else {
            aiInfo(fmt::runtime(lines.notInSight), enemy);
            needs.push_back(goalAt(kGoalShootingRange, enemy));
        }
        // Having noticed the enemy lately weighs double. One missing from the awareness map is
        // treated like one noticed too long ago.
        const auto noticed = ai.awareness.find(id);
        if (noticed != ai.awareness.end() && now <= noticed->second + kAwarenessMinutes) {
            score += 2;
        } else {
            aiInfo(fmt::runtime(lines.unaware), enemy);
            needs.push_back(goalAt(kGoalTrack, enemy));
        }
        // An enemy without Effects cannot be hidden and gets the point.
        if (manager.has<Effects>(enemy) && manager.getComponent<Effects>(enemy).hideEndTime > now) {
            aiInfo(fmt::runtime(lines.hidden), enemy);
            needs.push_back(goalAt(kGoalBreakHidden, enemy));
        } else {
            ++score;
        }
        // Favours finishing off a weak enemy close by: 25 of 100 health at distance 4 earns the
        // bonus, at distance 5 it does not. This lifts the highest score from 5 to 7. The test of
        // the maximum keeps the division from running on zero.
        if (healthBonus && manager.has<Health>(enemy)) {
            const Health& health = manager.getComponent<Health>(enemy);
            if (health.maximum > 0.0f && health.current / health.maximum <= 0.3f && distance < 5)
                score += 2;
        }
        // Ties are settled by a coin toss against the current best, so later enemies are favoured:
        // of three equal ones the last wins half the time, the first two a quarter each.
        if (score > best.score || (score == best.score && Kelvane::randomBool()))
            best = Scored{enemy, slot, score, std::move(needs)};
    }
    if (best.target == 0) {
        aiInfo("{}", lines.noTarget);
        return plan.makeAction();
    }
    if (candidates.empty()) {
        aiInfo("{}", lines.noAbility);
        return plan.makeAction();
    }
    // The preconditions are counted here, before the call below moves them away.
    aiInfo(fmt::runtime(lines.available), best.target, best.preconditions.size());
    // The ability drawn for the chosen target, not whichever was drawn last.
    return abilityUseAction(plan, best.slot, best.target, Kelvane::noPosition, std::move(best.preconditions));
}

} // namespace

Action AAbilityDamage::evaluate(int entity, const PlanGoal&)
{
    static const AbilityPlanLines frame{"AAbilityDamage: No AbilityUser.", "AAbilityDamage: Can't cast, silenced.",
                                        "AAbilityDamage: No damage abilities available.",
                                        "AAbilityDamage: Plan unavailable - can't meet ability cost."};
    static const ScoringLines lines{"AAbilityDamage: Enemy {} is too far or too close.",
                                    "AAbilityDamage: Enemy {} not in sight",
                                    "AAbilityDamage: Unaware of enemy {}.",
                                    "AAbilityDamage: Enemy {} is hidden.",
                                    "AAbilityDamage: Didn't match any enemy.",
                                    "AAbilityDamage: Couldn't match any damaging abilities with enemies.",
                                    "AAbilityDamage: Available, matched target {}, requires {} preconditions."};
    std::vector<int> candidates;
    AbilityUser* user = openAbilityPlan(*manager, entity, damageAbilitySlots, frame, "AAbilityDamage", true, candidates);
    // scoreEnemies reads both components without asking for them first, so they must be checked
    // here.
    if (!user || !manager->has<ArtificialIntelligence>(entity) || !manager->has<Position2D>(entity))
        return makeAction();
    return scoreEnemies(*this, this, entity, *user, candidates, lines, true);
}

// Searches the tiles within the ability's reach in shuffled order and returns the first corpse the
// user may use that has the given enemy within the area around it, or 0. Which of several suitable
// corpses is found is thus left to chance.
int AAbilityDamage::findCorpseTarget(int entity, const Kelvane::GridPosition& tile, const Ability& ability, int enemy)
{
    const int reach = aiAbilityRange(*manager, ability);
    int area = ownFirstValue(ability, EffectKind::AoeRange);
    // Without an area of at least 2 the search still covers the surroundings of the corpse: 0
    // becomes 1, while 3 stays 3.
    if (area < 2)
        area = 1;
    const RegionMap& region = RegionMap::instance();
    for (const Kelvane::GridPosition& place : shuffledDisc(tile, reach)) {
        // All layers are looked through, so a corpse lying beneath something else is found too.
        for (const TileLayer& layer : region.tileAt(place)) {
            if (!manager->isCorpseFor(layer.entityId, entity))
                continue;
            for (const Kelvane::GridPosition& near : Kelvane::discPositions(place, area)) {
                const auto& stack = region.tileAt(near);
                if (std::any_of(stack.begin(), stack.end(), [enemy](const TileLayer& l) { return l.entityId == enemy; }))
                    return layer.entityId;
            }
        }
    }
    return 0;
}

Action AAbilityDebuff::evaluate(int entity, const PlanGoal&)
{
    static const AbilityPlanLines frame{"AAbilityDebuff: No AbilityUser.", "AAbilityDebuff: Can't cast, silenced.",
                                        "AAbilityDebuff: No damage abilities available.",
                                        "AAbilityDebuff: Plan unavailable - can't meet ability cost."};
    static const ScoringLines lines{"AAbilityDebuff: Enemy {} is too far or too close.",
                                    "AAbilityDebuff: Enemy {} not in sight",
                                    "AAbilityDebuff: Unaware of enemy {}.",
                                    "AAbilityDebuff: Enemy {} is hidden.",
                                    "AAbilityDebuff: Didn't match any enemy.",
                                    "AAbilityDebuff: Couldn't match any damaging abilities with enemies.",
                                    "AAbilityDebuff: Available, matched target {}, requires {} preconditions."};
    std::vector<int> candidates;
    AbilityUser* user = openAbilityPlan(*manager, entity, debuffAbilitySlots, frame, "AAbilityDebuff", true, candidates);
    if (!user || !manager->has<ArtificialIntelligence>(entity) || !manager->has<Position2D>(entity))
        return makeAction();
    // Without the corpse search, an ability aimed at corpses is scored against the enemy like the
    // others, and weak health earns nothing.
    return scoreEnemies(*this, nullptr, entity, *user, candidates, lines, false);
}

Action AAbilitySummon::evaluate(int entity, const PlanGoal&)
{
    // No cost line is given; item costs are weighed for each drawn ability in findSummonPosition.
    static const AbilityPlanLines frame{"AAbilitySummon: No AbilityUser.", "AAbilitySummon: Can't cast, silenced.",
                                        "AAbilitySummon: No damage abilities available.", nullptr};
    std::vector<int> candidates;
    AbilityUser* user = openAbilityPlan(*manager, entity, summonAbilitySlots, frame, "AAbilitySummon", true, candidates);
    if (!user || !manager->has<Position2D>(entity))
        return makeAction();
    const Kelvane::GridPosition tile =
        findSummonPosition(entity, manager->getComponent<Position2D>(entity).grid(), *user, candidates);
    if (tile == Kelvane::noPosition) {
        aiInfo("AAbilitySummon: No target available for summon spell.");
        return makeAction();
    }
    // Relies on findSummonPosition leaving the ability it found a tile for at the back of the
    // list. The target is 0 because the use aims at a tile.
    return abilityUseAction(*this, candidates.back(), 0, tile);
}

// Draws abilities until one has a tile to be used on, removing each that has none. On success the
// list still ends with the chosen slot; when it runs empty the answer is noPosition.
Kelvane::GridPosition AAbilitySummon::findSummonPosition(int entity, const Kelvane::GridPosition& tile,
                                                         AbilityUser& user, std::vector<int>& candidates)
{
    using T = AbilityTarget;
    const RegionMap& region = RegionMap::instance();
    while (!candidates.empty()) {
        const int slot = drawAbility(candidates);
        const Ability ability = user.abilityInSlot(slot);
        // Settled once per ability, as it decides which kind of tile is searched for below.
        const bool itemOk = manager->canPayItemCost(entity, ability, "AAbilitySummon");
        const int type = ability.target;
        if (itemOk && type == static_cast<int>(T::AoeSelf))
            return tile;
        // Other target types offer no tile to search, and neither does AoeSelf when its item cost
        // can't be paid; such abilities fall through and are dropped.
        const bool onTiles = type == static_cast<int>(T::Any) || type == static_cast<int>(T::Tile) ||
                             type == static_cast<int>(T::Corpse) || type == static_cast<int>(T::NonActor) ||
                             type == static_cast<int>(T::Random);
        if (onTiles) {
            for (const Kelvane::GridPosition& place : shuffledDisc(tile, aiAbilityRange(*manager, ability))) {
                // When the user can pay the item cost, the first passable tile in shuffled order
                // will do.
                if (itemOk) {
                    if (region.isPassable(*manager, place, true, false))
                        return place;
                    continue;
                }
                // Otherwise the tile itself must hold what the ability costs; passability is not
                // asked in this case.
                if (!tileHoldsItemCost(*manager, entity, ability, place))
                    continue;
                const int top = region.topLayerAt(place).entityId;
                // For a corpse ability, a tile with an actor as its top layer is passed over.
                if (type == static_cast<int>(T::Corpse) && top != 0 && manager->has<Actor>(top))
                    continue;
                return place;
            }
        }
        aiInfo("AAbilitySummon: No target positions found in range for ability {}.", ability.name);
        // Removing the drawn slot is what brings the loop to an end.
        candidates.pop_back();
    }
    return Kelvane::noPosition;
}
