/*
 * Checks that readVersionText trims the ends of a file's text and sets it between "2." and
 * "-full", and that a missing file counts as an empty one.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Kelvane/app/VersionText.h"
#include "Kelvane/io/TempWorkFolder.h"

TEST(VersionText, WrapsTheTrimmedFileText)
{
    struct Case
    {
        const char* contents;
        const char* expected;
    };
    const Case cases[] = {
        {"17\n", "2.17-full"},   {"  17 \t\n\n", "2.17-full"},
        {"17\r\n", "2.17-full"}, {"17\n18\n", "2.17\n18-full"}, // only the ends are trimmed
        {"", "2.-full"},
    };
    TempWorkFolder folder;
    for (const Case& c : cases) {
        writeTestFile("version.txt", c.contents);
        EXPECT_EQ(Kelvane::readVersionText("version.txt"), c.expected) << c.contents;
    }
}

TEST(VersionText, ReadsAReadOnlyFileAndToleratesAMissingOne)
{
    TempWorkFolder folder;
    EXPECT_EQ(Kelvane::readVersionText("version.txt"), "2.-full");

    writeTestFile("version.txt", "23\n");
    // No write bit is left, so a reader that also asked for write access would be refused, except
    // when run as root.
    std::filesystem::permissions("version.txt", std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
    EXPECT_EQ(Kelvane::readVersionText("version.txt"), "2.23-full");
}
