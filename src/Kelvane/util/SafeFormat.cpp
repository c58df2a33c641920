#include "Kelvane/util/SafeFormat.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "Kelvane/log/Logger.h"

namespace Kelvane::detail {

static_assert(kMaxFormatWidth == 256 && kMaxFormattedBytes == 65536 && kMaxFormatFields == 64 &&
                  kMaxFormattedBytesPerFrame == 1048576,
              "the reasons name the caps");

namespace {

// Only a thread drawing a frame has a budget.
thread_local bool frameBudgeted = false;
thread_local std::size_t formattedThisFrame = 0;

} // namespace

bool takeFrameFormatBudget(std::size_t bytes)
{
    if (!frameBudgeted)
        return true;
    if (formattedThisFrame + bytes > kMaxFormattedBytesPerFrame)
        return false;
    formattedThisFrame += bytes;
    return true;
}

void reportFormatError(std::string_view format, const char* reason)
{
    // Formatting runs on the history tasks too; a bad text shown every turn would flood the log.
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    {
        std::lock_guard lock(mutex);
        if (!reported.emplace(format).second)
            return;
    }
    getLogger("errors.log")->error("Unable to format text \"{}\". Cause: {}", format, reason);
}

const char* refusedFormatSpec(std::string_view format)
{
    std::size_t fields = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '{')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '{') {
            ++i;
            continue;
        }
        const std::size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos)
            return nullptr; // fmt reports the open field
        if (++fields > kMaxFormatFields)
            return "more than 64 replacement fields";
        const std::string_view field = format.substr(i + 1, close - i - 1);
        const std::size_t colon = field.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view spec = field.substr(colon + 1);
            if (spec.find('{') != std::string_view::npos)
                return "width or precision taken from an argument";
            // Every run of digits in a spec is a width, a precision or a zero flag before a width.
            unsigned number = 0;
            for (const char c : spec) {
                if (c < '0' || c > '9') {
                    number = 0;
                    continue;
                }
                number = number * 10 + unsigned(c - '0');
                if (number > kMaxFormatWidth)
                    return "width or precision above 256";
            }
        }
        i = close;
    }
    return nullptr;
}

void CappedFormatBuffer::grow(std::size_t capacity)
{
    if (capacity > kMaxFormattedBytes)
        throw fmt::format_error("text longer than 65536 characters");
    std::string larger(std::clamp(2 * this->capacity(), capacity, kMaxFormattedBytes), '\0');
    std::memcpy(larger.data(), data(), size());
    room = std::move(larger);
    set(room.data(), room.size());
}

} // namespace Kelvane::detail

namespace Kelvane {

void beginFormatFrame()
{
    detail::frameBudgeted = true;
    detail::formattedThisFrame = 0;
}

void endFormatFrame()
{
    detail::frameBudgeted = false;
}

} // namespace Kelvane
