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

class LoggerRegistry
{
  public:
    static constexpr std::size_t maxLoggers = 499;
    static constexpr const char* errorsPath = "logs/errors.log";

    LoggerRegistry();
    ~LoggerRegistry();
    LoggerRegistry(const LoggerRegistry&) = delete;
    LoggerRegistry& operator=(const LoggerRegistry&) = delete;

    // The whole request runs under one lock, so workers may ask at the same time as the main thread.
    std::shared_ptr<spdlog::logger> get(const std::string& name, bool enable);

    // The logger of `name`, made when missing (rolling over at `rollBytes` when above 0), without
    // changing the current one.
    std::shared_ptr<spdlog::logger> peek(const std::string& name, std::size_t rollBytes);

    // Gives up after a short wait instead of blocking a crashing process forever.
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

    std::vector<std::shared_ptr<spdlog::logger>> loggers;
    std::int32_t current = 0;
    std::vector<std::string> names;
    bool enabled = true;
    std::timed_mutex mutex;
};

} // namespace Kelvane
