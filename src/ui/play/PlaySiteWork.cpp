// The play step that sees a placed building, or a gather from a placed plant, through: whatever the
// region's beasts make of the work, the player fights off the one beside it and takes the work up again,
// as a player would.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL2/SDL_keyboard.h>
#include <fmt/format.h>

#include "components/ArtificialIntelligence.h"
#include "components/InProgress.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "systems/combat/BaseAttack.h"
#include "systems/input/KeyBindings.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"

namespace {

// Rounds of one click each, blows against a foe among them, before the work counts as stuck.
constexpr int playSiteRounds = 60;
// A foe this near the player is what broke the work off.
constexpr int playSiteFoeReach = 2;
// Frames the game is given after a click before the round is judged.
constexpr int playSiteSettleFrames = 10;
// The building menu's key: out of the menu a click on a site takes its work up, and on a beast strikes it.
constexpr GameplayKey playBuildingMenuKey = 14;

std::uint32_t buildingMenuKey()
{
    return static_cast<std::uint32_t>(SDL_GetKeyFromName(KeyBindings::instance().keyName(playBuildingMenuKey).c_str()));
}

int siteUnderWay(Manager& manager, const Kelvane::GridPosition& tile)
{
    for (const TileLayer& layer : RegionMap::instance().tileAt(tile))
        if (layer.entityId != 0 && manager.has<InProgress>(layer.entityId))
            return layer.entityId;
    return 0;
}

// A producer that has not yet given anything: a finished gather leaves it waiting before its next use, or
// takes it away.
bool producerUnused(Manager& manager, int thing)
{
    return manager.entities.contains(thing) && manager.has<Producer>(thing) &&
           manager.getComponent<Producer>(thing).delayMinutes.empty();
}

} // namespace

int PlayDriver::foeBesidePlayer() const
{
    Manager& manager = Manager::instance();
    const int p = player();
    const Kelvane::GridPosition from = playerTile();
    int nearest = 0;
    int nearestDistance = playSiteFoeReach + 1;
    for (const int e : manager.view<Position2D, ArtificialIntelligence>()) {
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(e).grid();
        const int distance = std::max(std::abs(at.x - from.x), std::abs(at.y - from.y));
        if (e == p || at.z != from.z || distance >= nearestDistance || healthOf(e) <= 0.0f ||
            !isHostileTo(manager, e, p))
            continue;
        nearest = e;
        nearestDistance = distance;
    }
    return nearest;
}

void PlayDriver::addFinishPlaced(int round, std::uint32_t produceKey)
{
    addWait([this] {
        if (healthOf(player()) <= 0.0f)
            playFail("the player died at the work: " + describeDeath());
        return playerIdle();
    });
    addPause(playSiteSettleFrames);
    ticks.push_back([this, round, produceKey] {
        if (placedTile == Kelvane::noPosition)
            playFail("nothing was placed");
        Manager& manager = Manager::instance();
        if (produceKey != 0 && placedThing == 0)
            playFail("nothing was placed to gather from");
        if (produceKey != 0 ? !producerUnused(manager, placedThing) : siteUnderWay(manager, placedTile) == 0) {
            // The menu as the script left it, for the steps after.
            if (siteMenuClosed) {
                siteMenuClosed = false;
                addAhead([this] {
                    addKeyPress(buildingMenuKey());
                    addPause(playSiteSettleFrames);
                });
            }
            return Tick::Next;
        }
        if (round >= playSiteRounds)
            playFail(fmt::format("the work at ({}, {}) is not done after {} rounds; hostile near:{}", placedTile.x,
                                 placedTile.y, round, describeHostiles(playerTile())));
        const int foe = foeBesidePlayer();
        const bool inMenu = manager.has<Player>(player()) &&
                            manager.getComponent<Player>(player()).state == PlayerState::BuildingMenu;
        addAhead([this, foe, round, inMenu, produceKey] {
            if (inMenu) {
                siteMenuClosed = true;
                addKeyPress(buildingMenuKey());
                addPause(playSiteSettleFrames);
            }
            if (foe != 0) {
                Manager& game = Manager::instance();
                const std::string name = game.has<Name>(foe) ? game.getComponent<Name>(foe).getFullName() : "a foe";
                std::printf("play: %s broke off the work; the player fights it\n", name.c_str());
                addCameraSettle();
                addClick([this, foe] {
                    Manager& game = Manager::instance();
                    if (!game.entities.contains(foe) || !game.has<Position2D>(foe))
                        return tileOnWindow(placedTile);
                    return tileOnWindow(game.getComponent<Position2D>(foe).grid());
                });
            } else {
                if (produceKey != 0) {
                    addKeyPress(produceKey);
                    addPause(playSiteSettleFrames);
                }
                addCameraSettle();
                addClick([this] { return tileOnWindow(placedTile); });
            }
            addPause(playSiteSettleFrames);
            addFinishPlaced(round + 1, produceKey);
        });
        return Tick::Next;
    });
}
