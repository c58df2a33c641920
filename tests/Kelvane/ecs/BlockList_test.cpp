/*
 * Tests a list that stores its entries in fixed-size blocks, so growing adds a block and leaves
 * existing entries where they are. Two entry types serve different ends: a very large one makes
 * block edges come every four entries, and a counting one shows values that are leaked, destroyed
 * twice or left over after a failed copy. The tests cover growth, iteration and searching across
 * blocks, failure, clearing and shrinking, copies and moves, and the unused space that the list
 * exposes.
 */
#include "Kelvane/ecs/BlockList.h"
#include "Kelvane/ecs/BlockListSearch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <numeric>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Large enough that a block holds only a few: every test below crosses block edges within a dozen.
struct Wide
{
    int value = 0;
    std::string text;
    std::array<std::byte, 8192> padding{};
};

using WideList = Kelvane::BlockList<Wide>;
// The entry counts and capacities below are worked out for four entries per block.
static_assert(WideList::kBlockSize == 4);
static_assert(std::ranges::random_access_range<WideList>);
static_assert(std::ranges::random_access_range<const WideList>);

// Counts the live values, and throws on a copy once `failCopies` is set.
struct Counted
{
    // Every constructor that completes adds one and the destructor takes one away, so the count
    // must be back at 0 once a test's lists and values are gone.
    static inline int live = 0;
    static inline bool failCopies = false;

    int value = 0;
    std::string text = std::string(40, 'x'); // on the heap: a value made twice or never freed shows

    explicit Counted(int value = 0) : value(value) { ++live; }
    Counted(const Counted& other) : value(other.value), text(other.text)
    {
        // Thrown before the count goes up, because no destructor runs for an object whose
        // constructor failed.
        if (failCopies)
            throw std::runtime_error("copy refused");
        ++live;
    }
    // A moved-from value is still destroyed later, so the new one has to be counted as well.
    Counted(Counted&& other) noexcept : value(other.value), text(std::move(other.text)) { ++live; }
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) = default;
    ~Counted() { --live; }
};

using CountedList = Kelvane::BlockList<Counted>;

// Entry i holds the value i and the text "w" followed by i, so a misplaced entry shows in either.
WideList wideList(int n)
{
    WideList list;
    for (int i = 0; i < n; ++i)
        list.push_back(Wide{i, "w" + std::to_string(i), {}});
    return list;
}

std::vector<int> values(const WideList& list)
{
    std::vector<int> result;
    for (const Wide& entry : list)
        result.push_back(entry.value);
    return result;
}

std::size_t roomBytes(const std::vector<std::span<std::byte>>& rooms)
{
    std::size_t bytes = 0;
    for (const std::span<std::byte>& room : rooms)
        bytes += room.size();
    return bytes;
}

TEST(BlockList, GrowingNeverMovesAnEntry)
{
    WideList list;
    std::vector<const Wide*> addresses;
    // 37 entries fill nine blocks and put one entry into a tenth, which gives a capacity of 40.
    for (int i = 0; i < 4 * 9 + 1; ++i) {
        list.push_back(Wide{i, "w" + std::to_string(i), {}});
        addresses.push_back(&list.back());
    }
    EXPECT_EQ(list.size(), 37u);
    EXPECT_EQ(list.capacity(), 40u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Each address was taken when its entry was added, so any move during later growth would
        // show here.
        EXPECT_EQ(&list[i], addresses[i]) << i;
        EXPECT_EQ(list[i].value, static_cast<int>(i));
        EXPECT_EQ(list.at(i).text, "w" + std::to_string(i));
    }
    EXPECT_EQ(&list.front(), addresses.front());
    EXPECT_THROW((void)list.at(37), std::out_of_range);

    // A reference to an entry, pushed while the list makes a new block for it.
    WideList full = wideList(4);
    // The argument lies inside the list itself, so it must stay readable until the copy has been
    // made.
    full.push_back(full[0]);
    EXPECT_EQ(full[4].text, "w0");
}

TEST(BlockList, IteratorsWalkAcrossBlocks)
{
    WideList list = wideList(11);
    // Eleven entries take up blocks of 4, 4 and 3, so the swaps reach from one block into another.
    std::reverse(list.begin(), list.end());
    EXPECT_EQ(values(list), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    std::sort(list.begin(), list.end(), [](const Wide& a, const Wide& b) { return a.value < b.value; });
    std::vector<int> ordered(11);
    std::iota(ordered.begin(), ordered.end(), 0);
    EXPECT_EQ(values(list), ordered);

    const WideList& constant = list;
    const auto found =
        std::find_if(constant.begin(), constant.end(), [](const Wide& w) { return w.value == 6; });
    ASSERT_NE(found, constant.end());
    EXPECT_EQ(found - constant.begin(), 6);
    EXPECT_EQ(&*found, &list[6]);
    EXPECT_EQ((list.begin() + 9)->text, "w9");
    EXPECT_EQ(list.end() - list.begin(), 11);
    // A mutable iterator converts to a const one, and indexing from entry 5 by 2 crosses into
    // entry 7.
    WideList::const_iterator fromMutable = list.begin() + 5;
    EXPECT_EQ(fromMutable[2].value, 7);
}

// The test is asked of the entries in order, up to the first that passes, and never of the room past
// the last entry.
TEST(BlockList, AnyEntryAsksTheEntriesInOrderAndNothingPastTheLast)
{
    WideList list = wideList(11);
    // Ten entries remain, and the slot just past them lies in a block that is still there.
    // Searching for the removed value 10 must not find it.
    list.pop_back();
    for (const int wanted : {0, 3, 4, 8, 9, 10}) {
        std::vector<int> asked;
        const bool found = Kelvane::anyEntry(list, [&](const Wide& w) {
            asked.push_back(w.value);
            return w.value == wanted;
        });
        EXPECT_EQ(found, wanted < 10) << wanted;
        // A search that succeeds stops at its match: wanting 3 asks 0 to 3, four entries. Wanting
        // 10 asks all ten and fails.
        std::vector<int> expected(static_cast<std::size_t>(std::min(wanted + 1, 10)));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(asked, expected) << wanted;
    }
    list.clear();
    // The test would accept anything, so a true result could only come from asking an entry that
    // is no longer in the list.
    EXPECT_FALSE(Kelvane::anyEntry(list, [](const Wide&) { return true; }));
}

TEST(BlockList, AValueThatFailsToBeMadeLeavesTheListAsItWas)
{
    {
        // Exactly one block's worth, so the next push needs a new block.
        constexpr int full = static_cast<int>(CountedList::kBlockSize);
        CountedList list;
        for (int i = 0; i < full; ++i)
            list.emplace_back(i);
        // A full list: the failing copy would have been the first of a new block.
        const Counted outside(99);
        ASSERT_EQ(list.size(), list.capacity());
        Counted::failCopies = true;
        EXPECT_THROW(list.push_back(outside), std::runtime_error);
        // Copying the whole list fails as well and must leave no half-built copy alive.
        EXPECT_THROW(CountedList{list}, std::runtime_error);
        Counted::failCopies = false;
        EXPECT_EQ(list.size(), CountedList::kBlockSize);
        EXPECT_EQ(list.back().value, full - 1);
        // The list's own entries and the value outside it are all that is left.
        EXPECT_EQ(Counted::live, full + 1);

        // The list must still be able to grow after the failed push.
        list.push_back(outside);
        EXPECT_EQ(list.back().value, 99);
        EXPECT_EQ(Counted::live, full + 2);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(BlockList, ClearKeepsTheBlocksAndShrinkFreesTheUnused)
{
    {
        constexpr int block = static_cast<int>(CountedList::kBlockSize);
        CountedList list;
        for (int i = 0; i < 3 * block - 5; ++i)
            list.emplace_back(i);
        const std::size_t capacity = list.capacity();
        const Counted* first = &list[0];
        list.clear();
        EXPECT_TRUE(list.empty());
        // The entries are destroyed at once, even though their blocks stay reserved.
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(list.capacity(), capacity);
        list.emplace_back(7);
        // The first entry lands at its old address, so the kept block is used again.
        EXPECT_EQ(&list[0], first);

        // Together with the entry already there this makes one and a half blocks, so two blocks
        // are in use and the rest can go.
        for (int i = 1; i < block + block / 2; ++i)
            list.emplace_back(i);
        const Counted* last = &list.back();
        list.shrink_to_fit();
        EXPECT_EQ(list.capacity(), 2 * CountedList::kBlockSize);
        // Shrinking frees only whole unused blocks and does not move entries.
        EXPECT_EQ(&list.back(), last);
        EXPECT_EQ(list.back().value, block + block / 2 - 1);
        while (!list.empty())
            list.pop_back();
        EXPECT_EQ(Counted::live, 0);
        // With no entries left, even the first block is given back.
        list.shrink_to_fit();
        EXPECT_EQ(list.capacity(), 0u);
        EXPECT_TRUE(list.unusedRoom().empty());
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(BlockList, CopiesAndMovesOwnTheirEntries)
{
    {
        // Into the second block.
        constexpr int n = static_cast<int>(CountedList::kBlockSize) + 70;
        // An index in the second block, so a copy that covered only the first would be noticed.
        constexpr std::size_t late = CountedList::kBlockSize + 20;
        CountedList list;
        for (int i = 0; i < n; ++i)
            list.emplace_back(i);
        CountedList copy = list;
        // Changing the copy must not reach the original.
        copy[late].value = -1;
        EXPECT_EQ(list[late].value, static_cast<int>(late));
        EXPECT_EQ(Counted::live, 2 * n);

        CountedList moved = std::move(copy);
        EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved-from list is empty
        EXPECT_EQ(moved[late].value, -1);
        // Assigns over a list that already holds entries; the -1 has to be replaced by the
        // original's value.
        moved = list;
        EXPECT_EQ(moved[late].value, static_cast<int>(late));
        // The target still holds its own n entries, which must be destroyed: afterwards only one
        // set is alive.
        list = std::move(moved);
        EXPECT_EQ(list.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(Counted::live, n);
    }
    EXPECT_EQ(Counted::live, 0);
}

// The room is what a loader faults in ahead of reading into it: it must lie exactly past the
// last entry, in every block reserved.
TEST(BlockList, UnusedRoomIsTheReservedSpacePastTheLastEntry)
{
    struct Case
    {
        int entries;
        std::size_t reserved;
        std::size_t spans;
    };
    // In the last case 6 entries leave 2 slots in the second block. Reserving 13 rounds up to four
    // blocks, or 16 slots, so the room is 2 + 4 + 4 = 10 slots in three spans.
    const Case cases[] = {
        {0, 0, 0},  // nothing reserved
        {0, 9, 3},  // three whole blocks
        {5, 0, 1},  // the rest of the second block
        {8, 8, 0},  // full
        {6, 13, 3}, // rest of block 2, blocks 3 and 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        WideList list = wideList(c.entries);
        list.reserve(c.reserved);
        const std::vector<std::span<std::byte>> rooms = list.unusedRoom();
        EXPECT_EQ(rooms.size(), c.spans);
        EXPECT_EQ(roomBytes(rooms), (list.capacity() - list.size()) * sizeof(Wide));
        // An empty list has no last entry to measure from, so only filled ones are checked for
        // where the room begins.
        if (!rooms.empty() && c.entries > 0)
            EXPECT_EQ(rooms.front().data(), reinterpret_cast<std::byte*>(&list.back() + 1));
    }
    WideList list;
    // A count that cannot be met is refused with an exception, and the list stays without any
    // blocks.
    EXPECT_THROW(list.reserve(static_cast<std::size_t>(-1)), std::length_error);
    EXPECT_EQ(list.capacity(), 0u);
}

} // namespace
