/*
 * Labels a JSON entry for error lines, falling back step by step so that a nameless one can still
 * be found.
 */
#include "data/mods/loaders/DefinitionNames.h"

#include "data/json/JsonRead.h"

std::string entryName(const nlohmann::json& entry, std::size_t index)
{
    const nlohmann::json* name = findMember(entry, "name");
    if (name && name->is_string())
        return name->get<std::string>();
    return name ? jsonValueText(*name) : "at index " + std::to_string(index);
}
