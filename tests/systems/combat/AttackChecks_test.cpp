// The checks an attack passes before its blow: fear, ammunition, a deflection, and the reach of the
// chosen ability.

#include <gtest/gtest.h>

#include "components/AbilityUser.h"
#include "components/Equipment.h"
#include "components/ActionNames.h"
#include "components/Item.h"
#include "systems/combat/CombatSupport.h"
#include "systems/combat/CombatTestSupport.h"

namespace {

constexpr int kArrows = 15;
constexpr int kBolts = 21;
constexpr int kQuiver = 4;

class AttackChecksTest : public CombatWorld
{
  protected:
    void SetUp() override
    {
        CombatWorld::SetUp();
        makePlayer();
        foe = spawnBeing({5, 3, 0});
    }

    Actor& actorOf(int entity) { return manager.getComponent<Actor>(entity); }

    // The attacker's queue: one strike at the foe.
    Actor& striking(int attacker)
    {
        Actor& actor = actorOf(attacker);
        actor.actionQueue.clear();
        actor.actionQueue.emplace_back(ActionType::Shooting, "Ranged", foe, Kelvane::GridPosition{5, 3, 0});
        return actor;
    }

    ActiveEffect effectWith(EffectKind kind, EffectValue value, float endTime)
    {
        ActiveEffect active;
        active.ability.name = "warding";
        active.ability.effects = {AbilityEffect{kind, value}};
        active.endTime = endTime;
        return active;
    }

    int foe = 0;
};

} // namespace

// Now is minute 100: an effect ending before it is over, one ending at it still holds.
TEST_F(AttackChecksTest, FearStopsTheAttackWhileItLasts)
{
    struct Case
    {
        const char* name;
        float endTime; // 0: no fear at all
        bool stopped;
    };
    const Case cases[] = {
        {"no fear", 0.0f, false}, {"fear for a while yet", 150.0f, true}, {"fear ending now", 100.0f, true},
        {"fear that has ended", 99.0f, false}, {"fear without end", -1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effectsOf(player).activeEffects.clear();
        if (c.endTime != 0.0f)
            effectsOf(player).activeEffects.push_back(effectWith(EffectKind::Fear, EffectValue::ofInt(1), c.endTime));
        Actor& actor = striking(player);
        EXPECT_EQ(BaseAttack::checkFear(manager, player, actor), c.stopped);
        EXPECT_EQ(actor.actionQueue.empty(), c.stopped) << "a stopped attack drops its action";
    }
}

TEST_F(AttackChecksTest, ABowOrACrossbowNeedsItsOwnAmmunitionInTheQuiver)
{
    struct Case
    {
        const char* name;
        int weaponType;
        int quivered; // item type in the quiver; 0 an empty quiver
        bool withEquipment;
        bool passes;
    };
    const Case cases[] = {
        {"a bow with arrows", Combat::kBow, kArrows, true, true},
        {"a bow with bolts", Combat::kBow, kBolts, true, false},
        {"a crossbow with bolts", Combat::kCrossbow, kBolts, true, true},
        {"a crossbow with an empty quiver", Combat::kCrossbow, 0, true, false},
        {"a bow without equipment", Combat::kBow, 0, false, true},
        {"a sword needs none", 1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Equipment equipment;
        if (c.quivered != 0) {
            const int ammo = spawn();
            give(ammo, Item(c.quivered, 0));
            equipment.slots[kQuiver] = static_cast<std::uint32_t>(ammo);
        }
        Weapon weapon;
        weapon.weaponType = c.weaponType;
        Actor& actor = striking(player);
        EXPECT_EQ(BaseAttack::checkAmmo(manager, player, actor, weapon, c.withEquipment ? &equipment : nullptr),
                  c.passes);
        EXPECT_EQ(actor.actionQueue.empty(), !c.passes);
    }
}

// A deflecting foe: a certain deflection turns the shot back at the shooter; a chance of 0 is none.
TEST_F(AttackChecksTest, ADeflectionTurnsTheShotBackOrAside)
{
    struct Case
    {
        const char* name;
        float chance; // below 0: no deflecting effect
        int range;
        bool deflected;
        int targetAfter; // -1: the attacker
    };
    const Case cases[] = {
        {"no deflecting effect", -1.0f, 6, false, 0},
        {"a chance of nothing", 0.0f, 6, false, 0},
        {"a certain deflection", 1.0f, 6, true, -1},
        {"a certain deflection of a blow that does not fly", 1.0f, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effectsOf(foe).activeEffects.clear();
        if (c.chance >= 0.0f)
            effectsOf(foe).activeEffects.push_back(
                effectWith(EffectKind::Deflection, EffectValue::ofFloat(c.chance), 200.0f));
        manager.animationQueue.clear();
        Weapon weapon;
        weapon.weaponType = Combat::kBow;
        weapon.range = c.range;
        weapon.attackAnimation = "arrow";
        Actor& actor = striking(player);
        EXPECT_EQ(BaseAttack::tryDeflect(manager, player, actor, weapon), c.deflected);
        ASSERT_FALSE(actor.actionQueue.empty());
        EXPECT_EQ(actor.actionQueue.front().target, c.targetAfter == -1 ? player : foe);
        EXPECT_EQ(manager.animationQueue.empty(), !(c.deflected && c.range > 0)) << "the flight is shown";
    }
}

// The reach the creatures approach to and the area check measure: the ability in use, else the chosen
// one, else a single step; a slot beyond the bar stands for the default ability.
TEST_F(AttackChecksTest, TheSelectedRangeIsTheChosenAbilitysOrOneStep)
{
    const int bow = makeWeapon(Combat::kBow, {}, 2, 6);
    AbilityUser user;
    Ability far;
    far.range = 4;
    Ability near;
    near.range = 2;
    user.abilities = {far, near};
    user.slots[0] = 0;
    user.slots[1] = 1;
    user.weapon = bow;
    user.defaultAbility.range = -1; // the weapon's reach
    struct Case
    {
        const char* name;
        int selected;
        int used;
        int range;
    };
    const Case cases[] = {
        {"nothing chosen", -1, -1, 1},
        {"a chosen ability", 0, -1, 4},
        {"the ability in use goes first", 0, 1, 2},
        {"an empty slot is the default ability", 5, -1, 6},
        {"a slot beyond the bar is the default ability", 1000, -1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.selectedSlot = c.selected;
        user.usedSlot = c.used;
        EXPECT_EQ(BaseAttack::selectedAbilityRange(manager, user), c.range);
    }
}

// What the player is shown of a fight follows the ground: a tile is seen when its bottom layer is, or
// when it holds nothing at all; a creature seen standing on unseen ground does not make it seen.
TEST_F(AttackChecksTest, ATileIsSeenByItsGround)
{
    RegionMap& map = RegionMap::instance();
    struct Case
    {
        const char* name;
        Kelvane::GridPosition tile;
        bool groundSeen;
        bool creatureSeen;
        bool cleared;
        bool seen;
    };
    const Case cases[] = {
        {"seen ground", {7, 7, 0}, true, false, false, true},
        {"a seen creature on unseen ground", {8, 7, 0}, false, true, false, false},
        {"a tile with nothing on it", {9, 7, 0}, false, false, true, true},
        {"outside the map", {-1, 7, 0}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (map.isInBounds(c.tile)) {
            map.clearTile(c.tile);
            if (!c.cleared) {
                TileLayer ground = CombatWorld::ground();
                ground.visible = c.groundSeen;
                map.pushLayer(ground, c.tile);
                TileLayer creature;
                creature.name = "being";
                creature.visible = c.creatureSeen;
                map.pushLayer(creature, c.tile);
            }
        }
        EXPECT_EQ(Combat::tileVisible(c.tile), c.seen);
    }
}
