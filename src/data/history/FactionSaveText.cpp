// "factions.sav": one line, every field followed by "|", a record's parts joined by "*", a resource
// entry's name and amount by "&". Texts go through the save-text escapes, so a name holding a
// separator reads back as it was written; a name without any is written byte for byte.

#include <algorithm>
#include <fmt/format.h>

#include "components/SaveText.h"
#include "data/history/FactionRegistry.h"

namespace {

// Turns the whole faction registry into one line of text and back: three id counters, then
// settlements, families and states, each as a counted list of records followed by a counted list
// of statistics, then state neighbours and pending inheritances. The fields carry no names in the
// text, so a reader must take them in exactly the order its writer put them. The readers advance
// one shared position, and each nested record gets a reader of its own. Reading fills a separate
// registry, which replaces the live contents as the last step.
constexpr const char* factionsFile = "factions.sav";

// The count goes first because the ids sit among the record's other fields and nothing else marks
// where they end: the ids 4 and 9 become the parts 2, 4, 9.
template <class Set> void writeIdList(FieldWriter& out, const Set& ids)
{
    out.addCount(ids.size());
    for (const auto id : ids)
        out.addInt(id);
}

// readFaction takes the same parts in the same order. Everything from the items on is optional
// there, so those parts have to stay at the end, and a new one goes after sideBuilding.
FieldWriter writeFaction(const Faction& faction)
{
    FieldWriter out('*');
    out.addInt(faction.id).addText(faction.name).addUInt(faction.leader).addInt(faction.kind);
    out.addInt(faction.wealth).addInt(faction.level).addText(faction.race);
    writeIdList(out, faction.members);
    out.addCount(faction.resources.size());
    // Each entry is a small record of its own and fills one part of the faction's record, so a
    // count of 2 is followed by two parts, not four.
    for (const auto& [name, amount] : faction.resources)
        out.addRecord(FieldWriter('&').addText(name).addFixed(amount));
    out.addCount(faction.consumed.size());
    for (const auto& [name, count] : faction.consumed)
        out.addRecord(FieldWriter('&').addText(name).addInt(count));
    out.addInt(faction.consumedYear);
    writeIdList(out, faction.buildings);
    writeIdList(out, faction.childIds);
    out.addInt(faction.parentId).addInt(faction.region);
    writeIdList(out, faction.items);
    out.addFlag(faction.playerFounded).addUInt(faction.centreBuilding).addUInt(faction.sideBuilding);
    return out;
}

// The recent values vary in number and so carry a count. The five wealth balances and the spoiled
// food stand last because readStatistics accepts records that end before them.
FieldWriter writeStatistics(const FactionStatistics& statistics)
{
    FieldWriter out('*');
    out.addInt(statistics.population).addInt(statistics.unemployed).addInt(statistics.military);
    out.addUInt(statistics.availableFood).addUInt(statistics.consumedFood).addUInt(statistics.producedFood);
    out.addCount(statistics.recentValues.size());
    for (std::uint32_t value : statistics.recentValues)
        out.addUInt(value);
    out.addInt(statistics.conversionDays).addInt(statistics.wealthTaxes).addInt(statistics.wealthWages);
    out.addInt(statistics.wealthSales).addInt(statistics.wealthColonize).addInt(statistics.wealthUpgrade);
    out.addUInt(statistics.spoiledFood);
    return out;
}

// The caller passes the function that reads one id, since entity ids are unsigned and faction ids
// signed. An empty list is the single part 0, and nothing is inserted.
template <class Set, class Read> void readIdSet(FieldReader& in, std::string_view field, Set& ids, Read read)
{
    const std::size_t count = in.readCount(field, CountRule::Lenient);
    for (std::size_t i = 0; i < count; ++i)
        ids.insert(read(in, field));
}

int readSignedId(FieldReader& in, std::string_view field)
{
    return in.readInt(field);
}

unsigned readEntityId(FieldReader& in, std::string_view field)
{
    return in.readUInt(field);
}

Faction readFaction(FieldReader& in)
{
    Faction faction;
    faction.id = in.readInt("id");
    faction.name = in.readText("name");
    faction.leader = in.readUInt("leader");
    faction.kind = in.readInt("kind");
    // Wealth is read at 64 bits, unlike the numbers around it, so an amount above 2147483647 can
    // be read.
    faction.wealth = in.readInt64("wealth");
    faction.level = in.readInt("level");
    faction.race = in.readText("race");
    readIdSet(in, "members", faction.members, readEntityId);
    const std::size_t resourceCount = in.readCount("resources", CountRule::Lenient);
    for (std::size_t i = 0; i < resourceCount; ++i) {
        FieldReader entry = in.readRecord("resource", '&');
        // The name is read in a statement of its own: C++ leaves the order in which call arguments
        // are evaluated open, so with both reads inside try_emplace the amount could be taken
        // first.
        std::string name = entry.readText("name");
        // When a name comes twice, the first amount stays and the second is read but dropped.
        faction.resources.try_emplace(std::move(name), entry.readDouble("amount"));
    }
    const std::size_t consumedCount = in.readCount("consumed", CountRule::Lenient);
    for (std::size_t i = 0; i < consumedCount; ++i) {
        FieldReader entry = in.readRecord("consumed", '&');
        std::string name = entry.readText("name");
        faction.consumed.try_emplace(std::move(name), entry.readInt("count"));
    }
    faction.consumedYear = in.readInt("consumedYear");
    readIdSet(in, "buildings", faction.buildings, readEntityId);
    readIdSet(in, "childIds", faction.childIds, readSignedId);
    faction.parentId = in.readInt("parentId");
    faction.region = in.readInt("region");
    // Older saves end here.
    if (in.hasMore())
        readIdSet(in, "items", faction.items, readEntityId);
    // Each late field is asked for on its own, so a record may end after any of them and the rest
    // keep their defaults. Only the exact text 1 counts as true.
    if (in.hasMore())
        faction.playerFounded = in.readRaw("playerFounded") == "1";
    if (in.hasMore())
        faction.centreBuilding = in.readUInt("centreBuilding");
    if (in.hasMore())
        faction.sideBuilding = in.readUInt("sideBuilding");
    return faction;
}

FactionStatistics readStatistics(FieldReader& in)
{
    FactionStatistics statistics;
    statistics.population = in.readInt("population");
    statistics.unemployed = in.readInt("unemployed");
    statistics.military = in.readInt("military");
    statistics.availableFood = in.readUInt("availableFood");
    statistics.consumedFood = in.readUInt("consumedFood");
    statistics.producedFood = in.readUInt("producedFood");
    // Unlike the id lists, these go into a sequence: order and repeated values are kept as
    // written.
    const std::size_t count = in.readCount("recentValues", CountRule::Lenient);
    for (std::size_t i = 0; i < count; ++i)
        statistics.recentValues.push_back(in.readUInt("recentValue"));
    statistics.conversionDays = in.readInt("conversionDays");
    // Older saves end after the conversion days.
    for (int* balance : {&statistics.wealthTaxes, &statistics.wealthWages, &statistics.wealthSales,
                         &statistics.wealthColonize, &statistics.wealthUpgrade}) {
        // The list of pointers is in file order. A record with only two balances fills taxes and
        // wages and leaves the other three at their defaults.
        if (in.hasMore())
            *balance = in.readInt("wealth balance");
    }
    if (in.hasMore())
        statistics.spoiledFood = in.readUInt("spoiledFood");
    return statistics;
}

// A faction's record holds its own id, so the map key is not written. Statistics hold none, so
// there the key goes out as a separate field before the record.
void writeFactions(FieldWriter& out, const std::map<int, Faction>& factions,
                   const std::map<int, FactionStatistics>& statistics)
{
    out.addCount(factions.size());
    for (const auto& [id, faction] : factions)
        out.addRecord(writeFaction(faction));
    out.addCount(statistics.size());
    for (const auto& [id, entry] : statistics)
        out.addInt(id).addRecord(writeStatistics(entry));
}

// The first record of an id stays; the counter rises to the largest id read, so that a new record
// never takes the id of one already there.
void readFactions(FieldReader& in, std::string_view kind, std::map<int, Faction>& factions,
                  std::map<int, FactionStatistics>& statistics, int& counter)
{
    const std::size_t count = in.readCount(kind, CountRule::Lenient);
    for (std::size_t i = 0; i < count; ++i) {
        // Records are counted from 1 in the names given to the reader, so the first settlement is
        // "settlement 1".
        FieldReader record = in.readRecord(fmt::format("{} {}", kind, i + 1), '*');
        Faction faction = readFaction(record);
        // With a stored counter of 5 and records 3 and 8, the counter ends at 8. A record dropped
        // below as a duplicate still counts.
        counter = std::max(counter, faction.id);
        factions.try_emplace(faction.id, std::move(faction));
    }
    // An entry here spans two fields, the id and the record, where a faction takes one.
    const std::size_t statisticsCount =
        in.readCount(fmt::format("{} statistics", kind), CountRule::Lenient, 2);
    for (std::size_t i = 0; i < statisticsCount; ++i) {
        const int id = in.readInt(fmt::format("{} statistics {} id", kind, i + 1));
        FieldReader record = in.readRecord(fmt::format("{} statistics {}", kind, i + 1), '*');
        // The id is not compared with the factions read above: statistics without a faction are
        // kept too.
        statistics.try_emplace(id, readStatistics(record));
    }
}

} // namespace

// Takes no lock itself: the caller must hold the registry's lock for the whole call, so that the
// lists written one after another belong to the same state.
std::string FactionRegistry::serialize() const
{
    lock.assertHeld();
    FieldWriter out('|');
    // The counters go family, settlement, state, but the lists below go settlements, families,
    // states. deserialize follows both orders.
    out.addInt(lastFamilyId).addInt(lastSettlementId).addInt(lastStateId);
    writeFactions(out, settlements, settlementStatistics);
    writeFactions(out, families, familyStatistics);
    writeFactions(out, states, stateStatistics);
    out.addCount(stateNeighbours.size());
    // State 3 with the neighbours 5 and 7 becomes the record 3*2*5*7: the id, the count, then the
    // neighbours.
    for (const auto& [id, neighbours] : stateNeighbours) {
        FieldWriter entry('*');
        entry.addInt(id);
        writeIdList(entry, neighbours);
        out.addRecord(entry);
    }
    // An empty field stands between the two lists. deserialize skips it by position, so it cannot
    // be dropped on one side alone.
    out.addRaw("");
    out.addCount(pendingInheritances.size());
    for (const auto& [familyId, entity] : pendingInheritances)
        out.addRecord(FieldWriter('*').addInt(familyId).addUInt(entity));
    // Every field is followed by "|".
    out.addRaw("");
    return out.str();
}

void FactionRegistry::deserialize(std::string_view text)
{
    lock.assertExclusive();
    // Read aside and swapped in whole, so a refused file leaves the registry as it was.
    FactionRegistry parsed;
    FieldReader in(factionsFile, text, '|');
    // The counters have to be read before the lists, because readFactions raises each one from the
    // ids it meets.
    parsed.lastFamilyId = in.readInt("lastFamilyId");
    parsed.lastSettlementId = in.readInt("lastSettlementId");
    parsed.lastStateId = in.readInt("lastStateId");
    readFactions(in, "settlement", parsed.settlements, parsed.settlementStatistics, parsed.lastSettlementId);
    readFactions(in, "family", parsed.families, parsed.familyStatistics, parsed.lastFamilyId);
    readFactions(in, "state", parsed.states, parsed.stateStatistics, parsed.lastStateId);
    const std::size_t neighbourCount = in.readCount("state neighbours", CountRule::Lenient);
    for (std::size_t i = 0; i < neighbourCount; ++i) {
        FieldReader entry = in.readRecord(fmt::format("state neighbours {}", i + 1), '*');
        const int id = entry.readInt("state");
        std::set<int> neighbours;
        // A neighbour listed twice is kept once, and for a state listed twice the first set stays.
        readIdSet(entry, "neighbours", neighbours, readSignedId);
        parsed.stateNeighbours.try_emplace(id, std::move(neighbours));
    }
    in.skip("separator before the pending inheritances");
    const std::size_t pendingCount = in.readCount("pending inheritances", CountRule::Lenient);
    for (std::size_t i = 0; i < pendingCount; ++i) {
        FieldReader entry = in.readRecord(fmt::format("pending inheritance {}", i + 1), '*');
        // Read before the call for the same reason as the resource names: the family must be taken
        // before the entity.
        const int familyId = entry.readInt("family");
        parsed.pendingInheritances.try_emplace(familyId, entry.readUInt("entity"));
    }
    swapContents(parsed);
}
