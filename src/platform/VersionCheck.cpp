/*
 * Reads the running version from a file and asks the storefront for the latest one.
 * startVersionCheck() pushes a task that runs fetchInto(), which calls queryLatestVersion() and
 * stores the text under the mutex that latestVersion() also takes. The query turns its failures
 * into "Unknown", so a screen gets a text to show in every case. `isStarted` has no lock and
 * belongs to the thread that starts the check.
 */
#include "platform/VersionCheck.h"

#include <algorithm>
#include <cctype>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/TextUtils.h"
#include "platform/SteamWrapper.h"

namespace {

constexpr const char* unknownVersion = "Unknown";

std::string lowered(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    return host.rfind("127.", 0) == 0 && host.find_first_not_of("0123456789.") == std::string::npos;
}

// Plain http would let anyone on the way choose the answer; it is kept for a server on this machine.
bool isAllowedEndpoint(const std::string& endpoint)
{
    std::string text = lowered(endpoint);
    bool secure = text.rfind("https://", 0) == 0;
    if (!secure && text.rfind("http://", 0) != 0)
        return false;
    std::string authority = text.substr(secure ? 8 : 7);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string::npos)
        return false;
    if (secure)
        return true;
    // An IPv6 host contains colons itself, so it is cut after its bracket: "[::1]:8080" gives
    // "[::1]". With no closing bracket, npos + 1 wraps to 0 and the host is empty, which is not
    // loopback.
    std::string host = authority[0] == '[' ? authority.substr(0, authority.find(']') + 1)
                                           : authority.substr(0, authority.find(':'));
    return isLoopbackHost(host);
}

std::string failed(const std::string& endpoint, const std::string& reason)
{
    Kelvane::getLogger("errors.log")
        ->error("Unable to get the latest version from the storefront at {}: {}", endpoint, reason);
    return unknownVersion;
}

} // namespace

std::string readCurrentVersion(const std::string& path)
{
    std::string text = Kelvane::readLines(path);
    Kelvane::removeCharacters(text, "\n");
    return text;
}

bool isVersionText(const std::string& text)
{
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '.';
    });
}

std::string queryLatestVersion(const std::string& endpoint, const Kelvane::HttpOptions& options)
{
    if (endpoint.empty())
        return unknownVersion;
    if (!isAllowedEndpoint(endpoint))
        return failed(endpoint, "only https addresses are asked (http only on this machine)");
    try {
        // A missing "latest" or one that is not a string throws here and ends in the catch below,
        // like other exceptions of the query.
        nlohmann::json answer = Kelvane::httpGetJson(endpoint, options);
        std::string latest = answer.at("latest").get<std::string>();
        // "1.4.2-beta" becomes "1.4.2"; without a '-', find gives npos and the whole text stays.
        std::string version = latest.substr(0, latest.find('-'));
        if (!isVersionText(version))
            return failed(endpoint, "its \"latest\" value is not a version");
        return version;
    } catch (const std::exception& e) {
        return failed(endpoint, e.what());
    }
}

VersionCheck::VersionCheck(const std::string& versionPath) : current(readCurrentVersion(versionPath))
{
}

std::string VersionCheck::latestVersion() const
{
    // The text is copied out under the lock, because the pool's task may be assigning it at that
    // moment.
    std::lock_guard lock(latest->mutex);
    return latest->text;
}

void VersionCheck::startVersionCheck(bool storeRunning, Kelvane::ThreadPool& pool,
                                     const std::string& endpoint, const Kelvane::HttpOptions& options)
{
    if (isStarted)
        return;
    if (!storeRunning) {
        // The task holds the shared answer, not this object.
        pool.push([answer = latest, endpoint, options] { fetchInto(*answer, endpoint, options); });
    }
    // Set even when the store runs and nothing was pushed, so a later call does not query either.
    isStarted = true;
}

void VersionCheck::startVersionCheck()
{
    startVersionCheck(Kelvane::SteamWrapper::instance().initialised, Kelvane::globalThreadPool(),
                      GlobalSettings::instance().storefrontEndpoint);
}

void VersionCheck::fetchLatestVersion(const std::string& endpoint, const Kelvane::HttpOptions& options)
{
    fetchInto(*latest, endpoint, options);
}

// The query runs outside the lock; only the assignment is guarded.
void VersionCheck::fetchInto(Latest& answer, const std::string& endpoint, const Kelvane::HttpOptions& options)
{
    std::string text = queryLatestVersion(endpoint, options);
    std::lock_guard lock(answer.mutex);
    answer.text = std::move(text);
}
