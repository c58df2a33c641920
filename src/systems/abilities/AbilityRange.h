#pragma once
// How far an ability reaches for its user, with the weapon it is used with and its amplifiers.

struct Ability;
class Manager;

// At least 1. An ability of reach -1 takes the weapon's (1 without a weapon); `weapon` is 0 or an
// entity that holds a Weapon.
int getAbilityRange(Manager& manager, const Ability& ability, int weapon);
