/*
 * Checks that a race grants the effect kinds of the passives it names. The race holds only ids,
 * and the passives themselves are registered in the shared SkillDatabase, so they have to be set
 * there before hasPassiveEffect is asked.
 */
#include <gtest/gtest.h>

#include "data/character/Race.h"
#include "data/skills/SkillDatabase.h"

namespace {

Passive racePassiveOf(const std::string& id, std::vector<PassivePropertyKind> kinds)
{
    Passive passive;
    passive.id = id;
    passive.name = id;
    // One property per kind, in the order given, so a case can ask for a kind that is not the
    // first.
    for (PassivePropertyKind kind : kinds) {
        PassiveProperty property;
        property.kind = kind;
        passive.properties.push_back(property);
    }
    return passive;
}

TEST(RacePassives, ARaceGrantsTheKindsOfItsKnownPassives)
{
    SkillDatabase& skills = SkillDatabase::instance();
    skills.setPassive(racePassiveOf("race_test_hardy", {PassivePropertyKind::DisableConsumer,
                                                        PassivePropertyKind::ResourceDiscovery}));
    skills.setPassive(racePassiveOf("race_test_watchful", {PassivePropertyKind::FamineDisplay}));
    struct PassiveCase
    {
        const char* name;
        std::vector<std::string> passives;
        PassivePropertyKind kind;
        bool grants;
    };
    // An unknown id neither ends the search, so a known passive after it still counts, nor grants
    // anything itself, not even the kind None.
    const PassiveCase cases[] = {
        {"no passives", {}, PassivePropertyKind::DisableConsumer, false},
        {"first kind of two", {"race_test_hardy"}, PassivePropertyKind::DisableConsumer, true},
        {"second kind of two", {"race_test_hardy"}, PassivePropertyKind::ResourceDiscovery, true},
        {"a kind none has", {"race_test_hardy", "race_test_watchful"}, PassivePropertyKind::OceanTravel, false},
        {"an unknown name is passed over", {"race_test_nobody", "race_test_watchful"},
         PassivePropertyKind::FamineDisplay, true},
        {"an unknown name alone", {"race_test_nobody"}, PassivePropertyKind::None, false},
    };
    for (const PassiveCase& c : cases) {
        Race race;
        race.passives = c.passives;
        EXPECT_EQ(race.hasPassiveEffect(static_cast<int>(c.kind)), c.grants) << c.name;
    }
}

} // namespace
