/*
 * Shows the life summary of the player's character and, on the first draw, closes the run by
 * writing its cemetery record and perhaps submitting its score. Both the text and the closing go
 * through readSummaryRun, which gathers plain values from the player's components and the world,
 * and computeEndFigures, which turns them into figures. The text is worked out anew on each draw,
 * while the done flag holds the closing to one time until the owner clears it.
 */
#include "ui/ending/GameEndSummary.h"

#include <cmath>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/UserFolders.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/TextUtils.h"
#include "components/Achievements.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/KnownByPlayer.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Skills.h"
#include "core/Cemetery.h"
#include "core/StartUpServices.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/GameDifficulty.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "ui/ending/EndFigures.h"
#include "ui/tooltips/EntityTooltip.h"
#include "ui/tooltips/TileTooltipSections.h"

namespace {

constexpr int kSummaryTextColour = 13;
constexpr int kSummaryKillerColour = 17;
constexpr int kSummaryNoDamageType = 8;
constexpr int kSummaryBackdropImage = 1;
constexpr int kSummaryDefaultMinor = 7;
// Stands in for the palette's killer colour when that one has an alpha of 0.
const Kelvane::Color kSummaryKillerDefault(143, 211, 194, 255);

// Gives nullptr for entity 0, for an entity the manager does not hold and for a missing component,
// so callers have one pointer to test. The killer's id may well be 0 or belong to something
// already gone.
template <class T> const T* componentOf(Manager& manager, int entity)
{
    return entity != 0 && manager.entities.contains(entity) && manager.has<T>(entity)
               ? &manager.getComponent<T>(entity)
               : nullptr;
}

// Adds up the levels in 64 bits, so the running sum does not overflow an int on the way; an empty
// table gives 0.
int sumOfTable(const SkillTable& table)
{
    std::int64_t sum = 0;
    for (const auto& entry : table)
        sum += entry.second;
    return static_cast<int>(sum);
}

// The values one reading takes from the game, kept together so that the figures, the text and the
// record of that reading agree.
struct SummaryRun
{
    Achievements run;
    EndState state;
    EndNames names;
    std::string raceId;
};

// Each component is optional: where one is missing, the matching fields keep their defaults and
// the rest is still read. The race is looked up even when there is no Humanoid, with an empty id.
SummaryRun readSummaryRun(Manager& manager)
{
    SummaryRun r;
    const int player = playerEntityId;
    if (const Achievements* run = componentOf<Achievements>(manager, player))
        r.run = *run;
    if (const Skills* skills = componentOf<Skills>(manager, player)) {
        r.state.skillLevels = sumOfTable(skills->levels);
        r.state.skillPotential = sumOfTable(skills->maxLevels);
    }
    const WorldClock& clock = WorldClock::instance();
    r.state.day = clock.day;
    r.state.hour = endHourOfDay(clock.minute, clock.minutesPerDay);
    std::string settlement;
    if (const Persona* persona = componentOf<Persona>(manager, player)) {
        r.state.age = endAge(clock.year, clock.day, persona->birthYear, persona->birthDay);
        FactionRegistry& factions = FactionRegistry::instance();
        // The lock is held to the end of this block, and the settlement's name is copied into the
        // local string before it is released. Keep the copy inside the block; a reference carried
        // out of it would be read without the lock.
        WorldReadLock factionGuard(factions.lock);
        settlement = std::as_const(factions).getSettlement(persona->value1).name;
    }
    if (const Humanoid* humanoid = componentOf<Humanoid>(manager, player))
        r.raceId = humanoid->race;
    const Race& race = CharacterDatabase::instance().getRaceById(r.raceId);
    // The child age is the entry under key 0 of the race's ages; a race without that entry counts
    // as 16.
    const auto child = race.ages.find(0);
    r.state.childAge = child != race.ages.end() ? child->second : 16;
    r.state.knownBeings = static_cast<int>(manager.componentCount(Kelvane::componentTypeId<KnownByPlayer>));
    r.state.availableRegions = static_cast<int>(RegionMap::instance().savedRegionIndices.size());
    const Name* name = componentOf<Name>(manager, player);
    const MessageDatabase& texts = MessageDatabase::instance();
    const auto difficulty = texts.difficulties.find(gameDifficulty);
    r.names = {name != nullptr ? name->getFullName() : std::string(), race.name, settlement,
               difficulty != texts.difficulties.end() ? difficulty->second : "Unknown"};
    return r;
}

// Hands the database lookups to computeEndFigures as functions. The definition lookup gives a
// pointer to the database's own JSON, not a copy, while the two name lookups return strings by
// value.
EndLookups summaryLookups()
{
    EndLookups lookups;
    lookups.definition = [](const std::string& definition) -> const nlohmann::json* {
        return &EntityDatabase::instance().getDefinitionJson(definition);
    };
    lookups.raceName = [](const std::string& id) { return CharacterDatabase::instance().getRaceById(id).name; };
    lookups.displayName = [](const std::string& definition) { return Name::textOfDefinition(definition); };
    return lookups;
}

// The minor version the world was saved with, when its second part is a plain number.
std::optional<int> savedMinorVersion(const std::string& worldFolder)
{
    std::string text;
    if (worldFolder.empty() || !Kelvane::readFile(getUserSavePath(worldFolder) + "/general.json", text))
        return std::nullopt;
    // With exceptions switched off, broken JSON comes back as a discarded value, which is not an
    // object and so ends in nullopt at the next test.
    const nlohmann::json general = nlohmann::json::parse(text, nullptr, false);
    if (!general.is_object() || !general.contains("game_version") || !general["game_version"].is_string())
        return std::nullopt;
    const std::vector<std::string> parts = Kelvane::splitString(general["game_version"].get<std::string>(), '.');
    // These tests keep std::stoi from throwing: digits alone, at least one, and at most six, so
    // the value stays within 999999. "1.12.3" gives 12, while "1.12b" and "1" give nullopt.
    if (parts.size() < 2 || parts[1].empty() || parts[1].size() > 6 ||
        parts[1].find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(parts[1]);
}

} // namespace

// Returns a reference to the one shared function, so assigning to it redirects later records as
// well. The default asks for the path at each call instead of keeping the first answer.
std::function<std::string()>& cemeteryFolder()
{
    static std::function<std::string()> folder = [] { return getCemeteryPath(); };
    return folder;
}

// Builds the name table for a default minor version, so there is one to submit with even if the
// saved world's version cannot be read later.
GameEndSummary::GameEndSummary()
{
    leaderboards.build(kSummaryDefaultMinor);
}

Kelvane::TextLabel GameEndSummary::text(Manager& manager, int width)
{
    const SummaryRun r = readSummaryRun(manager);
    const EndFigures figures = computeEndFigures(r.run, r.state, summaryLookups());
    Kelvane::TextLabel label("", AssetRegistry::instance().getColor(kSummaryTextColour), 0);
    label.wrapWidth = width;
    bool first = true;
    // The first line becomes the label's text and the others are appended to it; without lines the
    // label stays empty.
    for (const EndLine& line : endSummaryLines(figures, r.run, r.names)) {
        if (first)
            label.text = line.text;
        else
            label.appendLine(line.text);
        first = false;
    }
    return label;
}

void GameEndSummary::draw(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& area, int outcome)
{
    const float s = GlobalSettings::instance().getUiScale();
    Kelvane::TextLabel label = text(manager, static_cast<int>(area.width - 7.0f * s));
    // killedBy is filled in here, so the owner finds it empty until the first draw of a run has
    // happened.
    if (!done)
        closeRun(manager, outcome);
    // Long lives are cut at the owner's rectangle rather than spilling over its frame.
    renderer.drawText(label, {std::floor(area.x() + 3.0f * s), std::floor(area.y() + area.height - 10.0f * s)},
                      300.5f, 0.0f, area.y(), {-1.0f, -1.0f}, area);
}

void GameEndSummary::drawBackdrop(Kelvane::Renderer& renderer, float depth) const
{
    // Covers the whole window, not the owner's rectangle, with an opacity that follows fade; at
    // alpha 0 the draw is skipped.
    const int alpha = endBackdropAlpha(fade);
    if (alpha == 0)
        return;
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    renderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, window.x, window.y),
                         AssetRegistry::instance().getUiImage(kSummaryBackdropImage), depth,
                         Kelvane::Color(0, 0, 0, static_cast<std::uint8_t>(alpha)));
}

void GameEndSummary::closeRun(Manager& manager, int outcome)
{
    // Set before the work starts, so that an exception partway does not make the next frame close
    // the run, and write its record, a second time.
    done = true;
    const SummaryRun r = readSummaryRun(manager);
    const EndFigures f = computeEndFigures(r.run, r.state, summaryLookups());

    Kelvane::TextLabel killedByLabel;
    const int player = playerEntityId;
    const Health* health = componentOf<Health>(manager, player);
    const int killer = health != nullptr ? health->killer : 0;
    // A killer that still exists and has a name comes first. Otherwise the damage type names the
    // cause, unless it is the value for none; with neither, the record's killedBy stays empty.
    if (const Name* name = componentOf<Name>(manager, killer)) {
        killedBy = name->getFullName();
        // killedBy keeps the plain name, while the label gets the escaped one, so that markup
        // characters in a name are shown and not interpreted.
        killedByLabel.text = Kelvane::escapeMarkup(killedBy);
        const Kelvane::Color colour = AssetRegistry::instance().getColor(kSummaryKillerColour);
        killedByLabel.appendColorLine(Kelvane::escapeMarkup(cardDescriptionOf(*name, name->definitionId)),
                                      colour.a == 0 ? kSummaryKillerDefault : colour);
        buildEquipmentLines(manager, killer, killedByLabel);
    } else if (health != nullptr && health->killingDamageType != kSummaryNoDamageType) {
        killedBy = MessageDatabase::instance().getDamageType(health->killingDamageType).text;
        killedByLabel.text = killedBy;
    }

    CemeteryEntry entry;
    entry.name = r.names.fullName;
    entry.race = r.names.raceName;
    entry.score = f.score;
    entry.day = r.state.day;
    entry.hour = r.state.hour;
    entry.availableRegions = r.state.availableRegions;
    // Taken from the label and not from the killedBy member, so the record holds the
    // markup-escaped form.
    entry.killedBy = killedByLabel.text;
    // Any outcome other than the victory message is recorded as no victory.
    entry.victory = outcome == victory;
    entry.difficulty = gameDifficulty;
    entry.skillLevels = r.state.skillLevels;
    entry.skillPotential = r.state.skillPotential;
    entry.age = r.state.age;
    entry.civilized = f.civilized;
    entry.races = f.races;
    entry.created = f.created;
    entry.upgraded = f.upgraded;
    entry.mostUpgraded = f.mostUpgraded;
    entry.mostUpgradedTimes = f.mostUpgradedTimes;
    entry.structures = f.structures;
    entry.commonStructure = f.commonStructure;
    entry.commonStructureCount = f.commonStructureCount;
    entry.topItemSale = f.topItemSale;
    entry.topItemGold = f.topItemGold;
    entry.knownBeings = r.state.knownBeings;
    // A record that cannot be written is logged by the writer; the summary and the game go on.
    writeCemeteryRecord(cemeteryFolder()(), entry, r.run, std::chrono::system_clock::now(), readGameVersion());

    // The cemetery record above is written whatever content is loaded; this test holds back just
    // the leaderboard.
    if (!onlyCoreContentLoaded())
        return;
    // Has to come before the score is submitted, since it rebuilds the table that submitScore
    // works from. If the saved version cannot be read, the table built last stays in use.
    if (const std::optional<int> minor = savedMinorVersion(RegionMap::instance().worldFolderName))
        leaderboards.build(*minor);
    leaderboards.submitScore(leaderboardIndexOfRace(r.raceId), f.score);
}
