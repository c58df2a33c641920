#pragma once
// Ability operations that are no Manager member.

struct Ability;
class Manager;

// The caster's magic power, plus one for every layer named by a magic_power_per_entity effect on the
// tiles around it.
int abilityMagicPower(Manager& manager, int caster, const Ability& ability);
