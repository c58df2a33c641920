/*
 * Fills the word lists of a HistoryNameParts by hand and compares the names each request gives
 * with the exact set expected. namesFrom turns a random choice into a fixed answer by seeding,
 * drawing many times and keeping the distinct results. The cases read one shared object by
 * reference, so they must run before the last checks change its lists.
 */
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "Kelvane/util/Random.h"
#include "data/history/HistoryNameParts.h"

namespace {

// Every name the generator gives over many draws.
template <class Generate> std::set<std::string> namesFrom(Generate generate)
{
    // Seeding on each call keeps a case's draws independent of the cases that ran before it.
    Kelvane::seedRandom(5);
    std::set<std::string> names;
    // The largest expected set is four names, two prefixes times two suffixes, so 200 draws leave
    // ample room for each to come up.
    for (int i = 0; i < 200; ++i)
        names.insert(generate());
    return names;
}

TEST(HistoryNameParts, NamesFromTheWordsOrUnknown)
{
    HistoryNameParts parts;
    parts.setSettlementPrefixes("human", {"Stone", "River"});
    parts.setSettlementSuffixes("human", {"ford", "holm"});
    parts.setSettlementPrefixes("elf", {"Leaf"});
    parts.setSettlementSuffixes("orc", {"gash"});
    parts.setStatePrefixes("dwarf", {});
    parts.companyPrefixes = {"Iron"};
    parts.companySuffixes = {"Wolves"};
    // Only key 0 has words in both battle tables. battleName(3) must therefore give "Red Field"
    // and not join "Blue" to the "Field" of another key.
    parts.battlePrefixes = {{0, {"Red"}}, {3, {"Blue"}}};
    parts.battleSuffixes = {{0, {"Field"}}, {7, {"Hill"}}};
    parts.warBeginnings = {{"human", {"The"}}, {"elf", {"A"}}};
    parts.warPrefixes = {{"human", {"Long"}}, {"elf", {"Quiet"}}};
    // With no elf suffix the war name is "Unknown" and not "A Quiet", whereas a settlement may
    // make do with its prefix alone.
    parts.warSuffixes = {{"human", {"War"}}, {"elf", {}}};

    using Names = std::set<std::string>;
    struct NameCase
    {
        const char* what;
        std::function<std::string()> generate;
        Names expected;
    };
    const std::vector<NameCase> cases{
        {"prefix and suffix", [&] { return parts.settlementName("human"); },
         Names{"Stoneford", "Stoneholm", "Riverford", "Riverholm"}},
        {"prefix alone", [&] { return parts.settlementName("elf"); }, Names{"Leaf"}},
        {"suffix without prefix", [&] { return parts.settlementName("orc"); }, Names{"Unknown"}},
        {"no lists", [&] { return parts.familyName("gnome"); }, Names{"Unknown"}},
        {"empty prefixes", [&] { return parts.stateName("dwarf"); }, Names{"Unknown"}},
        {"company", [&] { return parts.companyName(); }, Names{"Iron Wolves"}},
        {"battle key in both tables", [&] { return parts.battleName(0); }, Names{"Red Field"}},
        {"battle key in one table", [&] { return parts.battleName(3); }, Names{"Red Field"}},
        {"battle key in neither", [&] { return parts.battleName(11); }, Names{"Red Field"}},
        {"war", [&] { return parts.warName("human"); }, Names{"The Long War"}},
        {"war with empty suffixes", [&] { return parts.warName("elf"); }, Names{"Unknown"}},
        {"war key missing", [&] { return parts.warName("orc"); }, Names{"Unknown"}},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(namesFrom(c.generate), c.expected) << c.what;

    // Key 3 still falls back to key 0, which now has "Red" but no suffix; the "Hill" under key 7
    // is not borrowed.
    parts.battleSuffixes = {{7, {"Hill"}}};
    EXPECT_EQ(parts.battleName(3), "Unknown") << "key 0 has no suffixes";
    parts.companySuffixes.clear();
    parts.battlePrefixes.clear();
    EXPECT_EQ(parts.companyName(), "Unknown");
    EXPECT_EQ(parts.battleName(0), "Unknown");
}

} // namespace
