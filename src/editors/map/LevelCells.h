#pragma once
// The map editor keeps a building map's levels as definition ids and shows the current one as a level
// map of live layers; these routines turn one form into the other and keep the map's used rectangle.

#include <string>
#include <string_view>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "data/locations/BuildingMap.h"

namespace Kelvane {
class Manager;
}
class LocalMap;
class LayerStack;
struct TileLayer;

// The side of every level the editor edits; maps of another size are not opened for editing.
inline constexpr int kEditorMapSide = 64;
// The longest map name the editor keeps.
inline constexpr std::size_t kMapNameLimit = 48;

// One layer per id, in order: a live entity where the definition needs one, else the plain tile layer.
// Every layer is marked seen, so the editor's drawing shows it.
std::vector<TileLayer> buildLayersFromIds(Kelvane::Manager& manager, const MapTemplate::Cell& ids,
                                          const Kelvane::GridPosition& position);
MapTemplate::Cell layerIds(const LayerStack& stack);
// Replaces the tile's stack with layers made from the ids.
void setTileIds(Kelvane::Manager& manager, LocalMap& level, int x, int y, const MapTemplate::Cell& ids);

// The level map shows level z of the map; empty when the map has no such level.
void fillLevelMap(Kelvane::Manager& manager, const BuildingMap& map, LocalMap& target, int z);
// Every stored level in its full width × height form.
void expandLevels(BuildingMap& map);
// Every level cut down to the used rectangle, as the registry and the files keep them.
void cropBuildingMap(BuildingMap& map);
// Writes the level map into level z and recomputes the used rectangle over every level.
void syncLevel(BuildingMap& map, const LocalMap& level, int z);

// The file form cannot hold these in a name or an id.
bool isStorableMapText(std::string_view text);
// What a typed map name keeps: at most kMapNameLimit characters, none the file form cannot hold.
std::string cleanMapName(std::string_view typed);
