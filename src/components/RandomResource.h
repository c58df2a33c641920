#pragma once
// A spot that spawns resources around it and respawns them. Only the time of the last spawn is saved; the
// rest comes from the definition again.

#include <string>
#include <vector>

#include "components/Component.h"

struct RandomResource : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const RandomResource&) const = default;

    std::vector<std::string> entities;
    int minAmount = 0;
    int maxAmount = 0;
    int minDistance = 0;
    int maxDistance = 0;
    double respawnRate = 0.0;
    double spawnChance = 0.0;
    int spawnRolls = 0;
    std::vector<std::string> spawnAt;
    double spawnMultiply = 0.0;
    bool multiplySame = false;
    // World time of the last spawn.
    float lastSpawnMinute = 0.0f;
    int lastSpawnDay = 0;
    int lastSpawnYear = 0;
};

template <> struct Kelvane::ComponentTypeId<RandomResource> : ComponentTypeIdOf<ComponentType::RandomResource>
{
};
