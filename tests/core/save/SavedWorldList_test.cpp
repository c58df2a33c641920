/*
 * Builds a saves folder with whole, damaged and linked worlds and checks what listSavedWorlds
 * reports for each. Every row of the table starts as a whole world, is spoiled by its own
 * function, and names the damage and file expected. A snapshot of the whole tree is taken before
 * and after the call, so a listing that repaired, created or rewrote something would fail even
 * when its answers are right.
 */
#include "core/save/SavedWorldList.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "core/save/WorldManifest.h"

namespace {

namespace fs = std::filesystem;

// Every file a save of a world writes, with a summary that reads.
void writeWholeWorld(const fs::path& folder)
{
    // Only general.json needs real content, as its summary is read back below; the other files
    // just have to exist.
    for (const std::string& file : requiredWorldFiles())
        writeTestFile(folder / file, file == "general.json" ? R"({"world_name": "Vale", "year": 4})" : "saved");
    fs::create_directories(folder / "regions");
}

// Names, sizes and change times of everything below `root`, links not followed.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // symlink_status looks at the link itself, so a link replaced by a copy of its target
        // would show as another type. The change time reveals a file rewritten with the same
        // bytes.
        const fs::file_status status = entry.symlink_status();
        std::string shown = std::to_string(static_cast<int>(status.type()));
        if (fs::is_regular_file(status))
            shown += " " + std::to_string(entry.file_size()) + " " +
                     std::to_string(entry.last_write_time().time_since_epoch().count());
        seen[entry.path().string()] = shown;
    }
    return seen;
}

} // namespace

// Every folder of the saves folder is a world of the list, the damaged ones named with what is wrong,
// and reading them writes nothing.
TEST(SavedWorldList, EveryWorldFolderIsListedAndADamagedOneSaysWhatIsWrong)
{
    TempWorkFolder temp;
    const fs::path saves = "saves";
    struct Case
    {
        const char* folder;
        std::function<void(const fs::path&)> damage;
        WorldFolderDamage expected;
        const char* file;
    };
    // The size for "Huge" is 200 * 2^20, or 209,715,200 bytes, set by resizing instead of writing
    // that much text. A missing player.sav is expected to be no damage at all, while a missing
    // actors.sav is.
    const Case cases[] = {
        {"Aldwick", [](const fs::path&) {}, WorldFolderDamage::None, ""},
        {"Brannock", [](const fs::path& w) { fs::remove(w / "general.json"); }, WorldFolderDamage::FileMissing,
         "general.json"},
        {"Cut", [](const fs::path& w) { writeTestFile(w / "general.json", R"({"world_name": "Va)"); },
         WorldFolderDamage::SummaryUnreadable, "general.json"},
        {"Emptied", [](const fs::path& w) { writeTestFile(w / "general.json", ""); },
         WorldFolderDamage::SummaryUnreadable, "general.json"},
        {"Garbled", [](const fs::path& w) { writeTestFile(w / "general.json", "Vale|4|core_2"); },
         WorldFolderDamage::SummaryUnreadable, "general.json"},
        {"Huge", [](const fs::path& w) { fs::resize_file(w / "general.json", 200u << 20); },
         WorldFolderDamage::FileTooLarge, "general.json"},
        {"Linked summary",
         [](const fs::path& w) {
             fs::rename(w / "general.json", w / "elsewhere.json");
             // The target is made absolute because a relative one would be resolved from the
             // link's own folder, not from the working directory.
             fs::create_symlink(fs::absolute(w / "elsewhere.json"), w / "general.json");
         },
         WorldFolderDamage::FileIsLink, "general.json"},
        {"No world", [](const fs::path& w) { fs::remove(w / "world.sav"); }, WorldFolderDamage::FileMissing,
         "world.sav"},
        {"No world, manifest",
         [](const fs::path& w) {
             fs::remove(w / "world.sav");
             writeTestFile(w / worldManifestName, "tolvren manifest 1\nworld.sav|5|0\n");
         },
         WorldFolderDamage::FileMissing, "world.sav"},
        {"No persons", [](const fs::path& w) { fs::remove(w / "actors.sav"); }, WorldFolderDamage::FileMissing,
         "actors.sav"},
        {"Settlements a folder",
         [](const fs::path& w) {
             fs::remove(w / "factions.sav");
             fs::create_directory(w / "factions.sav");
         },
         WorldFolderDamage::FileNotAFile, "factions.sav"},
        {"Without its player", [](const fs::path& w) { fs::remove(w / "player.sav"); }, WorldFolderDamage::None,
         ""},
    };
    for (const Case& c : cases) {
        writeWholeWorld(saves / c.folder);
        c.damage(saves / c.folder);
    }
    // A link in a world folder's place, to a whole world elsewhere, and a stray file, which is no world.
    writeWholeWorld("outside");
    fs::create_directory_symlink(fs::absolute("outside"), saves / "Linked");
    writeTestFile(saves / "notes.txt", "not a world");
    const auto before = snapshot(".");

    const std::vector<SavedWorld> listed = listSavedWorlds(saves.string());

    // The pointers lead into listed, which is not changed afterwards. The order is kept in a
    // vector of its own, as the map would sort the names and hide a wrong order.
    std::map<std::string, const SavedWorld*> byFolder;
    std::vector<std::string> order;
    for (const SavedWorld& world : listed) {
        byFolder[world.folder] = &world;
        order.push_back(world.folder);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // Twelve rows and the link make 13. Counting the vector also catches a folder listed twice,
    // which the map would merge into one.
    EXPECT_EQ(order.size(), std::size(cases) + 1) << "every folder and the link, not the file";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Stops the test before operator[] could insert a null pointer for an absent folder, here
        // and in the lookups after the loop.
        ASSERT_TRUE(byFolder.contains(c.folder));
        const SavedWorld& world = *byFolder[c.folder];
        EXPECT_EQ(world.damage, c.expected) << world.detail;
        EXPECT_EQ(world.file, c.file);
        if (c.expected != WorldFolderDamage::None)
            EXPECT_NE(world.detail.find(c.folder), std::string::npos) << "the log's line names the path";
    }
    EXPECT_EQ(byFolder["Aldwick"]->summary.value("world_name", ""), "Vale");
    EXPECT_EQ(byFolder["No world"]->summary.value("world_name", ""), "Vale") << "what reads is kept";
    ASSERT_TRUE(byFolder.contains("Linked"));
    EXPECT_EQ(byFolder["Linked"]->damage, WorldFolderDamage::FolderIsLink);
    // The link leads to a whole world, so following it would have given a summary with the name
    // Vale.
    EXPECT_TRUE(byFolder["Linked"]->summary.empty()) << "nothing behind the link is read";
    EXPECT_EQ(snapshot("."), before) << "the list writes nothing";
}
