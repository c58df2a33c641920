// Making a character in a small world generated from a seed on the core mod: the player's components,
// its family, its items, its place in the home region, the save, and the failures that must leave the
// world untouched.

#include "ui/frontend/PlayerCreationScreen.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/widgets/ToastList.h"
#include "SourceTree.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Relations.h"
#include "components/Stackable.h"
#include "components/Tags.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/GameDifficulty.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"
#include "data/mods/ModLoader.h"
#include "data/skills/SkillDatabase.h"
#include "platform/RecordingStoreClient.h"
#include "platform/SteamAchievements.h"
#include "platform/SteamWrapper.h"
#include "systems/items/Equip.h"
#include "ui/frontend/NewCharacterWorld.h"
#include "ui/hud/TutorialScreen.h"
#include "worldgen/HistoryYearsTestSupport.h"
#include "worldgen/NewWorld.h"
#include "worldgen/WorldEntry.h"
#include "worldgen/WorldSaving.h"
#include "worldgen/CoreModFolder.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Makes characters with a creation screen that stands outside any Game, then compares the entity,
// the registries and the save folder with what the pages asked for. makeWorld generates and saves
// a world from a fixed seed and leaves the screen on its last page, so a test has to set just the
// fields it cares about before it calls createPlayerCharacter or onNext. Tests that alter the
// shared character data keep a copy and put it back before they check anything. The two tests
// without the fixture bring their own data and check the store statistics and the discovery of
// special locations.
class CharacterMaking : public RecordingGpuTest
{
  protected:
    CharacterMaking()
    {
        world.seedText = "abcdefghi";
        world.worldPower = 5;
        world.settlementAmount = 1;
        world.worldNameText = "kin";
    }

    // The difficulty is process-wide and outlives the fixture, so it is set back to 1 here.
    ~CharacterMaking() override { gameDifficulty = 1; }

    // A saved world, and the pages filled in for the race of its first settlement.
    void makeWorld()
    {
        // The ASSERTs in this helper return from the helper alone; a test that calls it continues
        // after a failure.
        generateWorld(world);
        ASSERT_TRUE(saveNewWorld(world));
        {
            FactionRegistry& factions = FactionRegistry::instance();
            // The inner block gives the lock back before onEntry runs on this thread.
            WorldReadLock guard(factions.lock);
            ASSERT_FALSE(factions.settlements.empty()) << errors.text();
            race = factions.settlements.begin()->second.race;
        }
        // Nothing here goes through Next, so the race is set on both pages by hand. It has to be
        // there before onEntry, which draws up the location page for that race and chooses a
        // settlement.
        screen->characterPage.raceId = race;
        screen->locationPage.raceId = race;
        screen->locationPage.onEntry();
        // On page 2 a call to onNext makes the character instead of turning the page.
        screen->page = 2;
    }

    // Returns the region by value, so callers hold no reference into the registry once the lock is
    // gone. as_const selects the read access that fits a read lock.
    int settlementRegion(int settlement)
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        return std::as_const(factions).getSettlement(settlement).region;
    }

    // Members are built from the top down and destroyed in reverse: the folder has to come first
    // because `core` is built from it.
    TempWorkFolder folder;
    QuietWorldLog quiet;
    LogCapture errors;
    NewWorld world;
    std::unique_ptr<PlayerCreationScreen> screen = std::make_unique<PlayerCreationScreen>();
    std::string race;
    // Last: its world is reset before the screen and the world above go.
    CoreModFolder core{folder};
};

TEST_F(CharacterMaking, ATypedNameIsSavedAndReadBackAsTypedAndThePlayerStandsInItsHomeRegion)
{
    makeWorld();
    // The name is full of characters that could pass for separators or markup, so a save that did
    // not protect them would read back something else.
    const std::string typed = "a|b*c;[color=1,2,3]x";
    screen->characterPage.nameBox.text = typed;
    screen->characterPage.sex = 2;
    // Read before the character is made, because the expected birth year is counted from it.
    const int year = WorldClock::instance().year;

    screen->createPlayerCharacter();

    Manager& manager = Manager::instance();
    const int player = playerEntityId;
    ASSERT_NE(player, 0);
    EXPECT_EQ(manager.getComponent<Name>(player).name, typed);
    EXPECT_EQ(manager.getComponent<Humanoid>(player).race, race);
    EXPECT_EQ(manager.getComponent<Humanoid>(player).gender, 2);
    const Persona& persona = manager.getComponent<Persona>(player);
    EXPECT_EQ(persona.value1, screen->locationPage.chosenSettlement);
    const Race& record = CharacterDatabase::instance().getRaceById(race);
    // The character is four years past its race's child age, with 16 standing in where the race
    // names none. In year 100 a child age of 16 gives a birth year of 80.
    const int child = record.ages.contains(0) ? record.ages.at(0) : 16;
    EXPECT_EQ(persona.birthYear, year - child - 4);
    EXPECT_EQ(manager.getComponent<Position2D>(player).region, settlementRegion(screen->locationPage.chosenSettlement));
    // The home region must also be the one now loaded, not just the one written into the player's
    // position.
    EXPECT_EQ(RegionMap::instance().regionIndex, settlementRegion(screen->locationPage.chosenSettlement));
    // Its own race's tags and the player's, not the default race's.
    std::vector<std::string> tags = record.tags;
    tags.push_back(CharacterDatabase::instance().getPlayerTag());
    EXPECT_EQ(manager.getComponent<Tags>(player).tags, tags);
    // No family was chosen, so three things follow together: the family is -1, the surname is the
    // race's one for orphans, and there is no Relations component.
    EXPECT_EQ(manager.getComponent<Member>(player).family, -1);
    EXPECT_EQ(manager.getComponent<Name>(player).suffix, record.orphanSurname);
    EXPECT_FALSE(manager.has<Relations>(player));
    EXPECT_EQ(manager.getComponent<Equipment>(player).gold, CharacterDatabase::instance().startingGold);

    const fs::path saved = folder.root() / "saves" / world.chosenWorld / "player.sav";
    ASSERT_TRUE(fs::exists(saved));
    TutorialScreen overlay(manager);
    // The stored name stays as typed; its markup is escaped at the moment it is put into a text
    // for display.
    EXPECT_EQ(overlay.fillPlaceholders("Hello ::name."), "Hello " + Kelvane::escapeMarkup(typed) + ".");

    // The living player goes first, so the single player found after loading must have come from
    // the file.
    manager.destroyEntity(player);
    ASSERT_TRUE(SaveGameIO::instance().loadPlayer(manager));
    const std::vector<int> players = manager.getEntities(Kelvane::componentTypeId<Player>);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(manager.getComponent<Name>(players.front()).name, typed);
}

TEST_F(CharacterMaking, EdgesOfTheCreation)
{
    // Each flag switches on one departure from the plain creation, so a failing case points to a
    // single cause.
    struct Case
    {
        std::string name;
        bool withoutChildAge;
        bool withFamily;
        int extraItems;
    };
    const std::vector<Case> cases{
        {"a race without a child age starts at twenty", true, false, 0},
        {"a family gives its name and relatives", false, true, 0},
        {"items beyond the backpack lie at the player's feet", false, false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty world and a new screen, so no player, family or choice
        // carries over from the one before.
        resetWorldState();
        screen = std::make_unique<PlayerCreationScreen>();
        // The distance from the start of the vector is the case's index, giving kin0, kin1 and
        // kin2: each world is saved under a name of its own.
        world.worldNameText = "kin" + std::to_string(&c - cases.data());
        makeWorld();
        CharacterDatabase& characters = CharacterDatabase::instance();
        // A copy, not a reference: setRace below replaces the record, and the original is needed
        // to put it back.
        const Race saved = characters.getRaceById(race);
        if (c.withoutChildAge) {
            Race changed = saved;
            changed.ages.erase(0);
            characters.setRace(changed);
        }
        const auto savedItems = characters.baseItems;
        // Hand axes, which never stack, so that the kit outgrows the backpack.
        for (int i = 0; i < c.extraItems; ++i)
            characters.addBaseItem("core_2_Hand_Axe", 1);
        // Entry 0 of familyIds is -1, for no family, so the first real family is at index 1. In a
        // world without one the choice stays -1, and the ASSERT further down says so.
        if (c.withFamily)
            screen->locationPage.chosenFamily = screen->locationPage.familyIds.size() > 1 ? screen->locationPage.familyIds[1] : -1;
        screen->characterPage.nameBox.text.clear();
        screen->characterPage.sex = 2;
        const int year = WorldClock::instance().year;

        screen->createPlayerCharacter();

        // Restored before the checks, because an ASSERT that fails returns at once and would leave
        // the altered race and kit to later tests.
        characters.setRace(saved);
        characters.baseItems = savedItems;
        Manager& manager = Manager::instance();
        const int player = playerEntityId;
        ASSERT_NE(player, 0);
        // An empty name box gives a name all the same, from the list of the chosen sex.
        const std::string& name = manager.getComponent<Name>(player).name;
        const auto& lists = EntityDatabase::instance().nameLists().lists;
        ASSERT_TRUE(lists.contains(saved.femaleNamesFile));
        const std::vector<std::string>& women = lists.at(saved.femaleNamesFile);
        EXPECT_NE(std::find(women.begin(), women.end(), name), women.end()) << name;
        if (c.withoutChildAge) {
            // Without a child age the fallback of 16 plus the usual four years makes twenty.
            EXPECT_EQ(manager.getComponent<Persona>(player).birthYear, year - 20);
        }
        if (c.withFamily) {
            ASSERT_GT(screen->locationPage.chosenFamily, 0) << "the world has no family";
            FactionRegistry& factions = FactionRegistry::instance();
            // `family` refers into the registry, so the lock is held for as long as the reference
            // is used.
            WorldReadLock guard(factions.lock);
            const Faction& family = std::as_const(factions).getFamily(screen->locationPage.chosenFamily);
            EXPECT_EQ(manager.getComponent<Name>(player).suffix, family.name);
            // The tie is checked from both ends: the family lists the player, and the player's
            // Member names the family.
            EXPECT_TRUE(family.members.contains(static_cast<unsigned>(player)));
            EXPECT_EQ(manager.getComponent<Member>(player).family, screen->locationPage.chosenFamily);
            EXPECT_TRUE(manager.has<Relations>(player));
        }
        if (c.extraItems > 0) {
            const Equipment& equipment = manager.getComponent<Equipment>(player);
            // A 0 marks an empty cell. None may be left, since items should lie on the ground only
            // once the backpack is full.
            EXPECT_EQ(std::count(equipment.backpack.begin(), equipment.backpack.end(), 0u), 0);
            const Position2D& at = manager.getComponent<Position2D>(player);
            int atFeet = 0;
            // Looks through everything that has a position and counts the axes in the player's own
            // grid cell. The player is ruled out first, before its name is looked at.
            for (int axe : manager.getEntities(Kelvane::componentTypeId<Position2D>)) {
                const Position2D& place = manager.getComponent<Position2D>(axe);
                if (axe != player && manager.getComponent<Name>(axe).definitionId == "core_2_Hand_Axe" &&
                    place.grid() == at.grid())
                    ++atFeet;
            }
            EXPECT_GT(atFeet, 0);
        }
    }
}

// A new character holds its whole kit, whole and in the counts the kit names: the gear of its three
// skills, its people's own start and the base items, for every people and every skill of the core mod,
// once the equip system has put on what goes on at once.
TEST_F(CharacterMaking, EveryPeopleAndEverySkillStartsWithItsWholeKit)
{
    makeWorld();
    Manager& manager = Manager::instance();
    const CharacterDatabase& characters = CharacterDatabase::instance();
    // Disabled skills and peoples that cannot be played are left out, as a player could not start
    // with them.
    std::vector<std::string> skills;
    for (const auto& [id, skill] : SkillDatabase::instance().skills())
        if (!skill.disabled)
            skills.push_back(id);
    std::vector<std::string> peoples;
    for (const auto& [id, people] : characters.races)
        if (people.playable)
            peoples.push_back(id);
    // With fewer than three skills the index below would wrap round within one start and click the
    // same skill twice; with no peoples it would divide by zero.
    ASSERT_GE(skills.size(), 3u);
    ASSERT_FALSE(peoples.empty());
    Equip equip{manager};
    // Three skills a start until every skill has had its turn, the peoples in turn.
    const std::size_t starts = std::max(peoples.size(), (skills.size() + 2) / 3);
    // Ten skills need (10 + 2) / 3 = 4 starts; if there were six peoples there would be six, and
    // the skills would begin again from the front.
    for (std::size_t start = 0; start < starts; ++start) {
        CharacterBasicInfoScreen& page = screen->characterPage;
        // The screen is reused for all starts, so the previous skills and their gear must go, or
        // the new clicks would meet three skills already chosen.
        page.chosenSkills.clear();
        page.chosenGear.clear();
        page.raceId = peoples[start % peoples.size()];
        // Start s takes skills 3s to 3s + 2, wrapped at the end: with ten skills the fourth start
        // takes numbers 9, 0 and 1.
        for (std::size_t k = 0; k < 3; ++k)
            page.clickSkill(skills[(3 * start + k) % skills.size()]);
        SCOPED_TRACE(page.raceId + " with " + *page.chosenSkills.begin() + " and two more");
        std::map<std::string, int> kit;
        // Amounts are added up by id because the same item can come from more than one source: 2
        // from a skill and 3 from the base items make 5.
        for (const auto& [id, amount] : page.chosenStartingItems())
            kit[id] += amount;
        for (const auto& [id, amount] : characters.getRaceById(page.raceId).items)
            kit[id] += amount;
        for (const auto& [id, amount] : characters.baseItems)
            kit[id] += amount;

        // Hands out the kit directly, without createPlayerCharacter, so many starts can share one
        // world. The list that comes back names what found no place.
        const int player = manager.createDefaultPlayer();
        EXPECT_TRUE(screen->giveStartingItems(player).empty()) << "every item finds a cell";
        // Putting things on takes more than one update, so the clock and the equip system are
        // stepped together. The empty equipQueue checked below confirms that forty rounds were
        // enough.
        for (int frame = 0; frame < 40; ++frame) {
            WorldClock::instance().advance(1.0f);
            equip.update(100.0f);
        }

        const Equipment& equipment = manager.getComponent<Equipment>(player);
        std::map<std::string, int> held;
        // Adds one cell to `held`: 0 is an empty cell, a stack counts with its size and any other
        // item as one. It also checks on the way that nothing starts out worn.
        auto count = [&](std::uint32_t entry) {
            const auto item = static_cast<int>(entry);
            if (item == 0)
                return;
            held[manager.getComponent<Name>(item).definitionId] +=
                manager.has<Stackable>(item) ? manager.getComponent<Stackable>(item).count : 1;
            if (manager.has<Durability>(item)) {
                const Durability& wear = manager.getComponent<Durability>(item);
                EXPECT_EQ(wear.current, wear.maximum) << manager.getComponent<Name>(item).definitionId;
            }
        };
        for (std::uint32_t entry : equipment.slots)
            count(entry);
        // Counts the backpack cells that each stackable item takes up. More than one means that
        // equal items from two sources were not merged.
        std::map<std::string, int> stacks;
        for (std::uint32_t entry : equipment.backpack) {
            count(entry);
            if (entry != 0 && manager.has<Stackable>(static_cast<int>(entry)))
                ++stacks[manager.getComponent<Name>(static_cast<int>(entry)).definitionId];
        }
        // Comparing whole maps catches items that are missing, items that are too many and items
        // that no source names.
        EXPECT_EQ(held, kit);
        for (const auto& [id, n] : stacks)
            EXPECT_EQ(n, 1) << id << " lies in the backpack as " << n << " stacks";
        EXPECT_TRUE(equipment.dropQueue.empty()) << "nothing falls to the ground";
        EXPECT_TRUE(equipment.equipQueue.empty()) << "all is put on that goes on at once";
    }
}

TEST_F(CharacterMaking, WithoutAPlayerTagNextStaysOnTheLastPageAndMakesNothing)
{
    makeWorld();
    CharacterDatabase& characters = CharacterDatabase::instance();
    // A full copy, because the loop below removes entries from the shared table itself.
    const auto savedOptions = characters.tagOptions;
    // Option 0 is what marks a tag as the player's; with it gone from all of them, the creation
    // has no player tag to give.
    for (auto& [tag, options] : characters.tagOptions)
        std::erase(options, 0);
    // Compared again after the attempt, so that an entity created before the failure and then left
    // behind would be noticed.
    const std::size_t people = Manager::instance().entities.size();
    Kelvane::ToastList::instance().clear();

    // Goes through Next and not createPlayerCharacter, because the page staying put and the notice
    // are part of what is checked.
    screen->onNext();

    characters.tagOptions = savedOptions;
    // The click is answered: the player is told the mods cannot make the character, not left guessing.
    EXPECT_EQ(Kelvane::ToastList::instance().texts.size(), 1u);
    Kelvane::ToastList::instance().clear();
    EXPECT_EQ(screen->page, 2);
    EXPECT_EQ(playerEntityId.load(), 0);
    EXPECT_EQ(Manager::instance().entities.size(), people);
    EXPECT_FALSE(fs::exists(folder.root() / "saves" / world.chosenWorld / "player.sav"));
}

TEST(NewCharacterStatistics, TheRaceAndTheDifficultyAreCountedOnce)
{
    // `counted` lists the statistics in the order they must be set, the race before the
    // difficulty. Race "7" has none of its own, so the difficulty stands alone there.
    struct Case
    {
        std::string race;
        int difficulty;
        std::vector<std::string> counted;
    };
    const std::vector<Case> cases{
        {"10", 2, {"felari", "mode_hardcore"}},
        {"0", 0, {"humans", "mode_high_fantasy"}},
        {"7", 1, {"mode_dark_fantasy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.race);
        platform::RecordingStoreClient store;
        Kelvane::SteamWrapper steam{store};
        steam.start(true);
        // The store is given a starting value of 0 for the expected statistics and for no others.
        for (const std::string& name : c.counted)
            store.answers.stats[name] = 0;
        Kelvane::SteamAchievements achievements{store, steam};

        recordNewCharacterStats(c.race, c.difficulty, achievements);

        std::vector<std::string> set;
        // rfind with position 0 looks at the very start of the string, so it works as a test for a
        // prefix.
        for (const std::string& call : store.calls())
            if (call.rfind("setStat(", 0) == 0)
                set.push_back(call);
        // Must be an ASSERT: the loop below uses the same index for both lists. Equal sizes also
        // show that nothing was counted twice.
        ASSERT_EQ(set.size(), c.counted.size());
        // Compares the beginning of the call up to the statistic's name; the value written after
        // it is left open.
        for (std::size_t i = 0; i < set.size(); ++i)
            EXPECT_EQ(set[i].rfind("setStat(" + c.counted[i], 0), 0u) << set[i];
    }
    // The store's wrapper, started without logging, would have put every later suite's logs into the
    // quiet run's single errors.log.
    EXPECT_EQ(Kelvane::getNamedLogger("settlements.log")->name(), "logs/settlements.log");
}

TEST(NearbySpecialLocation, AWrappingAxisFoldsIntoTheGridAndAnEdgeThatDoesNotWrapEndsIt)
{
    LocationDatabase& locations = LocationDatabase::instance();
    SpecialLocation easy;
    easy.id = "ruin";
    easy.difficulty = 1;
    // A region keeps just the id "ruin", so the location itself has to be in the database for the
    // id to lead anywhere.
    locations.specialLocations["ruin"] = easy;
    // `location` is a cell's index, x + y * 20: 18 is (18, 0), 18 * 20 = 360 is (0, 18), and 3 + 3
    // * 20 = 63 is (3, 3).
    struct Case
    {
        std::string name;
        bool wrapX;
        bool wrapY;
        int location;
        bool known;
    };
    // Start in the corner (0, 0) of a 20 x 20 world; (18, 0) lies 2 cells west across the wrap.
    const std::vector<Case> cases{
        {"across a wrapping edge", true, false, 18, true},
        {"across an edge that does not wrap", false, false, 18, false},
        {"across the vertical wrap", false, true, 18 * 20, true},
        {"inside the square", false, false, 3 + 3 * 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that a location revealed in one is not already known in
        // the next.
        WorldRegions world;
        world.size = 20;
        // 20 x 20 cells; the size and the number of regions have to agree for the indexes to hold.
        world.regions.resize(400);
        world.settings.horizontalWrap = c.wrapX;
        world.settings.verticalWrap = c.wrapY;
        world.getRegion(c.location).specialLocation = "ruin";

        revealNearbySpecialLocation(world, 0);

        // Any state other than 0 counts as known. Without the wrap, cell 18 lies 18 steps to the
        // east and must stay at 0.
        EXPECT_EQ(world.getRegion(c.location).specialLocationState != 0, c.known);
    }
    // The database is shared by the process, so the made-up location is taken out again.
    locations.specialLocations.erase("ruin");
}

} // namespace

namespace {

// A character made in the world just generated and saved starts where one made in that world loaded
// from its files does: the first visit follows from what the world keeps.
TEST_F(CharacterMaking, ACharacterStartsAlikeInTheWorldAsMadeAndAsLoaded)
{
    world.seedText = "tolvren";
    generateWorld(world);
    // Lets some history pass before saving, so that the files have more to carry than a world
    // fresh from generation.
    runHistoryYears(world.historyRunner, 7);
    ASSERT_TRUE(saveNewWorld(world));
    const fs::path saves = folder.root() / "saves";
    // Copied before the first character is made: its save and its visit to the home region then
    // leave no trace in the copy.
    fs::copy(saves / world.chosenWorld, saves / "loaded", fs::copy_options::recursive);
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        race = factions.settlements.begin()->second.race;
    }
    // Makes a character on a new screen with the same race and returns the region and the cell.
    // The numbers are copied out, so the first result survives the change of world.
    const auto startOf = [this] {
        screen = std::make_unique<PlayerCreationScreen>();
        screen->characterPage.raceId = race;
        screen->locationPage.raceId = race;
        screen->locationPage.onEntry();
        screen->createPlayerCharacter();
        const Position2D& at = Manager::instance().getComponent<Position2D>(playerEntityId);
        return std::vector<int>{at.region, at.x, at.y, at.z};
    };
    // Has to run before the world is loaded from its files, since loading takes the place of the
    // generated one.
    const std::vector<int> made = startOf();

    std::string text;
    ASSERT_TRUE(Kelvane::readFile((saves / "loaded" / "general.json").string(), text));
    // The folder's name, the chosen world and the key of the summary must be the same word, or the
    // start would not reach the copy.
    world.chosenWorld = "loaded";
    world.worldSummaries["loaded"] = nlohmann::json::parse(text);
    // There is no Game here to change screens, so the request is accepted and dropped.
    world.switchScreen = [](int) {};
    world.historyRunner.stopped = true;
    startWorld(world);
    enterWorld(world);
    const std::vector<int> loaded = startOf();
    // The starts are equal when region, x, y and z all match; a vector comparison prints both
    // places if they do not.
    EXPECT_EQ(loaded, made);
}

} // namespace
