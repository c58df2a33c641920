// The play steps that reach into the game screen: clicking a HUD element by the name its panel gives
// it, placing things and recruiting company by the player, telling a discovery and a deadly blow.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "components/Actor.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Skills.h"
#include "components/Stackable.h"
#include "core/Game.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/world/RegionListLock.h"
#include "systems/items/ItemHelper.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayWorldChecks.h"

namespace {

// `settled`: only a tile in sight that leaves the player a way out; else, failing those, any free one at
// the distance.
std::optional<Kelvane::GridPosition> freeTileNear(Manager& manager, const Kelvane::GridPosition& from, int distance,
                                                  bool bare, bool settled)
{
    const RegionMap& map = RegionMap::instance();
    const auto passable = [&](const Kelvane::GridPosition& at) {
        return map.isInBounds(at) && map.isPassable(manager, at, true, false);
    };
    // Passable is not free: a creature standing there gives way to the player but keeps its tile,
    // and a thing laid there lies under it. Nor is it bare: a bedroll, a construction under way or a
    // pile lets the player by, but a building placed there would share the tile with it, or be
    // refused for it.
    const auto free = [&](const Kelvane::GridPosition& at) {
        if (!passable(at))
            return false;
        const LayerStack& stack = map.tileAt(at);
        return std::none_of(stack.begin(), stack.end(), [&](const TileLayer& layer) {
            return layer.entityId != 0 && (bare || manager.has<Actor>(layer.entityId));
        });
    };
    // A thing stood in the player's only way out walls them in, and every later step that walks
    // fails: a tile is taken only when another free tile beside the player stays.
    const auto leavesAWayOut = [&](const Kelvane::GridPosition& taken) {
        for (int y = from.y - 1; y <= from.y + 1; ++y)
            for (int x = from.x - 1; x <= from.x + 1; ++x) {
                const Kelvane::GridPosition at{x, y, from.z};
                if ((x != from.x || y != from.y) && (x != taken.x || y != taken.y) && passable(at))
                    return true;
            }
        return false;
    };
    // A tile behind the player lies in its blind sector: what is laid there cannot be seen, nor acted
    // on, until the player turns.
    const auto seen = [&](const Kelvane::GridPosition& at) {
        const LayerStack& stack = map.tileAt(at);
        return !stack.empty() && stack.back().visible;
    };
    const auto onRing = [&](int ring, bool keepWayOut, bool inView) -> std::optional<Kelvane::GridPosition> {
        const auto fits = [&](const Kelvane::GridPosition& at) {
            return free(at) && (!keepWayOut || leavesAWayOut(at)) && (!inView || seen(at));
        };
        const Kelvane::GridPosition right{from.x + ring, from.y, from.z};
        if (fits(right))
            return right;
        for (int y = from.y - ring; y <= from.y + ring; ++y)
            for (int x = from.x - ring; x <= from.x + ring; ++x) {
                const Kelvane::GridPosition at{x, y, from.z};
                if (std::max(std::abs(x - from.x), std::abs(y - from.y)) == ring && fits(at))
                    return at;
            }
        return std::nullopt;
    };
    // A tile a step further out when every one at the distance asked would wall the player in, or lie
    // out of sight.
    for (const bool inView : {true, false})
        for (int ring = distance; ring <= distance + 1; ++ring)
            if (const auto at = onRing(ring, true, inView); at && (inView || !settled))
                return *at;
    return settled ? std::nullopt : onRing(distance, false, false);
}

} // namespace

std::optional<Kelvane::GridPosition> playFreeTile(Manager& manager, const Kelvane::GridPosition& from,
                                                  int distance, bool bare)
{
    return freeTileNear(manager, from, distance, bare, false);
}

std::optional<Kelvane::GridPosition> playPlacingTile(Manager& manager, const Kelvane::GridPosition& from,
                                                     int distance)
{
    if (const std::optional<Kelvane::GridPosition> bare = freeTileNear(manager, from, distance, true, true))
        return bare;
    return freeTileNear(manager, from, distance, false, false);
}

int playMakeOnMap(Manager& manager, const std::string& definition, const Kelvane::GridPosition& at)
{
    RegionMap& map = RegionMap::instance();
    const int entity = EntityDatabase::instance().createEntity(definition, at, manager, 0, map.regionIndex);
    if (entity == 0)
        throw std::runtime_error(fmt::format("\"{}\" could not be made", definition));
    // Seen as the tile it stands on is: the player's sight takes new layers in only when it looks again.
    TileLayer layer = makeTileEntry(manager, entity);
    const TileLayer& under = map.topLayerAt(at);
    layer.visible = under.visible;
    layer.remembered = under.remembered;
    map.pushLayer(layer, at);
    return entity;
}

namespace {

// The region's settlement as the player's founding would leave it: theirs, its goods free to them.
void playOwnSettlement(int hero)
{
    Manager& manager = Manager::instance();
    if (hero == 0 || !manager.has<Position2D>(hero))
        throw std::runtime_error("there is no player to own a settlement");
    const int region = manager.getComponent<Position2D>(hero).region;
    int settlementId = 0;
    {
        WorldReadLock guard(regionListLock());
        const std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
        if (region >= 0 && static_cast<std::size_t>(region) < regions.size())
            settlementId = regions[static_cast<std::size_t>(region)].settlementId;
    }
    if (settlementId < 1)
        throw std::runtime_error("the player's region has no settlement");
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    Faction& settlement = factions.getSettlement(settlementId);
    settlement.race = factions.playerFactionName;
    settlement.playerFounded = true;
    settlement.level = std::max(settlement.level, 2);
    std::printf("play: %s is the player's settlement of level %d\n", settlement.name.c_str(), settlement.level);
}

} // namespace

void playGive(int hero, const std::string& definition, int count)
{
    Manager& manager = Manager::instance();
    if (hero == 0 || !manager.has<Equipment>(hero) || !manager.has<Position2D>(hero))
        throw std::runtime_error("there is no player to give to");
    // Made off the map, as a carried item is: one with a tile would be saved with the region too.
    for (int left = count; left > 0;) {
        const int item = EntityDatabase::instance().createEntity(definition, Kelvane::noPosition, manager, 0,
                                                                 RegionMap::instance().regionIndex);
        if (item == 0)
            throw std::runtime_error(fmt::format("\"{}\" could not be made", definition));
        int taken = 1;
        if (manager.has<Stackable>(item)) {
            manager.getComponent<Stackable>(item).count = left;
            taken = left;
        }
        if (!ItemHelper::putInContainer(manager, item, manager.getComponent<Equipment>(hero), false, true))
            throw std::runtime_error(fmt::format("the backpack has no room for \"{}\"", definition));
        left -= taken;
    }
    ItemHelper::refreshInventoryState(manager, hero);
}

void PlayDriver::addOrderSleep()
{
    // A foe's step nearby breaks a sleep off, so one sleep may pass fewer hours than the order needs.
    constexpr int kSleepQueuedFrames = 30;
    auto phase = std::make_shared<int>(0);
    auto at = std::make_shared<glm::vec2>();
    auto clicked = std::make_shared<int>(0);
    ticks.push_back([this, phase, at, clicked] {
        if (*phase == 0) {
            const std::optional<bool> done = playLatestOrderDone(player());
            if (!done)
                playFail("the player has no crafting order to wait for");
            if (*done)
                return Tick::Next;
            if (healthOf(player()) <= 0.0f)
                playFail("the player died: " + describeDeath());
            const std::optional<Kelvane::Rect> area = publishedHudArea("icon_sleep_until");
            if (!playerIdle() || !area)
                return Tick::Again;
            *at = onWindow(area->center());
            pushPointer(*at, 0);
            *phase = 1;
            return Tick::Again;
        }
        if (*phase < 3) {
            pushPointer(*at, *phase, SDL_BUTTON_LEFT);
            *clicked = frame;
            ++*phase;
            return Tick::Again;
        }
        if (!playerIdle() || frame - *clicked >= kSleepQueuedFrames) {
            if (playerIdle())
                std::printf("play: the sleep did not begin; clicking it again\n");
            *phase = 0;
        }
        return Tick::Again;
    });
}

void PlayDriver::startHudStep(const PlayStep& next)
{
    const std::vector<std::string>& w = next.words;
    const std::string& verb = next.verb;
    if (verb == "click_placed" || (verb == "click_hud" && w[0] == "placed")) {
        // The tile the last place step chose, wherever the map let it lie.
        addCameraSettle();
        addClick(
            [this] {
                if (placedTile == Kelvane::noPosition)
                    throw std::runtime_error("nothing was placed");
                return tileOnWindow(placedTile);
            },
            verb == "click_hud" && w.size() > 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
    } else if (verb == "click_hud") {
        const std::string name = w[0];
        addWait([name] { return publishedHudArea(name).has_value(); });
        addClick(
            [this, name] {
                const std::optional<Kelvane::Rect> area = publishedHudArea(name);
                if (!area)
                    throw std::runtime_error(fmt::format("\"{}\" is no longer drawn", name));
                // The panels place their elements with y upward from the window's bottom.
                return onWindow(area->center());
            },
            w.size() > 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
    } else if (verb == "note") {
        // A tile for the building menu to place on: whatever the region put beside the player.
        ticks.push_back([this] {
            const std::optional<Kelvane::GridPosition> free =
                playFreeTile(Manager::instance(), playerTile(), 1, true);
            if (!free)
                throw std::runtime_error(
                    fmt::format("no free tile lies beside the player; around them: {}", describeNeighbours(playerTile())));
            placedTile = *free;
            std::printf("play: a free tile at (%d, %d)\n", free->x, free->y);
            return Tick::Next;
        });
    } else if (verb == "place" || verb == "recruit") {
        const std::string definition = w[0];
        const int distance = static_cast<int>(next.numbers[0]);
        const bool recruit = verb == "recruit";
        ticks.push_back([this, definition, distance, recruit] {
            Manager& manager = Manager::instance();
            const std::optional<Kelvane::GridPosition> free = playPlacingTile(manager, playerTile(), distance);
            if (!free)
                throw std::runtime_error(
                    fmt::format("no free tile lies {} tiles from the player; around them: {}", distance,
                                describeNeighbours(playerTile())));
            const Kelvane::GridPosition at = *free;
            const int entity = playMakeOnMap(manager, definition, at);
            placedTile = at;
            placedThing = recruit ? 0 : entity;
            if (recruit) {
                manager.addComponent(entity, Party{});
                SkillDatabase::instance().applyPartyMilestones(manager);
            } else {
                Ownership ownership;
                if (manager.has<Ownership>(entity))
                    ownership = manager.getComponent<Ownership>(entity);
                ownership.owner = player();
                manager.addComponent(entity, ownership);
            }
            std::printf("play: %s %s at (%d, %d)\n", recruit ? "recruited" : "placed", definition.c_str(),
                        at.x, at.y);
            return Tick::Next;
        });
    } else if (verb == "discover") {
        const std::string location = w[0];
        ticks.push_back([location] {
            if (!LocationDatabase::instance().specialLocations.contains(location))
                throw std::runtime_error(fmt::format("\"{}\" is no location of the loaded mods", location));
            LocationDatabase::instance().setLastDiscoveredLocation(location);
            return Tick::Next;
        });
    } else if (verb == "learn") {
        const std::string recipe = w[0];
        ticks.push_back([this, recipe] {
            Manager& manager = Manager::instance();
            const int hero = player();
            if (hero == 0 || !EntityDatabase::instance().definitions().contains(recipe))
                throw std::runtime_error(fmt::format("\"{}\" cannot be learnt", recipe));
            if (!manager.has<Crafter>(hero))
                manager.addComponent(hero, Crafter{});
            manager.getComponent<Crafter>(hero).knownRecipes.insert(recipe);
            return Tick::Next;
        });
    } else if (verb == "give") {
        const std::string definition = w[0];
        const int count = static_cast<int>(next.numbers[0]);
        ticks.push_back([this, definition, count] { playGive(player(), definition, count); return Tick::Next; });
    } else if (verb == "setting") {
        bool* const flag = playSettingSwitch(w[0]);
        const bool value = w[1] == "true";
        ticks.push_back([flag, value] {
            *flag = value;
            return Tick::Next;
        });
    } else if (verb == "gold") {
        const auto amount = static_cast<std::int64_t>(next.numbers[0]);
        ticks.push_back([this, amount] {
            Manager& manager = Manager::instance();
            if (player() == 0 || !manager.has<Equipment>(player()))
                throw std::runtime_error("the player has no purse to fill");
            manager.getComponent<Equipment>(player()).gold = amount;
            return Tick::Next;
        });
    } else if (verb == "own") {
        ticks.push_back([this] {
            playOwnSettlement(player());
            return Tick::Next;
        });
    } else if (verb == "unlock") {
        const std::string milestone = w[0];
        ticks.push_back([this, milestone] {
            if (player() == 0 || !SkillDatabase::instance().milestones().contains(milestone))
                throw std::runtime_error(fmt::format("\"{}\" is no milestone of the loaded mods", milestone));
            Manager& manager = Manager::instance();
            if (!manager.has<Skills>(player()))
                throw std::runtime_error("the player has no skills to reach a milestone with");
            // Reached whatever the skill's level, as a reward or a cheat would grant it.
            Skills& skills = manager.getComponent<Skills>(player());
            if (!skills.unlockedMilestones.contains(milestone))
                SkillDatabase::instance().applyMilestone(manager, player(), skills, milestone);
            return Tick::Next;
        });
    } else if (verb == "hurt") {
        ticks.push_back([this] {
            Manager& manager = Manager::instance();
            const int hero = player();
            if (hero == 0 || !manager.has<Health>(hero))
                throw std::runtime_error("there is no player to hurt");
            Health& health = manager.getComponent<Health>(hero);
            health.current = 0.0f;
            // A blow of no one's, of the first damage type, as a fall or a trap would deal it.
            health.killer = 0;
            health.killingDamageType = 0;
            manager.deathCandidates.insert(hero);
            return Tick::Next;
        });
    }
}
