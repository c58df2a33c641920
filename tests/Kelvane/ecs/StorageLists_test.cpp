#include "Kelvane/ecs/StorageLists.h"

#include <vector>

#include <gtest/gtest.h>

#include "EcsTestSupport.h"

namespace {

using namespace EcsTest;
using Kelvane::Manager;
using Kelvane::StorageLists;

// A walk down the Position list that reads Velocity and Label at its place there, whatever their lists'
// order: every component it reaches must be the entity's own.
TEST(StorageListsTest, AWalkReadsAtItsPlaceOnlyWhatTheEntityHolds)
{
    struct Case
    {
        const char* what;
        std::vector<int> velocities;
        std::vector<int> labels;
        std::size_t walked;
    };
    const std::vector<Case> cases{
        {"one order", {2, 3, 4, 5}, {2, 3, 4, 5}, 4},
        {"other orders", {5, 4, 3, 2}, {3, 5, 2, 4}, 4},
        {"one missing in between", {2, 3, 4, 5}, {2, 4, 5}, 4},
        {"shifted by one", {9, 2, 3, 4, 5}, {2, 3, 4, 5, 9}, 4},
        // The smaller list drives: the walk does not go down the Position list.
        {"walked in another list's order", {5, 3}, {2, 3, 4, 5}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manager manager;
        registerTestTypes(manager);
        for (int id : {2, 3, 4, 5, 9}) {
            manager.registerEntity(id);
            if (id != 9)
                manager.addComponent(id, Position{id, 0});
        }
        for (int id : c.velocities)
            manager.addComponent(id, Velocity{id});
        for (int id : c.labels)
            manager.addComponent(id, Label{id, {}, {}});

        const StorageLists<const Position> positions(manager.getStorage<Position>());
        const StorageLists<const Velocity> velocities(manager.getStorage<Velocity>());
        const StorageLists<const Label> labels(manager.getStorage<Label>());
        std::vector<int> seen;
        std::size_t place = positions.direct().size();
        for (const int entity : manager.view<Position, Velocity>()) {
            place = positions.placeOf(entity, place - 1);
            ASSERT_LT(place, positions.direct().size());
            EXPECT_EQ(positions.components()[place].x, entity);
            EXPECT_EQ(velocities.of(entity, place).dx, entity);
            if (labels.contains(entity))
                EXPECT_EQ(labels.of(entity, place).owner, entity);
            seen.push_back(entity);
        }
        EXPECT_EQ(seen.size(), c.walked);
        // A guess past the end is answered from the page table.
        EXPECT_EQ(velocities.of(3, 1000).dx, 3);
        EXPECT_EQ(positions.placeOf(5, static_cast<std::size_t>(-1)), positions.placeOf(5, 0));
    }
}

} // namespace
