/*
 * Checks how a building map gets its file name and its path inside a mod. The name is made from
 * the map's own texts with separators removed, and the path is refused with nullopt when the mod
 * or file part could lead out of the folder.
 */
#include <gtest/gtest.h>

#include "data/locations/BuildingMap.h"
#include "data/locations/BuildingMapFile.h"

namespace {

TEST(BuildingMapFile, FileNamesFollowTheKind)
{
    struct Case
    {
        const char* key;
        const char* name;
        const char* third;
        const char* file;
    };
    // A numeric key is joined with name and third; another key leaves the name out, so "house"
    // gives "house_c". Spaces turn into underscores, while slashes, backslashes and leading dots
    // disappear.
    const Case cases[] = {
        {"12", "a b", "c", "12_a_b_c"},
        {"house", "Big house", "c", "house_c"},
        {"../../etc", "x", "passwd", "etc_passwd"},
        {"7", "..\\evil/name", "t", "7_evilname_t"},
    };
    for (const Case& c : cases) {
        BuildingMap map;
        map.key = c.key;
        map.name = c.name;
        map.third = c.third;
        EXPECT_EQ(buildingMapFileName(map), c.file) << c.key;
    }
}

TEST(BuildingMapFile, PathsStayInsideTheModsBuildingMaps)
{
    EXPECT_EQ(buildingMapPath("data/mods", "core_2", "house_c"),
              "data/mods/core_2/building_maps/house_c.smap");
    const std::pair<const char*, const char*> refused[] = {
        {"../other", "house"}, {"core_2", "../house"},   {"core_2", "a/b"},
        {"/abs", "house"},     {"..", "house"},          {"core_2", ""},
        {"", "house"},         {"core_2/../x", "house"}, {"core_2", "a\\b"},
    };
    for (auto [mod, file] : refused)
        EXPECT_EQ(buildingMapPath("data/mods", mod, file), std::nullopt) << mod << " " << file;
}

} // namespace
