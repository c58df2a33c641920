/*
 * Checks the effects that bring something into the world: summons, cages, copies of a spent item,
 * and weather. An ability names what to create in its named effects, and the tests then search the
 * entities, the map tile or the weather database for the result. Made things that last for a time
 * end at the current minute plus the duration, with the clock at 100. Entities stay between looped
 * cases, so cases that read a tile take a new one each.
 */
#include "components/Controlled.h"
#include "components/Equipment.h"
#include "components/Ownership.h"
#include "components/Summon.h"
#include "components/Temporary.h"
#include "data/world/WeatherDatabase.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

class EffectSummonTest : public AbilityWorld
{
  protected:
    // The name of the thing to create travels in a list of its own, beside the numeric effects. A
    // duration of 0 is the default.
    static Ability namedAbility(EffectKind kind, const std::string& name, std::vector<AbilityEffect> effects = {},
                                float duration = 0.0f)
    {
        Ability ability = abilityWith(std::move(effects), 0, duration);
        ability.namedEffects.push_back({kind, name});
        return ability;
    }

    // Goes through all entities that have a name, wherever they are, so it also notices something
    // created on the wrong tile or on none.
    int countNamed(const std::string& definition) const
    {
        int count = 0;
        for (const int entity : manager.getEntities(Kelvane::componentTypeId<Name>))
            count += manager.getComponent<Name>(entity).definitionId == definition ? 1 : 0;
        return count;
    }
};

TEST_F(EffectSummonTest, SummonFillsTheFreeTilesAndCountsAlikeTogether)
{
    const int caster = spawnBeing({1, 1, 0});
    const Ability summon =
        namedAbility(EffectKind::Summon, "t_stone", {modifier(EffectKind::SummonCount, 3)}, 5.0f);
    // Three are asked for but only two tiles are offered, so two are made and the use still
    // succeeds.
    ASSERT_TRUE(use(caster, summon, 0, {{4, 4, 0}, {5, 4, 0}}));
    EXPECT_EQ(countNamed("t_stone"), 2);
    ASSERT_EQ(MessageLog::instance().lines.size(), 1u);
    const std::string& line = MessageLog::instance().lines.back().text;
    EXPECT_NE(line.find("2x "), std::string::npos) << line;
    // The two equal stones are merged into one entry with a count. A separator would mean that
    // they had been listed one by one.
    EXPECT_EQ(line.find(", "), std::string::npos) << "one entry: " << line;
    // Made at minute 100 with a duration of 5, so they end at 105.
    for (const int entity : manager.getEntities(Kelvane::componentTypeId<Summon>))
        EXPECT_FLOAT_EQ(manager.getComponent<Temporary>(entity).endTime, 105.0f);
}

TEST_F(EffectSummonTest, NothingMadeIsAFailedSummon)
{
    const int caster = spawnBeing({1, 1, 0});
    for (const char* name : {"", "no_such_thing"}) {
        SCOPED_TRACE(name);
        MessageLog::instance().lines.clear();
        // Summon and cage are both tried with the same name, and each failure writes its own line,
        // which makes two.
        for (const EffectKind kind : {EffectKind::Summon, EffectKind::Cage}) {
            EXPECT_FALSE(use(caster, namedAbility(kind, name), 0, {{4, 4, 0}}));
        }
        EXPECT_EQ(MessageLog::instance().lines.size(), 2u);
        EXPECT_EQ(countNamed("no_such_thing"), 0);
    }
}

TEST_F(EffectSummonTest, ACageWithoutDurationStaysForEver)
{
    const int caster = spawnBeing({1, 1, 0});
    struct Case
    {
        float duration;
        bool temporary;
    };
    int row = 3;
    // Without a duration no Temporary component is attached, so nothing brings the cage to an end.
    // With 5 minutes it ends at 100 + 5 = 105.
    for (const Case& c : {Case{0.0f, false}, Case{5.0f, true}}) {
        SCOPED_TRACE(c.duration);
        ++row;
        ASSERT_TRUE(use(caster, namedAbility(EffectKind::Cage, "t_stone", {}, c.duration), 0, {{4, row, 0}}));
        const int cage = RegionMap::instance().topLayerAt({4, row, 0}).entityId;
        // Entity 0 means that the tile holds no entity, and the component checks below need a real
        // one.
        ASSERT_NE(cage, 0);
        EXPECT_EQ(manager.has<Temporary>(cage), c.temporary);
        EXPECT_FALSE(manager.has<Controlled>(cage)) << "a cage that does not act is nobody's servant";
        if (c.temporary) {
            EXPECT_FLOAT_EQ(manager.getComponent<Temporary>(cage).endTime, 105.0f);
        }
    }
}

TEST_F(EffectSummonTest, ConstructItemCostGivesACopyOnlyByItsChance)
{
    const int player = makePlayer({1, 1, 0});
    give<Equipment>(player);
    const int stone = EntityDatabase::instance().createEntity("t_stone", {0, 0, 0}, manager, 0, 0);
    // The backpack stores unsigned ids, hence the cast. The player has to hold the stone because
    // the ability names it as its cost item.
    manager.getComponent<Equipment>(player).backpack[0] = static_cast<std::uint32_t>(stone);
    struct Case
    {
        const char* name;
        std::vector<AbilityEffect> effects;
        bool copied;
    };
    int row = 3;
    // The value is a chance, so 1.0 is sure to give a copy and no random roll can upset the case.
    // Without the effect the same cost item leaves the tile empty.
    for (const Case& c : {Case{"certain", {modifier(EffectKind::ConstructItemCost, 1.0f)}, true},
                          Case{"absent", {}, false}}) {
        SCOPED_TRACE(c.name);
        ++row;
        Ability ability = abilityWith(c.effects);
        ability.costItem = "t_stone";
        std::vector<Kelvane::GridPosition> tiles{{5, row, 0}};
        std::deque<int> revenge;
        AbilityProcessor::applyEffects(manager, player, ability, 0, tiles, revenge, {});
        const int copy = RegionMap::instance().topLayerAt({5, row, 0}).entityId;
        EXPECT_EQ(copy != 0, c.copied);
        if (copy != 0) {
            EXPECT_EQ(manager.getComponent<Name>(copy).definitionId, "t_stone");
            // The copy belongs to whoever spent the original.
            EXPECT_EQ(manager.getComponent<Ownership>(copy).owner, player);
        }
    }
}

TEST_F(EffectSummonTest, SummonedWeatherStartsAtOnceForTheAbilitysTime)
{
    WeatherDefinition rain;
    rain.id = "t_rain";
    rain.duration = 60.0f;
    // Replaces the whole list, so the sizes and indexes checked below do not depend on other
    // definitions.
    WeatherDatabase::instance().definitions = {rain};
    const int caster = spawnBeing({1, 1, 0});
    EXPECT_FALSE(use(caster, namedAbility(EffectKind::SummonWeather, "t_hail", {}, 5.0f), 0, {{1, 1, 0}}))
        << "a weather nobody defined";
    // A failed request must not leave an entry behind.
    EXPECT_EQ(WeatherDatabase::instance().definitions.size(), 1u);
    EXPECT_TRUE(use(caster, namedAbility(EffectKind::SummonWeather, "t_rain", {}, 5.0f), 0, {{1, 1, 0}}));
    const WeatherDatabase& weather = WeatherDatabase::instance();
    ASSERT_EQ(weather.currentWeather, 0);
    EXPECT_EQ(weather.definitions.front().id, "t_rain");
    EXPECT_TRUE(weather.definitions.front().temporary);
    // The ability's 5 minutes win over the 60 of the definition, and the start is the current
    // minute.
    EXPECT_FLOAT_EQ(weather.definitions.front().duration, 5.0f);
    EXPECT_FLOAT_EQ(weather.definitions.front().startTime, 100.0f);
    // The database is shared by the whole process, so the entries would otherwise reach later
    // tests.
    WeatherDatabase::instance().clear();
}

} // namespace
