#include "Kelvane/log/QueuedSink.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>

using Kelvane::QueuedSink;

namespace {

// What a sink was given, with the time to the millisecond, the logger's name and the level.
struct Written
{
    std::ostringstream stream;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink =
        std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);

    Written() { sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("[%T.%e] [%n] [%l] %v")); }
};

struct Line
{
    int msAfterStart;
    const char* logger;
    spdlog::level::level_enum level;
    std::string text;
};

spdlog::details::log_msg messageOf(const Line& line)
{
    const auto start = spdlog::log_clock::time_point(std::chrono::hours(24 * 365 * 50));
    return {start + std::chrono::milliseconds(line.msAfterStart), spdlog::source_loc{}, line.logger,
            line.level, line.text};
}

// "thread 2 line 15"
std::string lineOf(int thread, int line)
{
    return "thread " + std::to_string(thread) + " line " + std::to_string(line);
}

} // namespace

// The target gets each line as it would have alone: its time, logger, level and text, in the order given,
// the empty line and a line longer than a whole block among them.
TEST(QueuedSink, TheTargetWritesTheSameBytesAsWhenLoggedToDirectly)
{
    const std::vector<Line> lines{
        {0, "logs/history.log", spdlog::level::info, "Produced 2.0x bread"},
        {0, "logs/history.log", spdlog::level::warn, "no wealth"},
        {999, "logs/other.log", spdlog::level::err, "a fault"},
        {1000, "logs/history.log", spdlog::level::debug, ""},
        {3723004, "logs/history.log", spdlog::level::info, std::string(300 * 1024, 'x')},
        {3723004, "logs/history.log", spdlog::level::critical, "after the long line"},
    };
    Written direct;
    Written queued;
    {
        QueuedSink sink(queued.sink);
        for (const Line& line : lines) {
            direct.sink->log(messageOf(line));
            sink.log(messageOf(line));
        }
        sink.flush();
        EXPECT_EQ(queued.stream.str(), direct.stream.str()) << "all there at the flush";
        for (int i = 0; i < 1000; ++i) {
            const Line line{i, "logs/history.log", spdlog::level::info, lineOf(0, i)};
            direct.sink->log(messageOf(line));
            sink.log(messageOf(line));
        }
    }
    EXPECT_EQ(queued.stream.str(), direct.stream.str()) << "all there once the sink is gone";
}

// Lines from several threads: a flush returns with every line logged before it at the target, and the
// sink writes out what it still holds when it goes; each thread's lines stay in their order.
TEST(QueuedSink, NoLineIsLostAtAFlushOrWhenTheSinkGoes)
{
    constexpr int threadCount = 4;
    constexpr int lineCount = 5000;
    for (const bool flushed : {true, false}) {
        SCOPED_TRACE(flushed ? "flushed" : "gone");
        Written queued;
        {
            auto sink = std::make_shared<QueuedSink>(queued.sink);
            std::vector<std::thread> threads;
            for (int t = 0; t < threadCount; ++t)
                threads.emplace_back([&sink, t] {
                    for (int i = 0; i < lineCount; ++i)
                        sink->log(messageOf({i, "logs/history.log", spdlog::level::info, lineOf(t, i)}));
                });
            for (std::thread& thread : threads)
                thread.join();
            if (flushed)
                sink->flush();
            else
                sink.reset();
            const std::string text = queued.stream.str();
            for (int t = 0; t < threadCount; ++t) {
                std::size_t at = 0;
                for (const int i : {0, 1, lineCount / 2, lineCount - 1}) {
                    const std::size_t found = text.find(lineOf(t, i) + "\n", at);
                    ASSERT_NE(found, std::string::npos) << lineOf(t, i);
                    at = found;
                }
            }
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), threadCount * lineCount);
        }
    }
}
