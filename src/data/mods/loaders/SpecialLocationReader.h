#pragma once
// The "special" places of "locations.json" (caverns, dungeons, clearings, hunting spots): how they
// are generated, what their scenarios place and spawn, and what they reward.

#include <string_view>

#include <nlohmann/json.hpp>

#include "data/locations/SpecialLocation.h"

class AssetRegistry;

// "cavern" 1, "simple_spawn" 2, "clearing" 3, "settlement" 4, "dungeon" 5; any other text 0.
int locationAlgorithmFromName(std::string_view name);

// A placement of building maps or of an area background. Throws DataReadError.
MapPlacement parseMapPlacement(const nlohmann::json& object);

// One element of "special". A location with a picture gets its copy of the locations tile sheet as
// soon as its picture is read. A building map id that no loaded mod holds is logged and kept.
// Throws DataReadError (std::out_of_range when the locations tile sheet is missing).
SpecialLocation readSpecialLocation(const nlohmann::json& object, AssetRegistry& assets);
