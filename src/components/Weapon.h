/*
 * Holds a weapon's values and its list of damage ranges, which serialize and deserialize carry to
 * and from text.
 */
#pragma once
// What an item does when it is wielded.

#include <string>
#include <vector>

#include "components/Component.h"

// One damage range with its type; a weapon can hold several.
struct WeaponDamage
{
    int minimum = 0;
    int maximum = 0;
    int damageType = 0;

    bool operator==(const WeaponDamage&) const = default;
};

struct Weapon : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Weapon&) const = default;

    int weaponType = 9;
    int range = 0;
    float attackSpeed = 0.0f;
    float criticalHit = 0.0f;
    int hitBonus = 0;
    int parryBonus = 0;
    int hands = 1;
    std::string attackAnimation;
    bool fragile = false;
    // Starts with one all-zero entry. deserialize clears it, so a weapon read with a damage count
    // of 0 ends up with an empty list.
    std::vector<WeaponDamage> damage{WeaponDamage{}};
};

template <> struct Kelvane::ComponentTypeId<Weapon> : ComponentTypeIdOf<ComponentType::Weapon>
{
};
