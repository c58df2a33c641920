#include "Kelvane/io/Files.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/world/Biome.h"
#include "data/world/WorldDatabase.h"

using nlohmann::json;

namespace {

// Names the biome table does not know all stand for biome 0; the first of them in key order wins.
std::map<int, RegionNameRule> readRegionNames(const json& document)
{
    if (!document.is_object())
        throw DataReadError("expected an object, found " + jsonValueText(document));
    std::map<int, RegionNameRule> rules;
    for (const auto& [biomeName, value] : document.items()) {
        RegionNameRule rule = withContext(biomeName, [&, &value = value] {
            return RegionNameRule{readTextList(value, "prefixes"), readTextList(value, "suffixes")};
        });
        rules.emplace(biomeFromName(biomeName), std::move(rule));
    }
    return rules;
}

} // namespace

void ModLoader::loadRegionNames(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading region naming rules from mod {}.", modName);
    const std::string path = folder + "/region_names.json";
    if (!Kelvane::fileExists(path))
        return;
    if (!readModFile(document, path))
        return;
    // The file replaces the table whole, so any broken part of it leaves the table as it was.
    try {
        WorldDatabase::instance().regionNames = readRegionNames(document);
    } catch (const DataReadError& error) {
        logUnableToLoad("region names", path, error.what());
    }
}
