// Which slot an item goes to and which slots may hold it.

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "components/LightSource.h"
#include "ItemsTestSupport.h"

namespace {

using ItemHelper::canEquipInSlot;
using ItemHelper::equipSlotForItem;
using ItemHelper::equipSlotsForItemType;

// Adds the dual-wielding passive to the item world of the base class. Slot 8 is the right hand and
// 7 the left, and -1 means no slot.
class EquipmentSlots : public ItemWorld
{
  protected:
    // The player holds the passive through a milestone; the passive grants dual wielding of `types`.
    void grantDualWield(int entity, std::set<int> types)
    {
        // The definition goes into skills and the entity is given only its id, so both steps are
        // needed for the passive to work.
        Passive passive;
        passive.id = "twin";
        passive.restrictWeaponTypes = std::move(types);
        passive.properties = {passiveProperty(PassivePropertyKind::TwoHandedDualWield, EffectValue::ofInt(1))};
        skills.setPassive(passive);
        grantPassives(entity, {"twin"});
    }
};

TEST_F(EquipmentSlots, FixedTypesGoToTheirOneSlot)
{
    const int actor = spawnActor();
    struct Case
    {
        int itemType;
        int slot;
    };
    // Pairs of item type and slot. Types 15 and 21 share slot 4. The types with -1 can be owned
    // but not worn, and 0 and 40 show that unknown numbers get the same answer instead of an
    // error.
    for (const Case& c : std::vector<Case>{{1, 0}, {2, 1}, {3, 2}, {4, 5}, {5, 6}, {6, 12}, {7, 13}, {8, 14}, {9, 15},
                                            {10, 3}, {11, 9}, {14, 7}, {15, 4}, {21, 4}, {22, 18}, {16, -1},
                                            {19, -1}, {0, -1}, {40, -1}}) {
        const int item = makeItem(c.itemType);
        EXPECT_EQ(equipSlotForItem(manager, item, c.itemType, equipmentOf(actor)), c.slot) << c.itemType;
        if (c.slot >= 0) {
            EXPECT_TRUE(canEquipInSlot(manager, actor, item, c.itemType, c.slot, equipmentOf(actor))) << c.itemType;
        }
        // None of these types may go into slot 19, whatever its own slot is.
        EXPECT_FALSE(canEquipInSlot(manager, actor, item, c.itemType, 19, equipmentOf(actor))) << c.itemType;
    }
}

TEST_F(EquipmentSlots, RingsFillTheSecondRingSlotFirst)
{
    const int actor = spawnActor();
    const int ring = makeItem(ItemHelper::kRingType);
    // With both slots free the answer is 11, then 10. With both taken it is 10 again, so a third
    // ring is offered the place of the one worn there.
    EXPECT_EQ(equipSlotForItem(manager, ring, 12, equipmentOf(actor)), 11);
    wear(actor, makeItem(12), 11);
    EXPECT_EQ(equipSlotForItem(manager, ring, 12, equipmentOf(actor)), 10);
    wear(actor, makeItem(12), 10);
    EXPECT_EQ(equipSlotForItem(manager, ring, 12, equipmentOf(actor)), 10);
    // A taken slot still counts as fitting: the question is whether the type belongs there, not
    // whether there is room.
    for (int slot : {10, 11})
        EXPECT_TRUE(canEquipInSlot(manager, actor, ring, 12, slot, equipmentOf(actor)));
    EXPECT_FALSE(canEquipInSlot(manager, actor, ring, 12, 2, equipmentOf(actor)));
}

TEST_F(EquipmentSlots, WeaponsChooseAHand)
{
    // The passive is granted to the global player while the weapons are worn by another actor.
    // equipSlotForItem is handed only the equipment and not its wearer, so it looks for dual
    // wielding on the player.
    player = spawnActor();
    struct Case
    {
        const char* what;
        int rightHands; // 0: right hand empty
        bool leftTaken;
        int newHands;
        bool dualWield;
        int slot;
    };
    // The left hand is offered only when it is free and the weapons go together. Two one-handers
    // always do, but a two-hander on either side needs the passive. In the other cases the answer
    // is 8, even if that hand is taken.
    const std::vector<Case> cases{
        {"empty hands", 0, false, 1, false, 8},
        {"one-hander held, left free", 1, false, 1, false, 7},
        {"two-hander beside a one-hander needs the passive", 1, false, 2, false, 8},
        {"two-hander beside a one-hander with the passive", 1, false, 2, true, 7},
        {"two-hander held, no passive", 2, false, 1, false, 8},
        {"both hands taken", 1, true, 1, false, 8},
    };
    for (const Case& c : cases) {
        const int actor = spawnActor();
        if (c.dualWield)
            grantDualWield(player, {1});
        if (c.rightHands != 0)
            wear(actor, makeItem(13, 1.0f, c.rightHands), 8);
        if (c.leftTaken)
            wear(actor, makeItem(13), 7);
        const int weapon = makeItem(13, 1.0f, c.newHands);
        EXPECT_EQ(equipSlotForItem(manager, weapon, 13, equipmentOf(actor)), c.slot) << c.what;
        // Drops the passive of this row, which would otherwise let the next rows dual wield too.
        skills.clear();
    }
}

TEST_F(EquipmentSlots, ExtraWeaponSlotsServeOnlyTheirPassiveWeaponTypes)
{
    const int actor = spawnActor();
    Passive quiver;
    quiver.id = "quiver";
    quiver.restrictWeaponTypes = {1};
    skills.setPassive(quiver);
    // Slot 17 exists because the equipment names a passive for it. The passive is granted to
    // nobody here, so the entry alone opens the slot, and 16 without an entry stays shut.
    equipmentOf(actor).extraWeaponSlots[17] = "quiver";
    wear(actor, makeItem(13), 8);
    wear(actor, makeItem(13), 7);
    const int sword = makeItem(13);
    const int axe = makeItem(13);
    // The quiver takes type 1 only, so the axe cannot use slot 17 and falls back to the right hand
    // although both hands are full.
    manager.getComponent<Weapon>(axe).weaponType = 2;

    EXPECT_EQ(equipSlotForItem(manager, sword, 13, equipmentOf(actor)), 17);
    EXPECT_TRUE(canEquipInSlot(manager, actor, sword, 13, 17, equipmentOf(actor)));
    EXPECT_FALSE(canEquipInSlot(manager, actor, sword, 13, 16, equipmentOf(actor)));
    EXPECT_EQ(equipSlotForItem(manager, axe, 13, equipmentOf(actor)), 8);
    EXPECT_FALSE(canEquipInSlot(manager, actor, axe, 13, 17, equipmentOf(actor)));
    wear(actor, makeItem(13), 17);
    // Once the extra slot is filled there is no other to offer.
    EXPECT_EQ(ItemHelper::extraWeaponSlotFor(manager, sword, equipmentOf(actor), 17), -1);
}

TEST_F(EquipmentSlots, DualWieldingLooksAtTheOtherHandsWeaponType)
{
    player = spawnActor();
    grantDualWield(player, {1});
    const int actor = spawnActor();
    const int greatsword = makeItem(13, 1.0f, 2);
    // The question is about slot 8, so the weapon that matters is the one in slot 7. With nothing
    // there, nothing can forbid the pair.
    EXPECT_TRUE(ItemHelper::mayDualWield(manager, equipmentOf(actor), greatsword, 8)) << "other hand empty";
    wear(actor, makeItem(13), 7);
    EXPECT_TRUE(ItemHelper::mayDualWield(manager, equipmentOf(actor), greatsword, 8)) << "type 1 beside";
    const int club = makeItem(13);
    manager.getComponent<Weapon>(club).weaponType = 3;
    // Takes the place of the weapon in the left hand, so the same greatsword is now judged beside
    // type 3, which the passive does not list.
    wear(actor, club, 7);
    EXPECT_FALSE(ItemHelper::mayDualWield(manager, equipmentOf(actor), greatsword, 8)) << "type 3 beside";
    EXPECT_FALSE(ItemHelper::mayDualWield(manager, equipmentOf(actor), makeItem(12), 8)) << "not a weapon";
}

// A tool that gives light is held in the left hand and nowhere else; a tool without one has no slot, and
// no screen or buyer counts the hand as waiting for a torch.
TEST_F(EquipmentSlots, ALightGivingToolIsHeldInTheLeftHandOnly)
{
    const int actor = spawnActor();
    const int torch = makeItem(ItemHelper::kToolType);
    give<LightSource>(torch);
    const int saw = makeItem(ItemHelper::kToolType);
    struct Case
    {
        const char* what;
        int item;
        int slot;
    };
    for (const Case& c : std::vector<Case>{{"a torch", torch, ItemHelper::kLeftHand}, {"a saw", saw, -1}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(equipSlotForItem(manager, c.item, ItemHelper::kToolType, equipmentOf(actor)), c.slot);
        // Goes through every slot number from 0 to 23. The saw's -1 equals none of them, so each
        // slot must refuse it.
        for (int slot = 0; slot < 24; ++slot)
            EXPECT_EQ(canEquipInSlot(manager, actor, c.item, ItemHelper::kToolType, slot, equipmentOf(actor)),
                      slot == c.slot)
                << slot;
    }
    // The type alone cannot tell a torch from a saw, so asking by type gives no slot even though a
    // torch has one.
    EXPECT_EQ(equipSlotsForItemType(ItemHelper::kToolType), (std::vector<int>{-1}));
}

TEST_F(EquipmentSlots, CandidateSlotsOfATypeForTheScreens)
{
    // Candidates are listed in the order they are offered: for weapons the right hand, the left
    // hand, then the extra slots. A type without candidates gives a list holding -1, not an empty
    // list, so callers must test for it.
    EXPECT_EQ(equipSlotsForItemType(12), (std::vector<int>{10, 11}));
    EXPECT_EQ(equipSlotsForItemType(13), (std::vector<int>{8, 7, 17, 16}));
    EXPECT_EQ(equipSlotsForItemType(21), (std::vector<int>{4}));
    EXPECT_EQ(equipSlotsForItemType(4), (std::vector<int>{5}));
    // The bag has a slot, but no screen offers it.
    EXPECT_EQ(equipSlotsForItemType(22), (std::vector<int>{-1}));
    EXPECT_EQ(equipSlotsForItemType(16), (std::vector<int>{-1}));
}

TEST_F(EquipmentSlots, CustomSlotsReplaceTheFixedRuleAndAMissingOneIsReportedOnce)
{
    // This slot stands in for slot 0 and takes type 10 instead of the usual type 1.
    CustomEqSlot tail;
    tail.id = "tail";
    tail.replacedSlot = 0;
    tail.itemTypes = {10};
    CharacterDatabase::instance().customEqSlots["tail"] = tail;
    // The list belongs to the template the actor is made from. "missing" has no definition and
    // comes first, to show that it does not stop "tail" from being found.
    EntityTemplates::instance().setCustomSlots("test_actor", {"missing", "tail"});
    const int actor = spawnActor();
    const int helmet = makeItem(1);
    const int cape = makeItem(10);

    LogCapture errors;
    // Each of these three calls meets the undefined slot again, but just one report is expected
    // for all of them.
    EXPECT_FALSE(canEquipInSlot(manager, actor, helmet, 1, 0, equipmentOf(actor)));
    EXPECT_TRUE(canEquipInSlot(manager, actor, cape, 10, 0, equipmentOf(actor)));
    EXPECT_TRUE(canEquipInSlot(manager, actor, cape, 10, 3, equipmentOf(actor))) << "other slots keep their rule";
    const std::string log = errors.text();
    EXPECT_NE(log.find("missing"), std::string::npos);
    // The first and the last place where the name is found are the same, so it was logged once.
    EXPECT_EQ(log.find("missing"), log.rfind("missing")) << log;
    // The templates outlive the test, so later actors must not inherit these slots.
    EntityTemplates::instance().setCustomSlots("test_actor", {});
}

} // namespace
