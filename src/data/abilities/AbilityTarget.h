#pragma once
// The target kinds of abilities and the amplifier slot kinds, with the names the data files use.

#include <string>
#include <string_view>

enum class AbilityTarget : int {
    Other = 0,
    Any,
    Tile,
    Item,
    Health,
    Self,
    Line,
    AoeTarget,
    AoeSelf,
    AoeTile,
    Cone,
    Corpse,
    LineCone,
    NonActor,
    Actor,
    LineHealth,
    BackAndForth,
    HorizontalLine,
    Random,
};

// Exact, case-sensitive names; any other text gives 0.
int abilityTargetFromName(std::string_view name);
// The empty text for a number without a name.
std::string abilityTargetName(int target);

enum class AmplifierSlot : int { None = 0, Offensive = 1, Defensive = 2, Utility = 3 };

// "offensive", "defensive", "utility"; any other text gives 0.
int amplifierSlotFromName(std::string_view name);
