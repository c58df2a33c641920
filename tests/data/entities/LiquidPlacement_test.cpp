/*
 * Pours liquid through addLiquidAt and checks what it returns and leaves behind on its routes:
 * into a named entity, onto open ground as a new pool, or nowhere at all. The fixture's vessel
 * makes the entity and layerOf turns it into the layer that addLiquidAt takes. The poured amount
 * varies, so the tests bound the returned value and then compare the stored amount with it. The
 * base fixture's log.pushed tells the outcomes apart: a new pool leaves one entry there, a refusal
 * none.
 */
#include "components/LiquidSource.h"
#include "components/Position2D.h"
#include "data/entities/EntityTestSupport.h"
#include "data/entities/LiquidPlacement.h"

namespace {

class LiquidPlacementTest : public EntityWorld
{
  protected:
    LiquidPlacementTest() { load({"catalogue.json"}); }

    // With nullopt the entity has a name but no LiquidSource, so addLiquidAt has to add the
    // component itself.
    int vessel(std::optional<LiquidSource> source)
    {
        const int e = manager.createEntity();
        manager.addComponent(e, Name("jug", "Jug", "", "", ""));
        if (source)
            manager.addComponent(e, *source);
        return e;
    }

    static LiquidSource source(int type, int amount, bool open)
    {
        LiquidSource liquid(type, amount);
        liquid.open = open;
        return liquid;
    }

    TileLayer layerOf(int entity) { return makeTileEntry(manager, entity); }
};

TEST_F(LiquidPlacementTest, NamedEntityTakesLiquidIntoItsSource)
{
    const int empty = vessel(std::nullopt);
    const int poured = addLiquidAt(manager, layerOf(empty), 3, {0, 0, 0});
    EXPECT_GE(poured, 5);
    EXPECT_LE(poured, 20);
    const LiquidSource& fresh = get<LiquidSource>(empty);
    EXPECT_EQ(fresh.liquidType, 3);
    EXPECT_EQ(fresh.amount, poured);
    EXPECT_TRUE(fresh.open && fresh.changed);

    const int pool = vessel(source(3, 12, true));
    const int added = addLiquidAt(manager, layerOf(pool), 3, {0, 0, 0});
    // Topping up has a higher floor than a first pour, 10 against 5. A pour of 15 would leave 12 +
    // 15 = 27 in the pool.
    EXPECT_GE(added, 10);
    EXPECT_LE(added, 20);
    EXPECT_EQ(get<LiquidSource>(pool).amount, 12 + added);
    EXPECT_TRUE(get<LiquidSource>(pool).changed);
}

TEST_F(LiquidPlacementTest, ClosedOrOtherLiquidTakesNothing)
{
    // Each source fails one condition only: the first holds the right liquid but is closed, the
    // second is open but holds type 2.
    for (const LiquidSource& held : {source(3, 12, false), source(2, 12, true)}) {
        const int e = vessel(held);
        EXPECT_EQ(addLiquidAt(manager, layerOf(e), 3, {0, 0, 0}), 0);
        EXPECT_EQ(get<LiquidSource>(e), held);
    }
    EXPECT_TRUE(log.pushed.empty());
}

TEST_F(LiquidPlacementTest, OpenGroundGetsANewPoolOnItsTile)
{
    const int poured = addLiquidAt(manager, database().makeTileEntry("nothing_here"), 4, {5, 6, 1});
    EXPECT_GE(poured, 5);
    EXPECT_LE(poured, 20);
    // An assertion that stops the test, because the next line reads entry 0.
    ASSERT_EQ(log.pushed.size(), 1u);
    const auto& [layer, position] = log.pushed[0];
    EXPECT_EQ(position, Kelvane::GridPosition(5, 6, 1));
    EXPECT_EQ(layer.name, "ct_blood");
    // addLiquidAt returns only the amount, so the new pool's entity is reached through the layer
    // that was pushed.
    const int pool = layer.entityId;
    EXPECT_EQ(get<Position2D>(pool).region, 3);
    EXPECT_EQ(get<LiquidSource>(pool).amount, poured);
    EXPECT_TRUE(get<LiquidSource>(pool).open && get<LiquidSource>(pool).changed);
}

TEST_F(LiquidPlacementTest, BlockedTileOrLiquidWithoutPoolTakesNothing)
{
    TileLayer wall;
    wall.blocksMovement = true;
    EXPECT_EQ(addLiquidAt(manager, wall, 4, {0, 0, 0}), 0);
    EXPECT_EQ(addLiquidAt(manager, TileLayer{}, 5, {0, 0, 0}), 0);
    EXPECT_TRUE(log.pushed.empty());
    // A refusal has to come before an entity is created, or an unplaced pool would stay in the
    // manager.
    EXPECT_EQ(manager.entities.size(), 0u);
}

} // namespace
