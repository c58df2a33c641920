/*
 * Reads a mod's weather.json and stages its weather events one at a time. The file is parsed into
 * `document`, split into entries, and each entry goes to stagedWeather under its id. An entry that
 * throws DataReadError is logged and left out, and the ones after it still load.
 */
#include "Kelvane/io/Files.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/StagedUndo.h"
#include "data/mods/WeatherDefinitionReader.h"
#include "data/mods/loaders/LoaderHelpers.h"

using nlohmann::json;

void ModLoader::loadWeather(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading new weather events from mod {}.", modName);
    const std::string path = folder + "/weather.json";
    if (!Kelvane::fileExists(path)) {
        log->info("Missing weather.json file, nothing to load.");
        return;
    }
    if (!readModFile(document, path))
        return;
    const std::vector<const json*> events = documentEntries(document);
    log->info("Found {} weather events to load.", events.size());
    for (const json* event : events) {
        try {
            const std::string name = readText(*event, "name");
            const std::string id = readId(*event, "id");
            log->info("Loading weather event [{}] {}.", id, name);
            // The definition is built before stageEntry is called, so a DataReadError from it
            // leaves nothing staged for this event.
            stageEntry(stagedWeather, id, readWeatherDefinition(*event));
            log->debug("Weather event [{}] {} added.", id, name);
        } catch (const DataReadError& error) {
            log->error("Unable to load weather event {} from file {}. Cause: {}", entryIdText(*event), path,
                       error.what());
        }
    }
    log->info("Weather events loaded.");
}
