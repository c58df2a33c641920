#include "Kelvane/log/QueuedSink.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <utility>

namespace Kelvane {

namespace {

// Callers wait once this much text is waiting, so a writer falling behind cannot fill the memory.
constexpr std::size_t mostWaitingText = 16u * 1024u * 1024u;

// A writer with lines in hand is woken early only for a full block or a flush, else it writes them at
// this pace: waking it for every line cost the callers more than writing the line did.
constexpr std::size_t wakingText = 256u * 1024u;
constexpr std::chrono::milliseconds writerPace{20};

// A flush waits no longer for the writer: a crashing process must still end.
constexpr std::chrono::seconds longestFlushWait{2};

} // namespace

QueuedSink::QueuedSink(std::shared_ptr<spdlog::sinks::sink> target) : target_(std::move(target))
{
    writer_ = std::thread([this] { writeBatches(); });
}

QueuedSink::~QueuedSink()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    linesWaiting_.notify_one();
    writer_.join();
    try {
        target_->flush();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Unable to flush a log: %s\n", e.what());
    }
}

void QueuedSink::log(const spdlog::details::log_msg& msg)
{
    std::unique_lock lock(mutex_);
    if (waiting_.text.size() >= mostWaitingText && std::this_thread::get_id() != writer_.get_id())
        batchWritten_.wait(lock, [this] { return waiting_.text.size() < mostWaitingText || stopping_; });
    waiting_.lines.push_back(
        {msg.time, msg.level, msg.thread_id, msg.logger_name.size(), msg.payload.size()});
    waiting_.text.append(msg.logger_name.data(), msg.logger_name.size());
    waiting_.text.append(msg.payload.data(), msg.payload.size());
    ++taken_;
    const bool full = waiting_.text.size() >= wakingText && !wakeWanted_;
    wakeWanted_ = wakeWanted_ || full;
    const bool wake = full || writerIdle_;
    writerIdle_ = false;
    lock.unlock();
    if (wake)
        linesWaiting_.notify_one();
}

void QueuedSink::flush()
{
    {
        std::unique_lock lock(mutex_);
        const std::size_t upTo = taken_;
        if (written_ < upTo && std::this_thread::get_id() != writer_.get_id()) {
            wakeWanted_ = true;
            linesWaiting_.notify_one();
            batchWritten_.wait_for(lock, longestFlushWait, [this, upTo] { return written_ >= upTo; });
        }
    }
    target_->flush();
}

void QueuedSink::set_pattern(const std::string& pattern)
{
    target_->set_pattern(pattern);
}

void QueuedSink::set_formatter(std::unique_ptr<spdlog::formatter> formatter)
{
    target_->set_formatter(std::move(formatter));
}

void QueuedSink::writeBatches()
{
    Batch writing;
    std::unique_lock lock(mutex_);
    while (true) {
        if (waiting_.lines.empty() && !stopping_) {
            writerIdle_ = true;
            linesWaiting_.wait(lock, [this] { return stopping_ || !waiting_.lines.empty(); });
            writerIdle_ = false;
        }
        // The first line waits for those that follow it, to be written with them.
        linesWaiting_.wait_for(lock, writerPace, [this] { return stopping_ || wakeWanted_; });
        wakeWanted_ = false;
        if (waiting_.lines.empty()) {
            if (stopping_)
                return;
            continue;
        }
        // The callers fill the emptied buffers of the last batch meanwhile.
        std::swap(writing, waiting_);
        const std::size_t upTo = taken_;
        lock.unlock();
        write(writing);
        writing.lines.clear();
        writing.text.clear();
        lock.lock();
        written_ = upTo;
        batchWritten_.notify_all();
    }
}

void QueuedSink::write(const Batch& batch)
{
    std::size_t at = 0;
    for (const Line& line : batch.lines) {
        const spdlog::string_view_t name(batch.text.data() + at, line.nameSize);
        const spdlog::string_view_t text(batch.text.data() + at + line.nameSize, line.textSize);
        at += line.nameSize + line.textSize;
        spdlog::details::log_msg msg(line.time, spdlog::source_loc{}, name, line.level, text);
        msg.thread_id = line.threadId;
        try {
            target_->log(msg);
        } catch (const std::exception& e) {
            // As a logger's own error handler does: the line is lost, the program goes on.
            std::fprintf(stderr, "Unable to write a log line: %s\n", e.what());
        }
    }
}

} // namespace Kelvane
