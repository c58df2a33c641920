/*
 * Checks that prefaulting brings in just the whole pages inside a range, keeps stored values and
 * refuses a range without a whole page. The Linux test maps fresh pages, prefaults part of them
 * and asks the kernel which are resident before it reads a byte.
 */
#include "Kelvane/util/MemoryPages.h"

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__)
// Which pages of a mapping the system holds in memory.
std::vector<bool> residentPages(void* mapping, std::size_t pages, std::size_t pageSize)
{
    std::vector<unsigned char> flags(pages);
    EXPECT_EQ(::mincore(mapping, pages * pageSize, flags.data()), 0);
    std::vector<bool> resident;
    // Only the lowest bit of a flag tells residency.
    for (unsigned char flag : flags)
        resident.push_back((flag & 1) != 0);
    return resident;
}

TEST(MemoryPages, OnlyWholePagesInsideTheRangeAreMappedAndTheyReadAsZero)
{
    const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    constexpr std::size_t pages = 6;
    // Untouched anonymous pages are not resident yet, so those found later were brought in by the
    // call under test.
    void* mapping = ::mmap(nullptr, pages * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<std::byte*>(mapping);
    // From inside page 1 to inside page 4: pages 2 and 3 lie wholly within.
    if (!Kelvane::prefaultForWriting(bytes + pageSize + 10, 3 * pageSize)) {
        ::munmap(mapping, pages * pageSize);
        GTEST_SKIP() << "the system maps no pages ahead";
    }
    // This must come before the loop below, since reading a page would itself make it resident.
    EXPECT_EQ(residentPages(mapping, pages, pageSize), (std::vector<bool>{false, false, true, true, false, false}));
    for (std::size_t at = 2 * pageSize; at < 4 * pageSize; ++at)
        ASSERT_EQ(bytes[at], std::byte{0}) << at;
    ::munmap(mapping, pages * pageSize);
}
#endif

TEST(MemoryPages, WhatTheMemoryHoldsStaysAndRangesWithoutAWholePageAreRefused)
{
    std::vector<std::uint32_t> held(1 << 16);
    // Counting from 7 leaves no element zero, so a page cleared by mistake would show.
    std::iota(held.begin(), held.end(), 7u);
    const std::vector<std::uint32_t> before = held;
    // The range starts 3 bytes in and stops 2 bytes short of the end, so its edge pages are only
    // partly covered.
    Kelvane::prefaultForWriting(reinterpret_cast<std::byte*>(held.data()) + 3, held.size() * sizeof(std::uint32_t) - 5);
    EXPECT_EQ(held, before);

    EXPECT_FALSE(Kelvane::prefaultForWriting(nullptr, 1 << 20));
    EXPECT_FALSE(Kelvane::prefaultForWriting(held.data(), 0));
    EXPECT_FALSE(Kelvane::prefaultForWriting(reinterpret_cast<std::byte*>(held.data()) + 1, 100));
}

} // namespace
