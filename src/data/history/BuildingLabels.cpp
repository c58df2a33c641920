// The names the editors' pickers show for building types; apart, as only they need the races.

#include <fmt/format.h>

#include "data/character/CharacterDatabase.h"
#include "data/history/BuildingRegistry.h"

std::map<std::string, std::string> BuildingRegistry::buildingLabels() const
{
    std::map<std::string, std::string> labels;
    for (const auto& [id, definition] : definitions) {
        if (definition.race.empty())
            labels[definition.id] = definition.name;
        else
            labels[definition.id] = fmt::format(
                "{} - {}", CharacterDatabase::instance().getRaceById(definition.race).name, definition.name);
    }
    return labels;
}
