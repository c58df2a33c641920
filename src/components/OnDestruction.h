#pragma once
// World changes that happen when the entity is destroyed or dies.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "components/Component.h"

struct WeatherTrigger
{
    std::string weatherId;
    int regionRadius = 0;
    bool randomMap = false;

    bool operator==(const WeatherTrigger&) const = default;
};

struct OnDestruction : Component
{
    std::string serialize() const override;
    // Adds to the sets, maps and lists held; entries already in a map keep their values.
    void deserialize(std::string_view text) override;
    bool operator==(const OnDestruction&) const = default;

    // Definition ids of entities to destroy everywhere.
    std::set<std::string> destroyGlobally;
    // Entities of a definition turn into one of the listed definitions.
    std::map<std::string, std::vector<std::string>> changeGlobally;
    std::map<std::string, std::string> changeWeather;
    std::vector<WeatherTrigger> triggerWeather;
    bool disableDay = false;
    bool disableNight = false;
    bool disableFatigue = false;
    bool disableHearing = false;
    bool drinkableBlood = false;
    bool triggerWeatherNow = false;
    bool infiniteCraftingDurability = false;
    bool enableTeleport = false;
    Kelvane::GridPosition movePlayer = Kelvane::noPosition;
    int reduceDurabilityGlobally = 0;
    std::vector<std::string> abilities;
    std::vector<std::string> recipes;
    std::string triggerAnimation;
};

template <> struct Kelvane::ComponentTypeId<OnDestruction> : ComponentTypeIdOf<ComponentType::OnDestruction>
{
};
