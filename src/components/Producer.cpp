/*
 * Turns a producer into save text and back: two times in hundredths, then three counted maps whose
 * entries are small records split by '*'. Reading follows the same order as writing and merges
 * into what the component already holds.
 */
#include "components/Producer.h"

#include <utility>

#include "components/SaveText.h"

namespace {

void writeFloatMap(FieldWriter& out, const std::map<std::string, float>& values)
{
    out.addCount(values.size());
    // Exact text rather than hundredths, so a small progress step survives saving.
    for (const auto& [name, value] : values)
        out.addRecord(FieldWriter('*').addText(name).addExact(value));
}

void readFloatMap(FieldReader& in, std::string_view field, std::map<std::string, float>& values)
{
    const std::size_t count = in.readCount(field, CountRule::Standard);
    for (std::size_t i = 0; i < count; ++i) {
        FieldReader record = in.readRecord(field, '*');
        std::string name = record.readText("name");
        // The first value under a name wins: with 2.0 already held, a saved 5.0 is dropped.
        values.try_emplace(std::move(name), record.readFloat("value"));
    }
}

} // namespace

// Every entry ends with a separator, so the text ends with an empty field.
std::string Producer::serialize() const
{
    FieldWriter out;
    out.addHundredths(time).addHundredths(delayOnUse);
    writeFloatMap(out, progress);
    writeFloatMap(out, delayMinutes);
    out.addCount(delayDays.size());
    for (const auto& [action, when] : delayDays)
        out.addRecord(FieldWriter('*').addText(action).addInt(when.day).addInt(when.year));
    return out.addRaw("").str();
}

void Producer::deserialize(std::string_view text)
{
    FieldReader in("Producer", text);
    // Filled as a copy and moved in at the end, so a read that throws halfway leaves the component
    // unchanged.
    Producer read = *this;
    read.time = in.readHundredths("time");
    read.delayOnUse = in.readHundredths("delayOnUse");
    readFloatMap(in, "progress", read.progress);
    readFloatMap(in, "delayMinutes", read.delayMinutes);
    read.delayDays.clear();
    // A text that stops after the minutes, or has only an empty field there, carries no days; the
    // loop below then gives each delayed action day 0 of year 0.
    if (in.hasMore() && !in.nextIsEmpty()) {
        const std::size_t count = in.readCount("delayDays", CountRule::Standard);
        for (std::size_t i = 0; i < count; ++i) {
            FieldReader record = in.readRecord("delayDays", '*');
            std::string action = record.readText("action");
            ProducerDelayDay when;
            when.day = record.readInt("day");
            when.year = record.readInt("year");
            read.delayDays.try_emplace(std::move(action), when);
        }
    }
    // A delayed action without a day would never be compared against the world date.
    for (const auto& [action, minute] : read.delayMinutes)
        read.delayDays.try_emplace(action);
    *this = std::move(read);
}
