#pragma once
// The player founds a settlement of their own on a free region of the world map, or gives up one of
// theirs that no family lives in. Both change the faction registry and the region's record together,
// under their exclusive locks in the world's lock order, so no history task sees one without the
// other.

#include <string>

class WorldRegions;

// The picture of the player's first settlement level: the culture's level-1 picture, else its first.
// Throws std::out_of_range when the culture has none.
int playerSettlementPicture();

// The new settlement's id; 0, with nothing changed, when the region is outside the world or has a
// settlement already, or the name is not acceptable (isAcceptableSettlementName).
int foundPlayerSettlement(WorldRegions& regions, int regionIndex, const std::string& name, unsigned founder);

// True when the region's settlement was the player's, had no families and is gone, the region cleared
// of it; false, with nothing changed, otherwise.
bool abandonPlayerSettlement(WorldRegions& regions, int regionIndex);
