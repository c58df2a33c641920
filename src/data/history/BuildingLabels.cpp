// The names the editors' pickers show for building types; apart, as only they need the races.

#include <fmt/format.h>

#include "data/character/CharacterDatabase.h"
#include "data/history/BuildingRegistry.h"

std::map<std::string, std::string> BuildingRegistry::buildingLabels() const
{
    std::map<std::string, std::string> labels;
    const auto& races = CharacterDatabase::instance().races;
    for (const auto& [id, definition] : definitions) {
        // The player's own buildings name the "player" race, which no race record bears.
        const auto race = races.find(definition.race);
        if (race == races.end())
            labels[definition.id] = definition.name;
        else
            labels[definition.id] = fmt::format("{} - {}", race->second.name, definition.name);
    }
    return labels;
}
