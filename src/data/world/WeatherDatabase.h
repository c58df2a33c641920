#pragma once
// The weather definitions of the mods and which of them runs: the chance of a weather starting, a
// weather started or replaced by an effect, and the state text kept in a saved world. At most one runs,
// and it is always the first definition of the list. Main thread, or a save or load task while the
// main thread waits.

#include <string>
#include <string_view>
#include <vector>

#include "data/world/WeatherDefinition.h"

class WeatherDatabase
{
  public:
    static WeatherDatabase& instance();

    // Replaces the list with the definitions the mod loader staged.
    void setDefinitions(const std::vector<WeatherDefinition>& list);
    void clear();

    // `now` in clock minutes; `factor` is the region's weather factor. Every definition that is due and
    // belongs to the biome is checked in list order until one starts; the chosen one moves to the front
    // with those after it, those before it following in their order. True when a weather runs afterwards
    // it was started here; false while one runs already.
    bool tryTriggerWeather(float now, int biome, float factor);
    // Appends a copy of the last definition carrying `id` (an empty weather when none does), with
    // `duration` in place of its own when above 0. With makeCurrent the copy runs from `now` at the
    // front of the list, replacing a running weather, and its trigger message goes to the message log.
    void startWeather(const std::string& id, float now, bool makeCurrent, bool temporary, float duration);
    // Appends a copy of the last `newId` definition that triggers in the biomes of the last `oldId` one,
    // which no longer triggers anywhere.
    void replaceWeather(const std::string& oldId, const std::string& newId);
    // The definition carrying `id`, else the first one, else an empty definition.
    WeatherDefinition findWeather(const std::string& id) const;

    // Null when no weather runs.
    WeatherDefinition* running();
    void stopWeather() { currentWeather = -1; }
    // Copies made for a single showing, dropped while no weather runs so a running one never goes.
    void dropTemporaryWeather();

    // The running index, the count, then every record, joined by "|": "-1|0" for an empty list.
    std::string serialize() const;
    // Replaces the list and the running index; throws SaveTextError, changing nothing, when the text
    // does not read. An index that names no definition reads as no weather running.
    void deserialize(std::string_view state);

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
