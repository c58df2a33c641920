/*
 * Builds the sentence for one event by copying the template of its kind and replacing placeholders
 * in a fixed order. The ids stored in the event lead to beings in the manager and to settlements,
 * states, families, companies and buildings in the registries. Names are escaped by the helpers or
 * at the point of insertion, so the replacing functions take their value as finished text. Many
 * lookups run only when the template holds their placeholder. A kind or cause of death without a
 * text is reported and ends the work with an empty string.
 */
#include "ui/knowledge/HistoryEventText.h"

#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "Kelvane/log/Logger.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "core/WorldClock.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"

namespace {

constexpr int kUnknownNameMessage = 100;

// A missing text is the mod's fault: said once per section and id, not once per frame.
void reportMissingHistoryText(const char* section, int id)
{
    // Both statics outlive the call. The lock makes the test and the insertion one step, since
    // callers holding shared locks may arrive here on several threads at once.
    static std::mutex guard;
    static std::set<std::pair<std::string, int>> told;
    std::lock_guard<std::mutex> lock(guard);
    // emplace reports true only for a pair not yet in the set. Id 7 in "history_events" and id 7
    // in "death_causes" are separate pairs, so each gets its own line.
    if (told.emplace(section, id).second)
        Kelvane::getLogger("errors.log")
            ->error("historyEventText: no \"{}\" text of id {}; its events read as an empty sentence", section, id);
}

std::string unknownHistoryName()
{
    return MessageDatabase::instance().getMessage(kUnknownNameMessage).text;
}

std::string historyFullName(const Kelvane::Manager& manager, unsigned entity)
{
    // Entity 0 stands for no being and is turned away before the manager is asked; the Name test
    // must come before getComponent.
    if (entity == 0 || !manager.has<Name>(static_cast<int>(entity)))
        return unknownHistoryName();
    // The result is already escaped, so callers insert it as it is; escaping it again would alter
    // the text.
    return Kelvane::escapeMarkup(manager.getComponent<Name>(static_cast<int>(entity)).getFullName());
}

// Every occurrence; the search goes on after the inserted text, so a name holding the placeholder
// cannot make it endless.
void replaceEveryPlaceholder(std::string& text, std::string_view placeholder, const std::string& value)
{
    // With "::name met ::name" and the value "Al", the first match is at 0, the search goes on
    // from 2 and finds the second at 7. An empty value also ends, as each replacement shortens the
    // text.
    std::size_t at = text.find(placeholder);
    while (at != std::string::npos) {
        text.replace(at, placeholder.size(), value);
        at = text.find(placeholder, at + value.size());
    }
}

void replaceFirstPlaceholder(std::string& text, std::string_view placeholder, const std::string& value)
{
    // Later occurrences stay in the text as written; a text without the placeholder is left
    // unchanged.
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

// The stored name is the title's pattern ("{} of the Hills" takes the kind's name); braces typed by
// a player cannot throw or swell, as the pattern goes through the safe formatter.
std::string historySettlementName(int settlementId)
{
    const Faction& settlement = std::as_const(FactionRegistry::instance()).getSettlement(settlementId);
    const std::string& kind = LocationDatabase::instance().findSettlement(settlement.race, settlement.level).name;
    // Escaping comes after formatting, so it covers the settlement's pattern and the kind's name
    // alike.
    return Kelvane::escapeMarkup(Kelvane::safeFormat(settlement.name, kind));
}

// Returns a pointer to the manager's own component, or null for entity 0 or a being without a
// Persona. It is for use within the call, under the caller's manager lock.
const Persona* historyPersona(const Kelvane::Manager& manager, unsigned entity)
{
    if (entity == 0 || !manager.has<Persona>(static_cast<int>(entity)))
        return nullptr;
    return &manager.getComponent<Persona>(static_cast<int>(entity));
}

} // namespace

std::string historyEventText(const HistoryEvent& event, const Kelvane::Manager& manager)
{
    const MessageDatabase& messages = MessageDatabase::instance();
    const auto format = messages.historyEvents.find(event.kind);
    if (format == messages.historyEvents.end()) {
        reportMissingHistoryText("history_events", event.kind);
        return std::string();
    }
    const FactionRegistry& factions = FactionRegistry::instance();
    const Persona* persona = historyPersona(manager, event.subject);
    // A copy, because the replacements below rewrite it and the database's template must serve the
    // next event.
    std::string text = format->second;

    std::string subjectName = historyFullName(manager, event.subject);
    // When the event names a family, the subject's own name is joined with that family's name
    // instead of using the full name. The Name test is repeated because historyFullName may have
    // answered with the unknown text.
    if (event.family > 0 && event.subject != 0 && manager.has<Name>(static_cast<int>(event.subject)))
        subjectName = Kelvane::escapeMarkup(manager.getComponent<Name>(static_cast<int>(event.subject)).name + " " +
                                            factions.getFamily(event.family).name);
    replaceEveryPlaceholder(text, "::name", subjectName);
    // The longer placeholder first, so "::settlement" never matches the start of it.
    if (text.find("::settlement_target") != std::string::npos)
        replaceFirstPlaceholder(text, "::settlement_target", historySettlementName(event.targetSettlementId));
    // Looking for the placeholder first spares the registry lookups for templates that mention no
    // settlement.
    if (text.find("::settlement") != std::string::npos)
        replaceFirstPlaceholder(text, "::settlement", historySettlementName(event.settlementId));
    replaceFirstPlaceholder(text, "::state", Kelvane::escapeMarkup(factions.getState(event.stateId).name));
    if (text.find("::death_cause") != std::string::npos) {
        // Without a Persona the cause reads as the unknown name, while a Persona whose cause has
        // no text gives up the whole sentence.
        std::string cause = unknownHistoryName();
        if (persona != nullptr) {
            const auto found = messages.deathCauses.find(persona->value7);
            if (found == messages.deathCauses.end()) {
                reportMissingHistoryText("death_causes", persona->value7);
                return std::string();
            }
            cause = found->second;
        }
        replaceFirstPlaceholder(text, "::death_cause", cause);
    }
    if (text.find("::death_by") != std::string::npos) {
        // The value brings its own leading space, so the placeholder can follow a word directly:
        // "A::death_by" becomes "A Bob", or just "A" when no killer is recorded or the killer has
        // no Name.
        std::string killer;
        if (persona == nullptr)
            killer = " " + unknownHistoryName();
        else if (persona->value5 != 0 && manager.has<Name>(persona->value5))
            killer = " " + historyFullName(manager, static_cast<unsigned>(persona->value5));
        replaceFirstPlaceholder(text, "::death_by", killer);
    }
    if (text.find("::related_entity") != std::string::npos)
        replaceEveryPlaceholder(text, "::related_entity", historyFullName(manager, event.related));
    if (event.relatedFamily > 0)
        replaceFirstPlaceholder(text, "::related_family",
                                Kelvane::escapeMarkup(factions.getFamily(event.relatedFamily).name));
    // This cannot hit the inside of "::related_family", where an underscore and not the colons
    // stands before "family".
    replaceFirstPlaceholder(text, "::family", Kelvane::escapeMarkup(factions.getFamily(event.family).name));
    if (text.find("::company") != std::string::npos)
        replaceFirstPlaceholder(text, "::company",
                                Kelvane::escapeMarkup(std::as_const(CompanyRegistry::instance()).getCompany(event.companyId).name));
    if (text.find("::building_name") != std::string::npos)
        replaceFirstPlaceholder(text, "::building_name",
                                Kelvane::escapeMarkup(BuildingRegistry::instance().getBuildingDefinition(event.text).name));
    if (text.find("::age") != std::string::npos) {
        std::string age = unknownHistoryName();
        if (persona != nullptr) {
            // A positive value2 is taken as the last year, otherwise the current year counts. Born
            // in 980, a being with value2 1020 reads as 40, and one with value2 0 in the year 1030
            // as 50. Days are not considered.
            const int until = persona->value2 > 0 ? persona->value2 : WorldClock::instance().year;
            age = std::to_string(until - persona->birthYear);
        }
        replaceFirstPlaceholder(text, "::age", age);
    }
    return text;
}
