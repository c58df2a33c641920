/*
 * Drives a ProceduralEditState through edits and saves, then compares the files in the mod's
 * procedural_maps folder, the records in WorldDatabase and the outcome that save returns. A
 * successful save has to show in both the folder and the registry, while a refused one has to
 * leave them as they were. Saves are given the relative path data/mods but the checks read below
 * temp.root(), so the two meet only while the working directory is that temporary root. The last
 * test goes on from the file to a reloaded mod and a generated region.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../map/MapEditorFixture.h"
#include "editors/ModFolderWatch.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/log/LogCapture.h"
#include "core/maps/RegionMap.h"
#include "data/world/WorldDatabase.h"
#include "editors/map/LevelCells.h"
#include "editors/procedural/ProceduralEditState.h"
#include "editors/procedural/ProceduralSettingsFile.h"
#include "worldgen/LocalMapGenerator.h"

namespace {

namespace fs = std::filesystem;

// The tests spell out id 42 in file names and lookups, so the record with id 41 has to stay stored
// throughout. It sits in biome 3, out of reach of forget, which erases from the biome 8 list only.
class ProceduralSettingsFiles : public MapEditing
{
  protected:
    ProceduralSettingsFiles()
    {
        // A stored record with the id 41, so the next new record is 42.
        ProceduralMapSettings held;
        held.id = 41;
        held.biome = 3;
        held.name = "Held";
        WorldDatabase::instance().addMapSettings(held);
    }

    fs::path scratchSettings() const { return temp.root() / "data" / "mods" / kScratchMod / "procedural_maps"; }

    std::vector<std::string> scratchFiles() const
    {
        std::vector<std::string> names;
        // A directory_iterator throws on a missing folder, and the folder is missing before the
        // first write and after a remove_all; both count as no files.
        if (fs::exists(scratchSettings()))
            for (const fs::directory_entry& entry : fs::directory_iterator(scratchSettings()))
                names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted to be comparable with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A new biome-8 record named and given a ground, saved once.
    ProceduralSaveOutcome saveNew(const std::string& name, const std::string& mod = kScratchMod)
    {
        // The name and the ground go onto the record newRecord starts, so it has to come first.
        // The outcome is returned unchecked, because several tests expect a refusal.
        state.newRecord(8);
        state.setName(name);
        state.setTile(ProceduralEditState::Background, "core_2_Grass");
        return state.save("data/mods", mod);
    }

    // Takes the record back out of the registry and the editor, so the next new record is 42 again.
    void forget(int id)
    {
        std::vector<ProceduralMapSettings>& list = WorldDatabase::instance().mapSettings[8];
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [id](const ProceduralMapSettings& held) { return held.id == id; }),
                   list.end());
        // A fresh state also drops the edited id and the unsaved mark, so nothing of the previous
        // record reaches the next save.
        state = ProceduralEditState();
    }

    // Counts matches instead of looking one up: findMapSettings yields a single record and would
    // hide a duplicate left by a rename. Only biome 8 is searched, the biome saveNew uses.
    std::size_t storedWithId(int id) const
    {
        const std::vector<ProceduralMapSettings>& list = WorldDatabase::instance().getBiomeMapSettings(8);
        return static_cast<std::size_t>(std::count_if(
            list.begin(), list.end(), [id](const ProceduralMapSettings& held) { return held.id == id; }));
    }

    ProceduralEditState state;
};

TEST_F(ProceduralSettingsFiles, ANewRecordIsWrittenCanonicallyUnderTheNextIdAndARenameMovesItsFile)
{
    ASSERT_TRUE(saveNew("Dark Forest: North").saved);
    // The file name loses the colon and gets underscores for spaces, while the record keeps the
    // name as typed.
    EXPECT_EQ(scratchFiles(), std::vector<std::string>{"42_Dark_Forest_North.json"});
    const std::string text = readWhole(scratchSettings() / "42_Dark_Forest_North.json");
    // The exact text pins the canonical form: keys in alphabetical order, one tab per level, unset
    // tiles as empty strings, untouched pairs as 0, 0, and no newline at the end.
    EXPECT_EQ(text, "{\n\t\"background\": \"core_2_Grass\",\n\t\"biome\": 8,\n\t\"bridge\": \"\",\n\t\"entities\": [],\n"
                    "\t\"hill_amount\": [\n\t\t0,\n\t\t0\n\t],\n\t\"hill_size\": [\n\t\t0,\n\t\t0\n\t],\n"
                    "\t\"hill_slope_down\": \"\",\n\t\"hill_slope_up\": \"\",\n\t\"hill_wall\": \"\",\n\t\"id\": 42,\n"
                    "\t\"name\": \"Dark Forest: North\",\n\t\"river\": \"\",\n\t\"road\": \"\",\n"
                    "\t\"slope_amount\": [\n\t\t0,\n\t\t0\n\t],\n\t\"underground_background\": \"\",\n"
                    "\t\"underground_wall\": \"\"\n}");
    EXPECT_EQ(WorldDatabase::instance().findMapSettings(42).name, "Dark Forest: North");

    state.setName("Dark Forest");
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    EXPECT_EQ(scratchFiles(), std::vector<std::string>{"42_Dark_Forest.json"});
    EXPECT_EQ(nlohmann::json::parse(readWhole(scratchSettings() / "42_Dark_Forest.json"))["id"], 42);
    // The rename has to replace the stored record; adding a second one under the same id would
    // give 2 here.
    EXPECT_EQ(storedWithId(42), 1u);

    // A file under the old name that holds another record is not ours to remove.
    state.setName("Dark Forest West");
    // The id inside the file decides whose it is. With 7 in place of 42 the save goes through at
    // once and leaves the file, whereas a changed file that still holds id 42 makes the first save
    // stop.
    Kelvane::writeFile(R"({"id": 7})", (scratchSettings() / "42_Dark_Forest.json").string());
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    EXPECT_EQ(scratchFiles(), (std::vector<std::string>{"42_Dark_Forest.json", "42_Dark_Forest_West.json"}));
}

// Names lose what a file name can't carry: "../../escape" becomes "escape" and "a/b" becomes "ab",
// but a UTF-8 letter stays. A name with nothing usable left is refused. The length limit counts
// bytes, so the last check feeds 51 bytes (47 letters and two 2-byte characters) and expects 49,
// the second character dropped whole.
TEST_F(ProceduralSettingsFiles, TypedNamesAreConfinedToTheModsFolderAndCut)
{
    struct Case
    {
        std::string typed;
        std::string file; // empty: refused
    };
    const std::vector<Case> cases = {
        {"???", ""},
        {"?", ""},
        {"", ""},
        {"   ", ""},
        {" - ", ""},
        {"\xc3\x9c", "42_\xc3\x9c.json"},
        {"a/b", "42_ab.json"},
        {"../../escape", "42_escape.json"},
        {std::string(10000, 'x'), "42_" + std::string(kSettingsNameLimit, 'x') + ".json"},
    };
    for (const Case& each : cases) {
        // Both resets are needed in each pass: a leftover file would spoil the folder listing, and
        // a stored 42 would push the next record to another id than the expected names carry.
        fs::remove_all(scratchSettings());
        forget(42);
        const ProceduralSaveOutcome outcome = saveNew(each.typed);
        // Keeps the failure message readable for the case of 10000 letters.
        const std::string what = each.typed.substr(0, 20);
        if (each.file.empty()) {
            EXPECT_EQ(outcome.message, ProceduralEditorText::NeedsName) << what;
            EXPECT_TRUE(scratchFiles().empty()) << what;
            // Looking up an id that isn't stored gives a record with id 0, which is how these
            // tests see that nothing was registered.
            EXPECT_EQ(WorldDatabase::instance().findMapSettings(42).id, 0) << what;
        } else {
            ASSERT_TRUE(outcome.saved) << what;
            EXPECT_EQ(scratchFiles(), std::vector<std::string>{each.file}) << what;
            EXPECT_LE(state.settings.name.size(), kSettingsNameLimit) << what;
        }
    }
    EXPECT_FALSE(fs::exists(temp.root() / "data" / "escape"));
    // A cut never splits a character.
    EXPECT_EQ(cutSettingsName(std::string(47, 'a') + "\xC3\xA9\xC3\xA9"), std::string(47, 'a') + "\xC3\xA9");
}

TEST_F(ProceduralSettingsFiles, PairsAreClampedAndAReversedPairIsNeitherKeptNorWritten)
{
    ASSERT_TRUE(saveNew("Ranges").saved);
    // An end beyond the range is clamped and the pair still accepted: 3, 600 is kept as 3, 500.
    EXPECT_TRUE(state.setPair(SettingsPair::HillAmount, 3, 600));
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    EXPECT_EQ(state.settings.hill_amount, std::pair(3, 500));

    // A pair in the wrong order is not swapped or clamped. setPair returns false, marks the pair
    // as refused and leaves the earlier value, here 0, 0, so the save below has no trace of 20,
    // 10.
    EXPECT_FALSE(state.setPair(SettingsPair::HillSize, 20, 10));
    EXPECT_TRUE(state.pairRefused[static_cast<std::size_t>(SettingsPair::HillSize)]);
    state.save("data/mods", kScratchMod);
    const nlohmann::json written = nlohmann::json::parse(readWhole(scratchSettings() / "42_Ranges.json"));
    EXPECT_EQ(written["hill_amount"], nlohmann::json::array({3, 500}));
    EXPECT_EQ(written["hill_size"], nlohmann::json::array({0, 0}));
    EXPECT_EQ(state.settings.hill_size, std::pair(0, 0));
    EXPECT_EQ(WorldDatabase::instance().findMapSettings(42).hill_size, std::pair(0, 0));

    // Both ends clamp to the same limit, and equal ends are not a reversed pair. Accepting the
    // pair also clears the refusal left by 20, 10.
    EXPECT_TRUE(state.setPair(SettingsPair::HillSize, 70000, 70000));
    EXPECT_FALSE(state.pairRefused[static_cast<std::size_t>(SettingsPair::HillSize)]);
    EXPECT_EQ(state.settings.hill_size, std::pair(kHillSizeLimit, kHillSizeLimit));
}

// Another program's change to the record's file is not written over unseen by the next edit: the first
// save names the file and leaves it, the next writes; the editor's own writes save on at once.
TEST_F(ProceduralSettingsFiles, AFileChangedOutsideIsNamedBeforeItIsWrittenOver)
{
    ASSERT_TRUE(saveNew("Meadow").saved);
    state.setName("Meadow Wide");
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved) << "the editor's own file";
    const fs::path file = scratchSettings() / "42_Meadow_Wide.json";
    // Only hill_amount is altered and id 42 stays, so the file still belongs to the edited record
    // but no longer has the text the editor wrote.
    nlohmann::json outside = nlohmann::json::parse(readWhole(file));
    outside["hill_amount"] = {7, 9};
    Kelvane::writeFile(outside.dump(), file.string());
    state.setName("Meadow Wider");
    const ProceduralSaveOutcome named = state.save("data/mods", kScratchMod);
    EXPECT_FALSE(named.saved);
    EXPECT_EQ(named.message, ProceduralEditorText::ChangedOutside);
    // The detail names the file as last saved, not the name the pending rename would give it.
    EXPECT_EQ(named.detail, "data/mods/" + std::string(kScratchMod) + "/procedural_maps/42_Meadow_Wide.json");
    EXPECT_EQ(scratchFiles(), std::vector<std::string>{"42_Meadow_Wide.json"});
    EXPECT_EQ(readWhole(file), outside.dump());
    // Nothing is edited between the two saves: having been told once is enough for the second to
    // write, and the rename then removes the outside version along with the old name.
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    EXPECT_EQ(scratchFiles(), std::vector<std::string>{"42_Meadow_Wider.json"});
}

TEST_F(ProceduralSettingsFiles, NothingIsWrittenWithoutAnEditableModAndAFailedWriteLeavesTheRegistry)
{
    // GlobalSettings outlives the test, so the flag is kept and put back after the loop. The
    // checks inside are EXPECTs, which don't return early and skip that.
    const bool debug = GlobalSettings::instance().debugEnabled;
    GlobalSettings::instance().debugEnabled = false;
    // No mod at all, the core mod, and a path leading out of the mods folder are refused with the
    // same message.
    for (const std::string mod : {"", "core_2", "../elsewhere"}) {
        EXPECT_EQ(saveNew("Somewhere", mod).message, ProceduralEditorText::NoMod) << mod;
        EXPECT_EQ(WorldDatabase::instance().findMapSettings(42).id, 0) << mod;
    }
    GlobalSettings::instance().debugEnabled = debug;

    // A folder where the file should go: the write fails, is reported, and the next id stays free.
    fs::create_directories(scratchSettings() / "42_Blocked.json");
    const ProceduralSaveOutcome blocked = saveNew("Blocked");
    EXPECT_EQ(blocked.message, ProceduralEditorText::WriteFailed);
    EXPECT_FALSE(blocked.detail.empty());
    EXPECT_EQ(WorldDatabase::instance().findMapSettings(42).id, 0);
    EXPECT_EQ(state.editedIndex, 0);
    // The record stays unsaved with no id taken, so a later save tries again. Under another name
    // it no longer meets the folder, and it gets the 42 that the failure left free.
    EXPECT_TRUE(state.unsaved);
    state.setName("Unblocked");
    EXPECT_TRUE(state.save("data/mods", kScratchMod).saved);
    EXPECT_EQ(state.editedIndex, 42);
}

// A file of a new record's name that the game could not load (cut short, or lacking a key, so the loader
// skipped it and its id is free) is a modder's work: it is left, and the record waits for another name.
TEST_F(ProceduralSettingsFiles, AFileTheGameCouldNotLoadIsNotWrittenOver)
{
    fs::create_directories(scratchSettings());
    // The first text breaks off and does not parse; the second is valid JSON but holds only an id
    // and a name.
    const std::vector<std::string> skipped = {R"({"id": 42, "name": "Marsh", "bio)", R"({"id": 42, "name": "Marsh"})"};
    for (const std::string& text : skipped) {
        forget(42);
        Kelvane::writeFile(text, (scratchSettings() / "42_Marsh.json").string());
        const ProceduralSaveOutcome outcome = saveNew("Marsh");
        EXPECT_EQ(outcome.message, ProceduralEditorText::WriteFailed) << text;
        EXPECT_NE(outcome.detail.find("42_Marsh.json"), std::string::npos) << outcome.detail;
        EXPECT_EQ(readWhole(scratchSettings() / "42_Marsh.json"), text);
        EXPECT_EQ(WorldDatabase::instance().findMapSettings(42).id, 0) << text;
    }
    // The state still holds the record refused in the last pass, so a new name alone is enough to
    // save it beside the untouched file.
    state.setName("Marsh East");
    EXPECT_TRUE(state.save("data/mods", kScratchMod).saved);
    EXPECT_EQ(scratchFiles(), (std::vector<std::string>{"42_Marsh.json", "42_Marsh_East.json"}));
}

TEST_F(ProceduralSettingsFiles, OpeningWritesNothingAndEveryCoreRecordSavesBackAsItsCanonicalText)
{
    int opened = 0;
    for (const auto& [biome, list] : WorldDatabase::instance().mapSettings) {
        for (const ProceduralMapSettings& stored : list) {
            // Passes over records that don't come from a core file, such as the held one with id
            // 41, as there is no original text to compare them with.
            if (stored.sourceMod != "core_2")
                continue;
            const std::string original = readWhole(temp.root() / "data" / "mods" / "core_2" / "procedural_maps" /
                                                   stored.sourceFile);
            state.open(stored);
            // Without a change there is nothing to save and nothing to report, which shows as
            // message -1.
            EXPECT_EQ(state.save("data/mods", kScratchMod).message, -1);
            EXPECT_TRUE(scratchFiles().empty()) << stored.sourceFile;

            const std::pair<int, int> amount = stored.hill_amount;
            // Raising the upper end by one and setting it back marks the record as changed while
            // its values end as they began, so the save writes the stored content.
            state.setPair(SettingsPair::HillAmount, amount.first, amount.second + 1);
            state.setPair(SettingsPair::HillAmount, amount.first, amount.second);
            ASSERT_TRUE(state.save("data/mods", kScratchMod).saved) << stored.sourceFile;
            const std::string file = settingsFileStem(stored.id, stored.name) + ".json";
            // The original is parsed and dumped again because only the content has to match; the
            // core file's own spacing and key order don't count.
            EXPECT_EQ(readWhole(scratchSettings() / file),
                      nlohmann::json::parse(original).dump(1, '\t'))
                << stored.sourceFile;
            // The next pass expects an empty folder after its unchanged save, so this pass's file
            // has to go.
            fs::remove_all(scratchSettings());
            ++opened;
        }
    }
    // Guards against a loop that skipped every record and so checked nothing.
    EXPECT_GT(opened, 10);
}

// A core record changed in one value is written into the mod open for editing with that key alone
// changed, and nowhere else; a refused save writes nothing at all.
TEST_F(ProceduralSettingsFiles, AChangedCoreRecordTouchesOnlyItsFileInTheMod)
{
    const ProceduralMapSettings* found = nullptr;
    for (const auto& [biome, list] : WorldDatabase::instance().mapSettings)
        for (const ProceduralMapSettings& stored : list)
            if (!found && stored.sourceMod == "core_2" && stored.hill_amount.second < state.pairLimit(SettingsPair::HillAmount))
                found = &stored;
    ASSERT_NE(found, nullptr);
    // Copied, because the save updates the registry that found points into, and the old values are
    // needed again afterwards.
    const ProceduralMapSettings stored = *found;
    const nlohmann::json core = nlohmann::json::parse(
        readWhole(temp.root() / "data" / "mods" / "core_2" / "procedural_maps" / stored.sourceFile));
    ModFolderWatch watch(temp.root());
    state.open(stored);
    state.setPair(SettingsPair::HillAmount, stored.hill_amount.first, stored.hill_amount.second + 1);
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    const std::string file = settingsFileStem(stored.id, stored.name) + ".json";
    EXPECT_EQ(watch.changed(), std::vector<std::string>{"data/mods/" + std::string(kScratchMod) + "/procedural_maps/" + file});
    EXPECT_EQ(differingKeys(core, nlohmann::json::parse(readWhole(scratchSettings() / file))),
              std::vector<std::string>{"hill_amount"});

    // Takes a new baseline, so the file written above isn't counted against the refused save.
    watch.restart();
    state.setPair(SettingsPair::HillAmount, stored.hill_amount.first, stored.hill_amount.second);
    EXPECT_FALSE(state.save("data/mods", "../elsewhere").saved);
    EXPECT_TRUE(watch.changed().empty());
}

TEST_F(ProceduralSettingsFiles, ASavedRecordIsReadBackAndShapesTheRegionsMadeWithIt)
{
    ASSERT_TRUE(saveNew("Chalk Plain").saved);
    // Replaces the ground set by saveNew, so finding sand later shows that the second save is the
    // one read back.
    state.setTile(ProceduralEditState::Background, "core_2_Sand");
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    GlobalSettings::instance().mods = {"core_2", kScratchMod};
    // Has to exist before loadMods runs in order to catch the errors that loading logs.
    LogCapture errors("errors.log");
    ModLoader::instance().loadMods({"core_2", kScratchMod});
    EXPECT_EQ(errors.text().find("[error]"), std::string::npos);
    const ProceduralMapSettings& read = WorldDatabase::instance().findMapSettings(42);
    ASSERT_EQ(read.name, "Chalk Plain");
    EXPECT_EQ(read.background, "core_2_Sand");

    // Nine regions form a 3 by 3 world, and index 4 (1 * 3 + 1) is its centre, surrounded by
    // regions of the record's own biome.
    std::vector<WorldRegion> regions(9);
    for (WorldRegion& region : regions)
        region.biome = 8;
    RegionMap& map = RegionMap::instance();
    map.installWorld(3, regions);
    Manager manager;
    manager.registerComponents();
    LocalMapGenerator generator(5, 4);
    generator.generateRegion(manager, 4, map.worldRegions.getRegion(4), read);
    const MapTemplate::Cell ids = layerIds(map.tileAt({0, 0, 0}));
    ASSERT_FALSE(ids.empty());
    // The first layer of a cell is its ground, so the record's background has to stand there.
    EXPECT_EQ(ids.front(), "core_2_Sand");
    // RegionMap is shared by the whole process, so the generated level is cleared before another
    // test uses it.
    map.clearLevelMaps();
}

} // namespace
