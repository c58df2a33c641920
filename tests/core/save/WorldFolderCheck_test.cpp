#include "core/save/WorldFolderCheck.h"

#include <string>
#include <vector>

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

} // namespace
