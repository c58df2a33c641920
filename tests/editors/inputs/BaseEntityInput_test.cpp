/*
 * Checks what the entity panels have in common: the sizes and row placement scaled with the
 * interface, the passing of focus by Tab, and the way values travel from a definition into a box
 * and back. Sizes are taken when a panel is built, so the tests set the scale before they
 * construct one. The saving tests load a definition, edit the box or leave it alone, and then save
 * onto a copy, which shows whether the stored value or the typed one wins. Single-value panels
 * stand for the rest, their dotted key naming the place of the value in the definition.
 */
#include "editors/EditorTestSupport.h"

#include <cmath>
#include <memory>

#include "Kelvane/text/TextLabel.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"
#include "editors/inputs/SingleValueInputs.h"

namespace {

// Expected pixel sizes at one interface scale. Fractions are cut off, not rounded: a checkbox of 7
// units is 14 at scale 2 and 17 at scale 2.5, where the product is 17.5.
struct TemplateSizes
{
    float scale;
    float wide, narrow, medium, check, height, corner, column, step, scrollWidth, scrollHeight;
};

class PanelLayout : public EditorTest
{
  protected:
    // Measures with the fixture's renderer, the one handed to the row layout, so the expected
    // columns hold whatever the font's widths are.
    float labelWidthOf(const std::string& text)
    {
        return renderer.measureText(Kelvane::TextLabel(text, editorTextColor, 0)).x;
    }
};

TEST_F(PanelLayout, TemplatesFollowTheInterfaceScale)
{
    const TemplateSizes table[] = {
        {2.0f, 140, 40, 60, 14, 20, 4, 240, 26, 12, 66},
        {2.5f, 175, 50, 75, 17, 25, 5, 300, 32, 15, 82},
    };
    for (const TemplateSizes& row : table) {
        SCOPED_TRACE(row.scale);
        // Has to come before the panel is constructed, as nothing afterwards tells the panel to
        // compute its sizes again.
        useScale(row.scale);
        BaseEntityInput panel;
        EXPECT_TRUE(rectNear(panel.wideBoxRect, row.corner, row.corner, row.wide, row.height));
        EXPECT_TRUE(rectNear(panel.narrowBoxRect, row.corner, row.corner, row.narrow, row.height));
        EXPECT_TRUE(rectNear(panel.mediumBoxRect, row.corner, row.corner, row.medium, row.height));
        EXPECT_TRUE(rectNear(panel.checkboxRect, row.corner, row.corner, row.check, row.check));
        EXPECT_EQ(panel.columnOffset, row.column);
        EXPECT_EQ(panel.rowStep, row.step);
        EXPECT_EQ(panel.listScroll.bounds.width, row.scrollWidth);
        EXPECT_EQ(panel.listScroll.bounds.height, row.scrollHeight);
        // The label width stays in unscaled units, 50 at both scales; the row layout multiplies it
        // by the scale.
        EXPECT_EQ(panel.labelWidth, 50.0f);
    }
}

// A label column is at least 50 units wide and grows with a longer label, so the box never starts
// on top of its text. At scale 2, a label that fits in 100 pixels with its 14 of margin puts the
// box at 30 + 100 = 130; a wider one pushes it further right.
TEST_F(PanelLayout, RowsPlaceTheirWidgetsAfterTheLabelColumn)
{
    for (float scale : {2.0f, 2.5f}) {
        SCOPED_TRACE(scale);
        useScale(scale);
        BaseEntityInput base;
        Kelvane::InputBox box = makeTextBox(base.wideBoxRect, lineLengthLimit);
        const std::string longLabel = "A label far wider than the column";
        for (const std::string& label : {std::string("Hp"), longLabel}) {
            SCOPED_TRACE(label);
            // The pen marks the top of the row, and y grows upwards: a box 20 high placed from 500
            // has its bottom at 480, where the next row begins. The x stays put so that the rows
            // line up.
            glm::vec2 pen{30.0f, 500.0f};
            const Kelvane::Rect placed = layoutInputRow(box, label, pen, renderer, 50.0f, 5.0f, {});
            const float column = std::floor(std::max(7.0f * scale + labelWidthOf(label), 50.0f * scale));
            EXPECT_EQ(placed.x(), 30.0f + column);
            EXPECT_EQ(placed.y() + placed.height, 500.0f);
            EXPECT_EQ(pen.y, placed.y()) << "the pen ends at the box's bottom";
            EXPECT_EQ(pen.x, 30.0f);
        }

        Kelvane::Checkbox check = makeCheckbox(base.checkboxRect);
        glm::vec2 pen{30.0f, 500.0f};
        const Kelvane::Rect placed = layoutCheckboxRow(check, "Swimming", pen, renderer, 50.0f, 5.0f, {});
        // A checkbox label has a margin of 17 units instead of 7, and the box sits one unit left
        // of the column's end. At scale 2 with the minimum column that is 30 + 100 - 2 = 128.
        const float column = std::floor(std::max(17.0f * scale + labelWidthOf("Swimming"), 50.0f * scale));
        EXPECT_EQ(placed.x(), std::floor(30.0f + column - scale));
        // The checkbox row takes one s more than its box.
        EXPECT_EQ(pen.y, std::floor(500.0f - placed.height - scale));
    }
}

TEST_F(PanelLayout, AnAreaOfNoWidthClipsToTheWindowLessItsMargins)
{
    for (float scale : {2.0f, 2.5f}) {
        useScale(scale);
        const glm::vec2 window = settings.resolutionSize();
        // The margins are 6 units at either side and 18 at the top, with none at the bottom. At
        // scale 2.5 the area starts at x 15 and is 30 narrower and 45 lower than the window.
        const Kelvane::Rect area = defaultEditorArea();
        EXPECT_TRUE(rectNear(area, std::floor(6 * scale), 0, std::floor(window.x - 12 * scale),
                             std::floor(window.y - 18 * scale)));
    }
}

class TabChain : public EditorTest
{
  protected:
    SingleStringValueInput first{"", "First"};
    SingleIntegerValueInput second{24, "fuel.time"};
    SingleFloatValueInput third{41, "moveable.speed"};
    // Points at the three panels above, which the fixture owns; the order here is the order Tab
    // follows.
    std::vector<BaseEntityInput*> panels{&first, &second, &third};

    void frameAll()
    {
        for (BaseEntityInput* panel : panels)
            runFrame(*panel);
    }
};

TEST_F(TabChain, TabWalksTheBoxesAndLeavesNoneFocusedAfterTheLast)
{
    tab(panels);
    EXPECT_FALSE(first.textBox.focused) << "Tab with no box focused does nothing";

    frameAll();
    clickOn(first, first.textBox);
    ASSERT_TRUE(first.textBox.focused);
    tab(panels);
    EXPECT_FALSE(first.textBox.focused);
    EXPECT_TRUE(second.box.focused);
    tab(panels);
    EXPECT_FALSE(second.box.focused);
    EXPECT_TRUE(third.box.focused);
    // Past the last box the focus is dropped rather than wrapped round, and the keyboard is
    // released with it. The further Tab below therefore finds no focused box and changes nothing.
    tab(panels);
    EXPECT_FALSE(third.box.focused);
    EXPECT_FALSE(input.keyboardCaptured);
    tab(panels);
    for (bool focused : {first.textBox.focused, second.box.focused, third.box.focused})
        EXPECT_FALSE(focused);
}

TEST_F(TabChain, ABoxFocusedByTabHoldsTheKeyboardAsAClickedOne)
{
    frameAll();
    clickOn(first, first.textBox);
    tab(panels);
    ASSERT_TRUE(second.box.focused);
    // The editor's own keys must not see what goes into the box.
    press('n');
    EXPECT_FALSE(input.isKeyPressed('n'));
    // Delete empties the box, and the frame after it lets the box handle the key before the digits
    // arrive; the text is then exactly what was typed.
    press(SDLK_DELETE);
    runFrame(second);
    typeText("42");
    runFrame(second);
    EXPECT_EQ(second.box.text, "42");
}

class PassThrough : public EditorTest
{
};

// One load, optional edit and save. The flag picks the integer or the decimal panel, and a dot in
// the key steps into an object: "fuel.time" is the member time of fuel, while "value" lies at the
// top level.
struct PassCase
{
    const char* name;
    bool integer;
    const char* key;
    const char* stored;
    const char* typed; // nullptr: left untouched
    const char* saved;
};

TEST_F(PassThrough, UntouchedValuesComeBackAsStoredAndEditedOnesAsTyped)
{
    // An untouched value keeps its stored form even where the box cannot show it, such as 2.9 in
    // an integer box. Two rows have no usable place for the value: a bare number under "moveable"
    // gives way to an object once 3 is typed, and a missing "fuel" is created with time 0 without
    // any edit.
    const PassCase table[] = {
        {"a fraction in an integer box", true, "fuel.time", R"({"fuel": {"time": 2.9}})", nullptr,
         R"({"fuel": {"time": 2.9}})"},
        {"the same box edited", true, "fuel.time", R"({"fuel": {"time": 2.9}})", "3", R"({"fuel": {"time": 3}})"},
        {"an integer speed", false, "moveable.speed", R"({"moveable": {"speed": 1}})", nullptr,
         R"({"moveable": {"speed": 1}})"},
        {"more decimals than the box shows", false, "moveable.speed", R"({"moveable": {"speed": 1.234}})", nullptr,
         R"({"moveable": {"speed": 1.234}})"},
        {"a decimal typed", false, "moveable.speed", R"({"moveable": {"speed": 1.234}})", "0.1",
         R"({"moveable": {"speed": 0.1}})"},
        {"keys the panel does not know", true, "fuel.time", R"({"fuel": {"time": 5, "note": "x"}, "other": [1]})",
         "7", R"({"fuel": {"time": 7, "note": "x"}, "other": [1]})"},
        {"a stored value of another shape", false, "moveable.speed", R"({"moveable": 2.5})", "3",
         R"({"moveable": {"speed": 3.0}})"},
        {"a missing component object", true, "fuel.time", R"({"name": "Log"})", nullptr,
         R"({"name": "Log", "fuel": {"time": 0}})"},
        {"a one-part key", true, "value", R"({"value": 12})", "-40", R"({"value": -40})"},
    };
    for (const PassCase& row : table) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<BaseEntityInput> panel;
        Kelvane::InputBox* box = nullptr;
        if (row.integer) {
            auto made = std::make_unique<SingleIntegerValueInput>(24, row.key);
            // The box is a member of the concrete panel and can't be reached through the base
            // pointer, so its address is taken before the move. It stays valid, because moving the
            // unique_ptr leaves the panel itself where it is.
            box = &made->box;
            panel = std::move(made);
        } else {
            auto made = std::make_unique<SingleFloatValueInput>(41, row.key);
            box = &made->box;
            panel = std::move(made);
        }
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        panel->loadDefinition(stored);
        if (row.typed) {
            clickOn(*panel, *box);
            press(SDLK_DELETE);
            runFrame(*panel);
            typeInto(*panel, row.typed);
        }
        // Saving starts from a copy of the stored definition, so keys the panel does not know,
        // like "note" and "other", are there to be kept.
        nlohmann::json saved = stored;
        panel->saveOnto(saved);
        EXPECT_TRUE(sameJson(saved, row.saved));
        // Comparing the text catches what comparing values lets through: 3 and 3.0 are equal as
        // JSON numbers but are written differently. It also shows a float widened to double, which
        // would turn 0.1 into 0.10000000149011612.
        EXPECT_EQ(saved.dump(), nlohmann::json::parse(row.saved).dump()) << "written as typed, not widened";
    }
}

TEST_F(PassThrough, APanelSwitchedOnAnewWritesItsWholeForm)
{
    SingleFloatValueInput speed(41, "moveable.speed");
    speed.loadDefinition(nlohmann::json::parse(R"({"moveable": {"speed": 1.5}})"));
    speed.resetPanel();
    nlohmann::json saved = nlohmann::json::parse(R"({"moveable": {"speed": 1.5, "old": true}})");
    speed.saveOnto(saved);
    EXPECT_TRUE(sameJson(saved, R"({"moveable": {"speed": 0.0}})"));
}

TEST_F(PassThrough, MissingKeysReadAsTheResetValueAndAreReported)
{
    SingleIntegerValueInput height(28, "height");
    SingleFloatValueInput restore(56, "resurrector.health_restore");
    const nlohmann::json stored = nlohmann::json::parse(R"({"name": "Stone"})");
    height.loadDefinition(stored);
    restore.loadDefinition(stored);
    EXPECT_EQ(height.box.text, "0");
    EXPECT_EQ(restore.box.text, "0.00");
    EXPECT_EQ(height.missingKeys(), std::vector<std::string>{"height"});
    EXPECT_EQ(restore.missingKeys(), std::vector<std::string>{"resurrector.health_restore"});
    // Loading again starts the list of missing keys afresh; a key reported for the earlier
    // definition must not linger once it is found.
    height.loadDefinition(nlohmann::json::parse(R"({"height": 3})"));
    EXPECT_TRUE(height.missingKeys().empty());
}

// A missing key is filled in, but a present one of the wrong kind throws: text for an integer, an
// array for a decimal, or a definition that is a bare number for the text row.
TEST_F(PassThrough, AValueOfTheWrongKindIsAReadError)
{
    SingleIntegerValueInput height(28, "height");
    SingleFloatValueInput speed(41, "moveable.speed");
    SingleStringValueInput row;
    EXPECT_THROW(height.loadDefinition(nlohmann::json::parse(R"({"height": "tall"})")), DataReadError);
    EXPECT_THROW(speed.loadDefinition(nlohmann::json::parse(R"({"moveable": {"speed": [1]}})")), DataReadError);
    EXPECT_THROW(row.loadDefinition(nlohmann::json(3)), DataReadError);
}

} // namespace
