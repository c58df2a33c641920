// The ability plans: whom they aim at, with which ability, and where a summon or a retreat goes.

#include <cstdlib>
#include <numeric>

#include <gtest/gtest.h>

#include "Kelvane/map/GridShapes.h"
#include "ai/AITestSupport.h"
#include "ai/AbilityPlanFrame.h"
#include "ai/AbilityPlans.h"
#include "components/AbilityUser.h"
#include "components/ActionNames.h"
#include "components/Effects.h"
#include "data/abilities/AbilityTarget.h"

namespace {

// Calls the ability plans one by one, without a planner, and checks the action each evaluate
// returns. A test gives a creature abilities with learn and enemies with know, then reads the
// target, the slot, the position and what has to be done first; type 0 means the plan found
// nothing to do. Whom a plan aims at and with what may be drawn at random, so several tests repeat
// over a range of seeds. The clock decides whether a noticed enemy counts as known or has to be
// tracked.
class AbilityPlansTest : public AIWorld
{
  protected:
    void SetUp() override
    {
        AIWorld::SetUp();
        // The ability plans draw from an engine of their own, which the seed set by the base
        // fixture does not reach.
        abilityPlanRandom().seed(1);
    }

    AAbilityDamage damage{manager, "AbilityDamage", 19, {AIGoal::Attack}, 0.5f};
    AAbilityHeal heal{manager, "AbilityHeal", 19, {AIGoal::Attack}, 0.2f};
    AAbilitySummon summon{manager, "AbilitySummon", 19, {AIGoal::Attack}, 0.2f};
    ATeleportAway away{manager, "TeleportingAway", 19, {AIGoal::KeepDistance}, 0.1f};

    static Ability ability(const std::string& id, AbilityTarget target, int range,
                           std::vector<AbilityEffect> effects, std::vector<NamedAbilityEffect> named = {})
    {
        Ability made;
        made.id = id;
        made.name = id;
        made.target = static_cast<int>(target);
        made.range = range;
        made.effects = std::move(effects);
        made.namedEffects = std::move(named);
        return made;
    }

    static Ability bolt(const std::string& id, int range)
    {
        return ability(id, AbilityTarget::Health, range, {{EffectKind::Damage, EffectValue::ofPair(2, 4)}});
    }

    // Puts each ability into the slot with its own index, so slot and list place agree until a
    // test moves them. There must not be more abilities than slots, as the index is not checked.
    void learn(int entity, const std::vector<Ability>& abilities)
    {
        AbilityUser user;
        for (std::size_t i = 0; i < abilities.size(); ++i) {
            user.abilities.push_back(abilities[i]);
            user.slots[i] = static_cast<int>(i);
        }
        manager.addComponent(entity, user);
    }

    // An enemy has to be in sight as well as noticed. A second call for the same enemy just
    // replaces the minute.
    void know(int viewer, int enemy, float minute)
    {
        aiOf(viewer).visibleEnemies.insert(static_cast<std::uint32_t>(enemy));
        aiOf(viewer).awareness[static_cast<std::uint32_t>(enemy)] = minute;
    }

    const Ability& slotAbility(int entity, int slot)
    {
        return manager.getComponent<AbilityUser>(entity).abilityInSlot(slot);
    }

    // The larger of the two offsets, so a diagonal step counts as one: from (5, 5) to (10, 6) is
    // 5. The level is left out.
    int distance(int a, int b)
    {
        const auto pa = manager.getComponent<Position2D>(a).grid();
        const auto pb = manager.getComponent<Position2D>(b).grid();
        return std::max(std::abs(pa.x - pb.x), std::abs(pa.y - pb.y));
    }
};

TEST_F(AbilityPlansTest, ANoticedEnemyInRangeIsAttackedAtOnceAndAForgottenOneNeedsTracking)
{
    const int wisp = creature({5, 5, 0}, {"wisp"}, {"human"});
    learn(wisp, {bolt("firebolt", 6)});
    const int deer = creature({8, 5, 0}, {"human"}, {});
    WorldClock::instance().minute = 50.0f;
    struct Case
    {
        // Against a clock of 50, noticed at 40 is 10 minutes ago and still fresh, while noticed at
        // 10 is 40 minutes ago and calls for tracking first. The deer is 3 tiles off, within the
        // bolt's 6, so range plays no part.
        float noticed;
        std::vector<int> goals;
    };
    for (const Case& c : std::vector<Case>{{40.0f, {}}, {10.0f, {AIGoal::Track}}}) {
        know(wisp, deer, c.noticed);
        const Action use = damage.evaluate(wisp, PlanGoal(AIGoal::Attack));
        EXPECT_EQ(use.type, ActionType::UseAbility);
        EXPECT_EQ(use.name, "AbilityDamage");
        EXPECT_EQ(use.target, deer);
        EXPECT_EQ(use.abilitySlot, 0);
        EXPECT_FLOAT_EQ(use.cost, 0.5f);
        std::vector<int> goals;
        for (const PlanGoal& goal : use.preconditions)
            goals.push_back(goal.goal);
        EXPECT_EQ(goals, c.goals) << "noticed at " << c.noticed;
    }
}

TEST_F(AbilityPlansTest, TheChosenEnemyIsAttackedWithTheAbilityDrawnForIt)
{
    // The near enemy is hidden, so the far one wins whenever the long reach was drawn for it.
    const int caster = creature({5, 5, 0}, {"wisp"}, {"human"});
    // Slot 0 reaches 8 tiles and slot 1 only 1. The far enemy stands 5 tiles away, so slot 0 alone
    // can reach it.
    learn(caster, {bolt("far", 8), bolt("touch", 1)});
    const int far = creature({10, 5, 0}, {"human"}, {});
    const int hidden = creature({5, 6, 0}, {"human"}, {});
    manager.addComponent(hidden, Effects{});
    // Far past the clock, so the enemy stays hidden for the whole test.
    manager.getComponent<Effects>(hidden).hideEndTime = 500.0f;
    know(caster, far, 0.0f);
    know(caster, hidden, 0.0f);
    int ready = 0;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        // Both engines are seeded, since the draws of a plan and those of the shared engine can
        // each sway the choice.
        abilityPlanRandom().seed(seed);
        Kelvane::seedRandom(seed);
        const Action use = damage.evaluate(caster, PlanGoal(AIGoal::Attack));
        ASSERT_EQ(use.type, ActionType::UseAbility);
        // With something still to do first, the target may well lie out of reach for now.
        if (!use.preconditions.empty())
            continue;
        ++ready;
        EXPECT_LE(distance(caster, use.target), slotAbility(caster, use.abilitySlot).range)
            << "seed " << seed << ": the slot must reach the target it was chosen for";
    }
    // Without this, a loop that skipped all its seeds would pass without having checked anything.
    EXPECT_GT(ready, 0);
}

TEST_F(AbilityPlansTest, ACorpseAbilityWithNoCorpseNearTheEnemyFindsNobody)
{
    const int caster = creature({5, 5, 0}, {"wight"}, {"human"});
    learn(caster, {ability("corpse_blast", AbilityTarget::Corpse, 4, {{EffectKind::Damage, EffectValue::ofPair(1, 2)}})});
    const int deer = creature({7, 5, 0}, {"human"}, {});
    know(caster, deer, 0.0f);
    // The deer itself is 2 tiles away and well in reach, but this ability needs a corpse to act
    // on.
    EXPECT_EQ(damage.evaluate(caster, PlanGoal(AIGoal::Attack)).type, 0);

    // A corpse beside the enemy becomes the target, with nothing more to do first.
    const int corpse = item({7, 6, 0}, 18);
    const Action use = damage.evaluate(caster, PlanGoal(AIGoal::Attack));
    EXPECT_EQ(use.type, ActionType::UseAbility);
    EXPECT_EQ(use.target, corpse);
    EXPECT_TRUE(use.preconditions.empty());
}

TEST_F(AbilityPlansTest, TheWoundedHealThemselvesAndTheHaleLookForAllies)
{
    struct Case
    {
        // 5.9 is low enough for the healer to see to itself and 7.0 is not, so the limit lies
        // between them.
        float health;
        bool self;
    };
    for (const Case& c : std::vector<Case>{{5.9f, true}, {7.0f, false}}) {
        const int healer = creature({5, 5, 0}, {"folk"}, {}, {"folk"});
        learn(healer, {ability("mend", AbilityTarget::Health, 3, {{EffectKind::Heal, EffectValue::ofPair(2, 3)}})});
        manager.getComponent<Health>(healer).current = c.health;
        // Allies are visited by id: those that do not count come first.
        const int far = creature({5, 9, 0}, {"folk"}, {});
        // One tile to the side but one level off, which rules it out however close it looks.
        const int below = creature({6, 5, 1}, {"folk"}, {});
        const int near = creature({7, 5, 0}, {"folk"}, {});
        // All three are equally hurt, so only their place tells them apart: far is 4 tiles away
        // against a range of 3, near is 2. At 5.9 the healer still comes first, although its
        // allies are worse off at 2.
        for (const int ally : {near, far, below}) {
            manager.getComponent<Health>(ally).current = 2.0f;
            aiOf(healer).visibleFriends.insert(static_cast<std::uint32_t>(ally));
        }
        const Action use = heal.evaluate(healer, PlanGoal(AIGoal::Attack));
        ASSERT_EQ(use.type, ActionType::UseAbility) << c.health;
        EXPECT_EQ(use.target, c.self ? healer : near) << c.health << ": out of reach and another level do not count";
        EXPECT_EQ(use.position, manager.getComponent<Position2D>(use.target).grid());
    }
}

TEST_F(AbilityPlansTest, ARollbackLandsBehindTheCreature)
{
    struct Case
    {
        // The creature would land three tiles behind, at (5, 8). A wall at (6, 8) stops it at (7,
        // 8), and one at (7, 8) leaves it nowhere to go.
        std::vector<Kelvane::GridPosition> walls;
        bool sight;
        Kelvane::GridPosition tile;
        std::vector<Kelvane::GridPosition> path;
    };
    // Facing east from (8, 8): behind is west.
    const std::vector<Case> cases{
        {{}, true, {5, 8, 0}, {{7, 8, 0}, {6, 8, 0}, {5, 8, 0}}},
        {{{6, 8, 0}}, true, {7, 8, 0}, {{7, 8, 0}}},
        {{{7, 8, 0}}, true, Kelvane::noPosition, {}},
        {{}, false, Kelvane::noPosition, {}},
    };
    for (const Case& c : cases) {
        makeLevel(16, c.walls);
        const int wisp = creature({8, 8, 0}, {"wisp"}, {"human"});
        // The facing is kept in Sight, so without it there is no telling which way is behind.
        if (!c.sight)
            manager.removeComponent(wisp, Kelvane::componentTypeId<Sight>);
        // The 3 in the effect is how far the creature is thrown; the range of 1 does not limit it.
        learn(wisp, {ability("recoil", AbilityTarget::Self, 1, {{EffectKind::Rollback, EffectValue::ofInt(3)}})});
        const Action use = away.evaluate(wisp, PlanGoal(AIGoal::KeepDistance));
        if (c.tile == Kelvane::noPosition) {
            EXPECT_EQ(use.type, 0) << "walls " << c.walls.size() << ", sight " << c.sight;
            continue;
        }
        ASSERT_EQ(use.type, ActionType::UseAbility);
        EXPECT_EQ(use.name, "TeleportingAway");
        EXPECT_EQ(use.position, c.tile);
        // evaluate also leaves the tiles passed over in the AbilityUser, from the nearest to the
        // one landed on.
        EXPECT_EQ(manager.getComponent<AbilityUser>(wisp).targetPositions, c.path);
    }
}

TEST_F(AbilityPlansTest, ASummonGoesToAFreeTileInReach)
{
    const int wight = creature({8, 8, 0}, {"wight"}, {"human"});
    learn(wight, {ability("raise", AbilityTarget::Tile, 3, {}, {{EffectKind::Summon, "bones"}})});
    // The tile is drawn from those in reach, so several seeds are tried and each result has to be
    // within 3 tiles and free.
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        abilityPlanRandom().seed(seed);
        const Action use = summon.evaluate(wight, PlanGoal(AIGoal::Attack));
        ASSERT_EQ(use.type, ActionType::UseAbility);
        // A summon aims at a tile, given in position, and has no entity as its target.
        EXPECT_EQ(use.target, 0);
        const Kelvane::GridPosition own{8, 8, 0};
        EXPECT_LE(std::max(std::abs(use.position.x - own.x), std::abs(use.position.y - own.y)), 3);
        EXPECT_TRUE(RegionMap::instance().isPassable(manager, use.position, true, false));
    }
    // Walled in on every side: nowhere to raise anything.
    std::vector<Kelvane::GridPosition> walls;
    // Walls go on the whole disc of the ability's range apart from the wight's own tile, so no
    // free tile is left in reach.
    for (const Kelvane::GridPosition& tile : Kelvane::discPositions({8, 8, 0}, 3))
        if (tile != Kelvane::GridPosition(8, 8, 0))
            walls.push_back(tile);
    makeLevel(16, walls);
    // The new level does not hold the wight yet; moving it to where it already is puts its layer
    // back.
    moveTo(wight, {8, 8, 0});
    EXPECT_EQ(summon.evaluate(wight, PlanGoal(AIGoal::Attack)).type, 0);
}

TEST_F(AbilityPlansTest, EachSlotIsJudgedByTheAbilityItHolds)
{
    // Slot 3 holds the bolt, slot 5 an index past the list and every other slot nothing: those
    // stand for the default ability.
    struct Case
    {
        std::vector<AbilityEffect> defaultEffects;
        EffectKind wanted;
        std::vector<int> slots;
    };
    std::vector<int> everySlot(kActionBarSlotCount);
    std::iota(everySlot.begin(), everySlot.end(), 0);
    // With a default that heals, asking for damage finds the bolt's slot 3 alone, and asking for
    // healing finds all the others, slot 5 among them. With a default that damages, every slot
    // matches.
    const std::vector<Case> cases{
        {{}, EffectKind::Damage, {3}},
        {{{EffectKind::Heal, EffectValue::ofPair(1, 2)}}, EffectKind::Damage, {3}},
        {{{EffectKind::Heal, EffectValue::ofPair(1, 2)}},
         EffectKind::Heal,
         [&] {
             std::vector<int> all = everySlot;
             all.erase(all.begin() + 3);
             return all;
         }()},
        {{{EffectKind::Damage, EffectValue::ofPair(1, 2)}}, EffectKind::Damage, everySlot},
        {{}, EffectKind::Summon, {}},
    };
    for (const Case& c : cases) {
        AbilityUser user;
        user.abilities.push_back(bolt("bolt", 4));
        user.slots[3] = 0;
        // The list holds one ability, so 7 points past its end.
        user.slots[5] = 7;
        user.defaultAbility.effects = c.defaultEffects;
        const std::vector<int> slots = abilitySlotsWhere(
            user, [&](const Ability& held) { return abilityHasKind(held, static_cast<int>(c.wanted)); });
        EXPECT_EQ(slots, c.slots);
    }
}

TEST_F(AbilityPlansTest, TheBarIsReadAfreshWhenAnAbilityMovesBetweenTurns)
{
    // One bolt and one healing touch on the bar, moved, swapped and taken off between evaluations:
    // the damage plan uses the slot the bolt holds at that moment, and nothing once the bolt is off.
    const int wisp = creature({5, 5, 0}, {"wisp"}, {"human"});
    learn(wisp, {bolt("firebolt", 6),
                 ability("mend", AbilityTarget::Health, 1, {{EffectKind::Heal, EffectValue::ofPair(1, 2)}})});
    const int deer = creature({8, 5, 0}, {"human"}, {});
    know(wisp, deer, 0.0f);
    struct Case
    {
        const char* what;
        // Pairs of slot and list index, where -1 empties the slot. Slots not named keep what the
        // case before left there, so the order of the cases matters: the last one still has the
        // healing touch on 17.
        std::vector<std::pair<int, int>> bar;
        // Where the bolt can be used from, or -1 if no slot leads to it and the plan has to find
        // nothing.
        int slot;
    };
    const std::vector<Case> cases{
        {"bolt on the first slot", {{0, 0}, {1, 1}}, 0},
        {"bolt moved to the second bar", {{0, -1}, {1, 1}, {17, 0}}, 17},
        {"bolt and touch swapped", {{1, 0}, {17, 1}}, 1},
        {"bolt's slot pointing past the list", {{1, 5}, {17, 1}}, -1},
        {"bolt taken off the bar", {{1, -1}}, -1},
        {"bolt back on the last slot", {{23, 0}}, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AbilityUser& user = manager.getComponent<AbilityUser>(wisp);
        for (const auto& [slot, index] : c.bar)
            user.slots[static_cast<std::size_t>(slot)] = index;
        const Action use = damage.evaluate(wisp, PlanGoal(AIGoal::Attack));
        if (c.slot < 0) {
            EXPECT_EQ(use.type, 0);
            continue;
        }
        ASSERT_EQ(use.type, ActionType::UseAbility);
        EXPECT_EQ(use.abilitySlot, c.slot);
        // Checks that the slot leads to the bolt itself, as the number alone would not show which
        // ability it holds.
        EXPECT_EQ(slotAbility(wisp, use.abilitySlot).id, "firebolt");
        EXPECT_EQ(use.target, deer);
    }
}

} // namespace
