// The equipment panel's figure: where each slot and backpack cell lies, which slots light up for the
// selected item (custom slots of the owner and the extra hands of passives included), and the shadow of
// a two-handed weapon.

#include <fstream>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "SourceTree.h"
#include "components/Weapon.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/mods/loaders/CharacterNames.h"
#include "data/skills/SkillDatabase.h"
#include "ui/items/EquipmentSlotFigure.h"
#include "ui/items/ItemScreenTestSupport.h"

namespace {

// Runs the figure's functions on the item screen fixture with a fixed panel and slot size, so
// expected positions can be worked out by hand. The slot templates and custom slots live in
// singletons that outlast a test.
class EquipmentFigureTest : public ItemScreenTest
{
  protected:
    // Clears the player's disabled and custom slots and puts the custom slot table back, or a slot
    // replaced here would change what lights up in later tests.
    void TearDown() override
    {
        templates.setDisabledSlots("player", {});
        templates.setCustomSlots("player", {});
        characters.customEqSlots = savedCustomSlots;
        ItemScreenTest::TearDown();
    }

    // The item type and picture are the same for each weapon; the tests vary only the weapon type,
    // which passives restrict, and the hands, which decide the shadow.
    int addWeapon(const std::string& definition, int weaponType, int hands)
    {
        const int weapon = addItem(definition, 13, 2);
        Weapon stats;
        stats.weaponType = weaponType;
        stats.hands = hands;
        manager.addComponent(weapon, stats);
        return weapon;
    }

    // The item in backpack entry 0, selected.
    std::vector<int> slotsLitFor(int item)
    {
        // The selection index counts worn slots first and backpack entries from 20 on, so 20 is
        // entry 0 and 23, used further down, is entry 3.
        playerEquipment().backpack[0] = static_cast<std::uint32_t>(item);
        return fittingSlots(manager, player, 20, playerEquipment());
    }

    // An empty set restricts nothing: the passive then serves every weapon type.
    void grantPassive(const std::string& id, std::set<int> weaponTypes)
    {
        Passive passive;
        passive.id = id;
        passive.restrictWeaponTypes = std::move(weaponTypes);
        SkillDatabase::instance().setPassive(passive);
    }

    EntityTemplates& templates = EntityTemplates::instance();
    CharacterDatabase& characters = CharacterDatabase::instance();
    // Copied while the fixture is constructed, before a test can add a slot of its own.
    const std::map<std::string, CustomEqSlot> savedCustomSlots = characters.customEqSlots;
    const Kelvane::Rect panel{100.0f, 50.0f, 400.0f, 600.0f};
    const glm::vec2 slotSize{40.0f, 40.0f};
};

} // namespace

TEST_F(EquipmentFigureTest, EverySlotHasItsPlaceOnTheGridAtEveryScale)
{
    // (column, row) of slots 0 to 18, as the figure shows them.
    const std::pair<int, int> cells[] = {{2, 1}, {1, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}, {1, 3},
                                         {3, 4}, {0, 4}, {2, 4}, {0, 3}, {3, 3}, {1, 4}, {2, 5},
                                         {1, 5}, {1, 6}, {3, 5}, {0, 5}, {3, 1}};
    struct Grid
    {
        float scale;
        float left;       // x of column 0
        float columnStep; // slot width + 7s
        float top;        // panel top - 15s
        float rowPitch;   // slot height + 10s
        glm::vec2 nowhere;
    };
    // The panel's centre is x 300 and its top y 650. Column 0 starts two column steps left of the
    // centre: at scale 2 a step is 40 + 14 = 54, so 300 - 108 = 192. The top is 650 - 30 = 620 and
    // the row pitch 40 + 20 = 60. Slot 8, at column 0 and row 4, therefore lies at x 192 and y 620
    // - 240 = 380.
    const Grid grids[] = {{1.0f, 206.0f, 47.0f, 635.0f, 50.0f, {244.0f, 540.0f}},
                          {2.0f, 192.0f, 54.0f, 620.0f, 60.0f, {268.0f, 430.0f}},
                          {3.0f, 178.0f, 61.0f, 605.0f, 70.0f, {292.0f, 320.0f}},
                          {4.0f, 164.0f, 68.0f, 590.0f, 80.0f, {316.0f, 210.0f}}};
    settings.resolution = {1920, 1080};
    for (const Grid& grid : grids) {
        settings.scaling = grid.scale;
        for (int slot = 0; slot < 19; ++slot) {
            const auto [column, row] = cells[slot];
            const Kelvane::Rect at = equipmentSlotRect(panel, slot, slotSize);
            EXPECT_EQ(at.x(), grid.left + static_cast<float>(column) * grid.columnStep)
                << "slot " << slot << " scale " << grid.scale;
            // Interface y points up, so a higher row number means a smaller y. Rows count from 1,
            // which puts even the first row a full pitch below the grid's top.
            EXPECT_EQ(at.y(), grid.top - static_cast<float>(row) * grid.rowPitch)
                << "slot " << slot << " scale " << grid.scale;
            EXPECT_EQ(at.width, 40.0f);
        }
        // Indices outside 0 to 18 have no place on the figure. They get a rectangle without area,
        // so a pointer near its corner cannot hit it.
        for (int nowhere : {19, 20, -1}) {
            const Kelvane::Rect at = equipmentSlotRect(panel, nowhere, slotSize);
            EXPECT_EQ(glm::vec2(at.x(), at.y()), grid.nowhere) << "slot " << nowhere;
            EXPECT_EQ(at.width * at.height, 0.0f);
            EXPECT_FALSE(at.contains({at.x() + 1.0f, at.y() + 1.0f}));
        }
    }
}

TEST_F(EquipmentFigureTest, BackpackCellsFillRowsFromTheTopLeft)
{
    settings.resolution = {1920, 1080};
    settings.scaling = 1.0f;
    // 240 wide: 230 of room for cells 44 apart is five columns with 10 to spare, half of it each side.
    const Kelvane::Rect backpack(100.0f, 50.0f, 240.0f, 400.0f);
    // Cell 12 with five columns is column 2 of row 2: x 112 + 2 * 44 = 200 and y 386 - 2 * 44 =
    // 298. Cell 5 starts the second row, back at x 112.
    const std::pair<int, glm::vec2> cells[] = {
        {0, {112.0f, 386.0f}}, {4, {288.0f, 386.0f}}, {5, {112.0f, 342.0f}}, {12, {200.0f, 298.0f}}};
    for (const auto& [index, corner] : cells) {
        const Kelvane::Rect cell = inventoryCellRect(slotSize, index, backpack);
        EXPECT_EQ(glm::vec2(cell.x(), cell.y()), corner) << "cell " << index;
        EXPECT_EQ(cell.height, 40.0f);
    }
    // Too narrow for one cell: one column rather than a division by zero.
    EXPECT_EQ(inventoryCellRect(slotSize, 3, Kelvane::Rect(0.0f, 0.0f, 30.0f, 400.0f)).y(),
              inventoryCellRect(slotSize, 0, Kelvane::Rect(0.0f, 0.0f, 30.0f, 400.0f)).y() - 3.0f * 44.0f);
}

TEST_F(EquipmentFigureTest, TheSelectedItemLightsTheSlotsItFits)
{
    const int sword = addWeapon("sword", 9, 1);
    const int ring = addItem("ring", 12, 5);
    const int helmet = addItem("helmet", 1, 6);
    const int cape = addItem("cape", 10, 7);
    // The order of the slots is compared too: 8 comes before 7, and the drawing test below relies
    // on the same order.
    EXPECT_EQ(slotsLitFor(sword), (std::vector<int>{8, 7}));
    EXPECT_EQ(slotsLitFor(ring), (std::vector<int>{10, 11}));
    EXPECT_EQ(slotsLitFor(cape), (std::vector<int>{3}));

    // Disabling slot 8 takes away only that hand; the list is emptied again so the later checks
    // start with all slots.
    templates.setDisabledSlots("player", {8});
    EXPECT_EQ(slotsLitFor(sword), (std::vector<int>{7}));
    templates.setDisabledSlots("player", {});

    // A cloak slot that takes helmets in place of the cape: the helmet lights it as well as the head, and
    // capes no longer light the slot they lost.
    CustomEqSlot cloak;
    cloak.id = "hood_cloak";
    // The custom slot takes over the place of slot 3 and its own item types decide there. Type 1
    // is the helmet's, type 10 the cape's, so the result for the helmet is {3, 0} and for the cape
    // nothing.
    cloak.replacedSlot = 3;
    cloak.itemTypes = {1};
    characters.customEqSlots["hood_cloak"] = cloak;
    templates.setCustomSlots("player", {"hood_cloak"});
    EXPECT_EQ(slotsLitFor(helmet), (std::vector<int>{3, 0}));
    EXPECT_EQ(slotsLitFor(cape), (std::vector<int>{}));

    // The core mod's quiver replaces the ammunition slot for both kinds of ammunition: lit once.
    nlohmann::json character;
    // Read from the mod's own data, so the check follows the slot and item types the mod really
    // gives.
    std::ifstream(sourceRoot() / "data" / "mods" / "core_2" / "character.json") >> character;
    for (const nlohmann::json& record : character.at("custom_eq_slots"))
        if (record.at("name") == "Quiver") {
            CustomEqSlot quiver;
            quiver.id = record.at("id");
            // The record names the slot it replaces, while the figure works with numbers; the
            // expectations below need this to come out as 4.
            quiver.replacedSlot = equipSlotFromName(record.at("replace").get<std::string>());
            quiver.itemTypes = record.at("item_types").get<std::vector<int>>();
            characters.customEqSlots[quiver.id] = quiver;
            templates.setCustomSlots("player", {quiver.id});
        }
    // Setting the custom slots replaces the whole list, so the quiver takes the place of the cloak
    // and the count stays 1.
    ASSERT_EQ(templates.getCustomSlots("player").size(), 1u);
    // Arrows have item type 15 and bolts 21. Both fit the same replaced slot, which must appear
    // once in the result however many of its rules match.
    EXPECT_EQ(slotsLitFor(addItem("arrow", 15, 3, 20)), (std::vector<int>{4}));
    EXPECT_EQ(slotsLitFor(addItem("bolt", 21, 3, 20)), (std::vector<int>{4}));

    // Nothing selected, or an empty entry, lights nothing.
    EXPECT_TRUE(fittingSlots(manager, player, -1, playerEquipment()).empty());
    // Slot 8 is a valid index here, but 0 in it means no item.
    playerEquipment().slots[8] = 0;
    EXPECT_TRUE(fittingSlots(manager, player, 8, playerEquipment()).empty());
}

TEST_F(EquipmentFigureTest, ExtraHandsFollowThePassiveOfTheFirstExtraSlot)
{
    const int sword = addWeapon("sword", 9, 1);
    const int axe = addWeapon("axe", 2, 1);
    grantPassive("many_arms", {});
    grantPassive("axe_arms", {2});
    struct Case
    {
        const char* name;
        // Passive id by extra slot number, as it is put into the equipment.
        std::map<int, std::string> granted;
        int item;
        std::vector<int> lit;
        bool extraHands;
    };
    // Slot 17 decides for both: it lights when it has a passive that allows the weapon, and 16
    // joins it only if granted as well. With "axe_arms" in 17 the sword, type 9, is outside {2}
    // and both stay dark although 16's own passive would allow it; the axe, type 2, lights 17 and
    // then 16. The last field is true exactly when 17 is lit.
    const Case cases[] = {
        {"no extra hands", {}, sword, {8, 7}, false},
        {"slot 16 without 17 is never lit", {{16, "many_arms"}}, sword, {8, 7}, false},
        {"both, any weapon", {{16, "many_arms"}, {17, "many_arms"}}, sword, {8, 7, 17, 16}, true},
        {"both judged by 17's passive", {{16, "many_arms"}, {17, "axe_arms"}}, sword, {8, 7}, false},
        {"an axe for axe arms", {{16, "many_arms"}, {17, "axe_arms"}}, axe, {8, 7, 17, 16}, true},
        {"17 alone", {{17, "many_arms"}}, axe, {8, 7, 17}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole map, so no grant is left from the case before.
        playerEquipment().extraWeaponSlots = c.granted;
        EXPECT_EQ(slotsLitFor(c.item), c.lit);
        EXPECT_EQ(canUseExtraHandSlot(manager, playerEquipment(), c.item), c.extraHands);
    }
}

TEST_F(EquipmentFigureTest, TheLightsAndTheShadowAreDrawnOverTheirSlots)
{
    const int sword = addWeapon("sword", 9, 1);
    const int greatsword = addWeapon("greatsword", 9, 2);
    // Entry 3 is selection index 23 in the call below.
    playerEquipment().backpack[3] = static_cast<std::uint32_t>(sword);
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    drawFittingSlotHighlights(player, 23, manager, renderer, panel, playerEquipment(), slotSize);
    const std::vector<Kelvane::QueuedQuad> lights = quadsIn(hudImage(1), 20.91f, 20.91f);
    ASSERT_EQ(lights.size(), 2u);
    // Highlights are queued in the order fittingSlots returns them, 8 and then 7.
    EXPECT_EQ(lights[0].destination.x(), equipmentSlotRect(panel, 8, slotSize).x());
    EXPECT_EQ(lights[1].destination.x(), equipmentSlotRect(panel, 7, slotSize).x());
    EXPECT_EQ(lights[0].color, assets.getColor(18));

    struct Case
    {
        const char* name;
        int item;
        int slot;
        int shadowSlot; // -1: none
    };
    // Slots 8 and 7 are the two hands, and the shadow falls on the one that is not holding the
    // weapon. It takes a weapon with two hands, a hand slot and an item other than 0; each of the
    // last three cases lacks one of these.
    const Case cases[] = {{"two hands in the right", greatsword, 8, 7},
                          {"two hands in the left", greatsword, 7, 8},
                          {"one hand", sword, 8, -1},
                          {"not a hand slot", greatsword, 4, -1},
                          {"no item", 0, 8, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pass for each case: quads left from an earlier shadow would break the check for an
        // empty queue.
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        EXPECT_EQ(drawTwoHandedShadow(manager, renderer, panel, c.item, c.slot, slotSize),
                  c.shadowSlot != -1);
        const std::vector<Kelvane::QueuedQuad> shadows = quadsIn(kItemPictures, 20.9f, 20.9f);
        const std::vector<Kelvane::QueuedQuad> frames = quadsIn(hudImage(5), 20.8f, 20.8f);
        if (c.shadowSlot == -1) {
            // Looks at the whole queue rather than the two filtered lists, so a stray quad with
            // any picture fails too.
            EXPECT_TRUE(renderer.queuedQuads().empty());
            continue;
        }
        // A shadow is one tinted item picture and one frame.
        ASSERT_EQ(shadows.size(), 1u);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(shadows[0].destination.x(), equipmentSlotRect(panel, c.shadowSlot, slotSize).x());
        EXPECT_EQ(shadows[0].color, Kelvane::Color(255, 150, 150, 200));
    }
}
