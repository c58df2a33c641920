/*
 * Checks that work split between a calling thread and a pool gives the same result as one plain
 * pass. runSharedWithPool is tested for running each index exactly once, and writeInParts for
 * joining its parts in order, for passing on a failure, and for finishing when no worker is free
 * to help.
 */
#include <atomic>
#include <cstddef>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "core/save/TextInParts.h"

namespace {

// Item i as text of its own length, so that a part lost, doubled or out of place shows.
void writeItems(std::size_t begin, std::size_t end, std::string& text)
{
    // Item 8 gives "8." and item 13 gives "13......", each with a line break.
    for (std::size_t i = begin; i < end; ++i)
        text += std::to_string(i) + std::string(i % 7, '.') + '\n';
}

std::string inOnePass(std::size_t count)
{
    std::string text;
    writeItems(0, count, text);
    return text;
}

TEST(TextInPartsTest, EveryRunIsRunOnceWhoeverTakesIt)
{
    Kelvane::ThreadPool pool(2);
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{13}, std::size_t{200}}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(count);
        runSharedWithPool(count, pool, [&](std::size_t i) { ++runs[i]; });
        for (const std::atomic<int>& run : runs)
            EXPECT_EQ(run.load(), 1);
    }
}

TEST(TextInPartsTest, PartsJoinToTheTextOfOnePass)
{
    Kelvane::ThreadPool pool(3);
    struct Case
    {
        std::size_t items;
        std::size_t parts;
    };
    // Includes no items, fewer items than parts, counts that do not divide evenly, and zero parts.
    for (const Case& c : {Case{0, 1}, Case{0, 4}, Case{1, 4}, Case{3, 4}, Case{4, 4}, Case{1000, 1},
                          Case{1001, 3}, Case{5000, 4}, Case{10, 0}}) {
        SCOPED_TRACE(std::to_string(c.items) + " items in " + std::to_string(c.parts) + " parts");
        EXPECT_EQ(writeInParts(c.items, c.parts, 0, pool, writeItems), inOnePass(c.items));
        // The third argument may not alter the text: 100'000 is above every item count in the
        // table, 0 is not.
        EXPECT_EQ(writeInParts(c.items, c.parts, 100'000, pool, writeItems), inOnePass(c.items));
    }
}

TEST(TextInPartsTest, APartThatThrowsFailsTheWholeWithItsMessage)
{
    Kelvane::ThreadPool pool(2);
    for (std::size_t failing : {std::size_t{0}, std::size_t{2}, std::size_t{3}}) {
        SCOPED_TRACE("failing part " + std::to_string(failing));
        const PartWriter writer = [&](std::size_t begin, std::size_t end, std::string& text) {
            // 400 items in 4 parts begin at 0, 100, 200 and 300, so failing 2 throws in the part
            // beginning at 200.
            if (begin == failing * 100)
                throw std::out_of_range("no save name");
            writeItems(begin, end, text);
        };
        try {
            writeInParts(400, 4, 0, pool, writer);
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            // out_of_range is no runtime_error, so the original exception would slip past this
            // catch; only its message is carried over.
            EXPECT_STREQ(e.what(), "no save name");
        }
    }
}

// The file writers run on the pool themselves: with every worker busy, the caller writes every part.
TEST(TextInPartsTest, ACallerOnTheOnlyWorkerOfItsPoolWritesEveryPart)
{
    for (std::size_t workers : {std::size_t{1}, std::size_t{2}}) {
        Kelvane::ThreadPool pool(workers);
        std::vector<std::future<std::string>> writers;
        // Each worker is occupied by a caller, so waiting for a free one would never end.
        for (std::size_t i = 0; i < workers; ++i)
            writers.push_back(pool.push([&pool] { return writeInParts(3000, 4, 0, pool, writeItems); }));
        for (auto& writer : writers)
            EXPECT_EQ(writer.get(), inOnePass(3000));
    }
}

} // namespace
