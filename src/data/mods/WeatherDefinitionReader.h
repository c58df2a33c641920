#pragma once
// One weather event of "weather.json" into a WeatherDefinition. Throws DataReadError naming the key.

#include <nlohmann/json.hpp>

#include "data/world/WeatherDefinition.h"

// The running values (lastCheck, startTime, temporary) start at zero. "biomes" and "stop_on_map_exit"
// may be absent; every other key is required.
WeatherDefinition readWeatherDefinition(const nlohmann::json& event);
