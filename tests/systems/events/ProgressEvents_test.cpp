/*
 * Exercises ProgressEvents, the system that drives weather, wind and the weather's animation, in a
 * small two-region world built inside process-wide singletons. A test puts weather definitions
 * into WeatherDatabase, chooses the player's region and the clock's minute, lets time pass, and
 * reads the result from the database, the message log, the GlyphTop components or the animation
 * queue. Those singletons outlive a test, so the fixture's destructor puts them back. The running
 * weather is known by its index in the definitions list, so currentWeather 0 is the first
 * definition and -1 is none.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "SourceTree.h"
#include "components/GlyphTop.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/animations/AnimationDefinitionCheck.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageLog.h"
#include "data/world/Biome.h"
#include "data/world/WeatherDatabase.h"
#include "systems/events/ProgressEvents.h"

namespace {

// Two regions, a desert (0) and a tundra (1), both of weather factor 1; the player in the desert.
class WeatherEventsTest : public ::testing::Test
{
  protected:
    // GoogleTest builds a new fixture for each test. The saved members below are already filled
    // when this body runs, so they hold the values from before the test. Components are registered
    // before the player receives any.
    WeatherEventsTest()
    {
        manager.registerComponents();
        WorldRegions& world = RegionMap::instance().worldRegions;
        world.size = 1;
        world.regions.resize(2);
        world.regions[0].biome = biomeFromName("desert");
        world.regions[1].biome = biomeFromName("tundra");
        for (WorldRegion& region : world.regions)
            region.moisture = 0.5;
        player = manager.createEntity();
        manager.addComponent(player, Position2D({40, 40, 0}, 0));
        manager.addComponent(player, Player{});
        playerEntityId = player;
        WorldClock::instance().minute = 0.0f;
        MessageLog::instance().lines.clear();
    }

    // The calendar can move the day and year along with the minute, so both go back to the values
    // read at construction. Weather, regions and animations are emptied, so the next test starts
    // without them.
    ~WeatherEventsTest() override
    {
        playerEntityId = 0;
        WeatherDatabase::instance().clear();
        RegionMap::instance().worldRegions.clear();
        WorldClock::instance().minute = 0.0f;
        WorldClock::instance().day = savedDay;
        WorldClock::instance().year = savedYear;
        MessageLog::instance().lines.clear();
        GlobalSettings::instance().tileDimensions = savedTile;
        GlobalSettings::instance().windDisabled = savedWind;
        EntityDatabase::instance().clearAnimations();
    }

    // A chance of 1 takes luck out of the tests, and the single biome makes the tundra the one
    // region where it can start. The duration is in clock minutes. Each call returns a fresh value
    // that a test may alter freely.
    static WeatherDefinition snowstorm()
    {
        WeatherDefinition snow;
        snow.id = "snow";
        snow.name = "Snowstorm";
        snow.biomes = {biomeFromName("tundra")};
        snow.triggerChance = 1.0f;
        snow.duration = 120.0f;
        snow.triggerMessage = "Snow whirls.";
        snow.stopOnMapExit = true;
        return snow;
    }

    // Only the region changes. The player stays at 40, 40, so the view and the wind distances are
    // the same in both regions.
    void standIn(int region) { manager.getComponent<Position2D>(player).region = region; }

    // An update of 50 is exactly one step, so each call runs the system once at the given minute
    // and leaves no rest behind.
    void stepAt(float minute)
    {
        WorldClock::instance().minute = minute;
        events.update(50.0f);
    }

    int topGlyphAt(int x, int y)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Position2D({x, y, 0}, 0));
        manager.addComponent(entity, GlyphTop{});
        return entity;
    }

    // In the manager's list, so that the calendar reaches it.
    static ProgressEvents& installedEvents(Manager& manager)
    {
        // The reference is taken before the pointer is moved. Moving a unique_ptr leaves the
        // object where it is, so the reference stays good while the manager keeps the system.
        auto system = std::make_unique<ProgressEvents>(manager);
        ProgressEvents& installed = *system;
        manager.addSystem(std::move(system));
        return installed;
    }

    // Members are built in this order: events needs a finished manager, and the saved values are
    // read before the constructor body or a test can change them.
    Manager manager;
    ProgressEvents& events = installedEvents(manager);
    int player = 0;
    int savedDay = WorldClock::instance().day;
    int savedYear = WorldClock::instance().year;
    glm::ivec2 savedTile = GlobalSettings::instance().tileDimensions;
    bool savedWind = GlobalSettings::instance().windDisabled;
};

TEST_F(WeatherEventsTest, TimeIsSteppedInWholeFiftiesAndTheRestIsCarried)
{
    GlobalSettings::instance().windDisabled = false;
    const int top = topGlyphAt(41, 40);
    struct Case
    {
        float elapsed;
        float carried;
        float phase;
    };
    // The third call makes 40 + 20 = 60, which is one step with 10 left. The fourth makes 140,
    // which is two steps with 40 left. The last makes exactly 50, so nothing is left. Each step
    // adds 0.05 to the phase, giving 0.2 after four.
    const Case cases[] = {{20.0f, 20.0f, 0.0f},
                          {20.0f, 40.0f, 0.0f},
                          {20.0f, 10.0f, 0.05f},
                          {130.0f, 40.0f, 0.15f},
                          {10.0f, 0.0f, 0.2f}};
    for (const Case& c : cases) {
        events.update(c.elapsed);
        EXPECT_FLOAT_EQ(events.accumulator, c.carried);
        EXPECT_NEAR(manager.getComponent<GlyphTop>(top).windPhase, c.phase, 1e-6);
    }
    // In this state the time is still taken in whole steps, but the steps do nothing. If it were
    // saved up instead, leaving the state would release all the missed steps at once.
    manager.getComponent<Player>(player).state = 31;
    events.update(60.0f);
    EXPECT_FLOAT_EQ(events.accumulator, 10.0f) << "the world map's time is used up";
    EXPECT_NEAR(manager.getComponent<GlyphTop>(top).windPhase, 0.2f, 1e-6) << "and nothing moves";
}

TEST_F(WeatherEventsTest, ChanceWeatherStillStartsAfterEachMidnight)
{
    WeatherDatabase::instance().definitions = {snowstorm()};
    // The second day shows that the check is moved back at every midnight, not just at the first.
    for (int day = 1; day <= 2; ++day) {
        SCOPED_TRACE(day);
        WeatherDatabase::instance().stopWeather();
        // In the desert the snowstorm cannot start despite its chance of 1, so this step only sets
        // the time of the next check.
        standIn(0);
        stepAt(1439.5f);
        EXPECT_FLOAT_EQ(events.nextWeatherCheck, 1440.5f);
        // The check due at 1440.5 has to go back by a day together with the clock, to 0.5. Left at
        // 1440.5 it would not be due at 0.6, and no weather could start until the end of the new
        // day.
        WorldClock::instance().minute = 1440.2f;
        manager.advanceCalendar(WorldClock::instance());
        standIn(1);
        stepAt(WorldClock::instance().minute);
        EXPECT_EQ(WeatherDatabase::instance().currentWeather, -1) << "not within a minute of the last check";
        stepAt(0.6f);
        EXPECT_EQ(WeatherDatabase::instance().currentWeather, 0)
            << "a snowstorm in the tundra after midnight";
        EXPECT_EQ(MessageLog::instance().lines.back().text, "Snow whirls.");
        // A further step must not start the running weather again, so its start stays at 0.6.
        stepAt(0.7f);
        EXPECT_FLOAT_EQ(WeatherDatabase::instance().definitions[0].startTime, 0.6f);
    }
}

TEST_F(WeatherEventsTest, RunningWeatherEndsByTimeAndOutsideItsBiomes)
{
    struct Case
    {
        const char* what;
        bool stopOnMapExit;
        int region;
        float minute;
        bool runs;
    };
    // Started at 1000 with a duration of 120, the storm still runs at 1120.0 and is over at
    // 1120.5. At 1010 it has time left, so in the desert stopOnMapExit alone decides.
    const Case cases[] = {
        {"at its last minute", true, 1, 1120.0f, true},
        {"past it", true, 1, 1120.5f, false},
        {"in another biome", true, 0, 1010.0f, false},
        {"in another biome, kept", false, 0, 1010.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeatherDatabase::instance().definitions = {snowstorm()};
        WeatherDatabase::instance().definitions[0].stopOnMapExit = c.stopOnMapExit;
        WeatherDatabase::instance().startWeather("snow", 1000.0f, true, false, 0.0f);
        standIn(c.region);
        stepAt(c.minute);
        // Although the storm's chance is 1, no new one may begin in the step that ended it.
        EXPECT_EQ(WeatherDatabase::instance().running() != nullptr, c.runs);
    }
}

TEST_F(WeatherEventsTest, CopiesForOneShowingGoBeforeTheChoiceNotAfterIt)
{
    WeatherDefinition copy = snowstorm();
    copy.temporary = true;
    WeatherDefinition drizzle = snowstorm();
    drizzle.id = "drizzle";
    drizzle.triggerChance = 0.0f;
    // The copy at index 0 would surely be chosen in the tundra. Were it removed only after the
    // choice, drizzle would slide to index 0 and currentWeather would point at it, though its own
    // chance is 0.
    WeatherDatabase::instance().definitions = {copy, drizzle};
    standIn(1);
    stepAt(5.0f);
    EXPECT_EQ(WeatherDatabase::instance().currentWeather, -1) << "no weather runs under another's name";
    ASSERT_EQ(WeatherDatabase::instance().definitions.size(), 1u);
    EXPECT_EQ(WeatherDatabase::instance().definitions[0].id, "drizzle");
    EXPECT_TRUE(MessageLog::instance().lines.empty());
}

TEST_F(WeatherEventsTest, TheAnimationCoversTheViewOnceATick)
{
    EntityDatabase::instance().setAnimations(
        {{"snowfall", nlohmann::json::parse(R"({"id": "snowfall", "blocking": false, "particles": [],
                                                "sound": {"id": "wind", "volume": 10}})")}});
    GlobalSettings::instance().tileDimensions = {32, 32};
    WeatherDefinition snow = snowstorm();
    snow.animation = "snowfall";
    snow.animationTick = 400.0f;
    WeatherDatabase::instance().definitions = {snow};
    events.queueWeatherAnimation({1920.0f, 1080.0f});
    EXPECT_TRUE(manager.immediateAnimationQueue.empty()) << "no weather, nothing shown";

    WeatherDatabase::instance().startWeather("snow", 0.0f, true, false, 0.0f);
    // The storm ends outside its biome, so the player must be in the tundra for it to survive the
    // update further down.
    standIn(1);
    events.queueWeatherAnimation({1920.0f, 1080.0f});
    ASSERT_EQ(manager.immediateAnimationQueue.size(), 1u);
    // This refers into the queue, so it is read only before the next animation is added.
    const std::vector<Kelvane::GridPosition>& targets = manager.immediateAnimationQueue.front().targets;
    ASSERT_EQ(targets.size(), 60u * 32u);
    // At 32 pixels a tile the view is 60 tiles wide and 33.75 high. Around the player at 40, 40
    // that gives columns 10 to 69 and, with 16 rows each way, rows 24 to 55.
    EXPECT_EQ(targets.front(), (Kelvane::GridPosition{10, 24, 0}));
    EXPECT_EQ(targets.back(), (Kelvane::GridPosition{69, 55, 0}));
    EXPECT_FLOAT_EQ(events.weatherAnimationTimer, 400.0f);

    events.queueWeatherAnimation({1920.0f, 1080.0f});
    EXPECT_EQ(manager.immediateAnimationQueue.size(), 1u) << "not before its tick";
    // Passing 400 uses up the whole tick, so the next request may queue again.
    events.update(400.0f);
    events.queueWeatherAnimation({1920.0f, 1080.0f});
    EXPECT_EQ(manager.immediateAnimationQueue.size(), 2u);
}

TEST_F(WeatherEventsTest, TheCoreWeathersFallAllOverTheView)
{
    AnimationDefinitions definitions;
    for (const auto& file :
         std::filesystem::directory_iterator(sourceRoot() / "data/mods/core_2/animations")) {
        std::ifstream in(file.path());
        const nlohmann::json animation = nlohmann::json::parse(in);
        definitions[animation.at("id").get<std::string>()] = animation;
    }
    EntityDatabase::instance().setAnimations(definitions);
    GlobalSettings::instance().tileDimensions = {32, 32};
    standIn(1);
    // A fixed seed makes the random particle positions, and so the quarters they reach, the same
    // on every run.
    Kelvane::seedRandom(53);
    for (const char* animation : {"core_2_Rain", "core_2_Snowfall", "core_2_Sandstorm", "core_2_Ashfall"}) {
        SCOPED_TRACE(animation);
        WeatherDefinition weather = snowstorm();
        weather.animation = animation;
        WeatherDatabase::instance().definitions = {weather};
        WeatherDatabase::instance().startWeather("snow", 0.0f, true, false, 0.0f);
        // Without this reset the tick of the previous weather could hold back the next animation.
        // The queue is emptied too, so that its front belongs to this weather.
        events.weatherAnimationTimer = 0.0f;
        manager.immediateAnimationQueue.clear();
        events.queueWeatherAnimation({1920.0f, 1080.0f});
        ASSERT_EQ(manager.immediateAnimationQueue.size(), 1u);
        // Each quarter of the view around the player, not only the corner of the last target.
        std::set<std::pair<bool, bool>> quarters;
        for (const AnimationParticle& step : manager.immediateAnimationQueue.front().steps) {
            EXPECT_TRUE(step.position.x >= 10 && step.position.x < 70 && step.position.y >= 24 &&
                        step.position.y < 56)
                << step.position.x << "," << step.position.y;
            // Each pair tells left or right and above or below the player, so a set of four pairs
            // means every quarter was hit.
            quarters.insert({step.position.x < 40, step.position.y < 40});
        }
        EXPECT_EQ(quarters.size(), 4u);
    }
}

TEST_F(WeatherEventsTest, TheWindReachesThirtyTwoTilesAndGustsByItsNoise)
{
    GlobalSettings::instance().windDisabled = false;
    // 72 - 40 is 32 tiles, the last distance the wind reaches, and 73 is one too far. The third
    // top is 32 tiles away along the other axis.
    const int near = topGlyphAt(72, 40);
    const int far = topGlyphAt(73, 40);
    const int level = topGlyphAt(40, 8);
    manager.getComponent<Position2D>(level).z = 5;
    events.update(50.0f);
    EXPECT_FLOAT_EQ(manager.getComponent<GlyphTop>(near).windPhase, 0.05f);
    EXPECT_FLOAT_EQ(manager.getComponent<GlyphTop>(far).windPhase, 0.0f) << "33 tiles away";
    EXPECT_FLOAT_EQ(manager.getComponent<GlyphTop>(level).windPhase, 0.05f) << "levels are not compared";
    EXPECT_EQ(events.windStep, 1);

    struct Case
    {
        double noise;
        float before;
        float after;
    };
    // The result depends on the noise and on the strength before it: 0.35 brings a strength of 5
    // down to 0.65, while 0.85 leaves it at 4.95.
    const Case cases[] = {
        {0.95, 0.0f, 12.35f}, {0.35, 5.0f, 0.65f}, {0.75, 0.0f, 7.45f},
        {0.85, 5.0f, 4.95f},  {0.2, 0.12f, 0.1f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(windStrengthAfter(c.noise, c.before, 50.0f), c.after, 1e-5) << c.noise;

    GlobalSettings::instance().windDisabled = true;
    events.update(50.0f);
    EXPECT_FLOAT_EQ(manager.getComponent<GlyphTop>(near).windPhase, 0.05f) << "switched off";
}

} // namespace
