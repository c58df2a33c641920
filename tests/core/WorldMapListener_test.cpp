/*
 * Feeds link targets of the form "x,y" to a WorldMapListener and checks which of them become a
 * tile to show. The first test hands the listener a function that gives the side of the world,
 * then reads back requestedFocus and the captured log. The second installs a world in the shared
 * RegionMap, lets the listener measure that one, and follows a valid link into the fields of the
 * player's component.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "core/WorldMapListener.h"
#include "components/Player.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

struct TargetCase
{
    const char* target;
    int worldSide;
    // Empty when the target must be refused; the log must then carry the error line as well.
    std::optional<glm::ivec2> focus;
};

TEST(WorldMapListener, ShowsOnlyTilesOfTheLoadedWorld)
{
    const TargetCase cases[] = {
        {"3,4", 10, glm::ivec2(3, 4)}, {"0,9", 10, glm::ivec2(0, 9)},
        {"10,4", 10, std::nullopt},    {"4,10", 10, std::nullopt},
        {"-1,2", 10, std::nullopt},    {"0,0", 0, std::nullopt}, // no world loaded
        {"3", 10, std::nullopt},       {"3,4,5", 10, std::nullopt},
        {"a,b", 10, std::nullopt}, // would read as 0,0
        {"3,", 10, std::nullopt},      {"99999999999,1", 10, std::nullopt},
        {"", 10, std::nullopt},
    };
    for (const TargetCase& c : cases) {
        LogCapture log;
        // A new listener for each case keeps a focus accepted earlier from passing as the result
        // of a refused target.
        WorldMapListener listener(Manager::instance(), [&c] { return c.worldSide; });
        listener.onLink(c.target);
        EXPECT_EQ(listener.requestedFocus, c.focus) << '"' << c.target << "\" in a world of " << c.worldSide;
        EXPECT_EQ(log.text().find("[error] Unable to show") != std::string::npos, !c.focus.has_value())
            << c.target << ": " << log.text();
    }
}

// A valid link opens the game menu on the world map with the tile to show; the listener the game
// registers measures the loaded world.
TEST(WorldMapListener, AValidLinkOpensTheMenuOnTheMapFocused)
{
    Manager manager;
    manager.registerComponents();
    const int player = manager.createEntity();
    manager.addComponent(player, Player{});
    const int savedPlayer = playerEntityId;
    playerEntityId = player;
    RegionMap& map = RegionMap::instance();
    const int savedSide = map.worldRegions.size;
    const std::vector<WorldRegion> savedRegions = map.worldRegions.regions;
    // Side 4 takes 4 * 4 = 16 regions, so tiles run from 0 to 3 on both axes: "3,1" lies inside
    // and "4,1" is one column past the edge.
    map.installWorld(4, std::vector<WorldRegion>(16));

    WorldMapListener listener(manager);
    listener.onLink("3,1");
    const Player& state = manager.getComponent<Player>(player);
    EXPECT_EQ(state.state, 31);
    EXPECT_EQ(state.worldMapMode, 0);
    EXPECT_EQ(state.minimapViewX, 3);
    EXPECT_EQ(state.minimapViewY, 1);
    {
        LogCapture log;
        listener.onLink("4,1");
        EXPECT_EQ(manager.getComponent<Player>(player).minimapViewX, 3) << "a tile beyond the world changes nothing";
    }

    // RegionMap and playerEntityId outlive the test, so both get their saved values back.
    map.installWorld(savedSide, savedRegions);
    playerEntityId = savedPlayer;
}

} // namespace
