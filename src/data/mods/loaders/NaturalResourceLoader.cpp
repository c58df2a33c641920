/*
 * Reads natural_resources.json, an object of biomes that each hold named groups of entries, and
 * turns the entry ids into texts inside the parsed document. The finished tables go to the world
 * database in a single call. An error in one group thus drops the whole file and leaves the
 * database's earlier tables in place.
 */
#include <unordered_map>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/world/WorldDatabase.h"

using nlohmann::json;

namespace {

// The ids of a group's entries become texts, as every other definition id is one.
void normaliseGroup(json& group)
{
    // Called only for its check: a missing or wrongly typed "entities" throws here, before the []
    // below could insert a null under that key.
    readArray(group, "entities");
    json& entries = group["entities"];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        withContext(fmt::format("entities[{}]", i), [&] {
            json& entry = entries[i];
            // The id is replaced in the document itself, so a numeric 12 is held as "12" from here
            // on.
            entry["id"] = readId(entry, "id");
            if (const json* extra = findMember(entry, "extra_ids"); extra && !extra->is_null())
                entry["extra_ids"] = readIdList(entry, "extra_ids");
        });
    }
}

std::unordered_map<std::string, json> readResourceTables(json& document)
{
    if (!document.is_object())
        throw DataReadError("expected an object of biomes, found " + jsonValueText(document));
    std::unordered_map<std::string, json> tables;
    for (auto& [biome, groups] : document.items()) {
        // The group is captured by reference because normaliseGroup edits it in place; a copy
        // would lose the converted ids.
        withContext(biome, [&, &groups = groups] {
            if (!groups.is_object())
                throw DataReadError("expected an object of groups, found " + jsonValueText(groups));
            for (auto& [name, group] : groups.items()) {
                withContext(name, [&, &group = group] {
                    // "entities": null is a group without entries.
                    if (const json* entries = findMember(group, "entities"); !entries || !entries->is_null())
                        normaliseGroup(group);
                });
            }
        });
        // The biome is copied only after its groups are converted, so the table holds the text
        // ids.
        tables.emplace(biome, groups);
    }
    return tables;
}

} // namespace

void ModLoader::loadNaturalResources(const std::string& modName, const std::string& folder)
{
    const std::string path = folder + "/natural_resources.json";
    if (!Kelvane::fileExists(path))
        return;
    modLog()->info("*** Loading natural resources from mod {}.", modName);
    if (!readModFile(document, path))
        return;
    try {
        WorldDatabase::instance().setNaturalResources(readResourceTables(document));
    } catch (const std::exception& error) {
        logUnableToLoad("natural resources", path, error.what());
    }
}
