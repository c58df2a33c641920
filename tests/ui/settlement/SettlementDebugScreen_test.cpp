// The settlement debug tab over the settlement tab's world: nothing but the selector until a settlement
// is chosen, then its buildings, its tile's resources and what it could build, laid out inside the
// report's window at every window size.

#include <gtest/gtest.h>

#include "ui/settlement/SettlementDebugScreen.h"
#include "ui/settlement/SettlementTestSupport.h"

class SettlementDebugTest : public SettlementTest
{
  protected:
    void SetUp() override
    {
        SettlementTest::SetUp();
        for (int image : {1, 82, 83})
            assets.uiImages[image] = namedTexture(hudImage(image), 16, 12);
        settings.debugHiddenD = true;
        {
            // The region lock is released at the end of this block, before the faction lock is
            // taken, so the two are not held together.
            WorldWriteLock guard(regionListLock());
            map.worldRegions.getRegion(kSettlementRegion).features.entries = {
                {"core_2_Turnip", 7, 0, false, 0}, {"core_2_Flax_Fibre", 3, 0, true, 0}};
        }
        WorldWriteLock guard(FactionRegistry::instance().lock);
        // Ties the settlement to the region whose features were just filled in, which is where the
        // tab's resources come from.
        FactionRegistry::instance().getSettlement(settlementId).region = kSettlementRegion;
    }
    void TearDown() override
    {
        for (int image : {1, 82, 83})
            assets.uiImages.erase(image);
        SettlementTest::TearDown();
    }

    // The cast is unchecked, so this holds only while tab 6 of the menu is the debug screen.
    SettlementDebugScreen& debugTab() { return static_cast<SettlementDebugScreen&>(menu->tab(6)); }
    // The tab open, laid out once, on `settlement` (none: -1).
    void openDebugTab(int settlement = -1)
    {
        playerState().state = PlayerState::WorldMapView;
        menu->menuOpen = true;
        menu->currentTab = 6;
        nextFrame();
        frame();
        // The choice is made after the frame has been drawn. A test has to run nextFrame() and
        // frame() once more before it looks at what the chosen settlement shows.
        debugTab().settlementSelect.selectById(settlement);
    }
    // The border of each building cell drawn in the last frame.
    std::vector<Kelvane::Rect> buildingBorders() const
    {
        std::vector<Kelvane::Rect> found;
        // Borders are told from other quads by their sheet and by a depth of about 20.5; the
        // narrow range allows for float rounding. They are returned in the order found, which the
        // grid test relies on.
        for (const Kelvane::QueuedQuad& quad : quadsIn(hudSheet(24), 20.49f, 20.51f))
            found.push_back(quad.destination);
        return found;
    }
    // The result points into the vector passed in, so the caller must keep that vector alive and
    // unchanged. With several equal texts the first one is returned, and nullptr if there is none.
    const ShownText* shownText(const std::vector<ShownText>& texts, const std::string& text) const
    {
        for (const ShownText& shown : texts)
            if (shown.text == text)
                return &shown;
        return nullptr;
    }
    // Many building types of the settlement's own, past what one row of the list area holds.
    void addManyBuildingTypes(int count)
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        FactionRegistry& factions = FactionRegistry::instance();
        // Both registries are changed in the loop, so both locks are taken together and
        // exclusively, and held until the last building is in.
        WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
        for (int k = 0; k < count; ++k) {
            const unsigned id = 950 + static_cast<unsigned>(k);
            // Numbering from 10 keeps two digits in the names for up to 90 types, so st_type10 to
            // st_type29 also sort in number order.
            addBuilding(id, "st_type" + std::to_string(10 + k), 0);
            factions.getSettlement(settlementId).buildings.insert(id);
        }
    }
};

TEST_F(SettlementDebugTest, NothingButTheSelectorUntilASettlementIsChosen)
{
    openDebugTab();
    nextFrame();
    frame();
    EXPECT_EQ(debugTab().settlementSelect.selectedId, -1);
    // The picture at depth 20.2 is missing before a settlement is chosen and drawn exactly once
    // afterwards, so it serves as the sign that the report is shown.
    EXPECT_TRUE(quadsIn(hudImage(143), 20.19f, 20.21f).empty());
    EXPECT_TRUE(buildingBorders().empty());
    EXPECT_FALSE(drewText("Food buildings available"));

    debugTab().settlementSelect.selectById(settlementId);
    nextFrame();
    frame();
    EXPECT_EQ(quadsIn(hudImage(143), 20.19f, 20.21f).size(), 1u);
    EXPECT_EQ(buildingBorders().size(), 3u);
    // The report counts buildings by type name; here each of the three types occurs once, which
    // gives the three borders above.
    EXPECT_EQ(debugTab().report().buildings,
              (std::map<std::string, int>{{"st_forge", 1}, {"st_hall", 1}, {"st_mill", 1}}));
    for (const char* title : {"Buildings", "Food buildings available", "Wealth buildings available",
                              "Military buildings available"})
        EXPECT_TRUE(drewText(title)) << title;

    // A settlement gone since it was chosen leaves the selector alone.
    {
        // The block ends the write lock before the next frame is drawn. The selector may still
        // hold the erased id, and the tab has to cope with not finding it.
        WorldWriteLock guard(FactionRegistry::instance().lock);
        FactionRegistry::instance().settlements.erase(settlementId);
    }
    nextFrame();
    frame();
    EXPECT_TRUE(quadsIn(hudImage(143), 20.19f, 20.21f).empty());
    EXPECT_TRUE(buildingBorders().empty());
}

TEST_F(SettlementDebugTest, TheBuildingGridWrapsByTheListAreasWidthAndNeverHasNoColumn)
{
    addManyBuildingTypes(20);
    openDebugTab(settlementId);
    // The 400 x 300 window is there for the narrow case, where the list area may have room for
    // less than one cell.
    for (const glm::ivec2 size : {glm::ivec2(1366, 768), glm::ivec2(1920, 1080), glm::ivec2(400, 300)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        nextFrame();
        frame();
        const std::vector<Kelvane::Rect> borders = buildingBorders();
        // The 20 added types and the three the settlement starts with.
        ASSERT_EQ(borders.size(), 23u);
        const float s = settings.getUiScale();
        const float pitch = std::floor((static_cast<float>(assets.getTileSheet(23).tileWidth) + 3.0f) * s);
        // The same sum as the grid has to use. With cells 32 wide at a scale of 1 the pitch is 35,
        // and a list area 300 wide gives 292 / 35, so 8 columns, with new rows at cells 8 and 16.
        // The minimum of 1 also keeps the remainder below from dividing by zero.
        const int columns = std::max(1, static_cast<int>((debugTab().listArea.width - 8.0f * s) / pitch));
        // Row by row: a new row starts every `columns` cells, below the last.
        for (std::size_t k = 1; k < borders.size(); ++k) {
            const bool newRow = static_cast<int>(k) % columns == 0;
            if (newRow)
                EXPECT_LT(borders[k].y(), borders[k - 1].y()) << k;
            else
                EXPECT_EQ(borders[k].y(), borders[k - 1].y()) << k;
        }
    }
}

TEST_F(SettlementDebugTest, WithoutBuildingsOrResourcesTheListsFollowTheHeading)
{
    {
        WorldWriteLock guard(FactionRegistry::instance().lock);
        FactionRegistry::instance().getSettlement(settlementId).buildings.clear();
        // The millers' set is emptied along with the settlement's own, so neither can supply a
        // cell to the grid.
        FactionRegistry::instance().getFamily(millers).buildings.clear();
    }
    {
        WorldWriteLock guard(regionListLock());
        map.worldRegions.getRegion(kSettlementRegion).features.entries.clear();
    }
    openDebugTab(settlementId);
    nextFrame();
    frame();
    EXPECT_TRUE(buildingBorders().empty());
    const std::vector<ShownText> texts = measuredFrame();
    const ShownText* heading = shownText(texts, "Buildings");
    const ShownText* food = shownText(texts, "Food buildings available");
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(food, nullptr);
    // Lower on the screen means a smaller y. The food title must come below the heading, but less
    // than four line heights below it, so space kept for an empty grid or resource list would fail
    // the test.
    EXPECT_LT(food->area.y(), heading->area.y());
    EXPECT_GT(food->area.y(), heading->area.y() - 4.0f * static_cast<float>(measured.getFontHeight()));
    EXPECT_TRUE(layoutInside(food->area, debugTab().mainArea)) << layoutRectText(food->area);
}

TEST_F(SettlementDebugTest, TextsStayInsideTheirAreasAtEveryWindowSize)
{
    addManyBuildingTypes(12);
    openDebugTab(settlementId);
    for (const auto& [key, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        nextFrame();
        frame();
        const std::vector<ShownText> texts = measuredFrame();
        // Makes sure the report was drawn down to its last title. Without this, a frame with no
        // texts would pass the check below with nothing to measure.
        ASSERT_NE(shownText(texts, "Military buildings available"), nullptr);
        // The tab's own texts; the strip's title stands above the content.
        std::vector<ShownText> own;
        for (const ShownText& text : texts)
            if (text.depth < 25.0f)
                own.push_back(text);
        expectTextsInBoxes(own, {debugTab().mainArea, debugTab().listArea});
    }
}
