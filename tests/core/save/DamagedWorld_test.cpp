// A small saved world, damaged one way per row, then loaded, played and left as the game does: it
// must never crash, name the damage in "errors.log", tell the player, and leave every file of the
// world as it found it and everything outside it untouched.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/Player.h"
#include "core/save/Preserver.h"
#include "core/save/SampleWorld.h"
#include "core/save/SaveOccasions.h"
#include "core/save/WorldManifest.h"
#include "data/history/CompanyRegistry.h"
#include "data/manager/EntityBlocks.h"

namespace {

namespace fs = std::filesystem;

using RawFiles = std::map<std::string, std::string>;

// Relative to the world folder and with forward slashes, so it serves both as a key into RawFiles
// and as the name expected in the log.
const std::string regionFile = fmt::format("regions/region_{}.sav", sampleworld::kRegion);

// Every entry under the folder by relative path: a file's bytes, a link's target. The record and the
// temporaries of an interrupted save are left out: opening the world drops them.
RawFiles rawFolder(const fs::path& folder)
{
    RawFiles files;
    // With an error code the walk does not throw: a missing folder gives an empty map. The default
    // iterator does not descend into linked folders, so a loop of links cannot trap it.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().lexically_relative(folder).generic_string();
        const std::string leaf = it->path().filename().string();
        if (leaf == saveCommitRecordName || Kelvane::isTemporaryFileName(leaf))
            continue;
        // Kept apart from `error`, so that a failed type check on one entry does not end the walk.
        std::error_code kind;
        // Links are tested first because the regular-file check follows them and would record a
        // linked file as if its bytes lay here. Plain folders get no entry.
        if (it->is_symlink(kind))
            files[name] = "link to " + fs::read_symlink(it->path(), kind).string();
        else if (it->is_regular_file(kind))
            Kelvane::readFile(it->path().string(), files[name]);
    }
    return files;
}

void putFiles(const fs::path& folder, const RawFiles& files)
{
    // Clears whatever the row before left behind, links included; a link is removed without
    // touching its target. The map should hold plain files only, since a link's entry would be
    // written out as text.
    fs::remove_all(folder);
    fs::create_directories(folder / "regions");
    for (const auto& [name, text] : files)
        writeTestFile(folder / name, text);
}

// The first line of a file: its block header, when it starts with one.
std::string firstBlockHeader(const std::string& text)
{
    // The marker may stand anywhere in the text; the line after its first occurrence is returned.
    // A text without the marker gives an empty string.
    const std::size_t start = text.find("ENTITY:\n");
    if (start == std::string::npos)
        return {};
    // 8 is the length of the marker with its line break. If the header has no line break after it,
    // the search gives npos and substr() takes the rest of the text.
    const std::size_t from = start + 8;
    return text.substr(from, text.find('\n', from) - from);
}

// One row of damage. `apply` runs later than the function that built the row, on a fresh copy of
// the world.
struct Mutation
{
    std::string what;
    // The file errors.log must name.
    std::string named;
    // Gets the folder outside the world as well, for rows that move files there and leave a link
    // behind.
    std::function<void(const fs::path& world, const fs::path& outside)> apply;
    // Found by the readers and the folder check alone, so also in a world without a manifest.
    bool foundWithoutManifest = false;
};

class DamagedWorldTest : public ::testing::Test
{
  protected:
    // Builds and saves the sample world once per test. The rows then start from the bytes in
    // `pristine` and do not build it again.
    DamagedWorldTest()
    {
        // The previous folder is already kept in `savedFolder`, because member initialisers run
        // before this body.
        io.savesFolder = (temp.root() / "saves").string();
        fs::create_directories(world / "regions");
        // One level: each row reads the region again.
        sampleworld::buildSampleWorld(0, 1);
        saveSampleWorld();
        pristine = rawFolder(world);
    }

    // Runs before the members are destroyed, so the shared instance stops pointing into the
    // temporary folder while that member still exists.
    ~DamagedWorldTest() override { io.savesFolder = savedFolder; }

    // A function of its own because ASSERT_TRUE returns from where it stands, which a constructor
    // does not allow.
    void saveSampleWorld()
    {
        SaveTransaction occasion(io.worldFolderPath(sampleworld::kFolder));
        // The commit is tried only after the save succeeded; either failure fails the test.
        ASSERT_TRUE(sampleworld::saveSampleWorld(io, occasion) && occasion.commit());
    }

    // Loaded, a while played with an autosave, a region left and entered, and the game left.
    void playAndLeave()
    {
        sampleworld::loadSampleWorld(io);
        Manager& manager = Manager::instance();
        // A damaged world may load without a player. The autosave is skipped then, and the saves
        // further down are still tried.
        if (playerEntityId != 0 && manager.has<Player>(playerEntityId)) {
            // Moves the clock 150 minutes past the player's last save, so that the update below
            // has an autosave to make.
            WorldClock::instance().minute =
                manager.getComponent<Player>(playerEntityId).lastSaveMinute + 150.0f;
            Preserver preserver{manager};
            preserver.update(16.0f);
        }
        // The results are ignored on purpose: checkRow() judges these saves by the files on disk.
        saveOccasion(manager, SaveOccasion::LeftRegion);
        saveOccasion(manager, SaveOccasion::EnteredRegion);
        saveOccasion(manager, SaveOccasion::WholeWorld);
    }

    // One row on a fresh copy of the saved world; `withManifest` false plays an older world.
    void checkRow(const Mutation& row, bool withManifest)
    {
        SCOPED_TRACE(row.what + (withManifest ? "" : ", without a manifest"));
        // The order matters: restore, drop the manifest if asked, damage, take the snapshots, and
        // only then play. A snapshot taken earlier would count the damage itself as a change.
        putFiles(world, pristine);
        fs::remove_all(outside);
        writeTestFile(outside / "keep.txt", "keep");
        // Removed before the damage is applied, so `apply` must not need the manifest in rows that
        // are also played without one.
        if (!withManifest)
            fs::remove(world / worldManifestName);
        row.apply(world, outside);
        const RawFiles damaged = rawFolder(world);
        const RawFiles outsideBefore = rawFolder(outside);
        // The list is shared by the whole process; a notice left by the previous row would satisfy
        // the check below.
        Kelvane::ToastList::instance().clear();
        // Starts after the damage is done and lives for this row only, so a name logged for an
        // earlier row cannot count.
        LogCapture log;

        playAndLeave();

        EXPECT_TRUE(io.worldDamaged);
        // Prints at most the first 2000 characters of the log when the name is missing.
        EXPECT_NE(log.text().find(row.named), std::string::npos) << log.text().substr(0, 2000);
        const auto& notices = Kelvane::ToastList::instance().texts;
        EXPECT_NE(std::find(notices.begin(), notices.end(), "Save file corruption. Load a backup."),
                  notices.end());
        // Compares inside EXPECT_TRUE so that a failure prints the message and not the bytes of
        // every file.
        EXPECT_TRUE(rawFolder(world) == damaged) << "the damaged world was written over";
        EXPECT_TRUE(rawFolder(outside) == outsideBefore) << "something outside changed";
        // Drops what the damaged world left in memory before the next row loads its own.
        resetWorldState();
    }

    // Declared first, so it is set up before the other members and torn down after them.
    sampleworld::SampleWorldScope scope;
    // Has to stand before `world` and `outside`, whose initialisers ask it for the root.
    TempWorkFolder temp;
    SaveGameIO& io = SaveGameIO::instance();
    std::string savedFolder = io.savesFolder;
    fs::path world = temp.root() / "saves" / sampleworld::kFolder;
    // Beside the saves folder and not in it, so a write that follows a link or climbs out of the
    // world shows up here.
    fs::path outside = temp.root() / "outside";
    RawFiles pristine;
};

// Every file of the save, cut at two random points, emptied, filled with random bytes and deleted.
std::vector<Mutation> fileMutations(const RawFiles& files, std::mt19937_64& engine)
{
    std::vector<Mutation> rows;
    // The map is walked in name order, so the same seed and the same files give the same rows.
    for (const auto& [file, text] : files) {
        // A copy: clang 14 captures no structured binding.
        const std::string name = file;
        const bool manifest = name == worldManifestName;
        // An empty file gets no cut, since its size minus one would wrap around to a huge upper
        // bound.
        for (int cut = 0; cut < 2 && !text.empty(); ++cut) {
            // The last possible position is size - 1, so a cut always loses at least one byte;
            // position 0 leaves an empty file.
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(engine);
            // Name and position are captured by value because the row is applied after this loop
            // has moved on.
            rows.push_back(
                {fmt::format("{} cut at {} of {} bytes", name, at, text.size()), name,
                 [name, at](const fs::path& world, const fs::path&) { fs::resize_file(world / name, at); }});
        }
        // Emptying an empty file would change nothing, and a row without damage would fail.
        if (!text.empty())
            rows.push_back({name + " emptied", name, [name](const fs::path& world, const fs::path&) {
                                writeTestFile(world / name, "");
                            }});
        // As long as the file itself, so the size alone does not give it away. Files under 64
        // bytes, empty ones included, get 64.
        std::string noise(std::max<std::size_t>(text.size(), 64), '\0');
        for (char& c : noise)
            c = static_cast<char>(engine());
        rows.push_back(
            {name + " of random bytes", name,
             [name, noise](const fs::path& world, const fs::path&) { writeTestFile(world / name, noise); }});
        // Without its manifest a world takes its files as they are: that is the way back for a hand-edited
        // one.
        if (!manifest)
            rows.push_back({name + " deleted", name,
                            [name](const fs::path& world, const fs::path&) { fs::remove(world / name); }});
    }
    return rows;
}

// Replaces the first occurrence of `from` in the file.
void replaceInFile(const fs::path& path, const std::string& from, const std::string& to)
{
    // Read by the game's whole-file read: the region's save is large, and a character iterator in this
    // unoptimised test code was a call for every byte of it, for every row.
    std::string text;
    ASSERT_TRUE(Kelvane::readFile(path.string(), text)) << path;
    const std::size_t at = text.find(from);
    // Text that is not found would leave the world whole. This reports that as the cause, ahead of
    // the checks in checkRow() that fail because of it.
    ASSERT_NE(at, std::string::npos) << from << " in " << path;
    text.replace(at, from.size(), to);
    writeTestFile(path, text);
}

// The ids of a save and where they may clash, each out of range or claimed twice.
std::vector<Mutation> idMutations(const RawFiles& files)
{
    // Taken from the undamaged save, so the rows hold the exact text to look for. A missing file
    // makes at() throw.
    const std::string playerHeader = firstBlockHeader(files.at("player.sav"));
    const std::string actorHeader = firstBlockHeader(files.at("actors.sav"));
    const std::string regionHeader = firstBlockHeader(files.at(regionFile));
    const std::string player = playerHeader.substr(0, playerHeader.find(';'));
    const std::string actor = actorHeader.substr(0, actorHeader.find(';'));
    // Added as long long, so the sum cannot overflow even if the limit is the largest int.
    const std::string pastLargest = std::to_string(static_cast<long long>(largestSavedEntityId) + 1);
    // Swaps the id in front of the first semicolon and keeps the rest: "12;x" with "-1" becomes
    // "-1;x".
    auto headerWith = [](const std::string& header, const std::string& id) {
        return id + header.substr(header.find(';'));
    };
    // Holds copies of its three strings, because the rows are applied after this function has
    // returned.
    auto inFile = [](std::string file, std::string from, std::string to) {
        return [file, from, to](const fs::path& world, const fs::path&) {
            replaceInFile(world / file, from, to);
        };
    };
    // The entity counter stands before the first bar and the player's id after it. `players` keeps
    // that bar, so a text "57|3" would turn into "2147483647|3" in the counter rows.
    const std::string manager = files.at("manager.sav");
    const std::string players = manager.substr(manager.find('|'));
    // The second value is the file the log must name, not always the one changed: giving a person
    // the player's id edits actors.sav but is reported for player.sav. The id 4294967296 would
    // become 0 if it were cut to 32 bits, and 2147483647 leaves an int counter no next value.
    std::vector<Mutation> rows{
        {"a person's id past the largest", "actors.sav",
         inFile("actors.sav", actorHeader, headerWith(actorHeader, pastLargest)), true},
        {"a person's id of 2^32", "actors.sav",
         inFile("actors.sav", actorHeader, headerWith(actorHeader, "4294967296")), true},
        {"the player's id negative", "player.sav",
         inFile("player.sav", playerHeader, headerWith(playerHeader, "-1")), true},
        {"a region block's id past the largest", regionFile,
         inFile(regionFile, regionHeader, headerWith(regionHeader, pastLargest)), true},
        {"a tile's entity past the largest", regionFile, inFile(regionFile, "|0|0", "|" + pastLargest + "|0"),
         true},
        {"the entity counter at the end of int", "manager.sav",
         inFile("manager.sav", manager, "2147483647" + players), true},
        {"the entity counter past the largest", "manager.sav",
         inFile("manager.sav", manager, pastLargest + players), true},
        {"the player id past the largest", "manager.sav",
         inFile("manager.sav", manager, manager.substr(0, manager.find('|') + 1) + pastLargest), true},
        {"a person saved with the player's id", "player.sav",
         inFile("actors.sav", actorHeader, headerWith(actorHeader, player)), true},
        {"a region creature with the player's id", regionFile,
         inFile(regionFile, regionHeader, headerWith(regionHeader, player)), true},
        {"a faction item with a person's id", "factions_items.sav",
         inFile("factions_items.sav", firstBlockHeader(files.at("factions_items.sav")),
                headerWith(firstBlockHeader(files.at("factions_items.sav")), actor)),
         true},
    };
    for (const char* region : {"99999", "2147483647", "64", "-2"})
        rows.push_back({fmt::format("the player's region {}", region), "region.sav",
                        [region](const fs::path& world, const fs::path&) {
                            // Replaces what follows the last bar and keeps everything before it.
                            // Without a bar, npos + 1 is 0 and the number becomes the whole file.
                            const std::string text = readTestFile(world / "region.sav");
                            writeTestFile(world / "region.sav", text.substr(0, text.rfind('|') + 1) + region);
                        },
                        true});
    return rows;
}

// Records of an interrupted save that no save of ours writes, and links where files and folders belong.
std::vector<Mutation> recordAndLinkMutations(const RawFiles& files)
{
    // Writes the temporary first, if one is given, and then the record. Rows that give none leave
    // a record naming a file that does not exist.
    auto record = [](std::string text, std::string temporary = {}, std::string temporaryText = {}) {
        return [text, temporary, temporaryText](const fs::path& world, const fs::path&) {
            if (!temporary.empty())
                writeTestFile(world / temporary, temporaryText);
            writeTestFile(world / saveCommitRecordName, text);
        };
    };
    // A save of a player with one more line, whose temporary was only half written.
    const std::string playerText = files.at("player.sav") + "c1;\n";
    // Size and checksum of the full text. The temporary in the first row holds only half of it, so
    // it fits neither.
    const auto entry = manifestEntryOf(playerText);
    const std::string half = playerText.substr(0, playerText.size() / 2);
    auto line = [&](const std::string& temporary) {
        return fmt::format("rename|{}|{}|{:016x}\n", temporary, entry.size, entry.checksum);
    };
    // Rows that leave out the last value are played with a manifest only: one turns the manifest
    // itself into a link, and the other adds an empty region file that the manifest does not list.
    std::vector<Mutation> rows{
        {"a record naming a half-written player", saveCommitRecordName,
         record(line("player.sav.tmp1.1"), "player.sav.tmp1.1", half), true},
        {"a record line of 300 characters", saveCommitRecordName,
         record(line(std::string(270, 'p') + ".sav.tmp1.1")), true},
        {"a record line of 600 characters", saveCommitRecordName,
         record(line("regions/" + std::string(570, 'p') + ".sav.tmp1.1")), true},
        {"a record naming an absolute path", saveCommitRecordName, record(line("/tmp/player.sav.tmp1.1")),
         true},
        {"a record escaping the folder", saveCommitRecordName, record(line("../../player.sav.tmp1.1")), true},
        {"a record of a path through a loop of links", saveCommitRecordName,
         [line](const fs::path& world, const fs::path& outside) {
             fs::rename(world / "regions", outside / "regions");
             fs::create_symlink("regions", world / "regions");
             writeTestFile(world / saveCommitRecordName, line(regionFile + ".tmp1.1"));
         },
         true},
        {"a record that is a link", saveCommitRecordName,
         [line](const fs::path& world, const fs::path& outside) {
             writeTestFile(outside / "record", line("player.sav.tmp1.1"));
             fs::create_symlink(outside / "record", world / saveCommitRecordName);
         },
         true},
        {"the regions folder a link to a folder outside", "regions",
         [](const fs::path& world, const fs::path& outside) {
             // The folder moves with its contents intact, so the region files stay readable
             // through the link; the link is all that is wrong.
             fs::rename(world / "regions", outside / "regions");
             writeTestFile(outside / "regions" / "region_9.sav.tmp1.1", "a stranger's");
             fs::create_symlink(outside / "regions", world / "regions");
         },
         true},
        {"the regions folder a loop of links", "regions",
         [](const fs::path& world, const fs::path&) {
             fs::remove_all(world / "regions");
             // The target is relative to the folder the link lies in, so the link points to itself
             // and can never be resolved.
             fs::create_symlink("regions", world / "regions");
         },
         true},
        {"the manifest a link", worldManifestName,
         [](const fs::path& world, const fs::path& outside) {
             // This rename needs a manifest to move and would throw without one, so the row leaves
             // the last value at false.
             fs::rename(world / worldManifestName, outside / worldManifestName);
             fs::create_symlink(outside / worldManifestName, world / worldManifestName);
         }},
        {"a file of the save a folder", "weather.sav",
         [](const fs::path& world, const fs::path&) {
             fs::remove(world / "weather.sav");
             // The folder is not empty, so a plain remove of that name fails as well.
             fs::create_directories(world / "weather.sav" / "inside");
         },
         true},
        {"a region file no save wrote", "regions/region_3.sav",
         [](const fs::path& world, const fs::path&) { writeTestFile(world / "regions/region_3.sav", ""); }},
    };
    for (const std::string& name : {std::string("actors.sav"), std::string("general.json"), regionFile}) {
        rows.push_back({name + " a link to its own bytes outside", name,
                        [name](const fs::path& world, const fs::path& outside) {
                            // The bytes stay exactly as saved, so a comparison of contents finds
                            // nothing and the link itself has to be noticed.
                            fs::rename(world / name, outside / "linked");
                            fs::create_symlink(outside / "linked", world / name);
                        },
                        true});
        rows.push_back({name + " a loop of links", name,
                        [name](const fs::path& world, const fs::path&) {
                            fs::remove(world / name);
                            // Only the last part of the name is used as the target. For a region
                            // file the full relative name would be looked up inside the regions
                            // folder and point to a missing file instead of the link itself.
                            fs::create_symlink(fs::path(name).filename(), world / name);
                        },
                        true});
    }
    return rows;
}

// Suites of their own, so that they run side by side.
using DamagedWorldFilesTest = DamagedWorldTest;
using DamagedWorldIdsTest = DamagedWorldTest;
using DamagedWorldRecordsTest = DamagedWorldTest;

} // namespace

TEST_F(DamagedWorldFilesTest, EveryDamagedFileIsNamedAndNothingIsWrittenOverIt)
{
    // A new seed on each run spreads the cuts over many positions in time. The trace shows it, and
    // putting it in here repeats a failing run.
    const std::uint64_t seed = std::random_device{}();
    SCOPED_TRACE(fmt::format("seed {}", seed));
    std::mt19937_64 engine(seed);
    for (const Mutation& row : fileMutations(pristine, engine))
        checkRow(row, true);
}

TEST_F(DamagedWorldIdsTest, IdsOutOfRangeOrClaimedTwiceAreDamage)
{
    for (const Mutation& row : idMutations(pristine)) {
        checkRow(row, true);
        // Played again without checksums to compare with, so the readers and the folder check must
        // find the damage by themselves. checkRow() restores the world first, so the two runs do
        // not affect each other.
        if (row.foundWithoutManifest)
            checkRow(row, false);
    }
}

TEST_F(DamagedWorldRecordsTest, RecordsAndLinksThatNoSaveLeavesAreDamage)
{
    for (const Mutation& row : recordAndLinkMutations(pristine)) {
        checkRow(row, true);
        if (row.foundWithoutManifest)
            checkRow(row, false);
    }
}

TEST_F(DamagedWorldTest, WithoutItsManifestAHandEditedWorldLoadsAndSaves)
{
    putFiles(world, pristine);
    fs::remove(world / worldManifestName);
    // With the manifest gone no recorded checksum contradicts the edit. The day after loading
    // shows that the new value was really read.
    replaceInFile(world / "cycle.sav", "|42|", "|43|");
    sampleworld::loadSampleWorld(io);
    EXPECT_FALSE(io.worldDamaged);
    EXPECT_EQ(WorldClock::instance().day, 43);
    ASSERT_TRUE(saveOccasion(Manager::instance(), SaveOccasion::WholeWorld));
    // The save lists every file again, the edited one as it now is.
    std::string problem;
    const auto manifest = WorldManifest::fromText(readTestFile(world / worldManifestName), problem);
    ASSERT_TRUE(manifest) << problem;
    RawFiles saved = rawFolder(world);
    // The manifest does not list itself, so it is taken out before the counts are compared.
    saved.erase(worldManifestName);
    // Equal counts here and a found entry for each name below together mean that both hold the
    // same set of files.
    ASSERT_EQ(manifest->files.size(), saved.size());
    for (const auto& [name, text] : saved)
        EXPECT_EQ(manifest->files.at(name), manifestEntryOf(text)) << name;
    // Loads once more, now with the new manifest in place, which must accept the edited file.
    sampleworld::loadSampleWorld(io);
    EXPECT_FALSE(io.worldDamaged);
    EXPECT_EQ(WorldClock::instance().day, 43);
}

// Names typed by the player or made by the world hold any character; each comes back byte for byte.
TEST_F(DamagedWorldTest, SeparatorsInEveryKindOfNameComeBackByteForByte)
{
    // Mixes separators, a ready-made escape, a percent sign with no valid escape behind it, a
    // backslash and a line break, so one name tries them all.
    const std::string odd = "a|b*c,d+e&f^g;h%7C%i\\j\r\nk";
    Manager& manager = Manager::instance();
    std::map<std::string, int> named;
    // Two entities of the same name would leave only the later one in the map, so the names looked
    // up below have to be unique in the sample world.
    for (int entity : manager.getEntities(Kelvane::componentTypeId<Name>))
        named[manager.getComponent<Name>(entity).name] = entity;
    struct NamedEntity
    {
        const char* kind;
        int entity;
    };
    const NamedEntity entities[] = {
        {"player", playerEntityId},           {"carried item", named.at("Lantern")},
        {"creature", named.at("Bandit")},     {"person", named.at("Person 0 of 0")},
        {"person's item", named.at("Tongs")}, {"faction item", named.at("Heirloom")}};
    for (const NamedEntity& each : entities) {
        Name& name = manager.getComponent<Name>(each.entity);
        // The kind at the end makes each name different, so names that changed places between
        // entities would be noticed.
        name.name = odd + each.kind;
        name.customName = odd + "custom";
        name.hasCustomName = true;
        name.prefix = odd + "prefix";
        name.suffix = odd + "suffix";
    }
    RegionMap::instance().worldRegions.name = odd + "world";
    RegionMap::instance().worldRegions.regions[sampleworld::kRegion].name = odd + "region";
    {
        FactionRegistry& factions = FactionRegistry::instance();
        // The inner braces give the lock back before the world is saved further down.
        WorldWriteLock guard(factions.lock);
        factions.settlements.begin()->second.name = odd + "settlement";
        factions.families.begin()->second.name = odd + "family";
    }
    {
        CompanyRegistry& companies = CompanyRegistry::instance();
        WorldWriteLock guard(companies.lock);
        // The check after loading looks at the first company, so the sample world must hold none
        // that comes before this one.
        companies.createCompany(odd + "company");
    }
    saveSampleWorld();
    const RawFiles saved = rawFolder(world);
    sampleworld::loadSampleWorld(io);
    EXPECT_FALSE(io.worldDamaged);
    for (const NamedEntity& each : entities) {
        // Entities must keep their ids through save and load, since the ids noted before are used
        // again. A missing one ends the test before its component is fetched.
        ASSERT_TRUE(manager.has<Name>(each.entity)) << each.kind;
        const Name& name = manager.getComponent<Name>(each.entity);
        EXPECT_EQ(name.name, odd + each.kind);
        EXPECT_EQ(name.customName, odd + "custom") << each.kind;
        EXPECT_EQ(name.prefix, odd + "prefix") << each.kind;
        EXPECT_EQ(name.suffix, odd + "suffix") << each.kind;
    }
    EXPECT_EQ(RegionMap::instance().worldRegions.name, odd + "world");
    EXPECT_EQ(RegionMap::instance().worldRegions.regions[sampleworld::kRegion].name, odd + "region");
    EXPECT_EQ(FactionRegistry::instance().settlements.begin()->second.name, odd + "settlement");
    EXPECT_EQ(FactionRegistry::instance().families.begin()->second.name, odd + "family");
    EXPECT_EQ(CompanyRegistry::instance().companies.begin()->second.name, odd + "company");
    // And they go out as they came in.
    saveSampleWorld();
    RawFiles again = rawFolder(world);
    // The manifest is left out along with general.json because it holds that file's checksum and
    // changes whenever the file does. The other files must match byte for byte, and a missing one
    // makes at() throw.
    for (const auto& [name, text] : saved)
        if (name != "general.json" && name != worldManifestName)
            EXPECT_TRUE(again.at(name) == text) << name;
}
