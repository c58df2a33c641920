// Mods made to break the game, through the real loaders: each must leave a named error in errors.log and
// the rest loaded, never a crash, a hang or a write outside the mod's folder.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Kelvane/io/Files.h"
#include "ModLoaderTestSupport.h"
#include "data/entities/EntityDatabase.h"
#include "data/mods/LoaderSupport.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;

namespace {

// Ends the test program, naming the row, when a row is still running after its time: a hang shows as
// a failure, not as a test run that never ends.
class HostileRowWatchdog
{
  public:
    // The row name is moved into the thread's lambda, so the watcher needs nothing from the
    // caller. The thread starts at once and waits for the destructor to set done, or for the limit
    // to run out.
    HostileRowWatchdog(std::string row, std::chrono::seconds limit)
        : watcher([this, row = std::move(row), limit] {
              std::unique_lock lock(mutex);
              // The predicate is tested before the first wait as well, so a row that finished
              // early is seen at once, and a spurious wakeup goes back to waiting. False here
              // means the limit passed with done still unset.
              if (!finished.wait_for(lock, limit, [this] { return done; })) {
                  std::fprintf(stderr, "The hostile mod row \"%s\" still runs after %lld s: a hang.\n", row.c_str(),
                               static_cast<long long>(limit.count()));
                  // A thread stuck inside the loader cannot be stopped from here, so the whole
                  // process ends. abort() runs no destructors, so the row has to be printed first.
                  std::abort();
              }
          })
    {
    }
    ~HostileRowWatchdog()
    {
        {
            // The flag changes under the mutex. Otherwise the watcher could test it, miss the
            // change and go to sleep just after the notification. The inner block frees the lock
            // before the watcher is woken.
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_all();
        // The watcher uses the members of this object, and destroying a thread that is still
        // joinable ends the program, so the destructor waits for it.
        watcher.join();
    }

  private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Declared last: members are built in this order, and the thread uses the three above as soon
    // as it starts.
    std::thread watcher;
};

// Plain writes: a row may make tens of thousands of files.
void writeHostileFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A mod folder with its "mod.json" and one good entity, so a row can see that the rest still loads.
void makeHostileMod(const std::string& name, const json& required = json::array())
{
    // The folder name doubles as the mod's name. A row may write "mod.json" again afterwards to
    // spoil it, since writeHostileFile replaces the old text.
    writeHostileFile(fs::path("data/mods") / name / "mod.json",
                     json{{"name", name}, {"mods_required", required}}.dump());
    // The id comes from the mod's name, so "deep" gives "deep_Pelt", the id its row then lists
    // under loaded.
    writeHostileFile(fs::path("data/mods") / name / "entities" / "pelt.json",
                     json{{"id", name + "_Pelt"}, {"name", "Pelt"}, {"description", "A pelt."}, {"components", json::array({"name"})}}.dump());
}

// A depth of 3 gives "[[[]]]". The text is put together directly, so making it needs no deep JSON
// value in the test itself.
std::string nested(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string readBack(const std::string& path)
{
    std::string text;
    Kelvane::readFile(path, text);
    return text;
}

// One row of the table. make is a function so that its folders appear when the row's turn comes,
// inside the test's working folder, and not while the table is built.
struct HostileMod
{
    const char* row;
    // Makes the mods; returns the names to load.
    std::function<std::vector<std::string>()> make;
    // errors.log must hold each of these.
    std::vector<std::string> logged;
    // Entities that must have loaded all the same.
    std::vector<std::string> loaded;
};

} // namespace

// The rows share one loader, one working folder and one log that keeps growing. A new row
// therefore needs mod names or messages of its own, or a line from an earlier row could satisfy
// its checks.
TEST_F(ModLoaderTest, HostileModsAreRefusedByNameAndTheRestLoads)
{
    // The id is a number on purpose: the loader rewrites such ids as text in a mod's own files, so
    // a load that followed the link would change this file.
    const std::string outsideEntity = R"({"id": 12, "name": "Outside"})";
    const std::string outsideMilestone = R"({"name": "Outside", "steps": []})";
    const HostileMod rows[] = {
        {"an entity member of 100,000 nested arrays",
         [] {
             makeHostileMod("deep");
             // The expected key is just the start of the path, so the row does not fix the depth
             // at which the loader stops. The wolf itself must load in spite of its junk member.
             writeHostileFile("data/mods/deep/entities/wolf.json",
                              R"({"id": "deep_Wolf", "name": "Wolf", "description": "A wolf.", "components": ["name"], "junk": )" + nested(100000) + "}");
             return std::vector<std::string>{"deep"};
         },
         {"File data/mods/deep/entities/wolf.json: the value of key /junk/0/0/0"},
         {"deep_Pelt", "deep_Wolf"}},
        {"assets.json and messages.json nested 100,000 deep",
         [] {
             makeHostileMod("deepfiles");
             // The array is the whole document here, so its key path starts with /0, while the one
             // in "messages.json" starts under /main.
             writeHostileFile("data/mods/deepfiles/assets.json", nested(100000));
             writeHostileFile("data/mods/deepfiles/messages.json", R"({"main": )" + nested(100000) + "}");
             return std::vector<std::string>{"deepfiles"};
         },
         {"File data/mods/deepfiles/assets.json: the value of key /0/0",
          "File data/mods/deepfiles/messages.json: the value of key /main/0/0"},
         {"deepfiles_Pelt"}},
        {"mods_required nested 100,000 deep",
         [] {
             makeHostileMod("deepreq");
             makeHostileMod("plain");
             // Replaces the good "mod.json" made above. Without a usable list of required mods
             // deepreq is refused as a whole, so the row expects an entity from plain alone.
             writeHostileFile("data/mods/deepreq/mod.json",
                              R"({"name": "deepreq", "mods_required": )" + nested(100000) + "}");
             return std::vector<std::string>{"deepreq", "plain"};
         },
         {"File data/mods/deepreq/mod.json: the value of key /mods_required/0",
          "Unable to load mod deepreq from file data/mods/deepreq/mod.json. Cause: mods_required"},
         {"plain_Pelt"}},
        {"named pipes as an entity file, a building map and an asset file",
         [] {
             makeHostileMod("piped");
             // mkfifo makes no parent folders. Opening a pipe to read normally waits for a writer,
             // and none ever comes here, so a loader that opened one like a plain file would hang.
             fs::create_directories("data/mods/piped/building_maps");
             ::mkfifo("data/mods/piped/entities/wolf.json", 0600);
             ::mkfifo("data/mods/piped/building_maps/hall.smap", 0600);
             ::mkfifo("data/mods/piped/assets.json", 0600);
             return std::vector<std::string>{"piped"};
         },
         {"Unable to load file data/mods/piped/entities/wolf.json. Cause:",
          "Unable to load file data/mods/piped/assets.json. Cause:"},
         {"piped_Pelt"}},
        {"entity and milestone folders that are links out of the mod",
         [&] {
             makeHostileMod("linked");
             writeHostileFile("outside/entities/twelve.json", outsideEntity);
             writeHostileFile("outside/milestones/group/one.json", outsideMilestone);
             // A link cannot be made where a folder already stands. The good entity goes with the
             // folder, which is why this row expects nothing to load.
             fs::remove_all("data/mods/linked/entities");
             // The target is absolute because a relative one is resolved from the folder that
             // holds the link, here "data/mods/linked", and not from the working folder.
             fs::create_directory_symlink(fs::absolute("outside/entities"), "data/mods/linked/entities");
             fs::create_directory_symlink(fs::absolute("outside/milestones"), "data/mods/linked/milestones");
             return std::vector<std::string>{"linked"};
         },
         {"Cause: data/mods/linked/entities: a symbolic link, not followed",
          "Cause: data/mods/linked/milestones: a symbolic link, not followed"},
         {}},
        {"mod names of 300 and 5,000 characters, listed and required",
         [] {
             // Common file systems allow 255 bytes for one name, so neither long name gets a
             // folder. The asker must still load although the mod it requires is refused.
             makeHostileMod("asker", json::array({std::string(5000, 'r')}));
             return std::vector<std::string>{std::string(300, 'n'), "asker"};
         },
         {"Refused the mod name \"" + std::string(300, 'n'), "Refused the mod name \"" + std::string(5000, 'r')},
         {"asker_Pelt"}},
        // Far past any chain the loader follows; each folder made and removed costs a disk's discard.
        {"1,000 mods each requiring the next",
         [] {
             // chain0 requires chain1 and so on up to chain999, which asks for a chain1000 that is
             // never made. These mods hold no entities, so "after" shows that loading goes on.
             for (int i = 0; i < 1000; ++i)
                 writeHostileFile(fmt::format("data/mods/chain{}/mod.json", i),
                                  json{{"name", "c"}, {"mods_required", {fmt::format("chain{}", i + 1)}}}.dump());
             makeHostileMod("after");
             return std::vector<std::string>{"chain0", "after"};
         },
         {"the chain is cut there"},
         {"after_Pelt"}},
        {"a loop of required mods",
         [] {
             makeHostileMod("ring_a", json::array({"ring_b"}));
             makeHostileMod("ring_b", json::array({"ring_c"}));
             makeHostileMod("ring_c", json::array({"ring_a"}));
             // ring_start leads into the loop without being part of it, so the logged loop begins
             // and ends with ring_a.
             makeHostileMod("ring_start", json::array({"ring_a"}));
             return std::vector<std::string>{"ring_start"};
         },
         {"(ring_a -> ring_b -> ring_c -> ring_a)"},
         {"ring_a_Pelt", "ring_b_Pelt", "ring_c_Pelt"}},
        {"a loop of required mods through a mod the list names",
         [] {
             // knot_a is both on the list and part of the loop. The loop must be reported even
             // though a listed mod is otherwise left to wait for its own turn.
             makeHostileMod("knot_a", json::array({"knot_b"}));
             makeHostileMod("knot_b", json::array({"knot_a"}));
             return std::vector<std::string>{"knot_a"};
         },
         {"(knot_a -> knot_b -> knot_a)"},
         {"knot_a_Pelt", "knot_b_Pelt"}},
        {"30,000 animations chained in a line and a loop of them",
         [] {
             makeHostileMod("anims");
             // a0 leads to a1 and so on up to a29999, whose a30000 does not exist, so the line
             // ends in a missing animation. Walking it to the end from every member would take
             // about 450 million steps.
             for (int i = 0; i < 30000; ++i)
                 writeHostileFile(fmt::format("data/mods/anims/animations/a{}.json", i),
                                  json{{"id", fmt::format("a{}", i)},
                                       {"name", "A"},
                                       {"sound", {{"id", "hit"}, {"volume", 10}}},
                                       {"animation", fmt::format("a{}", i + 1)}}
                                      .dump());
             for (const char* id : {"loop_x", "loop_y"})
                 writeHostileFile(fmt::format("data/mods/anims/animations/{}.json", id),
                                  json{{"id", id},
                                       {"name", "L"},
                                       {"sound", {{"id", "hit"}, {"volume", 10}}},
                                       {"animation", std::string(id) == "loop_x" ? "loop_y" : "loop_x"}}
                                      .dump());
             return std::vector<std::string>{"anims"};
         },
         {"animations/loop_x.json. Cause: animation: the chain loop_x -> loop_y -> loop_x leads back to itself"},
         {"anims_Pelt"}},
    };
    for (const HostileMod& row : rows) {
        SCOPED_TRACE(row.row);
        // The files are made before the watchdog starts, so slow disk work does not count against
        // the row's time.
        const std::vector<std::string> names = row.make();
        {
            HostileRowWatchdog watchdog(row.row, std::chrono::seconds(300));
            loader.loadMods(names);
        }
        const std::string text = log.text();
        for (const std::string& line : row.logged)
            EXPECT_THAT(text, HasSubstr(line));
        for (const std::string& id : row.loaded)
            EXPECT_TRUE(EntityDatabase::instance().definitions().contains(id)) << id;
    }
    // Checked after all rows: the texts must still equal what the linked row wrote, number id
    // included.
    EXPECT_EQ(readBack("outside/entities/twelve.json"), outsideEntity) << "nothing written through a link";
    EXPECT_EQ(readBack("outside/milestones/group/one.json"), outsideMilestone);
    // Reads what the last load left in the database, so the row with the animations has to stay at
    // the end of the table.
    EXPECT_EQ(EntityDatabase::instance().animations().count("a0"), 1u) << "a line is no loop";
}

// A file of a mod that the load cannot read is left out and named for that mod; the rest loads, and
// the next load starts afresh.
TEST_F(ModLoaderTest, FilesALoadCouldNotReadAreNamedForTheirModAndTheRestLoads)
{
    makeHostileMod("cracked");
    makeHostileMod("sound");
    // The closing brace is missing, so this file fails to parse, while the map below fails as a
    // map.
    writeHostileFile("data/mods/cracked/entities/jar.json", R"({"id": "cracked_Jar", "name": "Jar", "components": ["name")");
    writeHostileFile("data/mods/cracked/building_maps/hut.smap", "not a map");
    loader.loadMods({"cracked", "sound"});
    EXPECT_TRUE(EntityDatabase::instance().definitions().contains("cracked_Pelt"));
    EXPECT_TRUE(EntityDatabase::instance().definitions().contains("sound_Pelt"));
    const std::string unread = unreadFilesOfMod("cracked");
    EXPECT_THAT(unread, HasSubstr("entities/jar.json"));
    EXPECT_THAT(unread, HasSubstr("building_maps/hut.smap"));
    // The intact mod loaded beside the damaged one must not be given its files.
    EXPECT_EQ(unreadFilesOfMod("sound"), "");
    // With both bad files gone, a name still reported after the second load could only be left
    // over from the first.
    fs::remove("data/mods/cracked/entities/jar.json");
    fs::remove("data/mods/cracked/building_maps/hut.smap");
    loader.loadMods({"cracked"});
    EXPECT_EQ(unreadFilesOfMod("cracked"), "");
}

TEST_F(ModLoaderTest, AMissingRequiredModIsNamedSoNoWorldIsMadeWithout)
{
    makeHostileMod("needy", json::array({"absent", "present"}));
    makeHostileMod("present");
    loader.loadMods({"needy", "gone"});

    // A required mod and a listed one both count as missing, in the order the load meets them:
    // "absent" through needy, then "gone" from the list.
    EXPECT_THAT(loader.missingMods, testing::ElementsAre("absent", "gone"));
    // present was not on the list. It loads because needy requires it, even though needy's other
    // required mod is missing.
    EXPECT_TRUE(EntityDatabase::instance().definitions().contains("present_Pelt"));
    loader.loadMods({"present"});
    EXPECT_TRUE(loader.missingMods.empty()) << "each load starts afresh";
}
