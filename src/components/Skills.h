#pragma once
// A creature's level, potential and experience in each skill, and its progress through milestones.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "components/Component.h"
#include "components/SkillTable.h"

class FieldWriter;

struct SkillMilestoneEntry
{
    int value1 = 0;
    int value2 = 0;
    bool flag = false;

    bool operator==(const SkillMilestoneEntry&) const = default;
};

struct Skills : Component
{
    // The skill registry hands over its skill ids whenever they change, before any world is read;
    // until then a new Skills starts without skill entries. Births are many, so the defaults are
    // prepared here once.
    static void setKnownSkillIds(std::vector<std::string> ids);
    // `id` placed in the known skills' layout, for reaching it in many tables without comparing ids.
    // The key refers to `id`'s characters.
    static SkillKey keyOf(std::string_view id);

    // Level 0, maximum level 10 and experience 0 for every known skill.
    Skills();

    std::string serialize() const override;
    // The fields of serialize(), into a file's writer.
    void writeFields(FieldWriter& out) const;
    void deserialize(std::string_view text) override;
    bool operator==(const Skills&) const = default;

    SkillTable levels;
    // The potential: the highest level the creature can reach in each skill.
    SkillTable maxLevels;
    // Gathered toward the next level.
    SkillTable experience;
    std::set<std::string> unlockedMilestones;
    // A milestone's entries are dropped when it is unlocked.
    std::map<std::string, std::vector<SkillMilestoneEntry>> milestoneEntries;
    std::string note;
};

template <> struct Kelvane::ComponentTypeId<Skills> : ComponentTypeIdOf<ComponentType::Skills>
{
};
