#pragma once
// The templates one definition gives the entity template store, read whole before any is stored, so a
// definition with a bad value leaves the store as it was.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/entities/EntityTemplates.h"

struct DefinitionTemplates
{
    std::string name;
    std::string description;
    std::optional<ProductTable> products;
    std::optional<Openable> openable;
    std::optional<Armor> armor;
    std::optional<Kelvane::Color> minimapColor;
    std::optional<Glyph> glyph;
    std::optional<Background> background;
    std::optional<CraftingRecipe> recipe;
    std::optional<Resource> resource;
    std::optional<Persona> persona;
    std::optional<Value> value;
    std::optional<Weight> weight;
    std::optional<RandomResource> randomResource;
    std::optional<CorpseTable> corpses;
    std::optional<std::vector<int>> disabledSlots;
    std::optional<std::vector<std::string>> customSlots;
    std::optional<Weapon> weapon;
    std::optional<ArtificialIntelligence> intelligence;
    std::optional<Dialogue> dialogue;
    std::optional<SkillsTemplate> skills;
    std::optional<int> itemType;
};

// Throws DataReadError naming the key that failed.
DefinitionTemplates readDefinitionTemplates(const std::string& id, const nlohmann::json& definition);
// Inserts or replaces every template the definition has; those it lacks keep their earlier value.
void storeDefinitionTemplates(const std::string& id, const DefinitionTemplates& templates,
                              EntityTemplates& store);
