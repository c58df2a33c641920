#pragma once
// A definition read once for spawning: the builder of each listed component key, and the values the
// builders would otherwise read from the definition's JSON at every spawn. A region's first visit
// spawns tens of thousands of walls of one definition; reading the same JSON for each was most of it.
//
// Bad data does not stop a plan: what a read threw is kept and thrown again at the point of the spawn
// where the read would have been, so a spawn from a plan fails as one reading the JSON does.

#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/Background.h"
#include "components/Glyph.h"
#include "components/Name.h"
#include "components/Resource.h"
#include "components/Value.h"
#include "components/Weight.h"
#include "data/entities/DefinitionReaders.h"
#include "data/entities/EquipmentPlan.h"
#include "data/entities/SpawnContext.h"

struct SpawnPlan
{
    struct Step
    {
        // Null for a key that gives no component.
        ComponentBuilder build = nullptr;
        std::string key;
        // Thrown instead of building, already in the form the spawn throws it.
        std::exception_ptr failure;
    };

    // The definition read; the readers that are not prepared read it at each spawn.
    const nlohmann::json* definition = nullptr;
    std::string definitionId;
    // The id as the error messages show it, also for a definition whose id does not read.
    std::string shownId;
    // The id, the name or the component list did not read: nothing is built.
    std::exception_ptr failure;
    std::vector<Step> steps;

    // Read once for the builders of "name", "height", "item", "food" and "glyph".
    Name name;
    int height = 0;
    int itemType = 0;
    int itemImage = 0;
    int foodNutrition = 0;
    std::string foodOnEat;
    const nlohmann::json* glyphTop = nullptr;
    // The templates' own entries, so a template stored again is seen; null where the templates had none
    // when the plan was made (the builder then looks the id up at each spawn).
    const Glyph* glyph = nullptr;
    const Background* background = nullptr;
    // Of the "value", "weight" and "item" builders (the item's rarity).
    const Value* value = nullptr;
    const Weight* weight = nullptr;
    const Resource* resource = nullptr;
    // Of the "statistics", "skills" and "equipment" builders.
    StatisticsPlan statistics;
    SkillsPlan skills;
    EquipmentPlan equipment;
};

// Never throws for bad data; see above.
SpawnPlan makeSpawnPlan(const nlohmann::json& definition);
