/*
 * Checks the row of key caps that the equipment tab shows for the selected item: which actions it
 * lists, what a click on a cap sets off, and whether the longest row fits. The fixture names each
 * action "act" and its number, adds two production actions and puts an observer on drawn texts, so
 * a test reads the row as the player sees it. A clicked cap marks its action, and a later input
 * pass carries it out as if the key had been pressed, which is why the tests count frames. The
 * last test covers the choice of cap picture by itself.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "components/Actor.h"
#include "components/Container.h"
#include "components/Durability.h"
#include "components/Consumer.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/Producer.h"
#include "components/Usable.h"
#include "core/drawing/KeyCap.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/EquipmentTabSupport.h"

namespace {

// The production action that shares the fill key, as the core mod's drawing of water does.
constexpr const char* kRowDrawAction = "row_draw_water";

// Items are made with just the components their row depends on, then worn or carried and selected.
// Marks, the text observer and the production actions are shared by the whole program, so TearDown
// resets all three.
class EquipmentActionRow : public EquipmentTabTest
{
  protected:
    void SetUp() override
    {
        EquipmentTabTest::SetUp();
        // The common beginning "act " is what rowCaptions picks the row's labels out by, among all
        // the other texts of the tab.
        for (int type : {1, 2, 11, 12, 14, 18, 20, 21, 22, 23, 24, 25, 27})
            messages.actionTypes[type] = {"act " + std::to_string(type), ""};
        messages.messages[573] = Kelvane::TextLabel("You cannot act.", Kelvane::Color(9, 9, 9, 255), 0);
        messages.messages[585] = Kelvane::TextLabel("Hold {} to repeat.", Kelvane::Color(9, 9, 9, 255), 0);
        // Being craftable is what gives the sword "act 18"; the torch and the bread have no such
        // definition, and their rows lack it.
        EntityDatabase::instance().putDefinition({{"id", "row_sword"}, {"name", "Sword"}, {"craftable", {{"time", 5}}}});
        ProductionAction drawing;
        drawing.id = kRowDrawAction;
        drawing.name = "act draw";
        drawing.equipment = true;
        drawing.actionKey = SDLK_f;
        // Mending is offered for an item with wear to repair: the sword at 2 of 10 gets it, and
        // the same sword without a Durability does not.
        ProductionAction mending;
        mending.id = "row_mend";
        mending.name = "act mend";
        mending.equipment = true;
        mending.durability = 5;
        mending.actionKey = SDLK_r;
        CharacterDatabase::instance().productionActions = {drawing, mending};
        // Ties the drawing action to this one item. The waterskin is a container too, but without
        // this entry and a Producer it gets no "act draw".
        EntityTemplates::instance().setProductTable("row_well_bucket", ProductTable{{kRowDrawAction, {}}});
    }
    void TearDown() override
    {
        CharacterDatabase::instance().productionActions = savedActions;
        KeyBindings::instance().clearMarks();
        Kelvane::Renderer::observeTexts(nullptr);
        EquipmentTabTest::TearDown();
    }

    // The captions of the row and where they stand, as the next frame draws them.
    std::vector<std::pair<std::string, Kelvane::Rect>> rowCaptions()
    {
        std::vector<std::pair<std::string, Kelvane::Rect>> captions;
        // The observer holds a reference to the local list, so it has to be taken off again before
        // this method returns. Captions arrive in the order they are drawn, which is the order the
        // tests compare.
        Kelvane::Renderer::observeTexts([&](const std::string& text, const Kelvane::Rect& area) {
            if (text.rfind("act ", 0) == 0 || text.rfind("Hold ", 0) == 0 || text == "You cannot act.")
                captions.emplace_back(text, area);
        });
        driver().frame();
        Kelvane::Renderer::observeTexts(nullptr);
        return captions;
    }
    std::vector<std::string> rowLabels()
    {
        std::vector<std::string> labels;
        for (const auto& [text, area] : rowCaptions())
            labels.push_back(text);
        return labels;
    }
    // The middle of the cap in front of a label.
    glm::vec2 capOf(const std::string& label)
    {
        // Repeats the row's own geometry. The cap's side is 16 times a whole number, so a scale of
        // 1 gives 16 and a scale of 2 gives ceil(1.33) = 2 and thus 32. At scale 1 the cap starts
        // 18 pixels left of its label, which puts the middle 10 pixels left of it. If the row's
        // layout changes, this has to change with it.
        const float s = settings.getUiScale();
        const float c = std::floor(16.0f * std::ceil(s / 1.5f));
        // Finding the label draws a frame, so each call also lets the tab run one input pass.
        for (const auto& [text, area] : rowCaptions())
            if (text == label)
                return {area.x() - std::floor(2.0f * s + c) + c / 2.0f,
                        std::floor(screen.contentRect.y() + 0.04f * screen.contentRect.height) + c / 2.0f};
        // The test fails here, and the point returned lies outside the window so that a following
        // click hits nothing.
        ADD_FAILURE() << "no cap for " << label;
        return {-100.0f, -100.0f};
    }
    int sword()
    {
        const int item = addItem("row_sword", 13, 3);
        return item;
    }
    int torch(bool lit)
    {
        const int item = addItem("row_torch", ItemHelper::kToolType, 5);
        LightSource light;
        light.lit = lit;
        manager.addComponent(item, light);
        return item;
    }
    int bucket()
    {
        const int item = addItem("row_well_bucket", 17, 6);
        manager.addComponent(item, Container{});
        manager.addComponent(item, Producer{});
        return item;
    }
    Actor& actor() { return manager.getComponent<Actor>(player); }

    // Initialised when the fixture is constructed, which is before SetUp replaces the list.
    const std::vector<ProductionAction> savedActions = CharacterDatabase::instance().productionActions;
};

TEST_F(EquipmentActionRow, TheRowListsWhatTheSelectedItemOffersInItsOrder)
{
    struct RowCase
    {
        const char* name;
        std::function<int()> make;
        // A worn slot, or 20 + a backpack entry.
        int place;
        std::vector<std::string> labels;
    };
    // The same item gives different rows by where it is: a carried one offers "act 11", a held one
    // "act 12" in its place, and a torch offers its light only while held. The waterskin shows no
    // "act 2" because the player is not a Consumer yet.
    std::vector<RowCase> cases = {
        {"a carried sword", [this] { return sword(); }, 22,
         {"act 11", "act 14", "act 18", "Hold Left Alt to repeat."}},
        {"a held sword", [this] { return sword(); }, 8, {"act 12", "act 14", "act 18", "Hold Left Alt to repeat."}},
        {"a carried waterskin",
         [this] {
             const int skin = addItem("row_skin", 17, 4);
             manager.addComponent(skin, Container{});
             manager.addComponent(skin, LiquidSource(1, 3));
             return skin;
         },
         21, {"act 14", "act 20", "act 27", "act 25"}},
        {"a carried torch has no light", [this] { return torch(false); }, 20, {"act 11", "act 14"}},
        {"a held dark torch", [this] { return torch(false); }, 7, {"act 12", "act 14", "act 22"}},
        {"a held lit torch", [this] { return torch(true); }, 7, {"act 12", "act 14", "act 23"}},
        {"a bucket that draws water", [this] { return bucket(); }, 20,
         {"act 14", "act 20", "act 27", "act 25", "act draw", "Hold Left Alt to repeat."}},
        {"a split stack of bread", [this] { return addItem("row_bread", 16, 2, 3); }, 23, {"act 14", "act 24"}},
        {"a worn sword is mended, without the hold hint",
         [this] {
             const int item = sword();
             Durability wear;
             wear.current = 2;
             wear.maximum = 10;
             manager.addComponent(item, wear);
             return item;
         },
         8, {"act 12", "act 14", "act 18", "Hold Left Alt to repeat.", "act mend"}},
        {"a book", [this] {
             const int book = addItem("row_book", 18, 7);
             manager.addComponent(book, Usable("", "row_recipe", ""));
             return book;
         },
         20, {"act 14", "act 21"}},
    };
    // A drinker sees a drink in a flask, but not in water spilled over the map.
    const auto flask = [this](bool spilled) {
        // The two liquids differ only in the open flag. The Consumer given to the player here
        // stays on for any later case, so these cases come last and it is removed after the loop.
        const int item = addItem("row_flask", 17, 4);
        LiquidSource water(1, 3);
        water.open = spilled;
        manager.addComponent(item, water);
        if (!manager.has<Consumer>(player))
            manager.addComponent(player, Consumer{});
        return item;
    };
    cases.push_back({"a flask of water", [&] { return flask(false); }, 20, {"act 14", "act 2"}});
    cases.push_back({"spilled water", [&] { return flask(true); }, 20, {"act 14"}});
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty equipment for each case, so that no item of an earlier one is still worn or
        // carried.
        playerEquipment() = Equipment{};
        const int item = c.make();
        if (c.place < 20)
            wear(c.place, item);
        else
            carry(c.place - 20, item);
        // The screen counts its selection the same way as the case's place: worn slots below 20,
        // backpack entries from 20 on.
        screen.selection = c.place;
        EXPECT_EQ(rowLabels(), c.labels);
    }
    manager.removeComponent(player, Kelvane::componentTypeId<Consumer>);

    // A companion's item offers only to be worn or taken off, and nothing is shown without a selection.
    const int companion = manager.createEntity();
    manager.addComponent(companion, Equipment{});
    const int carried = sword();
    manager.getComponent<Equipment>(companion).backpack[0] = static_cast<std::uint32_t>(carried);
    // The same sword in the player's own pack would also offer "act 14" and "act 18"; in a
    // companion's pack both are left out.
    screen.shownEntity = companion;
    driver().frame();
    screen.selection = 20;
    EXPECT_EQ(rowLabels(), (std::vector<std::string>{"act 11"}));
    screen.selection = -1;
    EXPECT_TRUE(rowLabels().empty());

    // A player who cannot act sees why instead of the caps.
    screen.shownEntity = player;
    playerEquipment() = Equipment{};
    carry(0, sword());
    driver().frame();
    screen.selection = 20;
    // Without an Actor the whole row gives way to message 573. A new Actor is added afterwards,
    // since the player needs one to act.
    manager.removeComponent(player, Kelvane::componentTypeId<Actor>);
    EXPECT_EQ(rowLabels(), (std::vector<std::string>{"You cannot act."}));
    manager.addComponent(player, Actor{});
}

TEST_F(EquipmentActionRow, ACapClickPressesItsActionForTheNextInputPass)
{
    // The drop cap: the item is still carried in the frame of the click, queued in the next and dropped
    // by the item systems after that.
    const int bread = addItem("row_bread", 16, 2, 3);
    carry(1, bread);
    screen.selection = 21;
    driver().moveTo(capOf("act 14"));
    driver().press();
    driver().frame();
    EXPECT_EQ(inCell(1), static_cast<std::uint32_t>(bread));
    driver().release();
    driver().frame();
    EXPECT_EQ(playerEquipment().dropQueue, (ItemQueue{static_cast<std::uint32_t>(bread)}));
    driver().frame();
    EXPECT_EQ(inCell(1), 0u);
    // The selected cell is empty now, so the selection goes with the item.
    EXPECT_EQ(screen.selection, -1);
    EXPECT_TRUE(KeyBindings::instance().markedActions.empty()) << "the marks are spent on that pass";

    // The wear cap's key is also the eating key and a turning key: all are pressed, the first branch
    // that fits the sword acts, and no mark outlives the pass.
    const int blade = sword();
    carry(0, blade);
    driver().click(cellPoint(0));
    ASSERT_EQ(screen.selection, 20) << "a cell is chosen by a click after a cap's";
    driver().click(capOf("act 11"));
    driver().frame();
    EXPECT_EQ(inCell(0), 0u);
    // Any worn slot will do: the check is that the sword was put on, not where.
    EXPECT_NE(std::find(playerEquipment().slots.begin(), playerEquipment().slots.end(),
                        static_cast<std::uint32_t>(blade)),
              playerEquipment().slots.end());
    // Nothing was queued for the other actions that share the key, so the one press had a single
    // effect.
    EXPECT_TRUE(actor().actionQueue.empty());
    EXPECT_TRUE(KeyBindings::instance().markedActions.empty());

    // A carried torch is taken into the left hand by its wear cap, burning; the light cap puts it out
    // and lights it again.
    playerEquipment() = Equipment{};
    const int light = torch(false);
    carry(0, light);
    driver().click(cellPoint(0));
    ASSERT_EQ(screen.selection, 20);
    driver().click(capOf("act 11"));
    driver().frame();
    ASSERT_EQ(playerEquipment().slots[ItemHelper::kLeftHand], static_cast<std::uint32_t>(light));
    EXPECT_TRUE(manager.getComponent<LightSource>(light).lit);
    // Wearing moved the torch out of backpack entry 0, so the selection has to follow it to the
    // hand for the light caps to show. A lit torch offers "act 23" and a dark one "act 22", so
    // each click needs the state the one before it left.
    screen.selection = ItemHelper::kLeftHand;
    driver().click(capOf("act 23"));
    EXPECT_FALSE(manager.getComponent<LightSource>(light).lit);
    screen.selection = ItemHelper::kLeftHand;
    driver().click(capOf("act 22"));
    EXPECT_TRUE(manager.getComponent<LightSource>(light).lit);
}

TEST_F(EquipmentActionRow, AProductionCapPressesItsProductionNotTheActionsSharingItsKey)
{
    struct CapCase
    {
        const char* cap;
        const char* queued;
        const char* notQueued;
    };
    // Both caps stand for the same key, so pressing the key alone could not tell them apart. Each
    // case clicks one of them and checks that the other's action was not queued as well.
    for (const CapCase& c : {CapCase{"act draw", "Producing", "FillingLiquid"},
                             CapCase{"act 20", "FillingLiquid", "Producing"}}) {
        SCOPED_TRACE(c.cap);
        playerEquipment() = Equipment{};
        // Without this the first case's action could still be at the front of the queue when it is
        // checked after the loop.
        actor().actionQueue.clear();
        const int item = bucket();
        carry(0, item);
        screen.selection = 20;
        driver().click(capOf(c.cap));
        const auto named = [&](const char* name) {
            // The target is compared too, so an action queued for some other item does not count.
            return std::any_of(actor().actionQueue.begin(), actor().actionQueue.end(),
                               [&](const Action& action) { return action.name == name && action.target == item; });
        };
        EXPECT_TRUE(named(c.queued));
        EXPECT_FALSE(named(c.notQueued));
        // The clicked production is remembered only until it is used; if it stayed, a later press
        // of the key could be taken for it.
        EXPECT_TRUE(screen.pressedProductionAction.empty());
    }
    ASSERT_FALSE(actor().actionQueue.empty());
    EXPECT_EQ(actor().actionQueue.front().name, "FillingLiquid");
}

TEST_F(EquipmentActionRow, TheLongestRowStaysOnTheTabAtEveryResolution)
{
    // More than any core item offers, with the core mod's captions: a craftable, stacked container
    // held and lit that draws water.
    std::vector<ItemActionEntry> entries;
    // The entries are written by hand, since no single item in this file offers them all. Two of
    // them carry the repeat hint, which makes the row longer still.
    for (const char* label : {"Unwield", "Drop", "Drink", "Fill", "Empty", "Clean up", "Extinguish", "Salvage",
                              "Split", "Draw Water"}) {
        ItemActionEntry entry;
        entry.keyCode = SDLK_e;
        entry.label = label;
        entry.repeatHint = std::string(label) == "Salvage" || std::string(label) == "Draw Water";
        entries.push_back(entry);
    }
    // Left Alt has no picture of its own, as the KeyCap test below shows with -1, so the row also
    // has to fit a cap for such a key.
    entries[3].keyCode = SDLK_LALT;
    // Declared outside both callbacks: the first sets it while drawing at a resolution, and the
    // second returns it as the box for the texts of that drawing.
    Kelvane::Rect content;
    expectTextsInBoxesAtEveryResolution(
        [&](Kelvane::Renderer& target, glm::vec2 window) {
            const float s = settings.getUiScale();
            EquipmentScreen fresh(manager);
            // The area left to the tab inside its window. At scale 1 and 1920 x 1080 it starts at
            // (4, 4) and measures 1913 x 1055, so it ends at 1917 and 1059.
            content = Kelvane::Rect(std::floor(4.0f * s), std::floor(4.0f * s), window.x - std::floor(7.0f * s),
                                    window.y - std::floor(25.0f * s));
            fresh.layout(content, target, s);
            fresh.drawActionEntries(target, entries);
            // The caps are quads and not texts, so they are held against the same area here.
            for (const Kelvane::QueuedQuad& quad : target.queuedQuads())
                EXPECT_TRUE(layoutInside(quad.destination, content)) << layoutRectText(quad.destination);
        },
        [&](glm::vec2) { return std::vector<Kelvane::Rect>{content}; });
}

TEST(KeyCap, LettersAndMarksHaveTheirOwnCapsAndOtherKeysTheBlankOne)
{
    struct CapCase
    {
        std::uint32_t key;
        int tile;
    };
    // Tiles follow the rows of a US keyboard, 13 apart: the bottom row starts with z at 0, the
    // middle one with a at 13 and the upper one with q at 26. The key f is the fourth of its row,
    // so 13 + 3 = 16. Digits, keypad keys, Left Alt and 0 give -1, which stands for the blank cap.
    for (const CapCase& c : {CapCase{SDLK_z, 0}, CapCase{SDLK_SLASH, 9}, CapCase{SDLK_a, 13}, CapCase{SDLK_f, 16},
                             CapCase{SDLK_QUOTE, 23}, CapCase{SDLK_q, 26}, CapCase{SDLK_RIGHTBRACKET, 37},
                             CapCase{SDLK_LALT, -1}, CapCase{SDLK_1, -1}, CapCase{SDLK_KP_8, -1}, CapCase{0, -1}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(keyCapTile(c.key), c.tile);
    }
}

} // namespace
