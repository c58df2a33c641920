/*
 * Checks which levels and entities each save call writes, in what order, and which entities are
 * still in memory afterwards. The tests fill the world singletons through the fixture's helpers,
 * run the writers of SaveGameIO inside a SaveTransaction, commit it, and read the files back,
 * mostly as the list of entity ids found in them. Others make a write or a block fail and check
 * that the commit reports it, that earlier files and entities stay, or that the manager's mutex is
 * free again.
 */
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "components/Actor.h"
#include "components/ComponentType.h"
#include "components/Container.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"

namespace {

namespace fs = std::filesystem;

// The region the fixture makes current. regionText spells the same number in its file name, so the
// two must change together.
constexpr int kRegion = 57;

// The ids of the blocks in a save text, in file order.
std::vector<int> blockIds(const std::string& text)
{
    std::vector<int> ids;
    const std::string marker = "ENTITY:\n";
    // Takes the number right after each marker; stoi stops at the first character that is no
    // digit. A text with "ENTITY:\n7\n" and later "ENTITY:\n9\n" gives {7, 9}. Repeated ids are
    // kept, which the faction items test relies on.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
        ids.push_back(std::stoi(text.substr(at + marker.size())));
    return ids;
}

class EntityFilesTest : public ::testing::Test
{
  protected:
    EntityFilesTest()
    {
        // Entities, levels or a player left in the singletons by an earlier test would otherwise
        // end up in this test's files.
        resetWorldState();
        io.savesFolder = (temp.root() / "saves").string();
        fs::create_directories(world / "regions");
        RegionMap& map = RegionMap::instance();
        map.worldFolderName = "Vale";
        map.regionIndex = kRegion;
        map.currentLevel = {0, 0, 0};
        // A component type without a name here cannot be written, so all of them get one. Tests
        // that need a failing block erase a single entry again.
        for (int type = 1; type <= kComponentTypeCount; ++type)
            MessageDatabase::instance().componentTypeNames[type] = "c" + std::to_string(type);
    }

    ~EntityFilesTest() override
    {
        // Puts back the table copied before the constructor body ran, including entries a test has
        // erased.
        MessageDatabase::instance().componentTypeNames = savedNames;
        resetWorldState();
    }

    // Makes an entity with nothing but a Name, whose definition and display name are the same
    // text. Without a position it belongs to no region, so it is saved only through a holder, a
    // faction or a component added later.
    int named(const std::string& definition)
    {
        const int id = manager.createEntity();
        manager.addComponent(id, Name(definition, definition, "", "", ""));
        return id;
    }

    // All these entities share one tile; the tests tell them apart by id, and only the region
    // decides whether leaving region 57 concerns them.
    int lyingHere(const std::string& definition, int region = kRegion)
    {
        const int id = named(definition);
        manager.addComponent(id, Position2D({5, 6, 0}, region));
        return id;
    }

    int carrying(int holder, const std::string& definition)
    {
        const int item = named(definition);
        Equipment& equipment = manager.getOrAdd<Equipment>(holder);
        // The number of used slots serves as the index of the next free one: with one item
        // carried, the count is 1 and the new item goes to slot 1. This holds only while the
        // backpack is filled from the front without gaps. With slots 0 and 2 in use, the count of
        // 2 would overwrite the second item.
        equipment.backpack[static_cast<std::size_t>(
            std::count_if(equipment.backpack.begin(), equipment.backpack.end(),
                          [](std::uint32_t id) { return id != 0; }))] = static_cast<std::uint32_t>(item);
        return item;
    }

    // Saves the current region as one that is being left, which is what the true stands for, so a
    // successful save also removes entities from the manager.
    bool leaveRegion()
    {
        SaveTransaction occasion(io.worldFolderPath("Vale"));
        const bool wrote = io.saveRegionMap(manager, RegionMap::instance(), true, occasion);
        // The commit stands first so that it runs even when the region could not be written; the
        // other way round, && would skip it.
        return occasion.commit() && wrote;
    }

    std::string regionText() const { return readTestFile(world / "regions" / "region_57.sav"); }

    std::map<int, std::string> savedNames = MessageDatabase::instance().componentTypeNames;
    TempWorkFolder temp;
    fs::path world = temp.root() / "saves" / "Vale";
    SaveGameIO io;
    Manager& manager = Manager::instance();
};

TEST_F(EntityFilesTest, ARegionFileHoldsItsLevelsInSlotOrderBeforeItsEntities)
{
    RegionMap& map = RegionMap::instance();
    for (auto [z, name] :
         std::vector<std::pair<int, std::string>>{{0, "Surface"}, {-1, "Cellar"}, {-2, "Deep"}}) {
        // Two cells by one keeps the expected text short. In the MAP line a comma parts the cells:
        // "grass|0|0," is a grass cell and an empty one, and a lone "," is two empty cells.
        LocalMap level({2, 1});
        level.name = name;
        if (z == 0) {
            TileLayer grass;
            grass.name = "grass";
            level.pushLayer(grass, {0, 0, 0});
        }
        map.setLevelMap(level, {0, 0, z});
    }
    const int stack = lyingHere("arrow");
    manager.addComponent(stack, Stackable{});
    // A single plain item would be dropped on leaving, and the file would then have no entity
    // block.
    manager.getComponent<Stackable>(stack).count = 2;
    ASSERT_TRUE(leaveRegion());

    // Ends with the first entity marker, so the comparison also proves that nothing stands between
    // the last level and the entities.
    const std::string levels = "NAME:\nSurface\nDIM:\n2|1\nZ:\n0\nMAP:\ngrass|0|0,\nBREAK\n"
                               "NAME:\nCellar\nDIM:\n2|1\nZ:\n-1\nMAP:\n,\nBREAK\n"
                               "NAME:\nDeep\nDIM:\n2|1\nZ:\n-2\nMAP:\n,\nBREAK\n"
                               "ENTITY:\n";
    const std::string text = regionText();
    EXPECT_EQ(text.substr(0, levels.size()), levels);
    EXPECT_EQ(blockIds(text), std::vector<int>{stack});
}

TEST_F(EntityFilesTest, AnEmptyRegionWritesNoFileAndKeepsTheOldOne)
{
    // Neither a level nor an entity exists here. The save must still count as a success, and the
    // old text shows that the file was not replaced by an empty one.
    writeTestFile(world / "regions" / "region_57.sav", "old");
    ASSERT_TRUE(leaveRegion());
    EXPECT_EQ(regionText(), "old");
}

TEST_F(EntityFilesTest, LeavingARegionKeepsWhatMattersAndDropsTheRest)
{
    // written means that the region file holds the entity, alive that the manager still does after
    // leaving. An entity is either written and removed, dropped without being written, or left
    // alone because it does not belong to this file. None is both written and alive.
    struct Case
    {
        const char* what;
        int entity;
        bool written;
        bool alive;
    };
    // It has a position and an Item but no Name, and that alone keeps it out of the file.
    const int loose = manager.createEntity();
    manager.addComponent(loose, Position2D({1, 1, 0}, kRegion));
    manager.addComponent(loose, Item{});
    const int single = lyingHere("pebble");
    manager.addComponent(single, Item{});
    const int stack = lyingHere("pebble");
    manager.addComponent(stack, Item{});
    manager.addComponent(stack, Stackable{});
    manager.getComponent<Stackable>(stack).count = 2;
    const int chest = lyingHere("chest");
    manager.addComponent(chest, Container{});
    const int unowned = lyingHere("stool");
    manager.addComponent(unowned, Ownership{});
    const int owned = lyingHere("bed");
    manager.addComponent(owned, Ownership{});
    // Naming a family is enough to keep the bed. No faction with this id is created, so the rule
    // does not look the family up.
    manager.getComponent<Ownership>(owned).family = 4;
    const int bandit = lyingHere("bandit");
    manager.addComponent(bandit, Actor{});
    // The sword has no position of its own. It reaches the file, and leaves memory, only through
    // the bandit's equipment.
    const int sword = carrying(bandit, "sword");
    const int person = lyingHere("smith");
    // A Persona takes the smith out of the region's care: persons go to the actors file, and what
    // they carry stays in memory with them.
    manager.addComponent(person, Persona{});
    const int tongs = carrying(person, "tongs");
    const int elsewhere = lyingHere("pebble", kRegion + 1);
    manager.addComponent(elsewhere, Stackable{});
    // A stack of three would be written if it lay here, so only its region keeps it out.
    manager.getComponent<Stackable>(elsewhere).count = 3;
    playerEntityId = lyingHere("player");

    const std::vector<Case> cases{
        {"an unnamed thing", loose, false, false},
        {"a single plain item", single, false, false},
        {"a stack of two", stack, true, false},
        {"a chest", chest, true, false},
        {"an ownership of nobody", unowned, false, false},
        {"an owned bed", owned, true, false},
        {"an actor", bandit, true, false},
        {"the actor's sword", sword, true, false},
        {"a person", person, false, true},
        {"the person's tongs", tongs, false, true},
        {"a stack in another region", elsewhere, false, true},
        {"the player", playerEntityId, false, true},
    };
    ASSERT_TRUE(leaveRegion());
    const std::vector<int> ids = blockIds(regionText());
    // The set answers membership only; a block written twice would not show in this test.
    const std::set<int> written(ids.begin(), ids.end());
    for (const Case& c : cases) {
        EXPECT_EQ(written.count(c.entity) == 1, c.written) << c.what;
        EXPECT_EQ(manager.entities.contains(c.entity), c.alive) << c.what;
    }
}

TEST_F(EntityFilesTest, AnOwnershipOfNobodyGoesEvenWhenTheRegionStays)
{
    const int stool = lyingHere("stool");
    manager.addComponent(stool, Ownership{});
    SaveTransaction occasion(io.worldFolderPath("Vale"));
    // With false the region stays loaded, so the stool itself survives, unlike in the test above,
    // and only its empty Ownership is removed.
    ASSERT_TRUE(io.saveRegionMap(manager, RegionMap::instance(), false, occasion));
    ASSERT_TRUE(occasion.commit());
    EXPECT_TRUE(manager.entities.contains(stool));
    EXPECT_FALSE(manager.has<Ownership>(stool));
}

// A region left in a full save whose k-th file cannot be written: nothing of the world is lost.
TEST_F(EntityFilesTest, ALeftRegionWhoseSaveFailsKeepsEveryEntityAndEveryFile)
{
    const int chest = lyingHere("chest");
    manager.addComponent(chest, Container{});
    const int bandit = lyingHere("bandit");
    manager.addComponent(bandit, Actor{});
    const int sword = carrying(bandit, "sword");
    const int person = lyingHere("smith");
    manager.addComponent(person, Persona{});
    playerEntityId = lyingHere("player");

    // The single results are ignored on purpose, as the commit has to report a failure of any of
    // these writes. The region comes before the player and the actors, so a failure in the later
    // files must still keep the region's entities.
    auto saveAll = [&](SaveTransaction& occasion) {
        io.saveWorldFiles(manager, RegionMap::instance(), WorldClock::instance(), FactionRegistry::instance(),
                          "", occasion);
        io.saveRegionMap(manager, RegionMap::instance(), true, occasion);
        io.savePlayer(manager, occasion);
        io.saveActors(manager, occasion);
    };
    std::size_t files = 0;
    {
        // An earlier save to fail over, which keeps the region's entities.
        SaveTransaction occasion(io.worldFolderPath("Vale"));
        io.saveWorldFiles(manager, RegionMap::instance(), WorldClock::instance(), FactionRegistry::instance(),
                          "", occasion);
        // Unlike saveAll, this passes false, since a successful leaving would remove the chest,
        // the bandit and the sword before the loop can test them.
        io.saveRegionMap(manager, RegionMap::instance(), false, occasion);
        io.savePlayer(manager, occasion);
        io.saveActors(manager, occasion);
        ASSERT_TRUE(occasion.commit());
    }
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(world))
        if (entry.is_regular_file()) {
            before[entry.path().string()] = readTestFile(entry.path());
            ++files;
        }
    // Guards the loop below, which would prove little if the first save had produced few files or
    // none.
    ASSERT_GE(files, 10u);
    // Makes the new clock data differ from the saved, so that a file replaced despite the failure
    // can be noticed.
    WorldClock::instance().year = 77;

    // Each round fails another file of the same full save. This works only because a failed round
    // keeps all entities, which leaves the next one the same world to write.
    for (std::size_t failing = 0; failing < files; ++failing) {
        SaveTransaction occasion(io.worldFolderPath("Vale"));
        std::size_t written = 0;
        // Refuses exactly one write. With failing at 2, the calls numbered 0 and 1 pass, the third
        // returns false and later ones pass again.
        occasion.writeSeam = [&](const std::string&) { return written++ != failing; };
        saveAll(occasion);
        EXPECT_FALSE(occasion.commit()) << "file " << failing;
        // The chest, the bandit and the sword would be gone after a successful leaving, so their
        // removal has to depend on the commit of the whole occasion and not on the region file
        // alone.
        for (int entity : {chest, bandit, sword, person, playerEntityId.load()})
            EXPECT_TRUE(manager.entities.contains(entity)) << "file " << failing << ", entity " << entity;
        for (const auto& [path, text] : before)
            EXPECT_EQ(readTestFile(path), text) << "file " << failing << ", " << path;
    }
}

TEST_F(EntityFilesTest, ThePlayerFileHoldsThePlayerAndItsNamedItemsOnly)
{
    // Without a player there is nothing to write, which counts as success: the commit of an empty
    // occasion succeeds too and creates no file.
    SaveTransaction none(io.worldFolderPath("Vale"));
    EXPECT_TRUE(io.savePlayer(manager, none));
    ASSERT_TRUE(none.commit());
    EXPECT_FALSE(fs::exists(world / "player.sav"));

    playerEntityId = lyingHere("player");
    const int ring = named("ring");
    const int spare = named("spare bow");
    const int nameless = manager.createEntity();
    Equipment& equipment = manager.getOrAdd<Equipment>(playerEntityId);
    equipment.slot(EquipmentSlot::Ring1) = static_cast<std::uint32_t>(ring);
    equipment.slot(EquipmentSlot::AltRightHand) = static_cast<std::uint32_t>(spare);
    // An item without a Name is skipped and does not fail the save. The other two show that both
    // worn and alternative hand slots are searched.
    equipment.backpack[0] = static_cast<std::uint32_t>(nameless);
    SaveTransaction occasion(io.worldFolderPath("Vale"));
    EXPECT_TRUE(io.savePlayer(manager, occasion));
    ASSERT_TRUE(occasion.commit());
    EXPECT_EQ(blockIds(readTestFile(world / "player.sav")), (std::vector<int>{playerEntityId, ring, spare}));
}

TEST_F(EntityFilesTest, ActorsAndFactionItemsAreWrittenByTheirOwnRules)
{
    playerEntityId = named("player");
    // The Persona alone would put the player into the actors file, so its absence there shows that
    // the player is left out by id.
    manager.addComponent(playerEntityId, Persona{});
    const int smith = named("smith");
    manager.addComponent(smith, Persona{});
    const int tongs = carrying(smith, "tongs");
    const int guest = named("guest");
    // A Party without a Persona is enough to be written as an actor.
    manager.addComponent(guest, Party{});
    const int cup = named("cup");
    {
        // The block ends the write lock before the registry is handed to saveFactionItems.
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        Faction& settlement = factions.createSettlement("Oakford", 12, 300, "human");
        settlement.items.insert(static_cast<unsigned>(cup));
        // The same cup belongs to the settlement and to the family. Items are written per faction
        // without removing repeats, so its block is expected twice.
        factions.createFamily({4, 5}, settlement.id, 20, "human").items.insert(static_cast<unsigned>(cup));
    }
    SaveTransaction occasion(io.worldFolderPath("Vale"));
    EXPECT_TRUE(io.saveActors(manager, occasion));
    EXPECT_TRUE(io.saveFactionItems(manager, FactionRegistry::instance(), occasion));
    ASSERT_TRUE(occasion.commit());
    EXPECT_EQ(blockIds(readTestFile(world / "actors.sav")), (std::vector<int>{smith, tongs, guest}));
    EXPECT_EQ(blockIds(readTestFile(world / "factions_items.sav")), (std::vector<int>{cup, cup}));
}

// Enough persons for the file to be written in several parts.
TEST_F(EntityFilesTest, AnActorsFileOfThousandsIsEveryBlockOnceInIdOrder)
{
    std::set<int> expected;
    for (int i = 0; i < 4500; ++i) {
        const int person = named("person");
        // Every third person gets a Party and the others a Persona, 1500 and 3000, so both ways
        // into the file are mixed throughout. Every fifth carries a knife, 900 in all, which makes
        // 5400 blocks.
        if (i % 3 == 0)
            manager.addComponent(person, Party{});
        else
            manager.addComponent(person, Persona{});
        expected.insert(person);
        if (i % 5 == 0)
            expected.insert(carrying(person, "knife"));
    }
    // The set is sorted, so this is the text of all blocks in ascending id order. Comparing whole
    // texts finds a block lost, repeated or misplaced where two parts meet.
    std::string inOnePass;
    for (int id : expected)
        manager.serializeEntity(inOnePass, id);
    SaveTransaction occasion(io.worldFolderPath("Vale"));
    EXPECT_TRUE(io.saveActors(manager, occasion));
    ASSERT_TRUE(occasion.commit());
    EXPECT_EQ(readTestFile(world / "actors.sav"), inOnePass);

    // Only the 900 carriers have this component, so the failing blocks lie scattered among
    // thousands that can be written.
    MessageDatabase::instance().componentTypeNames.erase(Kelvane::componentTypeId<Equipment>);
    SaveTransaction failing(io.worldFolderPath("Vale"));
    EXPECT_FALSE(io.saveActors(manager, failing));
    EXPECT_FALSE(failing.commit());
    // Asks for the mutex without waiting, to see that the failed save has let go of it.
    std::unique_lock lock(manager.mutex, std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock());
}

TEST_F(EntityFilesTest, ABlockThatCannotBeWrittenFailsTheOccasionAndFreesTheManager)
{
    const int smith = named("smith");
    manager.addComponent(smith, Persona{});
    // The smith is the only actor, so the very first block fails. Nothing was saved before, so the
    // file must not exist at all.
    MessageDatabase::instance().componentTypeNames.erase(Kelvane::componentTypeId<Persona>);
    SaveTransaction occasion(io.worldFolderPath("Vale"));
    EXPECT_FALSE(io.saveActors(manager, occasion));
    EXPECT_FALSE(occasion.commit());
    EXPECT_FALSE(fs::exists(world / "actors.sav"));
    std::unique_lock lock(manager.mutex, std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock());
}

} // namespace
