#pragma once
// A skill of "skills.json": how it gains experience, what it hands out at the start of a game, and
// at which levels a level-up grants a statistic point.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

enum class ExpSourceKind : int {
    None = 0,
    WorldTravel = 1,
    LocationDiscovery,
    LocationDetailsDiscovery,
    ArtifactDiscovery,
    Attack,
    Ability,
    Parry,
    Dodge,
    Craft,
    UpgradeItem,
    Drag,
    Throw,
    Climb,
    JumpDown,
    Salvage,
    Settle,
    ResourceDiscovery,
    Pickpocket,
    Production = 20,
    Order,
    Track,
    Tame,
};

// Exact names; any other text gives None.
ExpSourceKind expSourceFromName(std::string_view name);

// Weapon type numbers of the skill and passive files: "axe" 0, "sword" 1, "mace" 2, "dagger" 3,
// "spear" 4, "bow" 5, "crossbow" 7, "improvised" 8, "natural" 10, "throw" 11; any other name 9.
int weaponKindFromName(std::string_view name);

inline constexpr int kAnyWeaponType = 9;

struct ExpSource
{
    ExpSourceKind kind = ExpSourceKind::None;
    // Experience per unit awarded.
    int rate = 0;
    int weaponType = kAnyWeaponType;
    // From this level of the skill on the source gives nothing; 0 or less means no cap.
    int maxLevel = -1;
    std::string productionAction;

    bool operator==(const ExpSource&) const = default;
};

struct Skill
{
    std::string id;
    std::string name;
    std::string description;
    // Icon cell in the skills tile sheet; -1 for none.
    int image = -1;
    std::vector<ExpSource> expSources;
    // Each set holds one or two (item id, amount) pairs.
    std::vector<std::vector<std::pair<std::string, int>>> startingGear;
    bool combatSkill = false;
    int weaponType = kAnyWeaponType;
    // Levels at which a level-up grants one unspent statistic point.
    std::vector<int> statPoints;
    bool disabled = false;
    int startLevel = 0;

    bool operator==(const Skill&) const = default;
};

// One element of "skills.json". Throws DataReadError.
Skill readSkill(const nlohmann::json& object);
