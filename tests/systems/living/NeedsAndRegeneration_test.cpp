/*
 * Checks how food, water, health and used stamina change as game minutes pass, and when a needy
 * player starts to eat or drink unasked. A test builds an entity, sets the world clock and the
 * time of the entity's last step, calls update on Regeneration or ProgressNeeds and reads the
 * components back. Two measures of time meet here: update takes frame milliseconds, of which 50
 * are enough for a step, while the amounts follow from the game minutes since the last step. The
 * clock, region map and message log outlive a single case, so the loops reset what they use.
 */
#include <cmath>
#include <vector>

#include "components/Consumer.h"
#include "components/ExperienceGainer.h"
#include "components/Food.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/LiquidSource.h"
#include "components/Player.h"
#include "components/Stamina.h"
#include "systems/combat/CombatTestSupport.h"
#include "systems/living/ProgressNeeds.h"
#include "systems/living/Regeneration.h"

namespace {

class NeedsAndRegenerationTest : public CombatWorld
{
  protected:
    void SetUp() override
    {
        // The base builds the world first; the dying set is emptied after that, so whatever a test
        // finds in it comes from its own update.
        CombatWorld::SetUp();
        manager.deathCandidates.clear();
    }

    void TearDown() override
    {
        manager.deathCandidates.clear();
        CombatWorld::TearDown();
    }

    // The player's character as the needs see it, with willpower `willpower`, food and water full.
    int makeHungryPlayer(int willpower)
    {
        // The hero stands on {3, 3, 0}, the tile the loops clear at the end of a case. Both step
        // times below are 100, the minute the clock must show when this is called, so no interval
        // has passed yet.
        const int hero = makePlayer();
        manager.getComponent<Statistics>(hero).willpower = willpower;
        give<Player>(hero);
        give<Glyph>(hero);
        give<Humanoid>(hero);
        Consumer consumer;
        consumer.lastFoodStep = 100.0f;
        consumer.lastWaterStep = 100.0f;
        // The shown values start level with the real ones, so the display has no gap to close.
        consumer.shownFood = consumer.food;
        consumer.shownWater = consumer.water;
        give(hero, consumer);
        return hero;
    }

    Consumer& consumerOf(int entity) { return manager.getComponent<Consumer>(entity); }
    // Time can also be set back, which the loops use to return to minute 100 for the next case.
    void setNow(float minute) { WorldClock::instance().minute = minute; }
};

TEST_F(NeedsAndRegenerationTest, StepsComeInWholeFiftyMillisecondsAndTheShownHealthFollows)
{
    Regeneration regeneration(manager);
    const int being = spawnBeing({4, 4, 0});
    Health& health = manager.getComponent<Health>(being);
    health.maximum = 100.0f;
    health.current = 100.0f;
    health.previousCurrent = 50.0f;
    // Three frames come to 49.998 ms, just short of a step, so the shown health must not have
    // moved.
    for (int frame = 1; frame <= 3; ++frame)
        regeneration.update(16.666f);
    EXPECT_FLOAT_EQ(manager.getComponent<Health>(being).previousCurrent, 50.0f);
    // The fourth frame brings the sum to 66.664 ms: one step runs, 50 is taken off and 16.664 is
    // carried over. The step moves the shown health 1.25 of the 50 points towards the real value.
    regeneration.update(16.666f);
    EXPECT_FLOAT_EQ(manager.getComponent<Health>(being).previousCurrent, 51.25f);
    EXPECT_NEAR(regeneration.accumulator, 16.664f, 0.001f);
    // Full health holds the tick timer at now, so no backlog builds up.
    EXPECT_FLOAT_EQ(manager.getComponent<Health>(being).lastRegeneration, 100.0f);
}

// Regeneration of willpower 10 is 1 a tick; resting 25 minutes with endurance 30 adds min(3, 2).
TEST_F(NeedsAndRegenerationTest, HealthTicksWithARestingBonus)
{
    struct Case
    {
        int actionType;
        bool gainsExperience;
        float expected;
    };
    // Action types 5 and 6 both count as rest, but the bonus also needs an ExperienceGainer. With
    // both, 50 + 1 + 2 gives 53; lacking either, only the plain tick is added and the result is
    // 51.
    for (const Case& c : {Case{5, true, 53.0f}, Case{6, true, 53.0f}, Case{5, false, 51.0f}, Case{0, true, 51.0f}}) {
        // A new system for each case starts with an empty accumulator, so the single update of 50
        // ms is exactly one step.
        Regeneration regeneration(manager);
        const int being = spawnBeing({4, 4, 0}, attributes(10, 30, 10, 10, 10));
        Health& health = manager.getComponent<Health>(being);
        health.maximum = 100.0f;
        health.current = 50.0f;
        // Twenty minutes are due, yet one step takes only one tick: the timer moves from 80 to 90
        // and not to the current minute, 100.
        health.lastRegeneration = 80.0f;
        if (c.gainsExperience)
            give<ExperienceGainer>(being);
        Action rest(c.actionType, "Rest");
        // The bonus depends on how long the rest has lasted: from 75 to the current minute, 100,
        // is 25 minutes.
        rest.startTime = 75.0f;
        manager.getComponent<Actor>(being).actionQueue.push_back(rest);
        regeneration.update(50.0f);
        EXPECT_FLOAT_EQ(manager.getComponent<Health>(being).current, c.expected) << c.actionType;
        EXPECT_FLOAT_EQ(manager.getComponent<Health>(being).lastRegeneration, 90.0f);
        // Frees the tile, since the next case puts its being on the same one.
        RegionMap::instance().removeEntityAt(being, {4, 4, 0});
    }
}

TEST_F(NeedsAndRegenerationTest, UsedStaminaRecoversDownToFatigueOnly)
{
    Regeneration regeneration(manager);
    const int being = spawn();
    // The stamina field counts what has been used, so recovery lowers it. Here it falls from 50
    // and stops at the fatigue of 45.
    Stamina stamina(100.0f, 100.0f, 10.0f);
    stamina.stamina = 50.0f;
    stamina.fatigue = 45.0f;
    stamina.lastRegeneration = 90.0f;
    give(being, stamina);
    regeneration.update(50.0f);
    EXPECT_FLOAT_EQ(manager.getComponent<Stamina>(being).stamina, 45.0f);
    EXPECT_FLOAT_EQ(manager.getComponent<Stamina>(being).lastRegeneration, 100.0f);
}

TEST_F(NeedsAndRegenerationTest, FoodFallsByWholeIntervalsSlowedByWillpowerAndSleep)
{
    struct Case
    {
        float interval;
        bool sleeping;
        float food;
        float lastFood;
    };
    // In the first case 150 minutes have passed, which is two whole intervals of 60. Willpower 30
    // cuts the loss to 0.7 an interval, so food is 100 - 1.4. The step time moves by 120 to 220
    // and the remaining 30 minutes count towards the next interval.
    const std::vector<Case> cases{
        {60.0f, false, 98.6f, 220.0f},
        // Asleep the interval is 600: nothing has passed yet.
        {60.0f, true, 100.0f, 100.0f},
        // No interval stops the need instead of making it endless.
        {0.0f, false, 100.0f, 100.0f},
        {-5.0f, false, 100.0f, 100.0f},
    };
    for (const Case& c : cases) {
        ProgressNeeds needs(manager);
        // The previous case left the clock at 250; without this the new hero's step times would
        // lie far in the past.
        setNow(100.0f);
        const int hero = makeHungryPlayer(30);
        consumerOf(hero).foodInterval = c.interval;
        consumerOf(hero).waterInterval = c.interval;
        if (c.sleeping)
            manager.getComponent<Actor>(hero).actionQueue.push_back(Action(6, "Sleep"));
        setNow(250.0f);
        needs.update(50.0f);
        const Consumer& after = consumerOf(hero);
        EXPECT_NEAR(after.food, c.food, 1e-4) << c.interval << " asleep " << c.sleeping;
        EXPECT_FLOAT_EQ(after.lastFoodStep, c.lastFood);
        // An interval of 0 is a possible divisor, and a float division by it gives infinity or NaN
        // without an error, so the water values are tested for NaN outright.
        EXPECT_FALSE(std::isnan(after.water));
        EXPECT_FALSE(std::isnan(after.lastWaterStep));
        RegionMap::instance().removeEntityAt(hero, {3, 3, 0});
    }
}

// The fifth time the food runs out the stage reaches 10: death at difficulty 1 and 2, never at 0.
TEST_F(NeedsAndRegenerationTest, StarvingKillsOnlyAboveTheEasiestDifficulty)
{
    for (int difficulty : {0, 1, 2}) {
        gameDifficulty = difficulty;
        manager.deathCandidates.clear();
        // Emptied for each difficulty so that the last line read below belongs to this death.
        MessageLog::instance().lines.clear();
        ProgressNeeds needs(manager);
        setNow(100.0f);
        const int hero = makeHungryPlayer(0);
        Consumer& consumer = consumerOf(hero);
        consumer.foodInterval = 1.0f;
        // Keeps thirst out of the test: no water interval can end in 2.5 minutes.
        consumer.waterInterval = 1000000.0f;
        // Each time the food runs out the stage rises by 2, so 8 stands for four earlier times.
        // Two whole intervals pass by 102.5, enough to use up the remaining 0.5 and reach 10.
        consumer.hungerStage = 8;
        consumer.food = 0.5f;
        setNow(102.5f);
        needs.update(50.0f);

        EXPECT_EQ(consumerOf(hero).hungerStage, 10) << difficulty;
        EXPECT_EQ(manager.deathCandidates.contains(hero), difficulty != 0) << difficulty;
        EXPECT_EQ(manager.getComponent<Health>(hero).current == 0.0f, difficulty != 0) << difficulty;
        if (difficulty != 0) {
            EXPECT_EQ(manager.getComponent<Health>(hero).deathCause, 1);
            // An assertion that ends the test, because back() on an empty log would be undefined.
            ASSERT_FALSE(MessageLog::instance().lines.empty());
            EXPECT_NE(MessageLog::instance().lines.back().text.find("Being"), std::string::npos);
        }
        RegionMap::instance().removeEntityAt(hero, {3, 3, 0});
    }
}

TEST_F(NeedsAndRegenerationTest, AHungryIdlePlayerQueuesAMealFirst)
{
    struct Case
    {
        bool busy;
        bool pendingInteraction;
        bool queued;
    };
    // Only the idle player without a target gets a meal; a queued walk or a chosen target position
    // each holds it back.
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        ProgressNeeds needs(manager);
        setNow(100.0f);
        const int hero = makeHungryPlayer(0);
        // The clock stays at 100, so food remains at 5 during the update and only the choice to
        // eat is tested.
        consumerOf(hero).food = 5.0f;
        give<Equipment>(hero);
        const int bread = spawn();
        give(bread, Food(20, ""));
        // Slot 0 stays empty, so the search has to go past a free slot to find the bread.
        manager.getComponent<Equipment>(hero).backpack[1] = static_cast<std::uint32_t>(bread);
        if (c.busy)
            manager.getComponent<Actor>(hero).actionQueue.push_back(Action(3, "Walk"));
        if (c.pendingInteraction)
            manager.getComponent<Player>(hero).targetPosition = {2, 2, 0};
        needs.update(50.0f);
        const Actor& actor = manager.getComponent<Actor>(hero);
        const bool eats = !actor.actionQueue.empty() && actor.actionQueue.front().name == "Eat";
        EXPECT_EQ(eats, c.queued) << c.busy << c.pendingInteraction;
        if (eats) {
            EXPECT_EQ(actor.actionQueue.front().target, bread);
        }
        RegionMap::instance().removeEntityAt(hero, {3, 3, 0});
    }
}

} // namespace

namespace {

using AutoDrinkTest = NeedsAndRegenerationTest;

// A thirsty idle player drinks from the first vessel in the pack that holds a drinkable liquid and is not
// covered; a covered one is passed over, as production passes it over.
TEST_F(AutoDrinkTest, AThirstyPlayerDrinksFromTheFirstUncoveredVessel)
{
    struct Vessel
    {
        int liquid;
        int amount;
        bool covered;
    };
    struct Case
    {
        const char* name;
        std::vector<Vessel> pack;
        int drunkFrom; // index into the pack; -1 none
    };
    // An amount of 0 means empty, but -1 still counts as holding liquid, and liquid 4 is not
    // drinkable. In the last case the first two vessels therefore drop out and index 2 is chosen.
    const Case cases[] = {
        {"an open waterskin", {{1, 5, false}}, 0},
        {"a covered one is passed over", {{1, 5, true}, {1, 5, false}}, 1},
        {"only a covered one", {{1, 5, true}}, -1},
        {"an empty one and an undrinkable one", {{1, 0, false}, {4, 5, false}, {1, -1, false}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressNeeds needs(manager);
        setNow(100.0f);
        const int hero = makeHungryPlayer(0);
        consumerOf(hero).water = 5.0f;
        give<Equipment>(hero);
        std::vector<int> vessels;
        for (std::size_t i = 0; i < c.pack.size(); ++i) {
            const int vessel = spawn();
            // The component's open flag is true for a covered vessel, so it takes the case's value
            // without negation. give returns the stored component, which is why it can be changed
            // in place.
            give(vessel, LiquidSource(c.pack[i].liquid, c.pack[i].amount)).open = c.pack[i].covered;
            // Pack order is slot order, shifted by one because slot 0 stays empty; that order
            // decides which vessel is first.
            manager.getComponent<Equipment>(hero).backpack[i + 1] = static_cast<std::uint32_t>(vessel);
            vessels.push_back(vessel);
        }
        needs.update(50.0f);
        const Actor& actor = manager.getComponent<Actor>(hero);
        const bool drinks = !actor.actionQueue.empty() && actor.actionQueue.front().name == "Drink";
        EXPECT_EQ(drinks, c.drunkFrom >= 0);
        if (drinks) {
            EXPECT_EQ(actor.actionQueue.front().target, vessels[static_cast<std::size_t>(c.drunkFrom)]);
        }
        RegionMap::instance().removeEntityAt(hero, {3, 3, 0});
    }
}

} // namespace
