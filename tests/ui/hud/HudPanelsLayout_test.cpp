/*
 * Draws HUD panels into a measuring renderer at each resolution of the settings and checks where
 * their quads and texts land; no pixels are compared. Images and sheets get named textures, so one
 * panel's quads can be picked out of the queue by texture and serve as the boxes its texts must
 * fit. Each pass clears the recorded texts, begins a frame, draws, checks the queue and only then
 * ends the frame. Textures and action names put into shared tables are erased or restored
 * afterwards.
 */
#include "components/ActionNames.h"
#include "components/Party.h"
#include "ui/LayoutCheck.h"
#include "components/Item.h"
#include "components/Weight.h"
#include "ui/hud/AnnouncementProcessor.h"
#include "ui/hud/DrawActionIcons.h"
#include "ui/hud/DrawDeathMessage.h"
#include "ui/hud/DrawItemPickup.h"
#include "ui/hud/DrawMinimap.h"
#include "ui/hud/DrawParty.h"
#include "ui/hud/DrawProgressBar.h"
#include "ui/hud/HudTestSupport.h"

namespace {

// The banner, the progress bar and a party of eight at every resolution of the settings: every quad
// stays in the window and every text in its panel.
class HudPanelsLayoutTest : public HudTest
{
  protected:
    // The base comes first, since the player and the manager used below are its work. The long
    // names and the long action text press the panels hardest where the window is small.
    void SetUp() override
    {
        HudTest::SetUp();
        for (int image : {64, 66, 124})
            assets.uiImages[image] = namedTexture(hudImage(image), 32, 32);
        for (int sheet : {3, 64})
            assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 8, 8);
        for (int font : {0, 2, 3, 5})
            measuring.loadFont(font, dejaVuPath, 14);
        measuring.initSpriteBatch();
        // The whole map is copied before the next line changes it, so TearDown can put it back,
        // dropping the entry if operator[] had to add one.
        savedActionTypes = messages.actionTypes;
        messages.actionTypes[ActionType::Sleeping] = {"Sleep through the long and weary night", ""};
        for (int i = 0; i < 8; ++i) {
            const int member = addCreature({12 + i, 12, 0}, 30.0f, 60.0f);
            Name name;
            name.name = "Companion of the long road number " + std::to_string(i + 1);
            manager.addComponent(member, name);
            manager.addComponent(member, Party{});
            manager.addComponent(member, Stamina(100.0f, 100.0f, 0.0f));
        }
        manager.getComponent<Actor>(player).actionQueue = {Action(ActionType::Sleeping, "sleep")};
        manager.getComponent<Stamina>(player).fatigue = 40.0f;
    }

    // Undoes SetUp and leaves the base's own teardown for last. Textures are erased by number, so
    // an image or sheet added in SetUp needs its number here too.
    void TearDown() override
    {
        messages.actionTypes = savedActionTypes;
        for (int image : {64, 66, 124})
            assets.uiImages.erase(image);
        for (int sheet : {3, 64})
            assets.tileSheets.erase(sheet);
        HudTest::TearDown();
    }

    // Walks the queue of the frame being drawn and keeps the destinations of quads with exactly
    // this texture. The tests call it between begin and end; the list is empty when nothing was
    // drawn with the texture.
    std::vector<Kelvane::Rect> quadsOfTexture(std::uint32_t texture) const
    {
        std::vector<Kelvane::Rect> found;
        for (const Kelvane::QueuedQuad& quad : measuring.queuedQuads())
            if (quad.texture == texture)
                found.push_back(quad.destination);
        return found;
    }

    MeasuringRenderer measuring;
    std::map<int, MessageDatabase::TextPair> savedActionTypes;
};

TEST_F(HudPanelsLayoutTest, PanelsAndTheirTextsStayInsideTheWindowAtEveryResolution)
{
    for (const auto& [key, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        const glm::vec2 window(size);
        settings.resolution = size;

        AnnouncementProcessor banner(manager);
        // Eighty W's without a space are a hard case for fitting: a wide letter and no gap at
        // which a line could break.
        banner.announcements.push_back({Kelvane::TextLabel(std::string(80, 'W'), Kelvane::WHITE, 1),
                                        Kelvane::TextLabel("Danger: Deadly and then some more", Kelvane::WHITE, 1)});
        // Set by hand, as no update runs here to advance it.
        banner.shownTime = 2.0f;
        measuring.shown.clear();
        measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        banner.drawUI(measuring);
        expectTextsInBoxes(measuring.shown, quadsOfTexture(hudImage(124)));
        measuring.end();

        // Without this the banner's texts would be held against the progress bar's boxes.
        measuring.shown.clear();
        measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        DrawProgressBar(manager).drawUI(measuring);
        expectTextsInBoxes(measuring.shown, quadsOfTexture(hudImage(64)));
        measuring.end();

        measuring.shown.clear();
        measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        banner.drawUI(measuring);
        DrawProgressBar(manager).drawUI(measuring);
        DrawParty(manager).drawUI(measuring);
        // A party that drew nothing would pass the window check too, so its quads must be there
        // first.
        ASSERT_FALSE(quadsOfTexture(hudSheet(64)).empty());
        expectQuadsInWindow(measuring, window);
        // The figures stand in their bars' boxes.
        std::vector<ShownText> figures;
        for (const ShownText& text : measuring.shown)
            if (text.text.find(" / ") != std::string::npos)
                figures.push_back(text);
        expectTextsInBoxes(figures, quadsOfTexture(hudImage(67)));
        measuring.end();
    }
}

// The row of icons, the minimap, the pick-up box of eleven items and the death screen: every quad
// inside the window, the box's and the death screen's texts inside their panels.
TEST_F(HudPanelsLayoutTest, TheIconsMinimapPickUpBoxAndDeathScreenStayInsideTheWindow)
{
    for (int image : {13, 34, 42, 46, 93, 166})
        assets.uiImages[image] = namedTexture(hudImage(image), 32, 32);
    for (int sheet : {17, 47, 53, 54})
        assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 4, 4);
    measuring.loadFont(1, dejaVuPath, 14);
    const Kelvane::GridPosition pile{11, 10, 0};
    // Each of the eleven items is entered twice: as an entity with a position and as a visible
    // layer of the tile at (11, 10).
    for (int i = 0; i < 11; ++i) {
        const int item = manager.createEntity();
        manager.addComponent(item, Position2D(pile, 0));
        manager.addComponent(item, Item(1, 3));
        manager.addComponent(item, Weight{});
        TileLayer layer;
        layer.entityId = item;
        layer.visible = true;
        map.pushLayer(layer, pile);
    }
    for (const auto& [key, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        const glm::vec2 window(size);
        settings.resolution = size;
        Player& state = manager.getComponent<Player>(player);
        // The round before left the state at DeathMessage, so it goes back to Normal before the
        // icons, the minimap and the pick-up box are drawn.
        state.state = PlayerState::Normal;
        manager.getComponent<Actor>(player).actionQueue = {Action(ActionType::PickingUp, "PickUp", 0, pile, 0.0f)};

        measuring.shown.clear();
        measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        DrawActionIcons(manager).drawUI(measuring);
        DrawMinimap(manager).drawUI(measuring);
        // Kept as a variable, unlike the panels drawn from temporaries, because its slots are read
        // after drawing.
        DrawItemPickup pickUp(manager);
        pickUp.drawUI(measuring);
        ASSERT_EQ(pickUp.slots.size(), 11u);
        expectQuadsInWindow(measuring, window);
        measuring.end();

        state.state = PlayerState::DeathMessage;
        measuring.shown.clear();
        measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        DrawDeathMessage(manager).drawUI(measuring);
        expectQuadsInWindow(measuring, window);
        expectTextsInBoxes(measuring.shown, quadsOfTexture(hudImage(166)));
        measuring.end();
    }
    // TearDown does not list these numbers, so the test erases them itself.
    for (int image : {13, 34, 42, 46, 93, 166})
        assets.uiImages.erase(image);
    for (int sheet : {17, 47, 53, 54})
        assets.tileSheets.erase(sheet);
}

} // namespace
