#pragma once
// The registry behind getLogger. A class of its own so that tests can start from a fresh one;
// the program uses exactly one instance.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/logger.h>

namespace Kelvane {

class RepeatFoldingSink;

// How large a log file grows before it starts over, and how many full ones are kept beside it
// ("errors.1.log" the newest, the last run's file at the start of a run). A run without debug logging
// writes errors.log alone, at most 32 MB with its old files; with it, the entities' and settlements'
// logs take at most 128 KB each, about 62 MB for every logger there can be.
struct LogFileCap
{
    std::size_t bytes = 0;
    std::size_t oldFiles = 0;
};

struct LogFileCaps
{
    // The run's own logs at the top of the folder ("errors.log", "mapgen.txt").
    LogFileCap top{8u * 1024u * 1024u, 3};
    // Those in folders below come by the hundred, one per entity or settlement.
    LogFileCap nested{64u * 1024u, 1};
    // The old files a log with a size of its own keeps (getNamedLogger's rollBytes).
    std::size_t rollingOldFiles = 3;
};

class LoggerRegistry
{
  public:
    static constexpr std::size_t maxLoggers = 499;
    static constexpr const char* errorsPath = "logs/errors.log";

    explicit LoggerRegistry(LogFileCaps caps = {});
    ~LoggerRegistry();
    LoggerRegistry(const LoggerRegistry&) = delete;
    LoggerRegistry& operator=(const LoggerRegistry&) = delete;

    // The whole request runs under one lock, so workers may ask at the same time as the main thread.
    std::shared_ptr<spdlog::logger> get(const std::string& name, bool enable);

    // The logger of `name`, made when missing (rolling over at `rollBytes` when above 0), without
    // changing the current one.
    std::shared_ptr<spdlog::logger> peek(const std::string& name, std::size_t rollBytes);

    // Every line written, and the count of a repeated line still waiting (RepeatFoldingSink). Gives up
    // after a short wait instead of blocking a crashing process forever.
    void flushAll();

    std::size_t count();

  private:
    void addNullLogger();
    void addConsoleLogger();
    void addFileLogger(const std::string& path, std::size_t rollBytes = 0);
    void addStderrFallback(const std::string& failure);
    void adopt(std::shared_ptr<spdlog::logger> logger, const std::string& registryName);
    bool select(const std::string& registryName);
    void selectErrorsLogger();

    LogFileCaps caps;
    std::vector<std::shared_ptr<spdlog::logger>> loggers;
    std::vector<std::shared_ptr<RepeatFoldingSink>> folders;
    std::int32_t current = 0;
    std::vector<std::string> names;
    bool enabled = true;
    std::timed_mutex mutex;
};

} // namespace Kelvane
