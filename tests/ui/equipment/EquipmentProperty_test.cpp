// Thousands of seeded steps of a player at the equipment tab: drags and clicks between cells and
// slots, right clicks, the equip, drop, split and salvage keys with their popups, items given to a
// portrait and attribute points committed, on a full backpack and a companion's. After every step and
// the item systems' update, each item is in one place, every unit is still somewhere (a drop lays it
// on a tile), gold is as it was, the loads are fresh, and the tab's cleaning finds nothing to hide;
// a commit neither makes nor loses a point. TOLVREN_PROPERTY_SEED repeats a failing run.

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "components/Actor.h"
#include "components/Armor.h"
#include "components/Craftable.h"
#include "components/LightSource.h"
#include "components/Party.h"
#include "components/Statistics.h"
#include "components/Weapon.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "systems/crafting/DestroyItem.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/Drop.h"
#include "systems/items/Equip.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/items/EquipmentSlotFigure.h"
#include "ui/items/ItemScreenTestSupport.h"

namespace {

// Each step picks one of the thirteen moves at random, so 10000 steps give each move about 770
// turns.
constexpr int kPropertySteps = 10000;

// The screen and the three item systems work on the same manager, so a step made through the
// screen's input is carried out by the systems' next update. The screen is laid out once in SetUp,
// and later steps read its panel rectangles to aim the pointer.
class EquipmentProperty : public ItemScreenTest
{
  protected:
    void SetUp() override
    {
        ItemScreenTest::SetUp();
        messages.messages[3] = Kelvane::TextLabel("No room.", Kelvane::Color(230, 190, 90, 255), 0);
        EntityDatabase& definitions = EntityDatabase::instance();
        // The two stackable definitions differ in their item type alone, 16 for the bread and 20
        // for the biscuit. fillTheWorld passes the same types and the same weight of 0.5 to its
        // stacks, so keep both places in step.
        for (const char* id : {"prop_biscuit", "prop_bread"})
            definitions.putDefinition({{"id", id},
                                       {"name", id},
                                       {"components", {"name", "position_2d", "item", "weight", "stackable"}},
                                       {"item", {{"image", 2}, {"type", std::string(id) == "prop_bread" ? 16 : 20}}},
                                       {"weight", 0.5}});
        definitions.putDefinition({{"id", "prop_crown"}, {"name", "Crown"}, {"craftable", {{"time", 5}}}});
        window = settings.resolutionSize();
        const float s = settings.getUiScale();
        // Must run before the first step, because somewhere() aims by the panel rectangles and the
        // cell size that the layout sets. At a scale of 2 in a 1920 x 1080 window the panel is
        // 1906 x 1030 at (8, 8), which leaves 6 pixels on the right and 42 at the top.
        screen.layout(Kelvane::Rect(std::floor(4.0f * s), std::floor(4.0f * s), window.x - std::floor(7.0f * s),
                                    window.y - std::floor(25.0f * s)),
                      renderer, s);
    }
    void TearDown() override
    {
        // KeyBindings is one instance for the whole process, so a mark left here would be seen by
        // the next test.
        KeyBindings::instance().clearMarks();
        ItemScreenTest::TearDown();
    }

    // The single ingredient is what tells two stacks of one definition apart: barley and rye
    // biscuits share everything else but their count.
    int stackOf(const std::string& definition, int itemType, int count, const std::string& ingredient)
    {
        const int stack = addItem(definition, itemType, 2, count, 0.5f);
        Craftable made;
        made.ingredients = {{ingredient, 1}};
        manager.addComponent(stack, made);
        return stack;
    }
    int weapon(const std::string& definition, int hands)
    {
        const int item = addItem(definition, 13, 1, 0, 2.0f);
        Weapon held;
        held.hands = hands;
        manager.addComponent(item, held);
        return item;
    }

    // 42 entries, the worn slots and a companion's pack: stacks of one material and of two, food that
    // stacks whatever it is made of, armour, a shield, weapons of one and two hands, a torch, crowns
    // to salvage.
    void fillTheWorld(std::mt19937_64& rng)
    {
        // This reference is last used before the companion's own Equipment is added further down.
        // Keep that order, since adding a component of the same type may move the ones already
        // stored.
        Equipment& mine = playerEquipment();
        mine.backpack.assign(42, 0u);
        std::vector<int> items;
        // Counts run from 1 to 9, so stacks of a single unit occur too.
        for (int k = 0; k < 6; ++k)
            items.push_back(stackOf("prop_biscuit", 20, 1 + static_cast<int>(rng() % 9), "barley"));
        for (int k = 0; k < 4; ++k)
            items.push_back(stackOf("prop_biscuit", 20, 1 + static_cast<int>(rng() % 9), "rye"));
        for (int k = 0; k < 4; ++k)
            items.push_back(stackOf("prop_bread", 16, 1 + static_cast<int>(rng() % 9), k % 2 == 0 ? "wheat" : "oat"));
        items.push_back(addItem("prop_helmet", 1, 0));
        const int shield = addItem("prop_shield", 14, 5);
        manager.addComponent(shield, Armor{});
        items.push_back(shield);
        items.push_back(weapon("prop_axe", 2));
        items.push_back(weapon("prop_dagger", 1));
        const int torch = weapon("prop_torch", 1);
        manager.addComponent(torch, LightSource{});
        items.push_back(torch);
        for (int k = 0; k < 4; ++k) {
            const int crown = addItem("prop_crown", 3, 4);
            // The crowns get the rarities 2, 3, 4 and 5, one each.
            manager.getComponent<Item>(crown).rarity = k + 2;
            items.push_back(crown);
        }
        // Spreads the 23 items over the 42 entries with gaps between them: item 0 goes to entry 0,
        // item 1 to 1, item 2 to 3 and item 22 to 40. The stride is above one, so no two items
        // land on the same entry, and 19 entries stay empty as targets for drops and splits.
        for (std::size_t k = 0; k < items.size(); ++k)
            mine.backpack[k * 42 / items.size()] = static_cast<std::uint32_t>(items[k]);
        mine.slots[0] = static_cast<std::uint32_t>(addItem("prop_helmet", 1, 0));
        mine.slots[8] = static_cast<std::uint32_t>(weapon("prop_sword", 1));

        companion = manager.createEntity();
        Equipment theirs;
        theirs.backpack.assign(12, 0u);
        theirs.backpack[0] = static_cast<std::uint32_t>(stackOf("prop_biscuit", 20, 5, "barley"));
        theirs.backpack[3] = static_cast<std::uint32_t>(addItem("prop_crown", 3, 4));
        theirs.slots[0] = static_cast<std::uint32_t>(addItem("prop_helmet", 1, 0));
        manager.addComponent(companion, theirs);
        // The main loop clears the action queue of both holders after each step, so the companion
        // needs an Actor.
        manager.addComponent(companion, Actor{});
        manager.addComponent(companion, Name("companion", "Ada", "", "", ""));
        Party party;
        party.partyId = 1;
        manager.addComponent(companion, party);
        // The entries above were written straight into the components, so the loads are computed
        // here, before the test takes its starting ledger.
        for (int holder : {static_cast<int>(player), companion})
            ItemHelper::recomputeCarriedWeight(manager, manager.getComponent<Equipment>(holder));
    }

    // Window pixels, y up, of a random place a player could press: a slot, a cell or neither.
    glm::vec2 somewhere(std::mt19937_64& rng)
    {
        // Picks 0 to 19 are the slots, 20 to 61 the backpack cells 0 to 41, and 62 and 63 a point
        // near the window's corner. A pick of 25 is cell 5, for example. Slots and cells thus come
        // up in proportion to their number, with a miss about once in 32.
        const int pick = static_cast<int>(rng() % 64);
        if (pick < 20)
            return equipmentSlotRect(screen.equipmentPanelRect, pick, screen.cellSize).center();
        if (pick < 62)
            return inventoryCellRect(screen.cellSize, pick - 20, screen.backpackPanelRect).center();
        return {1.0f, 1.0f};
    }
    // The panels count y upwards and the pointer counts it downwards: in a window 1080 high, a
    // point at y 200 becomes 880.
    void pointAt(glm::vec2 at) { input.pointer = glm::vec2(at.x, window.y - at.y); }
    void button(glm::vec2 at, std::uint32_t key, bool down)
    {
        // A new input frame starts before the key changes, and the screen reads it afterwards, so
        // each press and each release is a frame of its own.
        input.beginFrame();
        pointAt(at);
        if (down)
            input.pressKey(key);
        else
            input.releaseKey(key);
        screen.input();
    }
    void gameplayKey(GameplayKey key)
    {
        input.beginFrame();
        KeyBindings::instance().markAction(key);
        screen.input();
        // The mark is taken back at once, or the screen would see the same key again in the next
        // step's input.
        KeyBindings::instance().clearMarks();
    }
    // Return with the pointer on a popup's confirm button, in its drawing pass.
    void confirm(const std::function<glm::vec2()>& buttonCentre, const std::function<void()>& draw)
    {
        // The first pass draws the popup without a key, and only then is buttonCentre called, so
        // it reads the box as that drawing left it. The second pass draws it again with the
        // pointer in place and Return down.
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        draw();
        input.beginFrame();
        pointAt(buttonCentre());
        input.pressKey(SDLK_RETURN);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        draw();
        // Released after the pass, so that the key does not stay down into later steps.
        input.releaseKey(SDLK_RETURN);
    }
    void update()
    {
        // The order is fixed, destroy, drop, then equip, so that a seed replays the same way.
        for (System* system : std::initializer_list<System*>{&destroy, &drop, &equip})
            system->update(17.0f);
    }
    // Every slot and entry of the player and the companion.
    std::vector<std::uint32_t> places()
    {
        // The order is the player's slots and backpack, then the companion's, so two snapshots can
        // be compared place by place and an item that merely moved counts as a difference.
        std::vector<std::uint32_t> all;
        for (int holder : {static_cast<int>(player), companion}) {
            const Equipment& equipment = manager.getComponent<Equipment>(holder);
            all.insert(all.end(), equipment.slots.begin(), equipment.slots.end());
            all.insert(all.end(), equipment.backpack.begin(), equipment.backpack.end());
        }
        return all;
    }

    EquipmentScreen screen{manager};
    DestroyItem destroy{manager};
    Drop drop{manager};
    Equip equip{manager};
    glm::vec2 window{0.0f, 0.0f};
    // Zero until fillTheWorld creates the companion, which has to happen before places() is
    // called.
    int companion = 0;
};

TEST_F(EquipmentProperty, EveryStepKeepsEachItemInOnePlaceAndEveryUnitSomewhere)
{
    const char* given = std::getenv("TOLVREN_PROPERTY_SEED");
    // The text is read as a decimal number; text without leading digits gives the seed 0.
    const std::uint64_t seed = given != nullptr ? std::strtoull(given, nullptr, 10) : 87'2026'1216ull;
    std::mt19937_64 rng(seed);
    // The filling draws from the same generator as the steps, so the seed settles the stack sizes
    // as well as the moves.
    fillTheWorld(rng);
    // Every later ledger is compared with this one and not with the step before, so a slow drift
    // over many steps cannot hide.
    const ItemLedger start = takeItemLedger(manager);
    const float s = settings.getUiScale();

    // The order and number of the moves are part of what a seed means, because a step picks by
    // index. Adding or reordering one makes an old seed replay another run. The name goes into the
    // failure text.
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"drag", [&] {
             const glm::vec2 from = somewhere(rng);
             button(from, Kelvane::LEFT_MOUSE_BUTTON, true);
             update();
             // Time passes between press and release here, 200 ms of it with the button down; the
             // click below releases with no time in between.
             screen.update(200.0f);
             button(somewhere(rng), Kelvane::LEFT_MOUSE_BUTTON, false);
         }},
        {"click", [&] {
             const glm::vec2 at = somewhere(rng);
             button(at, Kelvane::LEFT_MOUSE_BUTTON, true);
             button(at, Kelvane::LEFT_MOUSE_BUTTON, false);
         }},
        {"right click", [&] {
             const glm::vec2 at = somewhere(rng);
             button(at, 3, true);
             button(at, 3, false);
         }},
        {"equip key", [&] { gameplayKey(31); }},
        {"drop key", [&] { gameplayKey(32); }},
        {"split key", [&] { gameplayKey(34); }},
        {"salvage key", [&] { gameplayKey(26); }},
        {"split confirmed", [&] {
             SplitStackPopup& popup = screen.splitStackPopup;
             // Without an open popup the step does nothing, and the loop still checks the world
             // after it.
             if (popup.splitStackEntity == 0)
                 return;
             screen.input();
             const int whole = popup.splitLeftAmount + popup.splitRightAmount;
             // The right side gets 0 to the whole amount, both ends included, and the left side
             // the rest: with 9 units, 4 on the right leave 5. A split with nothing on one side is
             // therefore tried too.
             popup.splitRightAmount = static_cast<int>(rng() % static_cast<std::uint64_t>(whole + 1));
             popup.splitLeftAmount = whole - popup.splitRightAmount;
             // Spawned items take ids of the game's Manager: after every id of this test.
             Manager::instance().entityCounter = std::max(Manager::instance().entityCounter, manager.entityCounter);
             confirm([&] { return glm::vec2(popup.box.x() + popup.box.width / 2.0f, popup.box.y() + 14.0f * s); },
                     [&] { popup.draw(renderer, manager); });
         }},
        {"salvage confirmed", [&] {
             if (screen.salvageConfirmEntity == 0)
                 return;
             confirm([&] {
                 const Kelvane::Rect box = screen.salvageBox();
                 return glm::vec2(box.x() + box.width / 2.0f, box.y() + 15.0f * s);
             },
                     [&] { screen.drawSalvageConfirm(renderer); });
         }},
        {"escape", [&] {
             input.beginFrame();
             input.pressKey(SDLK_ESCAPE);
             screen.input();
             input.releaseKey(SDLK_ESCAPE);
         }},
        {"another member shown", [&] { screen.shownEntity = rng() % 2 == 0 ? companion : static_cast<int>(player); }},
        {"given to a portrait", [&] {
             const glm::vec2 from = somewhere(rng);
             button(from, Kelvane::LEFT_MOUSE_BUTTON, true);
             screen.giveDraggedItemToCompanion(screen.partyCell(rng() % 2 == 0 ? -1 : 0).center());
             // The button goes up where it went down, after the item was given, so the next step
             // does not start with a held button.
             button(from, Kelvane::LEFT_MOUSE_BUTTON, false);
         }},
        {"points committed", [&] {
             Statistics& st = manager.getComponent<Statistics>(player);
             const auto total = [&] {
                 return st.strength + st.dexterity + st.endurance + st.intelligence + st.willpower + st.unspentStatPoints;
             };
             // Set before the total is taken, so these new points do not count as made by the
             // commit.
             st.unspentStatPoints = static_cast<int>(rng() % 3);
             const int before = total();
             // One point on each of several attributes can exceed the 0 to 2 unspent ones, so the
             // commit is also tried with more pending than it can pay for. The unspent points must
             // still not fall below zero.
             for (auto& [attribute, points] : screen.pendingAttributePoints)
                 points = static_cast<int>(rng() % 2);
             screen.commitPendingPoints();
             ASSERT_EQ(total(), before) << "points were made or lost";
             ASSERT_GE(st.unspentStatPoints, 0);
             ASSERT_EQ(screen.pendingPointsTotal(), 0);
         }},
    };

    for (int step = 0; step < kPropertySteps; ++step) {
        const auto& [name, move] = moves[rng() % moves.size()];
        move();
        // The systems finish the step's work first. The snapshot is taken after them and before
        // the screen's own update, so any difference between the two can only come from the tab's
        // cleaning.
        update();
        // Queued actions are the action systems' business; the tab's part ended with queueing them.
        for (int holder : {static_cast<int>(player), companion})
            manager.getComponent<Actor>(holder).actionQueue.clear();
        const std::vector<std::uint32_t> before = places();
        screen.update(17.0f);
        const std::string where =
            "seed " + std::to_string(seed) + ", step " + std::to_string(step) + " (" + name + ")";
        ASSERT_EQ(places(), before) << where << ": the tab had to hide an item";
        const std::vector<std::string> changes = ledgerChanges(start, takeItemLedger(manager));
        if (!changes.empty()) {
            // All changes are joined into one failure, so a lost item and the places it touched
            // are read together with the seed and the step.
            std::string text;
            for (const std::string& change : changes)
                text += "\n  " + change;
            FAIL() << where << ":" << text;
        }
    }
}

} // namespace
