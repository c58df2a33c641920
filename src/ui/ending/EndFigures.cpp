/*
 * Turns a run's counters into the figures, score and text of the end summary. computeEndFigures
 * comes first and does all the counting and scoring; endSummaryLines then takes its result,
 * together with the same run, and only chooses which message fits each figure. Outside knowledge
 * comes in through lookup functions that may be left unset, while the message texts are read from
 * the shared database. The small helpers for hour, age and alpha stand alone.
 */
#include "ui/ending/EndFigures.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Achievements.h"
#include "data/texts/MessageDatabase.h"

namespace {

constexpr int kEndHeadlineMessage = 510;
constexpr int kEndKillsOfPeopleMessage = 511;
constexpr int kEndKillsOfBeastsMessage = 512;
constexpr int kEndNoKillsMessage = 513;
constexpr int kEndCraftingBestMessage = 514;
constexpr int kEndCraftingMessage = 515;
constexpr int kEndBuildingBestMessage = 516;
constexpr int kEndBuildingMessage = 517;
constexpr int kEndTradeGainMessage = 518;
constexpr int kEndTradeMessage = 519;
constexpr int kEndExplorationPlacesMessage = 520;
constexpr int kEndExplorationMessage = 521;
constexpr int kEndKnowledgeMessage = 522;
constexpr int kEndResurrectionMessage = 523;
constexpr int kEndTotalMessage = 524;

// Adds in 64 bits so that a partial sum cannot overflow, then narrows: the total itself has to fit
// an int. An empty table gives 0.
int sumOf(const std::map<std::string, int>& counts)
{
    std::int64_t sum = 0;
    for (const auto& entry : counts)
        sum += entry.second;
    return static_cast<int>(sum);
}

// Only the inserted names are escaped, so markup in the message text itself still works.
std::string endText(std::string_view text)
{
    return Kelvane::escapeMarkup(text);
}

// The values are passed on in the order given, so each call must match the order its message text
// expects. A message number outside the table yields an empty format, and the line keeps its
// number.
template <class... Args> EndLine endLine(int message, const Args&... args)
{
    const MessageDatabase& texts = MessageDatabase::instance();
    const std::string format = message >= 0 && static_cast<std::size_t>(message) < texts.messages.size()
                                   ? texts.messages[static_cast<std::size_t>(message)].text
                                   : std::string();
    return {message, Kelvane::safeFormat(format, args...)};
}

} // namespace

int endHourOfDay(float minuteOfDay, int minutesPerDay)
{
    if (minutesPerDay <= 0)
        return 0;
    // The shift of 480 minutes is the 08:00 start, and the remainder wraps past midnight. With
    // 1440 minutes a day, minute 600 becomes 1080 and gives 18, while minute 1000 becomes 1480,
    // wraps to 40 and gives 0.
    const double shifted = static_cast<double>((static_cast<std::int64_t>(minuteOfDay) + 480) % minutesPerDay);
    return static_cast<int>(shifted / minutesPerDay * 24.0);
}

int endAge(int year, int day, int birthYear, int birthDay)
{
    // Born on day 50 of year 10, a character is 19 on day 10 of year 30 and turns 20 on day 50.
    return year - birthYear - (day < birthDay ? 1 : 0);
}

int endBackdropAlpha(float fadeMs)
{
    // Rises evenly to 220, so the backdrop never turns fully opaque: 2500 ms gives 110.
    return static_cast<int>(std::clamp(fadeMs, 0.0f, 5000.0f) / 5000.0f * 220.0f);
}

std::string endRaceListText(const std::map<std::string, int>& races)
{
    if (races.empty())
        return "-";
    std::string text;
    for (const auto& [race, count] : races)
        text += race + ": " + std::to_string(count) + ", ";
    // Drops the last comma and space. The early return for an empty map matters here, since the
    // subtraction would wrap around on an empty text.
    text.resize(text.size() - 2);
    return text;
}

EndFigures computeEndFigures(const Achievements& run, const EndState& state, const EndLookups& lookups)
{
    EndFigures f;
    f.state = state;
    for (const auto& [definition, count] : run.killed) {
        f.killed += count;
        const nlohmann::json* data = lookups.definition ? lookups.definition(definition) : nullptr;
        // A definition with "persona" data counts as civilized. One that is unknown or has none
        // stays in the total of kills only.
        if (data == nullptr || !data->is_object() || !data->contains("persona"))
            continue;
        f.civilized += count;
        const auto humanoid = data->find("humanoid");
        // A civilized kill without "humanoid" data gets no race, so the race counts may add up to
        // less than `civilized`.
        if (humanoid == data->end())
            continue;
        // The id may be stored as text or as a whole number, which becomes its decimal text. In
        // any other form it stays empty, and the kill is still counted under the name found for
        // that.
        std::string raceId;
        if (humanoid->is_object()) {
            const auto race = humanoid->find("race");
            if (race != humanoid->end() && race->is_string())
                raceId = race->get<std::string>();
            else if (race != humanoid->end() && race->is_number_integer())
                raceId = std::to_string(race->get<std::int64_t>());
        }
        // Adding rather than assigning merges definitions of one race, and also races that share a
        // display name.
        f.races[lookups.raceName ? lookups.raceName(raceId) : raceId] += count;
    }
    const auto display = [&](const std::string& name) {
        return lookups.displayName ? lookups.displayName(name) : name;
    };
    f.created = sumOf(run.created);
    f.upgraded = sumOf(run.upgraded);
    // The name and count come from the same entry. When nothing was upgraded the count is 0, which
    // is what endSummaryLines tests, as the looked-up name may still hold text.
    const GreatestEntry upgraded = greatestEntry(run.upgraded);
    f.mostUpgraded = display(upgraded.name);
    f.mostUpgradedTimes = static_cast<int>(upgraded.count);
    f.structures = sumOf(run.structures);
    const GreatestEntry structure = greatestEntry(run.structures);
    f.commonStructure = display(structure.name);
    f.commonStructureCount = static_cast<int>(structure.count);
    const GreatestEntry sale = greatestEntry(run.soldEntities);
    f.topItemSale = display(sale.name);
    f.topItemGold = static_cast<int>(sale.count);
    f.goldDifference = run.earnedGold - run.spentGold;
    f.discoveredRegions = static_cast<std::int64_t>(run.discoveredRegions.size());

    // 15 skill levels break even; 20 give 20 points and 10 give -20.
    f.skillScore = state.skillLevels * 4 - 60;
    // The first four years past `childAge` earn nothing: with 16, an age of 20 scores 0, 30 scores
    // 1000 and 18 scores -200.
    f.ageScore = (state.age - state.childAge - 4) * 100;
    // One region is taken off, so a run that found a single region and plundered nothing scores 0.
    // Two plundered places and five regions give 20 + 5 - 1 = 24.
    f.explorationScore = run.plunderedSpecial * 10 + static_cast<int>(f.discoveredRegions) - 1;
    // Whole hundreds only, rounded toward zero: 250 gives 2 and -250 gives -2.
    f.goldScore = static_cast<int>(f.goldDifference / 100);
    f.resurrectionScore = run.resurrections * -100;
    // `civilized` is left out because those kills are already part of `killed`.
    f.score = f.killed + f.created + f.upgraded + f.structures + state.knownBeings + f.skillScore + f.ageScore +
              f.explorationScore + f.goldScore + f.resurrectionScore;
    return f;
}

std::vector<EndLine> endSummaryLines(const EndFigures& f, const Achievements& run, const EndNames& names)
{
    std::vector<EndLine> lines;
    lines.push_back(endLine(kEndHeadlineMessage, endText(names.fullName), endText(names.raceName),
                            endText(names.settlementName), f.skillScore, f.state.skillLevels,
                            f.state.skillPotential, f.ageScore, f.state.age));
    // One civilized kill is enough for this message, even among many beasts. `killed` is passed
    // twice, as points and as number, because a kill is worth one point.
    if (f.civilized > 0)
        lines.push_back(
            endLine(kEndKillsOfPeopleMessage, f.killed, f.killed, f.civilized, endText(endRaceListText(f.races))));
    else if (f.killed > 0)
        lines.push_back(endLine(kEndKillsOfBeastsMessage, f.killed, f.killed));
    else
        lines.push_back(endLine(kEndNoKillsMessage, f.killed));
    const int crafting = f.created + f.upgraded;
    if (f.mostUpgradedTimes > 0)
        lines.push_back(endLine(kEndCraftingBestMessage, crafting, f.created, f.upgraded, endText(f.mostUpgraded),
                                f.mostUpgradedTimes));
    else
        lines.push_back(endLine(kEndCraftingMessage, crafting, f.created, f.upgraded));
    if (f.commonStructureCount > 0)
        lines.push_back(endLine(kEndBuildingBestMessage, f.structures, f.structures, endText(f.commonStructure),
                                f.commonStructureCount));
    else
        lines.push_back(endLine(kEndBuildingMessage, f.structures));
    // A loss or an even balance shows just the score, without the sums behind it.
    if (f.goldDifference > 0)
        lines.push_back(endLine(kEndTradeGainMessage, f.goldScore, f.goldDifference, run.earnedGold, run.spentGold,
                                endText(f.topItemSale), f.topItemGold));
    else
        lines.push_back(endLine(kEndTradeMessage, f.goldScore));
    // Unlike the lines above, this one and the next two are left out when there is nothing to
    // tell, so the number of lines varies.
    if (run.discoveredSpecial > 0 || run.plunderedSpecial > 0)
        lines.push_back(endLine(kEndExplorationPlacesMessage, f.explorationScore, f.discoveredRegions,
                                run.discoveredSpecial, run.plunderedSpecial));
    else if (f.discoveredRegions != 0)
        lines.push_back(endLine(kEndExplorationMessage, f.explorationScore, f.discoveredRegions));
    if (f.state.knownBeings > 0)
        lines.push_back(endLine(kEndKnowledgeMessage, f.state.knownBeings, f.state.knownBeings));
    if (run.resurrections > 0)
        lines.push_back(endLine(kEndResurrectionMessage, f.resurrectionScore, run.resurrections));
    lines.push_back({0, ""});
    lines.push_back(endLine(kEndTotalMessage, f.score, endText(names.difficultyName)));
    return lines;
}
