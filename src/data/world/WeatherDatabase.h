#pragma once
// The weather definitions of the mods and which of them runs. Starting, ending and saving weather are
// the weather system's; this registry only holds the list.

#include <vector>

#include "data/world/WeatherDefinition.h"

class WeatherDatabase
{
  public:
    static WeatherDatabase& instance();

    // Replaces the list with the definitions the mod loader staged.
    void setDefinitions(const std::vector<WeatherDefinition>& list);
    void clear();

    // Set once by the loading screen's start of services.
    bool started = false;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    // Index into definitions of the running weather; -1 none.
    int currentWeather = -1;
    std::vector<WeatherDefinition> definitions;

    WeatherDatabase() = default;
    WeatherDatabase(const WeatherDatabase&) = delete;
    WeatherDatabase& operator=(const WeatherDatabase&) = delete;
};
