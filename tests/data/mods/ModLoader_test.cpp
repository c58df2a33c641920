/*
 * Loads mods from folders on disk and checks what is left behind: the databases, the asset
 * registry, the settings, the loader's own list and the log. A test puts its mods under
 * "data/mods" of a fresh working folder or into a faked workshop folder, then calls the loader
 * with their names. The databases are shared by the whole process and outlast a test, so the
 * checks rely on a load clearing what the one before it left. The log instead grows over the loads
 * of a test, so a line from an earlier load still matches later.
 */
#include "data/mods/ModLoader.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/audio/AudioTestSupport.h"
#include "ModLoaderTestSupport.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WeatherDatabase.h"

using nlohmann::json;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// The keys come in the table's own order, so ElementsAre in the tests checks that order too.
// Digits sort before letters, which puts "12" ahead of "good_Pelt".
std::vector<std::string> keys(const auto& table)
{
    std::vector<std::string> result;
    for (const auto& [key, value] : table)
        result.push_back(key);
    return result;
}

// Keeps the order of the definitions, which the tests also use to pick an event by its index.
std::vector<std::string> weatherIds()
{
    std::vector<std::string> ids;
    for (const WeatherDefinition& weather : WeatherDatabase::instance().definitions)
        ids.push_back(weather.id);
    return ids;
}

// A missing entity and one without a name give different texts, so a failed comparison tells which
// of the two happened.
std::string entityName(const std::string& id)
{
    const auto& definitions = EntityDatabase::instance().definitions();
    auto found = definitions.find(id);
    return found == definitions.end() ? "<none>" : found->second.value("name", "<unnamed>");
}

// Where `first` appears before `second` in `text`.
bool inOrder(const std::string& text, const std::string& first, const std::string& second)
{
    // Compares the first place of each text, and a text that is missing makes the result false.
    // For a log of several loads, cut out the part that matters before calling this.
    const auto a = text.find(first);
    const auto b = text.find(second);
    return a != std::string::npos && b != std::string::npos && a < b;
}

} // namespace

TEST_F(ModLoaderTest, AGoodModReachesEveryRegistry)
{
    installMod("good");
    loader.loadMods({"good"});

    EXPECT_THAT(keys(EntityDatabase::instance().definitions()), ElementsAre("12", "good_Pelt", "good_Wolf"));
    const auto& animations = EntityDatabase::instance().animations();
    EXPECT_THAT(keys(animations), ElementsAre("7", "good_Swing"));
    EXPECT_EQ(animations.at("good_Swing").value("name", ""), "Swing Again");

    const auto& abilities = AbilityDatabase::instance().abilities();
    EXPECT_THAT(keys(abilities), ElementsAre("good_Bolt", "good_Dash"));
    EXPECT_EQ(abilities.at("good_Bolt").costItem, "");
    EXPECT_EQ(abilities.at("good_Dash").costItem, "0");

    EXPECT_THAT(weatherIds(), ElementsAre("good_Fog", "good_Rain")) << "handed over in id order";
    // The definitions are in id order, so index 1 is good_Rain.
    EXPECT_EQ(*WeatherDatabase::instance().definitions[1].biomes.begin(), 9);

    const SkillDatabase& skills = SkillDatabase::instance();
    EXPECT_EQ(skills.getAmplifier("good_Reach").range, 2) << "the later amplifier of an id is kept";
    EXPECT_EQ(skills.getAmplifier("good_Plain").type, 0);
    EXPECT_EQ(AbilityDatabase::instance().getEffect("good_Focus").name, "Focus")
        << "the first stacker of an id in a file is kept";
    EXPECT_EQ(AbilityDatabase::instance().getEffect("good_Focus").duration, 20.0f);

    EXPECT_THAT(keys(assets.itemTileSheets), ElementsAre("good_Pelt"));
    EXPECT_THAT(keys(assets.glyphTileSheets), ElementsAre("good_Wolf"));
    EXPECT_THAT(keys(assets.abilityTileSheets), ElementsAre("good_Bolt", "good_Dash"));
    EXPECT_THAT(keys(assets.amplifierTileSheets), ElementsAre("good_Reach")) << "image -1 takes no sheet";
    EXPECT_THAT(keys(assets.stackerTileSheets), ElementsAre("good_Focus"));
    // The fixture gives each base sheet as many columns as its id, so 6 columns mean that this
    // sheet was copied from base sheet 6.
    EXPECT_EQ(assets.itemTileSheets.at("good_Pelt").columns, 6);

    EXPECT_TRUE(GlobalSettings::instance().drawAllGlyphs);
    EXPECT_THAT(loader.modList, ElementsAre("good"));
    // Definitions are staged in the loader first and handed to the databases at the end of the
    // load, which must leave the staging tables empty.
    EXPECT_TRUE(loader.stagedEntities.empty() && loader.stagedAnimations.empty() &&
                loader.stagedAbilities.empty() && loader.stagedWeather.empty());
    for (const char* line : {"Loaded 3 entities.", "Loaded 2 animations.", "Loaded 2 abilities.",
                             "Loaded 0 prefixes, 0 suffixes, 0 artifacts.", "Loaded 2 weather events."})
        EXPECT_THAT(log.text(), HasSubstr(line));
    EXPECT_THAT(log.text(), Not(HasSubstr("[error]")));
}

TEST_F(ModLoaderTest, AnEmptyListClearsEverythingAndHandsOverNothing)
{
    installMod("good");
    // The first load fills the registries; without it the empty tables below would prove nothing.
    loader.loadMods({"good"});
    loader.loadMods({});

    EXPECT_TRUE(EntityDatabase::instance().definitions().empty());
    EXPECT_TRUE(AbilityDatabase::instance().abilities().empty());
    EXPECT_TRUE(AbilityDatabase::instance().stackers().empty());
    EXPECT_TRUE(SkillDatabase::instance().amplifiers().empty());
    EXPECT_TRUE(WeatherDatabase::instance().definitions.empty());
    EXPECT_TRUE(assets.itemTileSheets.empty());
    EXPECT_FALSE(GlobalSettings::instance().drawAllGlyphs);
    const std::string text = log.text();
    // The log holds both loads, so the search runs from the end to cut out the second one.
    const std::string last = text.substr(text.rfind("Loading mods:"));
    EXPECT_THAT(last, Not(HasSubstr("- ")));
    // The counts are logged after all mods are done, because the hand-over to the databases comes
    // last.
    EXPECT_TRUE(inOrder(last, "All mods loaded.", "Loaded 0 entities."));
    EXPECT_THAT(last, HasSubstr("Loaded 0 races."));
}

TEST_F(ModLoaderTest, EntityFilesAreRewrittenOnlyWhenTheirIdsWereNumbers)
{
    installMod("good");
    // Read before the load, so the later comparison shows that a file whose ids are already text
    // keeps its exact bytes.
    const std::string wolf = readTestFile("data/mods/good/entities/Wolf.json");
    loader.loadMods({"good"});

    EXPECT_EQ(readTestFile("data/mods/good/entities/Wolf.json"), wolf);
    // The number 12 has become the text "12". The closing brace as the last character shows that
    // no newline is added at the end.
    const std::string migrated = readTestFile("data/mods/good/entities/12_Old_Stone.json");
    const json stone = json::parse(migrated);
    EXPECT_EQ(stone["id"], "12");
    EXPECT_EQ(stone["usable"], (json{{"recipe", ""}, {"ability", ""}}));
    EXPECT_EQ(migrated.back(), '}');

    // The file is dated an hour back, so a second write would show even where file times are
    // coarse.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time("data/mods/good/entities/12_Old_Stone.json", old);
    loader.loadMods({"good"});
    EXPECT_EQ(std::filesystem::last_write_time("data/mods/good/entities/12_Old_Stone.json"), old)
        << "a migrated file is not written again";
}

TEST_F(ModLoaderTest, ABrokenFileFailsAloneAndTheLoadGoesOn)
{
    // The broken mod comes first, so whatever is found of the good one was loaded after the
    // failures.
    installMods({"broken", "good"});
    loader.loadMods({"broken", "good"});

    const std::string text = log.text();
    // broken_Glow stands beside two animation files that fail, so an error costs the one file and
    // not the mod's whole folder.
    EXPECT_THAT(keys(EntityDatabase::instance().animations()), ElementsAre("7", "broken_Glow", "good_Swing"));
    EXPECT_THAT(text,
                HasSubstr("Unable to load animation from file data/mods/broken/animations/a_no_id.json"));
    EXPECT_THAT(text, HasSubstr("Unable to load file data/mods/broken/animations/b_cut_short.json"));

    EXPECT_TRUE(AbilityDatabase::instance().abilities().contains("broken_Fine"));
    EXPECT_FALSE(AbilityDatabase::instance().abilities().contains("broken_Costless"));
    EXPECT_THAT(text, HasSubstr("Unable to load ability broken_Costless from file "
                                "data/mods/broken/abilities/no_cost.json. Cause: cost"));

    EXPECT_EQ(entityName("broken_Fine"), "Fine");
    EXPECT_EQ(entityName("broken_Armed"), "<none>");
    EXPECT_EQ(entityName("broken_Torn"), "<none>");
    EXPECT_THAT(text, HasSubstr("Unable to load entity from file data/mods/broken/entities/B_Armed.json. "
                                "Cause: equipment.hand"));
    EXPECT_THAT(text, HasSubstr("Unable to load file data/mods/broken/entities/A_Torn.json"));
    // This file is readable and has an id, unlike the torn one. It fails on its weapon data, and
    // the message then names the definition and the mod as well as the file.
    EXPECT_EQ(entityName("broken_Sword"), "<none>") << "its weapon data is bad";
    EXPECT_THAT(text, HasSubstr("Unable to load entity definition broken_Sword of mod broken from file "
                                "data/mods/broken/entities/D_Sword.json: weapon.hands: missing"));

    // Weather fails by the event: broken_Hail is refused while broken_Calm from the same mod is
    // kept.
    EXPECT_THAT(weatherIds(), ElementsAre("broken_Calm", "good_Fog", "good_Rain"));
    EXPECT_THAT(text,
                HasSubstr("Unable to load weather event broken_Hail from file data/mods/broken/weather.json. "
                          "Cause: trigger_every"));
    EXPECT_THAT(text,
                HasSubstr("Unable to load amplifiers from file data/mods/broken/ability_amplifiers.json"));
    EXPECT_THAT(text, HasSubstr("Unable to load file data/mods/broken/ability_stackers.json"));
    // The two are good_Reach and good_Plain. Nothing from the broken mod's amplifier file is
    // counted.
    EXPECT_EQ(SkillDatabase::instance().amplifiers().size(), 2u) << "the next mod's amplifiers still load";
    EXPECT_THAT(keys(AbilityDatabase::instance().stackers()), ElementsAre("good_Focus", "good_Hidden"));
    // Compared to the last character, final newline included, so even a harmless change of layout
    // would show.
    EXPECT_EQ(readTestFile("data/mods/broken/entities/A_Torn.json"),
              "{\"id\": \"broken_Torn\", \"name\": \"Torn\",\n")
        << "a file that did not parse is never written";
    EXPECT_TRUE(inOrder(text, "Starting to load mod good", "All mods loaded."));
}

TEST_F(ModLoaderTest, RequiredModsLoadFirstAndTheRequiringModWins)
{
    installMods({"good", "needs_good"});
    loader.loadMods({"needs_good"});

    const std::string text = log.text();
    EXPECT_TRUE(inOrder(text, "Loading required mod good first.", "Starting to load mod good as"));
    EXPECT_TRUE(
        inOrder(text, "Starting to load mod good as", "Starting to load mod needs_good as not overwrite"));
    // This list is not in load order: the requested mod stands first although the required one was
    // loaded before it.
    EXPECT_THAT(loader.modList, ElementsAre("needs_good", "good"));
    // Both mods define good_Wolf and the later load replaces the earlier, so the requiring mod's
    // name is the one left.
    EXPECT_EQ(entityName("good_Wolf"), "Dire Wolf");
    EXPECT_EQ(WeatherDatabase::instance().definitions[1].name, "Cold Rain");
    // The requiring mod leaves this definition alone, so the required mod's version stays.
    EXPECT_EQ(entityName("good_Pelt"), "Pelt");

    // Listed itself, the required mod waits for its own turn and then wins.
    loader.loadMods({"needs_good", "good"});
    EXPECT_THAT(loader.modList, ElementsAre("needs_good", "good"));
    // Now good is loaded second and replaces the changes needs_good made to it, the reverse of the
    // first load.
    EXPECT_EQ(entityName("good_Wolf"), "Wolf");
    EXPECT_EQ(WeatherDatabase::instance().definitions[1].name, "Rain");
}

TEST_F(ModLoaderTest, ACycleOfRequiredModsIsReportedNotFollowed)
{
    installMods({"cycle_top", "cycle_a", "cycle_b"});
    loader.loadMods({"cycle_top"});

    EXPECT_THAT(log.text(), HasSubstr("Mod cycle_b requires mod cycle_a, which requires it in turn"));
    // The loop is cut at the entry that would close it, and both of its mods still load.
    EXPECT_THAT(keys(EntityDatabase::instance().animations()), ElementsAre("cycle_a_Turn", "cycle_b_Turn"));
    // The requested mod comes first and the required ones follow, cycle_b before cycle_a, which
    // needs it.
    EXPECT_THAT(loader.modList, ElementsAre("cycle_top", "cycle_b", "cycle_a"));
}

TEST_F(ModLoaderTest, AModThatRequiresItselfIsWarnedAboutAndStillLoads)
{
    installMods({"good", "self_needing"});
    // This mod has nothing of its own; it makes self_needing come in as a required mod and not as
    // a listed one.
    writeTestFile("data/mods/top/mod.json", R"({"name": "top", "mods_required": ["self_needing"]})");
    struct Case
    {
        std::vector<std::string> requested;
        std::vector<std::string> loaded;
    };
    const Case cases[] = {
        {{"self_needing"}, {"self_needing", "good"}},
        {{"top"}, {"top", "good", "self_needing"}}, // met first as a required mod
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested.front());
        // A capture of its own for each case, so the warning from the first case cannot satisfy
        // the second.
        LogCapture warnings;
        loader.loadMods(c.requested);
        EXPECT_THAT(
            warnings.text(),
            HasSubstr("Mod self_needing lists itself among its required mods; that entry is ignored."));
        // An entry naming the mod itself is dropped with its own warning and must not be reported
        // as a loop of two mods.
        EXPECT_THAT(warnings.text(), Not(HasSubstr("requires it in turn")));
        EXPECT_EQ(loader.modList, c.loaded);
        EXPECT_TRUE(EntityDatabase::instance().animations().contains("self_needing_Bow"));
    }
}

TEST_F(ModLoaderTest, ModNamesThatAreNotSingleFolderNamesAreRefused)
{
    installMod("good");
    // One refused name and one good name, to show that the refusal costs that entry alone.
    writeTestFile("data/mods/asks_out/mod.json",
                  R"({"name": "asks_out", "mods_required": ["../good", "good"]})");
    // The first two names would lead to the installed good mod if they were followed, so it is
    // their form that is refused and not a missing folder.
    for (const char* name : {"../mods/good", "good/../good", "/tmp", "..", ""}) {
        SCOPED_TRACE(name);
        loader.loadMods({name});
        EXPECT_TRUE(EntityDatabase::instance().definitions().empty());
        // The direct lookups apply the same rule as loadMods: no JSON comes back and the mod does
        // not count as existing.
        EXPECT_TRUE(loader.readModJson(name).is_null());
        EXPECT_FALSE(loader.modJsonExists(name));
    }
    EXPECT_THAT(log.text(),
                HasSubstr("Refused the mod name \"../mods/good\": a mod name must be a single folder name"));

    loader.loadMods({"asks_out"});
    EXPECT_THAT(loader.modList, ElementsAre("asks_out", "good")) << "a refused required mod is left out";
    EXPECT_EQ(entityName("good_Wolf"), "Wolf");
    EXPECT_TRUE(loader.modJsonExists("good"));
}

TEST_F(ModLoaderTest, AModWithoutUsableModInfoIsSkippedButStaysEnabled)
{
    struct Case
    {
        const char* modJson;
        const char* logged;
    };
    // The rows go from a missing name, text cut short and a document that is no object to members
    // of the wrong type or range, each spoiling one thing.
    const Case cases[] = {
        {R"({"mods_required": []})", "Missing necessary mod info from mod.json. Unable to load mod odd"},
        {R"({"name": "odd", "mods_required": [)", "Unable to load file data/mods/odd/mod.json"},
        {R"([1, 2])", "Missing necessary mod info from mod.json. Unable to load mod odd"},
        {R"({"name": "odd", "mods_required": "good"})", "Cause: mods_required: expected an array"},
        {R"({"name": "odd", "mods_required": [], "overwrite": "yes"})", "Cause: overwrite"},
        {R"({"name": "odd", "mods_required": [], "disable_portraits": 1})", "Cause: disable_portraits"},
        {R"({"name": "odd", "mods_required": [], "steam_publish_id": -5})", "Cause: steam_publish_id"},
    };
    installMod("good");
    std::filesystem::copy("data/mods/good", "data/mods/odd", std::filesystem::copy_options::recursive);

    // Enabling is kept in the settings and not in the loader, so this shows that a failed load
    // does not switch the mod off for the user.
    settings.addMod("odd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modJson);
        // Replaces the mod info for this row; the rest of the folder stays a full copy of the good
        // mod.
        writeTestFile("data/mods/odd/mod.json", c.modJson);
        loader.loadMods({"odd", "good"});
        EXPECT_THAT(log.text(), HasSubstr(c.logged));
        // A skipped mod keeps its place in the list, so being listed does not mean that it was
        // loaded.
        EXPECT_THAT(loader.modList, ElementsAre("odd", "good"));
        EXPECT_EQ(EntityDatabase::instance().definitions().size(), 3u) << "only the good mod's entities";
        EXPECT_FALSE(GlobalSettings::instance().disablePortraits);
        EXPECT_TRUE(settings.isModEnabled("odd"));
    }
    // The settings object is shared by the whole process and the fixture restores just three
    // flags, so the test takes its own entry out again.
    settings.removeMod("odd");
}

TEST_F(ModLoaderTest, ModOptionsFollowTheModLoadedLast)
{
    writeTestFile("data/mods/plain/mod.json", R"({"name": "plain", "mods_required": []})");
    writeTestFile("data/mods/off/mod.json",
                  R"({"name": "off", "mods_required": [], "disable_transition_tiles": true,
                      "disable_portraits": true})");
    writeTestFile("data/mods/on/mod.json",
                  R"({"name": "on", "mods_required": [], "disable_transition_tiles": false})");

    loader.loadMods({"off"});
    // The option is worded the other way round from the setting: disabling set to true stores
    // transitionTiles as false.
    EXPECT_FALSE(settings.transitionTiles);
    EXPECT_TRUE(settings.disablePortraits);
    loader.loadMods({"plain"});
    EXPECT_FALSE(settings.transitionTiles) << "a mod that names no option changes nothing";
    // Each option is settled on its own. The second mod turns the transition tiles back on but
    // does not name the portraits, so those stay as the first mod left them.
    loader.loadMods({"off", "on"});
    EXPECT_TRUE(settings.transitionTiles);
    EXPECT_TRUE(settings.disablePortraits);

    // One entry to lose, so the next two calls can show that clear_map clears when true and not
    // merely when present.
    assets.musicPlayer().positionMusic["1,2,3"] = 4;
    loader.applyModOptions({{"clear_map", false}});
    EXPECT_EQ(assets.musicPlayer().positionMusic.size(), 1u);
    EXPECT_THAT(log.text(), Not(HasSubstr("Clear map selected")));
    loader.applyModOptions({{"clear_map", true}});
    EXPECT_TRUE(assets.musicPlayer().positionMusic.empty());
    EXPECT_THAT(log.text(), HasSubstr("Clear map selected, maps from other mods are removed."));

    // The portraits option is valid here but is not applied either: one option of the wrong type
    // stops the whole set.
    loader.applyModOptions({{"name", "odd"}, {"draw_all_glyphs", "yes"}, {"disable_portraits", false}});
    EXPECT_TRUE(settings.disablePortraits) << "options of the wrong type change nothing";
    EXPECT_THAT(log.text(), HasSubstr("Unable to apply the options of mod \"odd\". Cause: draw_all_glyphs"));
}

TEST_F(ModLoaderTest, AModOwnItemsSheetServesOnlyItsOwnDefinitions)
{
    // The fixture core_min is installed under the name core_2, which the list below uses.
    installMod("core_min", "core_2");
    installMods({"painter", "good"});
    // The order matters: painter brings its own items sheet and good comes right after it, so a
    // sheet left in place would show up in good's items.
    loader.loadMods({"core_2", "painter", "good"});

    EXPECT_EQ(assets.itemTileSheets.at("painter_Brush").columns, 3);
    // The 6 columns are those of the base sheet, while painter's own sheet has 3.
    EXPECT_EQ(assets.itemTileSheets.at("good_Pelt").columns, 6);
    EXPECT_EQ(assets.tileSheets.at(6).columns, 6) << "the core mod's sheet is back after the mod";
    EXPECT_THAT(log.text(), Not(HasSubstr("[error]")));
}

TEST_F(ModLoaderTest, WorkshopModsComeFromTheirInstallFolder)
{
    constexpr std::uint64_t item = 4242;
    const std::string installed = (folder.root() / "workshop" / "4242").string();
    std::filesystem::create_directories(installed);
    std::filesystem::copy(loaderFixture("good"), installed, std::filesystem::copy_options::recursive);
    // The faked store reports the item as subscribed, installed and lying in a folder outside
    // "data/mods".
    store.answers.subscribed = {item};
    store.answers.itemStates[item] = platform::itemInstalled;
    store.answers.installFolders[item] = installed;
    // Starts the store wrapper and answers its query for the item's details. The answer has to be
    // set before the start, and it reaches the wrapper when the callbacks run.
    const auto start = [this](const std::string& metadata) {
        store.answers.queryRows = {{{item, platform::storeResultOk, 1}, metadata}};
        steam.start(true);
        // Two handles are in play: the newest is the call being completed, and the one before it
        // is the query it belongs to, hence the - 1.
        store.completeCall(store.lastHandle(),
                           platform::UgcQueryCompleted{store.lastHandle() - 1, platform::storeResultOk, 1});
        store.runCallbacks();
    };
    // The published id equals the item's own id, which ties the mod to the install folder; the
    // next test covers the case where they differ.
    start(R"({"name": "From the workshop", "mods_required": [], "steam_publish_id": 4242})");

    EXPECT_TRUE(loader.modJsonExists("4242"));
    EXPECT_EQ(loader.readModJson("4242")["name"], "From the workshop");
    loader.loadMods({"4242"});
    EXPECT_EQ(entityName("good_Wolf"), "Wolf");
    // The stone's id is a number, which would make the loader rewrite the file in a local mod.
    // Here it logs the refusal and goes on with the load.
    EXPECT_THAT(log.text(), HasSubstr("Not writing " + installed + "/entities/12_Old_Stone.json back"));
    EXPECT_EQ(json::parse(readTestFile(installed + "/entities/12_Old_Stone.json"))["id"], 12)
        << "the store client's folder is never written";

    store.answers.itemStates[item] = platform::itemDownloading;
    // The wrapper holds on to the item states it has read, so a changed answer counts after this
    // call.
    steam.updateItemStates();
    loader.loadMods({"4242"});
    EXPECT_TRUE(EntityDatabase::instance().definitions().empty());
    EXPECT_THAT(log.text(),
                HasSubstr("The workshop item 4242 of mod 4242 is not installed; the mod is skipped."));
}

TEST_F(ModLoaderTest, AWorkshopItemPublishedUnderAnotherIdLoadsFromTheModsFolder)
{
    installMod("good", "77");
    store.answers.subscribed = {77};
    store.answers.itemStates[77] = platform::itemInstalled;
    // No such folder exists, so the wolf can be found only if the copy in "data/mods/77" is the
    // one loaded.
    store.answers.installFolders[77] = "/nowhere";
    store.answers.queryRows = {
        {{77, platform::storeResultOk, 1}, R"({"name": "Seventy", "steam_publish_id": 78})"}};
    steam.start(true);
    store.completeCall(store.lastHandle(),
                       platform::UgcQueryCompleted{store.lastHandle() - 1, platform::storeResultOk, 1});
    store.runCallbacks();

    loader.loadMods({"77"});
    EXPECT_EQ(entityName("good_Wolf"), "Wolf");
}

TEST_F(ModLoaderTest, MessagesThatDoNotParseEmptyNothingEvenForAnOverwritingMod)
{
    MessageDatabase& messages = MessageDatabase::instance();
    // A full copy, put back at the end, because the message database is shared with the tests that
    // follow.
    const auto before = messages.messages;
    writeTestFile("data/mods/words/messages.json",
                  R"({"main": [{"format": "Hello", "color": [1, 2, 3, 4]}]})");
    writeTestFile("data/mods/cut/messages.json", R"({"main": [)");

    // The last argument lets the mod overwrite, which empties the earlier messages. The second
    // call shows that this must wait until the new file has parsed, or "Hello" would be gone.
    loader.loadMessages("words", "data/mods/words", true);
    loader.loadMessages("cut", "data/mods/cut", true);
    EXPECT_EQ(messages.getMessage(0).text, "Hello");
    EXPECT_THAT(log.text(), HasSubstr("Unable to load file data/mods/cut/messages.json"));
    const std::string text = log.text();
    // The first mod logs "Messages loaded." as well, so only the text from the second mod's line
    // on is searched.
    EXPECT_THAT(text.substr(text.find("from mod cut")), Not(HasSubstr("Messages loaded.")));
    messages.messages = before;
}

TEST_F(ModLoaderTest, AnAnimationThatFailsItsChecksIsRefusedWithItsFileAndKey)
{
    installMod("animated");
    loader.loadMods({"animated"});

    // A chain that only leads into a loop is kept: its sub-animation is simply missing then.
    EXPECT_THAT(keys(EntityDatabase::instance().animations()), ElementsAre("animated_Fine", "animated_Lead"));
    const std::string text = log.text();
    const std::string prefix = "Unable to load animation from file data/mods/animated/animations/";
    // The index counts from 0, so this names the second particle.
    EXPECT_THAT(text, HasSubstr(prefix + "b_no_flags.json. Cause: particles[1].flags"));
    EXPECT_THAT(text, HasSubstr(prefix + "g_shake.json. Cause: camera_shake.power"));
    EXPECT_THAT(text, HasSubstr(prefix + "e_self.json. Cause: animation: the chain animated_Self -> animated_Self"));
    // The chain is written starting from the animation in the file, so both members of the loop
    // are refused, each with its own file name.
    EXPECT_THAT(text, HasSubstr(prefix + "c_loop_a.json. Cause: animation: the chain animated_LoopA -> "
                                         "animated_LoopB -> animated_LoopA leads back to itself"));
    EXPECT_THAT(text, HasSubstr(prefix + "d_loop_b.json. Cause: animation: the chain"));
}

// Beside the good mod, a mod "noisy" whose sound file is missing, with an open audio engine to load it into.
class ModLoaderSoundTest : public ModLoaderTest
{
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests never go on with
        // a closed engine.
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        engine.init();
        ASSERT_TRUE(engine.isOpen());
        loader.setAudioEngine(engine);
        installMod("good");
        writeTestFile("data/mods/noisy/mod.json", R"({"name": "noisy", "mods_required": []})");
        // The listed sound file is never made. This one entry is what makes the whole mod fail.
        writeTestFile("data/mods/noisy/assets.json", R"({"sounds": {"walk": {"grass": ["sounds/missing.wav"]}}})");
    }

    // Declared before the engine, so SDL audio is ready before the engine is built and is shut
    // down after the engine is gone.
    SdlAudioScope sdl;
    Kelvane::AudioEngine engine;
};

TEST_F(ModLoaderSoundTest, AModWhoseSoundCannotBeReadIsSkippedForTheRun)
{
    // This animation and the entity below are valid, so if they are absent after the load it is
    // because their mod was dropped.
    writeTestFile("data/mods/noisy/animations/hum.json", R"({"id": "noisy_Hum", "name": "Hum", "sound": {"id": "hit", "volume": 60}})");
    writeTestFile("data/mods/noisy/entities/Bell.json",
                  R"({"id": "noisy_Bell", "name": "Bell", "description": "", "components": ["name"]})");

    loader.loadMods({"noisy", "good"});
    EXPECT_THAT(log.text(), HasSubstr("Unable to load mod noisy. Cause: "));
    EXPECT_THAT(log.text(), HasSubstr("The mod is skipped for this run."));
    EXPECT_THAT(keys(EntityDatabase::instance().animations()), ElementsAre("7", "good_Swing"))
        << "what the mod staged before it failed is dropped";
    EXPECT_EQ(entityName("noisy_Bell"), "<none>");
    EXPECT_EQ(entityName("good_Wolf"), "Wolf");
    // The skipped mod stays listed, and the mod after it loads as usual.
    EXPECT_THAT(loader.modList, ElementsAre("noisy", "good"));
}

// A mod that fails after it replaced what an earlier mod staged gives the earlier definition back.
TEST_F(ModLoaderSoundTest, AModSkippedForTheRunGivesBackTheDefinitionsItReplaced)
{
    // Uses an id that the good mod also defines, while the next file brings a new one. Undoing the
    // mod has to restore the first and remove the second.
    writeTestFile("data/mods/noisy/animations/a_swing.json", R"({"id": "good_Swing", "name": "Hum", "sound": {"id": "hit", "volume": 60}})");
    writeTestFile("data/mods/noisy/animations/b_new.json", R"({"id": "noisy_New", "name": "New", "sound": {"id": "hit", "volume": 60}})");

    // The good mod goes first, so its animation is already staged when noisy replaces it.
    loader.loadMods({"good", "noisy"});
    EXPECT_THAT(log.text(), HasSubstr("Unable to load mod noisy. Cause: "));
    EXPECT_THAT(keys(EntityDatabase::instance().animations()), ElementsAre("7", "good_Swing"));
    // The key alone would not show which version survived; the name proves that it is the good
    // mod's.
    EXPECT_EQ(EntityDatabase::instance().animations().at("good_Swing").value("name", ""), "Swing Again");
    EXPECT_EQ(entityName("good_Wolf"), "Wolf");
}
