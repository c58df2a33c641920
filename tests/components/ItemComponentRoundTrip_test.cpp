// Every item component: writing and reading back gives an equal component, and writing that again
// gives the same text.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/Armor.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Craftable.h"
#include "components/DamageApplier.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/Fuel.h"
#include "components/Item.h"
#include "components/Stackable.h"
#include "components/Tool.h"
#include "components/Usable.h"
#include "components/Value.h"
#include "components/Water.h"
#include "components/Weapon.h"
#include "components/Weight.h"

namespace {

// Builds equipment with values away from the defaults. Reading starts from a fresh component, so a
// field lost on the way would come back as its default and pass unnoticed if the row held defaults
// too.
Equipment fullEquipment()
{
    Equipment e;
    // Slots get 100, 101 and so on, so two slots swapped on the way would show.
    for (std::size_t i = 0; i < kEquipmentSlotCount; ++i)
        e.slots[i] = static_cast<std::uint32_t>(100 + i);
    e.slots[20] = uintMax;
    e.activeWeaponSet = 2;
    e.backpack.assign(60, 0);
    // Sixty entries exceed the 42 of a new backpack, and the last one is filled, so a cut list
    // would be noticed.
    e.backpack[0] = 5, e.backpack[59] = uintMax;
    // The lowest 64-bit value needs a conversion wider than a 32-bit int on reading.
    e.carriedWeight = 123.45f, e.gold = std::numeric_limits<std::int64_t>::min();
    // The queues differ in content, so a mix-up between them shows.
    e.dropQueue = {7, 9}, e.pickUpQueue = {1}, e.equipQueue = {2, 3, 4}, e.usedUpItems = {uintMax};
    e.equipTargetSlot = 8, e.unequipSlotIndex = 21;
    // awkward holds the separators and line breaks, and ends in %7C, which must come back as those
    // three characters and not as a pipe.
    e.extraWeaponSlots = {{16, "twin_blades"}, {17, awkward}};
    return e;
}

std::vector<RoundTrip> itemRoundTrips()
{
    return {
        roundTrip("Equipment default", Equipment{}),
        roundTrip("Equipment full", fullEquipment()),
        roundTrip("Weapon default", Weapon{}),
        roundTrip("Weapon no damage", with<Weapon>([](Weapon& w) { w.damage.clear(); })),
        roundTrip("Weapon typical", with<Weapon>([](Weapon& w) {
                      w.weaponType = 3, w.range = 5, w.attackSpeed = 1.25f, w.criticalHit = 0.1f;
                      w.hitBonus = intMin, w.parryBonus = intMax, w.hands = 2, w.attackAnimation = awkward;
                      w.fragile = true, w.damage = {{2, 5, 0}, {1, 3, 1}};
                  })),
        roundTrip("Armor default", Armor{}),
        roundTrip("Armor built", Armor(1, 2, 3, 4, 5, 6, 7, 8, intMin, intMax)),
        roundTrip("Durability default", Durability{}),
        roundTrip("Durability typical", with<Durability>([](Durability& d) {
                      // A current value of 0 must stay 0 and not be taken as unset next to the
                      // huge maximum.
                      d.current = 0, d.maximum = intMax, d.unchangeableMaximum = true;
                      d.damagePerLostDurability = -4;
                  })),
        roundTrip("Stackable default", Stackable{}),
        roundTrip("Stackable extremes", with<Stackable>([](Stackable& s) { s.count = intMin; })),
        roundTrip("Value default", Value{}),
        roundTrip("Value large", with<Value>([](Value& v) { v.price = intMax; })),
        roundTrip("Value negative", with<Value>([](Value& v) { v.price = -5; })),
        roundTrip("Fuel typical", with<Fuel>([](Fuel& f) { f.burnTime = 300; })),
        roundTrip("Weight typical", with<Weight>([](Weight& w) { w.weight = 2.5f, w.extraWeight = -0.75f; })),
        roundTrip("Food default", Food{}),
        roundTrip("Food built", Food(25, awkward)),
        roundTrip("Water default", Water{}),
        roundTrip("Water swimming", with<Water>([](Water& w) { w.swimming = true; })),
        roundTrip("Container typical", with<Container>([](Container& c) { c.kind = 2, c.capacity = 12; })),
        roundTrip("Tool empty", Tool{}),
        roundTrip("Tool typical", with<Tool>([](Tool& t) {
                      t.qualities = {{3, 1}, {9, 2}, {intMin, intMax}};
                  })),
        roundTrip("Craftable empty", Craftable{}),
        roundTrip("Craftable typical", with<Craftable>([](Craftable& c) {
                      // A count of -1 and a name full of separators must both survive inside a
                      // list entry.
                      c.ingredients = {{"copper_ore", 3}, {"wood", -1}, {awkward, intMax}};
                      c.crafter = uintMax;
                  })),
        roundTrip("Craftable keeping rolls", with<Craftable>([](Craftable& c) {
                      c.ingredients = {{"wood", 2}};
                      // The JSON text holds |, * and ; inside its name, so it must not be split at
                      // them.
                      c.rolledParts = {awkward, R"({"damage":{"fire":[1,2]},"name":"a|b*c;d"})"};
                      c.partsAdded = uintMax;
                      // Zeros in the middle and at the end must keep their places, so 3 stays at
                      // index 3.
                      c.attributeRolls = {intMax, -1, 0, 3, 0};
                      c.price = -5;
                  })),
        roundTrip("Craftable keeping a roll only", with<Craftable>([](Craftable& c) { c.attributeRolls[4] = 1; })),
        roundTrip("Usable default", Usable{}),
        roundTrip("Usable built", Usable("heal", awkward, "3")),
        roundTrip("DamageApplier default", DamageApplier{}),
        roundTrip("DamageApplier built", DamageApplier(intMin, intMax, 2, 2.5f, 0.1f, awkward, true)),
        roundTrip("Consumer typical", with<Consumer>([](Consumer& c) {
                      c.food = c.shownFood = 42, c.maxFood = 120, c.hungerStage = -6, c.water = c.shownWater = 0;
                      c.maxWater = 80, c.thirstStage = 4, c.lastFoodStep = 1234.5f, c.lastWaterStep = 0.5f;
                      // 15.6 and 7.2 have no exact binary form, so the text must carry enough
                      // digits for the values to compare equal after reading.
                      c.foodInterval = 15.6f, c.waterInterval = 7.2f;
                  })),
        roundTrip("Item default", Item{}),
        roundTrip("Item built", with<Item>([](Item& i) { i = Item(4, 73), i.rarity = intMin; })),
    };
}

TEST(ItemComponentRoundTrip, ReadsBackEqualAndWritesTheSameText)
{
    for (const RoundTrip& c : itemRoundTrips()) {
        // Names the row in a failure; the checks do not stop at the first mismatch, so later rows
        // still run.
        SCOPED_TRACE(c.label);
        c.check();
    }
}

} // namespace
