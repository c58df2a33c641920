#pragma once
// The enumerations of character data shared by the registry, the loaders and the game rules.

#include <string_view>

// The role a race's base entity plays in a settlement.
enum class MemberType {
    None = 0,
    Recruit = 1,
    Leader = 2,
    Child = 3,
    Adult = 4,
};

// "None", "Recruit", ...; the empty text for a value outside the enumeration.
std::string_view memberTypeName(int memberType);

enum class TagOption {
    PlayerTag = 0,
    SleepInBed = 1,
    DamagingHealing = 2,
    ImmuneToFear = 3,
    CoverFromWeather = 4,
    UniqueEntity = 5,
    NoFatigue = 6,
    IsCorpse = 7,
    RitualBirth = 8,
};

enum class CrimeType {
    None = 0,
    Pickpocket = 1,
    Robbery = 2,
    Vandalism = 3,
    Assault = 4,
    Murder = 5,
    Forbidden = 6,
    Stealing = 7,
};
