#pragma once
// One weather of "weather.json": where and how often it may start, how long it runs, what it shows and
// which abilities it applies while it runs. A value, copied freely.

#include <set>
#include <string>
#include <string_view>
#include <vector>

struct WeatherDefinition
{
    std::string id;
    // Also the source name of its ability effects.
    std::string name;
    std::string animation;
    std::vector<std::string> abilities;
    // Clock minutes between two ability applications.
    float abilityTriggerTime = 0.0f;
    bool disabledUnderRoof = false;
    float duration = 0.0f;
    // Clock minutes between two trigger checks.
    float triggerEvery = 0.0f;
    float triggerChance = 0.0f;
    std::string triggerMessage;
    // Biome types where it may start.
    std::set<int> biomes;
    // Milliseconds between two showings of its animation.
    float animationTick = 0.0f;
    // The two running values, which change while the game runs. While it runs, lastCheck is the time
    // its abilities were last applied.
    float lastCheck = 0.0f;
    float startTime = 0.0f;
    // A copy to be discarded once no weather runs.
    bool temporary = false;
    bool stopOnMapExit = false;

    // The record of a saved world's weather: fields joined by "*", the texts escaped so that no
    // separator of the save line can come out of a mod's text.
    std::string serialize() const;
    // Replaces every field from a record; a record without the two trailing flags reads them false.
    // Throws SaveTextError naming the field, leaving the definition as it was.
    void deserialize(std::string_view record);

    bool operator==(const WeatherDefinition&) const = default;
};

void swapWeatherDefinitions(WeatherDefinition& first, WeatherDefinition& second);
