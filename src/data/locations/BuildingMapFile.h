#pragma once
// Where the building-map editor writes a map. The map's texts and the mod's name come from mod data
// and editor input, so the path is built so that it can never leave the mod's "building_maps" folder.

#include <optional>
#include <string>

struct BuildingMap;

// key_name_third when the key is all digits, else key_third; blanks become "_" and the characters
// that are special in paths and in our text forms are dropped.
std::string buildingMapFileName(const BuildingMap& map);

// "<modsFolder>/<mod>/building_maps/<fileName>.smap"; nothing when the mod or file name would reach
// outside that folder or is empty.
std::optional<std::string> buildingMapPath(const std::string& modsFolder, const std::string& modName,
                                           const std::string& fileName);
