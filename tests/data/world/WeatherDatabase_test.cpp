/*
 * Exercises the weather list through its whole life: periodic checks that may start a weather,
 * explicit starts, replacement, removal of temporary entries, and saving to and reading from text.
 * The running weather is known by its index in definitions, with -1 for none, and starting one
 * brings it to the front, so positions in the list shift between steps. Trigger messages go to the
 * shared MessageLog instance, which outlives a single test.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/util/Random.h"
#include "components/SaveText.h"
#include "data/texts/MessageLog.h"
#include "data/world/WeatherDatabase.h"

namespace {

// The defaults give a weather that belongs to no biome and has no chance to start. Its checks are
// 60 apart, which the time values in the tests build on.
WeatherDefinition weatherNamed(const std::string& id, std::set<int> biomes = {}, float chance = 0.0f)
{
    WeatherDefinition weather;
    weather.id = id;
    weather.name = id + " name";
    weather.biomes = std::move(biomes);
    weather.triggerChance = chance;
    weather.triggerEvery = 60.0f;
    weather.duration = 120.0f;
    return weather;
}

std::vector<std::string> weatherIds(const WeatherDatabase& database)
{
    std::vector<std::string> ids;
    for (const WeatherDefinition& weather : database.definitions)
        ids.push_back(weather.id);
    return ids;
}

// A definition with every field away from its default, a text in each of the free-text fields.
WeatherDefinition fullWeather(const std::string& text)
{
    // The floats used here are exact in binary and need at most six decimals, the precision of the
    // saved text, so a round trip can be compared with ==.
    WeatherDefinition weather = weatherNamed("id" + text, {-3, 4, 17}, 0.25f);
    weather.name = "name" + text;
    weather.animation = "anim" + text;
    // The empty entry in the middle must survive reading back, so the list cannot be rebuilt by
    // skipping empty parts.
    weather.abilities = {"first" + text, "", text};
    weather.abilityTriggerTime = 12.5f;
    weather.disabledUnderRoof = true;
    weather.triggerMessage = "message" + text;
    weather.animationTick = 400.0f;
    weather.lastCheck = -321.75f;
    weather.startTime = 99.0f;
    weather.temporary = true;
    weather.stopOnMapExit = true;
    return weather;
}

TEST(WeatherDatabase, ADueDefinitionOfTheBiomeIsCheckedOnceItsIntervalHasPassed)
{
    struct Case
    {
        const char* what;
        float now;
        int biome;
        bool checked;
    };
    // The last check was at 100 and the interval is 60, so the definition is due from 160 on, that
    // moment included. With a chance of 0 nothing starts, and lastCheck is the one trace a check
    // leaves.
    const Case cases[] = {
        {"half a minute early", 159.5f, 7, false},
        {"exactly due", 160.0f, 7, true},
        {"due, another biome", 500.0f, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeatherDatabase database;
        database.definitions = {weatherNamed("rain", {7}, 0.0f)};
        database.definitions[0].lastCheck = 100.0f;
        EXPECT_FALSE(database.tryTriggerWeather(c.now, c.biome, 1.0f));
        EXPECT_EQ(database.definitions[0].lastCheck, c.checked ? c.now : 100.0f);
        EXPECT_EQ(database.currentWeather, -1);
    }
}

TEST(WeatherDatabase, TheChosenWeatherLeadsTheListAndAFactorCanMakeItCertain)
{
    Kelvane::seedRandom(11);
    for (int round = 0; round < 50; ++round) {
        WeatherDatabase database;
        // W has no biome and is passed over. X is due, but its chance of 0 times 2 fails. Y
        // reaches 0.5 * 2 = 1 and starts before Z is looked at. The list is then rotated to begin
        // at Y, which gives Y, Z, W, X.
        database.definitions = {weatherNamed("W"), weatherNamed("X", {3}, 0.0f), weatherNamed("Y", {3}, 0.5f),
                                weatherNamed("Z", {3}, 0.5f)};
        ASSERT_TRUE(database.tryTriggerWeather(200.0f, 3, 2.0f)) << "0.5 times 2 always starts";
        EXPECT_EQ(weatherIds(database), (std::vector<std::string>{"Y", "Z", "W", "X"}));
        EXPECT_EQ(database.currentWeather, 0);
        EXPECT_EQ(database.definitions[0].startTime, 200.0f);
        EXPECT_EQ(database.definitions[3].lastCheck, 200.0f) << "the failed draw before it is a check too";
        EXPECT_EQ(database.definitions[1].lastCheck, 0.0f) << "the walk stops at the chosen one";
        EXPECT_FALSE(database.tryTriggerWeather(400.0f, 3, 2.0f)) << "one weather at a time";
    }
}

TEST(WeatherDatabase, StartingAndReplacingWeatherAppendCopies)
{
    // The log instance is shared by the whole process, so it is emptied here for the count below
    // and again at the end for later tests.
    MessageLog::instance().lines.clear();
    WeatherDatabase database;
    database.definitions = {weatherNamed("W", {1, 2}), weatherNamed("X", {5})};
    database.definitions[1].triggerMessage = "Snow * falls | ^";

    database.startWeather("X", 30.0f, true, true, 45.0f);
    EXPECT_EQ(weatherIds(database), (std::vector<std::string>{"X", "W", "X"}));
    EXPECT_EQ(database.currentWeather, 0);
    // This refers into definitions, which the next startWeather call enlarges, so the checks after
    // that call index the list anew.
    const WeatherDefinition& started = database.definitions[0];
    EXPECT_TRUE(started.temporary);
    EXPECT_EQ(started.duration, 45.0f);
    EXPECT_EQ(started.startTime, 30.0f);
    EXPECT_EQ(started.lastCheck, 30.0f);
    ASSERT_EQ(MessageLog::instance().lines.size(), 1u);
    EXPECT_EQ(MessageLog::instance().lines.back().text, "Snow * falls | ^");

    database.startWeather("nothing", 40.0f, false, false, 0.0f);
    EXPECT_EQ(database.definitions.back(), WeatherDefinition{}) << "an unknown id copies an empty weather";
    EXPECT_EQ(database.definitions[0].startTime, 30.0f) << "joining the list starts nothing";

    database.dropTemporaryWeather();
    EXPECT_EQ(database.definitions.size(), 4u) << "never while a weather runs";
    database.stopWeather();
    database.dropTemporaryWeather();
    EXPECT_EQ(weatherIds(database), (std::vector<std::string>{"W", "X", ""}));

    // The biomes move over: W keeps its place but loses {1, 2}, and a copy of X carrying them is
    // appended.
    database.replaceWeather("W", "X");
    EXPECT_TRUE(database.definitions[0].biomes.empty());
    EXPECT_EQ(database.definitions.back().id, "X");
    EXPECT_EQ(database.definitions.back().biomes, (std::set<int>{1, 2}));
    MessageLog::instance().lines.clear();
}

TEST(WeatherDatabase, FindingAWeatherFallsBackToTheFirstThenToAnEmptyOne)
{
    WeatherDatabase database;
    EXPECT_EQ(database.findWeather("rain"), WeatherDefinition{});
    database.definitions = {weatherNamed("W"), weatherNamed("X")};
    EXPECT_EQ(database.findWeather("X").id, "X");
    EXPECT_EQ(database.findWeather("fog").id, "W");
}

TEST(WeatherDatabase, StateTextsReadBackWhateverTheTextsHold)
{
    WeatherDatabase empty;
    // The state opens with the current index and the number of definitions, which are followed by
    // one record each.
    EXPECT_EQ(empty.serialize(), "-1|0");

    std::vector<std::string> texts{"", "plain words", "*", "|", "^", "%", "%7C", "a\nb\r\n", "*|^%\n&,+;"};
    // And texts made mostly of what the save line is cut at.
    std::mt19937_64 random(4121);
    // The percent sign next to 7 and C lets the random texts contain what looks like an escape
    // already, such as "%7C". Reading must give that back literally and not as a separator.
    const std::string alphabet = "*|^%\n\r&,+;7Ca ";
    for (int i = 0; i < 100; ++i) {
        std::string text;
        // Lengths run from 0 to 11. The fixed seed and plain remainders give the same texts with
        // any standard library.
        for (std::size_t n = random() % 12; n > 0; --n)
            text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        WeatherDatabase database;
        database.definitions = {fullWeather(text), weatherNamed("plain")};
        database.currentWeather = 0;
        const std::string state = database.serialize();
        EXPECT_EQ(state.find('\n'), std::string::npos);
        EXPECT_EQ(state.find('^'), std::string::npos) << "the save line goes on after a '^'";
        WeatherDatabase read;
        read.deserialize(state);
        EXPECT_EQ(read.definitions, database.definitions);
        EXPECT_EQ(read.currentWeather, 0);
        EXPECT_EQ(read.serialize(), state);
    }
}

TEST(WeatherDatabase, RecordsKeepTheirLayout)
{
    WeatherDefinition weather = weatherNamed("Rain_1");
    weather.abilities = {"Soaked"};
    weather.biomes = {9, -2};
    weather.triggerChance = 0.25f;
    // The ability and biome lists are each preceded by their count: "1*Soaked", then "2*-2*9", in
    // ascending order because biomes is a set. The two trailing zeros are the temporary and
    // stopOnMapExit flags.
    EXPECT_EQ(weather.serialize(), "Rain_1*Rain_1 name**0.000000*0*120.000000*60.000000*0.250000**0.000000*"
                                   "0.000000*0.000000*1*Soaked*2*-2*9*0*0");

    WeatherDefinition old;
    // This record ends after its two list counts, both 0. The absent flags must read as false
    // rather than make the record invalid.
    old.deserialize("Rain*Rain**0*1*5*6*0.5*wet*0*0*0*0*0");
    EXPECT_EQ(old.id, "Rain");
    EXPECT_TRUE(old.disabledUnderRoof);
    EXPECT_EQ(old.triggerMessage, "wet");
    EXPECT_FALSE(old.temporary) << "a record from before the trailing flags";
    EXPECT_FALSE(old.stopOnMapExit);
}

TEST(WeatherDatabase, AStateThatDoesNotReadChangesNothing)
{
    WeatherDatabase database;
    database.definitions = {weatherNamed("W")};
    database.currentWeather = 0;
    // In turn: two records announced but one given, a word where a number belongs, three abilities
    // announced with too few parts left, and an index that is no number. Each must throw before
    // the list or the index is touched.
    for (const char* state : {"0|2|W*W**0*0*0*0*0**0*0*0*0*0", "0|1|W*W**0*0*zero*0*0**0*0*0*0*0",
                              "0|1|W*W**0*0*0*0*0**0*0*0*3*a*0", "x|0"}) {
        SCOPED_TRACE(state);
        EXPECT_THROW(database.deserialize(state), SaveTextError);
        EXPECT_EQ(weatherIds(database), std::vector<std::string>{"W"});
        EXPECT_EQ(database.currentWeather, 0);
    }
    database.deserialize("4|1|V*V**0*0*0*0*0**0*0*0*0*0");
    EXPECT_EQ(database.currentWeather, -1) << "an index past the list runs nothing";
}

} // namespace
