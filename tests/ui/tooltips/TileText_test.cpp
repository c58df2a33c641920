/*
 * Builds the text of a tile's card from an entity's components and compares it line by line,
 * without drawing anything. The fixture sets the shared world clock to round values and puts them
 * back afterwards, together with the production actions. Tests attach components to a fresh entity
 * and pass it to linesOf(), which wraps it in a layer and returns the lines as a player would read
 * them. Messages the tests do not set appear as "M" and their number.
 */
#include "ui/tooltips/TileText.h"

#include <functional>

#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "Kelvane/log/LogCapture.h"
#include "components/Container.h"
#include "components/Food.h"
#include "components/InProgress.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Ownership.h"
#include "components/Producer.h"
#include "components/RandomResource.h"
#include "components/Temporary.h"
#include "components/Tool.h"
#include "components/Water.h"
#include "core/WorldClock.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/TileLayer.h"
#include "data/manager/Manager.h"

namespace {

// The clock stands at minute 100 of day 1, year 0; days have 1440 minutes, years 100 days.
class TileTextTest : public testing::Test
{
  protected:
    TileTextTest()
    {
        // Component types have to be registered before a test can attach them to an entity.
        manager.registerComponents();
        clock.minute = 100.0f;
        clock.day = 1;
        clock.year = 0;
        clock.minutesPerDay = 1440;
        clock.daysPerYear = 100;
        // These two take a value, so they need a real placeholder in place of the numbered
        // stand-by text.
        texts.db.messages[364] = Kelvane::TextLabel("Gone in {}", Kelvane::WHITE, 0);
        texts.db.messages[416] = Kelvane::TextLabel("{} years", Kelvane::WHITE, 0);
        // Production actions restricted to another race are left out for this one.
        race.id = "tile_folk";
    }
    // The clock and the character database are singletons: without this the changed time and
    // actions would leak into tests that run later.
    ~TileTextTest() override
    {
        clock.minute = saved.minute;
        clock.day = saved.day;
        clock.year = saved.year;
        clock.minutesPerDay = saved.minutesPerDay;
        clock.daysPerYear = saved.daysPerYear;
        CharacterDatabase::instance().productionActions = savedActions;
    }

    // The definition id travels in the layer's name; the pool and production tests use it to reach
    // data that is not held in components.
    std::vector<std::string> linesOf(int entity, const std::string& description, const std::string& definition = "")
    {
        TileLayer layer;
        layer.entityId = entity;
        layer.name = definition;
        return shownLines(buildTileText(manager, layer, description, 300, race));
    }

    const CardMessages texts;
    Manager manager;
    WorldClock& clock = WorldClock::instance();
    // Filled by the member initialisers, which run before the constructor's body changes the
    // clock. It must stay below the clock reference it reads from.
    struct
    {
        float minute;
        int day, year, minutesPerDay, daysPerYear;
    } saved{clock.minute, clock.day, clock.year, clock.minutesPerDay, clock.daysPerYear};
    const std::vector<ProductionAction> savedActions = CharacterDatabase::instance().productionActions;
    Race race;
};

TEST_F(TileTextTest, EachWorldPropertyHasItsLine)
{
    // The covered pool cases find this definition through the layer name "tile_pool"; its liquid
    // type, 2, matches their LiquidSource.
    EntityDatabase::instance().putDefinition(
        {{"id", "tile_pool"}, {"name", "Pool"}, {"liquid_source", {{"type", 2}, {"base_liquid_cover", true}}}});
    const struct
    {
        const char* name;
        std::string description;
        // Attaches the components of the case to the entity made for it.
        std::function<void(int)> give;
        // The expected lines in full, blank ones included, since an empty first line stands for a
        // missing description.
        std::vector<std::string> lines;
        std::string definition;
    } cases[] = {
        {"an item shows only its description", "A knife.",
         [&](int e) {
             // Food is added too, to show that the Item component keeps the food line away.
             manager.addComponent(e, Item(1, 0));
             manager.addComponent(e, Food(3, ""));
         },
         {"A knife."}, ""},
        {"food after a description", "A bush.", [&](int e) { manager.addComponent(e, Food(12, "")); },
         {"A bush.", "", "Food: 12"}, ""},
        {"food without a description: no blank line first", "", [&](int e) { manager.addComponent(e, Food(12, "")); },
         {"", "Food: 12"}, ""},
        {"an endless source", "", [&](int e) { manager.addComponent(e, LiquidSource(3, -1)); },
         {"", "", "Liquid Source: infinite Liquid3"}, ""},
        {"a covered pool of 0 adds only its blank line", "Wet.", [&](int e) { manager.addComponent(e, LiquidSource(2, 0)); },
         {"Wet.", ""}, "tile_pool"},
        {"a covered pool with water in it", "Wet.", [&](int e) { manager.addComponent(e, LiquidSource(2, 4)); },
         {"Wet.", "", "M234"}, "tile_pool"},
        {"unswimmable water adds only its blank line", "Water.", [&](int e) { manager.addComponent(e, Water{}); },
         {"Water.", ""}, ""},
        {"light, rest and tools", "",
         [&](int e) {
             manager.addComponent(e, LightSource(4, -1.0f, {}, -1));
             Tool tool;
             // Given as 3 before 1, while the expected lines run by tool number.
             tool.qualities = {{3, 50}, {1, 20}};
             manager.addComponent(e, tool);
         },
         {"", "", "Light Source: 4", "Tool1 (20%)", "Tool3 (50%)"}, ""},
        {"a respawn rate of 0 shows no respawn line", "Bush.",
         [&](int e) { manager.addComponent(e, RandomResource{}); }, {"Bush."}, ""},
        {"days and minutes until the resource grows back", "Bush.",
         [&](int e) {
             // The last spawn is set to the clock's own time, so the whole rate is still to wait:
             // 3000 = 2 x 1440 + 120, shown as 2 days and 120 minutes.
             RandomResource resource;
             resource.respawnRate = 3000.0;
             resource.lastSpawnMinute = 100.0f;
             resource.lastSpawnDay = 1;
             manager.addComponent(e, resource);
         },
         {"Bush.", "", "M590 2 M591, 120 M386"}, ""},
        {"an owner with neither family nor name adds only its blank line", "Chair.",
         [&](int e) { manager.addComponent(e, Ownership{}); }, {"Chair.", ""}, ""},
        {"an owner by name", "Chair.",
         [&](int e) {
             const int owner = manager.createEntity();
             // The link markup in the name has to come out as plain characters, not as a link.
             manager.addComponent(owner, Name("tile_person", "Odo [link=webLink@http://x]", "", "", ""));
             Ownership ownership;
             ownership.owner = owner;
             manager.addComponent(e, ownership);
         },
         {"Chair.", "", "Owner: Odo [link=webLink@http://x]"}, ""},
        {"open state, container, lifetime and construction", "",
         [&](int e) {
             manager.addComponent(e, Openable{});
             Container chest;
             chest.kind = 3;
             manager.addComponent(e, chest);
             Temporary temporary;
             // The clock stands at 100, so 12.5 minutes are left and the line shows 12.
             temporary.endTime = 112.5f;
             manager.addComponent(e, temporary);
             InProgress work;
             // 1 of 3 is 33.3 percent, shown as 33%.
             work.progress = 1.0f;
             work.required = 3.0f;
             manager.addComponent(e, work);
         },
         {"", "", "M183", "Container: Stash", "Gone in 12", "M109 M391: 33%"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new entity for each case keeps the components of one case out of the next.
        const int entity = manager.createEntity();
        c.give(entity);
        EXPECT_EQ(linesOf(entity, c.description, c.definition), c.lines);
    }
}

TEST_F(TileTextTest, ProductionListsWhatIsReadyAndWhatWaits)
{
    ProductionAction mill;
    mill.id = "tile_mill";
    mill.name = "Milling";
    ProductionAction press;
    press.id = "tile_press";
    press.name = "Pressing";
    ProductionAction dance;
    dance.id = "tile_dance";
    dance.name = "Dancing";
    // The fixture's race is "tile_folk", so this action must leave no line although the product
    // table lists it.
    dance.raceRestriction = {"other_folk"};
    CharacterDatabase::instance().productionActions = {mill, press, dance};
    // Looked up by the layer name that linesOf() is given below.
    EntityTemplates::instance().setProductTable("tile_mill_house",
                                                {{"tile_mill", {}}, {"tile_press", {}}, {"tile_dance", {}}});
    const int entity = manager.createEntity();
    Producer producer;
    // 50 of 200 done gives the 25% behind Milling.
    producer.time = 200.0f;
    producer.progress = {{"tile_mill", 50.0f}};
    // The press is free again at minute 137 of day 1, year 0. The clock stands at minute 100 of
    // that day, which leaves 37 turns.
    producer.delayMinutes = {{"tile_press", 137.0f}};
    producer.delayDays = {{"tile_press", ProducerDelayDay{1, 0}}};
    manager.addComponent(entity, producer);
    // The waiting action comes before the one in progress, the reverse of their order in the
    // table.
    EXPECT_EQ(linesOf(entity, "Mill.", "tile_mill_house"),
              (std::vector<std::string>{"Mill.", "", "Pressing (unavailable for 37 turns)", "Milling (25%)"}));
}

TEST_F(TileTextTest, ARespawnRateBeyondAnyCalendarSaturates)
{
    const int entity = manager.createEntity();
    RandomResource resource;
    // Far beyond what an integer can hold, and converting such a value directly would be undefined
    // behaviour in C++.
    resource.respawnRate = 1e300;
    manager.addComponent(entity, resource);
    const std::vector<std::string> lines = linesOf(entity, "");
    ASSERT_EQ(lines.size(), 3u);
    // Only the start of the line is compared, since the figure after it is merely whatever limit
    // the text settles on.
    EXPECT_EQ(lines[2].rfind("M590 ", 0), 0u) << lines[2];
}

TEST_F(TileTextTest, AContainerOrOwnerTextTheModsLackShowsUnknownAndIsLoggedOnce)
{
    // With these two entries gone, the caption of the owner line and the kind of the container
    // both have to fall back to M100.
    texts.db.componentTypeNames.erase(47);
    texts.db.containerTypes.erase(3);
    const LogCapture errors;
    const int owner = manager.createEntity();
    manager.addComponent(owner, Name("tile_person", "Odo", "", "", ""));
    const int entity = manager.createEntity();
    Container chest;
    chest.kind = 3;
    manager.addComponent(entity, chest);
    Ownership ownership;
    ownership.owner = owner;
    manager.addComponent(entity, ownership);
    // Cards are rebuilt while they are shown, so the same gap is met three times here and must not
    // fill the log.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(linesOf(entity, ""), (std::vector<std::string>{"", "", "Container: M100", "M100: Odo"}));
    const std::string log = errors.text();
    EXPECT_NE(log.find("container type text 3"), std::string::npos) << log;
    // The first and the last find are the same place only if the text occurs once; the check above
    // excludes the case where both find nothing.
    EXPECT_EQ(log.find("container type text 3"), log.rfind("container type text 3")) << "once: " << log;
    EXPECT_EQ(log.find("component type text 47"), log.rfind("component type text 47")) << "once: " << log;
}

} // namespace
