/*
 * Draws whole definition cards with the HUD test renderer and checks the returned rectangle, the
 * queued quads and the drawn texts. Quads are told apart by their texture and by a narrow band of
 * values: the rule near 199.1, the slot frame near 199.2, the picture near 199.3, and the scales
 * and coin near 199.5. The fixture therefore registers textures under known ids before a card is
 * drawn and takes them out of the assets afterwards.
 */
#include "ui/tooltips/DefinitionTooltip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CardTestSupport.h"
#include "data/entities/EntityDatabase.h"
#include "ui/hud/HudTestSupport.h"

namespace {

using nlohmann::json;

constexpr std::uint32_t kDefinitionPicture = 2950;

// Definition cards in the HUD's 1920 x 1080 window at interface scale 3: 450 wide and 10 more beside
// the element, placed 6 beyond its upper-right corner; the slot frame 68 and the picture 64.
class DefinitionTooltipTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        for (int image : {21, 123})
            assets.uiImages[image] = namedTexture(hudImage(image), 32, 32);
        assets.itemTileSheets["defcard_knife"] = Kelvane::TileSheet(namedTexture(kDefinitionPicture, 64, 64), 4, 4);
        EntityDatabase::instance().putDefinition({{"id", "defcard_pin"}, {"name", "pin"}, {"value", 10}});
    }
    void TearDown() override
    {
        for (int image : {21, 123})
            assets.uiImages.erase(image);
        assets.itemTileSheets.erase("defcard_knife");
        HudTest::TearDown();
    }

    // Has neither weight nor value, so the plain knife gives a card without that row; entries in
    // more are added or replace the defaults.
    static json knife(json more = json::object())
    {
        json definition = {{"id", "defcard_knife"},
                           {"name", "Knife"},
                           {"description", "Sharp."},
                           {"components", {"item"}},
                           {"item", {{"type", 1}, {"image", 5}}}};
        for (const auto& [key, value] : more.items())
            definition[key] = value;
        return definition;
    }

    // Clears the texts and starts a new frame before drawing, so the checks that follow concern
    // this card and not the one before it.
    Kelvane::Rect cardOf(const json& definition, const Kelvane::Rect& anchor, const ExtraItems& extras = {})
    {
        renderer.texts.clear();
        renderer.end();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        return drawDefinitionTooltip(definition, anchor, renderer, extras);
    }

    bool drew(const std::string& text) const
    {
        return std::any_of(renderer.texts.begin(), renderer.texts.end(),
                           [&](const auto& drawn) { return shownText(drawn.text) == text; });
    }

    const CardMessages texts;
};

TEST_F(DefinitionTooltipTest, TheRowShowsWhatTheDefinitionWeighsAndIsWorth)
{
    const Kelvane::Rect anchor(100, 700, 50, 50);
    // The height without the row is the baseline that each case below is measured against.
    const float bare = cardOf(knife(), anchor).height;
    EXPECT_TRUE(quadsIn(hudImage(21), 199.45f, 199.55f).empty());
    EXPECT_TRUE(quadsIn(hudSheet(25), 199.45f, 199.55f).empty());

    const struct
    {
        const char* name;
        json more;
        ExtraItems extras;
        const char* weight;
        // Values are shown in hundredths: 250 reads 2.50, and 100 with two pins of 10 makes 120,
        // or 1.20. A null pointer means that neither the number's icon nor its row entry is
        // expected.
        const char* value;
    } cases[] = {
        {"weight only", {{"weight", 1.5}}, {}, "1.50", nullptr},
        {"value only", {{"value", 250}}, {}, nullptr, "2.50"},
        {"the extra items' worth counts", {{"value", 100}, {"weight", 2}}, {{"defcard_pin", 2}}, "2.00", "1.20"},
    };
    // The row is as high as the font plus 9, but never lower than 39.
    const float row = std::max(static_cast<float>(renderer.getFontHeight()) + 9.0f, 39.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float height = cardOf(knife(c.more), anchor, c.extras).height;
        const float madeOf = c.extras.empty() ? 0.0f : static_cast<float>(renderer.getFontHeight());
        EXPECT_EQ(height - bare, row + madeOf) << "the row's room, and the line naming what the item is made of";
        EXPECT_EQ(quadsIn(hudImage(21), 199.45f, 199.55f).size(), c.weight ? 1u : 0u) << "the scales";
        EXPECT_EQ(quadsIn(hudSheet(25), 199.45f, 199.55f).size(), c.value ? 1u : 0u) << "the coin";
        if (c.weight)
            EXPECT_TRUE(drew(c.weight));
        if (c.value)
            EXPECT_TRUE(drew(c.value));
    }
}

TEST_F(DefinitionTooltipTest, CardsStandBesideFlipAtTheRightEdgeAndRiseFromTheBottom)
{
    // The left edge is 100 + 50 + 6 = 156. The top is 700 + 50 + 6, plus 5 units at scale 3, which
    // gives 771; y grows upwards, so the top is y plus height.
    const Kelvane::Rect beside = cardOf(knife(), Kelvane::Rect(100, 700, 50, 50));
    EXPECT_EQ(beside.x(), 156.0f);
    EXPECT_EQ(beside.width, 460.0f);
    EXPECT_EQ(beside.y() + beside.height, 771.0f) << "its top 5u above the anchor point";
    // To the right the card would end at 1700 + 50 + 6 + 460 = 2216, past the window's 1920, so it
    // goes to the left and ends at 1700 - 6 = 1694, without the extra 10 of width.
    const Kelvane::Rect flipped = cardOf(knife(), Kelvane::Rect(1700, 700, 50, 50));
    EXPECT_EQ(flipped.x() + flipped.width, 1694.0f) << "its right edge 2u left of the element";
    EXPECT_EQ(flipped.width, 450.0f);
    // Hung from its usual top, 20 + 50 + 6 + 15 = 91, the card would reach below the margin of 10
    // units, 30 at this scale, so it is raised to rest on it.
    const Kelvane::Rect lifted = cardOf(knife(), Kelvane::Rect(100, 20, 50, 50));
    EXPECT_EQ(lifted.y(), 30.0f) << "its bottom at 10u";
    // A definition without a name draws no card: the rectangle has no width and no text is queued.
    EXPECT_EQ(cardOf({{"id", "defcard_nameless"}}, Kelvane::Rect(100, 700, 50, 50)).width, 0.0f);
    EXPECT_TRUE(renderer.texts.empty());
}

TEST_F(DefinitionTooltipTest, ADefinitionWithoutAnItemShowsTheUnknownPicture)
{
    cardOf(knife(), Kelvane::Rect(100, 700, 50, 50));
    EXPECT_EQ(quadsIn(kDefinitionPicture, 199.25f, 199.35f).size(), 1u);
    EXPECT_TRUE(quadsIn(hudImage(123), 199.25f, 199.35f).empty());
    json wall = knife();
    // The id is still the knife's, whose tile sheet remains registered, so it is the missing item
    // that brings up the unknown picture.
    wall.erase("item");
    wall["components"] = {"name"};
    cardOf(wall, Kelvane::Rect(100, 700, 50, 50));
    EXPECT_TRUE(quadsIn(kDefinitionPicture, 199.25f, 199.35f).empty());
    EXPECT_EQ(quadsIn(hudImage(123), 199.25f, 199.35f).size(), 1u);
    EXPECT_TRUE(drew("Knife"));
}

TEST_F(DefinitionTooltipTest, SizesFollowTheInterfaceScale)
{
    // From scale 3 to 2 the card keeps its width of 460, but the frame goes from 68 to 34 and the
    // picture from 64 to 32, half and not two thirds. The inset does follow the scale: 7 units
    // make 14.
    settings.scaling = 2.0f;
    const Kelvane::Rect card = cardOf(knife({{"weight", 1.0}}), Kelvane::Rect(100, 700, 50, 50));
    EXPECT_EQ(card.width, 460.0f);
    const std::vector<Kelvane::QueuedQuad> frames = quadsIn(hudImage(4), 199.15f, 199.25f);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].destination.width, 34.0f);
    EXPECT_EQ(frames[0].destination.x(), card.x() + 14.0f) << "P7 in from the card's edge";
    const std::vector<Kelvane::QueuedQuad> pictures = quadsIn(kDefinitionPicture, 199.25f, 199.35f);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].destination.width, 32.0f);
    EXPECT_EQ(pictures[0].destination.x(), frames[0].destination.x() + 2.0f);
    const std::vector<Kelvane::QueuedQuad> scales = quadsIn(hudImage(21), 199.45f, 199.55f);
    ASSERT_EQ(scales.size(), 1u);
    EXPECT_EQ(scales[0].destination.width, 20.0f);
    const std::vector<Kelvane::QueuedQuad> rules = quadsIn(hudImage(17), 199.05f, 199.15f);
    ASSERT_EQ(rules.size(), 1u);
    // The rule spans the 450 of the card proper, less the inset of 14 on both sides, which leaves
    // 422; the extra 10 beside the element isn't counted.
    EXPECT_EQ(rules[0].destination.width, 450.0f - 28.0f);
}

} // namespace
