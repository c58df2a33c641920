/*
 * Runs the expiry system and the liquid system by hand while the tests set the world clock, whose
 * minute starts at 100. Lights, sightings and temporary entities are compared with the current
 * minute, and liquid waits a tenth of a minute between runs. The liquid system tints glyphs by
 * amount, drops a source that has dried, and swaps a soaked entity for its wet form. When the day
 * turns, the times kept by entities and by the manager's systems must move back along with the
 * clock.
 */
#include "components/Glyph.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/Player.h"
#include "components/Temporary.h"
#include "components/TransformLiquid.h"
#include "systems/abilities/AbilityTestSupport.h"
#include "systems/timed/TimedSystems.h"

namespace {

class TimedSystemsTest : public AbilityWorld
{
  protected:
    void SetUp() override
    {
        AbilityWorld::SetUp();
        EntityDatabase::instance().loadDefinitions(entityFixtures({"items.json", "combat.json", "liquid.json"}));
        makePlayer({1, 1, 0});
        give<Player>(player);
    }

    // Puts the entity on the map as well, since tests look for it in the top layer. The source is
    // left open and marked as changed, the state the liquid tests start from.
    int spawnRug(int amount, Kelvane::GridPosition tile = {4, 4, 0})
    {
        const int rug = EntityDatabase::instance().createEntity("t_rug", tile, manager, 0, 0);
        RegionMap::instance().pushLayer(makeTileEntry(manager, rug), tile);
        LiquidSource liquid(1, amount);
        liquid.open = true;
        liquid.changed = true;
        give(rug, liquid);
        return rug;
    }

    Kelvane::Color colorOf(int entity, std::size_t frame)
    {
        return manager.getComponent<Glyph>(entity).frames.at(frame).color;
    }

    ProgressTemporary temporary{manager};
    LiquidCovered liquid{manager};
};

TEST_F(TimedSystemsTest, LightsGoOutOnlyOnceTheirTimeHasPassed)
{
    const int forever = spawn();
    give(forever, LightSource(2, -1.0f, {}, -1));
    const int now = spawn();
    give(now, LightSource(2, 100.0f, {}, -1));
    temporary.update(16.0f);
    EXPECT_TRUE(manager.has<LightSource>(forever));
    EXPECT_TRUE(manager.has<LightSource>(now)) << "a finish equal to now still shines";
    WorldClock::instance().minute = 100.5f;
    temporary.update(16.0f);
    EXPECT_TRUE(manager.has<LightSource>(forever));
    EXPECT_FALSE(manager.has<LightSource>(now));
}

TEST_F(TimedSystemsTest, SightingsAreForgottenAfterAnHour)
{
    const int watcher = spawnBeing({5, 5, 0});
    ArtificialIntelligence& mind = give<ArtificialIntelligence>(watcher);
    // At minute 100 these are 60 and 61 minutes old, and only the one above 60 is dropped.
    mind.awareness = {{7u, 40.0f}, {8u, 39.0f}};
    temporary.update(16.0f);
    const auto& kept = manager.getComponent<ArtificialIntelligence>(watcher).awareness;
    EXPECT_TRUE(kept.contains(7u)) << "exactly an hour old";
    EXPECT_FALSE(kept.contains(8u));
}

TEST_F(TimedSystemsTest, TemporaryThingsLeaveOnceAMinute)
{
    const int gone = spawnRug(0, {6, 6, 0});
    give(gone, Temporary{}).endTime = 99.0f;
    const int staying = spawn();
    give(staying, Temporary{}).endTime = 100.0f;
    EXPECT_EQ(temporary.update(16.0f), 1);
    EXPECT_FALSE(manager.entities.contains(gone));
    EXPECT_EQ(RegionMap::instance().topLayerAt({6, 6, 0}).entityId, 0);
    EXPECT_TRUE(manager.entities.contains(staying));
    EXPECT_EQ(temporary.update(16.0f), 0) << "the clock has not moved";
}

TEST_F(TimedSystemsTest, LiquidTintsInProportionAndIsHeldToAHundred)
{
    const int soaked = spawnRug(150);
    const int damp = spawnRug(50, {5, 4, 0});
    // Two rugs are tinted but the result is 1, so it tells that the system ran and not how many
    // entities changed.
    EXPECT_EQ(liquid.update(16.0f), 1);
    EXPECT_EQ(manager.getComponent<LiquidSource>(soaked).amount, 100);
    EXPECT_EQ(colorOf(soaked, 0), Kelvane::Color(90, 140, 220, 255));
    EXPECT_EQ(colorOf(soaked, 1), Kelvane::Color(90, 140, 220, 255));
    // Halfway between the dry colour (10, 20, 30) and the full tint (90, 140, 220): (10 + 90) / 2
    // = 50, then 80 and 125.
    EXPECT_EQ(colorOf(damp, 0), Kelvane::Color(50, 80, 125, 255));
    EXPECT_FALSE(manager.getComponent<LiquidSource>(soaked).changed);
    EXPECT_EQ(liquid.update(16.0f), 0) << "not before a tenth of a minute";
}

TEST_F(TimedSystemsTest, DryingRestoresTheColoursAndForgetsTheLiquid)
{
    const int rug = spawnRug(0);
    // A colour that is neither the dry nor the wet one, so the restored value cannot come from the
    // glyph as it stands.
    manager.getComponent<Glyph>(rug).frames[0].color = Kelvane::Color(1, 1, 1, 255);
    liquid.update(16.0f);
    EXPECT_EQ(colorOf(rug, 0), Kelvane::Color(10, 20, 30, 255));
    EXPECT_FALSE(manager.has<LiquidSource>(rug));
}

TEST_F(TimedSystemsTest, SoakingTurnsAnEntityIntoItsWetFormOrKeepsItWhenThatCannotBeMade)
{
    struct Case
    {
        const char* swapTo;
        bool replaced;
    };
    int row = 3;
    for (const Case& c : {Case{"t_wet_rug", true}, Case{"t_no_such_rug", false}}) {
        SCOPED_TRACE(c.swapTo);
        ++row;
        // Without this the second pass would fall within a tenth of a minute of the first, and the
        // update would do nothing.
        WorldClock::instance().minute += 1.0f;
        const int rug = spawnRug(60, {4, row, 0});
        // 60 of liquid is above the 50 given here, so both rugs are due to change; only the
        // missing definition keeps the second.
        give(rug, TransformLiquid(c.swapTo, 50));
        LogCapture errors;
        liquid.update(16.0f);
        EXPECT_EQ(manager.entities.contains(rug), !c.replaced);
        const int top = RegionMap::instance().topLayerAt({4, row, 0}).entityId;
        if (c.replaced) {
            ASSERT_NE(top, rug);
            EXPECT_EQ(manager.getComponent<Name>(top).definitionId, "t_wet_rug");
            EXPECT_EQ(manager.getComponent<LiquidSource>(top).amount, 60);
        } else {
            EXPECT_EQ(top, rug);
            EXPECT_NE(errors.text().find("t_no_such_rug"), std::string::npos) << errors.text();
        }
    }
}

TEST_F(TimedSystemsTest, NothingIsTintedWhileAnOverlayOwnsTheGame)
{
    for (const int state : {PlayerState::Settings, PlayerState::DeathMessage, PlayerState::WorldMapView}) {
        manager.getComponent<Player>(player).state = state;
        spawnRug(80);
        EXPECT_EQ(liquid.update(16.0f), 0);
    }
}

TEST_F(TimedSystemsTest, TimesKeptBeforeMidnightStillComeAfterIt)
{
    WorldClock& clock = WorldClock::instance();
    const WorldClock saved = clock;
    clock.minute = 1435.0f;
    const int lamp = spawn();
    give(lamp, LightSource(2, 1445.0f, {}, -1));
    const int rug = spawnRug(0);
    liquid.update(16.0f);
    temporary.update(16.0f);
    // The fixture's own system does not belong to the manager, so a second one is added for the
    // calendar to adjust, with the last run copied over.
    manager.addSystem(std::make_unique<LiquidCovered>(manager));
    auto& folded = static_cast<LiquidCovered&>(*manager.systems.back());
    folded.lastRun = liquid.lastRun;
    clock.minute = 1446.0f;
    // Passing midnight takes 1440 from the clock and the kept times: the minute becomes 6, the
    // lamp's finish 5 and the last run -5. A last run left at 1435 would lie ahead of the clock
    // and hold the liquid back.
    manager.advanceCalendar(clock);
    temporary.update(16.0f);
    EXPECT_FALSE(manager.has<LightSource>(lamp)) << "lit at 23:55 for ten minutes";
    // The earlier update dried the rug and took its source away, so it needs a new one.
    give(rug, LiquidSource(1, 100)).changed = true;
    manager.getComponent<LiquidSource>(rug).open = true;
    EXPECT_EQ(folded.update(16.0f), 1) << "the liquid's last run moved back with the day";
    // The clock is shared, so the date is put back for the tests that follow.
    clock.day = saved.day;
    clock.year = saved.year;
}

} // namespace
