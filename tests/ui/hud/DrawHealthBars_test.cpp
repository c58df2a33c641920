/*
 * Checks the bars drawn over wounded creatures and unfinished constructions, and the cases in
 * which they must stay away. Each test places its entities on the map, calls drawWorld() and reads
 * back the quads and texts it queued. The depth of a quad tells a bar's background, about 15.1,
 * from its fill, about 15.3. Numbers go with the tile under the pointer, so the tests that expect
 * them set map.mouseTile before drawing.
 */
#include "ui/hud/DrawHealthBars.h"

#include "components/InProgress.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "ui/hud/HudTestSupport.h"

namespace {

class DrawHealthBarsTest : public HudTest
{
  protected:
    // A narrow range takes the place of an exact float comparison with 15.1 and still leaves the
    // fill out.
    std::vector<Kelvane::QueuedQuad> backgrounds() const { return quadsIn(hudImage(1), 15.05f, 15.15f); }
};

// Four creatures give one bar: the second is at full health, the third lies on a layer out of
// sight and the fourth is hiding for five more minutes.
TEST_F(DrawHealthBarsTest, WoundedCreaturesInSightShowABarAndTheHoveredOneItsNumbers)
{
    DrawHealthBars system(manager);
    addCreature({12, 10, 0}, 12.2f, 40.0f);
    addCreature({13, 10, 0}, 40.0f, 40.0f);
    const int unseen = addCreature({14, 10, 0}, 5.0f, 40.0f);
    map.findLayer(unseen, {14, 10, 0})->visible = false;
    const int hiding = addCreature({15, 10, 0}, 5.0f, 40.0f);
    Effects effects;
    effects.hideEndTime = clock.minute + 5.0f;
    manager.addComponent(hiding, effects);
    map.mouseTile = {12, 10, 0};

    system.drawWorld(renderer, camera);
    const auto bars = backgrounds();
    ASSERT_EQ(bars.size(), 1u);
    // Tile (12, 10) of 32 pixels; the bar is a fifth of the tile high.
    EXPECT_TRUE(rectNear(bars[0].destination, 384.0f, 320.0f, 32.0f, 6.0f));
    ASSERT_EQ(renderer.texts.size(), 1u);
    // 12.2 reads as 13 because the current health is rounded up, not to the nearest number. The
    // text is centred on the tile at 384 + 16 = 400.
    EXPECT_EQ(renderer.texts[0].text, "13/40");
    EXPECT_EQ(renderer.texts[0].position.x, 400.0f);
    EXPECT_EQ(renderer.texts[0].alignment, 1);
    EXPECT_FLOAT_EQ(renderer.texts[0].depth, 15.5f);

    // A creature under another layer shows no bar.
    TileLayer cover = floorLayer();
    map.pushLayer(cover, {12, 10, 0});
    // Without a new begin() the bar of the first drawing would still be in the queue and be found
    // again.
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    system.drawWorld(renderer, camera);
    EXPECT_TRUE(backgrounds().empty());
}

TEST_F(DrawHealthBarsTest, AHoveredPlayerWithHiddenHealthShowsAFullBarAndQuestionMarks)
{
    DrawHealthBars system(manager);
    manager.getComponent<Health>(player).current = 10.0f;
    Effects effects;
    ActiveEffect masking;
    masking.ability.effects = {AbilityEffect{EffectKind::HideHealth, {}}};
    effects.activeEffects.push_back(masking);
    manager.addComponent(player, effects);
    map.mouseTile = {10, 10, 0};
    system.drawWorld(renderer, camera);
    ASSERT_EQ(renderer.texts.size(), 1u);
    // The backslashes keep the question marks before the slash from being read as a trigraph,
    // which older C++ standards turn into a backslash.
    EXPECT_EQ(renderer.texts[0].text, "\?\?\?/40");
    const auto fill = quadsIn(hudImage(1), 15.25f, 15.35f);
    ASSERT_EQ(fill.size(), 1u);
    // 30 is the whole inside of a bar 32 wide with one pixel off each side; the true 10 of 40
    // would fill about a quarter of it.
    EXPECT_EQ(fill[0].destination.width, 30.0f);
}

TEST_F(DrawHealthBarsTest, ConstructionsOnTheViewedLevelShowTheirProgress)
{
    DrawHealthBars system(manager);
    const int site = manager.createEntity();
    manager.addComponent(site, Position2D({11, 11, 0}, 0));
    InProgress work;
    work.progress = 5.0f;
    work.required = 10.0f;
    manager.addComponent(site, work);
    // The layer's entityId ties the tile to the construction, whose 5 of 10 then reads as 50%.
    TileLayer layer = floorLayer();
    layer.entityId = site;
    map.pushLayer(layer, {11, 11, 0});
    map.mouseTile = {11, 11, 0};
    system.drawWorld(renderer, camera);
    EXPECT_EQ(quadsIn(hudImage(65), 15.25f, 15.35f).size(), 1u);
    ASSERT_EQ(renderer.texts.size(), 1u);
    EXPECT_EQ(renderer.texts[0].text, "50%");

    // Looking a level up leaves it out.
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    manager.getComponent<Player>(player).viewedLevelOffset = 1;
    system.drawWorld(renderer, camera);
    EXPECT_TRUE(quadsIn(hudImage(65), 15.25f, 15.35f).empty());
}

// A construction out of the player's sight shows only in a settlement of the player's own. Asking whose
// the settlement is went through the registry's writing getter under a read lock, which ends the game:
// a Vireni wanderer's workbench placed just past a region's edge (seed 9963, action 973).
TEST_F(DrawHealthBarsTest, AConstructionOutOfSightShowsOnlyInThePlayersOwnSettlement)
{
    DrawHealthBars system(manager);
    const int site = manager.createEntity();
    manager.addComponent(site, Position2D({11, 11, 0}, 0));
    InProgress work;
    work.progress = 5.0f;
    work.required = 10.0f;
    manager.addComponent(site, work);
    TileLayer layer = floorLayer();
    layer.entityId = site;
    map.pushLayer(layer, {11, 11, 0});
    // The floor is made unseen as well as the construction's layer, so sight cannot be what makes
    // the bar appear.
    for (TileLayer& unseen : map.levelAt(0)->stackAt({11, 11, 0}))
        unseen.visible = false;

    FactionRegistry& factions = FactionRegistry::instance();
    int settlement = 0;
    {
        // The guard's block ends before anything is drawn, because drawWorld() takes the
        // registry's lock itself.
        WorldWriteLock guard(factions.lock);
        settlement = factions.createSettlement("Oakford", 0, 0, factions.playerFactionName).id;
    }
    std::vector<WorldRegion>& regions = map.worldRegions.regions;
    const std::vector<WorldRegion> savedRegions = regions;
    // Leaves a single region, at index 0, tied to the settlement. The player's region is set to
    // the same index, and the copy above brings the old regions back at the end.
    regions.assign(1, WorldRegion{});
    regions[0].settlementId = settlement;
    manager.getComponent<Position2D>(player).region = 0;
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "the player's settlement" : "another people's settlement");
        {
            WorldWriteLock guard(factions.lock);
            // The settlement changes hands through its race alone, so nothing else differs between
            // the two drawings.
            factions.settlements.at(settlement).race = own ? factions.playerFactionName : "r_other";
        }
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        system.drawWorld(renderer, camera);
        EXPECT_EQ(quadsIn(hudImage(65), 15.25f, 15.35f).size(), own ? 1u : 0u);
    }
    regions = savedRegions;
    // Held to the end of the test, so reset() changes the registry under the write lock.
    WorldWriteLock guard(factions.lock);
    factions.reset();
}

// The creature is wounded and in sight, so an ordinary drawing would give it a bar. The queue is
// not emptied between the two calls, so the one check at the end covers both.
TEST_F(DrawHealthBarsTest, NothingInVideoModeOrOnTheWorldMap)
{
    DrawHealthBars system(manager);
    addCreature({12, 10, 0}, 5.0f, 40.0f);
    settings.videoMode = true;
    system.drawWorld(renderer, camera);
    settings.videoMode = false;
    manager.getComponent<Player>(player).state = 31;
    system.drawWorld(renderer, camera);
    EXPECT_TRUE(backgrounds().empty());
}

} // namespace
