/*
 * Loads, draws, edits and saves lists of repeated rows, using rows that hold one text each. The
 * interaction tests load a JSON array, draw the panel so that its buttons get their places, and
 * only then click or tab and read the rows back. A click aimed before a draw would find no button,
 * as new rows show. The last test turns from lists to the rows and sub-panels themselves and asks
 * for their component ids.
 */
#include "editors/EditorTestSupport.h"

#include <cmath>

#include "editors/inputs/ColorInput.h"
#include "editors/inputs/CraftingInputs.h"
#include "editors/inputs/DestructionInputs.h"
#include "editors/inputs/EntityConfigInputs.h"
#include "editors/inputs/EntryInputs.h"
#include "editors/inputs/EquipmentInputs.h"
#include "editors/inputs/InputList.h"
#include "editors/inputs/ProductionInputs.h"
#include "editors/inputs/SingleValueInputs.h"
#include "editors/inputs/WeaponInputs.h"

namespace {

using TextList = InputList<SingleStringValueInput>;

class ListPanel : public EditorTest
{
  protected:
    static std::vector<std::string> texts(const TextList& list)
    {
        std::vector<std::string> found;
        for (const SingleStringValueInput& row : list.rows)
            found.push_back(row.textBox.text);
        return found;
    }
};

TEST_F(ListPanel, AnEmptyListEndsItsPenBelowTheTitleAndSavesNull)
{
    // At scale 2 the pen must end at 603 - 28 = 575 and at 2.5 at 603 - 35 = 568; y shrinks on the
    // way down.
    for (float scale : {2.0f, 2.5f}) {
        SCOPED_TRACE(scale);
        useScale(scale);
        TextList list("Attack names");
        glm::vec2 pen{20.0f, 603.0f};
        list.draw(renderer, pen, 5.0f);
        EXPECT_EQ(pen.y, std::floor(603.0f - 14.0f * scale));
        EXPECT_EQ(pen.x, 20.0f);
        EXPECT_GT(list.addButtonRect.width, 0.0f) << "the add button is drawn beside the title";
    }
    // A new json value is null already, so the test starts from an array to prove that saving an
    // empty list writes the null.
    nlohmann::json place = nlohmann::json::array();
    TextList("Attack names").saveJson(place);
    EXPECT_TRUE(place.is_null());
}

TEST_F(ListPanel, EveryElementOfTheLoadedValueBecomesARow)
{
    struct Case
    {
        const char* value;
        std::vector<std::string> rows;
    };
    // A lone string gives one row. The object's rows come in key order, not file order, because
    // nlohmann::json sorts its members: "a" gives "First" although "b" is written before it.
    const Case table[] = {
        {"null", {}},
        {R"("Slash")", {"Slash"}},
        {R"(["Bite", "Claw"])", {"Bite", "Claw"}},
        {R"({"b": "Second", "a": "First"})", {"First", "Second"}},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.value);
        TextList list;
        // This row must be gone after the load; with null as the value, the expected rows are
        // empty.
        list.addRow();
        list.loadJson(nlohmann::json::parse(row.value));
        EXPECT_EQ(texts(list), row.rows);
        // The button vectors run parallel to the rows and must match them right after a load,
        // before a draw has placed a button.
        EXPECT_EQ(list.removeButtonRects.size(), row.rows.size());
        EXPECT_EQ(list.removeButtonHovered.size(), row.rows.size());
    }
}

TEST_F(ListPanel, RemovingTheMiddleRowKeepsTheOthersInOrder)
{
    TextList list("Names");
    list.loadJson(nlohmann::json::parse(R"(["a", "b", "c"])"));
    // Boxes fit their height to their text when first drawn.
    drawPanel(list);
    // This draw uses the heights the first one settled, so its rectangles can be compared with
    // those of a later draw.
    drawPanel(list);
    // A copy, since removing a row and drawing again change the list's own vector.
    const std::vector<Kelvane::Rect> before = list.removeButtonRects;
    clickAt(list, before[1].center());
    EXPECT_EQ(texts(list), (std::vector<std::string>{"a", "c"}));
    drawPanel(list);
    ASSERT_EQ(list.removeButtonRects.size(), 2u);
    // "c" has moved up to index 1, so its button stands where that of "b" stood.
    EXPECT_TRUE(rectNear(list.removeButtonRects[1], before[1].x(), before[1].y(), before[1].width, before[1].height))
        << "the buttons follow the rows at the next draw";
    nlohmann::json place;
    list.saveJson(place);
    EXPECT_TRUE(sameJson(place, R"(["a", "c"])"));
}

TEST_F(ListPanel, TheAddButtonTakesAClickWhileABoxHoldsTheKeyboard)
{
    TextList list("Names");
    list.loadJson(nlohmann::json::parse(R"(["a"])"));
    drawPanel(list);
    clickOn(list, list.rows[0].textBox);
    ASSERT_TRUE(list.rows[0].textBox.focused);
    ASSERT_TRUE(input.keyboardCaptured);
    // The click goes straight to the add button while the first row still has focus, so one press
    // must both end that focus and add a row.
    press(leftButton);
    list.handleInput(input, list.addButtonRect.center());
    releaseAll();
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[1].textBox.text, "");
    EXPECT_FALSE(list.rows[0].textBox.focused);
    EXPECT_EQ(list.removeButtonRects[1].width, 0.0f) << "a new row's remove button is placed by the next draw";
    drawPanel(list);
    EXPECT_GT(list.removeButtonRects[1].width, 0.0f);
}

TEST_F(ListPanel, TabRunsRowToRowAndLeavesTheListForTheNextPanel)
{
    TextList list("Names");
    SingleIntegerValueInput after(24, "fuel.time");
    list.loadJson(nlohmann::json::parse(R"(["a", "b"])"));
    runFrame(list);
    runFrame(after);
    clickOn(list, list.rows[0].textBox);
    // The chain gives the order in which Tab hands focus on: from the last row it must reach the
    // panel after the list.
    const std::vector<BaseEntityInput*> chain{&list, &after};
    tab(chain);
    EXPECT_FALSE(list.rows[0].textBox.focused);
    EXPECT_TRUE(list.rows[1].textBox.focused);
    tab(chain);
    EXPECT_FALSE(list.rows[1].textBox.focused);
    EXPECT_TRUE(after.box.focused);
}

// The editor finds a panel by its component id; a row or sub-panel must never be taken for one.
TEST_F(ListPanel, RowsAndSubPanelsAnswerNoComponent)
{
    const SingleStringValueInput text;
    const ColorInput color{"Color"};
    const CraftableResourceInput resource;
    const CraftableResourceTypeInput resourceType;
    const ToolInput tool;
    const ProductInput product;
    const DamageInput damage;
    const ChangeEntitiesInput changeEntities;
    const ChangeWeatherInput changeWeather;
    const TriggerWeatherInput triggerWeather;
    const TruePositionInput position;
    const EquipmentItemRow equipment(options);
    const EntityConfigInput spawn(options);
    const EntityConfigInputList spawns(options);
    // The element type is spelled out because pointers to different panel types would not deduce
    // to one list type.
    for (const BaseEntityInput* row : std::initializer_list<const BaseEntityInput*>{
             &text, &color, &resource, &resourceType, &tool, &product, &damage, &changeEntities, &changeWeather,
             &triggerWeather, &position, &equipment, &spawn, &spawns})
        EXPECT_EQ(row->componentTypeId(), 0) << typeid(*row).name();
}

} // namespace
