/*
 * Follows values from the editor panels into living entities. Each test fills panels, lets each of
 * them write its part onto a shared JSON definition with saveOnto, adds that definition to the
 * registry's set, reloads the set and spawns from it with a new Manager. The components of the
 * spawned entity are then compared with what was typed. Order matters on this path: panels are
 * reset before they are filled, definitions are loaded before the spawn, and an item has to be
 * defined before a creature carrying it is created.
 */
#include "editors/EditorTestSupport.h"

#include <functional>

#include "components/Armor.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Sight.h"
#include "components/Statistics.h"
#include "components/Weapon.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "editors/inputs/EquipmentInputs.h"
#include "editors/inputs/GlyphInputs.h"
#include "editors/inputs/VitalsInputs.h"
#include "editors/inputs/WeaponInputs.h"

namespace {

class EditedCreatureSpawns : public EditorTest
{
  protected:
    // A new definition as the editor starts it: the panels write their whole forms onto it.
    static nlohmann::json definitionOf(const char* id, const char* name, std::vector<std::string> components)
    {
        return {{"id", id}, {"name", name}, {"description", ""}, {"components", components}};
    }
};

TEST_F(EditedCreatureSpawns, ASpawnedCreatureCarriesWhatWasTyped)
{
    EntityTemplates::instance().start();
    nlohmann::json sword = definitionOf("ec_sword", "Test Sword", {"name", "item", "weapon"});
    // The item part is written by hand, as WeaponInput saves only the weapon part of the
    // definition.
    sword["item"] = {{"type", 4}};
    WeaponInput weapon(options);
    weapon.resetPanel();
    weapon.typeBox.selectById(1);
    drawPanel(weapon);
    clickAt(weapon, weapon.damage.addButtonRect.center());
    drawPanel(weapon);
    // Stops the test if the click added no row, because the next line takes a reference to the
    // first one.
    ASSERT_EQ(weapon.damage.rows.size(), 1u);
    DamageInput& damage = weapon.damage.rows[0];
    retype(weapon, damage.minimumBox, "3");
    retype(weapon, damage.maximumBox, "7");
    damage.typeBox.selectById(1);
    ASSERT_TRUE(weapon.missingChoices().empty());
    weapon.saveOnto(sword);

    nlohmann::json wolf = definitionOf("ec_wolf", "Test Wolf",
                                       {"name", "health", "statistics", "sight", "armor", "equipment"});
    HealthInput health(options);
    StatisticsInput statistics;
    SightInput sight;
    ArmorInput armor;
    EquipmentInput equipment(options);
    // The panels share the BaseEntityInput interface, so resetting, checking and saving can run
    // over pointers to them.
    for (BaseEntityInput* panel : std::initializer_list<BaseEntityInput*>{&health, &statistics, &sight, &armor, &equipment})
        panel->resetPanel();
    drawPanel(health);
    retype(health, health.healthBox, "37");
    health.corpseBoxes.at(HealthInput::anyDamage).selectByKey("ed_corpse");
    drawPanel(statistics);
    retype(statistics, statistics.statBoxes[0], "10");
    // Boxes 0 and 1 are the lower and upper end of strength. The spawned value is drawn from that
    // range, so it is checked below against 10 to 12 and not against one number.
    retype(statistics, statistics.statBoxes[1], "12");
    drawPanel(sight);
    retype(sight, sight.rangeBox, "6");
    clickOn(sight, sight.infravisionCheckbox);
    drawPanel(armor);
    retype(armor, armor.boxes[3], "5");
    equipment.addRow();
    equipment.rows[0].slotBox.selectById(5);
    runFrame(equipment);
    // ec_sword is not in the registry yet, so the box can't offer it by itself and is given the
    // option by hand. That happens after the frame, so nothing the frame does to the list can
    // replace it.
    equipment.rows[0].itemBox.setKeyedOptions({{"ec_sword", "Test Sword"}});
    equipment.rows[0].itemBox.selectByKey("ec_sword");
    // A chance of 1 makes the sword certain, without which the check for a wielded item would
    // depend on luck.
    equipment.rows[0].chanceBox.setValue(1.0f);
    for (BaseEntityInput* panel : std::initializer_list<BaseEntityInput*>{&health, &statistics, &sight, &armor, &equipment}) {
        EXPECT_TRUE(panel->missingChoices().empty());
        // The panels write onto the same object, each adding its own part, so the wolf collects
        // the data of all five.
        panel->saveOnto(wolf);
    }

    std::map<std::string, nlohmann::json> definitions = registries.entities.definitions();
    // Sword and wolf go into one load, since the wolf's equipment refers to the sword by its id.
    definitions["ec_sword"] = sword;
    definitions["ec_wolf"] = wolf;
    registries.entities.loadDefinitions(definitions);
    // A null definition would mean that the wolf did not get into the registry, which is told
    // apart here from a spawn that fails later.
    ASSERT_FALSE(registries.entities.getDefinitionJson("ec_wolf").is_null()) << wolf.dump();
    Manager manager;
    manager.registerComponents();
    const int creature = registries.entities.createEntity("ec_wolf", {2, 3, 0}, manager);
    ASSERT_NE(creature, 0) << wolf.dump();

    EXPECT_EQ(manager.getComponent<Health>(creature).maximum, 37.0f);
    const int strength = manager.getComponent<Statistics>(creature).strength;
    EXPECT_TRUE(strength >= 10 && strength <= 12) << strength;
    EXPECT_EQ(manager.getComponent<Sight>(creature).range, 6);
    EXPECT_TRUE(manager.getComponent<Sight>(creature).infravision);
    EXPECT_EQ(manager.getComponent<Armor>(creature).fire, 5);
    // An equipment slot holds the id of the item's entity, with 0 for an empty slot. The id leads
    // to the weapon component of the sword itself.
    const auto held = static_cast<int>(manager.getComponent<Equipment>(creature).slot(EquipmentSlot::RightHand));
    ASSERT_NE(held, 0) << "the sword is wielded";
    const Weapon& wielded = manager.getComponent<Weapon>(held);
    ASSERT_EQ(wielded.damage.size(), 1u);
    EXPECT_EQ(wielded.damage[0].minimum, 3);
    EXPECT_EQ(wielded.damage[0].maximum, 7);
    EXPECT_EQ(wielded.damage[0].damageType, 1);
}

TEST_F(EditedCreatureSpawns, HostileInputIsBoundedOrNamedAndWhatIsSavedSpawns)
{
    EntityTemplates::instance().start();
    HealthInput health(options);
    StatisticsInput statistics;
    WeaponInput weapon(options);
    EquipmentInput equipment(options);
    GlyphInput glyph;
    GlyphTopInput top;
    // The order of this list is also the order in which labels are collected and in which the
    // panels write onto the creature.
    const std::vector<BaseEntityInput*> panels{&health, &statistics, &weapon, &equipment, &glyph, &top};
    struct Case
    {
        const char* name;
        // The edits capture the panels by reference and run inside the loop, after the reset, not
        // when the table is built.
        std::function<void()> edit;
        // What the panels name before a save; nothing means the saved creature must spawn.
        std::vector<std::string> refused;
    };
    const Case table[] = {
        {"five statistics at nine digits",
         [&] {
             drawPanel(statistics);
             // Five statistics with a lower and an upper box each make ten boxes. Nothing is named
             // for them, so the values must be saved in a form that still spawns.
             for (int i = 0; i < 10; ++i)
                 retype(statistics, statistics.statBoxes[static_cast<std::size_t>(i)], "999999999");
         },
         {}},
        {"the lowest integer as health", [&] { drawPanel(health); retype(health, health.healthBox, "-2147483648"); }, {}},
        {"damage running backwards",
         [&] {
             drawPanel(weapon);
             clickAt(weapon, weapon.damage.addButtonRect.center());
             drawPanel(weapon);
             // The minimum ends up above the maximum, 999999999 against -1. The panel names the
             // damage and does not leave the pair to the spawn.
             retype(weapon, weapon.damage.rows[0].minimumBox, "999999999");
             retype(weapon, weapon.damage.rows[0].maximumBox, "-1");
         },
         {"Damage"}},
        {"an equipment row without an item", [&] { equipment.addRow(); }, {"Item"}},
        {"a glyph cell past the sheet and a long delay",
         [&] {
             // 16 * 24 is 384, one beyond the last index, 383, of a sheet with that many cells.
             // The delay below is typed into frame 0, which was there before this edit, so the two
             // bad values sit in different frames.
             glyph.frames.push_back({16 * 24, Kelvane::Color(9, 9, 9, 255), 0});
             glyph.selectFrame(0);
             drawPanel(glyph);
             retype(glyph, glyph.frameTimeBox, "86400001");
         },
         {"Frame"}},
        {"top glyphs without colours, alpha 300",
         [&] {
             top.picker.selection = {3};
             drawPanel(top);
             retype(top, top.countBox, "2");
             // An alpha of 300 brings no label of its own; the only one expected is for the
             // missing colours.
             retype(top, top.alphaBox, "300");
         },
         {"Colors"}},
        {"top glyphs with a colour",
         [&] {
             top.picker.selection = {3};
             // A fresh colour row already counts as a colour, so the complaint of the case above
             // is gone, and the negative range isn't named either.
             top.colors.addRow();
             drawPanel(top);
             retype(top, top.countBox, "2");
             retype(top, top.maxRangeBox, "-9");
         },
         {}},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        // The panels are shared by all cases, so the reset is what keeps one edit from leaking
        // into the next.
        for (BaseEntityInput* panel : panels)
            panel->resetPanel();
        // Gives the glyph panel a valid frame, so that cases about other panels don't collect a
        // "Frame" label as well.
        glyph.frames.push_back({4, Kelvane::Color(200, 10, 10, 255), 100});
        glyph.selectFrame(0);
        row.edit();
        std::vector<std::string> refused;
        nlohmann::json creature = definitionOf(
            "ec_hostile", "Hostile", {"name", "health", "statistics", "weapon", "equipment", "glyph"});
        for (BaseEntityInput* panel : panels) {
            for (const std::string& label : panel->missingChoices())
                refused.push_back(label);
            // Saving runs even when the panel has named something, so saveOnto has to cope with
            // incomplete input too.
            panel->saveOnto(creature);
        }
        EXPECT_EQ(refused, row.refused);
        // A definition the panels complained about is not required to spawn, so only accepted ones
        // go on to the game.
        if (!row.refused.empty())
            continue;
        std::map<std::string, nlohmann::json> definitions = registries.entities.definitions();
        definitions["ec_hostile"] = creature;
        registries.entities.loadDefinitions(definitions);
        Manager manager;
        manager.registerComponents();
        EXPECT_NE(registries.entities.createEntity("ec_hostile", {1, 1, 0}, manager), 0) << creature.dump();
    }
}

TEST_F(EditedCreatureSpawns, ItemsPutInTheBackpackOrOnARingAreCarriedBySpawnedCreatures)
{
    // The slot ids of the core texts: the backpack is "none" and the rings "ring_1" and "ring_2",
    // where the game reads "backpack", "ring1" and "ring2".
    registries.messages.equipmentSlotIds = {{-1, "none"}, {0, "head_armor"}, {10, "ring_1"}, {11, "ring_2"}};
    // Both rings carry the same visible name, so rows must choose their slot by id, 10 or 11.
    registries.messages.equipmentSlotNames = {{-1, "None"}, {0, "Head"}, {10, "Ring"}, {11, "Ring"}};
    std::map<std::string, nlohmann::json> definitions = registries.entities.definitions();
    definitions["ec_ring"] = {{"id", "ec_ring"}, {"name", "Test Ring"}, {"description", ""},
                              {"components", {"name", "item"}}, {"item", {{"type", 12}}}};
    registries.entities.loadDefinitions(definitions);
    // Taken after both the slot texts and the ring definition are in place, because the item and
    // slot boxes are filled from these options.
    options = EditorOptions::fromRegistries();
    EntityTemplates::instance().start();

    EquipmentInput equipment(options);
    equipment.resetPanel();
    const std::pair<int, const char*> given[] = {{-1, "ed_sword"}, {10, "ec_ring"}, {11, "ec_ring"}};
    for (const auto& [slot, item] : given) {
        equipment.addRow();
        EquipmentItemRow& row = equipment.rows.back();
        row.slotBox.selectById(slot);
        // Runs between the choice of the slot and that of the item, so the item box is up to date
        // with the slot before a key is selected in it.
        runFrame(equipment);
        row.itemBox.selectByKey(item);
        row.chanceBox.setValue(1.0f);
    }
    nlohmann::json hound = definitionOf("ec_hound", "Test Hound", {"name", "equipment"});
    ASSERT_TRUE(equipment.missingChoices().empty());
    equipment.saveOnto(hound);

    // The local copy still holds ec_ring from above, so the hound is loaded together with the ring
    // it wears.
    definitions["ec_hound"] = hound;
    registries.entities.loadDefinitions(definitions);
    Manager manager;
    manager.registerComponents();
    const int creature = registries.entities.createEntity("ec_hound", {2, 3, 0}, manager);
    ASSERT_NE(creature, 0) << hound.dump();
    const Equipment& carried = manager.getComponent<Equipment>(creature);
    // The same ring definition was given twice, and each slot must hold an item of its own row.
    for (EquipmentSlot ring : {EquipmentSlot::Ring1, EquipmentSlot::Ring2}) {
        const int worn = static_cast<int>(carried.slot(ring));
        ASSERT_NE(worn, 0) << hound.dump();
        EXPECT_EQ(manager.getComponent<Name>(worn).definitionId, "ec_ring");
    }
    std::vector<std::string> packed;
    // The backpack can contain empty places marked by 0, which have no Name component to ask for.
    for (std::uint32_t item : carried.backpack)
        if (item != 0)
            packed.push_back(manager.getComponent<Name>(static_cast<int>(item)).definitionId);
    EXPECT_EQ(packed, std::vector<std::string>{"ed_sword"}) << hound.dump();

    // A file written under the texts' ids is read as the same slots and saved where the game reads them.
    EquipmentInput reopened(options);
    reopened.resetPanel();
    reopened.loadDefinition(nlohmann::json::parse(
        R"({"equipment": {"none": [{"id": "ed_sword", "chance": 1.0}], "ring_1": [{"id": "ec_ring", "chance": 0.5}]}})"));
    nlohmann::json saved = nlohmann::json::object();
    // Saving into an empty object shows the keys the panel chooses itself: "none" becomes
    // "backpack" and "ring_1" becomes "ring1", with the chances of 1.0 and 0.5 unchanged.
    reopened.saveJson(saved);
    EXPECT_TRUE(sameJson(saved, R"({"equipment": {"backpack": [{"id": "ed_sword", "chance": 1.0}],
                                                  "ring1": [{"id": "ec_ring", "chance": 0.5}]}})"));
}

} // namespace
