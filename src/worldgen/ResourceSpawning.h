#pragma once
// Trees seed saplings, rocks pebbles, grass spreads: every layer on a new level whose definition has
// a "random_resource" block seeds more of its kind around itself.

#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Kelvane/util/GridPosition.h"
#include "data/entities/TileLayer.h"

class Manager;
class LocalMap;

// A definition's "random_resource" block as read; chances in percent.
struct RandomResourceRule
{
    double spawnRolls = 0.0;
    double spawnChance = 0.0;
    std::vector<std::string> entity;
    int minDistance = 0;
    int maxDistance = 0;
    std::vector<std::string> spawnAt;
    double spawnMultiply = 0.0;
    bool multiplySame = false;
};

// Each definition's block read once for a whole generation; a definition without one, or whose block
// cannot be read (logged once), seeds nothing.
class ResourceRules
{
  public:
    ResourceRules() = default;
    // The remembered entry points into this object's own table.
    ResourceRules(const ResourceRules&) = delete;
    ResourceRules& operator=(const ResourceRules&) = delete;

    const RandomResourceRule* find(const TileName& name);

  private:
    // By the place the name is kept at: every layer of one name holds the same, so a tile's question
    // compares no text.
    std::unordered_map<const std::string*, std::optional<RandomResourceRule>> rules_;
    // Neighbouring tiles mostly ask for the same name.
    const std::string* lastName_ = nullptr;
    const RandomResourceRule* lastRule_ = nullptr;
};

// Throws DataReadError naming the key for a missing or mistyped one, or distances in the wrong order.
RandomResourceRule readRandomResourceRule(const nlohmann::json& block);

// Scans the level x outer and y inner; what lands on a tile not reached yet seeds there in turn.
void spawnRandomResources(std::mt19937_64& engine, Manager& manager, LocalMap& level,
                          const Kelvane::GridPosition& levelKey, int regionIndex, ResourceRules& rules);
bool trySpawnResource(Manager& manager, const std::string& name, const Kelvane::GridPosition& position,
                      const RandomResourceRule& rule, LocalMap& level, int regionIndex);
// A definition without a position is terrain; anything else becomes a new entity.
std::optional<TileLayer> makeResourceLayer(Manager& manager, const nlohmann::json& definition,
                                           const Kelvane::GridPosition& position, const std::string& name,
                                           int regionIndex);
