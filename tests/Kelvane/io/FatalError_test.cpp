/*
 * Checks that fatalError ends the process with code 2, prints its message and flushes loggers,
 * from the main thread or another. EXPECT_EXIT runs each statement in a child process, so the test
 * program survives.
 */
#include <thread>

#include <gtest/gtest.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/Logger.h"

TEST(FatalError, EndsWithCodeTwoAfterWritingToStandardError)
{
    TempWorkFolder folder;
    EXPECT_EXIT(Kelvane::fatalError("Unable to load sound data/boom.ogg"), testing::ExitedWithCode(2),
                "Unable to load sound data/boom.ogg");
}

TEST(FatalError, WorksFromAWorkerThread)
{
    TempWorkFolder folder;
    EXPECT_EXIT(
        {
            std::thread worker([] { Kelvane::fatalError("saving failed"); });
            worker.join();
        },
        testing::ExitedWithCode(2), "saving failed");
}

TEST(FatalError, FlushesEveryLogger)
{
    TempWorkFolder folder;
    const std::string name = folder.root().filename().string() + ".log";
    EXPECT_EXIT(
        {
            Kelvane::getLogger(name)->info("line still in the buffer");
            Kelvane::fatalError("stop");
        },
        testing::ExitedWithCode(2), "stop");
    // The child wrote this log and has ended, so the parent finds the line only if it reached the
    // disk before the exit.
    EXPECT_NE(readTestFile("logs/" + name).find("line still in the buffer"), std::string::npos);
}
