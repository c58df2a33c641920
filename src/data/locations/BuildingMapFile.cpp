/*
 * Names, writes and removes the file of a building map inside a mod's folder. Writing and removing
 * both start by testing the path with buildingMapPath and then compare the key at the front of an
 * existing file with the map's key, so that another map's file is kept. The map's fileName links
 * the calls: a write records the stem there, and later writes and removals use it to find the
 * earlier file.
 */
#include "data/locations/BuildingMapFile.h"

#include <fmt/format.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/SafePath.h"
#include "Kelvane/util/TextUtils.h"
#include "data/locations/BuildingMap.h"

namespace {

// Refuses both kinds of slash, so a name cannot add a folder level to the path it is joined into.
bool isOnePathPart(const std::string& name)
{
    return name.find_first_of("/\\") == std::string::npos;
}

// The key a ".smap" file starts with, or nothing when the file is missing or unreadable.
std::optional<std::string> keyInMapFile(const std::string& folder, const std::string& name)
{
    std::string text;
    if (!Kelvane::readConfinedFile(folder, name, text, std::size_t{16} << 20))
        return std::nullopt;
    // Without a bar find gives npos and the whole text is returned; an empty file gives an empty
    // key, which differs from nothing.
    return text.substr(0, text.find('|'));
}

} // namespace

// Key "12", name "Old Mill" and third "mill" give "12_Old_Mill_mill"; key "yard" gives
// "yard_mill". Different keys can end in the same stem once blanks are replaced, hence the owner
// check when writing.
std::string buildingMapFileName(const BuildingMap& map)
{
    std::string name =
        Kelvane::isDigits(map.key) ? map.key + "_" + map.name + "_" + map.third : map.key + "_" + map.third;
    Kelvane::toFileName(name);
    return name;
}

std::optional<std::string> buildingMapPath(const std::string& modsFolder, const std::string& modName,
                                           const std::string& fileName)
{
    if (fileName.empty() || !isOnePathPart(modName) || !isOnePathPart(fileName))
        return std::nullopt;
    auto modFolder = Kelvane::confinedPath(modsFolder, modName);
    if (!modFolder)
        return std::nullopt;
    return Kelvane::confinedPath(*modFolder + "/building_maps", fileName + ".smap");
}

BuildingMapWrite writeBuildingMapFile(const std::string& modsFolder, const std::string& modName, BuildingMap& map)
{
    const std::string stem = buildingMapFileName(map);
    if (!buildingMapPath(modsFolder, modName, stem))
        return {false, fmt::format("\"{}\" cannot be a building map file of mod \"{}\"", stem, modName)};
    const std::string folder = modsFolder + "/" + modName + "/building_maps";
    if (Kelvane::ConfinedResult made = Kelvane::makeConfinedFolder(modsFolder, modName + "/building_maps"); !made)
        return {false, made.reason};
    const std::string name = stem + ".smap";
    // A missing or unreadable file has no owner and passes here; the next test deals with one that
    // exists.
    if (std::optional<std::string> owner = keyInMapFile(folder, name); owner && *owner != map.key)
        return {false, fmt::format("{}/{} holds the building map \"{}\"", folder, name, *owner)};
    // A file of that name that is not this map's own (cut short, or one the loader skipped) is a modder's work.
    if (map.fileName != stem && Kelvane::fileExists(folder + "/" + name))
        return {false, fmt::format("{}/{} is there already and the game could not load it, so it is left as it is",
                                   folder, name)};
    if (Kelvane::ConfinedResult wrote = Kelvane::writeConfinedFile(folder, name, map.serialize()); !wrote)
        return {false, wrote.reason};
    // The old stem is saved before it is overwritten. The old file goes only after the new one is
    // written, so a failed write leaves it in place.
    const std::string previous = map.fileName;
    map.fileName = stem;
    // An unchanged stem must be excluded, or the file just written would be removed. The outcome
    // of the removal does not affect the result.
    if (!previous.empty() && previous != stem && buildingMapPath(modsFolder, modName, previous)) {
        const std::string old = previous + ".smap";
        if (std::optional<std::string> owner = keyInMapFile(folder, old); owner && *owner == map.key)
            Kelvane::removeConfinedFile(folder, old);
    }
    return {true, {}};
}

BuildingMapRemoval removeBuildingMapFile(const std::string& modsFolder, const std::string& modName,
                                         const BuildingMap& map)
{
    // The recorded stem comes first, because the map's texts may have changed since the last write
    // and would lead to another name.
    const std::string stem = map.fileName.empty() ? buildingMapFileName(map) : map.fileName;
    // An empty key is refused since it would match the empty key read from an empty file.
    if (map.key.empty() || !buildingMapPath(modsFolder, modName, stem))
        return {};
    const std::string folder = modsFolder + "/" + modName + "/building_maps";
    const std::string name = stem + ".smap";
    if (keyInMapFile(folder, name) != std::optional<std::string>(map.key))
        return {};
    const std::string path = folder + "/" + name;
    if (Kelvane::ConfinedResult removed = Kelvane::removeConfinedFile(folder, name); !removed)
        return {false, path, removed.reason};
    return {true, path, {}};
}
