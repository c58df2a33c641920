#include "systems/abilities/AbilityProcessor.h"

#include "components/Controlled.h"
#include "components/Moveable.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

// Puts a handler in place for one test and the old one back afterwards.
class HandlerSwap
{
  public:
    HandlerSwap(EffectKind type, EffectHandler handler) : type(type), old(AbilityProcessor::modifierHandler(type))
    {
        AbilityProcessor::setModifierHandler(type, std::move(handler));
    }
    ~HandlerSwap() { AbilityProcessor::setModifierHandler(type, old); }

  private:
    EffectKind type;
    EffectHandler old;
};

using AbilityProcessorTest = AbilityWorld;

TEST_F(AbilityProcessorTest, TilesAddedInTheFirstPassAreHitByTheDamageOfTheSecond)
{
    const int caster = spawnBeing({1, 1, 0});
    const int near = spawnBeing({2, 2, 0});
    const int far = spawnBeing({9, 9, 0});
    const HandlerSwap chain(EffectKind::Chain, [](EffectUse& use, EffectKind) {
        use.targetPositions.push_back({9, 9, 0});
        return true;
    });
    // The damage sits before the chain in the list; the passes still run the chain first.
    const Ability ability = abilityWith({rangeModifier(EffectKind::Damage, 5, 5), modifier(EffectKind::Chain, 1)});
    EXPECT_TRUE(use(caster, ability, near));
    EXPECT_LT(healthOf(near), 10.0f);
    EXPECT_LT(healthOf(far), 10.0f);
}

TEST_F(AbilityProcessorTest, WhatTheUseAnswers)
{
    const int caster = spawnBeing({1, 1, 0});
    const int target = spawnBeing({2, 2, 0});
    const HandlerSwap holds(EffectKind::FullVision, [](EffectUse&, EffectKind) { return true; });
    const HandlerSwap findsNothing(EffectKind::ClearCooldowns, [](EffectUse&, EffectKind) { return false; });
    struct Case
    {
        const char* what;
        std::vector<AbilityEffect> effects;
        bool expected;
    };
    const std::vector<Case> cases{
        {"nothing to apply", {}, false},
        {"a key no reader knows", {modifier(EffectKind::None, 1)}, false},
        {"a use that only moves its caster", {modifier(EffectKind::Lunge, 1)}, true},
        {"life drawn from the damage", {modifier(EffectKind::DamageAsLife, 0.5f)}, true},
        // Deliberately true: the first effect changed the world, so the use is paid for even though
        // the cooldown handler that runs last found nothing (the older rule let it be cast for free).
        {"an effect that took hold, then one that did not",
         {modifier(EffectKind::FullVision, 1), modifier(EffectKind::ClearCooldowns, 0)},
         true},
        {"only the one that did not", {modifier(EffectKind::ClearCooldowns, 0)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(use(caster, abilityWith(c.effects), target), c.expected);
    }
}

TEST_F(AbilityProcessorTest, CastTimeAndWeaponComeFromTheCastersUse)
{
    const int caster = spawnBeing({1, 1, 0});
    const int sword = makeWeapon(Combat::kSword, {{1, 2, 0}});
    manager.getComponent<Weapon>(sword).attackSpeed = 0.5f;
    give<AbilityUser>(caster).weapon = sword;
    std::vector<std::pair<float, int>> seen;
    const HandlerSwap spy(EffectKind::FullVision, [&seen](EffectUse& use, EffectKind) {
        seen.emplace_back(use.castTime, use.weapon);
        return true;
    });
    Ability ability = abilityWith({modifier(EffectKind::FullVision, 1)});
    ability.castTime = -1.0f;
    use(caster, ability, 0);
    use(0, ability, 0, {{2, 2, 0}}, "Storm");
    EXPECT_EQ(seen, (std::vector<std::pair<float, int>>{{0.5f, sword}, {0.0f, 0}}));
}

TEST_F(AbilityProcessorTest, AKillGoesToTheDyingWithTheControllerAsKiller)
{
    const int master = spawnBeing({1, 1, 0});
    const int pet = spawnBeing({2, 1, 0});
    give<Controlled>(pet).controller = master;
    const int victim = spawnBeing({3, 1, 0});
    AbilityProcessor::killEntity(manager, pet, victim, 1);
    EXPECT_TRUE(manager.deathCandidates.contains(victim));
    EXPECT_EQ(manager.getComponent<Health>(victim).killer, master);
    EXPECT_EQ(manager.getComponent<Health>(victim).killingDamageType, 1);
}

TEST_F(AbilityProcessorTest, WithoutACasterEveryHandlerLeavesEntityZeroAlone)
{
    const int wolf = spawnBeing({4, 4, 0});
    give<Moveable>(wolf);
    const int bear = spawnBeing({5, 4, 0});
    give<Moveable>(bear);
    setHealth(bear, 5.0f);
    const std::vector<Kelvane::GridPosition> area{{4, 4, 0}, {5, 4, 0}};
    // These need the caster's tile, strength, will or hands: without one they do nothing at all.
    const std::set<EffectKind> needCaster{EffectKind::Knockback, EffectKind::PullTarget, EffectKind::Immobilize,
                                          EffectKind::Disarm, EffectKind::MoveToSide, EffectKind::TradePlaces};
    for (int id = 1; id <= kHighestEffectKind; ++id) {
        const auto kind = static_cast<EffectKind>(id);
        const EffectHandler handler = AbilityProcessor::modifierHandler(kind);
        const EffectHandler named = AbilityProcessor::namedEffectHandler(kind);
        if (!handler && !named)
            continue;
        SCOPED_TRACE(id);
        Ability ability = abilityWith({modifier(kind, 2)}, 0, 5.0f);
        if (named)
            ability.namedEffects.push_back({kind, "t_stone"});
        std::vector<Kelvane::GridPosition> tiles = area;
        std::deque<int> revenge;
        bool answer = false;
        ASSERT_NO_THROW(answer = AbilityProcessor::applyEffects(manager, 0, ability, wolf, tiles, revenge, "Storm"));
        if (needCaster.contains(kind)) {
            EXPECT_FALSE(answer);
            EXPECT_EQ(manager.getComponent<Position2D>(wolf).grid(), (Kelvane::GridPosition{4, 4, 0}));
        }
        for (const int being : {wolf, bear}) {
            if (!manager.entities.contains(being))
                continue;
            const Health& health = manager.getComponent<Health>(being);
            ASSERT_GE(health.current, 0.0f);
            ASSERT_LE(health.current, health.maximum);
        }
    }
}

} // namespace
