#include "Kelvane/log/Logger.h"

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
