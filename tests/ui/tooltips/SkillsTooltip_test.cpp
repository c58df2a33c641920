/*
 * Draws the skills card for one person and checks the queued quads and recorded texts instead of
 * pixels. The fixture fills the shared skill database, registers named textures and creates the
 * person. A test then sets levels with learn(), draws with cardAt() and reads the outcome through
 * icons() and levels(). Those two see the latest drawing, so they belong after the cardAt() they
 * check and before the next one.
 */
#include "ui/tooltips/SkillsTooltip.h"

#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "ui/LayoutCheck.h"
#include "components/Skills.h"
#include "data/skills/SkillDatabase.h"
#include "ui/hud/HudTestSupport.h"

namespace {

// Texture id of the skill icon sheets, by which icons() picks their quads out of the batch.
constexpr std::uint32_t kSkillIcons = 2970;

// Skills "cardskill_0" to "cardskill_19" have icons 0 to 19 in one sheet; "cardskill_2b" has none.
class SkillsTooltipTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        assets.uiImages[162] = namedTexture(hudImage(162), 32, 32);
        for (int i = 0; i < 20; ++i) {
            Skill skill;
            skill.id = "cardskill_" + std::to_string(i);
            skill.name = "Skill " + std::to_string(i);
            skill.image = i;
            SkillDatabase::instance().setSkill(skill);
            // The sheet has 5 x 4 = 20 cells, one for each image number from 0 to 19.
            assets.skillTileSheets[skill.id] = Kelvane::TileSheet(namedTexture(kSkillIcons, 64, 64), 5, 4);
        }
        Skill blank;
        blank.id = "cardskill_2b";
        // No sheet is registered under this id either, so a learnt skill can reach the card with
        // nothing to draw.
        blank.image = -1;
        SkillDatabase::instance().setSkill(blank);
        person = manager.createEntity();
        manager.addComponent(person, Name("person", "Ilsa", "", "", "Brook"));
    }
    void TearDown() override
    {
        assets.uiImages.erase(162);
        for (int i = 0; i < 20; ++i)
            assets.skillTileSheets.erase("cardskill_" + std::to_string(i));
        HudTest::TearDown();
    }

    // Replaces the whole level map, so skills given by an earlier call are gone; the component
    // itself is added only the first time.
    void learn(const std::map<std::string, int>& levels)
    {
        if (!manager.has<Skills>(person))
            manager.addComponent(person, Skills{});
        manager.getComponent<Skills>(person).levels = levels;
    }

    // Ends the batch left open before and begins a new one with an empty text list, so that the
    // readers below see this card alone. The new batch is not ended here, because its quads are
    // read while still queued.
    Kelvane::Rect cardAt(const Kelvane::Rect& element)
    {
        renderer.texts.clear();
        renderer.end();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        return drawSkillsTooltip(renderer, manager, person, element);
    }

    // Icons lie at depth 200.0 and their boxes at 200.1; the narrow range keeps the two apart.
    std::vector<Kelvane::Rect> icons() const
    {
        std::vector<Kelvane::Rect> found;
        for (const Kelvane::QueuedQuad& quad : quadsIn(kSkillIcons, 199.95f, 200.05f))
            found.push_back(quad.destination);
        return found;
    }

    // The person's name is drawn at a lower depth than the level numbers, so the limit leaves it
    // out.
    std::vector<std::string> levels() const
    {
        std::vector<std::string> found;
        for (const auto& text : renderer.texts)
            if (text.depth > 200.1f)
                found.push_back(text.text);
        return found;
    }

    int person = 0;
};

TEST_F(SkillsTooltipTest, OnlyLearntSkillsTakeACellAndOnlyIconsShowALevel)
{
    // The map sorts by id, which puts "cardskill_2b" between 2 and 3. The cells are therefore 0,
    // 2, 2b and 3, and the last icon stands 12 + 3 x 72 = 228 from the card's edge.
    learn({{"cardskill_0", 1}, {"cardskill_1", 0}, {"cardskill_2", 3}, {"cardskill_2b", 2}, {"cardskill_3", 4}});
    const Kelvane::Rect card = cardAt(Kelvane::Rect(100, 600, 50, 50));
    const std::vector<Kelvane::Rect> cells = icons();
    ASSERT_EQ(cells.size(), 3u);
    // At scale 3 an icon is 60 wide and the cells 72 apart, 12 in from the card's edge.
    EXPECT_EQ(cells[0].x(), card.x() + 12.0f);
    EXPECT_EQ(cells[1].x(), card.x() + 12.0f + 72.0f) << "the level-0 skill leaves no gap";
    EXPECT_EQ(cells[2].x(), card.x() + 12.0f + 3.0f * 72.0f) << "the skill without an icon keeps its empty cell";
    EXPECT_EQ(levels(), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(renderer.texts.front().text, "Ilsa Brook");
}

TEST_F(SkillsTooltipTest, EveryRowCountsAndEveryIconStaysInsideTheCard)
{
    const float s = 2.0f;
    settings.scaling = s;
    const auto cardWith = [&](int count) {
        std::map<std::string, int> levels;
        for (int i = 0; i < count; ++i)
            levels["cardskill_" + std::to_string(i)] = 1;
        learn(levels);
        return cardAt(Kelvane::Rect(100, 600, 50, 50));
    };
    // Measured before learn() has run, so the person has no Skills component at all; the later
    // heights are compared with this one.
    const float none = cardAt(Kelvane::Rect(100, 600, 50, 50)).height;
    const float ruleRoom = 32.0f * s;
    const float title = static_cast<float>(renderer.getFontHeight());
    // At scale 2 this is 64 + 48 plus two title heights, rounded down.
    EXPECT_EQ(none, std::floor(ruleRoom + 6.0f * 8.0f + 2.0f * title)) << "no skills: the title and the rule";
    const Kelvane::Rect row = cardWith(9);
    std::vector<Kelvane::Rect> cells = icons();
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells[8].y(), cells[0].y()) << "nine columns fit at scale 2";
    EXPECT_EQ(row.height - none, 48.0f) << "one row of 48";
    const Kelvane::Rect partial = cardWith(10);
    EXPECT_EQ(partial.height - none, 96.0f) << "the tenth skill starts a second row, and it counts";
    // Read from the batch of the ten-skill card, as cardAt() has not run again since.
    const std::vector<Kelvane::Rect> boxes = [&] {
        std::vector<Kelvane::Rect> found;
        for (const Kelvane::QueuedQuad& quad : quadsIn(hudImage(162), 200.05f, 200.15f))
            found.push_back(quad.destination);
        return found;
    }();
    ASSERT_EQ(boxes.size(), 10u);
    for (const Kelvane::Rect& box : boxes)
        EXPECT_TRUE(layoutInside(box, partial)) << layoutRectText(box) << " in " << layoutRectText(partial);
    for (const Kelvane::Rect& icon : icons())
        EXPECT_TRUE(layoutInside(icon, partial)) << layoutRectText(icon);
}

TEST_F(SkillsTooltipTest, TheCardKeepsToTheWindowAndItsIconsMoveWithIt)
{
    learn({{"cardskill_0", 1}, {"cardskill_1", 2}});
    EXPECT_EQ(cardAt(Kelvane::Rect(-300, 600, 50, 50)).x(), 0.0f) << "an element left of the window";
    // The element spans 1070 to 1120 with y growing upwards, so the card has to come down until
    // its top edge meets 1080.
    const Kelvane::Rect high = cardAt(Kelvane::Rect(100, 1070, 50, 50));
    EXPECT_EQ(high.y() + high.height, 1080.0f);
    // Icons placed from the position before the shift would stick out here.
    for (const Kelvane::Rect& icon : icons())
        EXPECT_TRUE(layoutInside(icon, high)) << layoutRectText(icon);
    const Kelvane::Rect right = cardAt(Kelvane::Rect(1900, 600, 50, 50));
    EXPECT_EQ(right.x() + right.width, 1920.0f - 6.0f);
    // An entity without a Name gets no card, which the caller learns from the zero width.
    const int nameless = manager.createEntity();
    EXPECT_EQ(drawSkillsTooltip(renderer, manager, nameless, Kelvane::Rect(100, 600, 50, 50)).width, 0.0f);
}

} // namespace
