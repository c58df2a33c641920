#pragma once
// Totals of one effect kind over what is in force on an entity at a clock minute.

class Manager;

// The "parry_chance" values of the active effects and timed amplifiers lasting until at least `minute`,
// and of the stacked effects times their stacks; 0 without Effects.
int effectsParryBonus(Manager& manager, int entity, float minute);
