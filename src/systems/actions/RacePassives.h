#pragma once
// The race passives that decide what an entity may eat and drink. Only an entity with Humanoid and a
// race id has a race here.

class Manager;

namespace RacePassive {
// Blood is drinkable and does no harm.
inline constexpr int DrinksBlood = 6;
inline constexpr int NeverDrinks = 9;
// Drinks nothing; eats only raw resources, fed by their value.
inline constexpr int EatsResources = 18;
// Eats and drinks nothing.
inline constexpr int RottingBody = 20;
} // namespace RacePassive

bool hasRacePassive(Manager& manager, int entity, int kind);
