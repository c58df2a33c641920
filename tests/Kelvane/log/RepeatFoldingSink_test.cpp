#include "Kelvane/log/RepeatFoldingSink.h"

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>

using Kelvane::RepeatFoldingSink;

namespace {

struct FoldedLine
{
    int second;
    spdlog::level::level_enum level;
    std::string text;
};

spdlog::details::log_msg foldedMessage(const FoldedLine& line)
{
    const auto start = spdlog::log_clock::time_point(std::chrono::hours(24 * 365 * 50));
    return {start + std::chrono::seconds(line.second), spdlog::source_loc{}, "logs/errors.log", line.level,
            line.text};
}

// What the target was given, a line each: "[seconds] [level] text".
struct FoldedOutput
{
    std::ostringstream stream;
    std::shared_ptr<spdlog::sinks::ostream_sink_st> sink = std::make_shared<spdlog::sinks::ostream_sink_st>(stream);

    FoldedOutput() { sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("[%S] [%l] %v")); }
};

std::vector<FoldedLine> repeatedLine(int times, const FoldedLine& line)
{
    std::vector<FoldedLine> lines;
    for (int i = 0; i < times; ++i)
        lines.push_back({line.second + i, line.level, line.text});
    return lines;
}

std::vector<FoldedLine> joinedLines(std::vector<FoldedLine> a, const std::vector<FoldedLine>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// A run of the same line is written once and counted, with the time of its last repeat; a line that
// differs in its level or its text ends the run.
TEST(RepeatFoldingSink, ALineRepeatedInARowIsWrittenOnceWithItsCount)
{
    using spdlog::level::err;
    using spdlog::level::warn;
    struct Case
    {
        const char* what;
        std::vector<FoldedLine> lines;
        std::string written;
    };
    const std::vector<Case> cases{
        {"a run of 1000, then another line",
         joinedLines(repeatedLine(1000, {0, warn, "no texture"}), {{50, warn, "later"}}),
         "[00] [warning] no texture\n[39] [warning] (the line above came 999 more times)\n[50] [warning] later\n"},
        {"twice: written twice", {{1, err, "a"}, {2, err, "a"}, {3, err, "b"}},
         "[01] [error] a\n[02] [error] a\n[03] [error] b\n"},
        {"the same text at another level", {{1, warn, "a"}, {2, err, "a"}, {3, err, "a"}, {4, err, "a"}},
         "[01] [warning] a\n[02] [error] a\n[04] [error] (the line above came 2 more times)\n"},
        {"runs apart are counted apart",
         joinedLines(joinedLines(repeatedLine(3, {0, warn, "a"}), {{5, warn, "b"}}), repeatedLine(4, {10, warn, "a"})),
         "[00] [warning] a\n[02] [warning] (the line above came 2 more times)\n[05] [warning] b\n"
         "[10] [warning] a\n[13] [warning] (the line above came 3 more times)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FoldedOutput written;
        {
            RepeatFoldingSink sink(written.sink);
            for (const FoldedLine& line : c.lines) {
                sink.log(foldedMessage(line));
                // As a logger does after every warning: the count still waits.
                sink.flush();
            }
        }
        EXPECT_EQ(written.stream.str(), c.written);
    }
}

// The count of a run still going is written when asked (a crash flushes every log this way).
TEST(RepeatFoldingSink, WriteRepeatsTellsTheRunSoFar)
{
    FoldedOutput written;
    RepeatFoldingSink sink(written.sink);
    for (const FoldedLine& line : repeatedLine(5, {0, spdlog::level::err, "disk full"}))
        sink.log(foldedMessage(line));
    EXPECT_EQ(written.stream.str(), "[00] [error] disk full\n");

    sink.writeRepeats();
    EXPECT_EQ(written.stream.str(), "[00] [error] disk full\n[04] [error] (the line above came 4 more times)\n");
    sink.writeRepeats();
    EXPECT_EQ(written.stream.str(), "[00] [error] disk full\n[04] [error] (the line above came 4 more times)\n")
        << "told once";
}
