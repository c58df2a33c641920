/*
 * Checks the minimap: the colours it gives the tiles around the player, when its picture is made
 * again and sent to the driver, where its markers point and what its buttons do. A test pushes
 * tile layers, draws a frame and reads the picture, markers or player state that result. Without
 * the clock moving on, a second draw reuses the picture, so tests that need a new one advance
 * clock.minute first. Regions, buildings, factions and locations live in shared singletons, which
 * are put back or cleaned up afterwards, and the registries are written under their locks.
 */
#include "ui/hud/DrawMinimap.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "ActionBarTestSupport.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "components/MapConnector.h"
#include "components/Statistics.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/WorldRegion.h"

namespace {

const Kelvane::Color kMoss(20, 140, 60, 255);
const Kelvane::Color kSand(200, 180, 90, 255);

// At interface scale 3 on 1920 x 1080 the picture is 234 pixels square, three to a tile.
class DrawMinimapTest : public ActionBarTest
{
  protected:
    void SetUp() override
    {
        ActionBarTest::SetUp();
        renderer.loadFont(1, dejaVuPath, 12);
        for (int image : {13, 42})
            assets.uiImages[image] = namedTexture(hudImage(image), 32, 32);
        for (int sheet : {3, 47, 54})
            assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 4, 4);
        // A tile's colour is found through the name of its layer, so a test need only name a layer
        // to choose its colour.
        EntityTemplates::instance().setMinimapColor("minimap_test_moss", kMoss);
        EntityTemplates::instance().setMinimapColor("minimap_test_sand", kSand);
        // A copy of the whole table, because regions() hands out the one shared by the program;
        // TearDown puts it back.
        savedRegions = regions();
        regions().assign(2, WorldRegion{});
        regions()[0].biome = 9;
        // The region's biome name is what the caption shows when no special place is named, as in
        // "Forest [z: -2]".
        messages.biomes[9] = "Forest";
    }

    void TearDown() override
    {
        regions() = savedRegions;
        messages.biomes.erase(9);
        for (int image : {13, 42})
            assets.uiImages.erase(image);
        for (int sheet : {3, 47, 54})
            assets.tileSheets.erase(sheet);
        ActionBarTest::TearDown();
    }

    static std::vector<WorldRegion>& regions() { return RegionMap::instance().worldRegions.regions; }

    DrawMinimap& minimap()
    {
        // One minimap serves the whole test, so its refresh count, texture and pixel buffer can be
        // compared between frames.
        if (!built)
            built.emplace(manager);
        return *built;
    }

    void drawFrame()
    {
        nextFrame();
        minimap().drawUI(renderer);
    }

    // The flag says whether the player remembers the tile, and the name picks the colour. Both
    // must be right for the layer to show.
    static TileLayer coloured(bool remembered, const char* name = "minimap_test_moss")
    {
        TileLayer layer = floorLayer();
        layer.name = name;
        layer.remembered = remembered;
        return layer;
    }

    // The picture's colour at column `c` and row `r` counted from its top.
    Kelvane::Color pixelAt(int c, int r) { return minimap().pixels.at(static_cast<std::size_t>(r * 78 + c)); }

    std::vector<WorldRegion> savedRegions;
    std::optional<DrawMinimap> built;
};

// The player at (10, 10) is column 39, row 39. Columns grow with x and rows shrink with y, so tile
// (12, 10) is column 41 and tile (10, 11) is row 38.
TEST_F(DrawMinimapTest, ThePlayerIsTheWhiteCentreAndUnknownGroundIsBlack)
{
    const Kelvane::Color black(0, 0, 0, 255);
    map.pushLayer(coloured(true), {10, 11, 0});
    map.pushLayer(coloured(true), {10, 10, 0});
    TileLayer veiled = coloured(true);
    // The hidden layer has the same colour as the one below it, so black at this tile would mean
    // the search stopped at the hidden layer.
    veiled.hidden = true;
    map.pushLayer(coloured(true), {12, 10, 0});
    map.pushLayer(veiled, {12, 10, 0});
    map.pushLayer(coloured(false), {13, 10, 0});
    TileLayer unnamed = floorLayer();
    // This name has no colour registered. Lying on top, it turns the tile black even though moss
    // lies below, unlike a hidden layer, which is passed over.
    unnamed.name = "minimap_test_nothing";
    map.pushLayer(coloured(true), {14, 10, 0});
    map.pushLayer(unnamed, {14, 10, 0});
    // A row of changing grounds, each tile beside one of another name.
    map.pushLayer(coloured(true, "minimap_test_sand"), {15, 10, 0});
    map.pushLayer(coloured(true), {16, 10, 0});
    map.pushLayer(coloured(true, "minimap_test_nothing"), {17, 10, 0});
    map.pushLayer(coloured(true, "minimap_test_sand"), {18, 10, 0});
    map.pushLayer(coloured(true, "minimap_test_sand"), {19, 10, 0});
    // On top of remembered sand, a layer that was never remembered is passed over, so the sand
    // shows.
    map.pushLayer(coloured(false, "minimap_test_moss"), {19, 10, 0});
    drawFrame();
    // One pixel to a tile, 6084 in all; drawn at 234 pixels square, each covers 3 x 3.
    ASSERT_EQ(minimap().pixels.size(), 78u * 78u);
    struct PixelCase
    {
        const char* why;
        int column;
        int row;
        Kelvane::Color colour;
    };
    // Column 0, row 0 stands for tile (-29, 49), since 10 - 39 = -29 and 10 + 39 = 49.
    for (const PixelCase& pixel : std::vector<PixelCase>{
             {"the player, whatever lies there", 39, 39, Kelvane::WHITE},
             {"the remembered moss above the player", 39, 38, kMoss},
             {"a hidden layer gives way to the one below", 41, 39, kMoss},
             {"a tile never remembered", 42, 39, black},
             {"a top layer without a colour", 43, 39, black},
             {"sand after a layer without a colour", 44, 39, kSand},
             {"moss after sand", 45, 39, kMoss},
             {"no colour after moss", 46, 39, black},
             {"sand after no colour", 47, 39, kSand},
             {"sand under moss never remembered", 48, 39, kSand},
             {"outside the region", 0, 0, black},
         }) {
        const Kelvane::Color shown = pixelAt(pixel.column, pixel.row);
        EXPECT_TRUE(shown.r == pixel.colour.r && shown.g == pixel.colour.g && shown.b == pixel.colour.b &&
                    shown.a == pixel.colour.a)
            << pixel.why;
    }
    EXPECT_TRUE(rectNear(minimap().picture, 1596.0f + 39.0f, minimap().frame.y() + 15.0f, 234.0f, 234.0f));
}

TEST_F(DrawMinimapTest, ManyGroundsInTurnEachKeepTheirOwnColour)
{
    // More grounds than the picture keeps colours for, met in turn and then backwards, so that a
    // colour found again after others pushed it out is never another ground's.
    const std::vector<std::string> names{"minimap_test_g0", "minimap_test_g1", "minimap_test_g2",
                                         "minimap_test_g3", "minimap_test_g4", "minimap_test_g5"};
    std::vector<Kelvane::Color> colours;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // From (30, 90, 200) for the first to (180, 90, 75) for the sixth, so no channel leaves
        // the range of a byte and no two grounds share a colour.
        colours.emplace_back(static_cast<std::uint8_t>(30 + 30 * i), 90,
                             static_cast<std::uint8_t>(200 - 25 * i), 255);
        EntityTemplates::instance().setMinimapColor(names[i], colours.back());
    }
    std::vector<std::size_t> order;
    // Twice through 0 to 5, then 5 down to 0, then 5 and 0 again: 20 tiles. Grounds return after
    // gaps of different lengths, and the two fives at x 11 and 12 are direct neighbours.
    for (std::size_t i = 0; i < 2 * names.size(); ++i)
        order.push_back(i % names.size());
    // The test comes before the decrement, so the unsigned index runs from 5 to 0 and stops
    // without wrapping.
    for (std::size_t i = names.size(); i-- > 0;)
        order.push_back(i);
    order.push_back(5);
    order.push_back(0);
    for (std::size_t x = 0; x < order.size(); ++x)
        map.pushLayer(coloured(true, names[order[x]].c_str()), {static_cast<int>(x), 12, 0});
    drawFrame();
    for (std::size_t x = 0; x < order.size(); ++x) {
        // Tile x lies in column 39 + x - 10 = x + 29, and y = 12 is two rows above the player's
        // row 39.
        const Kelvane::Color shown = pixelAt(static_cast<int>(x) + 29, 37);
        const Kelvane::Color& wanted = colours[order[x]];
        EXPECT_TRUE(shown.r == wanted.r && shown.g == wanted.g && shown.b == wanted.b && shown.a == wanted.a)
            << "tile " << x << ", " << names[order[x]];
    }
}

TEST_F(DrawMinimapTest, ThePictureIsMadeAgainOnlyWhenTimeHasPassedIntoTheSameTexture)
{
    drawFrame();
    const std::uint32_t first = minimap().texture.id;
    const auto capacity = minimap().pixels.capacity();
    drawFrame();
    // Looking at another level is not enough to have the picture made again; the count stays at 1
    // until the clock moves.
    manager.getComponent<Player>(player).viewedLevelOffset = 1;
    drawFrame();
    EXPECT_EQ(minimap().refreshes, 1);
    clock.minute += 1.0f;
    drawFrame();
    EXPECT_EQ(minimap().refreshes, 2);
    EXPECT_EQ(minimap().texture.id, first);
    // An unchanged capacity, like the unchanged texture id, shows that the second picture went
    // into the storage of the first.
    EXPECT_EQ(minimap().pixels.capacity(), capacity);
    EXPECT_FLOAT_EQ(manager.getComponent<Player>(player).minimapTime, clock.minute);
}

TEST_F(DrawMinimapTest, APictureMadeAgainIsSentToTheDriverOnlyWhenATileChanged)
{
    // Installed before the first draw so that the minimap's own texture is recorded too. The scope
    // is declared second and therefore ends before the backend it points to.
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    drawFrame();
    // The first frame may upload more than one texture, so what follows is measured against this
    // count instead of a fixed number.
    const int uploads = gpu.textureUploads;
    EXPECT_GE(uploads, 1);
    clock.minute += 1.0f;
    drawFrame();
    // The picture was made again, but its pixels came out the same, so nothing is sent.
    EXPECT_EQ(minimap().refreshes, 2);
    EXPECT_EQ(gpu.textureUploads, uploads);

    map.pushLayer(coloured(true), {11, 10, 0});
    clock.minute += 1.0f;
    drawFrame();
    EXPECT_EQ(gpu.textureUploads, uploads + 1);
    EXPECT_EQ(pixelAt(40, 39), kMoss);
    const auto& sent = gpu.textures.at(minimap().texture.id).pixels;
    // Tile (11, 10) is column 40, row 39. At four bytes a pixel it starts at (39 * 78 + 40) * 4 =
    // 12328, and the byte after that is green.
    const std::size_t at = (39u * 78u + 40u) * 4u;
    ASSERT_GE(sent.size(), at + 4u);
    EXPECT_EQ(sent[at + 1], kMoss.g);
}

// Play runs leave most frames unshown: the picture of such a frame waits for the next shown one, which
// makes it of the tiles as they are by then.
TEST_F(DrawMinimapTest, AFrameTheWindowNeverShowsLeavesThePictureToTheNextShownOne)
{
    // The switch is static and would outlast the test. The destructor turns it back on even when
    // an ASSERT returns early.
    struct Shown
    {
        ~Shown() { Kelvane::Renderer::sendPasses(true); }
    } restore;
    drawFrame();
    ASSERT_EQ(minimap().refreshes, 1);
    Kelvane::Renderer::sendPasses(false);
    clock.minute += 1.0f;
    drawFrame();
    // Pushed after the first unshown frame, so it can appear only if the picture is made from the
    // tiles as they are at the shown one.
    map.pushLayer(coloured(true), {11, 10, 0});
    drawFrame();
    EXPECT_EQ(minimap().refreshes, 1);
    Kelvane::Renderer::sendPasses(true);
    drawFrame();
    // Two unshown frames went by, yet they are made up for by a single refresh.
    EXPECT_EQ(minimap().refreshes, 2);
    EXPECT_EQ(pixelAt(40, 39), kMoss);
    drawFrame();
    EXPECT_EQ(minimap().refreshes, 2);
}

TEST_F(DrawMinimapTest, AMarkerPastThePictureByAPixelGoesToItsBorderAtTheSmallerSize)
{
    const Kelvane::Rect picture(0.0f, 0.0f, 78.0f, 78.0f);
    const Kelvane::GridPosition at{0, 0, 0};
    // The middle is 39 and the marker reaches 5 to each side: 39 + 34 + 5 = 78 just touches the
    // edge, so it keeps its full size of 10.
    EXPECT_TRUE(rectNear(minimapMarkerRect(picture, {34, 0, 0}, at, 1.0f, {5.0f, 5.0f}, {2.5f, 2.5f}), 68.0f,
                         34.0f, 10.0f, 10.0f));
    // One tile further reaches 79, a pixel too far. The smaller half size is then used, and the
    // marker sits across the border from 75 to 80.
    EXPECT_TRUE(rectNear(minimapMarkerRect(picture, {35, 0, 0}, at, 1.0f, {5.0f, 5.0f}, {2.5f, 2.5f}), 75.0f,
                         37.0f, 5.0f, 5.0f));
    // Straight up goes to the top border.
    const Kelvane::Rect up = minimapMarkerRect(picture, {0, 90, 0}, at, 1.0f, {5.0f, 5.0f}, {2.5f, 2.5f});
    // 39 + 90 is far past the upper edge at 78, so here too the smaller size applies and y ends at
    // 75.
    EXPECT_FLOAT_EQ(up.width, 5.0f);
    EXPECT_FLOAT_EQ(up.y(), 75.0f);
}

TEST_F(DrawMinimapTest, TheMenuDeathAndTheVideoModeHideEverything)
{
    for (int state : {PlayerState::WorldMapView, PlayerState::DeathMessage}) {
        playerState().state = state;
        drawFrame();
        EXPECT_TRUE(renderer.queuedQuads().empty()) << state;
    }
    playerState().state = PlayerState::Normal;
    // The state is normal again, so the video mode alone has to hide the minimap.
    settings.videoMode = true;
    drawFrame();
    EXPECT_TRUE(renderer.queuedQuads().empty());
    settings.videoMode = false;
}

TEST_F(DrawMinimapTest, TheLevelButtonsMoveTheViewByOneWithoutBoundsAndTheCaptionFollows)
{
    drawFrame();
    const Kelvane::Rect down = minimap().levelDownButton;
    for (int clicks = 1; clicks <= 2; ++clicks) {
        nextFrame();
        // The button is let go and a new frame begun before the next click, so that each round
        // counts as a fresh press.
        input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
        nextFrame();
        click(Kelvane::LEFT_MOUSE_BUTTON, {down.x() + 4.0f, down.y() + 4.0f});
        // Started by hand, since drawFrame would begin another frame before the click is seen.
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        minimap().drawUI(renderer);
        EXPECT_EQ(playerState().viewedLevelOffset, -clicks);
    }
    drawFrame();
    bool captioned = false;
    for (const auto& text : renderer.texts)
        captioned = captioned || text.text == "Forest [z: -2]";
    EXPECT_TRUE(captioned);
    EXPECT_EQ(clicksHeard(), 2);
}

TEST_F(DrawMinimapTest, InASettlementTheFollowedBuildingWinsAndOneThatIsGoneEndsTheFollowing)
{
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    {
        // The block frees the lock before the frame is drawn, because the drawing thread must not
        // still hold it for writing when the minimap reads.
        WorldWriteLock guard(factions.lock);
        regions()[0].settlementId = factions.createSettlement("Brookhold", 0, 0, "human").id;
    }
    {
        WorldWriteLock guard(buildings.lock);
        BuildingInstance hall;
        // With a footprint of 4 by 2 from this corner, the target is the middle: (20 + 2, 10 + 1)
        // = (22, 11).
        hall.position = {20, 10, 0};
        hall.footprint = BuildingMapRect(0, 0, 4, 2);
        buildings.instances[9001] = hall;
        buildings.buildings[9001].name = "Long Hall";
    }
    const int creature = addCreature({12, 12, 0}, 5.0f, 5.0f);
    playerState().destinationBuilding = 9001;
    // Both a building and a creature are now followed, so a single marker shows which of them
    // wins.
    playerState().markedEntity = creature;

    // A history task holds the buildings while the picture is made: the read waits for it.
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    std::thread task([&] {
        WorldWriteLock guard(buildings.lock);
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        released = true;
    });
    // Drawing must not begin before the task has the lock, or the two would not meet at all.
    while (!held)
        std::this_thread::yield();
    drawFrame();
    // Joined ahead of the ASSERTs below: one that returned early with the thread still joinable
    // would end the whole program.
    task.join();
    EXPECT_TRUE(released.load()) << "the minimap read the buildings under their lock";
    ASSERT_EQ(minimap().markers.size(), 1u) << "only the building";
    ASSERT_TRUE(minimap().buildingTarget.has_value());
    EXPECT_EQ(*minimap().buildingTarget, (Kelvane::GridPosition{22, 11, 0}));

    {
        // The building leaves both tables, while the player still follows its id. The next picture
        // finds it gone, sets the id to -1 and lets the marked creature have the marker.
        WorldWriteLock guard(buildings.lock);
        buildings.instances.erase(9001);
        buildings.buildings.erase(9001);
    }
    clock.minute += 1.0f;
    drawFrame();
    EXPECT_EQ(playerState().destinationBuilding, -1);
    ASSERT_EQ(minimap().markers.size(), 1u) << "the creature now";
    WorldWriteLock guard(factions.lock);
    factions.reset();
}

TEST_F(DrawMinimapTest, UnspentPointsShowAButtonThatOpensTheEquipmentTab)
{
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 353));
    messages.messages[352] = Kelvane::TextLabel("Points: {}", Kelvane::WHITE, 0);
    Statistics statistics;
    manager.addComponent(player, statistics);
    drawFrame();
    // With no points to spend, the button's rectangle has no width, so there is nothing to draw or
    // to hit.
    EXPECT_FLOAT_EQ(minimap().pointsButton.width, 0.0f);
    manager.getComponent<Statistics>(player).unspentStatPoints = 3;
    drawFrame();
    const Kelvane::Rect button = minimap().pointsButton;
    ASSERT_GT(button.width, 0.0f);
    // With y growing upwards, this puts the button's upper edge below the frame.
    EXPECT_LT(button.y() + button.height, minimap().frame.y());
    nextFrame();
    click(Kelvane::LEFT_MOUSE_BUTTON, {button.x() + 5.0f, button.y() + 5.0f});
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    minimap().drawUI(renderer);
    EXPECT_EQ(playerState().state, PlayerState::WorldMapView);
    EXPECT_EQ(playerState().worldMapMode, 1);
    // The press is used up, so nothing handled later can act on the same click.
    EXPECT_FALSE(input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) << "taken";
}

// A known cavern in the region: its marker points at the entrance down, found when the picture is
// made; underground, or once the cavern is done, no marker shows.
TEST_F(DrawMinimapTest, TheSpecialPlaceIsMarkedAtItsEntranceOnlyAboveGroundUntilItIsDone)
{
    LocationDatabase& locations = LocationDatabase::instance();
    SpecialLocation cavern;
    cavern.id = "minimap_test_cavern";
    cavern.name = "Deep Hollow";
    cavern.image = 2;
    cavern.algorithm.algorithm = static_cast<int>(LocationKind::Cavern);
    cavern.algorithm.startingZLevel = -1;
    locations.specialLocations[cavern.id] = cavern;
    // A reference into the region table, used to the end of the test, so the table must not grow
    // or be reassigned meanwhile.
    WorldRegion& region = regions()[0];
    region.specialLocation = cavern.id;
    region.specialLocationState = 2;
    // The place spans 20 to 30 both ways with its middle at (25, 25). The stairs stand off that
    // middle at (27, 23), so the two possible targets cannot be mistaken for each other.
    region.specialLocationRect = {20, 20, 30, 30, 10, 10};
    const int stairs = manager.createEntity();
    MapConnector down;
    // The connector leads to level -1, where the cavern starts; the tile layer pushed below
    // carries the connector's entity, which puts the entrance on the map.
    down.target = {27, 23, -1};
    manager.addComponent(stairs, down);
    TileLayer layer = floorLayer();
    layer.entityId = stairs;
    map.pushLayer(layer, {27, 23, 0});

    drawFrame();
    ASSERT_TRUE(minimap().locationTarget.has_value());
    EXPECT_EQ(*minimap().locationTarget, (Kelvane::GridPosition{27, 23, 0})) << "the entrance, not the middle";
    EXPECT_EQ(minimap().markers.size(), 1u);
    bool named = false;
    for (const auto& text : renderer.texts)
        named = named || text.text == "Deep Hollow [z: 0]";
    EXPECT_TRUE(named);

    // The clock is not moved, so markers have to follow the player's level even when the picture
    // is not due again.
    manager.getComponent<Position2D>(player) = Position2D({10, 10, -1}, 0);
    drawFrame();
    EXPECT_TRUE(minimap().markers.empty()) << "underground";
    // Back above ground, so an empty marker list can now come only from the state 3 set next.
    manager.getComponent<Position2D>(player) = Position2D({10, 10, 0}, 0);
    region.specialLocationState = 3;
    drawFrame();
    EXPECT_TRUE(minimap().markers.empty()) << "done";
    locations.specialLocations.erase(cavern.id);
}

} // namespace
