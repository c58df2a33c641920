/*
 * Finds display names by using the action type or goal number as an index into a fixed table. An
 * entry's position is its number, so the tables must stay in step with the constants in
 * ActionNames.h.
 */
#include "components/ActionNames.h"

#include <array>
#include <string_view>

namespace {

// Names repeat, so a name does not lead back to one type: 4 and 5 both give "Resting". The empty
// entries at 36 and 37 keep 38 in its place.
constexpr std::array<std::string_view, 39> kActionTypeNames{
    "none",        "Eating",        "Drinking",          "Drinking from map", "Resting",   "Resting",
    "Sleeping",    "Moving",        "Fleeing",           "Melee Attacking",   "Shooting",  "Equipping",
    "Unequipping", "Picking up",    "Dropping",          "Stashing",          "Creating",  "Building",
    "Salvaging",   "Use ability",   "Filling",           "Using",             "Lighting",  "Extinguishing",
    "Reorganizing", "Cleaning",     "Opening",           "Clearing",          "Standing",  "Dragging",
    "Production",  "Rotating",      "Sleeping",          "Sleeping",          "Working",   "Conversing",
    "",            "",              "Melee Attacking",
};

constexpr std::array<std::string_view, 33> kAIGoalNames{
    "none",
    "reduce hunger",
    "reduce thirst",
    "increase stamina",
    "reduce fatigue",
    "has item",
    "item wielded",
    "item unequipped",
    "water source",
    "enemy in sight",
    "has skill",
    "aware of enemy",
    "aware of item",
    "attack",
    "fish",
    "building finished",
    "wander around",
    "track",
    "behavior required",
    "create wealth",
    "unarmed",
    "path available",
    "position shooting range",
    "keep distance",
    "work at building",
    "patrol settlement",
    "relax",
    "sleep",
    "working at night",
    "breaking hidden",
    "opening door",
    "removing obstacle",
    "missing state - invalid action",
};

} // namespace

std::string actionTypeName(int type)
{
    // The negative test must come before the cast below, which would turn -1 into a huge index.
    if (type < 0 || type >= static_cast<int>(kActionTypeNames.size()))
        return {};
    return std::string(kActionTypeNames[static_cast<std::size_t>(type)]);
}

std::string aiGoalName(int goal)
{
    if (goal < 0 || goal >= static_cast<int>(kAIGoalNames.size()))
        return {};
    return std::string(kAIGoalNames[static_cast<std::size_t>(goal)]);
}

// Name and type come in the opposite order to Action's constructor. The target stays 0, so
// Actor::canBeWoken returns true for a type 9 action made here.
Action makeNamedAction(int, const std::string& name, int type, const Kelvane::GridPosition& position)
{
    return Action(type, name, 0, position, 0.0f);
}
