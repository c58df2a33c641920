/*
 * Folds runs of equal lines, where equal means the same level, text and logger name. log holds
 * back each repeat and only counts it; the next different line, writeRepeats or the destructor
 * sends the follow-up through writeRepeatsLocked, which expects mutex_ to be held already. The
 * same mutex covers the calls into the target, so the follow-up cannot be separated from its run.
 */
#include "Kelvane/log/RepeatFoldingSink.h"

#include <cstdio>
#include <exception>
#include <utility>

#include <fmt/format.h>

namespace Kelvane {

RepeatFoldingSink::RepeatFoldingSink(std::shared_ptr<spdlog::sinks::sink> target) : target_(std::move(target)) {}

RepeatFoldingSink::~RepeatFoldingSink()
{
    try {
        std::lock_guard lock(mutex_);
        writeRepeatsLocked();
        target_->flush();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Unable to write a log's last lines: %s\n", e.what());
    }
}

void RepeatFoldingSink::log(const spdlog::details::log_msg& msg)
{
    std::lock_guard lock(mutex_);
    if (any_ && msg.level == lineLevel_ && msg.payload == spdlog::string_view_t(text_) &&
        msg.logger_name == spdlog::string_view_t(loggerName_)) {
        ++repeats_;
        time_ = msg.time;
        threadId_ = msg.thread_id;
        return;
    }
    // Must come before the new line is remembered, as the follow-up is built from the old line's
    // text, level and logger name.
    writeRepeatsLocked();
    target_->log(msg);
    any_ = true;
    loggerName_.assign(msg.logger_name.data(), msg.logger_name.size());
    text_.assign(msg.payload.data(), msg.payload.size());
    lineLevel_ = msg.level;
}

void RepeatFoldingSink::flush()
{
    std::lock_guard lock(mutex_);
    target_->flush();
}

void RepeatFoldingSink::set_pattern(const std::string& pattern)
{
    std::lock_guard lock(mutex_);
    target_->set_pattern(pattern);
}

void RepeatFoldingSink::set_formatter(std::unique_ptr<spdlog::formatter> formatter)
{
    std::lock_guard lock(mutex_);
    target_->set_formatter(std::move(formatter));
}

void RepeatFoldingSink::writeRepeats()
{
    std::lock_guard lock(mutex_);
    writeRepeatsLocked();
    target_->flush();
}

void RepeatFoldingSink::writeRepeatsLocked()
{
    if (repeats_ == 0)
        return;
    // A line that came twice is clearer written twice than counted.
    const std::string count = repeats_ == 1 ? text_ : fmt::format("(the line above came {} more times)", repeats_);
    // Cleared before the target is called, so a throw there loses this count instead of writing it
    // again later.
    repeats_ = 0;
    spdlog::details::log_msg msg(time_, spdlog::source_loc{}, loggerName_, lineLevel_, count);
    msg.thread_id = threadId_;
    target_->log(msg);
}

} // namespace Kelvane
