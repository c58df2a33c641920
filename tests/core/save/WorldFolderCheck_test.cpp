#include "core/save/WorldFolderCheck.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The blocks' ids are found past their component lines, also where a line holds "ENTITY:" among other
// text, and a level's tiles are passed over even when they read like blocks.
TEST(EntityBlockIds, OnlyTheHeadersOfWholeBlockLinesNameIds)
{
    struct Case
    {
        std::string text;
        std::vector<int> ids;
    };
    const std::vector<Case> cases{
        {"ENTITY:\n7;bandit\nSET:\nc1;1|2\nc2;x\nENTITY:\n8;dagger\nSET:\nc3;\n", {7, 8}},
        {"ENTITY:\r\n7;a\r\nSET:\r\nc1;ENTITY:\r\nENTITY:\r\n9;b\r\nSET:\r\n", {7, 9}},
        {"ENTITY:\n1;a\nSET:\nxENTITY:\n2;b\nENTITY:x\n3;c\n ENTITY:\n4;d\nENTITY:\n5;e\nSET:\n", {1, 5}},
        // Two header lines before "SET:", a block that never reaches it, and one at the very end.
        {"ENTITY:\n1;a\n2;b\nSET:\nc1;\nENTITY:\n3;c\nENTITY:\n4;d", {1, 2, 3, 4}},
        {"ENTITY:\n1;a\nSET:\nENTITY:\r", {1}},
        {"ENTITY:\n1;a\nSET:\nENTITY:\r\r\n2;b\n", {1}},
        {"NAME:\nlevel\nMAP:\nENTITY:\n5;x\nBREAK\nENTITY:\n6;y\nSET:\n", {6}},
        {"ENTITY:\nx;a\n0;b\n3\nSET:\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entityBlockIds(c.text), c.ids) << c.text;
}

// Each pair of files that share ids is named once, by the later file in name order, with the smallest
// id they share and how often a block of the later file claims one of the earlier's; ids met twice in
// one file, or first under a file the pair does not hold, do not count. Ids close together and ids far
// apart (a damaged or crafted file) are found alike.
TEST(WorldFolderCheck, FilesThatShareIdsAreNamedOncePerPair)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("id_clash_" + std::to_string(::getpid()));
    for (const int spread : {1, 9'000'000}) {
        SCOPED_TRACE(spread);
        fs::remove_all(folder);
        fs::create_directories(folder / "regions");
        auto blocks = [spread](std::vector<int> ids) {
            std::string text;
            for (int id : ids)
                text += "ENTITY:\n" + std::to_string(id * spread) + ";wolf\nSET:\nc1;1\n";
            return text;
        };
        const std::vector<std::pair<std::string, std::vector<int>>> files{
            {"actors.sav", {9, 5, 7}},
            {"player.sav", {9, 7, 9, 12}},
            {"factions_items.sav", {11, 11, 12}},
            {"regions/region_1.sav", {7, 3, 5, 12}},
        };
        for (const auto& [name, ids] : files)
            std::ofstream(folder / name, std::ios::binary) << blocks(ids);
        const std::vector<WorldFileDamage> damage = checkWorldFolder(folder.string());

        auto shared = [spread](int id, const char* file, int count) {
            return "entity " + std::to_string(id * spread) + " is also in " + file + " (" + std::to_string(count) +
                   " ids the two files share)";
        };
        const std::vector<std::pair<std::string, std::string>> expected{
            {"player.sav", shared(7, "actors.sav", 3)},
            {"player.sav", shared(12, "factions_items.sav", 1)},
            {"regions/region_1.sav", shared(5, "actors.sav", 2)},
            {"regions/region_1.sav", shared(12, "factions_items.sav", 1)},
        };
        ASSERT_EQ(damage.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(damage[i].file, expected[i].first) << i;
            EXPECT_EQ(damage[i].reason, expected[i].second) << i;
        }
    }
    fs::remove_all(folder);
}

} // namespace
