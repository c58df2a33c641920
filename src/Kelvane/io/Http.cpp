#include "Kelvane/io/Http.h"

#include <atomic>
#include <cstdio>

#include <curl/curl.h>

#include "Kelvane/io/OutsideJson.h"

namespace Kelvane {

namespace {

std::atomic<bool> aborting{false};

// libcurl calls this about once a second even while nothing arrives; non-zero ends the transfer.
int progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return aborting.load() ? 1 : 0;
}

struct Download
{
    std::string body;
    std::size_t maxBytes = 0;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* userData)
{
    auto& download = *static_cast<Download*>(userData);
    std::size_t bytes = size * count;
    if (bytes > download.maxBytes - download.body.size()) {
        // Returning less than was offered makes libcurl abort the transfer.
        return 0;
    }
    download.body.append(data, bytes);
    return bytes;
}

} // namespace

void abortHttpTransfers() { aborting = true; }
void allowHttpTransfers() { aborting = false; }

nlohmann::json httpGetJson(const std::string& url, const HttpOptions& options)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return nlohmann::json();
    Download download;
    download.maxBytes = options.maxBytes;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Time-outs must not use signals: this runs on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(result));
        // A cut-off answer could still happen to parse; only a whole one is used.
        download.body.clear();
    }
    curl_easy_cleanup(curl);
    nlohmann::json answer;
    if (BoundedJsonResult parsed = parseBoundedJson(download.body, answer); !parsed.parsed)
        throw nlohmann::json::parse_error::create(101, 0, parsed.error, nullptr);
    return answer;
}

} // namespace Kelvane
