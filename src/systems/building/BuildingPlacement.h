#pragma once
// Placing a chosen building: paying for it, then laying terrain at once or setting up a construction
// site the player works on. Whatever can refuse is asked before anything is paid.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "Kelvane/util/GridPosition.h"
#include "systems/building/BuildingPayment.h"

class Manager;

enum class PlacementResult { NoLevel, UnknownBuilding, PaymentRefused, LaidTerrain, Constructed };

struct PlacementOrder
{
    int player = 0;
    std::string definitionId;
    Kelvane::GridPosition position = Kelvane::noPosition;
    int settlementId = 0;
};

// The construction entity with its InProgress and layer, the companion set-up of a creature building,
// and the player's experience. 0 when the definition makes no entity.
int createConstruction(Manager& manager, int player, const std::string& definitionId,
                       const Kelvane::GridPosition& position);

// `constructed` receives the new construction (0 for terrain or a refusal).
PlacementResult placeBuilding(Manager& manager, const PlacementOrder& order, BuildingChoices& choices,
                              FactionRegistry& factions, const std::map<std::string, int>& valueTable,
                              int& constructed);
