/*
 * Fixture and checks for tests that lay tiles and entities on a local map. The constructor loads a
 * small table of JSON definitions into the shared entity database and names some of them in the
 * map settings, and startOnGrass then gives a test a plain level to generate on. Afterwards
 * expectNoOrphans compares the entity registry with the tile layers in both directions, levelHash
 * boils the levels down to one number for comparing two runs, and the surface counters measure
 * level 0. The databases are process-wide, so the destructor empties what the fixture loaded.
 */
#pragma once
// A handful of definitions the local-map steps can lay — grass, water, road, sea, shore, rock walls,
// trees, doors — and the checks every generation must pass.

#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "components/Position2D.h"
#include "core/TravelTestSupport.h"
#include "data/world/ProceduralMapSettings.h"
#include "data/world/WorldDatabase.h"

// The id doubles as the display name. Unlike thingDefinition, the component list has no
// position_2d; with blocks set it reads name, collidable.
inline nlohmann::json terrainDefinition(const std::string& id, bool blocks = false)
{
    // A bare brace list holding one string can become a plain string on some compilers. Spelling
    // out json::array fixes the type, which the push_back below needs.
    nlohmann::json components = nlohmann::json::array({"name"});
    if (blocks)
        components.push_back("collidable");
    return {{"id", id}, {"name", id}, {"description", ""}, {"components", components}};
}

// Lists name and position_2d first and then the caller's components in their order, so the door
// ends up with name, position_2d, openable, collidable.
inline nlohmann::json thingDefinition(const std::string& id, std::vector<std::string> components)
{
    nlohmann::json list = nlohmann::json::array({"name", "position_2d"});
    for (const std::string& component : components)
        list.push_back(component);
    return {{"id", id}, {"name", id}, {"description", ""}, {"components", list}};
}

class LocalMapTest : public TravelTest
{
  protected:
    // Settings that a test stores in WorldDatabase under this biome are erased again by the
    // destructor.
    static constexpr int kMapBiome = 8;
    static constexpr int kSide = LocalMap::kLevelSide;

    LocalMapTest()
    {
        // Spawned entities take their ids from the game's registry; the test's own registry hands out
        // low ids of its own (the player's), which must not meet them.
        Manager::instance().entityCounter = 1000;
        definitions = {
            {"grass", terrainDefinition("grass")},
            {"water", terrainDefinition("water")},
            {"road", terrainDefinition("road")},
            {"sea", terrainDefinition("sea")},
            {"shore", terrainDefinition("shore")},
            {"cave_floor", terrainDefinition("cave_floor")},
            {"flowers", terrainDefinition("flowers")},
            {"rock", thingDefinition("rock", {"collidable"})},
            {"hillside", thingDefinition("hillside", {"collidable"})},
            {"tree", thingDefinition("tree", {"collidable"})},
            {"bridge", thingDefinition("bridge", {})},
            {"door", thingDefinition("door", {"openable", "collidable"})},
            {"stairs", thingDefinition("stairs", {"map_connector"})},
            {"pebble", thingDefinition("pebble", {})},
        };
        // Door and stairs carry components with data of their own, kept under a key named like the
        // component. The data has to be in the table before loadDefinitions hands it over.
        definitions["door"]["openable"] = {{"block_light", false}, {"collidable", true}, {"description", ""}};
        definitions["stairs"]["map_connector"] = -1;
        loadDefinitions();
        settings.id = 5;
        settings.biome = kMapBiome;
        settings.background = "grass";
        settings.underground_background = "cave_floor";
        settings.underground_wall = "rock";
        settings.hill_wall = "hillside";
        settings.seaEntity = "sea";
        settings.shoreEntity = "shore";
    }

    ~LocalMapTest() override
    {
        EntityDatabase::instance().loadDefinitions({});
        WorldDatabase::instance().mapSettings.erase(kMapBiome);
    }

    void loadDefinitions() { EntityDatabase::instance().loadDefinitions(definitions); }

    // A grass surface of the given side alone, and nothing left of what stood on the last one.
    void startOnGrass(int side = kSide)
    {
        // This takes every entity that has a Position2D, so one that a test wants to keep on the
        // map must be created after this call.
        for (int entity : manager.getEntities(Kelvane::componentTypeId<Position2D>))
            manager.destroyEntity(entity);
        map.clearLevelMaps();
        // The level is filed under z 0, where levelAt(0) below and the surface counters look for
        // it.
        map.setLevelMap(LocalMap({side, side}), {0, 0, 0});
        const TileLayer grass = EntityDatabase::instance().makeTileEntry("grass");
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                map.levelAt(0)->pushLayer(grass, {x, y, 0});
    }

    // Every live entity placed in the region stands in a layer of its tile, and every layer's entity
    // lives: nothing the generator made was left behind or lost.
    void expectNoOrphans(int regionIndex) { expectNoOrphans(manager, regionIndex); }
    // Works in two passes: from the layers of all levels to the registry, then from the registry's
    // placed entities back to their tiles. Taking the registry as a parameter lets a test check a
    // manager other than its own.
    void expectNoOrphans(Manager& registry, int regionIndex)
    {
        std::set<int> onMap;
        for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
            const LocalMap* level = map.levelInSlot(slot);
            if (level == nullptr)
                continue;
            for (int x = 0; x < level->width(); ++x)
                for (int y = 0; y < level->height(); ++y)
                    for (const TileLayer& layer : level->stackAt({x, y, 0})) {
                        // Id 0 marks a layer without an entity, such as plain ground, so there is
                        // nothing to look up.
                        if (layer.entityId == 0)
                            continue;
                        EXPECT_TRUE(registry.entities.contains(layer.entityId))
                            << "dead entity " << layer.entityId << " at " << x << "," << y;
                        onMap.insert(layer.entityId);
                    }
        }
        for (int entity : registry.getEntities(Kelvane::componentTypeId<Position2D>)) {
            const Position2D& position = registry.getComponent<Position2D>(entity);
            // Entities of other regions, or without a place on the grid, have no tile on this map
            // to be found on.
            if (position.region != regionIndex || position.grid() == Kelvane::noPosition)
                continue;
            const LayerStack& stack = map.tileAt(position.grid());
            // The whole stack is searched because other layers may lie above the entity's own.
            const bool standing = std::any_of(stack.begin(), stack.end(),
                                              [&](const TileLayer& layer) { return layer.entityId == entity; });
            EXPECT_TRUE(standing) << "entity " << entity << " has no layer on its tile";
        }
    }

    // Layer names of every level, slot by slot: two equal maps give one text.
    std::size_t levelHash() const
    {
        // A tile of grass and tree followed by an empty tile reads "grass,tree,;;". The semicolon
        // after each tile makes a layer that moved to the neighbouring tile change the text.
        // Entity ids stay out, so two runs that spawned the same things under different ids still
        // match.
        std::string text;
        for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
            const LocalMap* level = map.levelInSlot(slot);
            if (level == nullptr)
                continue;
            text += std::to_string(map.levelKey(slot).z) + ":";
            for (int x = 0; x < level->width(); ++x)
                for (int y = 0; y < level->height(); ++y) {
                    for (const TileLayer& layer : level->stackAt({x, y, 0}))
                        text += layer.name.str() + ",";
                    text += ";";
                }
        }
        // std::hash promises equal results only within one run of the program, so compare two
        // hashes in a test rather than storing one as an expected value.
        return std::hash<std::string>{}(text);
    }

    // How many tiles of the surface show the name on top.
    int surfaceTilesTopped(const std::string& name) const
    {
        // Needs a level at z 0, as startOnGrass lays it.
        const LocalMap* surface = map.levelAt(0);
        int count = 0;
        for (int x = 0; x < surface->width(); ++x)
            for (int y = 0; y < surface->height(); ++y) {
                const LayerStack& stack = surface->stackAt({x, y, 0});
                // The conditional operator binds last, so the empty check guards back() and a tile
                // without layers adds 0.
                count += !stack.empty() && stack.back().name == name ? 1 : 0;
            }
        return count;
    }

    // Counts layers that hold an entity, not distinct tiles: a pebble lying on a bridge tile adds
    // 2.
    int surfaceEntityTiles() const
    {
        const LocalMap* surface = map.levelAt(0);
        int count = 0;
        for (int x = 0; x < surface->width(); ++x)
            for (int y = 0; y < surface->height(); ++y)
                for (const TileLayer& layer : surface->stackAt({x, y, 0}))
                    count += layer.entityId != 0 ? 1 : 0;
        return count;
    }

    // A test may add or change entries here and call loadDefinitions() to hand the whole table
    // over again.
    std::map<std::string, nlohmann::json> definitions;
    // The fixture only fills this in; it does not store it in WorldDatabase.
    ProceduralMapSettings settings;
};
