/*
 * Checks the slow daily actions: idling, working, cleaning and refilling a container. A test
 * queues an action, runs the matching system and then reads what it left in the components, the
 * world clock and the message log. The player's deeds move the world clock, while other beings
 * spend their own actor time and must lag behind the clock before they act. The expected times are
 * counted from a clock that stands at minute 100.
 */
#include "systems/actions/Chores.h"

#include <gtest/gtest.h>

#include "components/Effects.h"
#include "components/Item.h"
#include "data/abilities/AbilityDatabase.h"
#include "systems/actions/EverydayTestSupport.h"

namespace {

class Chores : public EverydayWorld
{
  protected:
    void SetUp() override
    {
        EverydayWorld::SetUp();
        // Cleaning looks its effects up under these two ids. With the clock at 100, the durations
        // of 30 and 60 give the end times 130 and 160 that the tests expect.
        Ability fresh;
        fresh.id = fresh.name = "88";
        fresh.duration = 30.0f;
        Ability clean;
        clean.id = clean.name = "89";
        clean.duration = 60.0f;
        AbilityDatabase::instance().replaceAbilities({{"88", fresh}, {"89", clean}});
    }

    void clean(int cleaner, int source)
    {
        queueOf(cleaner).emplace_back(ActionType::Cleaning, "Clean", source);
        CleanUp(manager).update(16.0f);
    }

    // Gives the end times in the order the effects are stored, so a comparison also fails if an
    // effect was added twice or the two changed places. An entity without Effects gives an empty
    // list.
    std::vector<float> effectEnds(int entity)
    {
        std::vector<float> ends;
        if (manager.has<Effects>(entity)) {
            for (const ActiveEffect& effect : manager.getComponent<Effects>(entity).activeEffects)
                ends.push_back(effect.endTime);
        }
        return ends;
    }

    void fill(int actor, int container, Kelvane::GridPosition at = Kelvane::noPosition)
    {
        queueOf(actor).emplace_back(ActionType::Filling, "FillingLiquid", container, at, 0.0f);
        FillContainer(manager).update(16.0f);
    }

    LiquidSource& liquidOf(int entity) { return manager.getComponent<LiquidSource>(entity); }
};

TEST_F(Chores, IdlersCatchUpWithTheClockAndWorkingLastsItsDrawnSpell)
{
    struct Case
    {
        float behind;
        float timeAfter;
        bool idles;
    };
    // Ten minutes behind, an idler goes from 90 to 97, so one turn does not close the whole gap;
    // two behind goes from 98 to 99. Half a minute is too little, so the time and the queued
    // action both stay.
    const Case cases[] = {{10.0f, 97.0f, true}, {2.0f, 99.0f, true}, {0.5f, 99.5f, false}};
    Idling idling(manager);
    for (const Case& c : cases) {
        const int idler = spawnBeing({1, 1, 0});
        manager.getComponent<Actor>(idler).time = 100.0f - c.behind;
        queueOf(idler).emplace_back(ActionType::Standing, "Stand");
        idling.update(16.0f);
        EXPECT_FLOAT_EQ(manager.getComponent<Actor>(idler).time, c.timeAfter) << c.behind;
        EXPECT_EQ(queueOf(idler).empty(), c.idles) << c.behind;
    }

    // Working: the spell is drawn at the first idle turn and the action stays until it has passed.
    Kelvane::seedRandom(7);
    const int drawn = Kelvane::randomInt(5, 10);
    // Seeding again with 7 makes the system draw the number just drawn here. This holds only while
    // nothing else takes a random number between this line and the update, and while the system
    // draws from the same range.
    Kelvane::seedRandom(7);
    const int worker = spawnBeing({2, 1, 0});
    manager.getComponent<Actor>(worker).time = 90.0f;
    queueOf(worker).emplace_back(ActionType::Working, "Work");
    idling.update(16.0f);
    ASSERT_EQ(queueOf(worker).size(), 1u);
    EXPECT_FLOAT_EQ(queueOf(worker).front().timeLimit, 100.0f + static_cast<float>(drawn));
    // A draw of 7 would set the limit to 107: at 106.5 the action is still queued, at 107 it is
    // gone, so reaching the limit is enough.
    WorldClock::instance().minute = 100.0f + static_cast<float>(drawn) - 0.5f;
    idling.update(16.0f);
    EXPECT_EQ(queueOf(worker).size(), 1u);
    WorldClock::instance().minute = 100.0f + static_cast<float>(drawn);
    idling.update(16.0f);
    EXPECT_TRUE(queueOf(worker).empty());
}

TEST_F(Chores, CleaningUsesUpLiquidAndRenewsItsTwoEffects)
{
    const int basin = pond({6, 5, 0}, 1, 20);
    clean(player, basin);
    EXPECT_EQ(liquidOf(basin).amount, 0);
    // The ends are counted from minute 100, before the 0.2 minutes that cleaning costs are added
    // to the clock.
    EXPECT_EQ(effectEnds(player), (std::vector<float>{130.0f, 160.0f}));
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 100.2f);
    EXPECT_NE(lastMessage().find("feels fresher"), std::string::npos);

    // Empty now: the player hears of it and nothing is cleaned.
    clean(player, basin);
    EXPECT_NE(lastMessage().find("is empty"), std::string::npos);
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 100.2f);

    // Cleaning twice renews the two effects instead of adding them again.
    const int well = pond({4, 5, 0});
    WorldClock::instance().minute = 110.0f;
    clean(player, well);
    // Renewal is measured from the new minute: 110 plus 30 and 60. Adding instead would leave four
    // entries, 130 and 160 among them.
    EXPECT_EQ(effectEnds(player), (std::vector<float>{140.0f, 170.0f}));

    // Liquid on the cleaner is washed off; a covering liquid cannot be cleaned with.
    give(player, LiquidSource(4, 7)).open = true;
    clean(player, well);
    EXPECT_EQ(liquidOf(player).amount, 0);
    const int spill = pond({4, 4, 0}, 1, 10);
    liquidOf(spill).open = true;
    clean(player, spill);
    EXPECT_EQ(liquidOf(spill).amount, 10);
    EXPECT_TRUE(queueOf(player).empty());
}

TEST_F(Chores, OthersCleanOnTheirOwnTimeAndAreHeardOfOnlyWhenSeen)
{
    const int well = pond({10, 10, 0});
    const int washer = spawnBeing({10, 11, 0});
    manager.getComponent<Actor>(washer).time = 100.0f;
    clean(washer, well);
    EXPECT_EQ(queueOf(washer).size(), 1u) << "no time to spare yet";
    manager.getComponent<Actor>(washer).time = 99.0f;
    // The action from the first try is still queued, so the system is run directly; calling
    // clean() again would queue a second one.
    CleanUp(manager).update(16.0f);
    EXPECT_TRUE(queueOf(washer).empty());
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 100.0f) << "only the player moves the clock";
    EXPECT_FLOAT_EQ(manager.getComponent<Actor>(washer).time, 99.2f);
    EXPECT_EQ(effectEnds(washer).size(), 2u);
    EXPECT_TRUE(MessageLog::instance().lines.empty()) << "out of the player's sight";
}

TEST_F(Chores, FillingTakesFromTheFirstFittingSourceAround)
{
    struct Case
    {
        int contentType;
        int contentAmount;
        std::vector<std::pair<int, int>> sources; // type, amount, around the player in ring order
        int amountAfter;
        int typeAfter;
        std::vector<int> sourcesAfter;
    };
    const Case cases[] = {
        // 30 free: a source of 50 keeps 20.
        {1, 10, {{1, 50}}, 40, 1, {20}},
        // A source of 10 is emptied into the same container.
        {1, 10, {{1, 10}}, 20, 1, {0}},
        // An empty container takes the type of the first non-empty source.
        {0, 0, {{2, 0}, {3, 5}}, 5, 3, {0, 0}},
        // Water in it: other liquids are passed over.
        {1, 10, {{3, 50}, {1, -1}}, 40, 1, {50, -1}},
    };
    const Kelvane::GridPosition ring[] = {{5, 6, 0}, {6, 6, 0}, {6, 5, 0}};
    for (const Case& c : cases) {
        // Ponds of the last case would count as sources for this one. The restart also takes the
        // clock back, so each case expects 101 after its one minute of filling.
        restart();
        const int skin = carriedSkin(player, c.contentAmount, 40, c.contentType);
        std::vector<int> sources;
        for (std::size_t i = 0; i < c.sources.size(); ++i)
            sources.push_back(pond(ring[i], c.sources[i].first, c.sources[i].second));
        fill(player, skin);
        EXPECT_EQ(liquidOf(skin).amount, c.amountAfter) << c.contentAmount;
        EXPECT_EQ(liquidOf(skin).liquidType, c.typeAfter);
        for (std::size_t i = 0; i < sources.size(); ++i)
            EXPECT_EQ(liquidOf(sources[i]).amount, c.sourcesAfter[i]) << i;
        EXPECT_FLOAT_EQ(WorldClock::instance().minute, 101.0f);
        EXPECT_FLOAT_EQ(manager.getComponent<Actor>(player).time, 1.0f);
    }

    // Full: told so, nothing taken.
    restart();
    const int full = carriedSkin(player, 40, 40);
    const int source = pond({5, 6, 0}, 1, 50);
    fill(player, full);
    EXPECT_EQ(liquidOf(source).amount, 50);
    EXPECT_NE(lastMessage().find("already full"), std::string::npos);
}

TEST_F(Chores, EmptyingAContainerClearsTypeAndAmount)
{
    const int skin = carriedSkin(player, 25);
    queueOf(player).emplace_back(ActionType::Clearing, "Clear", skin);
    FillContainer(manager).update(16.0f);
    EXPECT_EQ(liquidOf(skin).amount, 0);
    // Type 0 with amount 0 is also how the filling table describes an empty container, which takes
    // on the type of the liquid it is filled with.
    EXPECT_EQ(liquidOf(skin).liquidType, 0);
    EXPECT_NE(lastMessage().find("You empty"), std::string::npos);
    EXPECT_TRUE(queueOf(player).empty());
}

} // namespace
