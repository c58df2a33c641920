#pragma once
// Readers of the structured component data of a definition: attributes drawn from ranges, skills,
// health, abilities, persona, glyph frames and overlays, and the world-changing rules of destruction
// and entering. The factory and the re-definition of people share them, so both give the same result
// for the same data. The caller holds the manager's lock; draws come from the global generator.
// Bad data throws DataReadError naming the key below the component's own key, which callers add.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/ecs/Manager.h"
#include "components/Glyph.h"
#include "components/Statistics.h"

// A definition's "skills" read once for the people spawned or re-defined to it: the skills it gives,
// each with its place among the known skills and its potential as the skill registry stood (asked
// again once the registry has changed), and the milestones it unlocks. A list that did not read is
// kept and thrown before anything is given, where reading the JSON throws it.
struct SkillsPlan
{
    struct Skill
    {
        std::string id;
        std::size_t index = 0;
        std::uint64_t layout = 0;
        int potential = 0;
    };

    // The definition has a "skills" object.
    bool given = false;
    std::exception_ptr failure;
    std::vector<Skill> skills;
    std::vector<std::string> milestoneIds;
    unsigned long long skillsRevision = 0;
};

// Never throws for bad data; see above.
SkillsPlan makeSkillsPlan(const nlohmann::json& definition);

// A definition's "statistics" read once: the range of each attribute, drawn for each entity in their
// order, and the fixed values. What did not read is kept and thrown where reading the JSON throws it: a
// bad range after the attributes before it are drawn, a bad fixed value after all five.
struct StatisticsPlan
{
    struct Range
    {
        int low = 0;
        int high = 0;
        std::exception_ptr failure;
    };

    // No "statistics" object.
    std::exception_ptr failure;
    // Strength, endurance, dexterity, intelligence and willpower.
    std::array<Range, 5> ranges;
    Statistics fixed;
    std::exception_ptr fixedFailure;
};

// Never throws for bad data; see above.
StatisticsPlan makeStatisticsPlan(const nlohmann::json& definition);

void readStatistics(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
void readStatistics(Kelvane::Manager& manager, const StatisticsPlan& plan, int entity);
// Nothing when the definition has no "skills" object.
void readSkills(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
void readSkills(Kelvane::Manager& manager, const SkillsPlan& plan, int entity);
void readHealth(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
void readAbilityUser(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
// Nothing unless the definition has "persona" with an "occupation".
void readPersona(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
void readGlyphTop(Kelvane::Manager& manager, int entity, const nlohmann::json& randomTop);
void readOnDestruction(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
void readOnEnter(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);

// The frames of `object`."glyph"."frames"; none when either is absent.
std::vector<GlyphFrame> readGlyphFrames(const nlohmann::json& object);
// A glyph of `object`."glyph": its frames and "random_frame_start" (false when absent).
Glyph readGlyph(const nlohmann::json& object);
