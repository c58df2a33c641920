// The knowledge book's lists: what a search finds, in which group, and which of equal names stays.

#include "ui/knowledge/KnowledgeLists.h"

#include <gtest/gtest.h>

#include "ui/knowledge/KnowledgeTestSupport.h"

namespace {

// Builds the lists of beings and settlements from a small world and compares which entries a
// search leaves in them. Beings are split into marked and unmarked ones, each group a map from a
// lower-cased name to its entry, so a comparison also checks the order. The function here takes
// the names as written out of a group, in the order of its keys.
std::vector<std::string> listedNames(const std::map<std::string, BeingListEntry>& group)
{
    std::vector<std::string> names;
    for (const auto& [key, entry] : group)
        names.push_back(entry.name);
    return names;
}

using KnowledgeLists = KnowledgeWorldTest;

TEST_F(KnowledgeLists, ASearchFindsNamesWhateverTheCaseAnywhereInTheName)
{
    being("Anna");
    being("Joanna", true);
    being("Bertram");
    struct Case
    {
        const char* search;
        std::vector<std::string> marked;
        std::vector<std::string> unmarked;
    };
    // The search looks anywhere in the name and ignores case: "anna" finds both Anna and Joanna.
    // An empty search keeps everyone, and a mark changes only the group a being is listed in.
    const Case cases[] = {
        {"", {"Joanna"}, {"Anna", "Bertram"}},
        {"anna", {"Joanna"}, {"Anna"}},
        {"ANNA", {"Joanna"}, {"Anna"}},
        {"ram", {}, {"Bertram"}},
        {"zed", {}, {}},
    };
    for (const Case& c : cases) {
        const BeingLists lists = buildBeingLists(manager, c.search);
        EXPECT_EQ(listedNames(lists.marked), c.marked) << c.search;
        EXPECT_EQ(listedNames(lists.unmarked), c.unmarked) << c.search;
    }
}

TEST_F(KnowledgeLists, NamesEqualButForCaseGiveOneEntryPerGroup)
{
    being("Rat");
    being("rat");
    // The marked RAT does not clash with the other two, since each group has its own keys: one
    // entry stays in each, two in all.
    being("RAT", true);
    const BeingLists lists = buildBeingLists(manager, "");
    EXPECT_EQ(lists.unmarked.size(), 1u);
    EXPECT_EQ(lists.marked.size(), 1u);
    EXPECT_EQ(lists.size(), 2u);
}

TEST_F(KnowledgeLists, ABeingGoodAtAMatchingSkillIsFoundAboveLevelTen)
{
    const int smith = being("Gunnar");
    giveSkill(smith, "kw_smithing", 11);
    const int apprentice = being("Olaf");
    // Level 10 is just too low, and "Olaf" holds no "smith", so he is in neither result.
    giveSkill(apprentice, "kw_smithing", 10);
    being("Smithy Sue");
    EXPECT_EQ(listedNames(buildBeingLists(manager, "smith").unmarked), (std::vector<std::string>{"Gunnar", "Smithy Sue"}));
    // A text no skill holds tests names only.
    EXPECT_EQ(listedNames(buildBeingLists(manager, "sue").unmarked), std::vector<std::string>{"Smithy Sue"});
    EXPECT_EQ(skillIdsMatching("s"), (std::vector<std::string>{"kw_smithing", "kw_swords"}));
    // An empty search matches no skill, although it matches every name.
    EXPECT_TRUE(skillIdsMatching("").empty());
}

TEST_F(KnowledgeLists, ABeingWithoutPersonaOrNameIsNotListedAndTheDiedFlagIsCopied)
{
    const int dead = being("Ghost");
    manager.getComponent<Persona>(dead).dead = true;
    // Known to the player and with a Persona, but without a Name, so there is nothing to list it
    // under.
    const int nameless = manager.createEntity();
    manager.addComponent(nameless, KnownByPlayer());
    manager.addComponent(nameless, Persona());
    const BeingLists lists = buildBeingLists(manager, "");
    ASSERT_EQ(lists.unmarked.size(), 1u);
    EXPECT_EQ(lists.unmarked.begin()->second, (BeingListEntry{static_cast<unsigned>(dead), "Ghost", true}));
}

TEST_F(KnowledgeLists, SettlementsAreFoundByNameOrByKindAndEqualNamesKeepTheLowerId)
{
    const int brook = settlement("Brookfield");
    const int stone = settlement("Stonegate", 2);
    // Its key equals that of the first Brookfield, and the id made first stays in the list.
    settlement("brookfield");
    struct Case
    {
        const char* search;
        std::map<std::string, int> listed;
    };
    // "market" stands in neither name: it finds Stonegate by the word for its kind, 2, as "hamlet"
    // finds Brookfield by the default kind.
    const Case cases[] = {
        {"", {{"brookfield", brook}, {"stonegate", stone}}},
        {"BROOK", {{"brookfield", brook}}},
        {"market", {{"stonegate", stone}}},
        {"hamlet", {{"brookfield", brook}}},
        {"nowhere", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildSettlementList(c.search), c.listed) << c.search;
}

TEST_F(KnowledgeLists, LowerCaseTouchesOnlyAsciiLetters)
{
    // The letters outside ASCII keep their case, so a search has to spell "Å" as the name does.
    EXPECT_EQ(lowerAscii("ÅSA Öd-9 Z"), "Åsa Öd-9 z");
}

} // namespace
