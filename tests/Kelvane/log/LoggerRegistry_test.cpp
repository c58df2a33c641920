#include "Kelvane/log/LoggerRegistry.h"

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

    TempWorkFolder folder;
    LoggerRegistry registry;
};

// "[14:03:59] "
bool isTimeStamp(const std::string& text)
{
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
    EXPECT_NE(readTestFile("logs/mapgen.txt").find("river failed"), std::string::npos);
}

TEST_F(LoggerRegistryTest, FlushAllWritesBufferedLines)
{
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
    EXPECT_EQ(registry.count(), 5u);
}

TEST_F(LoggerRegistryTest, NamesLeavingTheLogFolderGoToErrorsLog)
{
    for (const std::string name : {"../escape.log", "a/../../escape.log", "/tmp/kelvane_absolute.log", "."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(registry.get(name, true)->name(), "logs/errors.log");
    }
    registry.flushAll();

    EXPECT_FALSE(fs::exists("escape.log"));
    EXPECT_FALSE(fs::exists("/tmp/kelvane_absolute.log"));
    EXPECT_EQ(registry.count(), 3u);
    EXPECT_NE(
        readTestFile("logs/errors.log").find("[error] Unable to open log file logs/../escape.log, error: "),
        std::string::npos);
}

TEST_F(LoggerRegistryTest, UnopenableFileFallsBackToErrorsLog)
{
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
    fs::create_directories("logs/errors.log");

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
    for (const Case& c : {Case{nullptr, 1}, Case{"", 3}, Case{"console", 3}, Case{"history.log", 4}}) {
        SCOPED_TRACE(c.before ? c.before : "(no request)");
        LoggerRegistry fresh;
        fs::remove_all("logs");
        if (c.before)
            fresh.get(c.before, true);

        auto logger = fresh.get("settlements.log", false);

        EXPECT_EQ(logger->name(), "logs/errors.log");
        EXPECT_EQ(fresh.get("settlements.log", true), logger);
        EXPECT_EQ(fresh.get("", true), logger);
        EXPECT_FALSE(fs::exists("logs/settlements.log"));
        EXPECT_EQ(fresh.count(), c.loggersAfter);
        spdlog::set_level(spdlog::level::debug);
    }
}

TEST_F(LoggerRegistryTest, SwitchedOffDropsLinesBelowWarning)
{
    auto logger = registry.get("", false);
    logger->info("dropped line");
    logger->warn("kept line");
    registry.get("later.log", true)->info("also dropped");
    registry.flushAll();

    std::string text = readTestFile("logs/errors.log");
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_NE(text.find("[warning] kept line"), std::string::npos);
    EXPECT_EQ(registry.count(), 1u);
}

TEST_F(LoggerRegistryTest, AtMost499LoggersThenEverythingGoesToErrorsLog)
{
    for (int i = 0; i < 496; ++i)
        ASSERT_EQ(registry.get("name_" + std::to_string(i) + ".log", true)->name(),
                  "logs/name_" + std::to_string(i) + ".log");
    ASSERT_EQ(registry.count(), LoggerRegistry::maxLoggers);

    EXPECT_EQ(registry.get("one_too_many.log", true)->name(), "logs/errors.log");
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
                registry.get(name, true)->warn("thread {} round {}", t, round);
                registry.get("errors.log", true)->warn("thread {} round {}", t, round);
            }
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(registry.count(), 3u + nameCount);
    for (int n = 0; n < nameCount; ++n) {
        std::string text = readTestFile("logs/worker_" + std::to_string(n) + ".log");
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
    ASSERT_TRUE(fs::exists("logs/history.1.log")) << "the full file was kept once";
    EXPECT_FALSE(fs::exists("logs/history.2.log"));
    EXPECT_LE(fs::file_size("logs/history.log"), 400u);
    EXPECT_NE(readTestFile("logs/history.log").find("line 39 of the history"), std::string::npos);

    auto errors = registry.peek("", 0);
    EXPECT_EQ(errors->name(), "logs/errors.log") << "no name: the errors";
}

// A rolling log's warnings wait in memory; an error takes them to the disk with it, in their order.
TEST_F(LoggerRegistryTest, ARollingLogReachesTheDiskAtAnErrorWithEveryLineBeforeIt)
{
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
