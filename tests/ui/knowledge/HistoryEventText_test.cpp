// History events as sentences: placeholders, who a name stands for, ages, and texts that must not
// hang, throw or open a link.

#include "ui/knowledge/HistoryEventText.h"

#include <gtest/gtest.h>

#include "data/history/BuildingRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "ui/knowledge/KnowledgeTestSupport.h"

namespace {

// Turns hand-made events into sentences and compares them with the expected text word for word.
// sentence stores a format under the event's kind and then asks for the text through
// lockedSentence, which holds shared locks on the company, faction and building registries during
// the call. Tests that change a registry do so in a block of their own, so that the write lock is
// gone before a sentence is asked for.
class HistorySentences : public KnowledgeWorldTest
{
  protected:
    std::string sentence(const std::string& format, const HistoryEvent& event)
    {
        // The format replaces whatever the kind had, so cases that share a kind can follow one
        // another.
        MessageDatabase::instance().historyEvents[event.kind] = format;
        return lockedSentence(event);
    }

    // As the screens ask: under the shared locks of what the sentence reads.
    std::string lockedSentence(const HistoryEvent& event)
    {
        // The locks last until the function returns. Calling this while the same thread holds the
        // write lock of one of these registries would block it.
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared},
                           {FactionRegistry::instance().lock, LockMode::Shared},
                           {BuildingRegistry::instance().lock, LockMode::Shared}};
        return historyEventText(event, manager);
    }

    // An event with only a subject; a family of -1 means none. Tests fill in the other fields they
    // need.
    HistoryEvent about(int subject, int family = -1)
    {
        HistoryEvent event;
        event.kind = 1;
        event.subject = static_cast<unsigned>(subject);
        event.family = family;
        return event;
    }
};

TEST_F(HistorySentences, PlaceholdersAreReplacedByWhatTheEventNames)
{
    const int ada = being("Ada", false, "Lady", "of Fen");
    const int bo = being("Bo");
    const int millers = family("Miller");
    const int coopers = family("Cooper");
    const int town = settlement("Brook");
    const int city = settlement("Stone", 2);
    int realm = 0;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        // Only the id is kept, since the state itself may be read only under the lock.
        realm = factions.createState("Northmarch").id;
    }
    HistoryEvent event = about(ada);
    event.related = static_cast<unsigned>(bo);
    event.settlementId = town;
    event.targetSettlementId = city;
    event.stateId = realm;
    struct Case
    {
        const char* format;
        int family;
        int relatedFamily;
        const char* expected;
    };
    // Each ::name is replaced, but only the first ::state. Family 0 counts as none and gives the
    // full name with its titles, while a real family gives "Ada Miller". ::settlement is also the
    // start of ::settlement_target, so both orders are tried: replacing the shorter one carelessly
    // would leave "_target" behind.
    const Case cases[] = {
        {"Nothing happened.", -1, -1, "Nothing happened."},
        {"::name met ::name.", -1, -1, "Lady Ada of Fen met Lady Ada of Fen."},
        {"::name wed.", 0, -1, "Lady Ada of Fen wed."},
        {"::name wed.", millers, -1, "Ada Miller wed."},
        {"::state and ::state", -1, -1, "Northmarch and ::state"},
        {"::name married ::related_entity of the ::related_family family.", -1, -1,
         "Lady Ada of Fen married Bo of the ::related_family family."},
        {"::related_entity of the ::related_family family, of the ::family family.", millers, coopers,
         "Bo of the Cooper family, of the Miller family."},
        {"From ::settlement to ::settlement_target.", -1, -1, "From Brook Hamlet to The Town of Stone."},
        {"To ::settlement_target from ::settlement.", -1, -1, "To The Town of Stone from Brook Hamlet."},
    };
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        // A stored name is the title's pattern.
        factions.getSettlement(town).name = "Brook {}";
        // A name without braces is shown as it stands, while "Brook {}" takes in the word for the
        // settlement's kind and becomes "Brook Hamlet".
        factions.getSettlement(city).name = "The Town of Stone";
    }
    for (const Case& c : cases) {
        event.family = c.family;
        event.relatedFamily = c.relatedFamily;
        EXPECT_EQ(sentence(c.format, event), c.expected) << c.format;
    }
}

TEST_F(HistorySentences, DeathsNameTheCauseTheKillerWhileNamedAndTheAge)
{
    const int victim = being("Cal");
    const int killer = being("Dax", false, "Black");
    Persona& persona = manager.getComponent<Persona>(victim);
    persona.birthYear = 12;
    // value7 chooses the cause of death, and 2 reads "was slain". Below, value5 holds the killer
    // and value2 the year of death.
    persona.value7 = 2;
    WorldClock::instance().year = 40;
    const std::string format = "::name ::death_cause::death_by at the age of ::age.";
    struct Case
    {
        int killer;
        bool killerNamed;
        int deathYear;
        const char* expected;
    };
    // With birth in year 12, a death in 30 gives 18. A death year of 0 counts up to the clock's
    // year, 40 - 12 = 28. The second case takes the killer's name away for good, so the case that
    // needs it stands first.
    const Case cases[] = {
        {killer, true, 30, "Cal was slain Black Dax at the age of 18."},
        {killer, false, 30, "Cal was slain at the age of 18."},
        {0, true, 0, "Cal was slain at the age of 28."},
    };
    for (const Case& c : cases) {
        persona.value5 = c.killer;
        persona.value2 = c.deathYear;
        if (!c.killerNamed && manager.has<Name>(killer))
            manager.removeComponent(killer, Kelvane::componentTypeId<Name>);
        EXPECT_EQ(sentence(format, about(victim)), c.expected);
    }
}

TEST_F(HistorySentences, MissingNamesTextsAndHostileNamesNeitherThrowNorHang)
{
    // An entity with neither Name nor Persona: its name, cause of death and age all have to read
    // "Unknown".
    const int nameless = manager.createEntity();
    const int loop = being("::name [link=webLink@https://x]y[/link]");
    // The name is itself a format with a huge width. It has to come out as written, and not be run
    // as a pattern that pads the text to 99999 characters.
    const int town = settlement("{:>99999}");
    HistoryEvent event = about(nameless);
    EXPECT_EQ(sentence("::name and ::related_entity", event), "Unknown and Unknown");
    EXPECT_EQ(sentence("::name ::death_cause at ::age", event), "Unknown Unknown at Unknown");
    event = about(loop);
    event.settlementId = town;
    // The name is kept as written, escaped so it draws as text, and its placeholder is not replaced again.
    EXPECT_EQ(sentence("::name, ::name", event),
              "::name [[link=webLink@https://x]y[[/link], ::name [[link=webLink@https://x]y[[/link]");
    EXPECT_EQ(sentence("In ::settlement.", event), "In {:>99999}.");
    event.kind = 77;
    MessageDatabase::instance().historyEvents.erase(77);
    // lockedSentence is called directly, because sentence would store a format for kind 77 again.
    // A kind without a text gives an empty sentence.
    EXPECT_EQ(lockedSentence(event), "");
    Persona& persona = manager.getComponent<Persona>(loop);
    // A cause with no text of its own gives an empty string, not a read past the table.
    persona.value7 = 99;
    EXPECT_EQ(sentence("::death_cause", about(loop)), "");
}

} // namespace
