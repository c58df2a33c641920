#pragma once
// What spawning needs of the game around it: the player, the world clock, the region map, the item
// rules, the portraits and the level maps. The registry starts with stand-ins that do the least (no
// player, time zero, no world, nothing recomputed); the game installs the real ones at start-up.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/util/GridPosition.h"
#include "components/Glyph.h"
#include "data/entities/TileLayer.h"

struct WorldTime
{
    int year = 0;
    int day = 0;
    float minute = 0.0f;
};

// What the ingredient choice reads of a world region.
struct RegionResources
{
    // The names of its natural resources, in list order.
    std::vector<std::string> naturalResources;
    // Empty when the region holds no special location.
    std::string specialLocation;
};

struct EntityServices
{
    // The player's entity; 0 when there is none.
    std::function<int()> playerEntity;
    std::function<WorldTime()> worldTime;
    // The region whose level maps are loaded; -1 when none.
    std::function<int()> currentRegion;
    // nullopt while the world has no regions.
    std::function<std::optional<RegionResources>(int region)> regionResources;
    // Records a definition whose entities are unique in the world; the region map keeps each id once,
    // under its own lock.
    std::function<void(const std::string& definitionId)> addUniqueEntity;
    // Copies an item's usable ability onto its wearer's action bar.
    std::function<void(Kelvane::Manager&, int wearer, int item)> grantItemAbility;
    // Puts a spawned item into the wearer's backpack, merging stacks where the item rules allow.
    std::function<void(Kelvane::Manager&, int wearer, int item)> putInBackpack;
    // Value, armour, weapon and other numbers of an item from its definition and its ingredients.
    std::function<void(Kelvane::Manager&, int item)> recomputeItemStats;
    // The same for a loaded item: what it rolled when made is kept, nothing is drawn.
    std::function<void(Kelvane::Manager&, int item)> rebuildItemStats;
    // Material look and naming of an item from its main ingredients.
    std::function<void(Kelvane::Manager&, int item)> applyIngredientMaterials;
    std::function<std::vector<PortraitLayer>(const std::string& definitionId, const std::string& race,
                                             const std::string& subrace, int gender)>
        randomPortrait;
    // Lays a layer on top of a tile of the loaded level maps; nothing when the level is not loaded.
    std::function<void(const TileLayer& layer, const Kelvane::GridPosition& position)> pushLayer;
};

// The stand-ins: every hook present, so callers never test for an empty function. The backpack one
// takes the first free entry; the others do nothing or answer "none".
EntityServices defaultEntityServices();
