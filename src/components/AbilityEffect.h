#pragma once
// One effect of an ability, amplifier or stacker: its kind and an 8-byte value. The numbers are those
// of the data files' effect names and are stored in saves through the abilities that carry them, so
// they never change. Kind 18 has no name; 0 is no effect.

#include <bit>
#include <cstdint>
#include <string>

enum class EffectKind : std::int32_t {
    None = 0,
    LightSource = 1,
    BleedPerDamage,
    FullVision,
    Heal,
    Summon,
    Fear,
    MovementSpeed,
    Sense,
    DamageWeapon,
    Damage,
    DamageType,
    DamageBonus,
    Resistance,
    Immobilize,
    AoeRange,
    AoeShape,
    AoeBreak,
    BreakArmor = 19,
    SummonOnMove,
    Charge,
    Disadvantage,
    Knockback,
    Lunge,
    Rollback,
    Pierce,
    PoisonEffect,
    Chain,
    Hide,
    Disarm,
    TradePlaces,
    Regeneration,
    HitSelf,
    DamageReduce,
    DamageReducePercent,
    Burn,
    DamageAsLife,
    Corrupt,
    Stun,
    PowerUp,
    Challenge,
    Deflection,
    Cage,
    Neutralize,
    HideHealth,
    Bleed,
    RevengeCounter,
    Strength,
    Endurance,
    Dexterity,
    Intelligence,
    Willpower,
    HitChance,
    ParryChance,
    Stamina,
    Silence,
    SummonWeather,
    SummonCount,
    Sight,
    ConstructItemCost,
    AllyCommand,
    ResetCooldownOnKill,
    ConsumeTickDamage,
    DamageBonusPercent,
    IncreaseEffect,
    Vulnerable,
    KnockbackDamagePercent,
    BurnStamina,
    HealthForStamina,
    Thorns,
    MagicDeflection,
    PullTarget,
    ResistancePercent,
    RepeatAbilitySecondWeapon,
    DamageOnMissingHealth,
    AttackSpeed,
    DamageOnMissingStamina,
    IncreaseTargetCooldown,
    ClearCooldowns,
    MagicPowerDamage,
    WeaponDamageToMagic,
    MagicPowerPerEntity,
    AlwaysHit,
    CriticalHitChance,
    AbilityCanCrit,
    MagicToWeaponDamage,
    DistanceDamage,
    SkillLevelDamage,
    RemoveOnNextAbility,
    MoveToSide,
    AbilityDamageMultiplier,
    IgnoreParty,
    CopyToParty,
    ReduceRandomCooldown,
    DmgOnCooldown,
    DmgPerCompanion,
    DamageFromThorns,
    CastHeals,
    Aura,
    Stacker,
    Frostbite,
    EffectPerStack,
    TurnDamageToStacks,
    StackerToDot,
    StackerCount,
};

static_assert(static_cast<int>(EffectKind::Burn) == 36 && static_cast<int>(EffectKind::Neutralize) == 44);
static_assert(static_cast<int>(EffectKind::Sight) == 59 &&
              static_cast<int>(EffectKind::ResistancePercent) == 73);
static_assert(static_cast<int>(EffectKind::Stacker) == 100 &&
              static_cast<int>(EffectKind::StackerCount) == 105);

inline constexpr int kHighestEffectKind = 105;

// Two 32-bit slots. Each kind uses them one way: an integer or a float's bit pattern in the first,
// or a pair (low in the first, high in the second). Unused slots hold 0.
struct EffectValue
{
    std::int32_t first = 0;
    std::int32_t second = 0;

    static constexpr EffectValue ofInt(std::int32_t value) { return {value, 0}; }
    static constexpr EffectValue ofFloat(float value) { return {std::bit_cast<std::int32_t>(value), 0}; }
    static constexpr EffectValue ofPair(std::int32_t low, std::int32_t high) { return {low, high}; }
    static constexpr EffectValue ofKind(EffectKind kind) { return {static_cast<std::int32_t>(kind), 0}; }

    constexpr std::int32_t asInt() const { return first; }
    constexpr float asFloat() const { return std::bit_cast<float>(first); }
    constexpr EffectKind asKind() const { return static_cast<EffectKind>(first); }

    bool operator==(const EffectValue&) const = default;
};

struct AbilityEffect
{
    EffectKind kind = EffectKind::None;
    EffectValue value;

    bool operator==(const AbilityEffect&) const = default;
};

// An effect whose value names something: an entity definition, a weather, a stacker, a tag or an aura.
struct NamedAbilityEffect
{
    EffectKind kind = EffectKind::None;
    std::string name;

    bool operator==(const NamedAbilityEffect&) const = default;
};
