// The entity editor's model on the core mod: every definition opened and saved unchanged gives its file
// back byte for byte; edits made through the panels reach the file, the loader and a spawn; names, ids
// and damaged data that must not reach a file are refused with the file left as it was.
#include "editors/EditorTestSupport.h"
#include "editors/ModFolderWatch.h"

#include <algorithm>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "components/Health.h"
#include "components/Moveable.h"
#include "core/WorldReset.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "editors/entity/EntityEditState.h"
#include "editors/inputs/EquipmentInputs.h"
#include "editors/inputs/KeyListInputs.h"
#include "editors/inputs/SingleValueInputs.h"
#include "editors/inputs/TextInputs.h"
#include "editors/inputs/VitalsInputs.h"
#include "editors/inputs/WeaponInputs.h"

namespace {

namespace fs = std::filesystem;
// The tests also spell this name out in expected ids ("play_edits_Iron_Sword"), in watched paths
// and in the text of mod.json, so a change here has to be made in those literals too.
constexpr const char* scratchMod = "play_edits";

std::string entityFileText(const fs::path& path)
{
    std::string text;
    Kelvane::readFile(path.string(), text);
    return text;
}

// Each test runs the real core definitions against a scratch mod of its own. The base set-up comes
// first, then folders and links, then the load, then the panels, as each step uses what the one
// before it made.
class EntityEditing : public EditorTest
{
  protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        fs::create_directories(temp.root() / "data" / "mods" / scratchMod);
        // The core mod is linked, not copied, so anything written below this path would land in
        // the source tree. Tests write only inside modFolder().
        fs::create_directory_symlink(sourceRoot() / "data" / "mods" / "core_2", temp.root() / "data" / "mods" / "core_2");
        fs::create_directory_symlink(sourceRoot() / "data" / "Assets", temp.root() / "Assets");
        Kelvane::writeFile(R"({"name": "play_edits", "mods_required": ["core_2"]})",
                           (modFolder() / "mod.json").string());
        // A loader that does nothing takes the place of the cursor loader, so loading the core
        // data fills no cursor table.
        AssetRegistry::instance().setCursorLoader(
            [](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        GlobalSettings::instance().mods = {"core_2"};
        resetWorldState();
        ModLoader::instance().loadMods({"core_2"});
        // Saves go to the mod named here. It is a field of a singleton that outlives the test,
        // which is why TearDown clears it.
        ModLoader::instance().currentMod = scratchMod;
        // The choices are read out of the registries, so this has to follow loadMods; the panels
        // are then built from them.
        options = EditorOptions::fromRegistries();
        state.createPanels(options);
        state.resetEditor();
    }
    void TearDown() override
    {
        ModLoader::instance().currentMod.clear();
        // The panels go while the registries are still filled; the reset and the base class's own
        // clean-up come after.
        state.destroyPanels();
        resetWorldState();
        EditorTest::TearDown();
    }

    fs::path modFolder() const { return temp.root() / "data" / "mods" / scratchMod; }
    // `stem` is the file name the editor makes out of a name, without its extension: "Iron_Sword"
    // for an entity called "Iron Sword!".
    fs::path entityFile(const std::string& stem) const { return modFolder() / "entities" / (stem + ".json"); }

    // Finds the panel by its component number and casts it, so number and type must belong
    // together: 27 with HealthInput, 42 with NameInput, 20 with EquipmentInput. A mismatch is
    // reported with the number.
    template <class Panel> Panel& panelOf(int component)
    {
        auto* panel = dynamic_cast<Panel*>(state.firstPanelOf(component));
        EXPECT_NE(panel, nullptr) << component;
        return *panel;
    }
    NameInput& name() { return panelOf<NameInput>(42); }
    // Types a new name over the old one through the Name panel's box.
    void rename(const std::string& text)
    {
        NameInput& panel = name();
        drawPanel(panel);
        retype(panel, panel.nameBox, text);
    }
    // A missing folder gives the same empty list as an empty one, so a test can ask for "no file
    // written" without knowing whether a save made the folder. Sorting is needed because directory
    // order is unspecified.
    std::vector<std::string> entityFiles() const
    {
        std::vector<std::string> names;
        if (fs::is_directory(modFolder() / "entities"))
            for (const auto& entry : fs::directory_iterator(modFolder() / "entities"))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before `state`, so the folder is destroyed after it.
    TempWorkFolder temp;
    EntityEditState state;
};

TEST_F(EntityEditing, EveryCoreDefinitionOpenedAndSavedGivesItsFileBack)
{
    const fs::path folder = sourceRoot() / "data/mods/core_2/entities";
    int saved = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".json")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        // Kept as raw text, not parsed, because the comparison below is on bytes: key order,
        // indentation and line ends count as well as values.
        const std::string core = entityFileText(entry.path());
        // The id is read from inside the file, so the test does not rely on file names matching
        // ids.
        const std::string id = nlohmann::json::parse(core)["id"].get<std::string>();
        state.resetEditor();
        state.editedId = id;
        state.loadDefinition();
        // The load error is printed with the failure, and SCOPED_TRACE adds the file, which
        // together point at the definition that would not open.
        ASSERT_FALSE(state.readOnly) << state.loadError;
        const EntitySaveOutcome outcome = state.saveDefinition();
        ASSERT_TRUE(outcome.saved) << outcome.message << " " << (outcome.arguments.empty() ? "" : outcome.arguments[0]);
        EXPECT_FALSE(state.unsaved);
        EXPECT_EQ(state.editedId, id);
        const std::vector<std::string> written = entityFiles();
        ASSERT_EQ(written.size(), 1u);
        // The editor picks the file name itself, so the one file found is read back whatever it is
        // called.
        EXPECT_EQ(entityFileText(modFolder() / "entities" / written[0]), core);
        // Without this the next definition would find two files and fail the count of one above.
        fs::remove(modFolder() / "entities" / written[0]);
        ++saved;
    }
    // Guards against a wrong or empty folder, where the loop would run zero times and the test
    // would pass having checked nothing.
    EXPECT_GT(saved, 250);
}

// A core creature saved into the mod open for editing: untouched, its copy there is its file byte for
// byte; one field changed changes that key alone; a refused save writes nothing; and no file outside
// the mod's folder is ever touched.
TEST_F(EntityEditing, ACoreCreatureSavedIntoTheModTouchesOnlyItsFileThere)
{
    const std::string core = entityFileText(sourceRoot() / "data/mods/core_2/entities/Grey_Wolf.json");
    const std::vector<std::string> itsFile{"data/mods/play_edits/entities/Grey_Wolf.json"};
    // Watches the whole work folder, not just the mod, so a stray file written beside the mod
    // would show up in changed().
    ModFolderWatch watch(temp.root());
    state.editedId = "core_2_Grey_Wolf";
    state.loadDefinition();
    ASSERT_FALSE(state.readOnly) << state.loadError;
    ASSERT_TRUE(state.saveDefinition().saved);
    EXPECT_EQ(watch.changed(), itsFile);
    EXPECT_EQ(entityFileText(entityFile("Grey_Wolf")), core);

    HealthInput& health = panelOf<HealthInput>(27);
    drawPanel(health);
    retype(health, health.healthBox, "41");
    ASSERT_TRUE(state.saveDefinition().saved);
    // The watch has not been restarted since the first save, so this covers both saves together:
    // still one file.
    EXPECT_EQ(watch.changed(), itsFile);
    const nlohmann::json written = nlohmann::json::parse(entityFileText(entityFile("Grey_Wolf")));
    // Compared as parsed JSON, key by key at the top level, so a failure names the keys that
    // moved.
    EXPECT_EQ(differingKeys(nlohmann::json::parse(core), written), std::vector<std::string>{"health"});
    EXPECT_EQ(written["health"], 41);

    // Restarted so that the two good saves no longer count and an empty list means the refused
    // save wrote nothing.
    watch.restart();
    rename("");
    EXPECT_FALSE(state.saveDefinition().saved);
    EXPECT_TRUE(watch.changed().empty());
}

TEST_F(EntityEditing, ACreatureEditedThroughThePanelsIsReadBackAndSpawnsAsEdited)
{
    // A core creature with health, abilities and movement.
    std::string wolf;
    // Picks the creature by the components it lists instead of by id, so the test does not hang on
    // one core file; the first match is enough.
    for (const auto& [id, definition] : EntityDatabase::instance().definitions()) {
        const auto& components = definition["components"];
        const auto has = [&](const char* key) { return std::find(components.begin(), components.end(), key) != components.end(); };
        if (has("health") && has("moveable") && has("ability_user") && has("humanoid")) {
            wolf = id;
            break;
        }
    }
    ASSERT_FALSE(wolf.empty());
    // A copy, since reloadMods below loads the definitions again and the old values are still
    // needed for the comparison.
    const nlohmann::json before = EntityDatabase::instance().getDefinitionJson(wolf);
    state.editedId = wolf;
    state.loadDefinition();
    ASSERT_FALSE(state.readOnly) << state.loadError;

    HealthInput& health = panelOf<HealthInput>(27);
    drawPanel(health);
    retype(health, health.healthBox, "37");
    AbilityUserInput& abilities = panelOf<AbilityUserInput>(1);
    // The last ability by key is added to those already chosen. setSelectedKeys takes the whole
    // selection, so the present keys are read first and passed back with the new one.
    const std::string ability = options.abilities.rbegin()->first;
    std::vector<std::string> chosen = abilities.box.selectedKeys();
    chosen.push_back(ability);
    abilities.box.setSelectedKeys(chosen);
    // 41 is Moveable, which the chosen creature is known to have, so the toggle switches it off;
    // the line below makes sure of the direction.
    state.toggleComponent(41);
    ASSERT_FALSE(state.componentEnabled[41]);
    ASSERT_TRUE(state.saveDefinition().saved);

    // Makes the loader read the saved file, so the checks below see what reached the disk and not
    // what the editor holds in memory.
    ModLoader::instance().reloadMods();
    const nlohmann::json& after = EntityDatabase::instance().getDefinitionJson(wolf);
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(after["health"], 37) << after.dump();
    EXPECT_FALSE(after.contains("moveable"));
    // Four keys are left out because the edits touch them: health was retyped, moveable removed,
    // components lost an entry and ability_user gained an ability. The rest must come through
    // unchanged.
    for (const auto& [key, value] : before.items())
        if (key != "health" && key != "moveable" && key != "components" && key != "ability_user")
            EXPECT_EQ(after[key], value) << key;
    // A manager of its own for the spawn; its component types have to be registered before an
    // entity can be created in it.
    Manager scratch;
    scratch.registerComponents();
    const int creature = EntityDatabase::instance().createEntity(wolf, {1, 1, 0}, scratch);
    // Zero stands for no entity, and the component lookups below need a real one.
    ASSERT_NE(creature, 0);
    EXPECT_EQ(scratch.getComponent<Health>(creature).maximum, 37.0f);
    EXPECT_FALSE(scratch.has<Moveable>(creature));
}

TEST_F(EntityEditing, NamesBecomeFileNamesInsideTheModAndIdsStay)
{
    // The blank becomes an underscore and the "!" is dropped, giving "Iron_Sword"; the id is the
    // mod's name, an underscore and that stem.
    rename("Iron Sword!");
    ASSERT_TRUE(state.saveDefinition().saved);
    EXPECT_EQ(state.editedId, "play_edits_Iron_Sword");
    EXPECT_TRUE(fs::exists(entityFile("Iron_Sword")));

    // Renaming keeps the id and moves the file: the new one written, then the old one gone.
    rename("Iron Blade");
    ASSERT_TRUE(state.saveDefinition().saved);
    // The id still says Iron_Sword although the file is now Iron_Blade.json: it is made at the
    // first save and kept, so other definitions that refer to it go on working.
    EXPECT_EQ(state.editedId, "play_edits_Iron_Sword");
    EXPECT_EQ(entityFiles(), std::vector<std::string>{"Iron_Blade.json"});

    // Slashes and dots are dropped: the file stays in the mod's entities folder.
    state.resetEditor();
    rename("../../x");
    ASSERT_TRUE(state.saveDefinition().saved);
    EXPECT_TRUE(fs::exists(entityFile("x")));

    // A pasted novel is cut to the longest name kept.
    state.resetEditor();
    NameInput& panel = name();
    drawPanel(panel);
    clickOn(panel, panel.nameBox);
    // 10000 characters go in by way of the clipboard, and the length is checked on the box itself
    // with no save in between, so the cut is made on input.
    pasteText(std::string(10000, 'a'));
    runFrame(panel);
    releaseAll();
    EXPECT_EQ(panel.nameBox.text.size(), static_cast<std::size_t>(entityNameLength));
}

TEST_F(EntityEditing, ANumberedDefinitionKeepsItsNumberInTheFileName)
{
    nlohmann::json wolf = {{"id", "1234"}, {"name", "Wolf"}, {"description", ""}, {"components", {"name"}}};
    // Put straight into the database with no file behind it, so the name of the file comes from
    // the save alone.
    EntityDatabase::instance().putDefinition(wolf);
    state.editedId = "1234";
    state.loadDefinition();
    ASSERT_TRUE(state.saveDefinition().saved);
    // This id has no mod prefix, and its number goes in front of the name: "1234" and "Wolf" give
    // 1234_Wolf.json.
    EXPECT_EQ(entityFiles(), std::vector<std::string>{"1234_Wolf.json"});
}

TEST_F(EntityEditing, HiddenComponentsUnknownKeysAndTopGlyphsSurviveASave)
{
    // The core glyph with top glyphs, whose definition does not list "glyph_top".
    nlohmann::json glyph;
    // No break here: the last definition with top glyphs is the one used. If none has them,
    // `glyph` stays null and the assertion below stops the test.
    for (const auto& [id, definition] : EntityDatabase::instance().definitions())
        if (definition.contains("glyph") && definition["glyph"].contains("random_top"))
            glyph = definition["glyph"];
    ASSERT_TRUE(glyph.is_object());
    // The list is deliberately out of type order and leaves out "glyph_top", and "lore" is a key
    // no component owns, so a save that rebuilt the document from its panels alone would show.
    nlohmann::json stored = {{"id", "play_edits_Keeper"},
                             {"name", "Keeper"},
                             {"description", ""},
                             {"components", {"relations", "name", "glyph", "workbench"}},
                             {"relations", {{"friends", {"a", "b"}}}},
                             {"lore", "kept as written"},
                             {"glyph", glyph}};
    EntityDatabase::instance().putDefinition(stored);
    state.editedId = "play_edits_Keeper";
    state.loadDefinition();
    EXPECT_TRUE(state.componentEnabled[54]) << "relations";
    // 26 is on because the glyph data holds "random_top", even though the component list does not
    // mention it.
    EXPECT_TRUE(state.componentEnabled[26]) << "a top glyph switches its component on";
    rename("Keeper Two");
    const EntitySaveOutcome outcome = state.saveDefinition();
    ASSERT_TRUE(outcome.saved) << outcome.message << " " << (outcome.arguments.empty() ? "" : outcome.arguments[0]);
    const nlohmann::json written = nlohmann::json::parse(entityFileText(entityFile("Keeper_Two")));
    EXPECT_EQ(written["relations"], stored["relations"]);
    EXPECT_EQ(written["lore"], "kept as written");
    EXPECT_EQ(written["glyph"]["random_top"], stored["glyph"]["random_top"]);
    // Unchanged components stay as listed; switching one changes the list into type order.
    EXPECT_EQ(written["components"], stored["components"]);
    // Switching on 10, collidable, makes the save write the list anew from the enabled components,
    // by number: 10 collidable, 25 glyph, 26 glyph_top, 42 name, 54 relations, then workbench.
    state.toggleComponent(10);
    ASSERT_TRUE(state.saveDefinition().saved);
    EXPECT_TRUE(sameJson(nlohmann::json::parse(entityFileText(entityFile("Keeper_Two")))["components"],
                         R"(["collidable", "glyph", "glyph_top", "name", "relations", "workbench"])"));
}

TEST_F(EntityEditing, RefusedSavesTouchNoFileAndSayWhy)
{
    // One refused save: `arrange` brings the freshly reset editor into the bad state, and
    // `message` is the text number the save must answer with. A null `argument` leaves the
    // arguments unchecked.
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        int message;
        // The one argument the message names, when it matters.
        const char* argument = nullptr;
    };
    // Lives outside the table because the lambdas capture it by reference and run only later, in
    // the loop.
    nlohmann::json taken = {{"id", "play_edits_Taken"}, {"name", "Taken"}, {"description", ""}, {"components", {"name"}}};
    const Case table[] = {
        {"an empty name", [&] { rename(""); }, EntityEditorText::NeedsName},
        {"only punctuation", [&] { rename("!!!"); }, EntityEditorText::NeedsName},
        {"only blanks", [&] { rename("   "); }, EntityEditorText::NeedsName},
        {"blanks and a dash", [&] { rename(" - "); }, EntityEditorText::NeedsName},
        {"another definition's name",
         [&] {
             // The other definition exists in the database only, so the clash is found among the
             // loaded definitions and not among files.
             EntityDatabase::instance().putDefinition(taken);
             rename("Taken");
         },
         EntityEditorText::NameTaken},
        {"no mod open",
         [&] {
             rename("Lost");
             // The name is valid here, so the missing mod is the only reason left to refuse; the
             // loop puts the mod back after the case.
             ModLoader::instance().currentMod.clear();
         },
         EntityEditorText::NoMod},
        {"the core mod without debugging",
         [&] {
             rename("Lost");
             GlobalSettings::instance().debugEnabled = false;
             ModLoader::instance().currentMod = "core_2";
         },
         EntityEditorText::CoreLocked},
        {"a choice left open",
         [&] {
             rename("Lost");
             // 20 is Equipment. A row just added has nothing chosen in it, and that must stop the
             // save.
             state.toggleComponent(20);
             panelOf<EquipmentInput>(20).addRow();
         },
         EntityEditorText::MissingChoice},
        // The game fills these slots only in play, so an item given there would be dropped unsaid.
        {"an item in the bag slot of the file",
         [&] {
             rename("Lost");
             state.toggleComponent(20);
             // The slot comes in through loaded data here; the next case reaches the same refusal
             // through a choice made in the panel.
             panelOf<EquipmentInput>(20).loadDefinition(
                 nlohmann::json::parse(R"({"equipment": {"bag": [{"id": "ed_sword", "chance": 1.0}]}})"));
         },
         slotNeverGivenText, "Bag"},
        {"a spare weapon slot chosen",
         [&] {
             rename("Lost");
             state.toggleComponent(20);
             EquipmentInput& equipment = panelOf<EquipmentInput>(20);
             equipment.addRow();
             equipment.rows[0].slotBox.selectById(16);
             runFrame(equipment);
         },
         slotNeverGivenText, "Spare Weapon"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's name and components, so each refusal has a single cause.
        state.resetEditor();
        c.arrange();
        const EntitySaveOutcome outcome = state.saveDefinition();
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.message, c.message);
        if (c.argument)
            EXPECT_EQ(outcome.arguments, std::vector<std::string>{c.argument});
        // A refused save must leave the entity marked as unsaved, so the work still counts as
        // unfinished.
        EXPECT_TRUE(state.unsaved);
        EXPECT_TRUE(entityFiles().empty());
        // Two of the cases change the open mod; without this the cases after them would be refused
        // for that reason instead of their own.
        ModLoader::instance().currentMod = scratchMod;
    }
}

// A file the game did not load is still the modder's: a new entity of the same name leaves it alone.
TEST_F(EntityEditing, ANewEntityLeavesAFileOfItsNameThatWasNotLoaded)
{
    // These files are written after the load and no reload follows, so the database knows nothing
    // of them. Only a look at the disk can reveal that the name is in use.
    const std::pair<const char*, const char*> files[] = {
        {"cut short", R"({"id": "play_edits_Wolf", "name": "Wo)"},
        {"skipped by the loader", R"({"id": "play_edits_Wolf", "name": "Wolf", "components": ["name", "health"], "health": "x"})"},
        {"with no id", R"({"name": "Wolf"})"},
    };
    for (const auto& [what, text] : files) {
        SCOPED_TRACE(what);
        state.resetEditor();
        fs::create_directories(modFolder() / "entities");
        Kelvane::writeFile(text, entityFile("Wolf").string());
        rename("Wolf");
        const EntitySaveOutcome outcome = state.saveDefinition();
        EXPECT_FALSE(outcome.saved);
        // WriteFailed and not NameTaken: no loaded definition has the name, so the refusal comes
        // from the file standing in the way.
        EXPECT_EQ(outcome.message, EntityEditorText::WriteFailed);
        // No id is handed out on failure, so the entity is still a new one and a later save under
        // another name starts afresh.
        EXPECT_TRUE(state.editedId.empty());
        EXPECT_EQ(entityFiles(), std::vector<std::string>{"Wolf.json"});
        EXPECT_EQ(entityFileText(entityFile("Wolf")), text);
    }
}

TEST_F(EntityEditing, ADamagedDefinitionOpensReadOnly)
{
    // "health" holds text where a number belongs, while the name is sound, so the test can tell
    // whether the good parts are shown or not.
    nlohmann::json damaged = {{"id", "play_edits_Broken"}, {"name", "Broken"}, {"description", ""},
                              {"components", {"name", "health"}}, {"health", "x"}};
    EntityDatabase::instance().putDefinition(damaged);
    state.editedId = "play_edits_Broken";
    state.loadDefinition();
    EXPECT_TRUE(state.readOnly);
    EXPECT_NE(state.loadError.find("health"), std::string::npos) << state.loadError;
    EXPECT_TRUE(name().nameBox.text.empty()) << "every panel is emptied";
    // The save is refused for the state itself, before names or files come into it, so the emptied
    // panels can never replace the damaged definition.
    EXPECT_EQ(state.saveDefinition().message, EntityEditorText::ReadOnly);
    EXPECT_TRUE(entityFiles().empty());
}

TEST_F(EntityEditing, AReadOnlyFolderChangesNoFileAndSaysSo)
{
    rename("Stone");
    ASSERT_TRUE(state.saveDefinition().saved);
    const std::string before = entityFileText(entityFile("Stone"));
    // Without write permission on the folder, entries can be neither added nor removed, which
    // blocks both halves of a rename: writing Pebble.json and removing Stone.json.
    fs::permissions(modFolder() / "entities", fs::perms::owner_write, fs::perm_options::remove);
    rename("Pebble");
    const EntitySaveOutcome outcome = state.saveDefinition();
    // Given back before any check, so that a failure or the skip below still leaves a folder that
    // can be cleared away.
    fs::permissions(modFolder() / "entities", fs::perms::owner_write, fs::perm_options::add);
    // Permission bits do not hold back user 0, so the refusal cannot be brought about there.
    if (getuid() == 0)
        GTEST_SKIP() << "the super-user writes anyway";
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.message, EntityEditorText::WriteFailed);
    EXPECT_TRUE(state.unsaved);
    EXPECT_EQ(entityFiles(), std::vector<std::string>{"Stone.json"});
    EXPECT_EQ(entityFileText(entityFile("Stone")), before);
}

TEST_F(EntityEditing, AFullDiskKeepsTheOldFileAndNamesTheCause)
{
    rename("Stone");
    ASSERT_TRUE(state.saveDefinition().saved);
    const std::string before = entityFileText(entityFile("Stone"));
    // Switching Health on makes the new document differ from the stored one, so a file that had
    // been replaced would be noticed.
    state.toggleComponent(27);
    EntitySaveOutcome outcome;
    {
        // 16 bytes is less than the id line alone needs, so the write breaks off partway. The
        // braces end the limit before the checks run.
        FileSizeLimit full(16);
        outcome = state.saveDefinition();
    }
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.message, EntityEditorText::WriteFailed);
    // An assertion, because the next line reads the second argument.
    ASSERT_EQ(outcome.arguments.size(), 2u);
    // This is the system's own wording for a write past the size limit; it shows the cause is
    // passed on to the user.
    EXPECT_NE(outcome.arguments[1].find("File too large"), std::string::npos) << outcome.arguments[1];
    EXPECT_TRUE(state.unsaved);
    EXPECT_EQ(entityFiles(), std::vector<std::string>{"Stone.json"});
    EXPECT_EQ(entityFileText(entityFile("Stone")), before);
}

// A mod written by hand names its files as it likes; the editor's save takes the place of the one read.
TEST_F(EntityEditing, AFileNamedByHandIsTheOneASaveReplaces)
{
    fs::create_directories(modFolder() / "entities");
    // The name "Grey Wolf" would give Grey_Wolf.json, so wolf.json is a file the editor would not
    // find by working out the name.
    Kelvane::writeFile(R"({"id": "play_edits_wolf", "name": "Grey Wolf", "description": "", "components": ["name"]})",
                       entityFile("wolf").string());
    // The definition has to come from the loader, so that the id is tied to the file it was read
    // from.
    ModLoader::instance().reloadMods();
    state.editedId = "play_edits_wolf";
    state.loadDefinition();
    ASSERT_FALSE(state.readOnly) << state.loadError;
    rename("Grey Wolf Pup");
    ASSERT_TRUE(state.saveDefinition().saved);
    // A single file: had wolf.json stayed, two files would hold the same id at the next load.
    EXPECT_EQ(entityFiles(), std::vector<std::string>{"Grey_Wolf_Pup.json"});
    // Loading again shows that the id survived the change of file and now carries the new name.
    ModLoader::instance().reloadMods();
    EXPECT_EQ(EntityDatabase::instance().getDefinitionJson("play_edits_wolf")["name"], "Grey Wolf Pup");
}

// Another program's change to the open definition's file is not written over unseen: the first save
// names the file and leaves it, a second one writes the entity over it. Cut short, it is never written over.
TEST_F(EntityEditing, AFileChangedOutsideTheEditorIsNamedBeforeItIsWrittenOver)
{
    rename("Stone");
    ASSERT_TRUE(state.saveDefinition().saved);
    const std::string outside =
        R"({"id": "play_edits_Stone", "name": "Stone", "description": "By hand", "components": ["name"]})";
    Kelvane::writeFile(outside, entityFile("Stone").string());
    // 74 is Weight. The outside text lacks it, so the "weight" key looked for further down can
    // only come from the editor's save.
    state.toggleComponent(74);
    const EntitySaveOutcome first = state.saveDefinition();
    EXPECT_FALSE(first.saved);
    EXPECT_EQ(first.message, EntityEditorText::ChangedOutside);
    EXPECT_EQ(first.arguments, std::vector<std::string>{"data/mods/play_edits/entities/Stone.json"});
    EXPECT_TRUE(state.unsaved);
    EXPECT_EQ(entityFileText(entityFile("Stone")), outside);
    // Nothing is changed between the two saves: having been told once is what lets the second one
    // through.
    ASSERT_TRUE(state.saveDefinition().saved);
    EXPECT_EQ(entityFiles(), std::vector<std::string>{"Stone.json"});
    EXPECT_NE(entityFileText(entityFile("Stone")).find("\"weight\""), std::string::npos);
    // Saved over, the file is the editor's again: the next save goes through at once.
    state.toggleComponent(74);
    EXPECT_TRUE(state.saveDefinition().saved);

    const std::string cut = R"({"id": "play_edits_Stone", "na)";
    Kelvane::writeFile(cut, entityFile("Stone").string());
    state.toggleComponent(74);
    // Pressed twice because a second save is what writes over a file that is whole; a damaged one
    // must refuse that press as well.
    for (int press = 0; press < 2; ++press) {
        const EntitySaveOutcome refused = state.saveDefinition();
        EXPECT_FALSE(refused.saved);
        EXPECT_EQ(refused.message, EntityEditorText::WriteFailed);
        EXPECT_EQ(entityFileText(entityFile("Stone")), cut);
    }
}

TEST_F(EntityEditing, RebuiltPanelsShowWhatWasTypedSavedOrNot)
{
    // A new entity whose name is refused: nothing saved, nothing typed lost.
    state.toggleComponent(27);
    // A name without a letter or digit is refused, so the typed text exists only in the panels
    // when they are rebuilt.
    rename("!!!");
    HealthInput& before = panelOf<HealthInput>(27);
    drawPanel(before);
    retype(before, before.healthBox, "41");
    EXPECT_FALSE(state.saveDefinition().saved);
    state.rebuildPanels(options);
    EXPECT_EQ(name().nameBox.text, "!!!");
    EXPECT_EQ(panelOf<HealthInput>(27).healthBox.getValue(), 41);

    // An open definition changed and not saved: the change survives and the rest stays as stored.
    state.resetEditor();
    // Any definition will do, so the first in the database is taken, as a copy.
    nlohmann::json stored = EntityDatabase::instance().getDefinitionJson(EntityDatabase::instance().definitions().begin()->first);
    state.editedId = stored["id"];
    state.loadDefinition();
    // The baseline is built by the panels and not taken from `stored`, so both sides of the last
    // comparison went through the same code.
    const nlohmann::json untouched = state.buildDocument();
    rename("Renamed Thing");
    state.rebuildPanels(options);
    nlohmann::json document = state.buildDocument();
    EXPECT_EQ(document["name"], "Renamed Thing");
    // With the one intended change put back, the whole documents can be compared and anything else
    // lost in the rebuild shows.
    document["name"] = untouched["name"];
    EXPECT_EQ(document, untouched);
}

TEST_F(EntityEditing, TabPassesOverPanelsOfComponentsSwitchedOff)
{
    state.toggleComponent(27);
    HealthInput& health = panelOf<HealthInput>(27);
    NameInput& panel = name();
    // The two boxes that are followed, in the order of their component numbers: Health is 27, Name
    // is 42.
    const std::vector<const Kelvane::InputBox*> order{&health.healthBox, &panel.nameBox};
    const auto focusedBoxes = [&] {
        int count = 0;
        for (const Kelvane::InputBox* box : order)
            count += box->focused ? 1 : 0;
        return count;
    };
    // Armor comes before Health in panel order but is off: its boxes never take the focus.
    ArmorInput& armor = panelOf<ArmorInput>(4);
    // With no box focused yet, the first Tab lands on the first box of the first enabled panel,
    // past Armor at 4.
    state.passTab();
    EXPECT_TRUE(health.healthBox.focused);
    EXPECT_FALSE(armor.boxes[0].focused);
    // The cap of 30 turns a walk that never arrives into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 30 && !panel.nameBox.focused; ++i)
        state.passTab();
    EXPECT_TRUE(panel.nameBox.focused);
    // Moving on must also take the focus from the box left behind; two focused boxes would both
    // receive typing.
    EXPECT_EQ(focusedBoxes(), 1);
    for (int i = 0; i < 30 && !health.healthBox.focused; ++i)
        state.passTab();
    EXPECT_TRUE(health.healthBox.focused) << "the walk goes round";
    EXPECT_FALSE(armor.boxes[0].focused);
}

TEST_F(EntityEditing, TheAppearanceCopyRecoloursTheFramesPresent)
{
    rename("Painted");
    state.toggleComponent(25);
    state.firstPanelOf(25)->loadJson(
        {{"glyph", {{"frames", {{{"index", 1}, {"color", {1, 1, 1, 255}}, {"delay", 0}}}}}}});
    // Cleared by hand, so that the flag checked below can only have been set by the copy.
    state.unsaved = false;
    // The source has two frames with index 9, the target one with index 1. The first colour, 70,
    // 80, 90, goes to that frame, its index stays 1 and the second source frame has nowhere to go.
    state.copyAppearance({{"glyph", {{"frames", {{{"index", 9}, {"color", {70, 80, 90, 255}}},
                                                 {{"index", 9}, {"color", {0, 0, 0, 255}}}}}}},
                          {"background", {{"color", {40, 50, 60}}}},
                          {"openable", {{"glyph", {{"color", {1, 1, 1, 255}}}}}}});
    EXPECT_TRUE(state.unsaved);
    // 6 is Background, off until now: the copy switches it on because the source has one.
    EXPECT_TRUE(state.componentEnabled[6]);
    EXPECT_FALSE(state.componentEnabled[45]) << "Openable is never switched on by a copy";
    const nlohmann::json document = state.buildDocument();
    EXPECT_EQ(document["background"]["color"][0], 40);
    const nlohmann::json& frames = document["glyph"]["frames"];
    // Still one frame: a copy brings colours over and never adds frames.
    ASSERT_EQ(frames.size(), 1u) << frames.dump();
    EXPECT_EQ(frames[0]["index"], 1);
    EXPECT_EQ(frames[0]["color"][0], 70);
    EXPECT_FALSE(document.contains("openable"));
}

} // namespace
