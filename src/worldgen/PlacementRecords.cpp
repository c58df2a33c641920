/*
 * Turns a location's size class into a random width and height, drawn separately from the same
 * range, so the result need not be square.
 */
#include "worldgen/PlacementRecords.h"

#include <array>

#include "Kelvane/util/Random.h"

namespace {

struct SizeClassRange
{
    int sizeClass;
    int low;
    int high;
};

constexpr std::array<SizeClassRange, 9> kSizeClassRanges{{
    {2, 15, 25},
    {3, 20, 30},
    {4, 30, 40},
    {5, 40, 50},
    {6, 50, 60},
    {7, 60, 70},
    {8, 70, 85},
    {9, 85, 100},
    {10, 100, 120},
}};

} // namespace

std::pair<int, int> locationSizeForClass(std::mt19937_64& engine, int sizeClass)
{
    // This range stays for a class not in the table, such as 1; class 4 draws from 30 to 40.
    int low = 10;
    int high = 20;
    for (const SizeClassRange& range : kSizeClassRanges)
        if (range.sizeClass == sizeClass) {
            low = range.low;
            high = range.high;
        }
    const int width = Kelvane::randomInt(engine, low, high);
    const int height = Kelvane::randomInt(engine, low, high);
    return {width, height};
}
