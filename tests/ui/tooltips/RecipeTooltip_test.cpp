/*
 * Compares the three cards that show a recipe: drawRecipeTooltip, drawCraftTooltip and
 * drawSkillRecipeTooltip. cardOf picks one by a RecipeDrawer value and draws it in a fresh pass,
 * so the same axe and the same anchor can be run through all three and only their differences
 * remain. The tests then look at the returned rectangle and at the queued quads, which are told
 * apart by their texture and by a narrow range of values around 199. The y axis points up, as in
 * the other card tests.
 */
#include "ui/tooltips/RecipeTooltip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CardTestSupport.h"
#include "Kelvane/log/LogCapture.h"
#include "components/Crafter.h"
#include "ui/hud/HudTestSupport.h"

namespace {

using nlohmann::json;

// The item sheet and the glyph sheet have textures of their own, so a drawn quad shows which of
// the two the picture came from.
constexpr std::uint32_t kRecipeItemPicture = 2960;
constexpr std::uint32_t kRecipeGlyphPicture = 2961;

// Names the draw function that cardOf calls, so that one table of cases can cover all three.
enum class RecipeDrawer { Recipe, Craft, Skill };

// Recipe cards in the HUD's 1920 x 1080 window at interface scale 3, 450 wide.
class RecipeTooltipTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        assets.uiImages[21] = namedTexture(hudImage(21), 32, 32);
        // Both sheets are registered under the id of the axe, so a card could find a picture in
        // either and the choice is the card's own.
        assets.itemTileSheets["recipe_axe"] = Kelvane::TileSheet(namedTexture(kRecipeItemPicture, 64, 64), 4, 4);
        assets.glyphTileSheets["recipe_axe"] = Kelvane::TileSheet(namedTexture(kRecipeGlyphPicture, 64, 64), 4, 4);
    }
    void TearDown() override
    {
        // Removes just the entries that SetUp added, before the base class takes down the rest.
        assets.uiImages.erase(21);
        assets.itemTileSheets.erase("recipe_axe");
        assets.glyphTileSheets.erase("recipe_axe");
        HudTest::TearDown();
    }

    // A key in more replaces the whole value under that key and is not merged into it: passing a
    // glyph with an empty frame list leaves no trace of the frame with index 3.
    static json axe(json more = json::object())
    {
        json definition = {{"id", "recipe_axe"},
                           {"name", "Axe"},
                           {"description", "Chops."},
                           {"components", {"item"}},
                           {"item", {{"type", 1}, {"image", 2}}},
                           {"glyph", {{"frames", {{{"index", 3}, {"color", {10, 20, 30}}}}}}},
                           {"craftable", {{"tools", {1}}, {"time", 5}}}};
        for (const auto& [key, value] : more.items())
            definition[key] = value;
        return definition;
    }

    // Ends the open pass and starts another, so the quads and texts read afterwards come from this
    // card alone. The time is 5 and no tool is missing for any of the drawers.
    Kelvane::Rect cardOf(RecipeDrawer drawer, const json& definition, const Kelvane::Rect& anchor)
    {
        renderer.texts.clear();
        renderer.end();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        switch (drawer) {
        case RecipeDrawer::Recipe:
            return drawRecipeTooltip(renderer, anchor, definition, {}, 5.0f, CrafterEntry{});
        case RecipeDrawer::Craft:
            return drawCraftTooltip(renderer, anchor, definition, 5.0f, {});
        case RecipeDrawer::Skill:
            return drawSkillRecipeTooltip(renderer, anchor, definition, {}, 5.0f);
        }
        // Reached only if drawer holds none of the three values, since each case returns.
        return {};
    }

    // Collects from both sheets, those of the item sheet first. A size of 1 therefore also says
    // that the other sheet was not used.
    std::vector<Kelvane::QueuedQuad> pictures() const
    {
        std::vector<Kelvane::QueuedQuad> found = quadsIn(kRecipeItemPicture, 199.25f, 199.35f);
        for (const Kelvane::QueuedQuad& quad : quadsIn(kRecipeGlyphPicture, 199.25f, 199.35f))
            found.push_back(quad);
        return found;
    }

    const CardMessages texts;
};

TEST_F(RecipeTooltipTest, CardsFlipAtTheRightEdgeAndRiseFromTheBottom)
{
    const struct
    {
        RecipeDrawer drawer;
        // The card does not fit on the right, where it would reach 1700 + 50 + 6 + 450 = 2206 in a
        // window of 1920. On the left the recipe and craft cards keep 30 more distance than the
        // skill card: 1214 against 1244.
        float flippedLeft;
    } cases[] = {{RecipeDrawer::Recipe, 1700.0f - 6.0f - 30.0f - 450.0f},
                 {RecipeDrawer::Craft, 1700.0f - 6.0f - 30.0f - 450.0f},
                 {RecipeDrawer::Skill, 1700.0f - 6.0f - 450.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.drawer));
        const Kelvane::Rect beside = cardOf(c.drawer, axe(), Kelvane::Rect(100, 700, 50, 50));
        EXPECT_EQ(beside.x(), 156.0f);
        EXPECT_EQ(beside.width, 450.0f);
        // The upper edge is 21 above the anchor's, 700 + 50 + 21 = 771, which is 7 units at scale
        // 3.
        EXPECT_EQ(beside.y() + beside.height, 771.0f);
        EXPECT_EQ(cardOf(c.drawer, axe(), Kelvane::Rect(1700, 700, 50, 50)).x(), c.flippedLeft);
        // At scale 3 the 15 units are 45 pixels.
        EXPECT_EQ(cardOf(c.drawer, axe(), Kelvane::Rect(100, 20, 50, 50)).y(), 45.0f) << "raised to 15u";
    }
}

TEST_F(RecipeTooltipTest, OnlyTheItemCardsCloseWithWeightAndValue)
{
    const Kelvane::Rect anchor(100, 700, 50, 50);
    // The height of the closing row: the font height plus 9, but at least 39. At scale 3 these are
    // 3 and 13 units.
    const float row = std::max(static_cast<float>(renderer.getFontHeight()) + 9.0f, 39.0f);
    for (const RecipeDrawer drawer : {RecipeDrawer::Recipe, RecipeDrawer::Craft, RecipeDrawer::Skill}) {
        SCOPED_TRACE(static_cast<int>(drawer));
        const float bare = cardOf(drawer, axe(), anchor).height;
        // Only the value is added and the anchor stays the same, so the difference in height is
        // the closing row and nothing else.
        const float height = cardOf(drawer, axe({{"value", 320}}), anchor).height;
        const bool shown = drawer != RecipeDrawer::Skill;
        EXPECT_EQ(quadsIn(hudSheet(25), 199.45f, 199.55f).size(), shown ? 1u : 0u) << "the coin";
        EXPECT_EQ(height - bare, shown ? row : 0.0f);
    }
}

TEST_F(RecipeTooltipTest, EachCardTakesItsPictureFromWhereItsScreenKeepsIt)
{
    const Kelvane::Rect anchor(100, 700, 50, 50);
    cardOf(RecipeDrawer::Recipe, axe(), anchor);
    ASSERT_EQ(pictures().size(), 1u);
    // The recipe card draws from the item sheet and the craft card below from the glyph sheet,
    // although both get the same definition.
    EXPECT_EQ(pictures()[0].texture, kRecipeItemPicture);
    cardOf(RecipeDrawer::Craft, axe(), anchor);
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_EQ(pictures()[0].texture, kRecipeGlyphPicture);
    cardOf(RecipeDrawer::Skill, axe(), anchor);
    ASSERT_EQ(pictures().size(), 1u);
    // The three numbers of the glyph's colour are used with full opacity, 255.
    EXPECT_EQ(pictures()[0].color, Kelvane::Color(10, 20, 30, 255)) << "the glyph's colour";
    EXPECT_EQ(renderer.texts.back().text, "M397: Axe");
    // The glyph is replaced by one without frames, though its sheet is still registered: the
    // frames decide whether a picture is drawn, and the slot around it stays.
    cardOf(RecipeDrawer::Craft, axe({{"glyph", {{"frames", json::array()}}}}), anchor);
    EXPECT_TRUE(pictures().empty()) << "no frames, no picture";
    EXPECT_EQ(quadsIn(hudImage(4), 199.15f, 199.25f).size(), 1u) << "but the slot frame";
}

TEST_F(RecipeTooltipTest, SizesFollowTheInterfaceScale)
{
    const struct
    {
        float scale;
        RecipeDrawer drawer;
        // The picture sizes 32, 64 and 96 are 2, 4 and 6 times 16. The frame is wider than the
        // picture by 4, 2, 12 or 8, depending on the card and the scale.
        float frame;
        float picture;
    } cases[] = {
        {2.0f, RecipeDrawer::Recipe, 36.0f, 32.0f}, {2.0f, RecipeDrawer::Craft, 36.0f, 32.0f},
        {2.0f, RecipeDrawer::Skill, 34.0f, 32.0f},  {5.0f, RecipeDrawer::Recipe, 108.0f, 96.0f},
        {5.0f, RecipeDrawer::Craft, 72.0f, 64.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << static_cast<int>(c.drawer));
        settings.scaling = c.scale;
        const Kelvane::Rect card = cardOf(c.drawer, axe(), Kelvane::Rect(100, 300, 50, 50));
        // The width does not shrink below scale 3: scale 2 still gives 3 * 150 = 450, while scale
        // 5 gives 750.
        EXPECT_EQ(card.width, std::floor(std::max(c.scale, 3.0f) * 150.0f));
        const std::vector<Kelvane::QueuedQuad> frames = quadsIn(hudImage(4), 199.15f, 199.25f);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].destination.width, c.frame);
        ASSERT_EQ(pictures().size(), 1u);
        EXPECT_EQ(pictures()[0].destination.width, c.picture);
    }
}

TEST_F(RecipeTooltipTest, AnUnreadableGlyphIsLoggedOnceAndDrawnAsFarAsItWasRead)
{
    const LogCapture errors("");
    // The index can be read but the colour is a word where three numbers belong, so reading fails
    // partway through the frame.
    const json broken = axe({{"id", "recipe_axe"}, {"glyph", {{"frames", {{{"index", 7}, {"color", "red"}}}}}}});
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NO_THROW(cardOf(RecipeDrawer::Skill, broken, Kelvane::Rect(100, 700, 50, 50)));
    ASSERT_EQ(pictures().size(), 1u);
    // The picture is still drawn, in white, because no colour was read.
    EXPECT_EQ(pictures()[0].color, Kelvane::WHITE);
    const std::string log = errors.text();
    EXPECT_NE(log.find("Unable to draw glyph of recipe recipe_axe."), std::string::npos) << log;
    // The id may occur once in the whole log, so three frames must give one entry and that entry
    // may name the recipe only once.
    EXPECT_EQ(log.find("recipe_axe"), log.rfind("recipe_axe")) << "logged once: " << log;
}

} // namespace
