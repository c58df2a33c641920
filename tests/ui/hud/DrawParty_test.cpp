/*
 * Checks the party panel: the portrait, name and bars of each member, and the choice of one member
 * to give orders to. That choice is the player's orderedEntity, which Alt and a number change
 * through input() and a click on a portrait changes through drawUI(), while update() moves the
 * chosen border's animation on. Members are numbered downwards in the order they were added, and
 * the number sets both the place on screen and the key. Each frame starts with nextFrame, so that
 * earlier texts and quads are not counted again.
 */
#include "ui/hud/DrawParty.h"

#include <SDL2/SDL_keycode.h>

#include "components/Party.h"
#include "ui/hud/HudTestSupport.h"

namespace {

constexpr int kBorderSheet = 64;

// At interface scale 3: portraits of 52 pixels 21 from the left edge, boxes of 164 x 20 beside them
// and bars of 160 x 16 inside the boxes.
class DrawPartyTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        renderer.loadFont(3, dejaVuPath, 14);
        // Five cells of 16 x 16 in one row, the steps of the border animation.
        assets.tileSheets[kBorderSheet] = Kelvane::TileSheet(namedTexture(hudSheet(kBorderSheet), 80, 16), 5, 1);
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 620));
        messages.messages[619] = Kelvane::TextLabel("Press Alt + {}", Kelvane::WHITE, 0);
        // 0 stands for no one being ordered.
        manager.getComponent<Player>(player).orderedEntity = 0;
    }

    void TearDown() override
    {
        assets.tileSheets.erase(kBorderSheet);
        HudTest::TearDown();
    }

    // Each member starts with 30 of 60 health, so the health fill is half of its bar. Without a
    // Stamina component there is no second box.
    int addMember(const std::string& name, bool stamina)
    {
        const int member = addCreature({12, 12, 0}, 30.0f, 60.0f);
        Name named;
        named.name = name;
        manager.addComponent(member, named);
        manager.addComponent(member, Party{});
        if (stamina)
            manager.addComponent(member, Stamina(100.0f, 100.0f, 0.0f));
        return member;
    }

    void nextFrame()
    {
        input.beginFrame();
        // The recorded texts are emptied here by hand; otherwise those of earlier frames would
        // stay in the list.
        renderer.texts.clear();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    }
    void pointAt(glm::vec2 at) { input.pointer = {at.x, 1080.0f - at.y}; }

    // The lower edge of member `number`'s portrait, with the current font's line height.
    float portraitBottom(int number) const
    {
        // A member takes a line of text, 12 pixels and the 52 of the portrait. With a line height
        // of 20 that is 84, so the first portrait ends at 675 and the second at 591.
        return std::floor(1080.0f - 321.0f -
                          (static_cast<float>(renderer.getFontHeight()) + 12.0f + 52.0f) * static_cast<float>(number));
    }

    int borderCell(std::size_t index) const
    {
        // Borders come in drawing order, so index 0 is the first member. The cell is found by
        // comparing texture coordinates with each of the five, and -1 means none matched.
        const auto borders = quadsOf(renderer, hudSheet(kBorderSheet));
        const Kelvane::TileSheet& sheet = assets.tileSheets.at(kBorderSheet);
        for (int cell = 0; cell < 5; ++cell)
            if (rectNear(borders.at(index).uv, sheet.tileUv(cell).x(), sheet.tileUv(cell).y(), sheet.tileUv(cell).width,
                         sheet.tileUv(cell).height))
                return cell;
        return -1;
    }

    Player& playerState() { return manager.getComponent<Player>(player); }
    // Constructed with the fixture, before SetUp runs, so the panel first meets the font, sheet
    // and label added there when a test uses it.
    DrawParty panel{manager};
};

TEST_F(DrawPartyTest, EachMemberHasAPortraitAndBarsAndOnlyThoseWithStaminaAStaminaBox)
{
    const int first = addMember("Tarn", true);
    // A fatigue of 25 out of 100 covers 160 * 25 / 100 = 40 pixels from the right, starting at 78
    // + 160 - 40 = 198, and lowers the second number of the text to 75.
    manager.getComponent<Stamina>(first).fatigue = 25.0f;
    const int second = addMember("Ila", false);
    // 45 before and 30 now leave a trail of 15 / 60 * 160 = 40 pixels, which starts where the fill
    // ends, at 78 + 80 = 158.
    manager.getComponent<Health>(second).previousCurrent = 45.0f;
    nextFrame();
    panel.drawUI(renderer);

    const auto borders = quadsOf(renderer, hudSheet(kBorderSheet));
    ASSERT_EQ(borders.size(), 2u);
    for (int number : {1, 2})
        EXPECT_TRUE(rectNear(borders[static_cast<std::size_t>(number - 1)].destination, 19.0f,
                             portraitBottom(number) - 2.0f, 56.0f, 56.0f))
            << number;
    // Health: the first member's box, its stamina box 22 lower, then the second member's box; the
    // second member lost health a moment ago, so a trail follows its fill.
    std::vector<Kelvane::Rect> fills;
    for (const Kelvane::QueuedQuad& quad : quadsOf(renderer, hudImage(63)))
        fills.push_back(quad.destination);
    const float firstBox = portraitBottom(1) + 20.0f;
    const float secondBox = portraitBottom(2) + 20.0f;
    // In drawing order: the first member's health, stamina and fatigue, then the second member's
    // health and trail.
    ASSERT_EQ(fills.size(), 5u);
    EXPECT_TRUE(rectNear(fills[0], 78.0f, firstBox + 2.0f, 80.0f, 16.0f));
    EXPECT_TRUE(rectNear(fills[1], 78.0f, firstBox - 22.0f + 2.0f, 160.0f, 16.0f));
    // The fatigue grows from the stamina bar's right end.
    EXPECT_TRUE(rectNear(fills[2], 198.0f, firstBox - 22.0f + 2.0f, 40.0f, 16.0f));
    EXPECT_TRUE(rectNear(fills[3], 78.0f, secondBox + 2.0f, 80.0f, 16.0f));
    EXPECT_TRUE(rectNear(fills[4], 158.0f, secondBox + 2.0f, 40.0f, 16.0f));
    EXPECT_EQ(quadsOf(renderer, hudImage(67)).size(), 3u);
    std::vector<std::string> texts;
    for (const auto& text : renderer.texts)
        texts.push_back(text.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Tarn", "30 / 60", "100 / 75", "Ila", "30 / 60"}));
    // Portraits and boxes are reported as covered, so the pointer over them belongs to the panel.
    EXPECT_TRUE(input.isCovered({30.0f, portraitBottom(2) + 10.0f}));
    EXPECT_TRUE(input.isCovered({200.0f, firstBox - 15.0f}));
}

// A tamed animal has no portrait: its slot shows its glyph, in its colour, from its definition's sheet,
// where a villager's shows its portrait.
TEST_F(DrawPartyTest, AMemberWithoutAPortraitShowsItsGlyph)
{
    const int villager = addMember("Ila", false);
    manager.getComponent<Glyph>(villager).layers = {PortraitLayer{0, "head", {200, 180, 160, 255}, 0}};
    const int hound = addMember("Hound", false);
    // The definition's name picks the glyph sheet, and the frame's 3 picks the cell within it,
    // which is compared with tileUv(3) below.
    manager.getComponent<Name>(hound).definitionId = "creature";
    manager.getComponent<Glyph>(hound).frames = {GlyphFrame{3, Kelvane::Color(160, 120, 80, 255), 0}};
    nextFrame();
    panel.drawUI(renderer);

    const auto heads = quadsOf(renderer, kIconTexture);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_TRUE(rectNear(heads[0].destination, 21.0f, portraitBottom(1), 52.0f, 52.0f));
    const auto glyphs = quadsOf(renderer, kCreatureTexture);
    // One glyph for two members: the villager, who has portrait layers, does not get a glyph as
    // well.
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_TRUE(rectNear(glyphs[0].destination, 21.0f, portraitBottom(2), 52.0f, 52.0f));
    const Kelvane::Rect cell = assets.glyphTileSheets.at("creature").tileUv(3);
    EXPECT_TRUE(rectNear(glyphs[0].uv, cell.x(), cell.y(), cell.width, cell.height));
    EXPECT_EQ(glyphs[0].color, Kelvane::Color(160, 120, 80, 255));
}

TEST_F(DrawPartyTest, AltAndANumberOrdersThatMemberAndAgainNoOne)
{
    const int first = addMember("Tarn", true);
    const int second = addMember("Ila", true);
    struct Case
    {
        const char* what;
        std::uint32_t key;
        bool alt;
        int state;
        bool typing;
        int ordered;
        bool taken;
    };
    // The cases share one panel and build on each other: the order goes to the first, to no one,
    // then to the second, who must keep it through the remaining cases.
    const Case cases[] = {
        {"Alt + 1 orders the first", '1', true, 0, false, first, true},
        {"Alt + 1 again orders no one", '1', true, 0, false, 0, true},
        {"Alt + 2 orders the second", '2', true, 0, false, second, true},
        {"Alt + 3 names no member", '3', true, 0, false, second, false},
        {"1 without Alt belongs to the ability bar", '1', false, 0, false, second, false},
        {"not on the world map", '1', true, 31, false, second, false},
        {"not in the building menu", '1', true, 6, false, second, false},
        {"not while a box takes the typing", '1', true, 0, true, second, false},
    };
    for (const Case& c : cases) {
        nextFrame();
        playerState().state = c.state;
        input.textEntryActive = c.typing;
        if (c.alt)
            input.pressKey(SDLK_LALT);
        input.pressKey(c.key);
        panel.input();
        EXPECT_EQ(playerState().orderedEntity, c.ordered) << c.what;
        // A member's number is taken; the rest is left to others.
        EXPECT_EQ(input.isKeyPressed(c.key), !c.taken) << c.what;
        // The keys are let go, or the next case would start with them still down and the cases
        // without Alt would mean nothing.
        input.releaseKey(c.key);
        input.releaseKey(SDLK_LALT);
        input.textEntryActive = false;
    }
}

TEST_F(DrawPartyTest, ClickingAPortraitTogglesTheOrderedMemberWhoseBorderCycles)
{
    const int first = addMember("Tarn", true);
    addMember("Ila", true);
    // Within the portrait, which spans 21 to 73 across, and 20 pixels above its lower edge.
    const glm::vec2 portrait{40.0f, portraitBottom(1) + 20.0f};

    nextFrame();
    pointAt(portrait);
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    panel.drawUI(renderer);
    EXPECT_EQ(playerState().orderedEntity, first);
    EXPECT_FALSE(input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON));
    EXPECT_TRUE(map.mouseOverInterface);
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);

    // 140 ms a cell, five cells, then round again; the other member's border is the resting one.
    pointAt({1000.0f, 1000.0f});
    // The times add up to 0, 140, 560, 700 and 1000 ms. Divided by 140 that is step 0, 1, 4, 5 and
    // 7, and counted round five cells it gives 0, 1, 4, 0 and 2.
    for (const auto& [elapsed, cell] : {std::pair{0.0f, 0}, {140.0f, 1}, {420.0f, 4}, {140.0f, 0}, {300.0f, 2}}) {
        panel.update(elapsed);
        nextFrame();
        panel.drawUI(renderer);
        EXPECT_EQ(borderCell(0), cell) << panel.animationTime;
        EXPECT_EQ(borderCell(1), 1);
    }

    nextFrame();
    pointAt(portrait);
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    panel.drawUI(renderer);
    EXPECT_EQ(playerState().orderedEntity, 0);
    // The member is no longer ordered but the pointer is still on the portrait, and the border
    // shows cell 0, not the resting cell 1.
    EXPECT_EQ(borderCell(0), 0);
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);

    // Over the world map the panel is gone, and so are its clicks.
    playerState().state = 31;
    nextFrame();
    // The pointer has not moved off the portrait, so in any other state with the panel shown this
    // press would order the member again.
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    panel.drawUI(renderer);
    EXPECT_EQ(playerState().orderedEntity, 0);
    EXPECT_TRUE(renderer.queuedQuads().empty());
}

TEST_F(DrawPartyTest, MembersWithoutANameOrHealthAreLeftOutAndTheRestNumberedOn)
{
    EXPECT_TRUE(panel.members().empty());
    nextFrame();
    panel.drawUI(renderer);
    EXPECT_TRUE(renderer.queuedQuads().empty());

    const int nameless = addMember("Tarn", true);
    // The entity stays in the party and loses just its name; the next one loses just its health.
    // Either lack is enough to be left out.
    manager.removeComponent(nameless, Kelvane::componentTypeId<Name>);
    const int frail = addMember("Ila", true);
    manager.removeComponent(frail, Kelvane::componentTypeId<Health>);
    const int third = addMember("Oru", false);
    EXPECT_EQ(panel.members(), (std::vector<int>{third}));

    nextFrame();
    input.pressKey(SDLK_LALT);
    input.pressKey('1');
    panel.input();
    // Third to be added but first to be shown, so the key 1 reaches it: numbers count the members
    // listed, not the ones skipped.
    EXPECT_EQ(playerState().orderedEntity, third);
}

TEST_F(DrawPartyTest, ALongNameIsCutAtItsBox)
{
    addMember(std::string(120, 'W'), true);
    nextFrame();
    panel.drawUI(renderer);
    // Depth is a float, so the layer at 5.2 is picked by a narrow range instead of by equality.
    // The box runs from 76 to 240, and no quad of that layer may reach past it.
    for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
        if (quad.depth > 5.19f && quad.depth < 5.21f)
            EXPECT_LE(quad.destination.x() + quad.destination.width, 76.0f + 164.0f + 1e-3f);
}

} // namespace
