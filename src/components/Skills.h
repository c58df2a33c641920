#pragma once
// A creature's level, potential and experience in each skill, and its progress through milestones.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "components/Component.h"

struct SkillMilestoneEntry
{
    int value1 = 0;
    int value2 = 0;
    bool flag = false;

    bool operator==(const SkillMilestoneEntry&) const = default;
};

struct Skills : Component
{
    // The skill registry hands over its skill ids once the mods are loaded, before any world is
    // read; until then a new Skills starts without skill entries.
    using SkillIdSource = std::function<std::vector<std::string>()>;
    static void setSkillIdSource(SkillIdSource source);

    // Level 0, maximum level 10 and experience 0 for every known skill.
    Skills();

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Skills&) const = default;

    std::map<std::string, int> levels;
    // The potential: the highest level the creature can reach in each skill.
    std::map<std::string, int> maxLevels;
    // Gathered toward the next level.
    std::map<std::string, int> experience;
    std::set<std::string> unlockedMilestones;
    // A milestone's entries are dropped when it is unlocked.
    std::map<std::string, std::vector<SkillMilestoneEntry>> milestoneEntries;
    std::string note;
};

template <> struct Kelvane::ComponentTypeId<Skills> : ComponentTypeIdOf<ComponentType::Skills>
{
};
