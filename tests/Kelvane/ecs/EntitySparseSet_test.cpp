/*
 * Checks a set of ints that keeps its members in the dense list `direct` and finds them through
 * `sparse`, a table whose pages of 8192 slots are allocated as ids need them. Removal moves the
 * last id into the hole, so the expected lists follow neither sorted nor insertion order. Besides
 * `direct`, the tests look at which pages exist, and expectIndexConsistent confirms that the slots
 * point back at the right positions. Fixed cases cover page edges and refused calls; a random run
 * compares the set with a plain vector.
 */
#include "Kelvane/ecs/EntitySparseSet.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "EcsTestSupport.h"

namespace {

using EcsTest::expectIndexConsistent;
using EcsTest::thrownMessage;
using Kelvane::EntitySparseSet;

// Lets a test write its starting ids in braces. They go through add() one by one, so a repeated id
// throws from the constructor.
struct IdSet : EntitySparseSet
{
    // Has to be spelled out, since declaring the other constructor suppresses the implicit one.
    IdSet() = default;
    IdSet(std::initializer_list<int> ids)
    {
        for (int id : ids)
            add(id);
    }
};

// Gives the table indexes that hold a page and skips null entries. A set with only 24577 has a
// table of four entries and yields {3}.
std::vector<std::size_t> allocatedPages(const EntitySparseSet& set)
{
    std::vector<std::size_t> pages;
    for (std::size_t i = 0; i < set.sparse.size(); ++i) {
        if (set.sparse[i])
            pages.push_back(i);
    }
    return pages;
}

TEST(EntitySparseSet, AllocatesOnlyThePageOfAnAddedId)
{
    struct Case
    {
        int id;
        std::size_t page;
    };
    // The page is id / 8192: 8191 is the last id of page 0, 8192 the first of page 1, and 24577 =
    // 3 * 8192 + 1 falls in page 3.
    const Case cases[] = {{0, 0}, {8191, 0}, {8192, 1}, {8193, 1}, {16383, 1}, {24577, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        IdSet set;
        set.add(c.id);
        EXPECT_EQ(set.sparse.size(), c.page + 1);
        EXPECT_EQ(allocatedPages(set), std::vector<std::size_t>{c.page});
        EXPECT_TRUE(set.contains(c.id));
        EXPECT_EQ(set.indexOf(c.id), 0);
        // The neighbours reach awkward places: -1 for id 0, a null page below 8192, and a page
        // past the end of the table above 8191.
        EXPECT_FALSE(set.contains(c.id - 1));
        EXPECT_FALSE(set.contains(c.id + 1));
        expectIndexConsistent(set);
    }
}

TEST(EntitySparseSet, IdsOnBothSidesOfAPageBoundaryAreIndependent)
{
    IdSet set{8191, 8192, 8193};
    EXPECT_EQ(allocatedPages(set), (std::vector<std::size_t>{0, 1}));
    set.remove(8192);
    EXPECT_TRUE(set.contains(8191));
    EXPECT_FALSE(set.contains(8192));
    EXPECT_TRUE(set.contains(8193));
    EXPECT_EQ(set.direct, (std::vector<int>{8191, 8193}));
    expectIndexConsistent(set);
}

TEST(EntitySparseSet, ContainsNeverGrowsThePageTable)
{
    IdSet set{5};
    // Negative ids, the first id past the only page, and ids far beyond it (1 << 20 would be page
    // 128).
    for (int id : {-1, INT_MIN, 8192, 1 << 20, INT_MAX}) {
        EXPECT_FALSE(set.contains(id)) << id;
    }
    EXPECT_EQ(set.sparse.size(), 1u);
}

TEST(EntitySparseSet, RemoveMovesTheLastIdIntoTheHole)
{
    IdSet set{4, 9, 13};
    set.remove(4);
    EXPECT_EQ(set.direct, (std::vector<int>{13, 9}));
    EXPECT_EQ(set.indexOf(13), 0);
    EXPECT_FALSE(set.contains(4));
    // None of these three is stored: one was just removed, one has no page, and one is negative.
    set.remove(4);
    set.remove(20000);
    set.remove(-7);
    EXPECT_EQ(set.direct, (std::vector<int>{13, 9}));
    set.remove(13);
    EXPECT_EQ(set.direct, std::vector<int>{9});
    expectIndexConsistent(set);
}

TEST(EntitySparseSet, RefusedOperationsChangeNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(IdSet&)> action;
        std::string message;
    };
    const Case cases[] = {
        {"duplicate", [](IdSet& s) { s.add(7); }, "Entity 7 already exists in EntitySparseSet!"},
        {"swap beyond", [](IdSet& s) { s.swap(0, 3); },
         "Unable to swap indexes 0 and 3, size of direct is 3 in EntitySparseSet"},
        {"swap both beyond", [](IdSet& s) { s.swap(5, 4); },
         "Unable to swap indexes 5 and 4, size of direct is 3 in EntitySparseSet"},
        {"negative id", [](IdSet& s) { s.add(-2); }, "Entity -2 cannot be stored in EntitySparseSet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new set for each case keeps one refusal from affecting the next.
        IdSet set{7, 8, 9};
        EXPECT_EQ(thrownMessage<std::exception>([&] { c.action(set); }), c.message);
        EXPECT_EQ(set.direct, (std::vector<int>{7, 8, 9}));
        // Ids 7 to 9 share page 0, and no refused call may add a page.
        EXPECT_EQ(set.sparse.size(), 1u);
        expectIndexConsistent(set);
    }
}

TEST(EntitySparseSet, SwapExchangesIdsAndTheirSlots)
{
    IdSet set{3, 9000, 5};
    set.swap(0, 2);
    // Swapping a position with itself is allowed and must leave that id's slot intact.
    set.swap(1, 1);
    EXPECT_EQ(set.direct, (std::vector<int>{5, 9000, 3}));
    expectIndexConsistent(set);
}

TEST(EntitySparseSet, ShrinkReleasesPagesOnlyWhenEmpty)
{
    IdSet set{5, 9000};
    set.remove(5);
    set.shrink();
    // Page 0 has no ids left but stays while the set still holds 9000; only the id list is cut to
    // size.
    EXPECT_EQ(allocatedPages(set), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(set.capacity(), 1u);

    set.remove(9000);
    // Removing the last id frees no page by itself; that waits for shrink().
    EXPECT_EQ(allocatedPages(set), (std::vector<std::size_t>{0, 1}));
    set.shrink();
    EXPECT_TRUE(set.sparse.empty());
    EXPECT_EQ(set.sparse.capacity(), 0u);
    EXPECT_EQ(set.capacity(), 0u);
}

TEST(EntitySparseSet, ClearKeepsRoomAndAddWorksAfterwards)
{
    IdSet set;
    set.reserve(50);
    set.add(20000);
    set.clear();
    EXPECT_TRUE(set.sparse.empty());
    EXPECT_TRUE(set.direct.empty());
    // clear() drops the pages but keeps the room reserved for the id list.
    EXPECT_GE(set.capacity(), 50u);
    EXPECT_FALSE(set.contains(20000));
    set.add(20000);
    EXPECT_EQ(allocatedPages(set), std::vector<std::size_t>{2});
    expectIndexConsistent(set);
}

TEST(EntitySparseSet, MergeAppendsAndOverridesCommonIds)
{
    EcsTest::FolderLogCapture log;
    IdSet own{6, 8};
    IdSet other{5, 6};
    // Appending 5 gives {6, 8, 5}. Then 6 is removed, 5 fills its hole, and 6 goes to the end: {5,
    // 8, 6}. ECStorage orders the same ids differently, as {8, 5, 6}.
    own.merge(other);
    EXPECT_EQ(own.direct, (std::vector<int>{5, 8, 6}));
    EXPECT_EQ(other.direct, (std::vector<int>{5, 6}));
    expectIndexConsistent(own);
    EXPECT_EQ(log.text(), "[error] Entity 6 already exists in SparseSet! Overriding\n");

    own.merge(own);
    EXPECT_EQ(own.direct, (std::vector<int>{5, 8, 6}));
}

// The set against a plain list that applies the same rules; ids cluster at the page edges.
TEST(EntitySparseSet, MatchesAModelUnderRandomOperations)
{
    std::vector<int> pool;
    // Takes six ids on each side of a page edge, from base - 6 to base + 5. Base 0 loses its
    // negative half, so the pool holds 6 + 3 * 12 = 42 ids.
    for (int base : {0, 8192, 16384, 3 * 8192}) {
        for (int id = base - 6; id < base + 6; ++id) {
            if (id >= 0)
                pool.push_back(id);
        }
    }
    std::mt19937 random(12345);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };

    IdSet set;
    std::vector<int> model;
    for (int step = 0; step < 20000; ++step) {
        const int id = pool[pick(pool.size())];
        const auto found = std::find(model.begin(), model.end(), id);
        switch (pick(4)) {
        // Two of the four draws add and one removes, which pushes the set towards holding many
        // ids.
        case 0:
        case 1:
            if (found != model.end()) {
                EXPECT_THROW(set.add(id), std::exception);
            } else {
                set.add(id);
                model.push_back(id);
            }
            break;
        case 2:
            set.remove(id);
            if (found != model.end()) {
                *found = model.back();
                model.pop_back();
            }
            break;
        default: {
            // The extra two let size and size + 1 come up as bad indexes, and keep the argument of
            // pick above zero for an empty model.
            const std::size_t i = pick(model.size() + 2);
            const std::size_t j = pick(model.size() + 2);
            if (i < model.size() && j < model.size()) {
                set.swap(i, j);
                std::swap(model[i], model[j]);
            } else {
                EXPECT_THROW(set.swap(i, j), std::exception);
            }
        }
        }
        ASSERT_EQ(set.direct, model) << "step " << step;
        expectIndexConsistent(set, step % 1000 == 0);
    }
    expectIndexConsistent(set);
}

} // namespace
