/*
 * Reads a milestone file into a Milestone: its identity and skill first, then the optional
 * requirements, then the rewards in file order. Each reward element yields one MilestoneReward,
 * even when nothing in it is recognised.
 */
#include "data/skills/Milestone.h"

#include <fmt/format.h>

#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

// The first of the reward keys that the object holds decides; the others are not read.
MilestoneReward readMilestoneReward(const json& object)
{
    MilestoneReward reward;
    // An element that is not an object becomes an empty reward instead of being skipped, so the
    // rewards keep the positions they have in the file.
    if (!object.is_object())
        return reward;
    // The order of these tests is the precedence: an object with both "action" and "passive" gives
    // only the passive. A key whose value is null still counts as held.
    if (object.contains("passive"))
        reward.passive = readText(object, "passive");
    else if (object.contains("production_action"))
        reward.productionAction = readId(object, "production_action");
    else if (object.contains("action"))
        reward.action = readInt(object, "action");
    else if (object.contains("ability"))
        reward.ability = readId(object, "ability");
    else if (object.contains("recipe"))
        reward.recipe = readId(object, "recipe");
    else if (object.contains("amplifier"))
        reward.amplifier = readText(object, "amplifier");
    return reward;
}

void readRequirements(const json& file, Milestone& milestone)
{
    const json* requirements = findMember(file, "requirements");
    // Without requirements the level keeps the struct's default of 1, whereas requirements that
    // lack "skill" set it to 0.
    if (!requirements)
        return;
    // Present but not an object counts as an object without keys.
    milestone.requiredLevel = readInt(*requirements, "skill", 0);
    milestone.requiredMilestones = readTextList(*requirements, "milestones", {});
}

} // namespace

Milestone readMilestone(const json& file)
{
    Milestone milestone;
    milestone.id = readId(file, "id");
    milestone.name = readText(file, "name");
    milestone.skillId = readId(file, "skill_id");
    readRequirements(file, milestone);
    const json* rewards = findMember(file, "rewards");
    // A missing or null "rewards" means no rewards; only other values go on to readArray.
    if (rewards && !rewards->is_null()) {
        const json& list = readArray(file, "rewards");
        for (std::size_t i = 0; i < list.size(); ++i)
            milestone.rewards.push_back(
                withContext(fmt::format("rewards[{}]", i), [&] { return readMilestoneReward(list[i]); }));
    }
    return milestone;
}
