#pragma once
// One file of a mod's "buildings" folder into a BuildingDefinition. The staged entity definitions of
// the load tell which products are food and what a "craftable" product takes.

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/history/BuildingDefinition.h"

using StagedEntities = std::map<std::string, nlohmann::json>;

// The component type id of a "required_entities" component name; 0 for any other text.
int componentTypeFromName(std::string_view name);

// Throws DataReadError naming the key on a missing required or mistyped value.
BuildingDefinition readBuildingDefinition(const nlohmann::json& file, const StagedEntities& staged);

// "type": "military" 3, "food" 1, "wealth" 2; anything else adds no kind.
void applyBuildingType(BuildingDefinition& definition, const nlohmann::json& file);
// For "takes": "craftable": the crafting inputs of each staged product entity. Products that are not
// staged or not craftable are logged and add nothing.
void addCraftableInputs(const BuildingDefinition& definition, const nlohmann::json& product,
                        ProductionEntry& entry, const StagedEntities& staged);
// A product whose staged definition has "food" makes the building a food building.
void markFoodBuilding(BuildingDefinition& definition, const ProductionEntry& entry,
                      const StagedEntities& staged);
