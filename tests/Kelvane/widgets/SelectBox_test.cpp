#include "Kelvane/widgets/SelectBox.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using Kelvane::OptionMap;
using Kelvane::Rect;
using Kelvane::SelectBox;

namespace {

const OptionMap metals = {{1, "Iron"}, {2, "Iron ore"}, {3, "Copper"}};

OptionMap numbered(int count)
{
    OptionMap options;
    for (int i = 0; i < count; ++i)
        options[i] = "option " + std::to_string(i);
    return options;
}

class SelectBoxTest : public WidgetTest
{
  protected:
    SelectBox make(const OptionMap& options, const Rect& rect = Rect(10, 400, 200, 30))
    {
        SelectBox box(options, rect, picture(150), white);
        Kelvane::Scroll bar(Rect(0, 0, 8, 100), true);
        bar.setStyle(picture(170), picture(171, 8, 16), picture(172, 8, 16), 1.0f, 0.0f, 0.0f);
        box.setScroll(bar);
        box.inputManager = &input;
        return box;
    }

    void handle(SelectBox& box, glm::vec2 pointer)
    {
        box.handleListInput(pointer, [this](int id, OptionMap keys) {
            picks.push_back(id);
            lastKeys = std::move(keys);
        });
    }
    void draw(SelectBox& box)
    {
        clearQueue();
        box.draw(renderer, 1.0f, 1.0f, white, noClip);
    }
    void click(SelectBox& box, glm::vec2 pointer)
    {
        press(leftButton);
        handle(box, pointer);
        release(leftButton);
    }
    void open(SelectBox& box)
    {
        click(box, box.bounds.center());
        draw(box);
    }
    // One key as one frame with the pointer resting on the box, then an idle frame.
    void key(SelectBox& box, std::uint32_t code)
    {
        press(code);
        handle(box, box.bounds.center());
        release(code);
        frame();
        handle(box, box.bounds.center());
    }
    // Each character's key with the text event the window sends for it.
    void type(SelectBox& box, const std::string& text)
    {
        for (char c : text) {
            press(Kelvane::charToKey(c));
            input.typeText(std::string(1, c));
            handle(box, box.bounds.center());
            release(Kelvane::charToKey(c));
            frame();
            handle(box, box.bounds.center());
        }
    }
    glm::vec2 rowCentre(const SelectBox& box, int row) const
    {
        const float left = box.bounds.x() + box.listScroll.bounds.width;
        return {(left + box.bounds.corners[3].x) / 2.0f,
                box.bounds.y() - (row + 1) * box.rowPitch + box.rowHeight / 2.0f};
    }
    std::vector<Kelvane::QueuedQuad> rowQuads() const
    {
        std::vector<Kelvane::QueuedQuad> rows;
        for (const auto& q : quadsOf(150))
            if (std::fabs(q.depth - 81.98f) < 1e-3f)
                rows.push_back(q);
        return rows;
    }

    std::vector<int> picks;
    OptionMap lastKeys;
};

} // namespace

TEST_F(SelectBoxTest, FilteringListsMatchesIgnoringCaseAndStopsAtAnExactLabel)
{
    struct Case
    {
        const char* name;
        std::string filter;
        std::vector<int> listed;
        int selected;
    };
    const Case cases[] = {
        {"case differs from Iron, so both irons are listed", "iron", {1, 2}, -1},
        {"an exact label selects and lists nothing", "Iron", {}, 1},
        {"an empty text lists every non-empty label", "", {1, 2, 3}, -1},
        {"no match", "gold", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionMap options = metals;
        options[4] = ""; // an empty label is never listed nor chosen by an empty text
        SelectBox box = make(options);
        box.filterText = c.filter;
        box.filterOptions();
        std::vector<int> listed;
        for (const auto& [id, label] : box.listedOptions)
            listed.push_back(id);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(box.selectedId, c.selected);
    }
}

TEST_F(SelectBoxTest, TypingFiltersAndErasingTheTextReportsTheClearOnce)
{
    SelectBox box = make(metals);
    open(box);
    EXPECT_TRUE(box.focused);
    EXPECT_TRUE(input.keyboardCaptured);
    type(box, "co");
    EXPECT_EQ(box.text, "co");
    EXPECT_EQ(box.listedOptions, (OptionMap{{3, "Copper"}}));
    EXPECT_TRUE(picks.empty());

    key(box, SDLK_BACKSPACE);
    key(box, SDLK_BACKSPACE);
    EXPECT_EQ(box.text, "");
    EXPECT_EQ(picks, std::vector<int>{-1});
    EXPECT_EQ(box.listedOptions.size(), 3u);
    EXPECT_TRUE(box.focused);
}

TEST_F(SelectBoxTest, ListHeightAndScrollingFollowTheNumberOfOptions)
{
    SelectBox few = make(metals);
    open(few);
    EXPECT_EQ(rowQuads().size(), 3u);
    EXPECT_TRUE(quadsOf(171).empty()); // no scroll bar
    frame();
    input.scrollWheel(-1);
    handle(few, rowCentre(few, 0));
    EXPECT_EQ(few.listScroll.getOffset(), 0.0f);
    EXPECT_EQ(few.highlighted, 0);

    input = Kelvane::InputManager(); // the first box still holds the keyboard
    SelectBox many = make(numbered(25));
    open(many);
    EXPECT_EQ(rowQuads().size(), 10u);
    EXPECT_EQ(quadsOf(171).size(), 1u);
    EXPECT_EQ(many.listScroll.range, 15 * many.rowPitch);
    // One notch down moves 10 pixels, which hides one whole row.
    frame();
    input.scrollWheel(-1);
    handle(many, rowCentre(many, 0));
    EXPECT_EQ(many.listScroll.getOffset(), 10.0f);
    EXPECT_EQ(many.highlighted, 1);
}

TEST_F(SelectBoxTest, OpensAboveItselfNearTheBottomOfTheWindow)
{
    SelectBox box = make(metals, Rect(10, 50, 200, 30));
    open(box);
    const auto rows = rowQuads();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& q : rows)
        EXPECT_GE(q.destination.y(), box.bounds.corners[0].y - 0.5f);
}

TEST_F(SelectBoxTest, SelectingByIdOrKey)
{
    SelectBox box = make(OptionMap());
    box.setKeyedOptions({{"iron", "Iron"}, {"copper", "Copper"}});
    EXPECT_EQ(box.optionKeys, (OptionMap{{0, "copper"}, {1, "iron"}}));

    box.selectByKey("iron");
    EXPECT_EQ(box.selectedId, 1);
    EXPECT_EQ(box.text, "Iron");
    EXPECT_EQ(box.selectedKey(), "iron");

    box.selectByKey("gold");
    EXPECT_EQ(box.selectedId, 1);

    // Clearing, or asking for an option that is not there, leaves nothing selected to be saved.
    for (int id : {7, -1}) {
        box.selectByKey("iron");
        box.selectById(id);
        EXPECT_EQ(box.text, "");
        EXPECT_EQ(box.selectedId, -1);
        EXPECT_EQ(box.selectedKey(), "");
    }
    box.selectByKey("copper");
    box.selectByKey("");
    EXPECT_EQ(box.selectedId, -1);
}

// A list given again, the same or changed, shows what it holds now, unfiltered and, while filtering,
// with nothing chosen, whatever was typed and chosen from the list before.
TEST_F(SelectBoxTest, AKeyedListGivenAgainIsShownAsGiven)
{
    const std::map<std::string, std::string> first{{"copper", "Copper"}, {"iron", "Iron"}};
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> again;
        OptionMap labels;
        OptionMap keys;
    };
    const Case cases[] = {
        {"the same list", first, {{0, "Copper"}, {1, "Iron"}}, {{0, "copper"}, {1, "iron"}}},
        {"a label changed", {{"copper", "Copper"}, {"iron", "Wrought iron"}}, {{0, "Copper"}, {1, "Wrought iron"}},
         {{0, "copper"}, {1, "iron"}}},
        {"a key changed", {{"copper", "Copper"}, {"tin", "Iron"}}, {{0, "Copper"}, {1, "Iron"}},
         {{0, "copper"}, {1, "tin"}}},
        {"an entry more", {{"copper", "Copper"}, {"gold", "Gold"}, {"iron", "Iron"}},
         {{0, "Copper"}, {1, "Gold"}, {2, "Iron"}}, {{0, "copper"}, {1, "gold"}, {2, "iron"}}},
    };
    for (const bool filtering : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (filtering ? ", filtering" : ""));
            SelectBox box = make(OptionMap());
            box.filtering = filtering;
            box.setKeyedOptions(first);
            box.selectByKey("iron");
            box.text = box.filterText = "Cop";
            box.filterOptions();
            box.setKeyedOptions(c.again);
            EXPECT_EQ(box.options, c.labels);
            EXPECT_EQ(box.optionKeys, c.keys);
            EXPECT_EQ(box.filterText, "");
            EXPECT_EQ(box.listedOptions, c.labels);
            // Unfiltered, the choice stays with its number.
            if (filtering)
                EXPECT_EQ(box.selectedKey(), "");
        }
}

TEST_F(SelectBoxTest, KeysMoveTheHighlightWithinTheList)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint32_t> keys;
        int highlighted;
    };
    const Case cases[] = {
        {"down to the first", {SDLK_DOWN}, 0},
        {"up on the first does nothing", {SDLK_DOWN, SDLK_UP}, 0},
        {"down moves one past the last", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, 3},
        {"tab wraps to the first", {SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input = Kelvane::InputManager();
        SelectBox box = make(metals);
        open(box);
        for (std::uint32_t code : c.keys)
            key(box, code);
        EXPECT_EQ(box.highlighted, c.highlighted);
        EXPECT_TRUE(box.focused);
    }

    // Enter past the last option chooses nothing and closes the list like any Enter in the box.
    input = Kelvane::InputManager();
    SelectBox box = make(metals);
    open(box);
    for (int i = 0; i < 4; ++i)
        key(box, SDLK_DOWN);
    key(box, SDLK_RETURN);
    EXPECT_TRUE(picks.empty());
    EXPECT_FALSE(box.focused);
    EXPECT_FALSE(input.keyboardCaptured);
}

TEST_F(SelectBoxTest, EnterOrAClickOnARowChoosesTheOption)
{
    SelectBox box = make(metals);
    box.setKeyedOptions({{"iron", "Iron"}, {"copper", "Copper"}});
    open(box);
    key(box, SDLK_DOWN);
    EXPECT_EQ(box.highlightedKey(), "copper");
    key(box, SDLK_RETURN);
    EXPECT_EQ(picks, std::vector<int>{0});
    EXPECT_EQ(lastKeys, box.optionKeys);
    EXPECT_EQ(box.text, "Copper");
    EXPECT_FALSE(box.focused);
    EXPECT_FALSE(input.keyboardCaptured);
    EXPECT_FALSE(input.textEntryActive);

    SelectBox clicked = make(metals);
    open(clicked);
    press(leftButton);
    handle(clicked, rowCentre(clicked, 1));
    EXPECT_EQ(clicked.selectedId, 2);
    EXPECT_EQ(clicked.text, "Iron ore");
    EXPECT_FALSE(clicked.focused);
    EXPECT_FALSE(input.isKeyDown(leftButton, true)); // consumed
}

// A row takes a click wherever it is drawn; the scroll bar takes the left edge only while it is shown.
TEST_F(SelectBoxTest, AClickAnywhereOnADrawnRowChoosesIt)
{
    struct Case
    {
        const char* name;
        int options;
        float scrollWidth;
        float x;
        int chosen;
    };
    const Case cases[] = {
        {"the middle of a row", 3, 8.0f, 110.0f, 1},
        {"near the left edge, no bar shown", 3, 8.0f, 13.0f, 1},
        {"a bar as wide as the box, not shown", 3, 200.0f, 110.0f, 1},
        {"on the bar of a long list", 25, 8.0f, 13.0f, -1},
        {"right of the bar of a long list", 25, 8.0f, 30.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input = Kelvane::InputManager();
        SelectBox box = make(numbered(c.options));
        box.filtering = false;
        Kelvane::Scroll bar(Rect(0, 0, c.scrollWidth, 100), true);
        box.setScroll(bar);
        open(box);
        const float rowMiddle = box.bounds.y() - 1.5f * box.rowPitch;
        click(box, {c.x, rowMiddle});
        EXPECT_EQ(box.selectedId, c.chosen);
    }
}

TEST_F(SelectBoxTest, ABoxThatDoesNotFilterShowsEveryOptionAgainAfterAChoice)
{
    SelectBox box = make(metals);
    box.filtering = false;
    open(box);
    key(box, SDLK_DOWN);
    key(box, SDLK_RETURN);
    EXPECT_EQ(box.selectedId, 1);

    open(box);
    EXPECT_TRUE(box.focused);
    EXPECT_EQ(box.highlighted, 0); // the text did not change, so the highlight stays on the choice
    key(box, SDLK_DOWN);
    key(box, SDLK_DOWN);
    EXPECT_EQ(box.highlighted, 2);
    EXPECT_EQ(rowQuads().size(), 3u);

    click(box, box.bounds.center()); // a click on the open box closes it
    EXPECT_FALSE(box.focused);
    EXPECT_FALSE(input.textEntryActive);
}

TEST_F(SelectBoxTest, ClosingTheListFromOutsideGivesTheKeyboardBack)
{
    SelectBox box = make(metals);
    open(box);
    ASSERT_TRUE(input.keyboardCaptured);
    box.selectById(3);
    EXPECT_FALSE(box.focused);
    EXPECT_FALSE(input.keyboardCaptured);
    EXPECT_FALSE(input.textEntryActive);
    press('x');
    EXPECT_TRUE(input.isKeyPressed('x')); // key bindings work again
}

TEST_F(SelectBoxTest, DeleteClearsTheOpenBoxAndKeepsItOpen)
{
    SelectBox box = make(metals);
    open(box);
    type(box, "iro");
    ASSERT_EQ(box.listedOptions.size(), 2u);
    key(box, SDLK_DELETE);
    EXPECT_EQ(box.text, "");
    EXPECT_EQ(picks, std::vector<int>{-1});
    EXPECT_TRUE(box.focused);
    EXPECT_TRUE(input.keyboardCaptured);
    EXPECT_EQ(box.listedOptions.size(), 3u);
}

TEST_F(SelectBoxTest, ClosedButtonStyleBoxCentresItsLabel)
{
    SelectBox box = make(metals);
    box.filtering = false;
    box.frameColor = Kelvane::Color(200, 230, 100, 255);
    box.selectById(3);
    draw(box);
    ASSERT_EQ(quadsOf(150).size(), 1u);
    EXPECT_EQ(quadsOf(150)[0].color, Kelvane::Color(200, 230, 100, 255));
    const auto glyphs = glyphQuads();
    ASSERT_EQ(glyphs.size(), 6u); // "Copper"
    const float left = glyphs.front().destination.x();
    const float right = glyphs.back().destination.corners[3].x;
    EXPECT_NEAR((left + right) / 2.0f, box.bounds.center().x, 2.0f);
    EXPECT_NEAR(glyphs.front().depth, 1.91f, 1e-4f);

    box.focused = true;
    draw(box);
    EXPECT_EQ(quadsOf(150)[0].color, Kelvane::Color(235, 255, 135, 255));
}
