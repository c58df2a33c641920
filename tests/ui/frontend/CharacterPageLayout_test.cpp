// The character page's texts stay inside the boxes drawn for them: the choices between the appearance
// arrows, the level and potential in each skill's level box and the starting items' names in their
// buttons, in the core mod's font at 1366 x 768.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrontEndTestSupport.h"
#include "ui/LayoutCheck.h"
#include "SourceTree.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/portraits/PortraitDatabase.h"
#include "data/skills/SkillDatabase.h"
#include "ui/frontend/CharacterBasicInfoScreen.h"
#include "ui/frontend/PageLayout.h"

namespace {

// Each kind of picture has a texture number of its own, so the tests can pick its quads out of
// everything the page queued.
constexpr std::uint32_t layoutArrowTexture = 4040;
constexpr std::uint32_t layoutLevelBoxTexture = 4148;
constexpr std::uint32_t layoutButtonTexture = 4030;

// Draws parts of the real page into a renderer that notes each text with its area, then compares
// those areas with the quads drawn as boxes. SetUp builds a small race, two skills and two items
// so that the page has long texts to show.
class CharacterPageLayout : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        const std::string font = (sourceRoot() / "data/mods/core_2/assets/fonts/romulus.ttf").string();
        // The fonts are one file at different sizes. Font 2 is not loaded here; the test of the
        // panel titles loads it itself.
        renderer.loadFont(0, font, settings.mainFontSizeUi);
        renderer.loadFont(4, font, settings.mainFontSizeGame);
        renderer.loadFont(1, font, settings.mainFontSizeGame + 2);
        renderer.loadFont(3, font, settings.mainFontSizeUiSmall);
        renderer.setCurrentFont(0);
        // The sheets are cut into equal cells: six arrows of 16 x 16 here, nine button cells of 32
        // x 32 below.
        assets.tileSheets[40] = Kelvane::TileSheet(picture(layoutArrowTexture, 96, 16), 6, 1);
        assets.tileSheets[30] = Kelvane::TileSheet(picture(layoutButtonTexture, 96, 96), 3, 3);
        assets.uiImages[148] = picture(layoutLevelBoxTexture, 32, 32);

        Race race;
        race.id = "layoutfolk";
        race.name = "Layoutfolk";
        race.subraces["canopy"] = Subrace{"canopy", "Canopy-born"};
        CharacterDatabase::instance().setRace(race);
        // The 32 parts give the hair row a two-digit counter, shown as "33 / 33" because the group
        // has one choice more than its parts. The two colours on each part are what makes the row
        // offer swatches.
        for (int k = 0; k < 32; ++k) {
            PortraitPart hair;
            hair.name = "layoutfolk_hair_" + std::to_string(k);
            hair.races = {"layoutfolk"};
            hair.colors = {Kelvane::Color(90, 60, 30, 255), Kelvane::Color(200, 180, 120, 255)};
            PortraitDatabase::instance().addPart(11, hair);
        }
        EntityDatabase::instance().putDefinition({{"id", "layout_draught"}, {"name", "Healing Draught"}});
        EntityDatabase::instance().putDefinition({{"id", "layout_bow"}, {"name", "Ashwood Bow"}});
        Skill archery;
        archery.id = "layout_archery";
        archery.name = "Archery";
        // One group of two items, so exactly one of them is taken at a time: one bow, or two
        // draughts.
        archery.startingGear = {{{"layout_bow", 1}, {"layout_draught", 2}}};
        SkillDatabase::instance().setSkill(archery);
        // This skill is never chosen, so the skill list shows the numbers of both a chosen skill
        // and an unchosen one.
        Skill axes;
        axes.id = "layout_axes";
        axes.name = "Axes";
        SkillDatabase::instance().setSkill(axes);

        page.raceId = "layoutfolk";
        page.subraceId = "canopy";
        // The parts are selected for the race and subrace set just above, so those have to be in
        // place first.
        page.selectCurrentParts();
        // The last part of every group: the widest counters.
        for (const auto& [row, message] : CharacterBasicInfoScreen::appearanceRows())
            page.partChoice[row] = std::max(0, CharacterBasicInfoScreen::groupSize(row) - 1);
        // Choosing the skill gives the gear panel its two buttons and the skills title its count
        // of 1.
        page.clickSkill("layout_archery");
    }

    // The databases and assets are shared between tests, so what SetUp put there under its own
    // keys is taken out again. The skills are cleared as a whole.
    void TearDown() override
    {
        SkillDatabase::instance().clear();
        CharacterDatabase::instance().races.erase("layoutfolk");
        assets.tileSheets.erase(40);
        assets.tileSheets.erase(30);
        assets.uiImages.erase(148);
        FrontEndTest::TearDown();
    }

    // Reads the quads queued since the renderer's begin, so it is called after the drawing and
    // before end.
    std::vector<Kelvane::Rect> boxesOf(std::uint32_t texture) const
    {
        std::vector<Kelvane::Rect> boxes;
        for (const Kelvane::QueuedQuad& quad : quadsOf(renderer, texture))
            boxes.push_back(quad.destination);
        return boxes;
    }

    // The level boxes are squares as wide as drawn; the list's top edge may cut the first one.
    std::vector<Kelvane::Rect> levelBoxes() const
    {
        // The list cuts a box at its top while y is the bottom edge, so keeping x and y and using
        // the width as the height restores the square. A box drawn 32 wide and 20 high counts as
        // 32 x 32.
        std::vector<Kelvane::Rect> boxes;
        for (const Kelvane::Rect& drawn : boxesOf(layoutLevelBoxTexture))
            boxes.emplace_back(drawn.x(), drawn.y(), drawn.width, drawn.width);
        return boxes;
    }

    // The room between the two arrows of each row, one text line high round the arrows' middle.
    std::vector<Kelvane::Rect> betweenArrows() const
    {
        std::vector<Kelvane::Rect> arrows = boxesOf(layoutArrowTexture);
        // Sorting by height and then from left to right puts the two arrows of a row next to each
        // other. This relies on both having exactly the same y.
        std::sort(arrows.begin(), arrows.end(),
                  [](const Kelvane::Rect& a, const Kelvane::Rect& b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); });
        std::vector<Kelvane::Rect> rooms;
        const float line = static_cast<float>(renderer.getFontHeight()) + 8.0f;
        // Takes the arrows in pairs; the i + 1 test also covers an empty list, where size() - 1
        // would wrap round. With 16 wide arrows at x 100 and 300, the room starts at 116 and is
        // 184 wide.
        for (std::size_t i = 0; i + 1 < arrows.size(); i += 2) {
            const Kelvane::Rect& back = arrows[i];
            const Kelvane::Rect& on = arrows[i + 1];
            const float middle = back.y() + back.height / 2.0f;
            rooms.emplace_back(back.x() + back.width, middle - line / 2.0f, on.x() - back.x() - back.width, line);
        }
        return rooms;
    }

    MeasuringRenderer renderer;
    CharacterBasicInfoScreen page;
    // A reference to the renderer's own list, so it follows later draws and is emptied when that
    // list is cleared. It is declared after the renderer because members are initialised in that
    // order.
    const std::vector<ShownText>& shown = renderer.shown;
};

TEST_F(CharacterPageLayout, EveryChoiceLevelAndItemNameFitsItsBox)
{
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
    page.layout(Kelvane::Rect(20.0f, 30.0f, 1326.0f, 680.0f), renderer);
    page.drawRaceGrid(renderer);
    page.drawAppearanceList(renderer);
    page.drawSkillList(renderer);
    page.drawStartingGear(renderer);

    const struct
    {
        const char* field;
        // Each must be drawn; texts of the field's form are checked too.
        std::vector<std::string> texts;
        // Widens the check beyond the listed texts: each counter with " / " in it is held to its
        // row. The other two fields check only the texts they list.
        std::function<bool(const std::string&)> ofField;
        std::function<std::vector<Kelvane::Rect>()> boxes;
    } fields[] = {
        {"appearance choice", {"Canopy-born", "33 / 33"},
         [](const std::string& t) { return t.find(" / ") != std::string::npos; }, [this] { return betweenArrows(); }},
        {"level and potential", {"5", "20", "0", "10"}, [](const std::string&) { return false; },
         [this] { return levelBoxes(); }},
        {"starting item", {"Ashwood Bow", "Healing Draught"}, [](const std::string&) { return false; },
         [this] { return boxesOf(layoutButtonTexture); }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        const std::vector<Kelvane::Rect> boxes = f.boxes();
        ASSERT_FALSE(boxes.empty());
        // Without this, a text that was never drawn would pass, as the loop below would find
        // nothing to measure.
        for (const std::string& text : f.texts)
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const ShownText& s) { return s.text == text; }))
                << text << " was not drawn";
        for (const ShownText& s : shown) {
            // The match is by wording alone, so a "5" or "10" drawn elsewhere on the page would be
            // held to the level boxes too.
            if (!f.ofField(s.text) && std::find(f.texts.begin(), f.texts.end(), s.text) == f.texts.end())
                continue;
            // The box is found by the text's centre, so a text that sticks out still finds its own
            // box and the failure can print both sizes.
            const glm::vec2 centre = s.area.center();
            const auto box =
                std::find_if(boxes.begin(), boxes.end(), [&](const Kelvane::Rect& b) { return b.contains(centre); });
            ASSERT_NE(box, boxes.end()) << s.text << " stands in no box";
            EXPECT_TRUE(layoutInside(s.area, *box))
                << s.text << " at (" << s.area.x() << ", " << s.area.y() << ") " << s.area.width << " x "
                << s.area.height << " leaves (" << box->x() << ", " << box->y() << ") " << box->width << " x "
                << box->height;
        }
    }
    renderer.end();
}

// The gear panel marks as taken what the character gets: the chosen item's button wears the cell that
// marks the chosen sex, the other item's button the cell of the sex not chosen.
TEST_F(CharacterPageLayout, TheItemMarkedTakenIsTheItemGiven)
{
    struct Case
    {
        const char* name;
        bool second;
        std::pair<std::string, int> given;
    };
    for (const Case& c : {Case{"the first item, as a skill starts", false, {"layout_bow", 1}},
                         Case{"the second item, once clicked", true, {"layout_draught", 2}}}) {
        SCOPED_TRACE(c.name);
        page.chooseGear("layout_archery", 0, c.second);
        page.sex = 1;
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
        page.layout(Kelvane::Rect(20.0f, 30.0f, 1326.0f, 680.0f), renderer);
        page.drawNameAndSex(renderer);
        // Read before the gear is drawn, so it holds the sex buttons alone.
        const std::vector<Kelvane::QueuedQuad> sexes = quadsOf(renderer, layoutButtonTexture);
        page.drawStartingGear(renderer);
        std::vector<Kelvane::QueuedQuad> gear = quadsOf(renderer, layoutButtonTexture);
        renderer.end();
        ASSERT_EQ(sexes.size(), 2u);
        // Both draws share one frame and one texture, so the queue still starts with the two sex
        // buttons. They are dropped to leave the two gear buttons.
        gear.erase(gear.begin(), gear.begin() + 2);
        ASSERT_EQ(gear.size(), 2u);
        const auto byX = [](const Kelvane::QueuedQuad& a, const Kelvane::QueuedQuad& b) {
            return a.destination.x() < b.destination.x();
        };
        std::vector<Kelvane::QueuedQuad> sex = sexes;
        // Quads come in drawing order, so both pairs are sorted from left to right. With sex 1
        // chosen, the left button is the marked one.
        std::sort(sex.begin(), sex.end(), byX);
        std::sort(gear.begin(), gear.end(), byX);
        const Kelvane::Rect& chosenSex = sex[0].uv;
        const Kelvane::Rect& otherSex = sex[1].uv;
        // The gear buttons stand in the order of the group. When the draughts are chosen, the
        // button at index 1 must wear the chosen cell and the one at index 0 the other. Comparing
        // the uv rectangles compares the cells of the sheet.
        const Kelvane::Rect& taken = gear[c.second ? 1 : 0].uv;
        const Kelvane::Rect& left = gear[c.second ? 0 : 1].uv;
        EXPECT_TRUE(rectNear(taken, chosenSex.x(), chosenSex.y(), chosenSex.width, chosenSex.height));
        EXPECT_TRUE(rectNear(left, otherSex.x(), otherSex.y(), otherSex.width, otherSex.height));
        EXPECT_EQ(page.chosenStartingItems(), (std::vector<std::pair<std::string, int>>{c.given}));
    }
}

} // namespace

namespace {

// Inside a panel's picture and clear of its frame.
bool clearOfTheFrame(const Kelvane::Rect& text, const Kelvane::Rect& panel)
{
    // The inset is taken off on both sides, hence twice from each size: an inset of 10 leaves 280
    // of a panel 300 wide.
    const Kelvane::Rect inner(panel.x() + panelFrameInset, panel.y() + panelFrameInset,
                              panel.width - 2.0f * panelFrameInset, panel.height - 2.0f * panelFrameInset);
    return layoutInside(text, inner);
}

} // namespace

// Whether two rectangles share more than an edge.
bool layoutOverlap(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    // The strict comparisons let neighbours touch: 0 to 10 and 10 to 20 do not overlap. An empty
    // rectangle lying within the other does count as overlapping, so callers have to leave such
    // ones out.
    return a.x() < b.x() + b.width && b.x() < a.x() + a.width && a.y() < b.y() + b.height && b.y() < a.y() + a.height;
}

TEST_F(CharacterPageLayout, EachPanelsTitleClearsItsFrameAndWhatThePanelHolds)
{
    const std::string font = (sourceRoot() / "data/mods/core_2/assets/fonts/romulus.ttf").string();
    renderer.loadFont(2, font, settings.mainFontSizeGameBig);
    messages.messages[445] = Kelvane::TextLabel("Appearance", Kelvane::WHITE, 0);
    // The page fills the two placeholders with the chosen skills and the limit, which gives the
    // "Skills (1/3)" looked for below.
    messages.messages[446] = Kelvane::TextLabel("Skills ({}/{})", Kelvane::WHITE, 0);
    messages.messages[447] = Kelvane::TextLabel("Starting gear", Kelvane::WHITE, 0);
    for (float scale : {1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(testing::Message() << "interface scale " << scale);
        settings.scaling = scale;
        settings.resolution = {1920, 1080};
        // The texts of the previous scale have to go, or the search below would find the old title
        // first and measure it against the new panels.
        renderer.shown.clear();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        // A new scale comes with a new window, and the page lays itself out again.
        page.layout(Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), renderer);
        page.layout(Kelvane::Rect(20.0f, 30.0f, 1880.0f, 1000.0f), renderer);
        page.drawPortraitPreview(renderer);
        page.drawSkillList(renderer);
        page.drawStartingGear(renderer);
        const std::pair<std::string, const Kelvane::Rect*> titles[] = {
            {"Appearance", &page.panels[0]}, {"Skills (1/3)", &page.panels[1]}, {"Starting gear", &page.panels[2]}};
        for (const auto& [title, panel] : titles) {
            const auto drawn = std::find_if(shown.begin(), shown.end(), [&, &title = title](const ShownText& s) {
                return s.text == title;
            });
            ASSERT_NE(drawn, shown.end()) << title << " was not drawn";
            EXPECT_TRUE(clearOfTheFrame(drawn->area, *panel))
                << title << " at (" << drawn->area.x() << ", " << drawn->area.y() << ") " << drawn->area.width
                << " x " << drawn->area.height << " in (" << panel->x() << ", " << panel->y() << ") "
                << panel->width << " x " << panel->height;
            // The portrait, the skill rows and their level boxes, the gear buttons and every other text start
            // under the title.
            std::vector<Kelvane::Rect> held{page.portraitRect};
            for (std::uint32_t texture : {1152u, 1153u, 1154u, layoutLevelBoxTexture, layoutButtonTexture})
                for (const Kelvane::Rect& box : boxesOf(texture))
                    held.push_back(box);
            // Texts without visible glyphs are left out, since a rectangle of no width could still
            // count as overlapping. The title itself is skipped by its wording.
            for (const ShownText& other : shown)
                if (other.text != title && other.glyphs.width > 0.0f)
                    held.push_back(other.glyphs);
            // The list holds boxes from all three panels, so only those that lie in or reach into
            // this title's panel are compared with it.
            for (const Kelvane::Rect& box : held)
                if (layoutInside(box, *panel) || layoutOverlap(box, *panel))
                    EXPECT_FALSE(layoutOverlap(drawn->area, box))
                        << title << " at (" << drawn->area.x() << ", " << drawn->area.y() << ") "
                        << drawn->area.width << " x " << drawn->area.height << " covers (" << box.x() << ", "
                        << box.y() << ") " << box.width << " x " << box.height;
        }
        renderer.end();
    }
}

TEST_F(CharacterPageLayout, EveryColourSwatchStaysWideEnoughToClickBesideItsArrows)
{
    for (const glm::ivec2 size : {glm::ivec2(1366, 768), glm::ivec2(1600, 900), glm::ivec2(1680, 1050),
                                  glm::ivec2(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        const float s = settings.getUiScale();
        const float w = static_cast<float>(size.x);
        const float h = static_cast<float>(size.y);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, w, h));
        page.layout(Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), renderer);
        // The margins match the other tests: at 1366 x 768 this gives the same 1326 x 680 page.
        page.layout(Kelvane::Rect(20.0f, 30.0f, w - 40.0f, h - 88.0f), renderer);
        page.drawRaceGrid(renderer);
        page.drawAppearanceList(renderer);
        std::vector<Kelvane::Rect> swatches;
        // The texture alone does not single out the swatches, so the depth and the place in the
        // appearance list narrow it down. The depth is compared exactly; if the page drew its
        // swatches at another depth, none would be found and the assertion below would fail.
        for (const Kelvane::QueuedQuad& quad : quadsOf(renderer, 1001))
            if (quad.depth == 20.3f && layoutOverlap(quad.destination, page.appearanceRect))
                swatches.push_back(quad.destination);
        const std::vector<Kelvane::Rect> arrows = boxesOf(layoutArrowTexture);
        renderer.end();
        ASSERT_FALSE(swatches.empty()) << "the hair row offers colours";
        for (const Kelvane::Rect& swatch : swatches) {
            // The least width grows with the interface scale and is rounded down to whole pixels:
            // 20 at scale 2.
            EXPECT_GE(swatch.width, std::floor(10.0f * s)) << layoutRectText(swatch);
            // The filter above also lets through swatches that only partly reach into the list, so
            // this check can catch one sticking out.
            EXPECT_TRUE(layoutInside(swatch, page.appearanceRect)) << layoutRectText(swatch);
            for (const Kelvane::Rect& arrow : arrows)
                EXPECT_FALSE(layoutOverlap(swatch, arrow)) << layoutRectText(swatch) << " over an arrow";
        }
    }
}

// Two dividers part the appearance panel: one under the portrait with the race grid 4s under its bottom,
// one 2s under the race grid with the appearance list filling the panel up to its bottom.
TEST_F(CharacterPageLayout, DividersPartThePortraitTheRacesAndTheAppearanceList)
{
    const float s = settings.getUiScale();
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
    page.layout(Kelvane::Rect(20.0f, 30.0f, 1326.0f, 680.0f), renderer);
    const Kelvane::Rect& panel = page.panels[0];
    page.drawRaceGrid(renderer);
    // This is the one rectangle around all divider quads of the frame, so it has to be read while
    // only the first divider is drawn.
    const Kelvane::Rect underPortrait = coveredBy(renderer, dividerTexture);
    renderer.end();
    // A new frame starts with an empty queue; in the same frame the two dividers would merge into
    // one tall rectangle.
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
    page.drawAppearanceList(renderer);
    const Kelvane::Rect underRaces = coveredBy(renderer, dividerTexture);
    renderer.end();

    for (const Kelvane::Rect* divider : {&underPortrait, &underRaces}) {
        SCOPED_TRACE(divider == &underPortrait ? "under the portrait" : "under the races");
        ASSERT_GT(divider->width, 0.0f) << "no divider drawn";
        // A tenth of the panel stays free on either side: in a panel at x 20 and 400 wide, the
        // divider starts at 60 and is 320 wide.
        EXPECT_FLOAT_EQ(divider->x(), std::floor(panel.x() + 0.1f * panel.width));
        EXPECT_FLOAT_EQ(divider->width, std::floor(0.8f * panel.width));
        EXPECT_FLOAT_EQ(divider->height, std::floor(6.0f * s));
    }
    // y is the bottom edge, so y plus height is the top. At scale 1 with the portrait's bottom at
    // 400, the divider reaches from 392 down to 386 and the race grid's top is at 382.
    EXPECT_FLOAT_EQ(underPortrait.y() + underPortrait.height, std::floor(page.portraitRect.y() - 8.0f * s));
    EXPECT_FLOAT_EQ(page.raceGridRect.y() + page.raceGridRect.height, underPortrait.y() - 4.0f * s);
    EXPECT_FLOAT_EQ(underRaces.y() + underRaces.height, page.raceGridRect.y() - 2.0f * s);
    // No gap here: the top of the list is the bottom edge of the second divider.
    EXPECT_FLOAT_EQ(page.appearanceRect.y() + page.appearanceRect.height, underRaces.y());
}
