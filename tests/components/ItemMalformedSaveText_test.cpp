// Item component texts no writer produces are refused with an error naming the component, and
// nothing is read past the end of the text.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/Armor.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Craftable.h"
#include "components/DamageApplier.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/Item.h"
#include "components/SaveText.h"
#include "components/Stackable.h"
#include "components/Tool.h"
#include "components/Usable.h"
#include "components/Value.h"
#include "components/Weapon.h"
#include "components/Weight.h"

#include "ComponentTestSupport.h"

namespace {

// Most rows are a valid text with one thing broken, so a failure points at one check in the
// reader. The second Weapon row claims two damage entries but carries one triple, 1|2|3; the last
// Craftable row lacks the crafter after its ingredient; the first Consumer row has ten pieces
// where the writer gives eleven.
const std::vector<Malformed>& malformedItemTexts()
{
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid for the caller.
    static const std::vector<Malformed> all{
        malformed<Equipment>("Equipment", "25|1|2|3"),
        malformed<Equipment>("Equipment", "2|1"),
        malformed<Equipment>("Equipment", "0|3|1|2"),
        malformed<Equipment>("Equipment", "0|0|0|0|0|0|0|-1|-1|0|0|0"),
        malformed<Equipment>("Equipment", "0|0|0|0|0|0|0|-1|-1|rich|0|0|1"),
        malformed<Equipment>("Equipment", "0|0|0|0|0|0|0|-1|-1|0|0|0|1|2|16*a"),
        malformed<Equipment>("Equipment", "0|0|0|0|0|0|0|-1|-1|0|0|0|1|1|x*a"),
        malformed<Equipment>("Equipment", "0|0|0|0|0|0|0|-1|-1|0|0|0|1|0|3|7"),
        malformed<Weapon>("Weapon", "9|0|0|0|0|1|"),
        malformed<Weapon>("Weapon", "9|0|0|0|0|1||2|1|2|3"),
        malformed<Weapon>("Weapon", "9|0|0|0|0|1||-1"),
        malformed<Weapon>("Weapon", "sword|0|0|0|0|1||0"),
        malformed<Armor>("Armor", "1|2|3|4|5|6|7|8"),
        malformed<Durability>("Durability", "10"),
        malformed<Stackable>("Stackable", "many"),
        malformed<Stackable>("Stackable", ""),
        malformed<Value>("Value", "x"),
        malformed<Weight>("Weight", "heavy|0"),
        malformed<Food>("Food", "bread|0|0|x"),
        malformed<Container>("Container", "2"),
        malformed<Container>("Container", "2|big"),
        malformed<Tool>("Tool", "2|3|1"),
        malformed<Craftable>("Craftable", "2|wood*1|5"),
        malformed<Craftable>("Craftable", "1|wood|5"),
        malformed<Craftable>("Craftable", "1|wood*1"),
        malformed<DamageApplier>("DamageApplier", "1|2|8|0|1|fire"),
        malformed<DamageApplier>("DamageApplier", "1|2|8|soon|1|fire|0"),
        malformed<Consumer>("Consumer", "100|100|0|100|100|0|0|0|0|156"),
        malformed<Consumer>("Consumer", "100|100|0|wet|100|0|0|0|0|156|156"),
        malformed<Item>("Item", "1|73"),
    };
    return all;
}

TEST(ItemMalformedSaveText, IsRejectedNamingTheComponent)
{
    // The table is all this test depends on: a row added there is checked here without further
    // code.
    expectEachRefusedNamingItsComponent(malformedItemTexts());
}

// A save can claim any slot or backpack count; only the slots that exist and the pieces the text
// holds are ever touched.
TEST(ItemMalformedSaveText, HugeEquipmentCountsFailBeforeAnythingIsIndexedOrAllocated)
{
    // 24 would fill the slots up to index 23 but only three pieces follow. 4294967295 and
    // 18446744073709551615 are the largest 32-bit and 64-bit unsigned values, where adding one
    // wraps to 0; the last count fits neither, so converting it must fail in a controlled way.
    for (const char* count : {"24", "25", "4294967295", "18446744073709551615", "99999999999999999999999"}) {
        SCOPED_TRACE(count);
        Equipment slots;
        // EXPECT_THROW also fails on an exception of another type, so an allocation or number
        // conversion error that escapes the reader is caught here as well.
        EXPECT_THROW(slots.deserialize(std::string(count) + "|1|2|3"), SaveTextError);
        // The pieces 1, 2 and 3 are good values, yet the slot at index 23 must still be empty
        // after the refusal.
        EXPECT_EQ(slots.slots[23], 0u);
        Equipment backpack;
        EXPECT_THROW(backpack.deserialize("0|" + std::string(count) + "|1|2"), SaveTextError);
        // With a slot count of 0 the next piece is the backpack count. The backpack must keep its
        // starting size, which shows it was not resized to the claimed count before the check.
        EXPECT_EQ(backpack.backpack.size(), kBaseBackpackSize);
    }
}

} // namespace
