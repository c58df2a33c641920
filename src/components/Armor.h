/*
 * Plain data with no rules of its own: ten independent values that start at 0. A new field joins
 * the comparison by itself, but the constructor, serialize and deserialize each need it added by
 * hand.
 */
#pragma once
// The resistances an item gives its wearer.

#include "components/Component.h"

struct Armor : Component
{
    Armor() = default;
    Armor(int acid, int death, int electricity, int fire, int frost, int holy, int parry, int physical,
          int poison, int thorns);

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Armor&) const = default;

    int acid = 0;
    int death = 0;
    int electricity = 0;
    int fire = 0;
    int frost = 0;
    int holy = 0;
    int parry = 0;
    int physical = 0;
    int poison = 0;
    int thorns = 0;
};

template <> struct Kelvane::ComponentTypeId<Armor> : ComponentTypeIdOf<ComponentType::Armor>
{
};
