#pragma once
// Whether the building picked in the menu may stand on the tile the player points at, asked alike by
// the preview over the map and by the click that places it. Nothing here draws or changes the world.

#include <string>

#include "Kelvane/util/GridPosition.h"

class Manager;
struct BuildingChoices;
struct ResourceSlot;

// Where the player stands in the world, read under the world's locks.
struct PlayerRegionFacts
{
    int region = -1;
    int biome = -1;
    int settlementId = 0;
    // The region's settlement belongs to the player's faction.
    bool ownSettlement = false;
    int settlementLevel = 0;
    std::string settlementName;
    std::int64_t gold = 0;
};
PlayerRegionFacts playerRegionFacts(Manager& manager, int player);

struct PlacementCheck
{
    // Nothing is previewed: no building, slots not filled, no tile, too little gold ...
    bool shown = false;
    // Shown and the tile may take it.
    bool allowed = false;
    bool terrain = false;
    // How high the building will stand on the map: its preview is raised by as much.
    int height = 0;
    Kelvane::GridPosition at = Kelvane::noPosition;
    // Said to the player on a click (0 none): message id and the text that follows it.
    int refusal = 0;
    std::string refusalDetail;
    // Said at once, and the pick dropped: a creature building with the party full.
    bool partyFull = false;
};

struct PlacementAsk
{
    int player = 0;
    std::string building;
    Kelvane::GridPosition pointed = Kelvane::noPosition;
    bool slotsFilled = false;
    std::int64_t goldCost = 0;
    bool overMenu = false;
};

PlacementCheck checkPlacement(Manager& manager, const PlacementAsk& ask, const PlayerRegionFacts& facts);
