#include "data/history/BuildingRegistry.h"

#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "data/history/StrictLookup.h"

BuildingRegistry& BuildingRegistry::instance()
{
    static BuildingRegistry registry;
    return registry;
}

void BuildingRegistry::rebuildKindLists()
{
    foodList.clear();
    wealthList.clear();
    militaryList.clear();
    for (const auto& [id, definition] : definitions) {
        if (definition.kinds.count(static_cast<int>(BuildingKind::Food)))
            foodList.push_back(id);
        if (definition.kinds.count(static_cast<int>(BuildingKind::Wealth)))
            wealthList.push_back(id);
        if (definition.kinds.count(static_cast<int>(BuildingKind::Military)))
            militaryList.push_back(id);
    }
}

const BuildingDefinition& BuildingRegistry::getBuildingDefinition(const std::string& id) const
{
    const auto it = definitions.find(id);
    if (it != definitions.end())
        return it->second;
    Kelvane::getLogger("errors.log")->error("Unable to find building of id {}", id);
    return defaultDefinition;
}

BuildingDefinition& BuildingRegistry::getBuildingRecord(unsigned buildingId)
{
    lock.assertExclusive();
    return strictAt(buildings, buildingId);
}

unsigned BuildingRegistry::createBuilding(const std::string& definitionId)
{
    lock.assertExclusive();
    BuildingDefinition copy = strictAt(definitions, definitionId);
    const auto id = static_cast<unsigned>(++lastBuildingId);
    buildings[id] = std::move(copy);
    return id;
}

namespace {

// Every occurrence, left to right; the scan goes on after the inserted text, so a name holding a
// placeholder is not expanded again.
void replaceEvery(std::string& text, std::string_view placeholder, std::string_view value)
{
    std::size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
}

const std::string& drawWord(const std::vector<std::string>& words)
{
    return words[Kelvane::randomUpTo(words.size() - 1)];
}

} // namespace

std::string makeBuildingName(const std::string& definitionId, const std::string& familyName,
                             const std::string& companyName)
{
    const BuildingRegistry& registry = BuildingRegistry::instance();
    const auto rules = registry.namingRules.find(definitionId);
    const BuildingDefinition& definition = registry.getBuildingDefinition(definitionId);
    // Rules without formats name nothing; the plain form stands in.
    if (rules == registry.namingRules.end() || rules->second.formats.empty())
        return fmt::format("{}'s {}", familyName, definition.name);
    const BuildingNamingRules& words = rules->second;
    std::string text = drawWord(words.formats);
    replaceEvery(text, "::family", familyName);
    replaceEvery(text, "::company", companyName);
    if (!words.prefixes.empty())
        replaceEvery(text, "::prefix", drawWord(words.prefixes));
    if (!words.suffixes.empty())
        replaceEvery(text, "::suffix", drawWord(words.suffixes));
    if (!words.coreNames.empty()) {
        replaceEvery(text, "::core_name2", drawWord(words.coreNames));
        replaceEvery(text, "::core_name", drawWord(words.coreNames));
    }
    return text;
}
