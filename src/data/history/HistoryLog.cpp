#include "data/history/HistoryLog.h"

#include <mutex>
#include <set>

#include "Kelvane/log/Logger.h"

namespace {

struct ReportedGaps
{
    std::mutex mutex;
    std::set<std::string> keys;
};

ReportedGaps& reportedGaps()
{
    static ReportedGaps gaps;
    return gaps;
}

} // namespace

std::shared_ptr<spdlog::logger> settlementsLog()
{
    return Kelvane::getNamedLogger("settlements.log", settlementsLogRollBytes);
}

std::string loggedName(std::string_view name)
{
    return Kelvane::escapeControlCharacters(name);
}

void reportHistoryGap(const std::string& key, const std::string& line)
{
    {
        ReportedGaps& gaps = reportedGaps();
        std::lock_guard guard(gaps.mutex);
        if (!gaps.keys.insert(key).second)
            return;
    }
    Kelvane::getNamedLogger("errors.log")->error("{}", Kelvane::escapeControlCharacters(line));
}

void forgetReportedHistoryGaps()
{
    ReportedGaps& gaps = reportedGaps();
    std::lock_guard guard(gaps.mutex);
    gaps.keys.clear();
}
