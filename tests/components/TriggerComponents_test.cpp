/*
 * Checks the save texts of two trigger components, OnDestruction and OnEnter, in which lists start
 * with their count and positions are records of three numbers. Both are tested by a full round
 * trip and by shorter texts read into objects that already hold values.
 */
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/OnDestruction.h"
#include "components/OnEnter.h"

namespace {

TEST(OnDestruction, DefaultAndFullTextsRoundTrip)
{
    // An unset position is written as -10000000 on each axis, and the text ends in a separator
    // because the animation name is empty.
    EXPECT_EQ(OnDestruction().serialize(), "0|0|0|0|0|0|0|0|0|0|0|-10000000*-10000000*-10000000|0|0|0|0|");
    EXPECT_EQ(readText<OnDestruction>(OnDestruction().serialize()), OnDestruction());

    auto full = with<OnDestruction>([](OnDestruction& d) {
        d.destroyGlobally = {"altar", "totem"};
        d.changeGlobally = {{"old_tree", {"stump", "log"}}, {"wall", {}}};
        d.changeWeather = {{"rain", "snow"}};
        d.triggerWeather = {{"storm", 3, true}};
        d.disableNight = true;
        d.infiniteCraftingDurability = true;
        d.enableTeleport = true;
        d.movePlayer = {1, -2, 3};
        d.reduceDurabilityGlobally = 5;
        d.abilities = {"blink"};
        d.recipes = {"bread", "ale"};
        d.triggerAnimation = "quake";
    });
    const std::string text = full.serialize();
    // The map entry "wall" has no replacements but still takes two pieces, its name and an empty
    // one; leaving out the second would shift the fields after it.
    EXPECT_EQ(text,
              "2|altar|totem|2|old_tree|stump*log|wall||1|rain*snow|1|storm*3*1|0|1|0|0|0|0|1|1*-2*3|5|1|"
              "1|blink|2|bread|ale|quake");
    EXPECT_EQ(readText<OnDestruction>(text), full);
}

TEST(OnDestruction, ReadingAddsAndKeepsExistingMapEntries)
{
    auto held = with<OnDestruction>([](OnDestruction& d) {
        d.changeGlobally = {{"old_tree", {"stump"}}};
        d.abilities = {"a"};
    });
    // For a key already in the map the old list wins, so "ash" is dropped, while abilities are
    // appended. The bad x coordinate reads as 0.
    held.deserialize("0|1|old_tree|ash|0|0|0|0|0|0|0|0|0|x*2*3|7|0|1|b|0|");
    EXPECT_EQ(held.changeGlobally.at("old_tree"), std::vector<std::string>{"stump"});
    EXPECT_EQ(held.abilities, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(held.movePlayer, Kelvane::GridPosition(0, 2, 3));

    // Texts older than the tail fields.
    OnDestruction old = readText<OnDestruction>("x|0|0|0|1|1|1|1|1|1|2|4*5*6|-3");
    EXPECT_TRUE(old.disableDay);
    EXPECT_FALSE(old.infiniteCraftingDurability) << "only \"1\" is true";
    EXPECT_EQ(old.reduceDurabilityGlobally, -3);
    EXPECT_FALSE(old.enableTeleport);
    EXPECT_TRUE(old.abilities.empty());
    EXPECT_TRUE(old.recipes.empty());
    EXPECT_EQ(old.triggerAnimation, "");
}

TEST(OnEnter, WritesChanceWithSixDecimalsAndReadsGroupsWhilePresent)
{
    EXPECT_EQ(OnEnter().serialize(), "0|-10000000*-10000000*-10000000|0|||-1|1.000000|0");
    auto trap = with<OnEnter>([](OnEnter& e) {
        e.abilities = {"poison", "slow"};
        e.triggerChance = 0.25;
        e.onlyPlayerTriggers = true;
        e.teleportTarget = {1, 2, 3};
        e.teleportWarning = true;
        e.warningHeader = "Careful";
        e.warningDescription = "A portal; it hums.";
        e.changeToRace = 4;
    });
    const std::string text = trap.serialize();
    // The ';' in the description is written as %3B, and the chance has exactly six decimals.
    EXPECT_EQ(text, "2|poison|slow|1*2*3|1|Careful|A portal%3B it hums.|4|0.250000|1");
    EXPECT_EQ(readText<OnEnter>(text), trap);

    auto held = with<OnEnter>([](OnEnter& e) {
        e.abilities = {"old"};
        e.changeToRace = 9;
    });
    // The text ends after the target, so the race and the chance stay as they were. A count of 0
    // adds nothing and leaves "old" in the set.
    held.deserialize("0|1*2*3");
    EXPECT_EQ(held.teleportTarget, Kelvane::GridPosition(1, 2, 3));
    EXPECT_EQ(held.abilities, std::set<std::string>{"old"});
    EXPECT_EQ(held.changeToRace, 9);
    EXPECT_EQ(held.triggerChance, 1.0);

    // A negative count is taken as 0, and the piece after it is read as the position.
    EXPECT_TRUE(readText<OnEnter>("-3|1*1*1").abilities.empty());
}

} // namespace
