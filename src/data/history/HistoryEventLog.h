#pragma once
// The chronicle of the simulated world: births, deaths, marriages, work, caravans, moves, leaders and
// recruits, in the order they were recorded. One per process; its lock comes last in the world's lock
// order and is held only around one append or one pass.

#include <string>
#include <string_view>
#include <vector>

#include "data/history/WorldLocks.h"

struct HistoryEvent
{
    HistoryEvent() = default;
    // A work assignment: `text` is the building's definition id.
    HistoryEvent(int year, int day, unsigned subject, std::string text, int family)
        : year(year), day(day), kind(4), subject(subject), family(family), text(std::move(text))
    {
    }

    unsigned id = 0;
    int year = 0;
    int day = 0;
    // Also the id of the text shown for it.
    int kind = 0;
    unsigned subject = 0;
    unsigned related = 0;
    int relatedFamily = -1;
    int family = -1;
    int settlementId = -1;
    int targetSettlementId = -1;
    unsigned companyId = 0;
    int stateId = -1;
    std::string text;
    int spare1 = -1;
    int spare2 = -1;

    bool operator==(const HistoryEvent&) const = default;
};

class HistoryEventLog
{
  public:
    static HistoryEventLog& instance();

    HistoryEventLog() = default;
    HistoryEventLog(const HistoryEventLog&) = delete;
    HistoryEventLog& operator=(const HistoryEventLog&) = delete;

    Kelvane::RankedSharedMutex lock = makeWorldLock(WorldLockRank::HistoryEventLog, "HistoryEventLog");

    // Takes the lock itself: numbers the event and appends it. Returns its id.
    unsigned recordEvent(HistoryEvent event);
    // Appends as it is; the caller holds the lock exclusively.
    void addEvent(const HistoryEvent& event);

    // "history_events.sav"; a refused text changes nothing (SaveTextError names file, record and field).
    std::string serialize() const;
    void deserialize(std::string_view text);

    void reset();

    unsigned eventCounter = 0;
    std::vector<HistoryEvent> events;
};
