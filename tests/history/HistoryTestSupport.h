/*
 * Supplies the data and the steps from which history tests build a world. JSON builders describe
 * people and goods, HistoryWorld loads them into the EntityDatabase, and its helpers then add
 * settlements, families, people, buildings and companies, each step taking the id that an earlier
 * one returned. The state lives in process-wide singletons, so set-up empties them before a test
 * and tear-down again after it. Helpers take the locks they need themselves and hand back ids or
 * copies, so a test calls them while holding none of those locks. SavedWorldFolder stands apart
 * from the fixture and redirects saving to a temporary folder for as long as it lives.
 */
#pragma once
// A small hand-made world for the history's simulators, and the invariants every step of the history
// keeps whatever it simulated.
//
// HistoryWorld gives each test fresh registries, the game's entity manager emptied, two races with
// their base entities ("kin", who marry and are born; "grub", who are brought forth by a ritual paid
// in bone), the clock at day 50 of year 100 and the global and module random engines seeded. People
// are made with the real entity factory.
//
// HistoryInvariants (HistoryInvariants.h) checks every scenario.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Kelvane/util/ModuleRandom.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Relations.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/CharacterTypes.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "history/HistoryInvariants.h"
#include "data/history/HistoryLog.h"
#include "data/history/RoadRegistry.h"
#include "data/world/RegionListLock.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace historytest {

// Ties the birth cost of the "grub" race to the definitions that can pay it. Both "bone" and
// "antler" carry this type, so code that looks for one definition id instead of the type behaves
// differently from code that goes by type.
inline constexpr int boneType = 9;

inline nlohmann::json historyPersonDefinition(const std::string& id, const std::string& race)
{
    // Lists are written with json::array because a plain braced list whose entries are all pairs
    // starting with a string is read as an object. The id doubles as the name.
    return {{"id", id},
            {"name", id},
            {"description", ""},
            {"components", nlohmann::json::array({"name", "position_2d", "glyph", "actor", "humanoid", "persona",
                                                  "relations", "health"})},
            {"glyph", {{"frames", nlohmann::json::array({{{"index", 2}, {"color", {200, 200, 200}}, {"delay", 0}}})},
                       {"random_frame_start", false}}},
            {"health", 20},
            {"corpse", nlohmann::json::array()},
            {"humanoid", {{"race", race}}}};
}

// Builds a fresh map on each call, so a caller may add to its copy. The ids have to match those
// that addRaces names as base entities, and "kin_farmer" is also the default occupation in
// building().
inline std::map<std::string, nlohmann::json> historyDefinitions()
{
    std::map<std::string, nlohmann::json> definitions;
    for (const char* id : {"kin_child", "kin_adult", "kin_leader", "kin_recruit", "kin_farmer"})
        definitions[id] = historyPersonDefinition(id, "kin");
    for (const char* id : {"grub_whelp", "grub_adult", "grub_caller", "grub_digger"})
        definitions[id] = historyPersonDefinition(id, "grub");
    definitions["bone"] = {{"id", "bone"},
                           {"name", "Bone"},
                           {"description", ""},
                           {"components", nlohmann::json::array({"name", "resource"})},
                           {"resource", {{"affix", ""}, {"magic_ingredient", 0}, {"quality", 1}, {"type", boneType}}}};
    definitions["antler"] = {{"id", "antler"},
                             {"name", "Antler"},
                             {"description", ""},
                             {"components", nlohmann::json::array({"name", "resource"})},
                             {"resource", {{"affix", ""}, {"magic_ingredient", 0}, {"quality", 1}, {"type", boneType}}}};
    definitions["berry"] = {{"id", "berry"},
                            {"name", "Berry"},
                            {"description", ""},
                            {"components", nlohmann::json::array({"name", "food"})},
                            {"food", {{"nutrition", 5}}}};
    return definitions;
}

// A thing of the economy with its value; the makers below add what makes it food, fuel, a resource or
// an item made to order.
inline nlohmann::json goodsDefinition(const std::string& id, int value)
{
    // Lists just the name component. The food and resource makers append their component as well
    // as a data block of the same name, while the fuel and item makers add data blocks alone.
    return {{"id", id},
            {"name", id},
            {"description", ""},
            {"components", nlohmann::json::array({"name"})},
            {"value", value}};
}

inline nlohmann::json foodDefinition(const std::string& id, int nutrition, int value, bool raw = false)
{
    // The component entry and the data block belong together: the first names the component, the
    // second holds its values.
    nlohmann::json definition = goodsDefinition(id, value);
    definition["components"].push_back("food");
    definition["food"] = {{"nutrition", nutrition}, {"raw", raw}};
    return definition;
}

inline nlohmann::json fuelDefinition(const std::string& id, int minutes, int value)
{
    // Fuel is a plain data block here; nothing is added to the component list for it.
    nlohmann::json definition = goodsDefinition(id, value);
    definition["fuel"] = {{"time", minutes}};
    return definition;
}

inline nlohmann::json resourceDefinition(const std::string& id, int type, int value)
{
    nlohmann::json definition = goodsDefinition(id, value);
    definition["components"].push_back("resource");
    definition["resource"] = {{"affix", ""}, {"magic_ingredient", 0}, {"quality", 1}, {"type", type}};
    return definition;
}

// An item of the type made from the named resources (definition id -> amount).
inline nlohmann::json orderedItemDefinition(const std::string& id, int itemType, int value,
                                            const std::map<std::string, int>& resources)
{
    nlohmann::json definition = goodsDefinition(id, value);
    definition["item"] = {{"type", itemType}};
    // Starts as an explicit empty array, so an item without resources still gets a list and not
    // null. An input of {"plank": 2} becomes one entry with id "plank" and amount 2.
    nlohmann::json named = nlohmann::json::array();
    for (const auto& [resource, amount] : resources)
        named.push_back({{"id", resource}, {"amount", amount}});
    // The lists of resource types and tools stay empty, so the recipe asks for nothing besides the
    // named resources.
    definition["craftable"] = {{"resources", named},
                               {"resource_types", nlohmann::json::array()},
                               {"time", 30},
                               {"tools", nlohmann::json::array()}};
    return definition;
}

// A person who can wear things and make them.
inline nlohmann::json craftingPersonDefinition(const std::string& id, const std::string& race)
{
    // Extends the ordinary person, so a change to the shared definition reaches crafters too.
    nlohmann::json definition = historyPersonDefinition(id, race);
    definition["components"].push_back("crafter");
    definition["components"].push_back("equipment");
    definition["components"].push_back("skills");
    return definition;
}

// Skin (group 6 and the face, 9), hair (3) and brows (18), all white: a child's colours show whose they are.
inline std::vector<PortraitLayer> whitePortrait()
{
    // One layer a group, in the order listed. The fixture hands out this same portrait whatever
    // race or gender is asked for, so a layer that is not white got its colour from somewhere
    // else.
    std::vector<PortraitLayer> layers;
    for (const int group : {6, 9, 3, 18}) {
        PortraitLayer layer;
        layer.partType = group;
        layer.color = Kelvane::Color(255, 255, 255, 255);
        layers.push_back(layer);
    }
    return layers;
}

inline std::string readWholeFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string, just as an empty file does, so a test that cares about the difference has to check
    // for existence itself.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A saves folder of one test's own holding the world's folder with its "world.sav", made the current
// world's folder. The saves folder, the world's folder name and its damage flags are put back after.
class SavedWorldFolder
{
  public:
    // The process id keeps test processes that run at the same time apart. Within one process the
    // path is the same each time, so two of these objects must not live at once: the second would
    // delete the first one's files. The old settings are read in the initialisers, before the body
    // replaces them.
    explicit SavedWorldFolder(const std::string& folder = "Vale")
        : saves(std::filesystem::temp_directory_path() / ("tolvren_history_saves_" + std::to_string(::getpid()))),
          savedSaves(SaveGameIO::instance().savesFolder),
          savedFolderName(RegionMap::instance().worldFolderName)
    {
        // Clears what an earlier process with the same id may have left, so that the test starts
        // from a folder with known content.
        std::filesystem::remove_all(saves);
        std::filesystem::create_directories(saves / folder / "regions");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(saves / folder / "world.sav") << "world";
        SaveGameIO::instance().savesFolder = saves.string();
        RegionMap::instance().worldFolderName = folder;
        world = saves / folder;
    }

    // The folder names go back to their remembered values, while the two flags are simply set to
    // false, whatever they were before the object was made.
    ~SavedWorldFolder()
    {
        SaveGameIO& io = SaveGameIO::instance();
        io.savesFolder = savedSaves;
        io.worldDamaged = false;
        io.worldWritesSuppressed = false;
        RegionMap::instance().worldFolderName = savedFolderName;
        std::error_code ignored;
        // The overload with an error code is used because an exception that leaves a destructor
        // would end the process. A folder that cannot be removed is left behind.
        std::filesystem::remove_all(saves, ignored);
    }

    // A copy would restore the settings and delete the folder a second time, possibly while the
    // original is still in use.
    SavedWorldFolder(const SavedWorldFolder&) = delete;
    SavedWorldFolder& operator=(const SavedWorldFolder&) = delete;

    const std::filesystem::path saves;
    std::filesystem::path world;

  private:
    std::string savedSaves;
    std::string savedFolderName;
};

class HistoryWorld : public ::testing::Test
{
  protected:
    // Runs from the bottom up: empty stores and registered components first, then the services and
    // definitions that entity creation draws on, then the races, whose base entities refer to
    // those definitions by id. The clock comes last and is copied before it is changed.
    void SetUp() override
    {
        Kelvane::seedRandom(7);
        Kelvane::reseedModuleEngines();
        forgetReportedHistoryGaps();
        playerEntityId = 0;
        manager.reset();
        manager.registerComponents();
        resetRegistries();
        EntityServices services = defaultEntityServices();
        // The id is read when the service is called, not when it is installed. A test can
        // therefore name a player later by setting playerEntityId, and until then there is none.
        services.playerEntity = [] { return playerEntityId.load(); };
        // As in the game: what is made is dated by the world's clock, so a person just made is of an
        // age its people can have, not centuries old until its maker sets its birth year.
        services.worldTime = [] {
            const WorldClock& now = WorldClock::instance();
            return WorldTime{now.year, now.day, now.minute};
        };
        services.randomPortrait = [](const std::string&, const std::string&, const std::string&, int) {
            return whitePortrait();
        };
        EntityDatabase::instance().setServices(services);
        EntityDatabase::instance().loadDefinitions(historyDefinitions());
        // Compares counts, so a definition that was turned down shows here and not later as a
        // puzzling failure to create a person.
        ASSERT_EQ(EntityDatabase::instance().definitions().size(), historyDefinitions().size())
            << "a definition of the hand-made world does not load";
        addRaces();
        savedClock = clock;
        clock.year = 100;
        clock.day = 50;
        // With 100 days a year, day 50 leaves room on both sides: a test can step some days back
        // or forward without crossing into another year.
        clock.daysPerYear = 100;
    }

    // The singletons outlive the fixture, so whatever was set is undone here: the clock goes back
    // to its saved state, the registries, races and tags are emptied, and the entity services
    // return to their defaults.
    void TearDown() override
    {
        clock = savedClock;
        playerEntityId = 0;
        resetRegistries();
        // Installs a world of width 0 without regions, so that no region or settlement id set by a
        // test reaches the next one.
        RegionMap::instance().installWorld(0, {});
        manager.reset();
        manager.registerComponents();
        EntityDatabase::instance().loadDefinitions({});
        EntityDatabase::instance().setServices(defaultEntityServices());
        CharacterDatabase::instance().clearRaces();
        CharacterDatabase::instance().clearTags();
    }

    // The hand-made world's definitions and these besides, for the tests of one part of the economy.
    void addDefinitions(const std::map<std::string, nlohmann::json>& more)
    {
        // Starts again from the basic set, not from what an earlier call added, so a test passes
        // all its extra definitions in one call. An extra definition with an id of the basic set
        // replaces that one, and the expected count allows for it.
        std::map<std::string, nlohmann::json> all = historyDefinitions();
        for (const auto& [id, definition] : more)
            all[id] = definition;
        EntityDatabase::instance().loadDefinitions(all);
        ASSERT_EQ(EntityDatabase::instance().definitions().size(), all.size()) << "a definition does not load";
    }

    static void resetRegistries()
    {
        // All six locks are held before the first registry is emptied, so no other thread can see
        // some of them cleared and others still full. Helpers that lock several things list them
        // in one order, company, faction, manager, building; a shared order is what keeps two
        // threads from waiting for each other.
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {FactionRegistry::instance().lock, LockMode::Exclusive},
                           {RoadRegistry::instance().lock, LockMode::Exclusive},
                           {CaravanRegistry::instance().lock, LockMode::Exclusive},
                           {BuildingRegistry::instance().lock, LockMode::Exclusive},
                           {HistoryEventLog::instance().lock, LockMode::Exclusive}};
        CompanyRegistry::instance().reset();
        FactionRegistry::instance().reset();
        RoadRegistry::instance().reset();
        CaravanRegistry::instance().reset();
        BuildingRegistry::instance().reset();
        HistoryEventLog::instance().reset();
    }

    static void addRaces()
    {
        CharacterDatabase& characters = CharacterDatabase::instance();
        characters.clearRaces();
        characters.clearTags();
        characters.addTag("kin_tag", "Kin", {});
        // The option on this tag is what marks "grub" for ritual birth; the "kin" tag has an empty
        // option list. The race records below refer to the tags by id.
        characters.addTag("grub_tag", "Grub", {static_cast<int>(TagOption::RitualBirth)});
        Race kin;
        kin.id = "kin";
        kin.name = "Kin";
        kin.tags = {"kin_tag"};
        kin.ages = {{0, 16}, {1, 50}, {3, 80}};
        // Maps a member type to the definition used for it. Each id must exist in
        // historyDefinitions(). In the other race the recruit and the adult share one definition.
        kin.baseEntities = {{static_cast<int>(MemberType::Recruit), "kin_recruit"},
                            {static_cast<int>(MemberType::Leader), "kin_leader"},
                            {static_cast<int>(MemberType::Child), "kin_child"},
                            {static_cast<int>(MemberType::Adult), "kin_adult"}};
        characters.setRace(kin);
        Race grub;
        grub.id = "grub";
        grub.name = "Grub";
        grub.tags = {"grub_tag"};
        grub.ages = {{0, 4}, {1, 30}, {3, 40}};
        grub.baseEntities = {{static_cast<int>(MemberType::Recruit), "grub_adult"},
                             {static_cast<int>(MemberType::Leader), "grub_caller"},
                             {static_cast<int>(MemberType::Child), "grub_whelp"},
                             {static_cast<int>(MemberType::Adult), "grub_adult"}};
        grub.settlement.singleFamily = true;
        // The cost is set as a resource type and an amount, 2 units of boneType, and names no
        // definition id.
        grub.settlement.birthCostResourceType = boneType;
        grub.settlement.birthCostAmount = 2;
        grub.settlement.birthMaxPopulation = 100;
        characters.setRace(grub);
    }

    // Creates just the faction record and returns its id. The region on the map does not learn of
    // it; town() does that as well. The name comes from the region, so two settlements in region 1
    // are both called "Town 1".
    int settlement(int region = 1, const std::string& race = "kin", std::int64_t wealth = 0)
    {
        WorldWriteLock guard(FactionRegistry::instance().lock);
        return FactionRegistry::instance().createSettlement("Town " + std::to_string(region), region, wealth, race).id;
    }

    // A square world of land `width` regions a side, wrapping at its side edges when asked: roads are
    // searched over it.
    void landWorld(int width, bool wrapHorizontally = false)
    {
        WorldRegion land;
        land.biome = 8;
        // The list must hold width * width regions, so a width of 4 installs 16 copies of the same
        // land.
        RegionMap::instance().installWorld(width, std::vector<WorldRegion>(static_cast<std::size_t>(width * width), land));
        WorldWriteLock guard(regionListLock());
        RegionMap::instance().worldRegions.settings.horizontalWrap = wrapHorizontally;
    }

    // A settlement standing in its region of the land world, with that many people.
    int town(int region, std::int64_t wealth, int population, const std::string& race = "kin")
    {
        // Needs landWorld() first, as the region has to exist. The population is just a number in
        // the statistics and no people are created for it. The faction lock and the region lock
        // are taken one after the other and are not held together.
        const int id = settlement(region, race, wealth);
        changeFactions([&](FactionRegistry& factions) { factions.getSettlementStatistics(id).population = population; });
        WorldWriteLock guard(regionListLock());
        RegionMap::instance().worldRegions.getRegion(region).settlementId = id;
        return id;
    }

    // The race is not taken from the settlement. A family in a "grub" settlement is "kin" unless
    // the race is passed too.
    int family(int settlementId, std::int64_t wealth = 100, const std::string& race = "kin")
    {
        WorldWriteLock guard(FactionRegistry::instance().lock);
        return FactionRegistry::instance().createFamily({}, settlementId, wealth, race).id;
    }

    // A person of the family's race, `age` years old, made from `definition` (the race's adult when
    // empty), off every map in the family's region.
    int person(int familyId, int gender, int age, std::string definition = "")
    {
        std::string race;
        int region = 0;
        int settlementId = 0;
        {
            WorldReadLock guard(FactionRegistry::instance().lock);
            // Going through as_const picks the const access, which fits a lock taken for reading.
            // The needed fields are copied out because the reference must not be used after the
            // block gives up the lock.
            const Faction& record = std::as_const(FactionRegistry::instance()).getFamily(familyId);
            race = record.race;
            region = record.region;
            settlementId = record.parentId;
        }
        if (definition.empty())
            definition = race == "grub" ? "grub_adult" : "kin_adult";
        // Runs between the two lock blocks with neither of them held.
        const int entity =
            EntityDatabase::instance().createEntity(definition, Kelvane::noPosition, manager, 0, region, gender);
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns an int. The test is marked as failed but goes on.
        EXPECT_NE(entity, 0) << definition;
        WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive},
                           {BuildingRegistry::instance().lock, LockMode::Exclusive}};
        // Assigning a fresh Member replaces the whole component, so a person starts with a family
        // and no other membership.
        Member member;
        member.family = familyId;
        manager.getOrAdd<Member>(entity) = member;
        Persona& persona = manager.getComponent<Persona>(entity);
        // The age holds exactly on the fixture's date: for an age of 25 in year 100 the birth year
        // is 75, and the birthday on day 10 has already passed by day 50. If a test first moves
        // the clock to before day 10, the person is a year younger than asked.
        persona.birthYear = clock.year - age;
        persona.birthDay = 10;
        persona.value1 = settlementId;
        // The definition lists an actor component, so it is taken off again; people made here
        // carry none.
        manager.removeComponentIfPresent(entity, Kelvane::componentTypeId<Actor>);
        // Membership is kept in two places, the Member component and the family's own list, and
        // both have to name the same family. The name's suffix follows the family name.
        FactionRegistry::instance().addFamilyMember(static_cast<unsigned>(entity), familyId);
        manager.getComponent<Name>(entity).suffix = FactionRegistry::instance().getFamily(familyId).name;
        return entity;
    }

    // Writes one direction only and does not check for an entry that is already there, so calling
    // it twice gives a duplicate. marry() and parentOf() write both sides.
    void relate(int entity, int kind, int other)
    {
        WorldWriteLock guard(manager.mutex);
        manager.getOrAdd<Relations>(entity).relations[kind].push_back(other);
    }

    void marry(int a, int b)
    {
        relate(a, RelationKind::spouse, b);
        relate(b, RelationKind::spouse, a);
    }

    // Takes the entity's T away and gives it back, so that it comes last in T's list: the lists of
    // records people gain and lose together then no longer share one order.
    template <class T> void moveLastInList(int entity)
    {
        WorldWriteLock guard(manager.mutex);
        // The component is copied out before its removal ends it. The lock is held across removal
        // and return, so no other thread finds the person without it.
        T kept = manager.getComponent<T>(entity);
        manager.removeComponent(entity, Kelvane::componentTypeId<T>);
        manager.addComponent(entity, std::move(kept));
    }

    // The first argument is the parent. Each call adds one parent, so a child with two parents
    // needs two calls.
    void parentOf(int parent, int child)
    {
        relate(parent, RelationKind::children, child);
        relate(child, RelationKind::parents, parent);
    }

    std::vector<int> relations(int entity, int kind)
    {
        WorldReadLock guard(manager.mutex);
        if (!manager.has<Relations>(entity))
            return {};
        const auto& all = manager.getComponent<Relations>(entity).relations;
        // Uses find, so that asking for a kind the person lacks adds no entry. A missing component
        // and a missing kind both come back as an empty list.
        const auto found = all.find(kind);
        return found == all.end() ? std::vector<int>{} : found->second;
    }

    // Returns a copy taken under the lock. It shows the record at that moment, so a test has to
    // ask again after a simulator has run.
    Faction familyRecord(int id)
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        return std::as_const(FactionRegistry::instance()).getFamily(id);
    }

    Faction settlementRecord(int id)
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        return std::as_const(FactionRegistry::instance()).getSettlement(id);
    }

    // Changed under the faction lock.
    template <class Change> void changeFactions(Change change)
    {
        // The callback runs with the lock held, so it should work on the registry it is given and
        // not call the fixture's helpers that take the same lock.
        WorldWriteLock guard(FactionRegistry::instance().lock);
        change(FactionRegistry::instance());
    }

    // Returns a copy, so changing the result leaves the entity as it was. Where a component may be
    // absent, has() is the question to ask first.
    template <class T> T component(int entity)
    {
        WorldReadLock guard(manager.mutex);
        return manager.getComponent<T>(entity);
    }

    template <class T> bool has(int entity)
    {
        WorldReadLock guard(manager.mutex);
        return manager.has<T>(entity);
    }

    // Keeps the order of the log and returns copies that stay valid when the log later grows or is
    // emptied.
    std::vector<HistoryEvent> eventsOfKind(int kind)
    {
        WorldReadLock guard(HistoryEventLog::instance().lock);
        std::vector<HistoryEvent> found;
        for (const HistoryEvent& event : HistoryEventLog::instance().events)
            if (event.kind == kind)
                found.push_back(event);
        return found;
    }

    // A building of a definition made for the test, owned by the family, with these workers.
    unsigned building(int familyId, const std::string& id, int limit, const std::vector<int>& workers = {},
                      const std::string& product = "", const std::string& occupation = "kin_farmer")
    {
        WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive},
                           {BuildingRegistry::instance().lock, LockMode::Exclusive}};
        BuildingRegistry& buildings = BuildingRegistry::instance();
        // The definition is made once for each id. A second call with the same id reuses it and
        // ignores its own limit, product and occupation, so buildings that should differ need
        // different ids.
        if (buildings.definitions.count(id) == 0) {
            BuildingDefinition definition;
            definition.id = id;
            definition.name = id;
            definition.workers = {0, limit};
            definition.occupation = occupation;
            // Without a product the building has no production entry at all. With one, the entry
            // has a single output with the number 1.0 and an empty second part.
            if (!product.empty())
                definition.productions = {ProductionEntry{{ProductOutput{product, 1.0}}, {}}};
            buildings.definitions[id] = definition;
        }
        const unsigned made = buildings.createBuilding(id);
        for (const int worker : workers) {
            // The link is written on both sides, into the building's worker ids and the person's
            // workplace. The limit is not checked here, so a test can overfill a building on
            // purpose or by mistake.
            buildings.getBuildingRecord(made).workerIds.insert(static_cast<unsigned>(worker));
            manager.getComponent<Member>(worker).workplace = made;
        }
        FactionRegistry::instance().getFamily(familyId).buildings.insert(made);
        return made;
    }

    // A company of the settlement (and of its state, when it has one) whose members come from a family
    // of their own, standing on `path`.
    unsigned company(int settlementId, int members, std::vector<int> path, std::uint64_t pathIndex = 0, int kind = 2)
    {
        // The soldiers are made before the lock set below is taken, because family() and person()
        // lock the same registries themselves.
        const int barracks = family(settlementId, 0);
        std::vector<int> soldiers;
        for (int i = 0; i < members; ++i)
            soldiers.push_back(person(barracks, 1, 25));
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive},
                           {BuildingRegistry::instance().lock, LockMode::Exclusive}};
        Company& made = CompanyRegistry::instance().createCompany("Wardens");
        made.kind = kind;
        made.settlementId = settlementId;
        // The parent of a settlement is its state, and 0 stands for none. In that case the
        // company's state keeps its default.
        if (const int state = FactionRegistry::instance().getSettlement(settlementId).parentId; state != 0)
            made.stateId = state;
        made.path = std::move(path);
        made.pathIndex = pathIndex;
        // Moves each soldier over: into the company's member set, with the company's id in the
        // Member component, and out of the family's member list.
        for (const int soldier : soldiers) {
            made.members.insert(static_cast<unsigned>(soldier));
            manager.getComponent<Member>(soldier).company = made.id;
            FactionRegistry::instance().removeFamilyMember(static_cast<unsigned>(soldier), barracks);
        }
        // The first person made leads the company. With no members the leader keeps its default,
        // which lets a test build an empty company.
        if (!soldiers.empty())
            made.leader = static_cast<unsigned>(soldiers.front());
        return made.id;
    }

    // These are references to the singletons that the simulators use too, so what a test changes
    // through them is seen by the code under test.
    Manager& manager = Manager::instance();
    WorldClock& clock = WorldClock::instance();
    // A full copy of the shared clock as it was before set-up changed it, so every field can be
    // put back at once.
    WorldClock savedClock;
};

} // namespace historytest
