/*
 * Checks what becomes of arrows, thrown weapons and stones once they are sent off: they break,
 * land on the map or join a stack lying there. shoot() sends one shot through
 * BaseAttack::processAmmo, which answers with the projectile's id, or 0 when nothing is left to
 * lie. archer() has to run before it, since shoot() reads the player's Equipment and bow. Map,
 * message log and random numbers are shared state, so the tests that count breaks clear the log
 * and set the seed first.
 */
#include "components/Ownership.h"
#include "systems/combat/CombatTestSupport.h"

namespace {

class AmmunitionTest : public CombatWorld
{
  protected:
    // Without a tile the stack stays off the map, as a quiver needs; with one it is also pushed as
    // the tile's top layer.
    int arrows(int count, Kelvane::GridPosition tile = Kelvane::noPosition)
    {
        const int stack = EntityDatabase::instance().createEntity("t_arrow", tile, manager, 0, 0);
        manager.getComponent<Stackable>(stack).count = count;
        if (tile != Kelvane::noPosition)
            RegionMap::instance().pushLayer(makeTileEntry(manager, stack), tile);
        return stack;
    }

    // The player with a bow and `count` arrows in the quiver.
    Equipment& archer(int count)
    {
        makePlayer();
        Equipment& equipment = give<Equipment>(player);
        bow = makeWeapon(Combat::kBow, {{1, 3, 0}}, 2, 8);
        equipment.slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(bow);
        quiver = arrows(count);
        equipment.slot(EquipmentSlot::Ammo) = static_cast<std::uint32_t>(quiver);
        return equipment;
    }

    int shoot(Kelvane::GridPosition target, int targetEntity = 0)
    {
        Equipment& equipment = manager.getComponent<Equipment>(player);
        const Action action(10, "Shoot", targetEntity, target, 0.0f);
        return BaseAttack::processAmmo(manager, player, bow, equipment, manager.getComponent<Weapon>(bow),
                                       manager.getComponent<Position2D>(player).grid(), action);
    }

    int bow = 0;
    int quiver = 0;
};

TEST_F(AmmunitionTest, AThousandSeededShotsLoseNoArrow)
{
    constexpr int kStart = 1000;
    Equipment& equipment = archer(kStart);
    for (int y = 6; y < 12; ++y)
        RegionMap::instance().pushLayer(wall(), {9, y, 0});
    const int target = spawnBeing({12, 8, 0});
    RegionMap::instance().levelAt(0)->clearTile({1, 14, 0});
    Kelvane::seedRandom(2024);

    int broken = 0;
    for (int shot = 0; shot < kStart; ++shot) {
        MessageLog::instance().lines.clear();
        const Kelvane::GridPosition aim{Kelvane::randomInt(-3, 18), Kelvane::randomInt(-3, 18), 0};
        // Shot 7 has neither tile nor creature, shot 5 has both, and shots 0 and 35 have the
        // creature but no tile. Aims from -3 to 18 also fall outside the map, whose last column is
        // 15.
        shoot(shot % 7 == 0 ? Kelvane::noPosition : aim, shot % 5 == 0 ? target : 0);
        if (!MessageLog::instance().lines.empty())
            ++broken;
        // The slot has to be tested first: once the last arrow is gone, the quiver entity has no
        // Stackable left to read.
        const int inQuiver =
            equipment.slot(EquipmentSlot::Ammo) == 0 ? 0 : manager.getComponent<Stackable>(quiver).count;
        // No arrow may vanish or double: with 900 in the quiver and 12 broken, 88 must lie on the
        // map. The first shot to upset the sum ends the test.
        ASSERT_EQ(inQuiver + arrowsOnMap() + broken, kStart) << "shot " << shot;
    }
    EXPECT_EQ(equipment.slot(EquipmentSlot::Ammo), 0u);
    EXPECT_GT(broken, 50);
    EXPECT_LT(broken, 150);
}

// Another archer's arrows break where the player may not see: only a break in sight is written.
TEST_F(AmmunitionTest, AnArcherOutOfSightBreaksArrowsUnwritten)
{
    archer(1);
    for (const bool seen : {false, true}) {
        const Kelvane::GridPosition stands{seen ? 14 : 12, 12, 0};
        // Set before the hunter is spawned, while the front layer is still the ground; a tile
        // counts as seen by its bottom layer.
        RegionMap::instance().levelAt(0)->stackAt(stands).front().visible = seen;
        const int hunter = spawnBeing(stands);
        Equipment& gear = give<Equipment>(hunter);
        const int longbow = makeWeapon(Combat::kBow, {{1, 3, 0}}, 2, 8);
        gear.slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(longbow);
        gear.slot(EquipmentSlot::Ammo) = static_cast<std::uint32_t>(arrows(200));
        // Both rounds start from the same seed. The seen round must log at least one break, which
        // shows that 200 shots are enough and that the empty log of the unseen round is silence,
        // not luck.
        Kelvane::seedRandom(7);
        MessageLog::instance().lines.clear();
        for (int shot = 0; shot < 200; ++shot)
            BaseAttack::processAmmo(manager, hunter, longbow, gear, manager.getComponent<Weapon>(longbow), stands,
                                    Action(10, "Shoot", 0, {stands.x, 2, 0}, 0.0f));
        EXPECT_EQ(MessageLog::instance().lines.empty(), !seen) << seen;
    }
}

TEST_F(AmmunitionTest, ALandedArrowIsANewStackOwnedByTheShooter)
{
    Equipment& equipment = archer(50);
    Kelvane::seedRandom(1);
    int shots = 0;
    int landed = 0;
    // A broken arrow returns 0 and is followed by another, but it has left the quiver too, so
    // shots counts it: one break and then a landing leave 48 of 50.
    for (; landed == 0; ++shots)
        landed = shoot({6, 3, 0});
    EXPECT_EQ(manager.getComponent<Stackable>(quiver).count, 50 - shots);
    EXPECT_EQ(manager.getComponent<Ownership>(landed).owner, player);
    EXPECT_EQ(manager.getComponent<Position2D>(landed).grid(), (Kelvane::GridPosition{6, 3, 0}));
    EXPECT_EQ(RegionMap::instance().topLayerAt({6, 3, 0}).entityId, landed);

    // Shot at a creature, it goes beneath the creature, or joins the arrows lying there.
    const int deer = spawnBeing({8, 3, 0});
    int beneath = 0;
    // The tile passed is (0, 0), yet the arrow comes down at (8, 3): the target creature's
    // position goes before the action's tile.
    while (beneath == 0)
        beneath = shoot({0, 0, 0}, deer);
    EXPECT_EQ(RegionMap::instance().topLayerAt({8, 3, 0}).entityId, deer);
    int joined = 0;
    while (joined == 0)
        joined = shoot({0, 0, 0}, deer);
    EXPECT_EQ(joined, beneath);
    EXPECT_EQ(manager.getComponent<Stackable>(beneath).count, 2);

    // The last arrow empties the quiver before it flies.
    manager.getComponent<Stackable>(quiver).count = 1;
    // The result is left unchecked, since this arrow may break or land; either way the slot is
    // cleared, so the next shot has nothing to fire and returns 0.
    shoot({6, 3, 0});
    EXPECT_EQ(equipment.slot(EquipmentSlot::Ammo), 0u);
    EXPECT_FALSE(manager.has<Stackable>(quiver));
    EXPECT_EQ(shoot({6, 3, 0}), 0);
}

TEST_F(AmmunitionTest, ThrownAndHeldWeapons)
{
    makePlayer();
    Equipment& equipment = give<Equipment>(player);
    const Kelvane::GridPosition from = manager.getComponent<Position2D>(player).grid();
    const Action throwAt(10, "Throw", 0, {7, 3, 0}, 0.0f);

    const int sword = makeWeapon(Combat::kSword, {{2, 4, 0}});
    Weapon fragile = manager.getComponent<Weapon>(sword);
    EXPECT_EQ(BaseAttack::processAmmo(manager, player, sword, equipment, fragile, from, throwAt), 0);
    fragile.range = 5;
    fragile.fragile = true;
    EXPECT_EQ(BaseAttack::processAmmo(manager, player, sword, equipment, fragile, from, throwAt), 0);

    const int knives = makeWeapon(Combat::kThrown, {{1, 2, 0}}, 1, 5);
    give(knives, Name("t_knife", "Knife", "", "", ""));
    // With a count of 1 there is nothing to split off, so the knife entity itself flies: the hand
    // is emptied and the returned id is the one thrown.
    give<Stackable>(knives).count = 1;
    equipment.slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(knives);
    EXPECT_EQ(BaseAttack::processAmmo(manager, player, knives, equipment,
                                      manager.getComponent<Weapon>(knives), from, throwAt),
              knives);
    EXPECT_EQ(equipment.slot(EquipmentSlot::RightHand), 0u);
    EXPECT_EQ(manager.getComponent<Stackable>(knives).count, 1);
    EXPECT_EQ(RegionMap::instance().topLayerAt({7, 3, 0}).entityId, knives);

    // An improvised weapon stays in the hand.
    const int chair = makeWeapon(Combat::kImprovised, {{1, 2, 0}}, 1, 3);
    equipment.slot(EquipmentSlot::LeftHand) = static_cast<std::uint32_t>(chair);
    // The chair's id comes back although the hand keeps it, so a result other than 0 does not mean
    // that the slot was emptied.
    EXPECT_EQ(BaseAttack::processAmmo(manager, player, chair, equipment, manager.getComponent<Weapon>(chair),
                                      from, throwAt),
              chair);
    EXPECT_EQ(equipment.slot(EquipmentSlot::LeftHand), static_cast<std::uint32_t>(chair));
}

TEST_F(AmmunitionTest, AProjectileWithNowhereToLieComesDownOnTheMap)
{
    makePlayer({3, 3, 0});
    const Kelvane::GridPosition from{3, 3, 0};
    struct Case
    {
        const char* what;
        Kelvane::GridPosition target;
        Kelvane::GridPosition landing;
    };
    // A hole at (7, 3), walls at (5, 6) and (5, 5).
    RegionMap::instance().levelAt(0)->clearTile({7, 3, 0});
    RegionMap::instance().pushLayer(wall(), {5, 6, 0});
    RegionMap::instance().pushLayer(wall(), {5, 5, 0});
    // Thrown from (3, 3) to (40, 3), the stone ends in the last column, 15; the hole at (7, 3) on
    // its row does not catch it. Aimed at the hole it stops at (6, 3), and at the wall (5, 5) it
    // stops at (4, 4), one step short each time. Without a target it drops where the thrower
    // stands.
    const std::vector<Case> cases{
        {"off the map", {40, 3, 0}, {15, 3, 0}},
        {"into a hole", {7, 3, 0}, {6, 3, 0}},
        {"at a wall", {5, 5, 0}, {4, 4, 0}},
        {"no target at all", Kelvane::noPosition, {3, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int stone = makeItem(1);
        const int placed =
            BaseAttack::placeProjectile(manager, stone, from, Action(10, "Throw", 0, c.target, 0.0f));
        ASSERT_EQ(placed, stone);
        EXPECT_EQ(manager.getComponent<Position2D>(stone).grid(), c.landing);
        EXPECT_TRUE(onTile(stone, c.landing));
    }
}

TEST_F(AmmunitionTest, MergingLeavesUnnamedEntitiesAlone)
{
    const Kelvane::GridPosition tile{6, 6, 0};
    const int unnamed = spawn();
    RegionMap::instance().pushLayer(makeTileEntry(manager, unnamed), tile);
    const int lying = arrows(3, tile);
    const int flying = arrows(1, tile);

    // The stack already lying there survives and takes the count, 3 + 1 = 4, while the flying one
    // leaves the map and loses its Stackable. An item that matches nothing gives 0.
    EXPECT_EQ(BaseAttack::mergeIntoLyingStack(manager, flying, tile), lying);
    EXPECT_EQ(manager.getComponent<Stackable>(lying).count, 4);
    EXPECT_TRUE(onTile(unnamed, tile));
    EXPECT_FALSE(onTile(flying, tile));
    EXPECT_FALSE(manager.has<Stackable>(flying));
    EXPECT_EQ(BaseAttack::mergeIntoLyingStack(manager, makeItem(1), tile), 0);
}

TEST_F(AmmunitionTest, RangedWeaponTypeAndClearShots)
{
    struct Case
    {
        const char* what;
        int right;
        int rightRange;
        int left;
        int leftRange;
        int expected;
    };
    // The longer reach decides between two ranged weapons, 9 beating 4, and a tie at 6 goes to the
    // right hand. Sword and axe, both at reach 1, give kNoWeapon.
    const std::vector<Case> cases{
        {"empty hands", -1, 0, -1, 0, Combat::kNoWeapon},
        {"a crossbow beside a dagger", Combat::kDagger, 1, Combat::kCrossbow, 8, Combat::kCrossbow},
        {"a bow in the right hand", Combat::kBow, 8, -1, 0, Combat::kBow},
        {"equal reach goes right", Combat::kBow, 6, Combat::kCrossbow, 6, Combat::kBow},
        {"the longer reach wins", Combat::kThrown, 4, Combat::kBow, 9, Combat::kBow},
        {"melee only", Combat::kSword, 1, Combat::kAxe, 1, Combat::kNoWeapon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Equipment equipment;
        if (c.right >= 0)
            equipment.slot(EquipmentSlot::RightHand) =
                static_cast<std::uint32_t>(makeWeapon(c.right, {}, 1, c.rightRange));
        if (c.left >= 0)
            equipment.slot(EquipmentSlot::LeftHand) =
                static_cast<std::uint32_t>(makeWeapon(c.left, {}, 1, c.leftRange));
        EXPECT_EQ(rangedWeaponType(manager, equipment), c.expected);
    }

    RegionMap::instance().pushLayer(wall(), {6, 2, 0});
    spawnBeing({2, 6, 0});
    EXPECT_TRUE(hasClearPath(manager, {2, 2, 0}, {3, 2, 0}));
    EXPECT_TRUE(hasClearPath(manager, {2, 2, 0}, {5, 2, 0}));
    EXPECT_FALSE(hasClearPath(manager, {2, 2, 0}, {8, 2, 0}));
    EXPECT_FALSE(hasClearPath(manager, {2, 2, 0}, {2, 8, 0}));
    // The being stands on the end tile itself, and that blocks the path too, even from the tile
    // next to it.
    EXPECT_FALSE(hasClearPath(manager, {2, 5, 0}, {2, 6, 0}));
}

} // namespace
