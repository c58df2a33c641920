/*
 * Translates between the names in data files and the numbers stored in records. Targets go both
 * ways through one array whose index is the number, so its order must match the AbilityTarget
 * enum; slot names go one way only.
 */
#include "data/abilities/AbilityTarget.h"

#include <array>

namespace {

// Index = target number; 0 has no name of its own.
constexpr std::array<std::string_view, 19> targetNames{
    "",          "any",        "tile",     "item",        "health",         "self",
    "line",      "aoe_target", "aoe_self", "aoe_tile",    "cone",           "corpse",
    "line_cone", "non_actor",  "actor",    "line_health", "back_and_forth", "horizontal_line",
    "random",
};

} // namespace

int abilityTargetFromName(std::string_view name)
{
    // Starts at 1 so that the empty entry at 0 is never a match: "tile" gives 2, and unknown text
    // falls through to 0.
    for (std::size_t i = 1; i < targetNames.size(); ++i) {
        if (targetNames[i] == name)
            return static_cast<int>(i);
    }
    return 0;
}

std::string abilityTargetName(int target)
{
    // The lower bound is tested first, so a negative number never reaches the unsigned cast; 1 to
    // 18 have names.
    if (target < 1 || static_cast<std::size_t>(target) >= targetNames.size())
        return {};
    return std::string(targetNames[static_cast<std::size_t>(target)]);
}

int amplifierSlotFromName(std::string_view name)
{
    if (name == "offensive")
        return static_cast<int>(AmplifierSlot::Offensive);
    if (name == "defensive")
        return static_cast<int>(AmplifierSlot::Defensive);
    if (name == "utility")
        return static_cast<int>(AmplifierSlot::Utility);
    return static_cast<int>(AmplifierSlot::None);
}
