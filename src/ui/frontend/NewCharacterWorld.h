#pragma once
// What the making of a character changes around it in the world: a special location near the start
// becomes known, the store counts the new character, and items that found no room lie at its feet.

#include <string>
#include <vector>

namespace Kelvane {
class SteamAchievements;
}
class Manager;
class WorldRegions;

// The first special location met in a shuffled square of side 17 around the region: an easy one that
// was not known becomes known; a known one stops the search.
void revealNearbySpecialLocation(WorldRegions& world, int regionIndex);
// The race's and the difficulty's store statistics.
void recordNewCharacterStats(const std::string& raceId, int difficulty, Kelvane::SteamAchievements& achievements);
// The items go onto the player's tile of the region it stands in.
void placeAtPlayersFeet(Manager& manager, int player, const std::vector<int>& items);
