/*
 * Checks the editor panels for things that react when entered, opened or used to change level,
 * from stored JSON through the panel and back. Two results are compared: a round trip, in which
 * loaded values that were not edited must survive, and the panel's own form, which spells out
 * defaults. Other tests drive the boxes with clicks, typing and Tab, where focus and visibility
 * decide what is reached. The last test hands saved panels to the entity registry and reads the
 * spawned components, so a key the game reads differently shows up there.
 */
#include "editors/EditorTestSupport.h"

#include "components/OnEnter.h"
#include "components/Openable.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "editors/inputs/EntryInputs.h"
#include "editors/inputs/RowLayout.h"

namespace {

class EntryPanels : public EditorTest
{
  protected:
    // Races numbered past 9, so their text order differs from their number order, and one named by
    // a text the game cannot read as a number.
    void useNumberedRaces()
    {
        // The ids are chosen so that sorting as text gives 10, 2, 3, while sorting as numbers
        // gives 2, 3, 10.
        for (auto [id, name] : {std::pair{"2", "Dwarf"}, std::pair{"3", "Elf"}, std::pair{"10", "Troll"}}) {
            Race race;
            race.id = id;
            race.name = name;
            registries.characters.races[id] = race;
        }
        // The options have to be rebuilt after the races are added, and before a panel is
        // constructed from them, or its race box would lack these three.
        options = EditorOptions::fromRegistries();
    }
};

TEST_F(EntryPanels, EntryTriggersSaveBackAsStoredAndInTheirOwnForm)
{
    struct Case
    {
        const char* name;
        const char* stored;
        const char* form;
    };
    // The stored column is what a definition holds, and the form column is what the panel writes
    // by itself. They differ where a default is filled in, a lone ability becomes an array, or a
    // warning text is dropped because the warning is off.
    const Case table[] = {
        {"the core mod's spring",
         R"({"on_enter": {"ability": ["a1"], "only_player_triggers": false, "trigger_chance": 1.0}})",
         R"({"on_enter": {"ability": ["a1"], "only_player_triggers": false, "trigger_chance": 1.0}})"},
        {"one ability as a text", R"({"on_enter": {"ability": "a2", "trigger_chance": 0.5}})",
         R"({"on_enter": {"ability": ["a2"], "only_player_triggers": false, "trigger_chance": 0.5}})"},
        {"a chance of 5, past the box's most, is kept", R"({"on_enter": {"ability": [], "trigger_chance": 5}})",
         R"({"on_enter": {"ability": [], "only_player_triggers": false, "trigger_chance": 5.0}})"},
        {"a chance of 0 stays 0", R"({"on_enter": {"ability": [], "trigger_chance": 0}})",
         R"({"on_enter": {"ability": [], "only_player_triggers": false, "trigger_chance": 0.0}})"},
        {"no warning: header and description are not written",
         R"({"on_enter": {"ability": [], "teleport": {"x": 1, "y": 2, "z": 0}, "teleport_warning": false,
             "warning_header": "H", "warning_description": "D"}})",
         R"({"on_enter": {"ability": [], "only_player_triggers": false, "trigger_chance": 1.0,
             "teleport": {"x": 1, "y": 2, "z": 0}}})"},
        {"a warned teleport and an ability no loaded mod has",
         R"({"on_enter": {"ability": ["far_blink"], "teleport": {"x": 32, "y": 32, "z": 0}, "teleport_warning": true,
             "warning_header": "The Stone Hums", "warning_description": "Step on.", "only_player_triggers": true}})",
         R"({"on_enter": {"ability": ["far_blink"], "only_player_triggers": true, "trigger_chance": 1.0,
             "teleport": {"x": 32, "y": 32, "z": 0}, "teleport_warning": true, "warning_header": "The Stone Hums",
             "warning_description": "Step on."}})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        OnEnterInput onEnter(options);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        // Untouched, every stored value stays; what the definition left out is written as read.
        nlohmann::json untouched = nlohmann::json::parse(row.form);
        // The patch lays the stored keys over the full form, so a stored value wins and a key
        // found only in the form remains. For the ability stored as "a2", the result keeps that
        // text instead of ["a2"], yet gains only_player_triggers as false. Arrays are replaced
        // whole, not merged.
        untouched.merge_patch(stored);
        EXPECT_EQ(roundTrip(onEnter, stored), untouched);
        EXPECT_TRUE(sameJson(formOf(onEnter), row.form));
        // The unknown ability "far_blink" must count as chosen too, otherwise a definition that
        // relies on another mod would be reported as incomplete.
        EXPECT_TRUE(onEnter.missingChoices().empty());
    }
}

TEST_F(EntryPanels, AChanceLeftOutReadsAsOneFromTheStart)
{
    // This panel is loaded without a reset, so the 1.0 can come only from its construction. The
    // second panel is reset without a load, which covers the other way to reach the default.
    OnEnterInput built(options);
    built.loadJson(nlohmann::json::parse(R"({"on_enter": {"ability": []}})"));
    EXPECT_EQ(formOf(built)["on_enter"]["trigger_chance"], 1.0) << "straight after construction";
    OnEnterInput reset(options);
    reset.resetPanel();
    EXPECT_TRUE(
        sameJson(formOf(reset),
                 R"({"on_enter": {"ability": [], "only_player_triggers": false, "trigger_chance": 1.0}})"));
}

TEST_F(EntryPanels, TheRaceSavedIsTheIdChosenWhateverTheTextOrder)
{
    useNumberedRaces();
    OnEnterInput onEnter(options);
    // The keys of the option map are the race numbers themselves, which is why the list must come
    // out as 2, 3, 10 and not in text order.
    std::vector<int> offered;
    for (const auto& [id, name] : onEnter.raceBox.options)
        offered.push_back(id);
    EXPECT_EQ(offered, (std::vector<int>{2, 3, 10})) << "only races the game can name by number";
    // A panel that saved the position in the list would give 0, 2 and 1 here in place of 2, 10 and
    // 3, so each pass tells an id from an index.
    for (int race : {2, 10, 3}) {
        SCOPED_TRACE(race);
        const nlohmann::json stored = {
            {"on_enter", {{"ability", nlohmann::json::array()}, {"change_to_race", race}}}};
        onEnter.resetPanel();
        onEnter.loadDefinition(stored);
        EXPECT_EQ(onEnter.raceBox.selectedId, race);
        EXPECT_EQ(formOf(onEnter)["on_enter"]["change_to_race"], race);
        // The second reset drops the loaded race, so the value checked next comes from the box and
        // not from the definition.
        onEnter.resetPanel();
        onEnter.raceBox.selectById(race);
        EXPECT_EQ(formOf(onEnter)["on_enter"]["change_to_race"], race) << "chosen in the box";
    }
    onEnter.resetPanel();
    EXPECT_FALSE(formOf(onEnter)["on_enter"].contains("change_to_race")) << "none chosen after a reset";
}

TEST_F(EntryPanels, APositionIsWrittenWholeOrNamed)
{
    struct Case
    {
        const char* x;
        const char* y;
        const char* z;
        std::vector<std::string> missing;
        const char* teleport; // null: not written
    };
    // A position is either complete or absent. Three empty boxes mean no teleport and nothing is
    // missing, but once one box has text, each box without a number is named. A lone "-" counts as
    // text without a number, so with y at 4 both x and the empty z are reported. A 0 is a real
    // coordinate.
    const Case table[] = {
        {"5", "", "-2", {"Move player to: y"}, "null"},
        {"", "", "", {}, "null"},
        {"-", "4", "", {"Move player to: x", "Move player to: z"}, "null"},
        {"5", "0", "-2", {}, R"({"x": 5, "y": 0, "z": -2})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(std::string(row.x) + "," + row.y + "," + row.z);
        OnEnterInput onEnter(options);
        onEnter.teleport.axisBoxes[0].text = row.x;
        onEnter.teleport.axisBoxes[1].text = row.y;
        onEnter.teleport.axisBoxes[2].text = row.z;
        EXPECT_EQ(onEnter.missingChoices(), row.missing);
        const nlohmann::json form = formOf(onEnter);
        // When the key is absent, value() returns the null default, which equals the parsed text
        // "null" in the table. The form must already contain on_enter, since a const object cannot
        // create it on access.
        EXPECT_EQ(form["on_enter"].value("teleport", nlohmann::json()), nlohmann::json::parse(row.teleport));
    }
    TruePositionInput position;
    position.axisBoxes[0].text = "7";
    // Neither an empty object nor a JSON null may clear the 7 typed before, so loading changes an
    // axis only when the data has it.
    position.loadJson(nlohmann::json::object());
    position.loadJson(nullptr);
    EXPECT_EQ(position.axisBoxes[0].text, "7") << "an object without axes leaves the boxes";
}

TEST_F(EntryPanels, HiddenWarningBoxesTakeNeitherKeysNorTab)
{
    OnEnterInput onEnter(options);
    // The header box takes clicks only while the confirm box is checked, so this has to come
    // before the click.
    onEnter.confirmBox.checked = true;
    clickOn(onEnter, onEnter.headerBox);
    ASSERT_TRUE(onEnter.headerBox.focused);
    // The paste is far longer than the limit, and the box must hold exactly the limit afterwards,
    // neither nothing nor the whole text.
    pasteText(std::string(10000, 'h'));
    runFrame(onEnter);
    EXPECT_EQ(onEnter.headerBox.text.size(), static_cast<std::size_t>(lineLengthLimit))
        << "a long paste is cut";

    // The box is hidden while it still has the focus. The next frame must end the edit and also
    // release the keyboard capture, or later keys would go on being held back for a box nobody can
    // see.
    onEnter.confirmBox.checked = false;
    runFrame(onEnter);
    EXPECT_FALSE(onEnter.headerBox.focused) << "hiding the box ends its edit";
    EXPECT_FALSE(input.keyboardCaptured);
    typeText("more");
    runFrame(onEnter);
    EXPECT_EQ(onEnter.headerBox.text.size(), static_cast<std::size_t>(lineLengthLimit));

    // Tab: abilities, chance, x, y, z, then the race; never the hidden boxes.
    const std::vector<Kelvane::InputBox*> boxes{
        &onEnter.abilitiesBox,          &onEnter.chanceBox,
        &onEnter.teleport.axisBoxes[0], &onEnter.teleport.axisBoxes[1],
        &onEnter.teleport.axisBoxes[2], &onEnter.headerBox,
        &onEnter.descriptionBox,        &onEnter.raceBox};
    std::vector<Kelvane::InputBox*> visited;
    // Each focused box is recorded, so two boxes focused at once would add an extra entry and
    // break the expected order.
    const auto noteFocused = [&] {
        for (Kelvane::InputBox* box : boxes)
            if (box->focused)
                visited.push_back(box);
    };
    clickOn(onEnter, onEnter.chanceBox);
    noteFocused();
    // Four steps from the chance box pass x, y and z and land on the race box, jumping over the
    // two hidden ones.
    for (int step = 0; step < 4; ++step) {
        tab({&onEnter});
        noteFocused();
    }
    EXPECT_EQ(visited, (std::vector<Kelvane::InputBox*>{&onEnter.chanceBox, &onEnter.teleport.axisBoxes[0],
                                                        &onEnter.teleport.axisBoxes[1],
                                                        &onEnter.teleport.axisBoxes[2], &onEnter.raceBox}));
}

TEST_F(EntryPanels, OpenablesSaveTheirOtherStateAndAnimateIt)
{
    OpenableInput openable;
    // A reset panel still writes its full set of keys, including the empty description and the
    // glyph without frames.
    openable.resetPanel();
    EXPECT_TRUE(sameJson(formOf(openable), R"({"openable": {"block_light": false, "collidable": false,
        "description": "", "height": 0, "glyph": {"frames": [], "random_frame_start": false}}})"));

    const nlohmann::json door =
        nlohmann::json::parse(R"({"openable": {"block_light": true, "collidable": false,
        "description": "Open.", "height": 2, "glyph": {"frames": [{"color": [1, 2, 3], "delay": 100, "index": 5},
        {"color": [4, 5, 6], "delay": 200, "index": 6}], "random_frame_start": false}}})");
    EXPECT_EQ(roundTrip(openable, door), door);
    EXPECT_TRUE(sameJson(formOf(openable), door.dump()));
    std::vector<int> shown;
    // The frames last 100 and 200. Updates of 60 bring the time to 60, still frame 0, then to 120,
    // which passes 100 and shows frame 1 with 20 left over, then to 80 in that frame, which is
    // short of 200.
    for (int step = 0; step < 3; ++step) {
        openable.update(60.0f);
        shown.push_back(openable.glyph.currentFrame);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1}));

    openable.resetPanel();
    // The time passed is 180 against a delay of 10, so an animation that advanced without wrapping
    // would point past the single frame.
    openable.loadDefinition(nlohmann::json::parse(
        R"({"openable": {"glyph": {"frames": [{"color": [1, 2, 3], "delay": 10, "index": 5}]}}})"));
    for (int step = 0; step < 3; ++step)
        openable.update(60.0f);
    EXPECT_EQ(openable.glyph.currentFrame, 0) << "one frame never changes";

    // Tab from the description ends the chain on the glyph panel, with nothing focused.
    clickOn(openable, openable.descriptionBox);
    ASSERT_TRUE(openable.descriptionBox.focused);
    tab({&openable});
    EXPECT_FALSE(openable.descriptionBox.focused);
    EXPECT_FALSE(openable.heightBox.focused);
}

TEST_F(EntryPanels, MapConnectorsKeepABareLevelUntilEdited)
{
    MapConnectorInput connector(options);
    // A bare number is the short way to store a level. The round trip must leave it as 3, although
    // the panel's own form is an object with an empty opposite.
    nlohmann::json stored = {{"map_connector", 3}};
    EXPECT_EQ(roundTrip(connector, stored), stored);
    EXPECT_TRUE(
        sameJson(formOf(connector), R"({"map_connector": {"opposite_connector": "", "z_level": 3}})"));
    const nlohmann::json far =
        nlohmann::json::parse(R"({"map_connector": {"opposite_connector": "far_up", "z_level": -1}})");
    EXPECT_EQ(roundTrip(connector, far), far) << "an opposite no loaded mod has";
    EXPECT_TRUE(sameJson(formOf(connector), far.dump()));

    connector.resetPanel();
    connector.loadDefinition(stored);
    retype(connector, connector.zLevelBox, "-2");
    // The typed -2 ends the protection of the untouched value, so saving onto the same definition
    // replaces the bare 3 with the full object.
    connector.saveOnto(stored);
    EXPECT_TRUE(sameJson(stored, R"({"map_connector": {"opposite_connector": "", "z_level": -2}})"));

    // Tab enters at "Opposite", then "Z-level", then leaves.
    TruePositionInput before;
    MapConnectorInput next(options);
    // The z box is the last stop of the first panel, so a single Tab has to cross into the
    // connector.
    clickOn(before, before.axisBoxes[2]);
    ASSERT_TRUE(before.axisBoxes[2].focused);
    // The panels are handed over together and in screen order, because the focus has to leave one
    // panel and enter the next within the same step.
    tab({&before, &connector, &next});
    EXPECT_TRUE(connector.oppositeBox.focused);
    EXPECT_FALSE(connector.zLevelBox.focused);
    tab({&before, &connector, &next});
    EXPECT_TRUE(connector.zLevelBox.focused);
    tab({&before, &connector, &next});
    EXPECT_FALSE(connector.zLevelBox.focused);
    EXPECT_TRUE(next.oppositeBox.focused);
}

TEST_F(EntryPanels, ASpawnedDoorAndTrapHoldTheTypedValues)
{
    // This must precede the construction of the trap's panel, which takes its race choices, among
    // them race 3, from the rebuilt options.
    useNumberedRaces();
    EntityTemplates::instance().start();
    // The inner braces hold two plain strings, so they become the array ["name", "openable"],
    // while the outer pairs become an object.
    nlohmann::json door = {
        {"id", "ee_door"}, {"name", "Test Door"}, {"description", ""}, {"components", {"name", "openable"}}};
    OpenableInput openable;
    openable.resetPanel();
    // A reset leaves block_light false, so one click turns it on. That is the true value expected
    // in the spawned component.
    clickOn(openable, openable.blockLightBox);
    retype(openable, openable.heightBox, "3");
    openable.saveOnto(door);

    nlohmann::json trap = {
        {"id", "ee_trap"}, {"name", "Test Trap"}, {"description", ""}, {"components", {"name", "on_enter"}}};
    OnEnterInput onEnter(options);
    onEnter.resetPanel();
    onEnter.abilitiesBox.setSelectedKeys({"a3"});
    retype(onEnter, onEnter.chanceBox, "0.25");
    onEnter.raceBox.selectById(3);
    ASSERT_TRUE(onEnter.missingChoices().empty());
    onEnter.saveOnto(trap);

    // The two definitions are added to a copy of those already registered, so the registry is
    // given the earlier entities along with the new ones.
    std::map<std::string, nlohmann::json> definitions = registries.entities.definitions();
    definitions["ee_door"] = door;
    definitions["ee_trap"] = trap;
    registries.entities.loadDefinitions(definitions);
    Manager manager;
    manager.registerComponents();
    const int spawnedDoor = registries.entities.createEntity("ee_door", {2, 3, 0}, manager);
    // An id of 0 means that nothing was spawned. The test stops here in that case, since the
    // component lookups need a real entity, and prints the definition that failed.
    ASSERT_NE(spawnedDoor, 0) << door.dump();
    EXPECT_TRUE(manager.getComponent<Openable>(spawnedDoor).blockLight);
    EXPECT_EQ(manager.getComponent<Openable>(spawnedDoor).height, 3);
    const int spawnedTrap = registries.entities.createEntity("ee_trap", {4, 3, 0}, manager);
    ASSERT_NE(spawnedTrap, 0) << trap.dump();
    const OnEnter& read = manager.getComponent<OnEnter>(spawnedTrap);
    EXPECT_EQ(read.abilities, (std::set<std::string>{"a3"}));
    EXPECT_FLOAT_EQ(static_cast<float>(read.triggerChance), 0.25f);
    EXPECT_EQ(read.changeToRace, 3);
}

} // namespace
