// Item pictures and slots: the count less what is being moved, the lit picture of a light, the wear and
// the production over the slot, and the slot's frame and rarity border.

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/Durability.h"
#include "components/LightSource.h"
#include "components/Producer.h"
#include "ui/items/ItemScreenTestSupport.h"
#include "ui/items/ItemSlots.h"

namespace {

// Draws item slots into a recording renderer and judges them by what was queued, not by pixels. A
// test makes entities, changes their components case by case, draws through the call under test
// and then picks quads by texture and depth. drawSlotItem starts a fresh batch for each draw, so
// quads and texts belong to the last draw alone. Tests that call the slot, picture or box
// functions directly have to begin the batch or clear the texts themselves. cellShown turns a
// queued quad back into its cell number, and overlays gathers the bars that stand for wear and
// production.
class ItemSlotTest : public ItemScreenTest
{
  protected:
    // A side of 64 keeps the overlay heights whole: with a maximum of 64, each lost point of
    // durability is exactly one pixel of height.
    const Kelvane::Rect slot{400.0f, 300.0f, 64.0f, 64.0f};

    void drawSlotItem(int item, bool dimmed = false, int countOffset = 0, bool hideCount = false)
    {
        // Beginning again drops the quads of the draw before. The check that nothing is queued for
        // a non-item depends on it, as an arrow was drawn just before.
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        // The recorded texts are cleared by hand, because textsDrawn returns the whole list and
        // would otherwise show the counts of earlier cases too.
        renderer.texts.clear();
        // The depth of 20 is the base of the ranges used below: pictures are looked for from 20 to
        // 21, overlays from 20.5 to 20.7.
        drawItemInSlot(manager, static_cast<std::uint32_t>(item), renderer, slot, Kelvane::Rect(), 20.0f,
                       dimmed, countOffset, hideCount);
    }

    // The picture cell a quad of the item sheets shows, found by drawing each cell the same way.
    int cellShown(const Kelvane::QueuedQuad& quad)
    {
        const Kelvane::TileSheet sheet = itemPictures();
        for (int cell = 0; cell < 64; ++cell) {
            // A new renderer for each cell, so that the front of its queue can only be the quad of
            // that cell.
            Kelvane::Renderer probe;
            probe.initShaders();
            probe.initSpriteBatch();
            probe.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
            probe.drawTile(quad.destination, sheet, cell, 0.0f, 3.0f, Kelvane::WHITE);
            const Kelvane::Rect uv = probe.queuedQuads().front().uv;
            // The floats are compared exactly, so a match needs the quad's texture corner to come
            // out of the same arithmetic as the probe's.
            if (uv.x() == quad.uv.x() && uv.y() == quad.uv.y())
                return cell;
        }
        // No case expects cell -1, so a picture from outside the 64 cells fails in the caller's
        // comparison.
        return -1;
    }

    std::vector<std::string> textsDrawn() const
    {
        std::vector<std::string> shown;
        for (const auto& text : renderer.texts)
            shown.push_back(text.text);
        return shown;
    }

    // The texture keeps the item's picture out and the depth range keeps out other uses of the
    // same image.
    std::vector<Kelvane::QueuedQuad> overlays() const { return quadsIn(hudImage(1), 20.5f, 20.7f); }
};

} // namespace

TEST_F(ItemSlotTest, TheCountLeavesOutWhatIsBeingMovedAndOnlyItemsAreDrawn)
{
    const int arrows = addItem("arrow", 15, 3, 5);
    struct Case
    {
        int offset;
        bool hide;
        std::vector<std::string> texts;
    };
    // The number drawn is the count less the offset: 5 - 2 = 3. Moving all five still draws "0"
    // instead of no text, and hiding the count wins over any offset.
    for (const Case& c :
         {Case{0, false, {"5"}}, Case{2, false, {"3"}}, Case{5, false, {"0"}}, Case{2, true, {}}}) {
        drawSlotItem(arrows, false, c.offset, c.hide);
        EXPECT_EQ(textsDrawn(), c.texts) << "offset " << c.offset;
    }
    // Drawn once more with the defaults, since the last case hid the count and left no text for
    // back() to return.
    drawSlotItem(arrows);
    // Right-aligned, ending one unit inside the slot's right edge, on the slot's bottom line.
    EXPECT_EQ(renderer.texts.back().position, glm::vec2(slot.x() + slot.width - 2.0f, slot.y()));
    EXPECT_EQ(renderer.texts.back().alignment, 2);

    const int creature = addCreature({12, 10, 0}, 5.0f, 5.0f);
    // Entity 0 and a creature stand for an id of nothing and an id of something that is no item.
    // Both have to leave the queue empty.
    for (int nothing : {0, creature}) {
        drawSlotItem(nothing);
        EXPECT_TRUE(renderer.queuedQuads().empty()) << "entity " << nothing;
    }
}

TEST_F(ItemSlotTest, ALitLightShowsItsLitPictureAndADraggedItemIsDimmed)
{
    const int torch = addItem("torch", 23, 4);
    // Only the presence of the component matters here: each case below sets lit and litImage anew.
    manager.addComponent(torch, LightSource(3, -1.0f, {}, 7));
    struct Case
    {
        const char* name;
        bool lit;
        int litImage;
        int cell;
    };
    // The lit picture is used only when the light is lit and has one. With litImage -1 a burning
    // torch falls back to its ordinary cell 4.
    for (const Case& c : {Case{"lit", true, 7, 7}, Case{"unlit", false, 7, 4},
                          Case{"lit without its picture", true, -1, 4}}) {
        LightSource& light = manager.getComponent<LightSource>(torch);
        light.lit = c.lit;
        light.litImage = c.litImage;
        drawSlotItem(torch);
        const std::vector<Kelvane::QueuedQuad> pictures = quadsIn(kItemPictures, 20.0f, 21.0f);
        ASSERT_EQ(pictures.size(), 1u) << c.name;
        EXPECT_EQ(cellShown(pictures[0]), c.cell) << c.name;
        EXPECT_EQ(pictures[0].color.a, 255) << c.name;
    }
    // The torch is still lit without a lit picture from the last case. Dimming lowers only the
    // alpha looked at here, from 255 to 150.
    drawSlotItem(torch, true);
    EXPECT_EQ(quadsIn(kItemPictures, 20.0f, 21.0f).at(0).color.a, 150);
}

TEST_F(ItemSlotTest, WearRisesFromTheBottomAndProductionStopsAtTheSlotsTop)
{
    const int sword = addItem("sword", 13, 1);
    Durability wear;
    wear.maximum = 64;
    manager.addComponent(sword, wear);
    struct WearCase
    {
        int current;
        int maximum;
        std::vector<float> heights;
    };
    // Full durability leaves an overlay of no height, which queues nothing. A maximum of 0 comes only
    // from a damaged save: no overlay rather than a division by zero.
    for (const WearCase& c : {WearCase{32, 64, {32.0f}}, WearCase{64, 64, {}}, WearCase{0, 64, {64.0f}},
                              WearCase{90, 64, {}}, WearCase{1, 64, {63.0f}}, WearCase{5, 0, {}}}) {
        Durability& durability = manager.getComponent<Durability>(sword);
        durability.current = c.current;
        durability.maximum = c.maximum;
        drawSlotItem(sword);
        std::vector<float> heights;
        for (const Kelvane::QueuedQuad& quad : overlays()) {
            // y grows upwards, so an overlay that starts at the slot's own y stands on its bottom
            // edge and grows towards the top as the item wears.
            EXPECT_EQ(quad.destination.y(), slot.y());
            heights.push_back(quad.destination.height);
        }
        EXPECT_EQ(heights, c.heights) << c.current << " of " << c.maximum;
    }

    const int hive = addItem("hive", 24, 2);
    // The hive is given no Durability, so the overlays found for it come from production alone.
    manager.addComponent(hive, Producer{});
    struct ProductionCase
    {
        const char* name;
        float time;
        std::map<std::string, float> progress;
        std::vector<float> heights;
    };
    // The height is 64 times the largest progress over the time, at most 64. Honey at 100 of 200
    // gives 32, where wax at 20 would give 6.4. A time of 0 is read as 100, so 25 gives 16, and
    // 250 of 100 is cut to the full 64.
    const ProductionCase productions[] = {
        {"nothing made yet", 100.0f, {}, {}},
        {"only zeros", 100.0f, {{"honey", 0.0f}}, {}},
        {"half way, the nearer product leads", 200.0f, {{"honey", 100.0f}, {"wax", 20.0f}}, {32.0f}},
        {"no time counts as 100", 0.0f, {{"honey", 25.0f}}, {16.0f}},
        {"long past its time fills one slot", 100.0f, {{"honey", 250.0f}}, {64.0f}},
    };
    for (const ProductionCase& c : productions) {
        Producer& producer = manager.getComponent<Producer>(hive);
        producer.time = c.time;
        producer.progress = c.progress;
        drawSlotItem(hive);
        std::vector<float> heights;
        for (const Kelvane::QueuedQuad& quad : overlays())
            heights.push_back(quad.destination.height);
        EXPECT_EQ(heights, c.heights) << c.name;
    }
}

TEST_F(ItemSlotTest, TheFrameTellsStolenAndLitSlotsAndTheBorderTheRarity)
{
    struct Case
    {
        const char* name;
        bool hovered;
        bool light;
        int rarity;
        bool stolen;
        int frame;
        int border;
        std::uint8_t borderAlpha;
    };
    // A rarity from the table's 0 to 4 adds to border image 23, so 2 gives 25 and 4 gives 27,
    // while -1 and 7 both take image 22. A stolen item's frame 168 goes before the lit frame 6.
    // The border's alpha follows hovering: a light alone leaves it at 225.
    const Case cases[] = {
        {"plain", false, false, 0, false, 5, 23, 225},
        {"lit and hovered", true, true, 1, false, 6, 24, 255},
        {"stolen wins over lit", false, true, 2, true, 168, 25, 225},
        {"mythic", false, false, 4, false, 5, 27, 225},
        {"rarity 7", false, false, 7, false, 5, 22, 225},
        {"rarity -1", false, false, -1, false, 5, 22, 225},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        drawItemSlot(renderer, slot, Kelvane::Rect(), 20.0f, c.hovered, c.light, c.rarity, c.stolen);
        // The frame lies exactly at the depth handed in and the border about 0.1 above it, so the
        // two narrow ranges cannot pick up each other's quads.
        const std::vector<Kelvane::QueuedQuad> frames = quadsIn(hudImage(c.frame), 20.0f, 20.0f);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].destination.x(), slot.x());
        const std::vector<Kelvane::QueuedQuad> borders = quadsIn(hudImage(c.border), 20.05f, 20.15f);
        ASSERT_EQ(borders.size(), 1u);
        // Grown by two units (scale 3: a unit of 2 pixels) on every side.
        EXPECT_EQ(borders[0].destination.x(), slot.x() - 4.0f);
        EXPECT_EQ(borders[0].destination.width, slot.width + 8.0f);
        EXPECT_EQ(borders[0].color.a, c.borderAlpha);
    }
}

TEST_F(ItemSlotTest, ADefinitionShowsItsItemCellOrTheUnknownPicture)
{
    // This sword has picture 1 while the definitions below say 9, so finding cell 9 proves that
    // the picture is read from the definition handed in.
    addItem("sword", 13, 1);
    struct Case
    {
        const char* name;
        nlohmann::json definition;
        bool cell;
    };
    // Only the first row has both an id that is text and an item with an image. Each other row
    // lacks one of these and has to end in the unknown picture, not in an exception from the JSON
    // access.
    const Case cases[] = {
        {"an item", {{"id", "sword"}, {"item", {{"image", 9}}}}, true},
        {"a creature", {{"id", "wolf"}, {"glyph", {{"frames", nlohmann::json::array()}}}}, false},
        {"an item without a picture", {{"id", "sword"}, {"item", {{"type", 13}}}}, false},
        {"an id that is no text", {{"id", 4}, {"item", {{"image", 9}}}}, false},
        {"not an object", nlohmann::json::array({1, 2}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        drawItemImage(c.definition, renderer, slot, 21.0f, Kelvane::WHITE);
        if (c.cell) {
            ASSERT_EQ(quadsIn(kItemPictures, 21.0f, 21.0f).size(), 1u);
            EXPECT_EQ(cellShown(quadsIn(kItemPictures, 21.0f, 21.0f)[0]), 9);
        } else {
            EXPECT_EQ(quadsIn(hudImage(123), 21.0f, 21.0f).size(), 1u);
        }
    }
}

TEST_F(ItemSlotTest, TheValueBoxIsAsHighAsTheSmallFontAndKeepsTheCurrentFont)
{
    renderer.setCurrentFont(5);
    renderer.texts.clear();
    // The box is handed in 10 high, but its drawn height comes from the small font, as checked
    // below.
    drawIconValueBox(renderer, Kelvane::Rect(200.0f, 100.0f, 150.0f, 10.0f), Kelvane::Rect(), 22.0f, 1234,
                     Kelvane::Color(10, 20, 30, 255));
    EXPECT_EQ(renderer.currentFont, 5);
    // Font 3 is chosen only to read its height. It has to come after the check above, which would
    // otherwise see this change and not the font the box left behind.
    renderer.setCurrentFont(3);
    const float fh = static_cast<float>(renderer.getFontHeight());
    const std::vector<Kelvane::QueuedQuad> boxes = quadsIn(hudImage(5), 22.0f, 22.0f);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].destination.height, std::floor(fh + 6.0f));
    const std::vector<Kelvane::QueuedQuad> coins = quadsIn(hudSheet(25), 22.05f, 22.15f);
    ASSERT_EQ(coins.size(), 1u);
    // A side of ten units, three pixels in from the box's right edge.
    EXPECT_EQ(coins[0].destination.width, 20.0f);
    EXPECT_EQ(coins[0].destination.x() + 20.0f, 350.0f - 3.0f);
    ASSERT_EQ(renderer.texts.size(), 1u);
    EXPECT_EQ(renderer.texts[0].text, "1234");
    // The coin starts at 350 - 3 - 20 = 327, and the right-aligned number ends three pixels before
    // it, at 324.
    EXPECT_EQ(renderer.texts[0].position.x, coins[0].destination.x() - 3.0f);
    EXPECT_EQ(renderer.texts[0].alignment, 2);
}
