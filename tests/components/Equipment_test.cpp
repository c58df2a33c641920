/*
 * Fixes the layout of the equipment save text and what reading does with short, long or partly
 * non-numeric input. Several cases build a text with the two helpers below, read it into fresh or
 * filled equipment and compare single fields. Fields whose pieces are missing at the end stay
 * empty in fresh equipment, which is how older saves load.
 */
#include "components/Equipment.h"

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

std::string repeated(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Slots, backpack, weight and queues up to the active weapon set: what older saves end with.
std::string olderText(std::string_view backpack)
{
    // The backpack part starts with its own count and must not end in a separator, since the
    // format adds one: 1|8 is one entry, item 8.
    return fmt::format("20|{}{}|0|0|0|0|0|-1|-1|250|11|12|2", repeated("3|", 20), backpack);
}

TEST(Equipment, NewEquipmentWritesTheKnownText)
{
    const std::string expected = "20|" + repeated("0|", 20) + "42|" + repeated("0|", 42) +
                                 "0|0|0|0|0|-1|-1|0|0|0|1|0|0|0|0";
    EXPECT_EQ(Equipment{}.serialize(), expected);
    EXPECT_EQ(readText<Equipment>(expected).serialize(), expected);
}

TEST(Equipment, OlderTextLeavesTheLaterFieldsEmpty)
{
    const Equipment e = readText<Equipment>(olderText("1|8"));
    EXPECT_EQ(e.slot(EquipmentSlot::Boots), 3u);
    EXPECT_EQ(e.gold, 250);
    EXPECT_EQ(e.slot(EquipmentSlot::AltRightHand), 11u);
    EXPECT_EQ(e.slot(EquipmentSlot::AltLeftHand), 12u);
    EXPECT_EQ(e.activeWeaponSet, 2);
    EXPECT_TRUE(e.extraWeaponSlots.empty());
    EXPECT_TRUE(e.dropQueue.empty());
    EXPECT_EQ(e.slot(EquipmentSlot::AltExtraWeapon1), 0u);
    EXPECT_EQ(e.slot(EquipmentSlot::AltExtraWeapon2), 0u);
}

TEST(Equipment, ShortBackpackSetsItsEntriesAndKeepsTheRest)
{
    Equipment e;
    e.backpack.assign(42, 9);
    // Ten entries of 1 overwrite indexes 0 to 9; the count of 10 does not shrink the list of 42.
    e.deserialize(olderText("10|" + repeated("1|", 9) + "1"));
    ASSERT_EQ(e.backpack.size(), 42u);
    EXPECT_EQ(e.backpack[9], 1u);
    EXPECT_EQ(e.backpack[10], 9u);
    EXPECT_EQ(e.backpack[41], 9u);
}

TEST(Equipment, LongerBackpackGrowsTheList)
{
    const Equipment e = readText<Equipment>(olderText("45|" + repeated("0|", 44) + "6"));
    ASSERT_EQ(e.backpack.size(), 45u);
    EXPECT_EQ(e.backpack[44], 6u);
}

TEST(Equipment, DropQueueIsWrittenBeforeTheLastSlots)
{
    Equipment e;
    e.dropQueue = {7, 9};
    e.slot(EquipmentSlot::AltExtraWeapon1) = 30, e.slot(EquipmentSlot::AltExtraWeapon2) = 31;
    const std::string text = e.serialize();
    // The tail reads: weapon set 1, no custom slots, two dropped items 7 and 9, then the two last
    // slots.
    EXPECT_TRUE(text.ends_with("|1|0|2|7|9|30|31")) << text;
    EXPECT_EQ(readText<Equipment>(text).dropQueue, e.dropQueue);
}

TEST(Equipment, CustomSlotAlreadyHeldKeepsItsName)
{
    Equipment e;
    e.extraWeaponSlots[16] = "dual_wield";
    e.deserialize(olderText("0") + "|2|16*twin_blades|17*quiver");
    EXPECT_EQ(e.extraWeaponSlots.at(16), "dual_wield");
    EXPECT_EQ(e.extraWeaponSlots.at(17), "quiver");
}

TEST(Equipment, QueuesAreReplacedAndNonNumericCountsReadAsZero)
{
    Equipment e;
    e.pickUpQueue = {1, 2};
    // x, y and z stand where counts are expected and read as 0, so no entries follow them, and the
    // 5 after the count of 1 still lands in the pick-up queue.
    e.deserialize(fmt::format("x|y|0|0|1|5|z|0|-1|-1|0|0|0|1"));
    EXPECT_EQ(e.pickUpQueue, (ItemQueue{5}));
    EXPECT_TRUE(e.equipQueue.empty());
    EXPECT_EQ(e.backpack.size(), kBaseBackpackSize);
}

} // namespace
