/*
 * Draws the equipment tab through a test renderer and checks which slots show, how far the
 * backpack scrolls, whether texts fit their boxes and what an empty custom slot's tooltip says.
 * The tests change the player's equipment or the shared entity templates, draw, and then read
 * recorded quads, observed texts or the rectangles the screen keeps. Those rectangles come out of
 * the layout step, so a test that aims the pointer or replaces a rectangle has to draw first. Some
 * settings live in process-wide singletons and outlast a test unless they are put back.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/entities/EntityTemplates.h"
#include "data/skills/SkillDatabase.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/items/EquipmentSlotFigure.h"
#include "ui/items/ItemScreenTestSupport.h"

namespace {

class EquipmentPanels : public ItemScreenTest
{
  protected:
    // The disabled slots sit in the EntityTemplates singleton, not in this fixture, so without
    // this reset a later test would draw its player with slot 15 still missing. It runs before the
    // base class takes its own state down.
    void TearDown() override
    {
        EntityTemplates::instance().setDisabledSlots("player", {});
        ItemScreenTest::TearDown();
    }

  public:
    // One frame of the tab as the menu runs it, on the menu's content panel.
    void drawTab(EquipmentScreen& screen, glm::vec2 window, Kelvane::Renderer& target)
    {
        // The margins grow with the scale and are rounded down. At scale 2 a 1280 by 720 window
        // gives a content rectangle at (8, 8) that is 1266 wide (1280 - 14) and 670 high (720 -
        // 50).
        const float s = settings.getUiScale();
        screen.update(17.0f);
        screen.layout(Kelvane::Rect(std::floor(4.0f * s), std::floor(4.0f * s), window.x - std::floor(7.0f * s),
                                    window.y - std::floor(25.0f * s)),
                      target, s);
        screen.drawUI(target);
    }
    // Starts a renderer frame for the current resolution and draws the fixture's own screen into
    // it. It is public, like the screen, because the local Frame class further down is not derived
    // from this fixture and calls it from outside.
    void drawTab()
    {
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, settings.resolutionSize().x,
                                                      settings.resolutionSize().y));
        drawTab(screen, settings.resolutionSize(), renderer);
    }
    // The slot table takes this count as the number of slots on show. That works because its cases
    // equip nothing, so a visible slot still has its empty picture.
    std::size_t emptySlotPictures() const { return quadsIn(hudSheet(12), 20.7f, 20.7f).size(); }

    EquipmentScreen screen{manager};
};

TEST_F(EquipmentPanels, TheSlotsShownFollowTheDefinitionAndTheGrantedHands)
{
    struct SlotCase
    {
        const char* name;
        std::vector<int> disabled;
        std::map<int, std::string> granted;
        // Sixteen body slots and the bag make 17. Disabling slot 15 takes one away, and an entry
        // in `granted` adds one, so two granted hands give 19.
        std::size_t shown;
    };
    // Body slots 0-15 and the bag; the extra hands only while a passive grants them.
    const SlotCase cases[] = {
        {"a plain body", {}, {}, 17},
        {"no boots", {15}, {}, 16},
        {"one extra hand", {}, {{17, "second_arm"}}, 18},
        {"two extra hands", {}, {{16, "third_arm"}, {17, "second_arm"}}, 19},
    };
    // Both settings are replaced whole on each pass, so a case inherits neither disabled slots nor
    // extra hands from the one before.
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntityTemplates::instance().setDisabledSlots("player", c.disabled);
        playerEquipment().extraWeaponSlots = c.granted;
        drawTab();
        EXPECT_EQ(emptySlotPictures(), c.shown);
    }

    // A disabled slot takes no click either: a helmet dragged onto the boots' place stays carried.
    EntityTemplates::instance().setDisabledSlots("player", {15});
    playerEquipment().extraWeaponSlots.clear();
    const int boots = addItem("boots", 9, 6);
    playerEquipment().backpack[0] = static_cast<std::uint32_t>(boots);
    ItemScreenInput driver(manager, renderer, settings.resolutionSize());
    // Adapter that lets the input driver run the tab like a system of the game: input goes to the
    // fixture's screen, and drawing goes through drawTab. The renderer passed in is ignored
    // because drawTab uses the fixture's own.
    class Frame : public System
    {
      public:
        Frame(Manager& manager, EquipmentPanels& test) : System(manager), test(test) {}
        void input() override { test.screen.input(); }
        void drawUI(Kelvane::Renderer&) override { test.drawTab(); }
        EquipmentPanels& test;
    } frame(manager, *this);
    driver.run(frame);
    driver.frame();
    // The drag starts at backpack entry 0, where the item was just put, and ends where slot 15
    // would be. An empty equip queue afterwards shows that the drop asked for nothing.
    driver.drag(inventoryCellRect(screen.cellSize, 0, screen.backpackPanelRect).center(),
                equipmentSlotRect(screen.equipmentPanelRect, 15, screen.cellSize).center());
    EXPECT_TRUE(playerEquipment().equipQueue.empty());
}

// Checks the scroll range against a row count worked out by hand, with a content rectangle of
// known size in place of the one from the layout.
TEST_F(EquipmentPanels, TheBackpackScrollsOverEveryRowTheLastOneIncluded)
{
    drawTab();
    const float s = settings.getUiScale();
    const glm::vec2 cell = screen.cellSize;
    // One row's step: a cell and the gap of 4 scaled units that goes with it.
    const float pitch = 4.0f * s + cell.y;
    // A content rectangle six cells wide and two rows high.
    const float width = 10.0f * s + 6.5f * (4.0f * s + cell.x);
    const float height = 2.0f * pitch;
    // Has to come after drawTab, whose layout would set its own rectangle. The loop then calls
    // drawBackpack directly, so no further layout replaces this one. The half cell in the width is
    // slack that keeps rounding from costing the sixth column.
    screen.backpackContentRect = Kelvane::Rect(screen.backpackPanelRect.x(), screen.backpackPanelRect.y(), width, height);

    struct RowCase
    {
        std::size_t entries;
        int rows;
    };
    // The expected rows are entries / 6 rounded down, plus one. So 41 entries give 6 + 1 = 7,
    // while 42 fill seven rows exactly and still count as 8. That extra row is part of the
    // expected range.
    for (const RowCase& c : {RowCase{42, 8}, RowCase{41, 7}, RowCase{36, 7}, RowCase{5, 1}}) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries");
        playerEquipment().backpack.assign(c.entries, 0);
        screen.drawBackpack(renderer);
        // With 42 entries the range is 8 pitches + 20 scaled units - 2 pitches. With 5 entries the
        // one row fits the two-row height, and the maximum keeps the range from going below zero.
        const float expected = std::max(0.0f, static_cast<float>(c.rows) * pitch + 20.0f * s - height);
        EXPECT_FLOAT_EQ(screen.backpackScroll.range, expected);
    }
}

TEST_F(EquipmentPanels, AFullBackpackAndALongNameStayInsideTheirBoxesAtEveryResolution)
{
    const std::string longName(80, 'W');
    // Fills the whole backpack with counts of growing width: 1, 38, 75 and so on in steps of 37.
    // Entry 0 carries the 80-letter name.
    for (std::size_t k = 0; k < playerEquipment().backpack.size(); ++k)
        playerEquipment().backpack[k] =
            static_cast<std::uint32_t>(addItem(k == 0 ? longName : "bread", 16, 2, 1 + static_cast<int>(k) * 37));
    playerEquipment().slots[0] = static_cast<std::uint32_t>(addItem("helmet", 1, 0));
    playerEquipment().gold = 123456789;

    std::vector<Kelvane::Rect> boxes;
    expectTextsInBoxesAtEveryResolution(
        [&](Kelvane::Renderer& target, glm::vec2 window) {
            // A new screen for each drawing, so no scroll position, selection or layout from the
            // previous resolution affects the result.
            EquipmentScreen fresh(manager);
            drawTab(fresh, window, target);
            const float s = settings.getUiScale();
            // The boxes depend on the window size, so the drawing callback rebuilds them and the
            // second callback only hands them back. The vector lives outside both lambdas for that
            // reason.
            boxes.clear();
            // Titles stand above their panels, the counts in their cells, the values in their boxes.
            // The statistics panel's cells are checked with its own values.
            for (const Kelvane::Rect& panel : {fresh.statsPanelRect, fresh.equipmentPanelRect, fresh.backpackPanelRect})
                boxes.emplace_back(panel.x(), panel.y(), panel.width, fresh.contentRect.y() + fresh.contentRect.height - panel.y());
            boxes.emplace_back(fresh.backpackPanelRect.x(), std::floor(fresh.backpackPanelRect.y() - 20.0f * s),
                               fresh.backpackPanelRect.width, std::floor(18.0f * s));
        },
        [&](glm::vec2) { return boxes; });
}

// The tooltip is drawn on its own with a local Equipment, so neither the tab nor the player's
// slots take part.
TEST_F(EquipmentPanels, AnEmptyCustomSlotNamesTheWeaponTypesItsPassiveTakes)
{
    messages.messages[158] = Kelvane::TextLabel("Needs one of: ", Kelvane::Color(200, 200, 200, 255), 0);
    messages.weaponTypes[3] = "Axe";
    messages.weaponTypes[1] = "Sword [of] {}";
    Passive picky;
    picky.id = "panels_picky";
    // Given as 3 then 1, yet the expected text names type 1 first: the list follows the type
    // numbers. The name of type 1 also holds markup characters. Its opening bracket must come out
    // doubled and its braces untouched.
    picky.restrictWeaponTypes = {3, 1};
    Passive any;
    any.id = "panels_any";
    SkillDatabase::instance().setPassive(picky);
    SkillDatabase::instance().setPassive(any);
    Equipment equipment;
    equipment.extraWeaponSlots = {{16, "panels_picky"}, {17, "panels_any"}};

    struct SlotCase
    {
        int slot;
        const char* shown; // nullptr: no tooltip
    };
    // Slot 16 has a passive with a restriction, slot 17 has one without, and slot 19 has been
    // granted by nothing. The last two must draw no text at all.
    for (const SlotCase& c : {SlotCase{16, "Needs one of: Sword [[of] {}, Axe"}, SlotCase{17, nullptr},
                              SlotCase{19, nullptr}}) {
        SCOPED_TRACE(c.slot);
        std::vector<std::string> texts;
        Kelvane::Renderer::observeTexts([&](const std::string& text, const Kelvane::Rect&) { texts.push_back(text); });
        drawCustomSlotTooltip(renderer, equipment, c.slot, Kelvane::Rect(300.0f, 300.0f, 64.0f, 64.0f));
        // The observer is static and its lambda refers to the local `texts`. It must be removed
        // before that vector goes out of scope, or a later draw would write into a dead object.
        Kelvane::Renderer::observeTexts(nullptr);
        if (c.shown == nullptr)
            EXPECT_TRUE(texts.empty());
        else
            EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(c.shown)), texts.end())
                << (texts.empty() ? "nothing" : texts.front());
    }
}

} // namespace
