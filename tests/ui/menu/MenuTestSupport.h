/*
 * Extends the HUD fixture with all the menu needs, makes the menu last, and undoes the changes in
 * TearDown. A test runs nextFrame(), sets the pointer or presses keys, then calls frame(), which
 * handles input before it draws. The usual drawing goes to `renderer`, while measuredFrame() and
 * drewText() draw the menu once more on `measured` to see its texts. The settlement's id ties the
 * faction registry to the region that holds it.
 */
#pragma once
// The in-game menu over a hand-made world of 9 x 9 regions on the recording backend: the player in
// region 40 (the middle), a settlement with statistics in region 41, special locations in each state in
// regions 30 to 33, resources in region 0, and the pictures, sheets and fonts the menu draws. Every
// menu sound is heard by `sounds`.

#include <vector>

#include "Kelvane/settings/GlobalSettings.h"
#include "components/Player.h"
#include "core/WorldClock.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/RegionListLock.h"
#include "data/world/WorldRegion.h"
#include "history/HistorySimulationRunner.h"
#include "ui/LayoutCheck.h"
#include "ui/hud/HudTestSupport.h"
#include "ui/menu/GameMenuSystem.h"
#include "ui/menu/MenuSound.h"
#include "ui/worldmap/WorldMapScreen.h"

class MenuTest : public HudTest
{
  protected:
    static constexpr int kSide = 9;
    static constexpr int kPlayerRegion = 40;
    static constexpr int kSettlementRegion = 41;
    static constexpr int kFirstSpecialRegion = 30;

    void SetUp() override
    {
        // Must run first: the player, the assets, the renderer and the world used below come from
        // the base fixture.
        HudTest::SetUp();
        for (int image : menuImages())
            assets.uiImages[image] = namedTexture(hudImage(image), 16, 12);
        // The sizes the dial, the statistic boxes and the divider are laid out by, as the core mod has them.
        assets.uiImages[45] = namedTexture(hudImage(45), 40, 40);
        // Written after the loop on purpose, since the loop gives every listed picture the size 16
        // by 12.
        assets.uiImages[144] = namedTexture(hudImage(144), 20, 20);
        assets.uiImages[145] = namedTexture(hudImage(145), 64, 6);
        for (int sheet : menuSheets())
            assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 4, 4);
        for (int font : {1, 2, 3})
            renderer.loadFont(font, dejaVuPath, 14);
        // Font 0 is made current again after the others are loaded. The fixture's own `measured`
        // gets all four fonts itself.
        renderer.setCurrentFont(0);
        for (int font : {0, 1, 2, 3})
            measured.loadFont(font, dejaVuPath, 14);
        measured.initShaders();
        measured.initSpriteBatch();
        // The hook holds a pointer to this fixture, so it must be taken out before the fixture is
        // destroyed.
        setMenuSoundHook([this](int type) { sounds.push_back(type); });
        const std::pair<int, const char*> texts[] = {
            {35, "Equipment"},  {37, "Crafting"}, {171, "World Map"}, {382, "Skills"}, {383, "Knowledge"},
            {384, "Settlement"}, {338, "Year {}, day {}"}, {339, "Danger"}, {365, "Buildings"}, {372, "Position"},
            {373, "Temperature"}, {374, "Rainfall"}, {375, "Resources"}, {376, "Population"}, {377, "Company"},
            {378, "Gold"}, {452, "Explored"}, {453, "Yes"}, {454, "No"}, {455, "Unexplored place"},
            {476, "You are here."}, {477, "Your birthplace."}, {499, "Land"}, {572, "River"}, {579, "Last visited"},
            {580, "It may have changed."}, {101, "Too hungry. {}"}, {102, "Explore. {}"},
            {379, "Travel there"}, {380, "Enter the region"}, {381, "Leave the region"}, {350, "Found a settlement here"},
            {282, "Name"}, {464, "cost"}, {262, "Create"}};
        // Indexing does not lengthen the list, so it must already reach the highest id used here,
        // 580.
        for (const auto& [id, text] : texts)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(200, 200, 200, 255), 0);
        messages.locationDifficulties[2] = "Risky";

        // The old world is copied before installRegions() replaces it.
        savedRegionIndex = map.regionIndex;
        savedWorld = map.worldRegions.regions;
        savedSide = map.worldRegions.size;
        installRegions(kSide);
        map.regionIndex = kPlayerRegion;
        // The player's position and the map's region index must name the same region, so both are
        // set to 40.
        manager.getComponent<Position2D>(player).region = kPlayerRegion;
        clock.year = 3;
        clock.day = 10;
        // The last simulated date equals today's date, so no days are waiting to be simulated when
        // a test starts.
        clock.lastSimulatedYear = 3;
        clock.lastSimulatedDay = 10;

        FactionRegistry& factions = FactionRegistry::instance();
        {
            WorldWriteLock guard(factions.lock);
            factions.reset();
            Faction& settlement = factions.createSettlement("Ashford", kSettlementRegion, 999, "human");
            settlementId = settlement.id;
            FactionStatistics& statistics = factions.getSettlementStatistics(settlementId);
            statistics.population = 12;
            statistics.children = 3;
            statistics.military = 2;
        }
        {
            WorldWriteLock guard(regionListLock());
            // The link has to be made on both sides: the faction was created with region 41, and
            // region 41 now gets the faction's id. Each side is written under its own lock, one
            // after the other.
            map.worldRegions.getRegion(kSettlementRegion).settlementId = settlementId;
        }
        // Made last, so that it finds the world, the texts and the pictures complete. Tests may
        // replace it with a new one.
        menu = std::make_unique<GameMenuSystem>(manager);
    }

    void TearDown() override
    {
        // The menu goes first, while the world and pictures it was built over still exist.
        menu.reset();
        setMenuSoundHook({});
        {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldWriteLock guard(factions.lock);
            factions.reset();
        }
        map.installWorld(savedSide, savedWorld);
        map.regionIndex = savedRegionIndex;
        messages.locationDifficulties.erase(2);
        // Tests may turn these settings on, and they must not reach the next one.
        settings.debugHiddenD = false;
        settings.debugEnabled = false;
        for (int image : menuImages())
            assets.uiImages.erase(image);
        for (int sheet : menuSheets())
            assets.tileSheets.erase(sheet);
        HudTest::TearDown();
    }

    // A world of side x side plain regions, special locations in each state along row 3.
    void installRegions(int side)
    {
        // With a side of 9 this makes 81 regions, and region 40 is row 4, column 4 (4 * 9 + 4),
        // the middle one.
        std::vector<WorldRegion> regions(static_cast<std::size_t>(side * side));
        for (WorldRegion& region : regions) {
            region.tileVariant = 1;
            region.transitions = {{2, Kelvane::Color(10, 20, 30, 255)}, {3, Kelvane::Color(0, 0, 0, 0)}};
            region.thirdTileVariant = 4;
        }
        // The fixed indices fit only the 9 x 9 world: 30 to 33 are row 3, columns 3 to 6. A world
        // of side 5 has just 25 regions, and they would fall outside it.
        if (side == kSide) {
            for (int state = 0; state < 4; ++state) {
                WorldRegion& special = regions[static_cast<std::size_t>(kFirstSpecialRegion + state)];
                special.specialLocation = "core_2_Barrow";
                special.specialLocationState = state;
                special.siteTile = 5;
            }
            regions[0].features.entries = {{"core_2_Turnip", 7, 0, false, 0}, {"core_2_Flax_Fibre", 3, 0, true, 0}};
            regions[0].lastVisitYear = 5;
            regions[0].lastVisitDay = 12;
        }
        map.installWorld(side, regions);
    }

    Player& playerState() { return manager.getComponent<Player>(player); }
    // Clears the texts noted so far, so what `renderer` holds afterwards was drawn in this frame.
    void nextFrame()
    {
        input.beginFrame();
        renderer.texts.clear();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, static_cast<float>(settings.resolution.x),
                                                      static_cast<float>(settings.resolution.y)));
    }
    // Layout and pointer count height from opposite edges, so y is turned over: on a screen 1000
    // high, a point at y 100 puts the pointer at 900.
    void pointAt(glm::vec2 at) { input.pointer = {at.x, static_cast<float>(settings.resolution.y) - at.y}; }
    // One frame of the game screen: input, then drawing.
    void frame()
    {
        menu->input();
        menu->drawUI(renderer);
    }
    // A whole key press in one frame. The key is already up on return, so a test that looks at a
    // held key must press it by hand.
    void pressInFrame(std::uint32_t key)
    {
        nextFrame();
        input.pressKey(key);
        frame();
        input.releaseKey(key);
    }
    // Draws one frame on a renderer that notes every text, those drawn into a clip too.
    std::vector<ShownText> measuredFrame()
    {
        // Neither begins an input frame nor calls input(), so a test can look at the texts without
        // changing what was pressed.
        measured.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, static_cast<float>(settings.resolution.x),
                                                      static_cast<float>(settings.resolution.y)));
        measured.shown.clear();
        menu->drawUI(measured);
        return measured.shown;
    }
    // Matches any part of a drawn text, and draws a new frame on each call, so it shows the menu
    // as it is now.
    bool drewText(const std::string& text)
    {
        for (const ShownText& drawn : measuredFrame())
            if (drawn.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    // SetUp and TearDown both go through these two lists, so an id added here is both provided and
    // removed.
    static std::vector<int> menuImages() { return {2, 9, 45, 102, 141, 142, 143, 144, 145, 162}; }
    static std::vector<int> menuSheets() { return {2, 6, 15, 17, 20, 21, 23, 24, 25, 26, 27, 28, 30, 31, 32, 33, 57, 59, 66}; }

    std::unique_ptr<GameMenuSystem> menu;
    MeasuringRenderer measured;
    // Holds the sound types in the order they were played. Tests clear it just before the step
    // they want to hear.
    std::vector<int> sounds;
    int settlementId = 0;
    int savedRegionIndex = -1;
    std::vector<WorldRegion> savedWorld;
    int savedSide = 0;
};
