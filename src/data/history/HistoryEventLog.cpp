/*
 * Keeps the world's events in a vector beside a running id counter, and turns both into one save
 * text and back. recordEvent locks for itself and hands out the id; addEvent, reset, serialize and
 * deserialize rely on the caller's lock. The text holds the counter, the number of events and one
 * record per event.
 */
#include "data/history/HistoryEventLog.h"

#include <algorithm>

#include <fmt/format.h>

#include "components/SaveText.h"

HistoryEventLog& HistoryEventLog::instance()
{
    static HistoryEventLog log;
    return log;
}

// The counter rises first, so the first event after a reset gets id 1. The id is set on the log's
// own copy; the caller learns it from the return value.
unsigned HistoryEventLog::recordEvent(HistoryEvent event)
{
    WorldWriteLock guard(lock);
    event.id = ++eventCounter;
    events.push_back(std::move(event));
    return eventCounter;
}

// Gives no id and leaves eventCounter alone.
void HistoryEventLog::addEvent(const HistoryEvent& event)
{
    lock.assertExclusive();
    events.push_back(event);
}

void HistoryEventLog::reset()
{
    lock.assertExclusive();
    eventCounter = 0;
    events.clear();
}

namespace {

constexpr const char* historyEventsFile = "history_events.sav";

// The company goes last, out of the struct's order, because readHistoryEvent treats it as
// optional; without it companyId stays 0.
void writeHistoryEvent(FieldWriter out, const HistoryEvent& event)
{
    out.addUInt(event.id).addInt(event.year).addInt(event.day).addInt(event.kind).addUInt(event.subject);
    out.addUInt(event.related).addInt(event.relatedFamily).addInt(event.family).addInt(event.settlementId);
    out.addInt(event.targetSettlementId).addInt(event.stateId).addText(event.text).addInt(event.spare1);
    out.addInt(event.spare2).addUInt(event.companyId);
}

HistoryEvent readHistoryEvent(FieldReader& in)
{
    HistoryEvent event;
    event.id = in.readUInt("id");
    event.year = in.readInt("year");
    event.day = in.readInt("day");
    event.kind = in.readInt("kind");
    event.subject = in.readUInt("subject");
    event.related = in.readUInt("related");
    event.relatedFamily = in.readInt("relatedFamily");
    event.family = in.readInt("family");
    event.settlementId = in.readInt("settlementId");
    event.targetSettlementId = in.readInt("targetSettlementId");
    event.stateId = in.readInt("stateId");
    event.text = in.readText("text");
    event.spare1 = in.readInt("spare1");
    event.spare2 = in.readInt("spare2");
    // Older saves end before the company.
    if (in.hasMore())
        event.companyId = in.readUInt("companyId");
    return event;
}

} // namespace

std::string HistoryEventLog::serialize() const
{
    lock.assertHeld();
    // Every record straight into the one text: a long history holds hundreds of thousands of events.
    constexpr std::size_t usualEventLength = 64;
    std::string text;
    // Only a reservation: 1000 events reserve 64016 bytes, and a longer text still grows.
    text.reserve(16 + events.size() * usualEventLength);
    FieldWriter out(text, '|');
    out.addUInt(eventCounter).addCount(events.size());
    for (const HistoryEvent& event : events)
        writeHistoryEvent(out.record('*'), event);
    return text;
}

void HistoryEventLog::deserialize(std::string_view text)
{
    lock.assertExclusive();
    FieldReader in(historyEventsFile, text, '|');
    unsigned counter = in.readUInt("eventCounter");
    const std::size_t count = in.readCount("event count", CountRule::Lenient);
    std::vector<HistoryEvent> parsed;
    parsed.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        FieldReader record = in.readRecord(fmt::format("event {}", i + 1), '*');
        parsed.push_back(readHistoryEvent(record));
        // A stored counter of 10 with an event 12 gives 12, so the next recorded event becomes 13.
        counter = std::max(counter, parsed.back().id);
    }
    // The members change only here, after the last read that could refuse the text.
    eventCounter = counter;
    events.swap(parsed);
}
