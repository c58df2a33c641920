/*
 * Gives entity tests a fixture to derive from. Construction registers the components on the
 * fixture's own Manager and installs callbacks in the EntityDatabase singleton; these answer from,
 * or append to, the fixture's ServiceLog. A test then loads definitions, spawns entities by id,
 * and checks their components and the log. Because the callbacks capture the fixture's address,
 * they must not outlive it, so the destructor puts the default services back.
 */
#pragma once
// A small world for the entity registry's tests: a game registry of its own, definitions read from
// tests/fixtures/entities (each file an array of definitions), and stand-in services that record what
// spawning asks of the game. The registry is emptied and its services reset after each test.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/Files.h"
#include "SourceTree.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"

inline nlohmann::json readJsonFixture(const std::filesystem::path& path)
{
    // A failed read throws here, so a missing fixture is reported by its path and not as a JSON
    // syntax error from parsing empty text.
    std::string text;
    if (!Kelvane::readFile(path.string(), text))
        throw std::runtime_error("missing fixture " + path.string());
    return nlohmann::json::parse(text);
}

// The definitions of fixture files, by id; a later file's definition replaces an earlier one.
inline std::map<std::string, nlohmann::json> entityFixtures(const std::vector<std::string>& files)
{
    std::map<std::string, nlohmann::json> definitions;
    for (const std::string& file : files) {
        // The range-for keeps the returned array alive for the whole loop. A definition without an
        // "id" makes at() throw, so it cannot slip in under a made-up key.
        for (const nlohmann::json& definition :
             readJsonFixture(sourceRoot() / "tests" / "fixtures" / "entities" / file))
            definitions[definition.at("id").get<std::string>()] = definition;
    }
    return definitions;
}

// The player, now and region fields are answers a test may set; the vectors are filled by the
// callbacks in call order, so tests can compare sequences as well as contents.
struct ServiceLog
{
    int player = 0;
    WorldTime now{300, 12, 600.5f};
    std::optional<RegionResources> region;
    std::vector<std::string> uniqueEntities;
    std::vector<std::pair<int, int>> grants;
    std::vector<int> recomputed;
    std::vector<int> materials;
    std::vector<std::string> portraits;
    std::vector<std::pair<TileLayer, Kelvane::GridPosition>> pushed;
};

class EntityWorld : public ::testing::Test
{
  protected:
    EntityWorld()
    {
        manager.registerComponents();
        EntityServices services;
        // The callbacks read log when they are called, so a test can change log.player or
        // log.region after construction and the next call sees it.
        services.playerEntity = [this] { return log.player; };
        services.worldTime = [this] { return log.now; };
        services.currentRegion = [] { return 3; };
        // The region number is ignored: whichever region is asked about gets the one answer stored
        // in the log.
        services.regionResources = [this](int) { return log.region; };
        services.addUniqueEntity = [this](const std::string& id) { log.uniqueEntities.push_back(id); };
        services.grantItemAbility = [this](Kelvane::Manager&, int wearer, int item) {
            log.grants.emplace_back(wearer, item);
        };
        services.recomputeItemStats = [this](Kelvane::Manager&, int item) { log.recomputed.push_back(item); };
        services.applyIngredientMaterials = [this](Kelvane::Manager&, int item) {
            log.materials.push_back(item);
        };
        services.randomPortrait = [this](const std::string& id, const std::string& race,
                                         const std::string& subrace, int gender) {
            // Arguments are joined into one string for easy comparison: id "a", race "b", subrace
            // "c" and gender 0 are recorded as "a/b/c/0".
            log.portraits.push_back(id + "/" + race + "/" + subrace + "/" + std::to_string(gender));
            return std::vector<PortraitLayer>{PortraitLayer{4, "face", {}, 1}};
        };
        services.pushLayer = [this](const TileLayer& layer, const Kelvane::GridPosition& position) {
            log.pushed.emplace_back(layer, position);
        };
        database().setServices(services);
    }

    ~EntityWorld() override
    {
        database().loadDefinitions({});
        database().nameLists().clear();
        // A destructor's body runs before its members are destroyed, so the callbacks are replaced
        // while log still exists.
        database().setServices(defaultEntityServices());
        CharacterDatabase::instance().clearRaces();
        CharacterDatabase::instance().clearTags();
    }

    static EntityDatabase& database() { return EntityDatabase::instance(); }

    void load(const std::vector<std::string>& files) { database().loadDefinitions(entityFixtures(files)); }

    int spawn(const std::string& id, Kelvane::GridPosition position = {4, 7, 2}, int region = -1,
              int gender = 0)
    {
        return database().createEntity(id, position, manager, 0, region, gender);
    }

    template <class T> bool has(int entity)
    {
        return manager.hasComponent(entity, Kelvane::componentTypeId<T>);
    }
    template <class T> T& get(int entity) { return manager.getComponent<T>(entity); }

    Manager manager;
    ServiceLog log;
};
