/*
 * Exercises what the entity manager keeps about abilities: stacks, remembered damage, thirst
 * changed by damage, stored effects, how far actors lag behind, and uses left on an item. The
 * tests spawn their own entities, give them the components the rule depends on, call the manager
 * and read the result back. Times are absolute minutes of the shared world clock, which stands at
 * 100 unless a test moves it.
 */
#include "systems/abilities/AbilityOperations.h"

#include "components/Consumer.h"
#include "components/Humanoid.h"
#include "components/Stackable.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

constexpr int kHoly = 7;
constexpr int kDeath = 4;

class AbilityOperationsTest : public AbilityWorld
{
  protected:
    // Puts a stacker straight into the shared database, where the manager finds it by id. Each
    // stack is worth 2 parry chance, so the sum shows how many stacks were counted.
    void addCappedStacker(const std::string& id, int maxStacks, float duration)
    {
        AbilityStacker stacker;
        stacker.id = id;
        stacker.maxStacks = maxStacks;
        stacker.duration = duration;
        stacker.effects = {modifier(EffectKind::ParryChance, 2)};
        AbilityDatabase::instance().setStacker(stacker);
    }

    // A creature of a race that drinks from death and holy damage.
    int spawnDrinker(float water, float maxWater, int thirst)
    {
        addPassive("blood_thirst", {passiveProperty(static_cast<PassivePropertyKind>(9), EffectValue::ofInt(1))});
        // The pieces are linked by id: the race lists the passive, and membership of the race
        // brings it to the being. A Consumer alone is not enough for damage to change the water.
        addRace("t_drinker", {}, {"blood_thirst"});
        const int being = spawnBeing({5, 5, 0});
        makeMember(being, "t_drinker");
        Consumer& consumer = give<Consumer>(being);
        consumer.water = water;
        consumer.maxWater = maxWater;
        consumer.thirstStage = thirst;
        return being;
    }
};

TEST_F(AbilityOperationsTest, StacksAreCappedAndStartAgainOnceLapsed)
{
    addCappedStacker("rage", 3, 10.0f);
    const int being = spawnBeing({2, 2, 0});
    manager.addStackerStacks("rage", being, 1.0f, 5);
    // This reference is read again after the second call below, so the component has to stay in
    // place while stacks are added.
    const Effects& effects = manager.getComponent<Effects>(being);
    EXPECT_EQ(effects.stacks.at("rage"), 3);
    // The clock's 100, plus the 1 passed in, plus the stacker's duration of 10.
    EXPECT_FLOAT_EQ(effects.stackEndTimes.at("rage"), 111.0f);
    // Three stacks of 2 give 6, although minute 500 is long past the end at 111.
    EXPECT_EQ(manager.effectParryChance(being, 500.0f), 6) << "stacks count whatever their end";

    // Minute 200 lies past 111, so the old stacks are dropped before the new one is added. Were
    // they kept, 3 + 1 would be capped at 3 instead of giving 1.
    WorldClock::instance().minute = 200.0f;
    manager.addStackerStacks("rage", being, 0.0f, 1);
    EXPECT_EQ(effects.stacks.at("rage"), 1);
}

TEST_F(AbilityOperationsTest, OnlyTheNewestFiveDamagesAreRemembered)
{
    const int being = spawnBeing({2, 2, 0});
    // Called before the being is given an AbilityUser, the component that holds the remembered
    // amounts, so the call has to cope without one.
    manager.rememberDamageTaken(being, 1);
    give<AbilityUser>(being);
    for (int amount = 1; amount <= 7; ++amount)
        manager.rememberDamageTaken(being, amount);
    // Of the seven amounts, 1 and 2 have dropped off the front; the newest stands at the back.
    EXPECT_EQ(manager.getComponent<AbilityUser>(being).revengeValues, (std::deque<int>{3, 4, 5, 6, 7}));
}

TEST_F(AbilityOperationsTest, DeathDamageSlakesAndHolyDamageParches)
{
    struct Case
    {
        const char* what;
        float water;
        float maxWater;
        int thirst;
        // True stands for holy damage and false for death damage; a row never uses both.
        bool holy;
        float amount;
        float expectedWater;
        int expectedThirst;
        bool dies;
    };
    // The third row shows the water taken: 60 holy damage brings 5 down to -15, and with a maximum
    // of 0 no thirst stage is added for it. In the first two rows the thirst rises by two stages
    // and the being becomes a death candidate. Starting from 11 it ends at 13, so a check for
    // exactly 10 would miss that death.
    const std::vector<Case> cases{
        {"holy 60 on water 5 of 10 at thirst 8 kills", 5.0f, 10.0f, 8, true, 60.0f, 0.0f, 10, true},
        {"a counter already past its end still kills, not loops on", 5.0f, 10.0f, 11, true, 60.0f, 0.0f, 13, true},
        {"no room for water parches without end", 5.0f, 0.0f, 0, true, 60.0f, -15.0f, 0, false},
        {"death damage drinks the thirst away, a whole measure a step", 5.0f, 10.0f, 4, false, 30.0f, 5.0f, 2, false},
        {"and fills up to the brim once no thirst is left", 5.0f, 10.0f, 0, false, 30.0f, 10.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The candidates are kept by the manager across rows; emptied here, they show only this
        // row's death.
        manager.deathCandidates.clear();
        const int being = spawnDrinker(c.water, c.maxWater, c.thirst);
        manager.applyDamageThirst(0, being, !c.holy, c.holy, c.amount, 1.0f);
        const Consumer& consumer = manager.getComponent<Consumer>(being);
        EXPECT_FLOAT_EQ(consumer.water, c.expectedWater);
        EXPECT_EQ(consumer.thirstStage, c.expectedThirst);
        EXPECT_EQ(manager.deathCandidates.contains(being), c.dies);
    }
    const int plain = spawnBeing({6, 6, 0});
    give<Consumer>(plain).water = 5.0f;
    manager.applyDamageThirst(plain, 0, false, true, 60.0f, 1.0f);
    EXPECT_FLOAT_EQ(manager.getComponent<Consumer>(plain).water, 5.0f) << "other races do not care";
}

TEST_F(AbilityOperationsTest, EffectsForAnEntityThatIsGoneAreNotStored)
{
    const int gone = spawnBeing({2, 2, 0});
    manager.destroyEntity(gone);
    LogCapture errors;
    // The write must land in an object that no entity owns. Stored under the old id, it would give
    // a destroyed entity a component again.
    manager.getOrAddEffects(gone).stacks["rage"] = 2;
    EXPECT_FALSE(manager.has<Effects>(gone));
    EXPECT_TRUE(manager.getOrAddEffects(gone).stacks.empty()) << "nothing lingers for the next caller";
    // A hit on a tile whose layer still names it harms nothing.
    std::vector<Kelvane::GridPosition> tiles{{2, 2, 0}};
    std::deque<int> revenge;
    // Caster and target are both 0, so the tile is the only way to a victim.
    EXPECT_NO_THROW(AbilityProcessor::applyEffects(manager, 0, abilityWith({modifier(EffectKind::Bleed, 3)}), 0,
                                                   tiles, revenge, "Trap"));
}

TEST_F(AbilityOperationsTest, ActorsCatchUpWithinTwoMinutes)
{
    EXPECT_TRUE(manager.actorsCaughtUp(100.0f)) << "nobody to wait for";
    const int wolf = spawnBeing({2, 2, 0});
    give<ArtificialIntelligence>(wolf);
    manager.getComponent<Actor>(wolf).time = 98.0f;
    EXPECT_TRUE(manager.actorsCaughtUp(100.0f));
    // The wolf stands at 98: minute 100 is exactly 2 ahead and still allowed, 100.5 is 2.5 ahead
    // and is not.
    EXPECT_FALSE(manager.actorsCaughtUp(100.5f));
    const int statue = spawnBeing({3, 3, 0});
    // The statue lags by 99 minutes but has no ArtificialIntelligence, so its time is not looked
    // at; the wolf is only 1 behind.
    manager.getComponent<Actor>(statue).time = 0.0f;
    EXPECT_TRUE(manager.actorsCaughtUp(99.0f)) << "only creatures with a mind are waited for";
}

TEST_F(AbilityOperationsTest, UsesLeftOfAnAbilityAnItemGrants)
{
    Ability ability = abilityWith({});
    EXPECT_EQ(manager.remainingAbilityUses(ability), 0);
    const int scrolls = spawn();
    give<Stackable>(scrolls).count = 4;
    ability.itemEntity = scrolls;
    // For a stack of items, each item in it is one use.
    EXPECT_EQ(manager.remainingAbilityUses(ability), 4);
    const int wand = spawn();
    give<Durability>(wand).current = 7;
    ability.itemEntity = wand;
    ability.count = 4;
    EXPECT_EQ(manager.remainingAbilityUses(ability), 4) << "7 over a wear of 2, rounded up";
}

} // namespace
