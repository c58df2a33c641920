#include "Kelvane/util/SafeFormat.h"

#include <mutex>
#include <set>

#include "Kelvane/log/Logger.h"

namespace Kelvane::detail {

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

} // namespace Kelvane::detail
