/*
 * Turns one JSON weather entry into a WeatherDefinition, key by key through the typed readers; it
 * writes to no staged table, so keeping the result is up to the caller.
 */
#include "data/mods/WeatherDefinitionReader.h"

#include "data/json/JsonRead.h"
#include "data/world/Biome.h"

WeatherDefinition readWeatherDefinition(const nlohmann::json& event)
{
    WeatherDefinition weather;
    weather.id = readId(event, "id");
    weather.name = readText(event, "name");
    weather.animation = readText(event, "animation");
    // The key is singular, yet its value is read as a list of texts.
    weather.abilities = readTextList(event, "ability");
    weather.abilityTriggerTime = readFloat(event, "ability_trigger_time");
    weather.disabledUnderRoof = readBool(event, "disabled_under_roof");
    weather.duration = readFloat(event, "duration");
    weather.triggerEvery = readFloat(event, "trigger_every");
    weather.triggerChance = readFloat(event, "trigger_chance");
    weather.triggerMessage = readText(event, "trigger_message");
    weather.animationTick = readFloat(event, "animation_tick");
    // Names become Biome values here; an empty list leaves the biomes as constructed.
    for (const std::string& biome : readTextList(event, "biomes", {}))
        weather.biomes.insert(biomeFromName(biome));
    weather.stopOnMapExit = readBool(event, "stop_on_map_exit", false);
    return weather;
}
