#pragma once
// Downloads one JSON document over HTTP(S). Blocks its thread; run it from a thread-pool task.

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace Kelvane {

struct HttpOptions
{
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    std::size_t maxBytes = 1024 * 1024;
};

// libcurl must be globally initialised before the call. A failed transfer prints
// "curl_easy_perform() failed: ..." to standard error; an empty, failed or oversized answer, or
// one that is not a single JSON value, raises nlohmann::json::parse_error.
// A null document when no curl handle can be made.
nlohmann::json httpGetJson(const std::string& url, const HttpOptions& options = {});

// Ends every running and later transfer within about a second (they fail as above), so leaving the
// program never waits for a stalled server. Called once at exit, before the thread pool is joined.
void abortHttpTransfers();
// Lets transfers run again; for tests.
void allowHttpTransfers();

} // namespace Kelvane
