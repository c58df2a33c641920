#pragma once
// A sink that writes a line repeated in a row once: a warning a screen logged every frame filled the
// disk by the megabyte. The repeats are counted, and the count follows as a line of its own ("(the line
// above came 41 more times)") once another line comes, at writeRepeats or when the sink goes. A flush
// leaves the count waiting, as loggers flush after every warning and a count at each would undo the
// folding; the crash handler and fatalError write it with every logger's lines (flushAllLoggers).

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include <spdlog/sinks/sink.h>

namespace Kelvane {

class RepeatFoldingSink final : public spdlog::sinks::sink
{
  public:
    explicit RepeatFoldingSink(std::shared_ptr<spdlog::sinks::sink> target);
    ~RepeatFoldingSink() override;
    RepeatFoldingSink(const RepeatFoldingSink&) = delete;
    RepeatFoldingSink& operator=(const RepeatFoldingSink&) = delete;

    void log(const spdlog::details::log_msg& msg) override;
    void flush() override;
    void set_pattern(const std::string& pattern) override;
    void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override;

    // Writes the count of the repeats not yet told, then flushes.
    void writeRepeats();

  private:
    void writeRepeatsLocked();

    std::shared_ptr<spdlog::sinks::sink> target_;
    std::mutex mutex_;
    bool any_ = false;
    std::string loggerName_;
    std::string text_;
    spdlog::level::level_enum lineLevel_ = spdlog::level::off;
    // The last repeat's time and thread, which its count line takes.
    spdlog::log_clock::time_point time_;
    std::size_t threadId_ = 0;
    std::size_t repeats_ = 0;
};

} // namespace Kelvane
