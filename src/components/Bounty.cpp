/*
 * Saves the crimes as a count followed by one nested record each. The records use '*' between
 * their own fields, and the reader must be given the same character and take the five fields in
 * the written order.
 */
#include "components/Bounty.h"

#include "components/SaveText.h"

std::string Bounty::serialize() const
{
    FieldWriter out;
    out.addCount(entries.size());
    for (const BountyEntry& entry : entries) {
        out.addRecord(FieldWriter('*')
                          .addInt(entry.crimeType)
                          .addUInt(entry.victim)
                          .addInt(entry.settlement)
                          .addInt(entry.victimFamily)
                          .addInt(entry.amount));
    }
    return out.str();
}

// Nothing is cleared: a text of three entries read into a component that holds two leaves five, in
// order.
void Bounty::deserialize(std::string_view text)
{
    FieldReader in("Bounty", text);
    const std::size_t count = in.readCount("entryCount", CountRule::Lenient);
    for (std::size_t i = 0; i < count; ++i) {
        FieldReader record = in.readRecord("entry", '*');
        BountyEntry entry;
        entry.crimeType = record.readInt("crimeType");
        entry.victim = record.readUInt("victim");
        entry.settlement = record.readInt("settlement");
        entry.victimFamily = record.readInt("victimFamily");
        entry.amount = record.readInt("amount");
        entries.push_back(entry);
    }
}
