/*
 * Reads the array in a mod's "building_groups.json" and stores its groups in the BuildingRegistry
 * by id. A group is read completely before it is stored, so a broken one leaves the registry's
 * entry of that id as it was.
 */
#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "data/history/BuildingRegistry.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/loaders/LoaderHelpers.h"

using nlohmann::json;

namespace {

BuildingGroup readGroup(const json& object)
{
    BuildingGroup group;
    group.id = readText(object, "id");
    group.name = readText(object, "name");
    group.priority = readInt(object, "priority");
    group.icon = readInt(object, "icon");
    const json& color = readArray(object, "color");
    // Numbers after the fourth are ignored, while [255, 0, 0] fails with "found 3": the last
    // channel has no default.
    if (color.size() < 4)
        throw DataReadError(fmt::format("color: expected four numbers, found {}", color.size()));
    // Each channel keeps the low byte of its number.
    group.color = Kelvane::Color(jsonInt(color[0], "color[0]"), jsonInt(color[1], "color[1]"),
                                 jsonInt(color[2], "color[2]"), jsonInt(color[3], "color[3]"));
    return group;
}

} // namespace

void ModLoader::loadBuildingGroups(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading building groups rules from mod {}.", modName);
    const std::string path = folder + "/building_groups.json";
    if (!Kelvane::fileExists(path))
        return;
    if (!readModFile(document, path))
        return;
    // A file that holds just null counts as empty and ends without a log line; other values that
    // are not arrays are reported below.
    if (document.is_null())
        return;
    if (!document.is_array()) {
        logUnableToLoad("building groups", path, "expected an array, found " + jsonValueText(document));
        return;
    }
    // A broken group is skipped alone.
    for (std::size_t i = 0; i < document.size(); ++i) {
        try {
            // The context is the zero-based position, so the third group of the file is reported
            // under "[2]".
            BuildingGroup group = withContext(fmt::format("[{}]", i), [&] { return readGroup(document[i]); });
            BuildingRegistry::instance().groups.insert_or_assign(group.id, std::move(group));
        } catch (const DataReadError& error) {
            logUnableToLoad("building groups", path, error.what());
        }
    }
}
