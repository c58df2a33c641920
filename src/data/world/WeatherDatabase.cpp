/*
 * Keeps the list of weathers and the index of the running one. The two ways of starting a weather
 * both rotate it to the front and set the index to 0, while stopping only resets the index to -1.
 * Definitions hold their own check and start times, so list and index are saved and restored
 * together.
 */
#include "data/world/WeatherDatabase.h"

#include <algorithm>

#include "Kelvane/util/Random.h"
#include "components/SaveText.h"
#include "data/texts/MessageLog.h"

WeatherDatabase& WeatherDatabase::instance()
{
    static WeatherDatabase database;
    return database;
}

// Leaves the running index as it is, unlike clear().
void WeatherDatabase::setDefinitions(const std::vector<WeatherDefinition>& list)
{
    definitions = list;
}

void WeatherDatabase::clear()
{
    definitions.clear();
    currentWeather = -1;
}

bool WeatherDatabase::tryTriggerWeather(float now, int biome, float factor)
{
    if (currentWeather != -1)
        return false;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        WeatherDefinition& weather = definitions[i];
        if (!(weather.triggerEvery <= now - weather.lastCheck) || !weather.biomes.contains(biome))
            continue;
        // Stamped before the chance is drawn, so a failed draw also waits a full interval: with
        // triggerEvery 60, a check at 100 is followed by none before 160.
        weather.lastCheck = now;
        // A chance of 0.2 with factor 1.5 fails on draws above 0.3.
        if (static_cast<double>(weather.triggerChance * factor) < Kelvane::randomDouble())
            continue;
        weather.startTime = now;
        // A B C D with C chosen becomes C D A B. The `weather` reference then names another
        // definition, so its start time is set before this and the loop must end here.
        std::rotate(definitions.begin(), definitions.begin() + static_cast<std::ptrdiff_t>(i),
                    definitions.end());
        currentWeather = 0;
        return true;
    }
    return false;
}

void WeatherDatabase::startWeather(const std::string& id, float now, bool makeCurrent, bool temporary,
                                   float duration)
{
    WeatherDefinition copy;
    for (const WeatherDefinition& weather : definitions)
        if (weather.id == id)
            copy = weather;
    if (duration > 0.0f)
        copy.duration = duration;
    copy.temporary = temporary;
    definitions.push_back(std::move(copy));
    if (!makeCurrent)
        return;
    // The copy was just appended, so this brings it to the front and moves the others back by one:
    // A B X becomes X A B.
    std::rotate(definitions.begin(), definitions.end() - 1, definitions.end());
    currentWeather = 0;
    WeatherDefinition& started = definitions.front();
    started.lastCheck = now;
    started.startTime = now;
    if (!started.triggerMessage.empty())
        MessageLog::instance().add(
            Kelvane::TextLabel(started.triggerMessage, Kelvane::Color(255, 255, 255, 255), 0));
}

void WeatherDatabase::replaceWeather(const std::string& oldId, const std::string& newId)
{
    std::set<int> moved;
    WeatherDefinition copy;
    // Every definition carrying oldId loses its biomes, but only the last one's set is handed on.
    // When both ids are equal the copy is taken after the clearing and gets the biomes back.
    for (WeatherDefinition& weather : definitions) {
        if (weather.id == oldId) {
            moved = weather.biomes;
            weather.biomes.clear();
        }
        if (weather.id == newId)
            copy = weather;
    }
    copy.biomes = std::move(moved);
    definitions.push_back(std::move(copy));
}

WeatherDefinition WeatherDatabase::findWeather(const std::string& id) const
{
    for (const WeatherDefinition& weather : definitions)
        if (weather.id == id)
            return weather;
    return definitions.empty() ? WeatherDefinition{} : definitions.front();
}

// The pointer goes into the list, so fetch it again after any call that adds, removes or reorders
// definitions.
WeatherDefinition* WeatherDatabase::running()
{
    if (currentWeather < 0 || currentWeather >= static_cast<int>(definitions.size()))
        return nullptr;
    return &definitions[static_cast<std::size_t>(currentWeather)];
}

void WeatherDatabase::dropTemporaryWeather()
{
    if (currentWeather != -1)
        return;
    std::erase_if(definitions, [](const WeatherDefinition& weather) { return weather.temporary; });
}

std::string WeatherDatabase::serialize() const
{
    FieldWriter out;
    out.addInt(currentWeather).addCount(definitions.size());
    // Records go in raw: they join their own fields with "*", so each stays one field of this
    // line.
    for (const WeatherDefinition& weather : definitions)
        out.addRaw(weather.serialize());
    return out.str();
}

void WeatherDatabase::deserialize(std::string_view state)
{
    FieldReader in("weather.sav", state);
    int index = in.readInt("current weather");
    const std::size_t count = in.readCount("weather count", CountRule::Lenient);
    // Everything is read into locals and the members are assigned last, so a throw midway leaves
    // the old state whole.
    std::vector<WeatherDefinition> read(count);
    for (WeatherDefinition& weather : read)
        weather.deserialize(in.readRaw("weather"));
    if (index < 0 || index >= static_cast<int>(read.size()))
        index = -1;
    definitions = std::move(read);
    currentWeather = index;
}
