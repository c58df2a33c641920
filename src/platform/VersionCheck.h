#pragma once
// The version texts of the front-end screens: the running version, and the latest released one, asked
// of the storefront once per run in the background when the store client does not run.

#include <memory>
#include <mutex>
#include <string>

#include "Kelvane/io/Http.h"

namespace Kelvane {
class ThreadPool;
}

// Bounded so that a silent server holds a pool worker, and the pool's join at exit, for seconds at most.
inline constexpr Kelvane::HttpOptions versionCheckHttpOptions{4000, 8000, 16 * 1024};

// The text of the version file with every line break removed; "" when it cannot be read.
std::string readCurrentVersion(const std::string& path = "version.txt");

// A released version as the storefront names it: 1 to 32 letters, digits and dots.
bool isVersionText(const std::string& text);

// The "latest" value of the storefront's answer up to its first '-'; "Unknown" on any failure, and
// without a query when `endpoint` is empty. Only https addresses are asked, and http on this machine.
std::string queryLatestVersion(const std::string& endpoint,
                               const Kelvane::HttpOptions& options = versionCheckHttpOptions);

class VersionCheck
{
  public:
    explicit VersionCheck(const std::string& versionPath = "version.txt");

    const std::string& currentVersion() const { return current; }
    // "Checking" until the query has answered.
    std::string latestVersion() const;
    bool started() const { return isStarted; }

    // Once per run: pushes fetchLatestVersion on `pool` unless the store client runs (then the latest
    // version stays "Checking"). Nobody waits for the task.
    void startVersionCheck(bool storeRunning, Kelvane::ThreadPool& pool, const std::string& endpoint,
                           const Kelvane::HttpOptions& options = versionCheckHttpOptions);
    // The same with the store wrapper, the program's pool and the storefront setting.
    void startVersionCheck();

    void fetchLatestVersion(const std::string& endpoint,
                            const Kelvane::HttpOptions& options = versionCheckHttpOptions);

  private:
    // Shared with the task, so an answer that comes late never writes into a destroyed object.
    struct Latest
    {
        std::mutex mutex;
        std::string text = "Checking";
    };

    static void fetchInto(Latest& answer, const std::string& endpoint, const Kelvane::HttpOptions& options);

    std::string current;
    bool isStarted = false;
    std::shared_ptr<Latest> latest = std::make_shared<Latest>();
};
