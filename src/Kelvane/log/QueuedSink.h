#pragma once
// A sink that takes lines into memory and leaves formatting and writing them to a thread of its own, so
// that the threads which log by the hundred thousand (the history's workers) only copy each line once.
//
// The target sees every line with its own time and level, in the order the callers handed them over:
// its file holds the same bytes as if they had logged to it directly. flush() returns only once every
// line taken before it is written and the target flushed, so a logger flushing at errors still brings
// them to the disk at once. The sink writes out what it still holds before it goes.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/sinks/sink.h>

namespace Kelvane {

class QueuedSink final : public spdlog::sinks::sink
{
  public:
    explicit QueuedSink(std::shared_ptr<spdlog::sinks::sink> target);
    ~QueuedSink() override;
    QueuedSink(const QueuedSink&) = delete;
    QueuedSink& operator=(const QueuedSink&) = delete;

    void log(const spdlog::details::log_msg& msg) override;
    void flush() override;
    void set_pattern(const std::string& pattern) override;
    void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override;

  private:
    // A line waiting, its logger name and text kept in the batch's shared text.
    struct Line
    {
        spdlog::log_clock::time_point time;
        spdlog::level::level_enum level = spdlog::level::off;
        std::size_t threadId = 0;
        std::size_t nameSize = 0;
        std::size_t textSize = 0;
    };
    struct Batch
    {
        std::vector<Line> lines;
        std::string text;
    };

    void writeBatches();
    void write(const Batch& batch);

    std::shared_ptr<spdlog::sinks::sink> target_;
    std::mutex mutex_;
    std::condition_variable linesWaiting_;
    std::condition_variable batchWritten_;
    Batch waiting_;
    // Lines handed over and lines written since the start.
    std::size_t taken_ = 0;
    std::size_t written_ = 0;
    // A caller asked the writer to come before its pace: a block is full or a flush waits.
    bool wakeWanted_ = false;
    // The writer sleeps until a line comes.
    bool writerIdle_ = false;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace Kelvane
