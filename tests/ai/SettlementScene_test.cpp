// Whole turns in a small settlement: by day a fisher walks to water and fishes and the workers go to
// their workbench; at night a worker walks to the bed he
// claimed, and one without a claim to a bed no living co-worker owns.

#include <map>

#include <gtest/gtest.h>

#include "ai/SettlementWorld.h"
#include "ai/StandInWalker.h"
#include "ai/WorkPlans.h"
#include "systems/movement/MovementRules.h"

namespace {

// Runs a settlement through a working day and then a night, and checks where its people end up and
// what they are doing. After each turn the test samples the front of every person's queue together
// with their position, so an action counts only when it is done in the right place. The day must
// come first, because the night begins from wherever work has left them. Workers, beds and the
// workshop are linked by entity and building ids, and those links decide who may use which bed.
class SettlementSceneTest : public SettlementWorld
{
  protected:
    void SetUp() override
    {
        SettlementWorld::SetUp();
        AWorkingAtBuilding::random().seed(1);
        makeLevel(24, {});
    }

    Kelvane::GridPosition at(int entity) { return manager.getComponent<Position2D>(entity).grid(); }
    std::string doing(int entity)
    {
        return queueOf(entity).empty() ? std::string() : queueOf(entity).front().name;
    }
};

TEST_F(SettlementSceneTest, FishersFishWorkersWorkByDayAndSleepInFreeBedsAtNight)
{
    const unsigned workshop = building(2, 2, 8, 8);
    const int bench = tool({9, 9, 0});
    const int anna = worker({3, 3, 0}, workshop);
    const int bram = worker({4, 3, 0}, workshop);
    const int late = worker({5, 3, 0}, workshop);
    // He keeps his id, Persona and Member, so his bed still leads to a dead co-worker. Taking him
    // off the tile and removing his AI and Actor parts keeps the body from blocking the way or
    // acting.
    manager.getComponent<Persona>(late).dead = true;
    RegionMap::instance().removeEntityAt(late, at(late));
    manager.removeComponent(late, Kelvane::componentTypeId<ArtificialIntelligence>);
    manager.removeComponent(late, Kelvane::componentTypeId<Actor>);
    const int bramsBed = bed({3, 8, 0}, bram);
    const int lateBed = bed({8, 3, 0}, late);
    // The claim is stored as the bed's id in this member field; Anna gets none and has to search.
    manager.getComponent<Member>(bram).value1 = static_cast<std::uint32_t>(bramsBed);
    const int fisherman = fisher({14, 14, 0}, workshop);
    const Kelvane::GridPosition water{20, 20, 0};
    const int spot = fishingSpot(water);

    setDayMinute(600);
    StandInTurn turn(manager);
    std::map<int, bool> worked;
    bool fished = false;
    for (int minute = 0; minute < 40; ++minute) {
        turn.wait(player);
        for (int person : {anna, bram})
            if (doing(person) == "WorkingAtBuilding" && MovementRules::reach(at(person), at(bench)) <= 1)
                worked[person] = true;
        // Fishing counts only within 5 tiles of the water and with a clear line to it, not merely
        // when it is planned.
        if (doing(fisherman) == "Fishing" && queueOf(fisherman).front().target == spot &&
            MovementRules::reach(at(fisherman), water) <= 5 && hasClearPath(manager, at(fisherman), water))
            fished = true;
    }
    EXPECT_TRUE(worked[anna]);
    EXPECT_TRUE(worked[bram]);
    EXPECT_TRUE(fished);
    EXPECT_NE(at(fisherman), (Kelvane::GridPosition{14, 14, 0})) << "the fisher walked";

    setDayMinute(1300);
    // Day actions left at the front of a queue would otherwise carry on into the night.
    for (int person : {anna, bram})
        queueOf(person).clear();
    std::map<int, int> sleptIn;
    for (int minute = 0; minute < 120 && sleptIn.size() < 2; ++minute) {
        turn.wait(player);
        for (int person : {anna, bram}) {
            if (queueOf(person).empty() || queueOf(person).front().name != "SleepInWorkplace")
                continue;
            const int place = queueOf(person).front().target;
            // A target of 0 is sleep without a bed. Planning to sleep is not enough: the sleeper
            // must have reached the bed's tile, and emplace keeps the first bed reached.
            if (place != 0 && at(person) == at(place))
                sleptIn.emplace(person, place);
        }
    }
    EXPECT_EQ(sleptIn[bram], bramsBed);
    EXPECT_EQ(sleptIn[anna], lateBed) << "the dead man's bed is free; Bram's is not";
}

} // namespace
