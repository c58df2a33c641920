/*
 * Rebuilds the player's sight flags from worn items and race passives, and asks separately whether
 * the infravision penalty is ignored. The fixture gives the player three set flags, so one that
 * reads false after updatePlayerSightFlags was cleared by that call and not merely left unset.
 * Tests dress the player through wear, run the update and read the result through sight().
 * hasEquippedSightFlag needs no update first, as it looks at the entity's own Sight and its
 * equipment directly.
 */
#include <gtest/gtest.h>

#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/Sight.h"
#include "core/PlayerSight.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"

namespace {

class PlayerSightFlags : public ::testing::Test
{
  protected:
    PlayerSightFlags()
    {
        manager.registerComponents();
        player = manager.createEntity();
        // updatePlayerSightFlags takes no entity, so the player is made known through this global,
        // which the destructor resets.
        playerEntityId = player;
        Sight sight;
        sight.infravision = true;
        sight.threesixty = true;
        sight.ignoreInfraPenalty = true;
        manager.addComponent(player, sight);
        manager.addComponent(player, Equipment{});
    }
    ~PlayerSightFlags() override
    {
        playerEntityId = 0;
        CharacterDatabase::instance().races.erase("owl");
    }

    // An item with only the given flag of its Sight set, worn in the slot.
    int wear(EquipmentSlot slot, bool Sight::*flag, int wearer = 0)
    {
        const int item = manager.createEntity();
        Sight sight;
        sight.*flag = true;
        manager.addComponent(item, sight);
        // A wearer of 0 means the player. The wearer must already have Equipment, and the slot
        // holds the item's id as an unsigned number.
        manager.getComponent<Equipment>(wearer == 0 ? player : wearer).slot(slot) = static_cast<std::uint32_t>(item);
        return item;
    }

    const Sight& sight() const { return manager.getComponent<Sight>(player); }

    Manager manager;
    int player = 0;
};

TEST_F(PlayerSightFlags, AHelmetOfAllRoundSightGivesThatFlagAlone)
{
    wear(EquipmentSlot::HeadArmor, &Sight::threesixty);
    manager.updatePlayerSightFlags();
    EXPECT_TRUE(sight().threesixty);
    EXPECT_FALSE(sight().infravision);
    EXPECT_FALSE(sight().ignoreInfraPenalty);
}

TEST_F(PlayerSightFlags, TheSecondWeaponSetIsNotWorn)
{
    wear(EquipmentSlot::AltRightHand, &Sight::infravision);
    manager.updatePlayerSightFlags();
    EXPECT_FALSE(sight().infravision);
}

TEST_F(PlayerSightFlags, RacePassivesGiveInfravisionAndAllRoundSight)
{
    Passive nightEyes;
    nightEyes.id = "sight_test_night_eyes";
    PassiveProperty infravision;
    infravision.kind = PassivePropertyKind::Infravision;
    nightEyes.properties.push_back(infravision);
    SkillDatabase::instance().setPassive(nightEyes);
    Race owl;
    owl.id = "owl";
    // The second id is not registered here, and the update must still apply the first.
    owl.passives = {"sight_test_night_eyes", "unknown"};
    CharacterDatabase::instance().races["owl"] = owl;
    Humanoid humanoid;
    humanoid.race = "owl";
    manager.addComponent(player, humanoid);

    manager.updatePlayerSightFlags();
    EXPECT_TRUE(sight().infravision);
    // The passive grants infravision alone, so the all-round flag set in the constructor has to
    // go.
    EXPECT_FALSE(sight().threesixty);
}

TEST_F(PlayerSightFlags, TheInfravisionPenaltyIsIgnoredByOwnSightOrByAWornItem)
{
    const int bare = manager.createEntity();
    EXPECT_FALSE(hasEquippedSightFlag(bare, manager)) << "no Sight";

    EXPECT_TRUE(hasEquippedSightFlag(player, manager)) << "its own flag";
    // With its own flag off, the later answers depend on worn items.
    manager.getComponent<Sight>(player).ignoreInfraPenalty = false;
    EXPECT_FALSE(hasEquippedSightFlag(player, manager));
    wear(EquipmentSlot::HeadArmor, &Sight::infravision);
    EXPECT_FALSE(hasEquippedSightFlag(player, manager)) << "another flag of the item";
    wear(EquipmentSlot::Ring1, &Sight::ignoreInfraPenalty);
    EXPECT_TRUE(hasEquippedSightFlag(player, manager));
}

} // namespace
