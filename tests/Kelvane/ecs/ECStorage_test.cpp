/*
 * Exercises a container that keeps three things in step: the id list `direct`, the component list
 * beside it, and the paged `sparse` table that leads from an id to its position. The tests apply
 * operations and compare `direct` with an expected order, while expectParallel and
 * expectBulkyParallel compare each component's stored owner with the id at the same position.
 * Label serves the small cases and Bulky those that must cross block edges. A random run checks
 * the storage against a plain list of pairs.
 */
#include "Kelvane/ecs/ECStorage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "EcsTestSupport.h"

namespace {

using EcsTest::expectParallel;
using EcsTest::label;
using EcsTest::Label;
using EcsTest::owners;
using EcsTest::thrownMessage;
using Storage = Kelvane::ECStorage<Label>;

// Positions follow the order of the ids given, and the text "c" plus id lets a later check tell an
// original component from a replacement.
void fill(Storage& storage, std::initializer_list<int> ids)
{
    for (int id : ids)
        storage.add(id, label(id, "c" + std::to_string(id)));
}

TEST(ECStorage, RemoveKeepsComponentsWithTheirIds)
{
    struct Case
    {
        int removed;
        std::vector<int> ids;
    };
    // All cases start from {3, 5, 8}. Removing 3 moves 8 from position 2 to 0, giving {8, 5};
    // removing 5 moves it to position 1, giving {3, 8}.
    const Case cases[] = {
        {3, {8, 5}},        // the last entry fills the hole
        {8, {3, 5}},        // the last entry itself: nothing moves
        {5, {3, 8}},        //
        {4, {3, 5, 8}},     // absent, in an allocated page
        {20000, {3, 5, 8}}, // absent, page never allocated
        {-1, {3, 5, 8}},    // never storable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        Storage storage;
        fill(storage, {3, 5, 8});
        storage.remove(c.removed);
        EXPECT_EQ(storage.direct, c.ids);
        EXPECT_EQ(owners(storage), c.ids);
        // Ids 3, 5 and 8 share page 0. Id 20000 belongs to page 2 (20000 / 8192), and asking to
        // remove it must not grow the table.
        EXPECT_EQ(storage.sparse.size(), 1u);
        expectParallel(storage);
    }
}

// Removing an absent id once took the position of -1 (or of an unallocated page) and shortened
// only the component list.
TEST(ECStorage, RemoveOfAnAbsentIdLeavesEveryComponentInPlace)
{
    Storage storage;
    fill(storage, {1, 2});
    storage.remove(2);
    storage.remove(2);
    storage.remove(0);
    EXPECT_EQ(storage.direct, std::vector<int>{1});
    EXPECT_EQ(storage.components.at(0).text, "c1");
    expectParallel(storage);

    // No page exists here, so even id 0 has no slot to look up.
    Storage empty;
    empty.remove(0);
    EXPECT_TRUE(empty.components.empty());
}

// A second add of an id once appended its component before the id was refused, leaving every
// later component one position off.
TEST(ECStorage, RefusedAddLeavesBothListsAsTheyWere)
{
    Storage storage;
    fill(storage, {7});
    EXPECT_EQ(thrownMessage<std::exception>([&] { storage.add(7, label(7, "second")); }),
              "Entity 7 already exists in EntitySparseSet!");
    EXPECT_THROW(storage.add(-4, label(-4)), std::out_of_range);
    // A component left behind by either refusal would make the component list longer than
    // `direct`, which expectParallel notices.
    fill(storage, {9});
    EXPECT_EQ(storage.components.at(0).text, "c7");
    expectParallel(storage);
}

TEST(ECStorage, AComponentFilledInPlaceIsKeptOnlyWhenAllWentWell)
{
    Storage storage;
    fill(storage, {7, 3});
    int fills = 0;
    // The slot is written before the throw, so a failed fill leaves a finished-looking component
    // behind unless emplace drops it.
    const auto filler = [&fills](int owner, bool fails) {
        return [&fills, owner, fails](Label& slot) {
            ++fills;
            slot = label(owner, "filled");
            if (fails)
                throw std::runtime_error("unreadable");
        };
    };
    EXPECT_THROW(storage.emplace(5, filler(5, true)), std::runtime_error);
    EXPECT_THROW(storage.emplace(7, filler(7, false)), std::exception);
    EXPECT_THROW(storage.emplace(-2, filler(-2, false)), std::out_of_range);
    // Id 5 reached the filler, so a count of 2 means one of the two refused ids was filled as well
    // before being turned away. That component must be gone too.
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(owners(storage), (std::vector<int>{7, 3}));
    EXPECT_EQ(storage.components.at(0).text, "c7");
    expectParallel(storage);

    // The failed attempt must leave id 5 free for this one. It lands at the end, and the reference
    // returned is to the stored component, not to a copy.
    Label& added = storage.emplace(5, filler(5, false));
    EXPECT_EQ(&added, &storage.components.back());
    EXPECT_EQ(storage.components.at(static_cast<std::size_t>(storage.indexOf(5))).text, "filled");
    expectParallel(storage);
}

TEST(ECStorage, SwapMovesComponentsAlongWithIds)
{
    Storage storage;
    // Id 9000 lies in page 1, the other two in page 0, so the swap has to update slots in two
    // pages.
    fill(storage, {3, 9000, 5});
    storage.swap(0, 1);
    EXPECT_EQ(storage.direct, (std::vector<int>{9000, 3, 5}));
    expectParallel(storage);

    // Index 3 equals the size, which makes it the first one out of range.
    EXPECT_EQ(thrownMessage<std::exception>([&] { storage.swap(1, 3); }),
              "Unable to swap indexes 1 and 3, size of direct is 3 in EntitySparseSet");
    EXPECT_EQ(storage.direct, (std::vector<int>{9000, 3, 5}));
    expectParallel(storage);
}

TEST(ECStorage, MergeLetsTheIncomingComponentWin)
{
    EcsTest::FolderLogCapture log;
    Storage own;
    own.add(6, label(6, "R"));
    own.add(8, label(8, "S"));
    Storage other;
    other.add(5, label(5, "P"));
    other.add(6, label(6, "Q"));

    // The order is that of taking the shared id 6 out first, leaving {8}, and then appending 5 and
    // 6 from the other storage.
    own.merge(other);
    EXPECT_EQ(own.direct, (std::vector<int>{8, 5, 6}));
    std::vector<std::string> texts;
    for (const Label& component : own.components)
        texts.push_back(component.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"S", "P", "Q"}));
    expectParallel(own);
    EXPECT_EQ(other.direct, (std::vector<int>{5, 6}));
    expectParallel(other);
    // Only id 6 is shared, so a single line is expected.
    EXPECT_EQ(log.text(), "[warning] Entity 6 already exists in ECS! Overriding.\n");

    // Here every id is shared. Removing and appending as usual would alter the very list being
    // read, yet the order must stay as it is.
    own.merge(own);
    EXPECT_EQ(own.direct, (std::vector<int>{8, 5, 6}));
    expectParallel(own);
}

TEST(ECStorage, ReserveShrinkAndClearKeepTheListsTogether)
{
    Storage storage;
    storage.reserve(100);
    EXPECT_TRUE(storage.direct.empty());
    EXPECT_GE(storage.capacity(), 100u);
    EXPECT_GE(storage.components.capacity(), 100u);
    // The largest std::size_t is more than can be allocated; the storage must remain usable after
    // the refusal.
    EXPECT_THROW(storage.reserve(static_cast<std::size_t>(-1)), std::length_error);

    fill(storage, {1, 30000});
    // The room past the last component, in bytes: what a loader may have mapped ahead.
    const std::vector<std::span<std::byte>> rooms = storage.unusedRoom();
    ASSERT_FALSE(rooms.empty());
    EXPECT_EQ(rooms.front().data(), reinterpret_cast<std::byte*>(&storage.components[1] + 1));
    std::size_t roomBytes = 0;
    for (const std::span<std::byte>& room : rooms)
        roomBytes += room.size();
    // Two components are stored, so the spans together cover the capacity less two.
    EXPECT_EQ(roomBytes, (storage.components.capacity() - 2) * sizeof(Label));
    storage.clear();
    EXPECT_TRUE(storage.components.empty());
    EXPECT_TRUE(storage.sparse.empty());
    // clear() emptied the page table, so this add has to allocate the page of 30000 again.
    fill(storage, {30000});
    expectParallel(storage);

    storage.remove(30000);
    storage.shrink();
    EXPECT_TRUE(storage.sparse.empty());
    EXPECT_EQ(storage.components.capacity(), 0u);
}

// The storage against a list of (id, text) pairs that applies the same rules.
TEST(ECStorage, MatchesAModelUnderRandomOperations)
{
    // The fixed seed repeats the same run with the same standard library, so a reported step can
    // be reached again.
    std::mt19937 random(777);
    // Gives 0 to n - 1. n must be at least 1, because n - 1 would wrap around for zero.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };

    Storage storage;
    std::vector<std::pair<int, std::string>> model;
    for (int step = 0; step < 10000; ++step) {
        // Ids are 0..39 or 8180..8219; the second range straddles the page edge at 8192. With only
        // 80 ids, both present and absent ones come up often.
        const int id = static_cast<int>(pick(40)) + (pick(2) == 0 ? 0 : 8180);
        const auto found =
            std::find_if(model.begin(), model.end(), [&](const auto& entry) { return entry.first == id; });
        switch (pick(3)) {
        case 0: {
            const std::string text = "s" + std::to_string(step);
            if (found != model.end()) {
                EXPECT_THROW(storage.add(id, label(id, text)), std::exception);
            } else {
                storage.add(id, label(id, text));
                model.emplace_back(id, text);
            }
            break;
        }
        case 1:
            storage.remove(id);
            // The last pair overwrites the hole, as in the storage. When the removed pair is
            // itself the last, it is assigned to itself and then popped.
            if (found != model.end()) {
                *found = model.back();
                model.pop_back();
            }
            break;
        default: {
            // The extra one lets the index just past the end come up, and keeps the argument of
            // pick above zero while the model is empty.
            const std::size_t i = pick(model.size() + 1);
            const std::size_t j = pick(model.size() + 1);
            if (i < model.size() && j < model.size()) {
                storage.swap(i, j);
                std::swap(model[i], model[j]);
            } else {
                EXPECT_THROW(storage.swap(i, j), std::exception);
            }
        }
        }
        ASSERT_EQ(storage.direct.size(), model.size()) << "step " << step;
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(storage.direct[i], model[i].first) << "step " << step;
            ASSERT_EQ(storage.components[i].text, model[i].second) << "step " << step;
        }
        // Scanning reads 8192 slots for each allocated page, so it runs once in a thousand steps;
        // the slots of the stored ids are checked at every step.
        EcsTest::expectIndexConsistent(storage, step % 1000 == 0);
    }
    expectParallel(storage);
}

// So large that a block holds four: the cases below cross block edges.
struct Bulky
{
    int owner = 0;
    std::string text;
    std::array<std::byte, 8192> padding{};
};

using BulkyStorage = Kelvane::ECStorage<Bulky>;
// The block edges in the cases and the capacities 8 and 12 expected below rest on this value.
static_assert(Kelvane::BlockList<Bulky>::kBlockSize == 4);

// Both bounds are included: 100 to 108 adds nine components, two full blocks and one slot of a
// third.
void addBulky(BulkyStorage& storage, int first, int last, const std::string& text = "b")
{
    for (int id = first; id <= last; ++id)
        storage.add(id, Bulky{id, text + std::to_string(id), {}});
}

// Each component at its owner's position, with the text it was given.
void expectBulkyParallel(const BulkyStorage& storage)
{
    // Checked first so that the indexing below stays in range. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    ASSERT_EQ(storage.components.size(), storage.direct.size());
    for (std::size_t i = 0; i < storage.direct.size(); ++i) {
        const int id = storage.direct[i];
        ASSERT_EQ(storage.components[i].owner, id) << "position " << i;
        ASSERT_EQ(static_cast<std::size_t>(storage.indexOf(id)), i);
        // Only the end is compared, since the tests use different prefixes.
        ASSERT_TRUE(storage.components[i].text.ends_with(std::to_string(id))) << storage.components[i].text;
    }
}

TEST(ECStorage, ComponentsStayPutWhileTheStorageGrows)
{
    BulkyStorage storage;
    addBulky(storage, 100, 102);
    std::vector<const Bulky*> kept;
    for (int id = 100; id <= 102; ++id)
        kept.push_back(&storage.components[static_cast<std::size_t>(storage.indexOf(id))]);
    // Takes position 3, the last slot of the first block. The reference has to survive the 37 adds
    // that follow, which bring the storage to 41 components in eleven blocks.
    Bulky& filled = storage.emplace(103, [](Bulky& slot) { slot = Bulky{103, "b103", {}}; });
    addBulky(storage, 104, 140);
    for (int id = 100; id <= 102; ++id)
        EXPECT_EQ(&storage.components[static_cast<std::size_t>(storage.indexOf(id))],
                  kept[static_cast<std::size_t>(id - 100)]);
    EXPECT_EQ(&storage.components[3], &filled);
    EXPECT_EQ(filled.text, "b103");
    expectBulkyParallel(storage);
}

TEST(ECStorage, RemovalAndSwapAcrossBlockEdges)
{
    // Ids 100..108: blocks [100..103] [104..107] [108].
    struct Case
    {
        const char* name;
        // A plain function pointer is enough as long as the lambdas capture nothing.
        void (*change)(BulkyStorage&);
        std::vector<int> ids;
    };
    // Id 108 starts alone at position 8. Removing 100 and then 101 brings 108 to position 0 and,
    // as the new last entry, 107 to position 1.
    const Case cases[] = {
        {"last of the first block",
         [](BulkyStorage& s) { s.remove(103); },
         {100, 101, 102, 108, 104, 105, 106, 107}},
        {"first of a block",
         [](BulkyStorage& s) { s.remove(104); },
         {100, 101, 102, 103, 108, 105, 106, 107}},
        {"alone in the last block",
         [](BulkyStorage& s) { s.remove(108); },
         {100, 101, 102, 103, 104, 105, 106, 107}},
        {"two in a row from the tail",
         [](BulkyStorage& s) {
             s.remove(100);
             s.remove(101);
         },
         {108, 107, 102, 103, 104, 105, 106}},
        {"swap over an edge",
         [](BulkyStorage& s) { s.swap(3, 4); },
         {100, 101, 102, 104, 103, 105, 106, 107, 108}},
        {"swap first and last",
         [](BulkyStorage& s) { s.swap(0, 8); },
         {108, 101, 102, 103, 104, 105, 106, 107, 100}},
        {"emptied block refilled",
         [](BulkyStorage& s) {
             // Position 8 is emptied and taken again by 109, so the third block goes from one
             // component to none and back to two.
             s.remove(108);
             s.add(109, Bulky{109, "b109", {}});
             s.add(110, Bulky{110, "b110", {}});
         },
         {100, 101, 102, 103, 104, 105, 106, 107, 109, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BulkyStorage storage;
        addBulky(storage, 100, 108);
        c.change(storage);
        EXPECT_EQ(storage.direct, c.ids);
        expectBulkyParallel(storage);
    }
}

TEST(ECStorage, MergeAcrossBlocksLetsTheIncomingComponentWin)
{
    EcsTest::FolderLogCapture log;
    BulkyStorage own;
    addBulky(own, 100, 105, "own");
    BulkyStorage other;
    addBulky(other, 104, 110, "new");
    // Ids 104 and 105 are shared. Taking them out leaves 100 to 103, exactly the first block, and
    // the seven incoming components follow in order.
    own.merge(other);
    EXPECT_EQ(own.direct, (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
    expectBulkyParallel(own);
    for (std::size_t i = 0; i < own.components.size(); ++i)
        EXPECT_EQ(own.components[i].text.substr(0, 3), i < 4 ? "own" : "new") << i;
    expectBulkyParallel(other);
    EXPECT_EQ(other.components.size(), 7u);
}

TEST(ECStorage, ClearAndShrinkAcrossBlocks)
{
    BulkyStorage storage;
    addBulky(storage, 100, 108);
    storage.clear();
    EXPECT_TRUE(storage.components.empty());
    EXPECT_TRUE(storage.sparse.empty());
    // Nine components had needed three blocks of four, and clear() keeps those blocks.
    EXPECT_EQ(storage.components.capacity(), 12u);

    addBulky(storage, 100, 108);
    // Leaves 100 to 104. Five components need two blocks, so shrink() can give back the third and
    // the capacity drops to 8.
    for (int id = 108; id > 104; --id)
        storage.remove(id);
    storage.shrink();
    EXPECT_EQ(storage.components.capacity(), 8u);
    expectBulkyParallel(storage);
    // Five and four make nine, which needs a third block again.
    addBulky(storage, 120, 123);
    EXPECT_EQ(storage.components.capacity(), 12u);
    expectBulkyParallel(storage);

    // Walks a copy, because remove() changes `direct` during the loop.
    for (int id : std::vector<int>(storage.direct))
        storage.remove(id);
    storage.shrink();
    EXPECT_EQ(storage.components.capacity(), 0u);
    EXPECT_TRUE(storage.sparse.empty());
}

} // namespace
