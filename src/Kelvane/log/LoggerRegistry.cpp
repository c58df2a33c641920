#include "Kelvane/log/LoggerRegistry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <spdlog/details/registry.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "Kelvane/io/SafePath.h"
#include "Kelvane/log/QueuedSink.h"
#include "Kelvane/log/RepeatFoldingSink.h"

namespace Kelvane {

namespace {

std::unique_ptr<spdlog::formatter> fileFormatter()
{
    return std::make_unique<spdlog::pattern_formatter>("[%H:%M:%S] [%l] %v", spdlog::pattern_time_type::local,
                                                       "\r\n");
}

// A rolling log takes lines by the hundred thousand (the history's): they leave in large blocks, not a
// system call every few lines. The buffer outlives each file the sink opens, being freed with the sink.
constexpr std::size_t bulkLogBufferBytes = 256u * 1024u;

spdlog::file_event_handlers bulkLogBuffering()
{
    auto buffer = std::make_shared<std::vector<char>>(bulkLogBufferBytes);
    spdlog::file_event_handlers handlers;
    handlers.after_open = [buffer](const spdlog::filename_t&, std::FILE* file) {
        std::setvbuf(file, buffer->data(), _IOFBF, buffer->size());
    };
    return handlers;
}

} // namespace

LoggerRegistry::LoggerRegistry(LogFileCaps caps) : caps(caps)
{
    // spdlog's registry must outlive ours: constructing it first makes it destroyed last.
    spdlog::details::registry::instance();
}

LoggerRegistry::~LoggerRegistry()
{
    // Unregister only what this registry made; spdlog may hold another one under the same name.
    for (auto& logger : loggers)
        if (spdlog::get(logger->name()) == logger)
            spdlog::drop(logger->name());
}

std::shared_ptr<spdlog::logger> LoggerRegistry::get(const std::string& name, bool enable)
{
    std::lock_guard lock(mutex);
    if (!enabled || !enable) {
        if (enabled) {
            enabled = false;
            spdlog::set_level(spdlog::level::warn);
        }
        // Whatever was selected last, a reduced run logs to errors.log, the file sent with crash reports.
        selectErrorsLogger();
        return loggers[current];
    }
    if (loggers.empty()) {
        spdlog::set_level(spdlog::level::debug);
        addNullLogger();
        addConsoleLogger();
        addFileLogger(errorsPath);
        current = 0;
    }
    if (name.empty())
        return loggers[current];
    if (loggers.size() >= maxLoggers)
        selectErrorsLogger();
    else if (name == "console")
        addConsoleLogger();
    else
        addFileLogger("logs/" + name);
    return loggers[current];
}

std::shared_ptr<spdlog::logger> LoggerRegistry::peek(const std::string& name, std::size_t rollBytes)
{
    std::lock_guard lock(mutex);
    if (loggers.empty()) {
        spdlog::set_level(spdlog::level::debug);
        addNullLogger();
        addConsoleLogger();
        addFileLogger(errorsPath);
        current = 0;
    }
    const std::int32_t previous = current;
    if (!enabled || name.empty() || loggers.size() >= maxLoggers)
        selectErrorsLogger();
    else
        addFileLogger("logs/" + name, rollBytes);
    const std::shared_ptr<spdlog::logger> found = loggers[current];
    // A reduced run keeps errors.log current, as get does.
    if (enabled)
        current = previous;
    return found;
}

void LoggerRegistry::flushAll()
{
    std::unique_lock lock(mutex, std::chrono::milliseconds(500));
    if (!lock.owns_lock())
        return;
    for (auto& logger : loggers)
        logger->flush();
    for (auto& folder : folders)
        folder->writeRepeats();
}

std::size_t LoggerRegistry::count()
{
    std::lock_guard lock(mutex);
    return loggers.size();
}

void LoggerRegistry::addNullLogger()
{
    if (select("null"))
        return;
    adopt(std::make_shared<spdlog::logger>("null_logger", std::make_shared<spdlog::sinks::null_sink_st>()),
          "null");
}

void LoggerRegistry::addConsoleLogger()
{
    if (select("console"))
        return;
    adopt(
        std::make_shared<spdlog::logger>("console", std::make_shared<spdlog::sinks::stdout_color_sink_mt>()),
        "console");
}

void LoggerRegistry::addFileLogger(const std::string& path, std::size_t rollBytes)
{
    if (select(path))
        return;
    std::string failure;
    // Log names are partly built from game data; none may leave the log folder.
    if (!confinedPath("logs", path.substr(5))) {
        failure = "the name leaves the log folder";
    } else {
        try {
            // Every file has a cap and keeps a few old ones; each run's starts empty, the last run's
            // kept as the first old one. The folding sink before it is the one lock of its writes.
            const bool nested = path.find('/', 5) != std::string::npos;
            const LogFileCap cap = rollBytes > 0 ? LogFileCap{rollBytes, caps.rollingOldFiles}
                                   : nested      ? caps.nested
                                                 : caps.top;
            spdlog::sink_ptr file;
            if (rollBytes > 0)
                file = std::make_shared<spdlog::sinks::rotating_file_sink_st>(path, cap.bytes, cap.oldFiles, true,
                                                                              bulkLogBuffering());
            else
                file = std::make_shared<spdlog::sinks::rotating_file_sink_st>(path, cap.bytes, cap.oldFiles, true);
            auto folder = std::make_shared<RepeatFoldingSink>(std::move(file));
            // Its writers hand their lines over and go on; a thread of the log folds and writes them.
            spdlog::sink_ptr sink = folder;
            if (rollBytes > 0)
                sink = std::make_shared<QueuedSink>(folder);
            adopt(std::make_shared<spdlog::logger>(path, std::move(sink)), path);
            folders.push_back(std::move(folder));
            loggers.back()->set_formatter(fileFormatter());
            // Its warnings are ordinary events of the world; its errors still reach the disk at once,
            // and a crash flushes every log.
            if (rollBytes > 0)
                loggers.back()->flush_on(spdlog::level::err);
            return;
        } catch (const spdlog::spdlog_ex& e) {
            failure = e.what();
        }
    }
    if (path == errorsPath) {
        addStderrFallback(failure);
        return;
    }
    selectErrorsLogger();
    loggers[current]->error("Unable to open log file {}, error: {}", path, failure);
}

void LoggerRegistry::addStderrFallback(const std::string& failure)
{
    // Keeps the registry name, so every later request for errors.log lands on standard error.
    adopt(
        std::make_shared<spdlog::logger>("errors_stderr", std::make_shared<spdlog::sinks::stderr_sink_mt>()),
        errorsPath);
    loggers.back()->error("Unable to open log file {}, error: {}", errorsPath, failure);
}

void LoggerRegistry::adopt(std::shared_ptr<spdlog::logger> logger, const std::string& registryName)
{
    // A name left in spdlog's registry by an earlier LoggerRegistry (tests) would make registration throw.
    spdlog::drop(logger->name());
    spdlog::initialize_logger(logger);
    // Warnings and errors reach the disk at once, so a crash loses no error line.
    logger->flush_on(spdlog::level::warn);
    loggers.push_back(std::move(logger));
    names.push_back(registryName);
    current = static_cast<std::int32_t>(loggers.size() - 1);
}

bool LoggerRegistry::select(const std::string& registryName)
{
    auto found = std::find(names.begin(), names.end(), registryName);
    if (found == names.end())
        return false;
    current = static_cast<std::int32_t>(found - names.begin());
    return true;
}

void LoggerRegistry::selectErrorsLogger()
{
    addFileLogger(errorsPath);
}

} // namespace Kelvane
