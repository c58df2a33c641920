/*
 * Draws a player's active effects, amplifiers and stacks as a row of icons and checks the quads
 * and texts the renderer recorded. A test fills the player's Effects, calls drawEffectIcons, then
 * picks out the results by texture or by depth. End times are absolute, so they are built from
 * clock.minute. The hover card follows from where the pointer stands at the moment of drawing.
 */
#include "ui/hud/EffectIcons.h"

#include "data/abilities/AbilityDatabase.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/ColorText.h"
#include "ui/hud/HudTestSupport.h"

namespace {

// At interface scale 3: icons of 48 pixels in frames of 52, 56 apart.
class EffectIconsTest : public HudTest
{
  protected:
    // The base set-up runs first, then the amplifier and stacker go into the shared databases
    // under the same ids the tests put into Effects.
    void SetUp() override
    {
        HudTest::SetUp();
        AbilityAmplifier quick;
        quick.id = quick.name = "quick";
        quick.image = 1;
        quick.type = 1;
        SkillDatabase::instance().setAmplifier(quick);
        AbilityStacker rage;
        rage.id = "rage";
        rage.name = "Rage";
        rage.image = 3;
        AbilityDatabase::instance().mergeStackers({{"rage", rage}});
        messages.messages[69] = Kelvane::TextLabel("Duration", Kelvane::WHITE, 0);
    }

    Effects& effectsOfPlayer() { return manager.getOrAddEffects(player); }

    // Takes an absolute end time in clock minutes; the tests pass -1 for an effect that never
    // ends.
    ActiveEffect burning(float endTime)
    {
        ActiveEffect effect;
        effect.ability.id = "burning";
        effect.ability.name = "Burning";
        effect.ability.image = 2;
        effect.endTime = endTime;
        return effect;
    }

    // Depth tells the kinds of text apart, as minutes, stack counts and card texts lie at
    // different depths. The tolerance absorbs float rounding.
    std::vector<std::string> textsAt(float depth) const
    {
        std::vector<std::string> found;
        for (const auto& text : renderer.texts)
            if (std::abs(text.depth - depth) < 1e-4f)
                found.push_back(text.text);
        return found;
    }
};

TEST_F(EffectIconsTest, OneRowOfIconsWithTheirFramesAndMinutesLeft)
{
    Effects& effects = effectsOfPlayer();
    // The remaining 12.7 minutes must come out as "12", so the fraction is cut off and not rounded
    // up.
    effects.activeEffects = {burning(clock.minute + 12.7f), burning(-1.0f)};
    effects.activeEffects[1].ability.image = -1;
    effects.activeAmplifiers = {ActiveAmplifier{"quick", clock.minute + 3.0f}};
    effects.stacks = {{"rage", 4}};
    effects.stackEndTimes = {{"rage", clock.minute + 6.0f}};
    drawEffectIcons(manager, renderer, {100.0f, 500.0f}, player);

    const auto icons = quadsOf(renderer, kIconTexture);
    ASSERT_EQ(icons.size(), 3u);
    // The effect without an icon takes no place.
    for (std::size_t i = 0; i < icons.size(); ++i)
        EXPECT_TRUE(rectNear(icons[i].destination, 100.0f + 56.0f * static_cast<float>(i), 500.0f, 48.0f, 48.0f)) << i;
    // Two of the three icons carry this frame, the effect and the stacker; the amplifier between
    // them has none. A frame is 4 pixels larger than its icon, so it starts 2 earlier: 100 - 2 =
    // 98.
    const auto frames = quadsOf(renderer, hudImage(4));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(rectNear(frames[0].destination, 98.0f, 498.0f, 52.0f, 52.0f));
    // The stacker's frame stands around the third icon.
    EXPECT_TRUE(rectNear(frames[1].destination, 98.0f + 112.0f, 498.0f, 52.0f, 52.0f));
    EXPECT_EQ(textsAt(5.2f), (std::vector<std::string>{"12", "3", "6"}));
    EXPECT_EQ(textsAt(20.4f), (std::vector<std::string>{"4"}));
}

TEST_F(EffectIconsTest, EndlessEffectsAndStacksShowNoNumbers)
{
    Effects& effects = effectsOfPlayer();
    effects.activeEffects = {burning(-1.0f)};
    // No entry in stackEndTimes goes with this stack, and then not even its count of 2 is drawn.
    effects.stacks = {{"rage", 2}};
    drawEffectIcons(manager, renderer, {100.0f, 500.0f}, player);
    EXPECT_EQ(quadsOf(renderer, kIconTexture).size(), 2u);
    EXPECT_TRUE(renderer.texts.empty());
}

TEST_F(EffectIconsTest, AHoveredEffectOpensItsCardWithTheTimeLeft)
{
    effectsOfPlayer().activeEffects = {burning(clock.minute + 3.0f), burning(-1.0f)};
    // The pointer's y runs opposite to the drawing's, hence 1080 - 510 to land 10 pixels below the
    // icons' top at 500. In x, 166 lies within the second icon, which spans 156 to 204.
    input.pointer = {100.0f + 56.0f + 10.0f, 1080.0f - 510.0f};
    drawEffectIcons(manager, renderer, {100.0f, 500.0f}, player);
    EXPECT_EQ(quadsIn(hudImage(15), 199.45f, 199.55f).size(), 1u);
    const std::string details = colorText("", assets.getColor(6).packed());
    // The second effect is the endless one, and its card reads 0.0 instead of a negative time.
    EXPECT_EQ(textsAt(199.6f), (std::vector<std::string>{"Burning\n\n" + details, "Duration: 0.0"}));

    // The recorded texts are emptied by hand, or the first card's two would be counted with the
    // next.
    renderer.texts.clear();
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f)); // the next frame
    input.pointer = {110.0f, 1080.0f - 510.0f};
    drawEffectIcons(manager, renderer, {100.0f, 500.0f}, player);
    const auto card = textsAt(199.6f);
    ASSERT_EQ(card.size(), 2u);
    EXPECT_EQ(card[1], "Duration: 3.0");
}

} // namespace
