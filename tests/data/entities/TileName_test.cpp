#include "data/entities/TileName.h"

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "data/entities/TileLayer.h"

namespace {

// Layers made side by side on the pool name the same grounds: each text must stand for one name
// however many threads make it at once, or layers that are alike would compare unlike and save apart.
TEST(TileName, ATextMadeOnManyThreadsAtOnceIsOneName)
{
    constexpr int threads = 8;
    constexpr int rounds = 2000;
    std::vector<std::vector<TileName>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&made, t] {
            for (int i = 0; i < rounds; ++i)
                made[static_cast<std::size_t>(t)].emplace_back("core_2_Tile_Name_Race_" + std::to_string(i % 97));
        });
    for (std::thread& worker : workers)
        worker.join();
    for (int t = 1; t < threads; ++t)
        for (int i = 0; i < rounds; ++i) {
            const TileName& first = made[0][static_cast<std::size_t>(i)];
            const TileName& other = made[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
            ASSERT_EQ(first, other) << i;
            // The very same text, not an equal copy of it.
            ASSERT_EQ(&first.str(), &other.str()) << i;
        }
}

// A layer's name reads, compares and orders as the text it was given, long or short.
TEST(TileName, ReadsComparesAndOrdersAsItsText)
{
    TileLayer layer;
    EXPECT_TRUE(layer.name.empty());
    EXPECT_EQ(layer.name, "");
    const std::string longName = "core_2_Wildflowers_Of_The_Marsh";
    layer.name = longName;
    TileLayer copy = layer;
    EXPECT_EQ(copy, layer);
    EXPECT_EQ(copy.name, longName);
    EXPECT_EQ(longName, copy.name.str());
    EXPECT_EQ(fmt::format("[{}]", copy.name), "[" + longName + "]");
    copy.name = "core_2_Grass";
    EXPECT_NE(copy, layer);
    EXPECT_EQ(copy.name.size(), 12u);

    const std::vector<std::string> texts{"core_2_Rock_Wall", "core_2_Cave_Floor", "", "core_2_Rock_Wall_Moss",
                                         "core_2_Ash"};
    std::vector<TileName> names;
    for (const std::string& text : texts)
        names.emplace_back(text);
    std::sort(names.begin(), names.end());
    const std::set<std::string> ordered(texts.begin(), texts.end());
    ASSERT_EQ(names.size(), ordered.size());
    EXPECT_TRUE(std::equal(names.begin(), names.end(), ordered.begin(),
                           [](const TileName& name, const std::string& text) { return name == text; }));
}

} // namespace
