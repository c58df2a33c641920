/*
 * Exercises the shared AbilityDatabase: lookups by id, search by name, replacing abilities,
 * merging stackers, and the code that builds on it. The fixture loads three abilities (bolt, heal
 * and spark) before a test and clears the database on both sides of it. The later tests go through
 * AbilityUser, Effects and grantAbility, which are given only ids and must take names and costs
 * from the records loaded here.
 */
#include "data/abilities/AbilityDatabase.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "AbilityFixtures.h"
#include "components/AbilityUser.h"
#include "components/Effects.h"
#include "data/abilities/AbilityReader.h"
#include "data/abilities/GrantAbility.h"

using nlohmann::json;

namespace {

// Sets the id and the name alone, so the other members keep their defaults and a test can tell
// such a record only by these two.
Ability named(std::string id, std::string name)
{
    Ability ability;
    ability.id = std::move(id);
    ability.name = std::move(name);
    return ability;
}

class AbilityDatabaseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // instance() hands out one object for the whole process, so anything an earlier test left
        // in it would change the counts and searches below. replaceAbilities must come after the
        // clear.
        database.clear();
        database.replaceAbilities({{"bolt", named("bolt", "Lightning Bolt")},
                                   {"heal", named("heal", "Mend Wounds")},
                                   {"spark", readAbility(abilityFixture("minimal_ability.json"))}});
    }
    void TearDown() override { database.clear(); }

    AbilityDatabase& database = AbilityDatabase::instance();
};

TEST_F(AbilityDatabaseTest, UnknownIdsGiveDefaultRecords)
{
    // An unknown id does not throw. The caller gets a default record and can recognise the miss by
    // its empty id, since count and unsetTime have defaults that are not zero.
    const Ability missing = database.getAbility("nothing");
    EXPECT_TRUE(missing.id.empty());
    EXPECT_EQ(missing.count, 1);
    EXPECT_EQ(missing.unsetTime, -1000.0f);
    EXPECT_EQ(database.getEffect("nothing"), AbilityStacker{});
    EXPECT_EQ(database.getAbility("spark").name, "Spark");
}

TEST_F(AbilityDatabaseTest, SearchIgnoresLetterCaseAndEmptyMatchesAll)
{
    struct Case
    {
        std::string query;
        std::vector<std::string> ids;
    };
    // The query is compared with the name and not the id: "n" occurs in Lightning Bolt and Mend
    // Wounds, but in neither of the ids bolt and heal. "ing b" shows that a match may run across
    // the space between two words.
    const Case cases[] = {
        {"", {"bolt", "heal", "spark"}},
        {"BOLT", {"bolt"}},
        {"n", {"bolt", "heal"}},
        {"ing b", {"bolt"}},
        {"frost", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::string> ids;
        for (const auto& [id, ability] : database.searchAbilities(c.query))
            ids.push_back(id);
        EXPECT_EQ(ids, c.ids);
    }
    ASSERT_EQ(database.listAbilities().size(), 3u);
    EXPECT_EQ(database.listAbilities()[2].id, "spark");
}

TEST_F(AbilityDatabaseTest, HandOverReplacesEveryAbility)
{
    // The new map takes the place of the old one and is not merged into it: bolt is gone and one
    // ability is left of the former three. Stackers behave differently, see mergeStackers below.
    database.replaceAbilities({{"new", named("new", "New")}});
    EXPECT_TRUE(database.getAbility("bolt").id.empty());
    EXPECT_EQ(database.listAbilities().size(), 1u);
}

TEST_F(AbilityDatabaseTest, StackerFilesKeepTheirFirstOfAnIdAndLaterModsReplace)
{
    const auto stackers = readAbilityStackers(abilityFixture("stackers.json"), "stackers.json");
    // "broken" has an image that is no number and is skipped; the rest of the file still loads.
    ASSERT_EQ(stackers.size(), 3u);
    const AbilityStacker& chill = stackers.at("chill");
    EXPECT_EQ(chill.name, "Chill");
    EXPECT_EQ(chill.duration, 20.0f);
    EXPECT_EQ(chill.maxStacks, 5);
    EXPECT_EQ(chill.effects,
              (std::vector<AbilityEffect>{{EffectKind::MovementSpeed, EffectValue::ofFloat(-0.1f)},
                                          {EffectKind::StackerCount, EffectValue::ofInt(5)}}));
    // One effect of kind EffectPerStack is spread over three containers: its name is in
    // namedEffects, while the second and the per-stack value sit in maps under the same kind. Code
    // that changes one of them has to keep the others in step.
    EXPECT_EQ(chill.namedEffects, (std::vector<NamedAbilityEffect>{{EffectKind::EffectPerStack, "chill"}}));
    EXPECT_EQ(chill.secondaryValues.at(EffectKind::EffectPerStack),
              EffectValue::ofKind(EffectKind::Frostbite));
    EXPECT_EQ(chill.stackValues.at(EffectKind::EffectPerStack), EffectValue::ofFloat(0.5f));
    const AbilityStacker& shortOne = stackers.at("short");
    EXPECT_EQ(shortOne.duration, 0.0f);
    EXPECT_EQ(shortOne.maxStacks, kDefaultMaxStacks);
    EXPECT_TRUE(shortOne.effects.empty());

    database.mergeStackers(stackers);
    AbilityStacker later;
    later.id = "rage";
    later.name = "Fury";
    // The second merge brings rage alone. Its record wins over whatever was held under that id,
    // while chill from the first merge has to survive.
    database.mergeStackers({{"rage", later}});
    EXPECT_EQ(database.getEffect("rage").name, "Fury");
    EXPECT_EQ(database.getEffect("chill").maxStacks, 5);
}

TEST_F(AbilityDatabaseTest, SavedCopiesAreRebuiltFromTheCurrentDefinitions)
{
    AbilityUser user;
    // The saved text holds ids and the state of each copy, but no names or costs. Of spark's
    // entry, 5 comes back as the item entity and keen as an amplifier, while the name Spark and
    // the stamina cost 4 can only come from the database. The abilities therefore have to be
    // loaded before a save is read.
    user.deserialize("0|2|spark*5*1*keen|bolt*0*0|0");
    ASSERT_EQ(user.abilities.size(), 2u);
    EXPECT_EQ(user.abilities[0].name, "Spark");
    EXPECT_EQ(user.abilities[0].costStamina, 4);
    EXPECT_EQ(user.abilities[0].itemEntity, 5);
    EXPECT_EQ(user.abilities[0].amplifiers, (std::vector<std::string>{"keen"}));
    EXPECT_EQ(user.abilities[1].name, "Lightning Bolt");

    Effects effects;
    // An active effect stores its ability in the same way, by id, so heal gets its name Mend
    // Wounds from the database.
    effects.deserialize("1|heal*0*0|60.000000||-1.000000|0.000000|0");
    EXPECT_EQ(effects.activeEffects[0].ability.name, "Mend Wounds");
}

TEST_F(AbilityDatabaseTest, GrantingAnAbilityAddsTheUserWhenMissing)
{
    Kelvane::Manager manager;
    manager.registerComponentType<AbilityUser>();
    const int entity = manager.createEntity();
    // The entity has no AbilityUser yet, so the first grant has to add the component and the
    // second has to reuse it. The component type must be registered with the manager before
    // either.
    grantAbility(manager, entity, "bolt");
    grantAbility(manager, entity, "spark");
    const AbilityUser& user = manager.getComponent<AbilityUser>(entity);
    ASSERT_EQ(user.abilities.size(), 2u);
    EXPECT_EQ(user.abilities[0].name, "Lightning Bolt");
    EXPECT_EQ(user.abilities[1].id, "spark");
    // Slots hold positions in the abilities list, not ids: bolt is entry 0 and takes the first
    // slot, spark is entry 1 and takes the next.
    EXPECT_EQ(user.slots[0], 0);
    EXPECT_EQ(user.slots[1], 1);

    // With a full bar the ability is owned but on no slot.
    manager.getComponent<AbilityUser>(entity).slots.fill(0);
    // Bolt is already owned, yet granting it again adds another copy. That copy is entry 2 of the
    // list, so counting no slot with the value 2 shows that the full bar was left alone.
    grantAbility(manager, entity, "bolt");
    EXPECT_EQ(manager.getComponent<AbilityUser>(entity).abilities.size(), 3u);
    EXPECT_EQ(std::count(user.slots.begin(), user.slots.end(), 2), 0);
}

} // namespace
