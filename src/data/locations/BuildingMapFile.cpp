#include "data/locations/BuildingMapFile.h"

#include "Kelvane/io/SafePath.h"
#include "Kelvane/util/TextUtils.h"
#include "data/locations/BuildingMap.h"

namespace {

bool isOnePathPart(const std::string& name)
{
    return name.find_first_of("/\\") == std::string::npos;
}

} // namespace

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
