/*
 * Drives the tile tooltip through whole frames of input, world pass and interface pass, then reads
 * the queued quads and recorded texts to tell which cards were drawn. Things laid with addThing()
 * stack up on a tile, the last one on top, and holdLook() points the mouse at the tile with the
 * Look key down. The helper readers tell cards, names, details and counters apart by texture,
 * depth, alignment and colour, so a change of those in the tooltip has to be followed here. Shared
 * settings, assets and the highlight marker are restored in TearDown().
 */
#include "ui/tooltips/TileTooltip.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "HostileTexts.h"
#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/log/LogCapture.h"
#include "components/Background.h"
#include "components/Item.h"
#include "components/Stackable.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "core/drawing/HighlightMarker.h"
#include "core/drawing/RevealAllTiles.h"
#include "data/manager/SystemFactoryTable.h"
#include "ui/GameSetUp.h"
#include "ui/LayoutCheck.h"
#include "ui/hud/DrawGlyph.h"
#include "ui/hud/HudTestSupport.h"
#include "data/entities/EntityTemplates.h"

namespace {

// Texture id of the sheet that the things' glyphs are cut from.
constexpr std::uint32_t kThingTexture = 2950;

// How a thing lies on its tile.
struct LookedAtThing
{
    // Both flags go to the tile's layer, while alpha goes to the glyph's colour; at 0 the thing
    // has no picture to show.
    bool visible = true;
    bool moving = false;
    int alpha = 255;
};

// The HUD's world at 1920 x 1080, scale 3 and 32-pixel tiles, with a camera whose view starts at the
// origin: the Look key hangs the cards from (32x + 28, 32y + 12) for tile (x, y). Things stand on the
// tile (30, 20) unless a test puts them elsewhere.
class TileTooltipTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        renderer.loadFont(7, dejaVuPath, 12);
        assets.uiImages[21] = namedTexture(hudImage(21), 32, 32);
        assets.glyphTileSheets["thing"] = Kelvane::TileSheet(namedTexture(kThingTexture, 64, 64), 2, 2);
        // The placeholder takes the name of the Look key.
        messages.messages[290] = Kelvane::TextLabel("Hold {} to look closer.", Kelvane::Color(150, 180, 220, 255), 0);
        // counters() recognises its texts by this word.
        messages.messages[195] = Kelvane::TextLabel("levels", Kelvane::WHITE, 0);
        camera.updateMatrix();
        // The marker is a singleton that the tooltip changes while looking, so its state is kept
        // for TearDown().
        savedMarker = HighlightMarker::instance();
        // Made last, when the fonts, images and messages above are in place.
        tooltip = std::make_unique<TileTooltip>(manager);
    }
    void TearDown() override
    {
        HighlightMarker::instance() = savedMarker;
        revealAllTiles = false;
        settings.debugEnabled = false;
        assets.uiImages.erase(21);
        assets.glyphTileSheets.erase("thing");
        // The resolution test gives "thing" a long description; an empty one removes it for the
        // tests that follow.
        EntityTemplates::instance().setDescription("thing", "");
        HudTest::TearDown();
    }

    // The fixture's floor layer goes from a tile when the first thing is put on it: the tile holds only
    // the things the test puts there.
    int addThing(const std::string& name, Kelvane::GridPosition at = kTile, LookedAtThing how = LookedAtThing())
    {
        // Later calls find a "thing" on top instead of the floor, so they add to the stack and
        // clear nothing.
        if (map.tileAt(at).size() == 1 && map.tileAt(at).back().name == "floor")
            map.clearTile(at);
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("thing", name, "", "", ""));
        manager.addComponent(entity, Glyph({GlyphFrame{1, Kelvane::Color(200, 100, 50, how.alpha), 0}}, false));
        TileLayer layer;
        layer.entityId = entity;
        // The same id names the glyph sheet, the entity's Name and the description, which is how
        // the layer finds its picture and text.
        layer.name = "thing";
        layer.moving = how.moving;
        map.pushLayer(layer, at);
        // Whatever is laid on a tile in view is seen; a thing out of view is made so afterwards.
        map.findLayer(entity, at)->visible = how.visible;
        return entity;
    }

    // Leaves the key down until letGo(); calling it again merely moves the mouse to another tile.
    void holdLook(Kelvane::GridPosition at = kTile)
    {
        map.mouseTile = at;
        input.pressKey(SDLK_LSHIFT);
    }
    void letGo() { input.releaseKey(SDLK_LSHIFT); }

    // One frame of the game screen for the tooltip: its input, then its two drawing passes.
    void frame()
    {
        // Input comes first, so a key pressed before frame() already counts for the cards drawn in
        // the same call.
        tooltip->input();
        input.beginFrame();
        renderer.texts.clear();
        // The batch is not ended in this helper, as the readers below look at quads that are still
        // queued.
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        tooltip->drawWorld(renderer, camera);
        tooltip->drawUI(renderer);
    }

    // One background quad at depth 199.0 stands for one card, in the order drawn: top card first.
    std::vector<Kelvane::Rect> cards() const
    {
        std::vector<Kelvane::Rect> found;
        for (const Kelvane::QueuedQuad& quad : quadsIn(hudImage(15), 199.0f, 199.0f))
            found.push_back(quad.destination);
        return found;
    }
    // The texts drawn as names, top card first.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        // Names and details share depth and alignment. The grey colour and the line breaks mark
        // the details, which are left out here.
        for (const auto& text : renderer.texts)
            if (text.depth == 199.4f && text.alignment == 0 && text.text.find('\n') == std::string::npos &&
                text.color != Kelvane::Color(135, 135, 135, 255))
                found.push_back(shownText(text.text));
        return found;
    }
    std::vector<std::string> counters() const
    {
        std::vector<std::string> found;
        for (const auto& text : renderer.texts)
            if (text.text.find(" levels") != std::string::npos)
                found.push_back(text.text);
        return found;
    }
    // The lines of the chosen card's details.
    std::vector<std::string> details() const
    {
        // The grey that names() excludes is what identifies the details; the first such text is
        // taken.
        for (const auto& text : renderer.texts)
            if (text.depth == 199.4f && text.alignment == 0 && text.color == Kelvane::Color(135, 135, 135, 255))
                return Kelvane::splitString(shownText(text.text), '\n');
        // No grey text was drawn, so there are no details to return.
        return {};
    }
    // The rule belongs to the chosen card, so it also tells that one was drawn.
    bool ruleDrawn() const { return !quadsIn(hudImage(17), 199.1f, 199.1f).empty(); }

    static constexpr Kelvane::GridPosition kTile{30, 20, 0};

    // Declared before userFolder, whose initialiser needs its path. Members are destroyed in
    // reverse, so the variable is restored before the folder goes.
    TempWorkFolder userHome;
    ScopedEnv userFolder{"XDG_DATA_HOME", (userHome.root() / "user").string().c_str()};
    const CardMessages texts;
    std::unique_ptr<TileTooltip> tooltip;
    HighlightMarker savedMarker = HighlightMarker::instance();
};

TEST_F(TileTooltipTest, TheGameBuildsItRightAfterTheWorldDrawing)
{
    // Uses the game's own table of systems instead of the fixture's tooltip, since the order of
    // the real list is what counts.
    SystemFactoryTable table;
    installGameSystems(table);
    ASSERT_NE(table.find("TileTooltip"), nullptr);
    Manager composed;
    composed.registerComponents();
    composed.registerSystems(table);
    const auto world = std::find_if(composed.systems.begin(), composed.systems.end(),
                                    [](const auto& system) { return dynamic_cast<DrawGlyph*>(system.get()) != nullptr; });
    // Stepping past the end of the list would be undefined, so both positions are checked before
    // the next one is read.
    ASSERT_NE(world, composed.systems.end());
    ASSERT_NE(world + 1, composed.systems.end());
    EXPECT_NE(dynamic_cast<TileTooltip*>((world + 1)->get()), nullptr);
}

TEST_F(TileTooltipTest, ATileWithOneLayerShowsOneChosenCard)
{
    addThing("Stone");
    holdLook();
    // With a single layer, a step in either direction wraps round to offset 0.
    for (std::uint32_t wheel : {Kelvane::WHEEL_UP, Kelvane::WHEEL_DOWN}) {
        input.pressKey(wheel);
        frame();
        EXPECT_EQ(tooltip->layerOffset, 0);
        EXPECT_FALSE(input.isKeyPressed(wheel)) << "the wheel is taken";
        input.releaseKey(wheel);
    }
    EXPECT_EQ(cards().size(), 1u);
    EXPECT_TRUE(ruleDrawn());
    EXPECT_EQ(names(), (std::vector<std::string>{"Stone"}));
    EXPECT_TRUE(counters().empty());
}

TEST_F(TileTooltipTest, TheChosenLayerAndItsNeighboursAreShownTheRestCounted)
{
    // A is laid first and E last, so offset 0 means E and offset 4 means A.
    for (const char* name : {"A", "B", "C", "D", "E"})
        addThing(name);
    holdLook();
    const struct
    {
        // Counted from the top of the stack downwards.
        int offset;
        std::vector<std::string> names;
        // What remains of the five layers after the cards: at offset 1 the cards are E, D and C,
        // which leaves 2; at offset 4 they are B and A, which leaves 3.
        std::vector<std::string> counters;
    } cases[] = {
        {0, {"E", "D"}, {"3 levels"}},
        {1, {"E", "D", "C"}, {"2 levels"}},
        {4, {"B", "A"}, {"3 levels"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        tooltip->layerOffset = c.offset;
        frame();
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(counters(), c.counters);
        EXPECT_EQ(cards().size(), c.names.size());
    }
    // Cards hang one under the other from the anchor, a tile and a card's width left of it.
    tooltip->layerOffset = 1;
    frame();
    const std::vector<Kelvane::Rect> shown = cards();
    ASSERT_EQ(shown.size(), 3u);
    // 960 + 28 - 32 - 450 = 506.
    EXPECT_EQ(shown[0].x(), 32.0f * 30 + 28 - 32 - 450);
    // The anchor's height, 640 + 12 = 652, is the top edge of the first card, because y grows
    // upwards and the cards hang down.
    EXPECT_EQ(shown[0].y() + shown[0].height, 32.0f * 20 + 12);
    // The top edge of a card meets the bottom edge of the one before, without a gap.
    EXPECT_EQ(shown[1].y() + shown[1].height, shown[0].y());
    EXPECT_EQ(shown[2].y() + shown[2].height, shown[1].y());
}

TEST_F(TileTooltipTest, TheWheelAndTabWalkThroughTheLayersAndLettingGoStartsAgain)
{
    for (const char* name : {"A", "B", "C"})
        addThing(name);
    holdLook();
    // The steps build on each other. With three layers, the wheel goes up from 0 to 2 and down
    // from 2 to 0, and Tab then walks 1, 2 and back to 0.
    const struct
    {
        std::uint32_t key;
        int offset;
    } steps[] = {{Kelvane::WHEEL_UP, 2}, {Kelvane::WHEEL_DOWN, 0}, {SDLK_TAB, 1}, {SDLK_TAB, 2}, {SDLK_TAB, 0}};
    for (const auto& step : steps) {
        input.pressKey(step.key);
        frame();
        // The key is let go and a new input frame begun, so that the next Tab is a fresh press and
        // not one held down.
        input.releaseKey(step.key);
        input.beginFrame();
        EXPECT_EQ(tooltip->layerOffset, step.offset);
    }
    tooltip->layerOffset = 2;
    letGo();
    frame();
    EXPECT_EQ(tooltip->layerOffset, 0);
    EXPECT_TRUE(cards().empty());
}

TEST_F(TileTooltipTest, LayersOutOfViewMovingOrWithoutAPictureAreNeitherShownNorCounted)
{
    // Ground has no glyph: its colour is its picture.
    const int moss = addThing("Moss");
    // Without frames the moss has no glyph picture, and only the Background added below can stand
    // in for it.
    manager.getComponent<Glyph>(moss).frames.clear();
    Background ground;
    ground.color = Kelvane::Color(40, 120, 40, 255);
    manager.addComponent(moss, ground);
    addThing("Bottom");
    // The three values are visible, moving and alpha, so each of these three things fails for a
    // different reason.
    addThing("Hidden", kTile, {false, false, 255});
    addThing("Carried", kTile, {true, true, 255});
    addThing("Clear", kTile, {true, false, 0});
    addThing("Top");
    holdLook();
    frame();
    // Clear lies directly under Top and would be its neighbour. It gets no card, and the next
    // drawable layer does not take its place; Bottom and Moss are only counted.
    EXPECT_EQ(names(), (std::vector<std::string>{"Top"}));
    EXPECT_EQ(counters(), (std::vector<std::string>{"2 levels"}));
    // Offsets count the skipped layers as well: from Top at 0 through Clear, Carried and Hidden to
    // Bottom at 4 and Moss at 5.
    tooltip->layerOffset = 5;
    frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"Bottom", "Moss"}));
    EXPECT_EQ(quadsIn(hudImage(1), 199.1f, 199.1f).size(), 1u) << "the moss's colour behind its picture";
    tooltip->layerOffset = 0;
    revealAllTiles = true;
    frame();
    // Hidden joins Bottom and Moss. Carried and Clear stay out, as revealing the map changes
    // neither movement nor a missing picture.
    EXPECT_EQ(counters(), (std::vector<std::string>{"3 levels"})) << "the revealed map lists what is out of view";
}

TEST_F(TileTooltipTest, ACounterWithNoCardToStandByIsNotDrawn)
{
    // Stone lies lowest, at offset 2, so it is neither the chosen layer nor its neighbour and
    // could only appear in a counter.
    addThing("Stone");
    addThing("Mist", kTile, {true, false, 0});
    addThing("Haze", kTile, {true, false, 0});
    holdLook();
    frame();
    EXPECT_TRUE(cards().empty());
    EXPECT_TRUE(counters().empty()) << "it would stand outside the window";
}

TEST_F(TileTooltipTest, ACardNearTheWindowsBottomStopsTheStack)
{
    // The anchor stands 172 above the bottom: the first card fits, the chosen one under it does not.
    for (const char* name : {"A", "B", "C"})
        addThing(name, {30, 5, 0});
    holdLook({30, 5, 0});
    // Makes B the chosen card, with C above it and A below.
    tooltip->layerOffset = 1;
    frame();
    const std::vector<Kelvane::Rect> shown = cards();
    ASSERT_EQ(shown.size(), 2u) << "the card that reached below 16u is the last";
    // At scale 3 a unit u is 3 pixels: the limit of 16u is 48 and the chosen card goes to 7 x 3 =
    // 21. A, which would follow, is not drawn.
    EXPECT_EQ(shown[1].y(), 21.0f) << "placed at 7u";
    EXPECT_TRUE(counters().empty()) << "the layers after it are not counted";
}

TEST_F(TileTooltipTest, AStackOfItemsShowsItsCountAfterTheDebugId)
{
    settings.debugEnabled = true;
    const int knives = addThing("Knife");
    manager.addComponent(knives, Item(1, 0));
    Stackable stack;
    stack.count = 5;
    manager.addComponent(knives, stack);
    holdLook();
    frame();
    // The id in brackets comes from the debug setting and the count from the Stackable, in that
    // order.
    EXPECT_EQ(names(), (std::vector<std::string>{"Knife (thing) x5"}));
}

TEST_F(TileTooltipTest, ATileBelowThePlayersLevelSaysSoOnTheChosenCardOnly)
{
    const Kelvane::GridPosition below{30, 20, -1};
    // Two things are laid so that a neighbour's card is drawn beside the chosen one.
    addThing("Root", below);
    addThing("Worm", below);
    holdLook(below);
    frame();
    const std::vector<std::string> lines = details();
    // Asserted first because back() on an empty list is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "M279");
    // The key is still down; only the tile under the mouse changes, to one on level 0.
    holdLook();
    addThing("Stone");
    frame();
    const std::vector<std::string> level = details();
    EXPECT_TRUE(std::find(level.begin(), level.end(), "M279") == level.end());
}

TEST_F(TileTooltipTest, TheHintNamesTheKeyUntilItIsFirstUsed)
{
    addThing("Stone");
    map.mouseTile = kTile;
    // The pointer's y runs down from the window's top and drawing runs up from the bottom, so 300
    // becomes 1080 - 300 = 780 below.
    input.pointer = {500.0f, 300.0f};
    frame();
    ASSERT_EQ(renderer.texts.size(), 1u);
    EXPECT_EQ(renderer.texts[0].text, "Hold Left Shift to look closer.");
    EXPECT_EQ(renderer.texts[0].position, glm::vec2(500.0f, 780.0f));
    // Showing the cards once is what dismisses the hint for this tooltip.
    holdLook();
    frame();
    letGo();
    frame();
    EXPECT_TRUE(renderer.texts.empty()) << "never again once the cards were shown";
    EXPECT_TRUE(tooltip->hintDismissed);

    // A tooltip that has not shown cards yet still has its hint to give, so an empty result here
    // is due to the empty tile alone.
    TileTooltip fresh(manager);
    map.clearTile({31, 20, 0});
    map.mouseTile = {31, 20, 0};
    renderer.texts.clear();
    fresh.drawUI(renderer);
    EXPECT_TRUE(renderer.texts.empty()) << "no hint over an empty tile";
}

TEST_F(TileTooltipTest, LookingBrightensTheMarkerAndLettingGoReleasesIt)
{
    HighlightMarker& marker = HighlightMarker::instance();
    // Set to values that differ from those expected while looking, so that the checks below cannot
    // pass by chance.
    marker.emphasised = false;
    marker.alpha = 0.35f;
    addThing("Stone");
    holdLook();
    frame();
    EXPECT_TRUE(marker.emphasised);
    EXPECT_EQ(marker.alpha, 0.2f);
    // The anchor is (988, 652) for tile (30, 20).
    EXPECT_EQ(tooltip->anchor, glm::vec2(32.0f * 30 + 28, 32.0f * 20 + 12));
    letGo();
    // The action ring uses the same marker. Letting go of the Look key may release it only when no
    // ring is open.
    manager.getComponent<Player>(player).menuTarget = kTile;
    frame();
    EXPECT_TRUE(marker.emphasised) << "the open action ring keeps it";
    manager.getComponent<Player>(player).menuTarget = Kelvane::noPosition;
    frame();
    EXPECT_FALSE(marker.emphasised);

    // The Look key goes down again with the player in this state, and the cards must still stay
    // away.
    manager.getComponent<Player>(player).state = 7;
    holdLook();
    frame();
    EXPECT_TRUE(cards().empty()) << "not while the exit menu is open";
}

TEST_F(TileTooltipTest, HostileNamesAndFormatsAreDrawnAsWritten)
{
    const LogCapture errors;
    for (const HostileText& hostile : hostileTexts()) {
        SCOPED_TRACE(hostile.name);
        const int thing = addThing(hostile.text);
        holdLook();
        frame();
        // Names are drawn among other texts, so one match among them is enough.
        bool found = false;
        for (const auto& text : renderer.texts)
            found = found || drawnAsWritten(text.text, hostile.text);
        EXPECT_TRUE(found);
        // Taken away again so that the next name is alone on the tile and cannot be hidden by an
        // earlier one.
        map.removeEntityAt(thing, kTile);
    }
    // The hint is shown only while the Look key is up.
    letGo();
    // The fixture's tooltip has shown cards by now and would give no hint, so a new one is needed.
    TileTooltip hinting(manager);
    addThing("Stone");
    messages.messages[290].text = hostileFormat();
    for (int frames = 0; frames < 3; ++frames) {
        renderer.texts.clear();
        hinting.drawUI(renderer);
        ASSERT_EQ(renderer.texts.size(), 1u);
        // A format that cannot be filled in falls back to its own text, here on three frames in a
        // row.
        EXPECT_EQ(renderer.texts[0].text, hostileFormat());
    }
    const std::string log = errors.text();
    // Equal first and last positions mean one entry at most, and the next check proves that there
    // is one.
    EXPECT_EQ(log.find(hostileFormat()), log.rfind(hostileFormat())) << "logged once: " << log;
    EXPECT_NE(log.find(hostileFormat()), std::string::npos) << log;
}

// A tile of 40 weapons, each with a long description, looked at from each corner of the window at
// every resolution of the settings: every quad stays in the window and every text in its card.
TEST_F(TileTooltipTest, CardsStayInsideTheWindowAtEveryResolution)
{
    std::string description;
    // Long enough that a card has to cut or wrap the text to stay in the window.
    while (description.size() < 2000)
        description += "A blade of old make, notched along its edge. ";
    EntityTemplates::instance().setDescription("thing", description);
    settings.tileDimensions = {64, 64};
    // Records the texts it draws in shown, which the checks below compare with the cards' boxes.
    MeasuringRenderer measuring;
    for (int font : {0, 7})
        measuring.loadFont(font, dejaVuPath, 14);
    measuring.initSpriteBatch();
    for (const auto& [key, size] : settings.resolutions) {
        const glm::vec2 window(size);
        settings.resolution = size;
        Kelvane::Camera2D view;
        view.init(Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        view.updateMatrix();
        // The last tile that lies wholly in the window: 1920 / 64 - 1 = 29 across, and 1080 / 64
        // is cut to 16, which gives 15 upwards.
        const int lastX = static_cast<int>(window.x) / 64 - 1;
        const int lastY = static_cast<int>(window.y) / 64 - 1;
        for (const Kelvane::GridPosition corner : {Kelvane::GridPosition{0, 0, 0}, Kelvane::GridPosition{lastX, 0, 0},
                                                   Kelvane::GridPosition{0, lastY, 0},
                                                   Kelvane::GridPosition{lastX, lastY, 0}}) {
            // Corners such as (0, 0) come back at each resolution; the check keeps them from
            // getting another 40 blades.
            if (map.tileAt(corner).size() < 40) {
                for (int i = 0; i < 40; ++i) {
                    // Blade 39 lies on top, so offset 20 chooses blade 19 and the oddly named
                    // blade 20 is its neighbour above.
                    const int blade = addThing(i == 20 ? hostileTexts()[2].text : "Blade " + std::to_string(i), corner);
                    manager.addComponent(blade, Item(1, 0));
                    Weapon weapon;
                    weapon.hitBonus = 2;
                    weapon.criticalHit = 0.1f;
                    manager.addComponent(blade, weapon);
                    Weight weight;
                    weight.weight = 2.0f;
                    manager.addComponent(blade, weight);
                }
            }
            // The top, the middle and one past the last layer, which is 39; the last must still
            // give at least one card.
            for (int offset : {0, 20, 40}) {
                SCOPED_TRACE(testing::Message() << size.x << " x " << size.y << ", tile " << corner.x << ", "
                                                << corner.y << ", offset " << offset);
                holdLook(corner);
                // Set directly, and input() is not called here, so no key press can change it
                // before drawing.
                tooltip->layerOffset = offset;
                // The recorded texts would otherwise pile up over the rounds and be checked
                // against the wrong cards.
                measuring.shown.clear();
                measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
                tooltip->drawWorld(measuring, view);
                tooltip->drawUI(measuring);
                std::vector<Kelvane::Rect> boxes;
                for (const Kelvane::QueuedQuad& quad : measuring.queuedQuads())
                    if (quad.texture == hudImage(15))
                        boxes.push_back(quad.destination);
                ASSERT_FALSE(boxes.empty());
                expectQuadsInWindow(measuring, window);
                std::vector<ShownText> inCards;
                // Counters stand beside the stack and not in a card, so they are left out of the
                // box check.
                for (const ShownText& text : measuring.shown)
                    if (text.text.find(" levels") == std::string::npos)
                        inCards.push_back(text);
                expectTextsInBoxes(inCards, boxes);
                // Ended only now, since the checks above read the quads while they are queued.
                measuring.end();
            }
        }
    }
}

} // namespace
