/*
 * Hangs an extra sink on a shared logger and takes it off again; the logger's own sinks still get
 * their lines. spdlog does not lock the sink list, so no other thread may use the logger while a
 * capture begins or ends.
 */
#pragma once
// Collects what is written to a logger ("errors.log" unless named; "" is the current one) while it lives.

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>

#include "Kelvane/log/Logger.h"

class LogCapture
{
  public:
    explicit LogCapture(const std::string& name = "errors.log")
        : logger(Kelvane::getLogger(name)), sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(stream))
    {
        // Leaves out the time, so tests can compare whole lines such as "[error] text".
        sink->set_pattern("[%l] %v");
        logger->sinks().push_back(sink);
    }

    ~LogCapture()
    {
        auto& sinks = logger->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return stream.str(); }

  private:
    // Declared before the sink, which keeps a reference to it.
    std::ostringstream stream;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink;
};
