/*
 * Puts names together from randomly picked words, looked up by race, biome type or war key. Race
 * names join their parts directly, while company, battle and war names put spaces between them.
 * pickWord needs a list with at least one word, so its callers rule out missing and empty lists
 * first.
 */
#include "data/history/HistoryNameParts.h"

#include <fmt/format.h>

#include "Kelvane/util/Random.h"

HistoryNameParts& HistoryNameParts::instance()
{
    static HistoryNameParts parts;
    return parts;
}

namespace {

constexpr const char* unknownName = "Unknown";

// The list under the key, or none when it is missing or empty.
template <class Key>
const HistoryNameParts::Words* wordsOf(const std::map<Key, HistoryNameParts::Words>& table, const Key& key)
{
    const auto it = table.find(key);
    return it == table.end() || it->second.empty() ? nullptr : &it->second;
}

// Five words give the range 0 to 4. An empty list would give 0 to -1, which is why it must not get
// here. The result refers into the table and is not a copy.
const std::string& pickWord(const HistoryNameParts::Words& words)
{
    return words[static_cast<std::size_t>(
        Kelvane::randomInt(0, static_cast<std::int32_t>(words.size()) - 1))];
}

// Prefix, then suffix when there are suffixes, joined with nothing between.
std::string joinedRaceName(const std::map<std::string, HistoryNameParts::Words>& prefixes,
                           const std::map<std::string, HistoryNameParts::Words>& suffixes,
                           const std::string& raceId)
{
    // Without prefixes the name is "Unknown" even if the race has suffixes; without suffixes the
    // prefix stands alone.
    const HistoryNameParts::Words* first = wordsOf(prefixes, raceId);
    if (!first)
        return unknownName;
    std::string name = pickWord(*first);
    if (const HistoryNameParts::Words* second = wordsOf(suffixes, raceId))
        name += pickWord(*second);
    return name;
}

} // namespace

std::string HistoryNameParts::stateName(const std::string& raceId) const
{
    return joinedRaceName(statePrefixes, stateSuffixes, raceId);
}

std::string HistoryNameParts::settlementName(const std::string& raceId) const
{
    return joinedRaceName(settlementPrefixes, settlementSuffixes, raceId);
}

std::string HistoryNameParts::familyName(const std::string& raceId) const
{
    return joinedRaceName(surnamePrefixes, surnameSuffixes, raceId);
}

std::string HistoryNameParts::companyName() const
{
    if (companyPrefixes.empty() || companySuffixes.empty())
        return unknownName;
    // The prefix is drawn in its own statement so that it takes the first random number; two draws
    // inside one call could run in either order.
    const std::string& prefix = pickWord(companyPrefixes);
    return fmt::format("{} {}", prefix, pickWord(companySuffixes));
}

std::string HistoryNameParts::battleName(int key) const
{
    if (battlePrefixes.empty() || battleSuffixes.empty())
        return unknownName;
    // If either table lacks the key, both words come from key 0, so a name never mixes two keys.
    if (!battlePrefixes.count(key) || !battleSuffixes.count(key))
        key = 0;
    const Words* prefixes = wordsOf(battlePrefixes, key);
    const Words* suffixes = wordsOf(battleSuffixes, key);
    if (!prefixes || !suffixes)
        return unknownName;
    const std::string& prefix = pickWord(*prefixes);
    return fmt::format("{} {}", prefix, pickWord(*suffixes));
}

std::string HistoryNameParts::warName(const std::string& key) const
{
    const Words* beginnings = wordsOf(warBeginnings, key);
    const Words* prefixes = wordsOf(warPrefixes, key);
    const Words* suffixes = wordsOf(warSuffixes, key);
    // There is no fallback key here: one missing list is enough for "Unknown", and no random
    // number is drawn.
    if (!beginnings || !prefixes || !suffixes)
        return unknownName;
    const std::string& beginning = pickWord(*beginnings);
    const std::string& prefix = pickWord(*prefixes);
    return fmt::format("{} {} {}", beginning, prefix, pickWord(*suffixes));
}
