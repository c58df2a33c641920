/*
 * Checks the title, body and placement of the card shown for a region of the world map. The
 * fixture sets up the texts, a special location, a state and a settlement that the card looks up
 * by id, and sets the world width from which an index becomes a grid position. Title cases call
 * the describing function directly, while body cases draw the card and read the recorded texts and
 * the queued background. Several names contain markup, to check that they are shown as text and
 * not acted on.
 */
#include "ui/tooltips/WorldRegionTooltip.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/text/Markup.h"
#include "core/maps/RegionMap.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/WorldRegion.h"
#include "ui/frontend/FrontEndTestSupport.h"

namespace {

// The argument level becomes specialLocationState, while state, the owner's id, goes into value1;
// its default 0 means unclaimed.
WorldRegion cardRegion(int biome, const std::string& name, int settlement, const std::string& location,
                       int level, int state = 0)
{
    WorldRegion region;
    region.biome = biome;
    region.name = name;
    region.settlementId = settlement;
    region.specialLocation = location;
    region.specialLocationState = level;
    region.value1 = state;
    return region;
}

// A world 40 regions wide with one state and one settlement of the "elf" culture, in a 1366 x 768
// window (interface scale 2: card 450 wide, 4 from the cell).
class WorldRegionCard : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        renderer.loadFont(0, dejaVuPath, 16);
        renderer.initSpriteBatch();
        renderer.spriteBatch->begin();
        assets.uiImages[17] = picture(1717, 40, 3);
        const std::pair<int, const char*> texts[] = {
            {371, "Owner"}, {372, "Position"}, {448, "Unclaimed"}, {455, "Wilds"}};
        // Indexing does not grow the list, so it must already reach index 455 at this point.
        for (const auto& [id, text] : texts)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::WHITE, 0);
        messages.biomes[7] = "Forest";
        messages.addCategoryText("elf", 1, "Town of {}");
        SpecialLocation tomb;
        tomb.id = "tomb";
        tomb.name = "Old [color=1,2,3]Tomb";
        LocationDatabase::instance().addSpecialLocation(tomb);
        FactionRegistry& factions = FactionRegistry::instance();
        // The registry is changed under its write lock, and the ids are copied out while the lock
        // is still held.
        WorldWriteLock guard(factions.lock);
        stateId = factions.createState("High [link=webLink@http://x]Crown").id;
        settlementId = factions.createSettlement("Ash|vale", 3, 0, "elf").id;
        savedSize = RegionMap::instance().worldRegions.size;
        // Only the width is set, without creating any regions: the tests pass their own region
        // together with an index.
        RegionMap::instance().worldRegions.size = 40;
    }

    void TearDown() override
    {
        RegionMap::instance().worldRegions.size = savedSize;
        {
            // The inner block ends the write lock as soon as the registry is reset, before the
            // remaining clean-up.
            FactionRegistry& factions = FactionRegistry::instance();
            WorldWriteLock guard(factions.lock);
            factions.reset();
        }
        LocationDatabase::instance().specialLocations.erase("tomb");
        messages.biomes.erase(7);
        messages.categoryTexts.erase("elf");
        assets.uiImages.erase(17);
        // The last body case leaves debugging switched on, which would add the index to the text
        // in later tests.
        settings.debugEnabled = false;
        FrontEndTest::TearDown();
    }

    TextRecordingRenderer renderer;
    int stateId = 0;
    int settlementId = 0;
    int savedSize = 0;
};

TEST_F(WorldRegionCard, TitleTakesTheSettlementThenTheSpecialLocationThenTheNameThenTheBiome)
{
    struct Case
    {
        const char* name;
        WorldRegion region;
        std::string title;
    };
    // Each case removes or disables the source that won before it. A special location counts from
    // level 1, where it shows only the general text "Wilds"; level 2 reveals its name, and level 0
    // falls through to the region's name. A biome without a text ends in an empty title.
    std::vector<Case> cases = {
        {"settlement over location", cardRegion(7, "Glade", settlementId, "tomb", 2), "Town of Ash|vale"},
        {"level 1 location over the name", cardRegion(7, "Glade", 0, "tomb", 1), "Wilds"},
        {"named location, escaped", cardRegion(7, "", 0, "tomb", 2),
         Kelvane::escapeMarkup("Old [color=1,2,3]Tomb")},
        {"level 0 location leaves the name", cardRegion(7, "Gl[ade", 0, "tomb", 0),
         Kelvane::escapeMarkup("Gl[ade")},
        {"biome", cardRegion(7, "", 0, "", 0), "Forest"},
        {"biome without text", cardRegion(99, "", 0, "", 0), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeWorldRegionTitle(c.region), c.title) << c.name;
}

TEST_F(WorldRegionCard, BodyNamesTheOwnerAndTheGridPositionAndTheCardFlipsAtTheWindowEdge)
{
    struct Case
    {
        int index;
        int state;
        bool debug;
        Kelvane::Rect cell;
        std::string body;
        float cardX;
    };
    const std::string crown = Kelvane::escapeMarkup("High [link=webLink@http://x]Crown");
    // With a width of 40, index 41 is column 41 % 40 = 1 in row 41 / 40 = 1. State 77 was not
    // created by the fixture, so it reads as unclaimed like 0. Beside the cell x is 100 + 16 + 4 =
    // 120; at 1000 the card would end at 1470, past 1366, so it flips to 1000 - 4 - 450 = 546.
    const Case cases[] = {
        {0, 0, false, Kelvane::Rect(100, 300, 16, 16), "Owner: Unclaimed\nPosition: [0, 0]", 120},
        {41, stateId, false, Kelvane::Rect(100, 300, 16, 16), "Owner: " + crown + "\nPosition: [1, 1]", 120},
        {39, 77, true, Kelvane::Rect(1000, 300, 16, 16), "Owner: Unclaimed\nPosition: [39, 0] - 39", 546},
    };
    for (const Case& c : cases) {
        // A new batch and an empty text record let the counts below apply to this case alone.
        renderer.spriteBatch->begin();
        renderer.texts.clear();
        settings.debugEnabled = c.debug;
        drawWorldRegionTooltip(renderer, c.index, cardRegion(7, "", 0, "", 0, c.state), c.cell);
        // Biome 7 supplies the title "Forest" as the first text, which makes the body the second;
        // ASSERT stops before texts[1] is read if one is absent.
        ASSERT_EQ(renderer.texts.size(), 2u);
        EXPECT_EQ(renderer.texts[1].text, c.body) << c.index;
        const std::vector<Kelvane::QueuedQuad> cards = quadsOf(renderer, 1015);
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_FLOAT_EQ(cards[0].destination.x(), c.cardX) << c.index;
        // The top is 300 + 16 + 4 = 320, whatever height the text gives the card.
        EXPECT_FLOAT_EQ(cards[0].destination.y() + cards[0].destination.height, 320.0f)
            << "top 4 above the cell";
        EXPECT_FLOAT_EQ(cards[0].depth, 199.0f);
    }
}

} // namespace
