/*
 * Reads the "building_names" array of a mod's "building_names.json" into the BuildingRegistry's
 * naming rules. A rule set is stored whole under its id, replacing the one already there; lists of
 * the two are not joined.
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

// A list the file leaves out empties the stored one.
BuildingNamingRules readRules(const json& object)
{
    BuildingNamingRules rules;
    rules.id = readId(object, "id");
    // The empty default makes the four lists optional, so a rule set with nothing but an id is
    // valid.
    rules.prefixes = readTextList(object, "prefixes", {});
    rules.suffixes = readTextList(object, "suffixes", {});
    rules.coreNames = readTextList(object, "core_names", {});
    rules.formats = readTextList(object, "formats", {});
    return rules;
}

} // namespace

void ModLoader::loadBuildingNames(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading building naming rules from mod {}.", modName);
    const std::string path = folder + "/building_names.json";
    if (!Kelvane::fileExists(path))
        return;
    if (!readModFile(document, path))
        return;
    // Points into the member document, which must stay unchanged until the loop below is done.
    const json* names = presentMember(document, "building_names");
    // An object without the key passes this test and ends quietly below; a list at the top level
    // of the file, or a value of another type under the key, is logged.
    if (!document.is_object() || (names && !names->is_array())) {
        logUnableToLoad("building names", path,
                        "building_names: expected an array inside an object, found " +
                            jsonValueText(document));
        return;
    }
    if (!names)
        return;
    // A broken rule is skipped alone.
    for (std::size_t i = 0; i < names->size(); ++i) {
        try {
            BuildingNamingRules rules =
                withContext(fmt::format("building_names[{}]", i), [&] { return readRules((*names)[i]); });
            // With prefixes stored for an id, a later entry of that id holding just suffixes
            // leaves it with no prefixes.
            BuildingRegistry::instance().namingRules.insert_or_assign(rules.id, std::move(rules));
        } catch (const DataReadError& error) {
            logUnableToLoad("building names", path, error.what());
        }
    }
}
