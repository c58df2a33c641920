/*
 * Turns the counters into one run of fields and reads them back. The text carries no field names,
 * so serialize and deserialize must go through the fields in the same order, and a field added to
 * one belongs at the same place in the other. Both hand their maps to a pair of templates that
 * cover text and number keys.
 */
#include "components/Achievements.h"

#include <type_traits>

#include "components/SaveText.h"

namespace {

// The flag has codes of its own: only "28" reads as set.
constexpr std::string_view flagSet = "28";
constexpr std::string_view flagClear = "91";

// The size goes first because readCounts needs it to know where the map ends. std::map walks its
// keys in ascending order, so equal maps give the same text.
template <typename Key> void writeCounts(FieldWriter& out, const std::map<Key, int>& counts)
{
    out.addCount(counts.size());
    for (const auto& [key, count] : counts) {
        if constexpr (std::is_same_v<Key, std::string>)
            out.addText(key);
        else
            out.addInt(key);
        out.addInt(count);
    }
}

template <typename Key> void readCounts(FieldReader& in, std::string_view field, std::map<Key, int>& counts)
{
    counts.clear();
    const std::size_t size = in.readCount(field, CountRule::Standard, 2);
    for (std::size_t i = 0; i < size; ++i) {
        // The key stands before its count in the text, so it is read in a statement of its own. A
        // key that occurs twice keeps the later count.
        Key key{};
        if constexpr (std::is_same_v<Key, std::string>)
            key = in.readText(field);
        else
            key = in.readInt(field);
        counts[key] = in.readInt(field);
    }
}

} // namespace

std::string Achievements::serialize() const
{
    FieldWriter out;
    writeCounts(out, killed);
    writeCounts(out, created);
    writeCounts(out, upgraded);
    writeCounts(out, structures);
    writeCounts(out, createdByRarity);
    out.addCount(discoveredRegions.size());
    for (int region : discoveredRegions)
        out.addInt(region);
    out.addInt(discoveredSpecial).addInt(plunderedSpecial).addInt(resurrections);
    out.addRaw(cheatUsed ? flagSet : flagClear);
    out.addInt(earnedGold).addInt(spentGold);
    writeCounts(out, soldEntities);
    return out.str();
}

void Achievements::deserialize(std::string_view text)
{
    FieldReader in("Achievements", text);
    readCounts(in, "killed", killed);
    readCounts(in, "created", created);
    readCounts(in, "upgraded", upgraded);
    readCounts(in, "structures", structures);
    readCounts(in, "createdByRarity", createdByRarity);
    // Emptied first, so that regions held before the load do not mix with those read.
    discoveredRegions.clear();
    const std::size_t regionCount = in.readCount("discoveredRegions", CountRule::Standard);
    for (std::size_t i = 0; i < regionCount; ++i)
        discoveredRegions.insert(in.readInt("discoveredRegions"));
    discoveredSpecial = in.readInt("discoveredSpecial");
    plunderedSpecial = in.readInt("plunderedSpecial");
    resurrections = in.readInt("resurrections");
    cheatUsed = in.readRaw("cheatUsed") == flagSet;
    earnedGold = in.readInt64("earnedGold");
    spentGold = in.readInt64("spentGold");
    readCounts(in, "soldEntities", soldEntities);
}
