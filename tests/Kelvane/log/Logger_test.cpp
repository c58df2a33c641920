/*
 * Checks that a logger's name leads back to one shared logger whose buffered text reaches its file
 * on flushAllLoggers, and that escaping keeps a text on one line.
 */
#include "Kelvane/log/Logger.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"

TEST(Logger, SameNameGivesTheSameLoggerAndFlushAllWritesIt)
{
    TempWorkFolder folder;
    // The program-wide registry outlives this test; a fresh name makes its file here.
    const std::string name = folder.root().filename().string() + ".log";
    auto logger = Kelvane::getLogger(name);
    logger->info("buffered line");
    Kelvane::flushAllLoggers();

    EXPECT_EQ(Kelvane::getLogger(name), logger);
    EXPECT_NE(readTestFile("logs/" + name).find("[info] buffered line\r\n"), std::string::npos);
}

TEST(Logger, ControlCharactersInATextCannotBreakALine)
{
    // The backslash itself is doubled, so a typed \n stays distinct from an escaped line feed. The
    // nul case passes its length of 5 because a plain literal would end at the nul. Bytes of UTF-8
    // letters pass unchanged.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Brannock", "Brannock"},
        {"two\nlines", "two\\nlines"},
        {"back\rspace\tand tab", "back\\rspace\\tand tab"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"a\\n stays", "a\\\\n stays"},
        {"del\x7f", "del\\x7f"},
        {"Ærø", "Ærø"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(Kelvane::escapeControlCharacters(text), escaped) << text;
}
