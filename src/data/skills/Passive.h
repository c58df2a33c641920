#pragma once
// Passives: permanent bonuses an entity holds through an unlocked milestone or its race. Each carries
// properties of a kind with a value whose form the kind decides.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/AbilityEffect.h"

enum class PassivePropertyKind : int {
    None = 0,
    Infravision = 2,
    Sneaking = 4,
    Sight = 5,
    Regeneration = 7,
    HitBonus = 8,
    MoveSpeed = 11,
    BonusOneHandedDamagePercent = 12,
    BonusTwoHandedDamagePercent = 13,
    BonusDamage = 15,
    LowerExpNeeded = 21,
    DisableConsumer = 22,
    CarryWeightStat = 23,
    ExtraWeight = 24,
    FullSight = 25,
    BonusScavenging = 26,
    AttackOnParry = 29,
    IncreaseEffectValue = 30,
    Parry = 31,
    ExtraEquipSlot = 32,
    ResourceDiscovery = 33,
    MovementStamina = 34,
    PointsOfInterest = 35,
    RestingBonus = 36,
    AreaMaps = 37,
    Immunity = 38,
    BlockCounter = 39,
    Dodge = 40,
    SightBehind = 41,
    FallDamage = 42,
    ProductionAction = 43,
    ThornsForMissingHealth = 44,
    CarryCapacity = 45,
    HealthBonusPercent = 46,
    MaxStamina = 47,
    HealthTick = 48,
    AttackSpeed = 49,
    MovementPenalty = 50,
    ProductionActionSpeed = 51,
    HealOnKill = 53,
    TwoHandedDualWield = 54,
    SeeStamina = 55,
    TargetResistance = 56,
    SelfResistance = 57,
    DamageToEffect = 58,
    LightSource = 59,
    ToolType = 60,
    DeathUnderEffectGainStamina = 61,
    DamageTypeReduction = 62,
    SpreadEntity = 63,
    DiscoverPoiRange = 64,
    RevealPoi = 65,
    SalvageChance = 66,
    FoodDuringTravel = 67,
    DiscoverAllTiers = 68,
    ExtraLoot = 69,
    CriticalHit = 70,
    CriticalHitFromDex = 71,
    BountyReduce = 72,
    HideIdentity = 73,
    ExtraBackpackSlots = 74,
    PurchasePrices = 75,
    BonusProductionAction = 76,
    BonusProductionChanceItemType = 77,
    PlantGrowthTime = 78,
    BonusCraftingUnit = 79,
    FamineDisplay = 80,
    CriticalDamage = 81,
    StatisticPercent = 82,
    Companion = 83,
    PartyMoveSpeed = 84,
    AnalyzeWeakness = 85,
    AnalyzeSpeed = 86,
    LeaderStats = 87,
    Thorns = 88,
    ThornsCrit = 89,
    DeathUnderEffectGainHealth = 90,
    ThornsRanged = 91,
    ThirstOnEffect = 92,
    OceanTravel = 93,
    OnDamageTypeStack = 94,
};

// How a property's value or secondary value is to be read.
enum class PassiveValueTag : int {
    None = 0,
    Integer = 2,
    Float = 3,
    DamageType = 4,
    ItemType = 5,
    ToolType = 7,
    Attribute = 8,
    EffectKind = 9,
    ProductionAction = 10,
    Text = 11,
    EntityName = 12,
    TextName = 14,
};

// Exact names; any other text gives None.
PassivePropertyKind passivePropertyKindFromName(std::string_view name);

struct PassiveProperty
{
    PassivePropertyKind kind = PassivePropertyKind::None;
    // Integer kinds in the first slot, float kinds as its bit pattern.
    EffectValue value;
    // The name of the name-valued kinds.
    std::string text;
    PassiveValueTag valueTag = PassiveValueTag::None;
    EffectValue secondaryValue;
    PassiveValueTag secondaryTag = PassiveValueTag::None;

    bool operator==(const PassiveProperty&) const = default;
};

struct Passive
{
    std::string id;
    std::string name;
    // Icon cell in the passives tile sheet.
    int image = 0;
    // When not empty the passive counts only with one of these weapon types.
    std::set<int> restrictWeaponTypes;
    bool restrictShield = false;
    // Counts only for entities with a Party, and is handed on to party members.
    bool onlyParty = false;
    // When not empty the passive counts only for entities whose Tags hold one of these.
    std::vector<std::string> restrictTags;
    std::vector<PassiveProperty> properties;

    bool hasProperty(PassivePropertyKind kind) const
    {
        for (const PassiveProperty& property : properties) {
            if (property.kind == kind)
                return true;
        }
        return false;
    }

    bool operator==(const Passive&) const = default;
};

// One element of "passives.json". Throws DataReadError.
Passive readPassive(const nlohmann::json& object);
// One element of a passive's "effects".
PassiveProperty readPassiveProperty(const nlohmann::json& object);

// Whether a text of `a` occurs in `b`.
bool sharesTag(const std::vector<std::string>& a, const std::vector<std::string>& b);
