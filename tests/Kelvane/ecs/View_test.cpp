/*
 * Checks which entities a view over several component types yields, in what order, and what
 * happens when storages change during the walk. The smallest storage drives: the view goes through
 * its list from the last entry to the first and skips entities that lack one of the other types.
 * The fixture fills storages in a chosen order, so the expected sequences follow from the lists
 * given. Changes to the current entity and additions are allowed during a walk; after other
 * removals it only has to end and yield entities that still match.
 */
#include "Kelvane/ecs/View.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "EcsTestSupport.h"

namespace {

using namespace EcsTest;
using Kelvane::Manager;

class ViewTest : public ::testing::Test
{
  protected:
    ViewTest() { registerTestTypes(manager); }

    // Gives each listed entity (made on demand) a component of the type, in list order.
    template <typename T> void give(std::initializer_list<int> ids)
    {
        // registerEntity leaves the id counter alone, so a test that also creates entities must
        // set the counter above the ids listed here. Otherwise createEntity could return one of
        // them, and adding a type it already has would throw.
        for (int id : ids) {
            manager.registerEntity(id);
            manager.addComponent(id, T{});
        }
    }

    template <typename... T> std::vector<int> walk()
    {
        std::vector<int> seen;
        for (int entity : manager.view<T...>())
            seen.push_back(entity);
        return seen;
    }

    // Walks Position+Velocity, running `body` on each entity, and checks that every yielded entity
    // holds both types at the moment it is yielded.
    std::vector<int> walkChecked(const std::function<void(int)>& body)
    {
        std::vector<int> seen;
        for (int entity : manager.view<Position, Velocity>()) {
            // Checked before the body runs, since the body may remove the very components being
            // asked about.
            EXPECT_TRUE(manager.hasComponent(entity, kPosition) && manager.hasComponent(entity, kVelocity))
                << "yielded " << entity << " which no longer matches";
            seen.push_back(entity);
            body(entity);
            // Stops a walk that would not end by itself, so such a failure shows in the checks
            // instead of hanging the test.
            if (seen.size() > 1000)
                break;
        }
        return seen;
    }

    Manager manager;
};

TEST_F(ViewTest, TheSmallestStorageDrivesFromItsLastEntry)
{
    give<Position>({2, 3, 4, 5, 6});
    give<Velocity>({6, 4});
    // Velocity has two entries against five, so it drives whichever way the types are named. Its
    // list is 6, 4, and read from the back that gives 4, 6.
    EXPECT_EQ((walk<Position, Velocity>()), (std::vector<int>{4, 6}));
    EXPECT_EQ((walk<Velocity, Position>()), (std::vector<int>{4, 6}));
}

TEST_F(ViewTest, AmongEqualSizesTheFirstTypeDrives)
{
    give<Position>({7, 8});
    give<Velocity>({8, 7});
    EXPECT_EQ((walk<Position, Velocity>()), (std::vector<int>{8, 7}));
    EXPECT_EQ((walk<Velocity, Position>()), (std::vector<int>{7, 8}));

    give<Label>({1, 7, 8});
    give<Marker>({8});
    // Label has three entries and the other two types have two each, so Position drives as the
    // first of the smallest. With Marker added, its single entry drives instead.
    EXPECT_EQ((walk<Label, Position, Velocity>()), (std::vector<int>{8, 7}));
    EXPECT_EQ((walk<Label, Marker, Position, Velocity>()), std::vector<int>{8});
}

TEST_F(ViewTest, NothingToWalk)
{
    give<Position>({2, 3});
    EXPECT_EQ((walk<Position, Velocity>()), std::vector<int>{});
    give<Velocity>({4});
    EXPECT_EQ((walk<Position, Velocity>()), std::vector<int>{});
    const auto view = manager.view<Position, Velocity>();
    EXPECT_TRUE(view.begin() == view.end());
}

TEST_F(ViewTest, ProbingAnotherStorageNeverGrowsIt)
{
    give<Position>({3, 20000});
    give<Velocity>({3});
    give<Marker>({3, 20001, 40000});
    EXPECT_EQ((walk<Position, Velocity>()), std::vector<int>{3});
    EXPECT_EQ((walk<Marker, Velocity>()), std::vector<int>{3});
    EXPECT_EQ(manager.getStorage<Velocity>().sparse.size(), 1u);
}

// Changes the walk allows: every matching entity is still seen exactly once.
TEST_F(ViewTest, AllowedChangesDuringAWalk)
{
    struct Case
    {
        const char* name;
        std::function<void(Manager&, int)> body;
    };
    // Removing the current entity moves the driver's last entry into its place. Because the walk
    // runs from back to front, that entry has already been passed, so nothing is missed or seen
    // twice.
    const Case cases[] = {
        {"remove current from driver", [](Manager& m, int e) { m.removeComponent(e, kVelocity); }},
        {"remove current from other", [](Manager& m, int e) { m.removeComponent(e, kPosition); }},
        {"destroy current", [](Manager& m, int e) { m.destroyEntity(e); }},
        {"add to new entities",
         [](Manager& m, int) {
             const int created = m.createEntity();
             m.addComponent(created, Position{});
             m.addComponent(created, Velocity{});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.reset();
        registerTestTypes(manager);
        give<Position>({2, 3, 4, 5, 6, 7, 8});
        give<Velocity>({8, 2, 4, 6, 9, 10});
        // A reset keeps the counter, so it is set in each round. New entities then start at 11,
        // clear of the ids 2 to 10 in use.
        manager.entityCounter = 10;

        const std::vector<int> seen = walkChecked([&](int entity) { c.body(manager, entity); });
        // A multiset keeps duplicates, so an entity seen twice fails here just as a missing one
        // does. 9 and 10 have no Position and are skipped.
        EXPECT_EQ(std::multiset<int>(seen.begin(), seen.end()), (std::multiset<int>{2, 4, 6, 8}));
    }
    // Entities made during the last walk turn up in the next one, and only then.
    EXPECT_EQ(walkChecked([](int) {}), (std::vector<int>{14, 13, 12, 11, 6, 4, 2, 8}));
}

// A walk once kept its position after the driving list shrank under it and read past the list's
// end. The walk must end and yield only entities that still match.
TEST_F(ViewTest, ForbiddenChangesNeverReachPastTheList)
{
    struct Case
    {
        const char* name;
        std::function<void(Manager&, int)> body;
    };
    const Case cases[] = {
        {"remove unvisited from driver",
         [](Manager& m, int) {
             for (int e : {2, 3, 4, 5, 6})
                 m.removeComponentIfPresent(e, kVelocity);
         }},
        {"destroy unvisited",
         [](Manager& m, int) {
             for (int e : {2, 3, 4, 5})
                 m.destroyEntity(e);
         }},
        {"clear driver", [](Manager& m, int) { m.clearComponentStorage(kVelocity); }},
        {"clear both storages",
         [](Manager& m, int) {
             m.getStorage<Position>().clear();
             m.getStorage<Velocity>().clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.reset();
        registerTestTypes(manager);
        give<Position>({2, 3, 4, 5, 6, 7, 8, 9});
        give<Velocity>({2, 3, 4, 5, 6, 7, 8});

        // Velocity drives with 8 at the last of seven places. After "destroy unvisited" its list
        // is 8, 7, 6, so the old place lies past the end. Entities moved forward may then be
        // yielded again, which is why only the length and the first id are checked.
        const std::vector<int> seen = walkChecked([&](int entity) { c.body(manager, entity); });
        EXPECT_LE(seen.size(), 8u);
        EXPECT_EQ(seen.front(), 8);
    }
}

} // namespace
