#pragma once
// A milestone: a level of a skill at which an entity unlocks rewards (abilities, recipes, amplifiers,
// passives, production actions or actions). One file per milestone in a group folder of the mod's
// milestones folder.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Exactly one field is set, or none.
struct MilestoneReward
{
    std::string productionAction;
    int action = 0;
    std::string passive;
    std::string ability;
    std::string recipe;
    std::string amplifier;

    bool operator==(const MilestoneReward&) const = default;
};

struct Milestone
{
    std::string id;
    std::string name;
    // The skill whose level unlocks it.
    std::string skillId;
    int requiredLevel = 1;
    // Kept with the milestone; unlocking does not consult them.
    std::vector<std::string> requiredMilestones;
    std::vector<MilestoneReward> rewards;

    bool operator==(const Milestone&) const = default;
};

// One milestone file. Throws DataReadError.
Milestone readMilestone(const nlohmann::json& file);
