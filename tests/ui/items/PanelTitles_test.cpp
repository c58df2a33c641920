// Panel titles and list item icons: the title font and colours, the font put back afterwards, and a
// list row's slot that lights, tells stolen goods and shows the item's card while hovered.

#include "components/Ownership.h"
#include "ui/items/ItemScreenTestSupport.h"
#include "ui/items/PanelTitles.h"

namespace {

// Draws panel titles and list icons into the recording renderer and checks text, colour, depth,
// position and the font left behind. The title test changes the shared palette while it runs, so
// the fixture copies the colours when it is built and puts them back in TearDown. The list test
// draws one slot per case and tells frame, border and card apart by texture, depth and text.
class PanelTitleTest : public ItemScreenTest
{
  protected:
    void TearDown() override
    {
        // The whole map is put back, which also restores an entry a test erased and drops one it
        // added.
        assets.colors = savedColours;
        ItemScreenTest::TearDown();
    }

    const Kelvane::Rect panel{100.0f, 100.0f, 600.0f, 500.0f};
    // A copy by value, taken while the fixture is constructed and so before any test body can
    // change the palette.
    const std::map<std::int32_t, Kelvane::Color> savedColours = assets.colors;
};

} // namespace

TEST_F(PanelTitleTest, TitlesStandInsideThePanelsTopLeftAndKeepTheFont)
{
    messages.messages[35] = Kelvane::TextLabel("Equipment", Kelvane::Color(83, 79, 93, 255), 0);
    messages.messages[100] = Kelvane::TextLabel("???", Kelvane::Color(1, 2, 3, 255), 0);
    // Without colour 19 a title falls back to colour 1. The last case puts 19 in while it draws
    // and nothing takes it out again, so the fallback case has to run before it.
    assets.colors.erase(19);
    assets.colors[1] = Kelvane::Color(11, 12, 13, 255);
    struct Case
    {
        const char* name;
        std::function<void()> draw;
        std::string text;
        Kelvane::Color colour;
        float depth;
    };
    // No depth is handed to either call, so 20.3 and 23.3 are the depths the two functions choose
    // by themselves.
    const Case cases[] = {
        {"a message", [&] { drawPanelTitle(renderer, 35, panel); }, "Equipment", {83, 79, 93, 255}, 20.3f},
        {"a text without a header colour",
         [&] { drawPanelTitleText(renderer, "Stash", panel); },
         "Stash",
         {11, 12, 13, 255},
         23.3f},
        {"a text in the header colour",
         [&] {
             assets.colors[19] = Kelvane::Color(90, 80, 70, 255);
             drawPanelTitleText(renderer, "Goods", panel);
         },
         "Goods",
         {90, 80, 70, 255},
         23.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Font 5 is set before each draw, so a title that left its own font in place would be
        // caught.
        renderer.setCurrentFont(5);
        renderer.texts.clear();
        c.draw();
        EXPECT_EQ(renderer.currentFont, 5);
        ASSERT_EQ(renderer.texts.size(), 1u);
        EXPECT_EQ(renderer.texts[0].text, c.text);
        EXPECT_EQ(renderer.texts[0].color, c.colour);
        EXPECT_EQ(renderer.texts[0].depth, c.depth);
        // At scale 3: 21 in from the left, 30 below the top at least.
        EXPECT_EQ(renderer.texts[0].position.x, panel.x() + 21.0f);
        // y grows upwards: the panel's top is at 100 + 500 = 600, so the title may start at 570 or
        // lower.
        EXPECT_LE(renderer.texts[0].position.y, panel.y() + panel.height - 30.0f);
    }
    // A message past the table's end draws the table's stand-in, logged once.
    renderer.texts.clear();
    drawPanelTitle(renderer, 5000, panel);
    ASSERT_EQ(renderer.texts.size(), 1u);
    EXPECT_EQ(renderer.texts[0].text, messages.getMessage(5000).text);
}

TEST_F(PanelTitleTest, AListIconLightsWhenHoveredTellsStolenGoodsAndShowsTheCard)
{
    const int bread = addItem("bread", 16, 3, 4);
    // Rarity 2 gives border 25, which tells the bread's slot from the plain border 23 of the
    // others.
    manager.getComponent<Item>(bread).rarity = 2;
    const int spoon = addItem("spoon", 20, 2);
    Ownership owner;
    // The owner is another creature, not the player, and that is what turns the spoon's frame into
    // the stolen one.
    owner.owner = addCreature({20, 20, 0}, 5.0f, 5.0f);
    manager.addComponent(spoon, owner);
    // An entity with no Item still gets an empty slot with the plain frame and border.
    const int stone = manager.createEntity();
    const Kelvane::Rect slot(300.0f, 300.0f, 48.0f, 48.0f);
    struct Case
    {
        const char* name;
        int item;
        glm::vec2 pointer;
        int frame;
        int border;
        bool card;
    };
    // The slot reaches from 300 to 348, so a pointer at 348, 348 lies on its far corner and still
    // counts as hovering.
    const Case cases[] = {
        {"away", bread, {10.0f, 10.0f}, 5, 25, false},
        {"hovered on its edge", bread, {348.0f, 348.0f}, 6, 25, true},
        {"someone else's", spoon, {10.0f, 10.0f}, 168, 23, false},
        {"not an item", stone, {10.0f, 10.0f}, 5, 23, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        renderer.texts.clear();
        drawListItemIcon(manager, renderer, 23.0f, c.pointer, Kelvane::Rect(), c.item, slot);
        EXPECT_EQ(quadsIn(hudImage(c.frame), 23.0f, 23.0f).size(), 1u);
        EXPECT_EQ(quadsIn(hudImage(c.border), 23.05f, 23.15f).size(), 1u);
        // The item's name is drawn only by its card, so a text with "bread" in it shows that the
        // card is open.
        const bool named = std::any_of(renderer.texts.begin(), renderer.texts.end(), [](const auto& text) {
            return text.text.find("bread") != std::string::npos;
        });
        EXPECT_EQ(named, c.card);
    }
}
