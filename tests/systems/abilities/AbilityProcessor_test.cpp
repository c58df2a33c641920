/*
 * Runs whole abilities through the processor and checks who is hit, what a use answers, what
 * reaches the player's log and who is credited with a kill. Several tests put a small lambda in
 * place of an effect type's handler, either to fix its answer or to record what the processor
 * hands over. Handlers are shared by all tests, so each swap is tied to a guard object that undoes
 * it. Caster 0 means a use without a caster, such as the weather's.
 */
#include "systems/abilities/AbilityProcessor.h"

#include "components/Controlled.h"
#include "components/Moveable.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

// Puts a handler in place for one test and the old one back afterwards.
class HandlerSwap
{
  public:
    // The old handler is fetched in the initializer list, before the body replaces it; the other
    // way round the guard would save its own handler.
    HandlerSwap(EffectKind type, EffectHandler handler) : type(type), old(AbilityProcessor::modifierHandler(type))
    {
        AbilityProcessor::setModifierHandler(type, std::move(handler));
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early. Two swaps of
    // one type in a scope unwind in reverse order, so the first handler comes back last.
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
    // It only adds the tile on which `far` stands. That tile is not among those given to the use,
    // so damage to `far` proves that the damage pass saw the longer list.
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
    // Both handlers give a fixed answer, so the rows that use them show how the processor combines
    // answers, not what the effects do.
    const HandlerSwap holds(EffectKind::FullVision, [](EffectUse&, EffectKind) { return true; });
    const HandlerSwap findsNothing(EffectKind::ClearCooldowns, [](EffectUse&, EffectKind) { return false; });
    struct Case
    {
        const char* what;
        std::vector<AbilityEffect> effects;
        bool expected;
    };
    // A use counts as soon as one effect took hold: FullVision followed by ClearCooldowns answers
    // true, ClearCooldowns alone answers false. An empty list and a list with only an unknown key
    // answer false as well.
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
        // Caster and target are shared by all rows, so whatever one row does to them is still
        // there in the next.
        EXPECT_EQ(use(caster, abilityWith(c.effects), target), c.expected);
    }
}

// The log is the player's: a bite between two creatures is written only where the player sees it, never
// from a region the player has left (its creatures live on), and always when the player is hit.
TEST_F(AbilityProcessorTest, AFightOutOfThePlayersSightWritesNoLine)
{
    makePlayer({1, 1, 0});
    struct Case
    {
        const char* what;
        bool tileSeen;
        // Region 0 is where the player is. Any other number puts the two creatures elsewhere while
        // their coordinates still match tiles of this map.
        int region;
        bool onThePlayer;
        bool written;
    };
    const std::vector<Case> cases{
        {"in sight", true, 0, false, true},
        {"on a tile the player does not see", false, 0, false, false},
        {"in the region the player left, where a tile of this map is seen", true, 4, false, false},
        {"on the player, unseen", false, 0, true, true},
    };
    const Ability bite = abilityWith({rangeModifier(EffectKind::Damage, 1, 1)});
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows land on y 2, 4, 6 and 8, so creatures left over from earlier rows never share a
        // tile with the current pair.
        const Kelvane::GridPosition from{10, 2 + 2 * row, 0};
        const Kelvane::GridPosition to{11, 2 + 2 * row, 0};
        ++row;
        // The biter's tile and the victim's tile get the same visibility, so neither can decide
        // the row by itself.
        for (const Kelvane::GridPosition& at : {from, to})
            RegionMap::instance().levelAt(0)->stackAt(at).front().visible = c.tileSeen;
        const int toad = spawnBeing(from);
        const int villager = c.onThePlayer ? player : spawnBeing(to);
        // The region is changed only after spawning, and never for the player, whose own region is
        // what the others are compared with.
        for (const int entity : {toad, villager})
            if (entity != player)
                manager.getComponent<Position2D>(entity).region = c.region;
        // Cleared right before the bite, so that a line found afterwards can only come from it.
        MessageLog::instance().lines.clear();
        const float before = healthOf(villager);
        // The tile is passed explicitly because in the last row the victim is the player, who
        // stands on {1, 1} and not on `to`.
        use(toad, bite, villager, {c.onThePlayer ? manager.getComponent<Position2D>(player).grid() : to});
        EXPECT_LT(healthOf(villager), before) << "the bite lands, seen or not";
        EXPECT_EQ(!logLines().empty(), c.written);
    }
    // A use with no caster (the weather's) tells of the creatures the player sees alone.
    const Ability soaked = abilityWith({modifier(EffectKind::MovementSpeed, 0.05f)});
    RegionMap::instance().levelAt(0)->stackAt({14, 14, 0}).front().visible = false;
    const int unseen = spawnBeing({14, 14, 0});
    MessageLog::instance().lines.clear();
    use(0, soaked, unseen);
    EXPECT_TRUE(logLines().empty());
    use(0, soaked, player);
    // The log was not cleared in between: the use on the unseen creature wrote nothing, so the one
    // line belongs to the player.
    EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(AbilityProcessorTest, CastTimeAndWeaponComeFromTheCastersUse)
{
    const int caster = spawnBeing({1, 1, 0});
    const int sword = makeWeapon(Combat::kSword, {{1, 2, 0}});
    manager.getComponent<Weapon>(sword).attackSpeed = 0.5f;
    give<AbilityUser>(caster).weapon = sword;
    std::vector<std::pair<float, int>> seen;
    // Declared after `seen`, so it is destroyed first and no handler that refers to a dead vector
    // stays registered.
    const HandlerSwap spy(EffectKind::FullVision, [&seen](EffectUse& use, EffectKind) {
        seen.emplace_back(use.castTime, use.weapon);
        return true;
    });
    Ability ability = abilityWith({modifier(EffectKind::FullVision, 1)});
    // A negative cast time leaves it open, so the attack speed of the caster's weapon is taken.
    ability.castTime = -1.0f;
    use(caster, ability, 0);
    use(0, ability, 0, {{2, 2, 0}}, "Storm");
    // The first pair comes from the armed caster. Without a caster there is no weapon to ask, and
    // the open cast time arrives as 0, not as -1.
    EXPECT_EQ(seen, (std::vector<std::pair<float, int>>{{0.5f, sword}, {0.0f, 0}}));
}

TEST_F(AbilityProcessorTest, AKillGoesToTheDyingWithTheControllerAsKiller)
{
    const int master = spawnBeing({1, 1, 0});
    const int pet = spawnBeing({2, 1, 0});
    give<Controlled>(pet).controller = master;
    const int victim = spawnBeing({3, 1, 0});
    // The victim is only marked as a candidate here and not removed, so its Health can still be
    // read below.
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
    // At 5 of 100 the bear has room to be healed and little to lose, so handlers can push it
    // towards both limits.
    setHealth(bear, 5.0f);
    const std::vector<Kelvane::GridPosition> area{{4, 4, 0}, {5, 4, 0}};
    // These need the caster's tile, strength, will or hands: without one they do nothing at all.
    const std::set<EffectKind> needCaster{EffectKind::Knockback, EffectKind::PullTarget, EffectKind::Immobilize,
                                          EffectKind::Disarm, EffectKind::MoveToSide, EffectKind::TradePlaces};
    // Wolf and bear live on through the whole loop, so each kind meets them as the kinds before
    // left them.
    for (int id = 1; id <= kHighestEffectKind; ++id) {
        const auto kind = static_cast<EffectKind>(id);
        const EffectHandler handler = AbilityProcessor::modifierHandler(kind);
        const EffectHandler named = AbilityProcessor::namedEffectHandler(kind);
        // A kind may have a handler of either sort or both; it is skipped only when it has
        // neither.
        if (!handler && !named)
            continue;
        SCOPED_TRACE(id);
        Ability ability = abilityWith({modifier(kind, 2)}, 0, 5.0f);
        // The named handler needs an entry of its own in the ability; the modifier above does not
        // reach it.
        if (named)
            ability.namedEffects.push_back({kind, "t_stone"});
        // The processor takes the tiles by reference and a handler may add to them, so each kind
        // starts from a fresh copy.
        std::vector<Kelvane::GridPosition> tiles = area;
        std::deque<int> revenge;
        bool answer = false;
        ASSERT_NO_THROW(answer = AbilityProcessor::applyEffects(manager, 0, ability, wolf, tiles, revenge, "Storm"));
        if (needCaster.contains(kind)) {
            EXPECT_FALSE(answer);
            EXPECT_EQ(manager.getComponent<Position2D>(wolf).grid(), (Kelvane::GridPosition{4, 4, 0}));
        }
        for (const int being : {wolf, bear}) {
            // An earlier or the current kind may have taken the being out of the world, and then
            // there is no Health to read.
            if (!manager.entities.contains(being))
                continue;
            const Health& health = manager.getComponent<Health>(being);
            ASSERT_GE(health.current, 0.0f);
            ASSERT_LE(health.current, health.maximum);
        }
    }
}

} // namespace
