#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "core/WorldMapListener.h"
#include "data/manager/Manager.h"

namespace {

struct TargetCase
{
    const char* target;
    int worldSide;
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
        WorldMapListener listener(Manager::instance(), [&c] { return c.worldSide; });
        listener.onLink(c.target);
        EXPECT_EQ(listener.requestedFocus, c.focus) << '"' << c.target << "\" in a world of " << c.worldSide;
        EXPECT_EQ(log.text().find("[error] Unable to show") != std::string::npos, !c.focus.has_value())
            << c.target << ": " << log.text();
    }
}

} // namespace
