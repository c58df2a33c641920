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

struct BuildingMapWrite
{
    bool written = false;
    // Why nothing was written, for the log and the editor's message; empty when written.
    std::string reason;
};

// Writes the map's text form in one step (the old file stays whole until the new one is in place)
// under buildingMapFileName, and then removes the file of the map's previous stem when that file
// holds this map's key. A file of the same stem that holds another map is never written over.
// On success `map.fileName` becomes the new stem.
BuildingMapWrite writeBuildingMapFile(const std::string& modsFolder, const std::string& modName, BuildingMap& map);

struct BuildingMapRemoval
{
    bool removed = false;
    // The file removed, or the one that could not be.
    std::string path;
    // Why a file of this map is still there; empty when it went or there was none.
    std::string reason;
};

// Removes the file of the map's stem (its last written one, else buildingMapFileName) from the mod
// when that file holds this map's key; a file of another map, or none, is left alone.
BuildingMapRemoval removeBuildingMapFile(const std::string& modsFolder, const std::string& modName,
                                         const BuildingMap& map);
