/*
 * Checks how LoggerRegistry hands out spdlog loggers by name, with their files under logs/ in a
 * fresh working folder. get() selects the current logger and returns it, or switches logging off
 * when its flag is false, while peek() returns a size-limited log and leaves the selection alone.
 * A name that cannot have its file falls back to the errors log, and that one to standard error.
 * The tests at the end cover size caps, files of earlier runs and the folding of repeated lines.
 */
#include "Kelvane/log/LoggerRegistry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "Kelvane/io/TempWorkFolder.h"

namespace fs = std::filesystem;
using Kelvane::LoggerRegistry;

namespace {

class LoggerRegistryTest : public ::testing::Test
{
  protected:
    // Switching logging off lowers spdlog's global level; later tests expect the normal level.
    void TearDown() override { spdlog::set_level(spdlog::level::debug); }

    // Declared before the registry, so the registry is destroyed while the folder with its files
    // still exists.
    TempWorkFolder folder;
    LoggerRegistry registry;
};

// "[14:03:59] "
bool isTimeStamp(const std::string& text)
{
    // A 'd' stands for one digit and any other character for itself; whether the hour or minute is
    // in range is not checked.
    const std::string shape = "[dd:dd:dd] ";
    if (text.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i])
            return false;
    return true;
}

} // namespace

TEST_F(LoggerRegistryTest, FirstRequestMakesNullConsoleAndErrorsLoggers)
{
    auto errors = registry.get("errors.log", true);

    EXPECT_EQ(errors->name(), "logs/errors.log");
    // The null, console and errors loggers are made together at the first request, so asking for
    // "console" below adds none.
    EXPECT_EQ(registry.count(), 3u);
    ASSERT_TRUE(fs::exists("logs/errors.log"));
    EXPECT_EQ(fs::file_size("logs/errors.log"), 0u);
    EXPECT_EQ(registry.get("console", true)->name(), "console");
    EXPECT_EQ(registry.count(), 3u);
}

TEST_F(LoggerRegistryTest, EmptyNameAfterFirstInitialisationIsNullLogger)
{
    auto logger = registry.get("", true);
    logger->error("vanishes");
    registry.flushAll();

    // Nothing was selected before, so the empty name gives the logger that discards its lines.
    EXPECT_EQ(logger->name(), "null_logger");
    EXPECT_EQ(registry.count(), 3u);
    EXPECT_EQ(readTestFile("logs/errors.log"), "");
}

TEST_F(LoggerRegistryTest, EmptyNameKeepsTheLastSelection)
{
    registry.get("settlements.log", true);
    EXPECT_EQ(registry.get("", true)->name(), "logs/settlements.log");
}

TEST_F(LoggerRegistryTest, LinesCarryTimeLevelAndCrlf)
{
    auto logger = registry.get("errors.log", true);
    logger->warn("low on {}", "food");
    logger->error("disk {}", 7);
    registry.flushAll();

    std::string text = readTestFile("logs/errors.log");
    std::vector<std::string> messages;
    // Cuts the text at each "\r\n" and fails if the rest has no such end. The first 11 characters
    // of a line are the time stamp, and the 2 added at the end step over the line end.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << text;
        std::string line = text.substr(start, end - start);
        ASSERT_GT(line.size(), 11u);
        EXPECT_TRUE(isTimeStamp(line.substr(0, 11))) << line;
        messages.push_back(line.substr(11));
        start = end + 2;
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"[warning] low on food", "[error] disk 7"}));
}

TEST_F(LoggerRegistryTest, WarningsReachTheFileWithoutFlush)
{
    registry.get("mapgen.txt", true)->warn("river failed");
    // Read while the logger is still open and with no flushAll(), so the warning itself must have
    // caused the write.
    EXPECT_NE(readTestFile("logs/mapgen.txt").find("river failed"), std::string::npos);
}

TEST_F(LoggerRegistryTest, FlushAllWritesBufferedLines)
{
    // Below warning level a line may stay in the buffer, so this one needs flushAll() before the
    // file is read.
    registry.get("mapgen.txt", true)->info("step one");
    registry.flushAll();
    EXPECT_NE(readTestFile("logs/mapgen.txt").find("[info] step one"), std::string::npos);
}

TEST_F(LoggerRegistryTest, EachNameHasItsOwnTruncatedFile)
{
    writeTestFile("logs/settlements.log", "line of an earlier run\n");

    auto first = registry.get("settlements.log", true);
    auto nested = registry.get("settlements/12/settlements_12.log", true);

    EXPECT_EQ(fs::file_size("logs/settlements.log"), 0u);
    EXPECT_TRUE(fs::is_regular_file("logs/settlements/12/settlements_12.log"));
    EXPECT_NE(first, nested);
    EXPECT_EQ(registry.get("settlements.log", true), first);
    // Three built-in loggers and the two named ones.
    EXPECT_EQ(registry.count(), 5u);
}

TEST_F(LoggerRegistryTest, NamesLeavingTheLogFolderGoToErrorsLog)
{
    // The second name climbs out by way of a subfolder, and "." is the log folder itself.
    for (const std::string name : {"../escape.log", "a/../../escape.log", "/tmp/kelvane_absolute.log", "."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(registry.get(name, true)->name(), "logs/errors.log");
    }
    registry.flushAll();

    EXPECT_FALSE(fs::exists("escape.log"));
    EXPECT_FALSE(fs::exists("/tmp/kelvane_absolute.log"));
    // Refused names take no place in the registry.
    EXPECT_EQ(registry.count(), 3u);
    EXPECT_NE(
        readTestFile("logs/errors.log").find("[error] Unable to open log file logs/../escape.log, error: "),
        std::string::npos);
}

TEST_F(LoggerRegistryTest, UnopenableFileFallsBackToErrorsLog)
{
    // With a file of that name in the way, the folder for deaths.log cannot be created.
    writeTestFile("logs/blocked", "a file where a folder should be");

    auto logger = registry.get("blocked/deaths.log", true);
    logger->error("caller line");

    EXPECT_EQ(logger->name(), "logs/errors.log");
    EXPECT_EQ(registry.count(), 3u);
    std::string text = readTestFile("logs/errors.log");
    EXPECT_NE(text.find("[error] Unable to open log file logs/blocked/deaths.log, error: "),
              std::string::npos);
    EXPECT_NE(text.find("caller line"), std::string::npos);
}

TEST_F(LoggerRegistryTest, UnopenableErrorsLogFallsBackToStandardError)
{
    // A folder in the place of the errors file makes it impossible to open.
    fs::create_directories("logs/errors.log");

    // The capture begins before the request, because the failure is reported during get().
    testing::internal::CaptureStderr();
    auto logger = registry.get("errors.log", true);
    logger->error("still reported");
    std::string captured = testing::internal::GetCapturedStderr();

    EXPECT_EQ(logger->name(), "errors_stderr");
    EXPECT_EQ(registry.get("other.log", false), logger);
    EXPECT_NE(captured.find("Unable to open log file logs/errors.log"), std::string::npos);
    EXPECT_NE(captured.find("still reported"), std::string::npos);
}

TEST_F(LoggerRegistryTest, SwitchingOffAlwaysSelectsErrorsLog)
{
    struct Case
    {
        const char* before; // request made before logging is switched off; nullptr for none
        std::size_t loggersAfter;
    };
    // With no earlier request only the errors logger is made, which gives 1. Any earlier request
    // has already made the three built-in ones, and "history.log" adds its own, which gives 4.
    for (const Case& c : {Case{nullptr, 1}, Case{"", 3}, Case{"console", 3}, Case{"history.log", 4}}) {
        SCOPED_TRACE(c.before ? c.before : "(no request)");
        LoggerRegistry fresh;
        // The log folder of the case before is removed, so the check for settlements.log concerns
        // this case alone.
        fs::remove_all("logs");
        if (c.before)
            fresh.get(c.before, true);

        auto logger = fresh.get("settlements.log", false);

        EXPECT_EQ(logger->name(), "logs/errors.log");
        // Once logging is off, a later request with true does not switch it on again.
        EXPECT_EQ(fresh.get("settlements.log", true), logger);
        EXPECT_EQ(fresh.get("", true), logger);
        EXPECT_FALSE(fs::exists("logs/settlements.log"));
        EXPECT_EQ(fresh.count(), c.loggersAfter);
        // TearDown runs only after the last case, so the level is put back here for the next one.
        spdlog::set_level(spdlog::level::debug);
    }
}

TEST_F(LoggerRegistryTest, SwitchedOffDropsLinesBelowWarning)
{
    auto logger = registry.get("", false);
    logger->info("dropped line");
    logger->warn("kept line");
    // Still the errors logger, and still without lines below warning level.
    registry.get("later.log", true)->info("also dropped");
    registry.flushAll();

    std::string text = readTestFile("logs/errors.log");
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_NE(text.find("[warning] kept line"), std::string::npos);
    EXPECT_EQ(registry.count(), 1u);
}

TEST_F(LoggerRegistryTest, AtMost499LoggersThenEverythingGoesToErrorsLog)
{
    // The first request also makes the three built-in loggers, so 496 names lead to 3 + 496 = 499,
    // the limit.
    for (int i = 0; i < 496; ++i)
        ASSERT_EQ(registry.get("name_" + std::to_string(i) + ".log", true)->name(),
                  "logs/name_" + std::to_string(i) + ".log");
    ASSERT_EQ(registry.count(), LoggerRegistry::maxLoggers);

    EXPECT_EQ(registry.get("one_too_many.log", true)->name(), "logs/errors.log");
    // At the limit even a name that already has its logger, and the console, are answered with the
    // errors log.
    EXPECT_EQ(registry.get("name_3.log", true)->name(), "logs/errors.log");
    EXPECT_EQ(registry.get("console", true)->name(), "logs/errors.log");
    EXPECT_FALSE(fs::exists("logs/one_too_many.log"));
    EXPECT_EQ(registry.count(), LoggerRegistry::maxLoggers);
}

TEST_F(LoggerRegistryTest, RequestsFromSeveralThreadsShareOneLoggerPerName)
{
    constexpr int threadCount = 4;
    constexpr int nameCount = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([this, t] {
            for (int round = 0; round < 50; ++round) {
                std::string name = "worker_" + std::to_string(round % nameCount) + ".log";
                // The returned logger is used directly, since another thread can change the
                // current one at any moment. Thread and round make every message different, so the
                // folding of repeated lines cannot alter the count below.
                registry.get(name, true)->warn("thread {} round {}", t, round);
                registry.get("errors.log", true)->warn("thread {} round {}", t, round);
            }
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(registry.count(), 3u + nameCount);
    for (int n = 0; n < nameCount; ++n) {
        std::string text = readTestFile("logs/worker_" + std::to_string(n) + ".log");
        // Each thread's 50 rounds go through 10 names, which is 5 lines per name; four threads
        // make 20 lines in each file.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), threadCount * 5);
    }
}

TEST_F(LoggerRegistryTest, ANamedLoggerLeavesTheCurrentOneAndRollsOverAtItsSize)
{
    registry.get("mapgen.txt", true);
    auto history = registry.peek("history.log", 400);
    EXPECT_EQ(history->name(), "logs/history.log");
    EXPECT_EQ(registry.get("", true)->name(), "logs/mapgen.txt") << "the current logger stays";
    EXPECT_EQ(registry.peek("history.log", 400), history);

    for (int i = 0; i < 40; ++i)
        history->warn("line {} of the history", i);
    registry.flushAll();
    // Taken from the default caps, so the test follows a change of that default. Old files carry
    // their number before the extension.
    const std::size_t kept = Kelvane::LogFileCaps{}.rollingOldFiles;
    ASSERT_TRUE(fs::exists("logs/history." + std::to_string(kept) + ".log")) << "the full files were kept";
    EXPECT_FALSE(fs::exists("logs/history." + std::to_string(kept + 1) + ".log"));
    EXPECT_LE(fs::file_size("logs/history.log"), 400u);
    EXPECT_NE(readTestFile("logs/history.log").find("line 39 of the history"), std::string::npos);

    // For get() an empty name means the current logger, here mapgen.txt; for peek() it means the
    // errors log.
    auto errors = registry.peek("", 0);
    EXPECT_EQ(errors->name(), "logs/errors.log") << "no name: the errors";
}

// A rolling log's warnings wait in memory; an error takes them to the disk with it, in their order.
TEST_F(LoggerRegistryTest, ARollingLogReachesTheDiskAtAnErrorWithEveryLineBeforeIt)
{
    // One mebibyte, far more than the test writes, so no roll-over can disturb the order of the
    // lines.
    auto history = registry.peek("history.log", 1u << 20);
    history->info("an ordinary day");
    history->warn("a family without wealth");
    EXPECT_EQ(fs::file_size("logs/history.log"), 0u) << "no write per warning";

    history->error("a fault");
    const std::string text = readTestFile("logs/history.log");
    const std::size_t day = text.find("an ordinary day");
    const std::size_t family = text.find("a family without wealth");
    ASSERT_NE(day, std::string::npos);
    ASSERT_NE(family, std::string::npos);
    EXPECT_LT(day, family);
    EXPECT_LT(family, text.find("a fault"));

    auto errors = registry.get("errors.log", true);
    errors->warn("a warning of the errors");
    EXPECT_NE(readTestFile("logs/errors.log").find("a warning of the errors"), std::string::npos)
        << "the errors file still flushes at every warning";
}

// Every log stops growing at its cap and keeps its last lines: the file it writes holds the newest ones,
// its old files those before, in order, and no more old files than it keeps.
TEST(LoggerRegistryCaps, WritingPastTheCapKeepsTheFilesBoundedAndTheLastLines)
{
    struct Case
    {
        const char* what;
        // The request; a rolling log when rollBytes is above 0.
        std::string name;
        std::size_t rollBytes;
        std::string file; // without ".log"
        std::size_t capBytes;
        std::size_t oldFiles;
    };
    // The errors log gets 2000 bytes and three old files, other logs 700 bytes and one. Rolling
    // logs keep two old files, and their size comes with each peek().
    const Kelvane::LogFileCaps caps{{2000, 3}, {700, 1}, 2};
    // Names are relative to the log folder, so "logs/entity_7_Ann.log" ends up in logs/logs.
    for (const Case& c : {Case{"the errors", "errors.log", 0, "logs/errors", 2000, 3},
                          Case{"an entity's", "logs/entity_7_Ann.log", 0, "logs/logs/entity_7_Ann", 700, 1},
                          Case{"a settlement's", "settlements/4/settlements_4.log", 0,
                               "logs/settlements/4/settlements_4", 700, 1},
                          Case{"the history's own size", "history.log", 900, "logs/history", 900, 2}}) {
        SCOPED_TRACE(c.what);
        TempWorkFolder folder;
        {
            // Ends with this block, so the files are read after the registry is gone.
            LoggerRegistry registry(caps);
            auto log = c.rollBytes > 0 ? registry.peek(c.name, c.rollBytes) : registry.get(c.name, true);
            // At about 42 bytes a line this writes some 16,700 bytes. The largest case can keep 4
            // x 2000 = 8000, so the first lines are lost in every case.
            for (int i = 0; i < 400; ++i)
                log->warn("line {} of the run", i);
            registry.flushAll();
        }
        // Number 0 is the file being written, as "logs/errors.log"; number 2 gives
        // "logs/errors.2.log".
        const auto fileOf = [&c](std::size_t old) {
            return c.file + (old == 0 ? std::string() : "." + std::to_string(old)) + ".log";
        };
        std::string kept;
        // The highest number is the oldest file, so counting down joins the texts in the order
        // they were written.
        for (std::size_t old = c.oldFiles; old > 0; --old) {
            ASSERT_TRUE(fs::exists(fileOf(old))) << fileOf(old);
            EXPECT_LE(fs::file_size(fileOf(old)), c.capBytes);
            kept += readTestFile(fileOf(old));
        }
        EXPECT_FALSE(fs::exists(fileOf(c.oldFiles + 1))) << "only " << c.oldFiles << " old files";
        EXPECT_LE(fs::file_size(fileOf(0)), c.capBytes);
        kept += readTestFile(fileOf(0));
        // The kept lines are the last ones, with none missing between them.
        std::size_t at = kept.find("line ");
        ASSERT_NE(at, std::string::npos);
        // The 5 skips "line ", and stoi stops at the blank after the number.
        int line = std::stoi(kept.substr(at + 5));
        EXPECT_GT(line, 0) << "the first lines are gone";
        for (; line < 400; ++line) {
            const std::string text = "line " + std::to_string(line) + " of the run\r\n";
            ASSERT_EQ(kept.compare(at, text.size(), text), 0) << "line " << line;
            // Jumps over the next line's time and level to its message. When there is none, the
            // break leaves the number of the last line found, which has to be 399; running on to
            // the loop's own end would give 400.
            at = kept.find("line ", at + text.size());
            if (at == std::string::npos)
                break;
        }
        EXPECT_EQ(line, 399);
    }
}

// A run starts each file empty and keeps the last run's as its first old file.
TEST(LoggerRegistryCaps, ANewRunKeepsTheLastRunsFile)
{
    TempWorkFolder folder;
    for (const char* run : {"first", "second", "third"}) {
        // Destroyed at the end of each turn, so every turn acts as one run of the program. After
        // three runs the newest file holds "third", number 1 "second" and number 2 "first".
        LoggerRegistry registry;
        registry.get("errors.log", true)->error("the {} run", run);
    }
    EXPECT_NE(readTestFile("logs/errors.log").find("the third run"), std::string::npos);
    EXPECT_NE(readTestFile("logs/errors.1.log").find("the second run"), std::string::npos);
    EXPECT_NE(readTestFile("logs/errors.2.log").find("the first run"), std::string::npos);
}

// A warning a screen logs every frame takes one line and a count, however long it goes on; the count
// reaches the file at a flush of every log (a crash, a fatal error) and when the run ends.
TEST(LoggerRegistryCaps, ALineRepeatedInARowIsWrittenOnceWithItsCount)
{
    TempWorkFolder folder;
    {
        LoggerRegistry registry;
        auto errors = registry.get("errors.log", true);
        // One line is written and the other 19999 are only counted. As a warning it reaches the
        // file at once, so it can be read before any flush.
        for (int frame = 0; frame < 20000; ++frame)
            errors->warn("Unable to draw glyph of recipe {}", "bread");
        const std::string written = readTestFile("logs/errors.log");
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << "one line while the run goes on";
        registry.flushAll();
        EXPECT_NE(readTestFile("logs/errors.log").find("[warning] (the line above came 19999 more times)\r\n"),
                  std::string::npos);

        auto history = registry.peek("history.log", 1u << 20);
        // No flush follows here: the count of 999 is written when the registry is destroyed at the
        // end of the block. It carries the level of the repeated line, here info.
        for (int day = 0; day < 1000; ++day)
            history->info("A family has no food");
    }
    const std::string history = readTestFile("logs/history.log");
    EXPECT_NE(history.find("[info] A family has no food\r\n"), std::string::npos);
    EXPECT_NE(history.find("[info] (the line above came 999 more times)\r\n"), std::string::npos) << history;
    // The line and its count take 40 + 56 = 96 bytes, where a thousand separate lines would take
    // 40,000.
    EXPECT_LT(history.size(), 200u);
}
