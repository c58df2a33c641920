// The player on a region made by the map generator: walks with keys in both movement styles, opens a
// door, climbs a level up, falls back when the ground up there gives way, and picks up a stone.

#include <algorithm>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/ActionNames.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Moveable.h"
#include "components/Openable.h"
#include "components/Stamina.h"
#include "components/Weight.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/Pickup.h"
#include "systems/movement/Climbing.h"
#include "systems/movement/DropToMapBelow.h"
#include "systems/movement/InputMovement.h"
#include "systems/movement/InputPickup.h"
#include "systems/movement/OpenEntity.h"
#include "systems/movement/ProcessMoveAnimation.h"
#include "systems/movement/Rotation.h"
#include "systems/movement/TileMovement.h"
#include "worldgen/LocalMapTestSupport.h"

namespace {

// Puts the inherited player on a generated region and runs the real input and movement systems
// over one manager, so a key press travels through the action queue to a changed position.
class GeneratedRegionWalk : public LocalMapTest
{
  protected:
    GeneratedRegionWalk()
    {
        // The biome's settings and the region's biome have to be in place before the test enters
        // the region.
        WorldDatabase::instance().mapSettings[kMapBiome] = {settings};
        map.worldRegions.getRegion(kRegion).biome = kMapBiome;
        makePlayer();
        manager.addComponent(player, Moveable{});
        manager.addComponent(player, Equipment{});
        Stamina stamina;
        stamina.maxStamina = 500.0f;
        manager.addComponent(player, stamina);
        // A round 100 lets the damage of the later fall be read straight from what is left.
        Health& health = manager.getComponent<Health>(player);
        health.current = health.maximum = 100.0f;
        manager.getComponent<Position2D>(player).region = -1;
        manager.getComponent<Position2D>(player).lastValue = 56;
        // Player and map both start outside any region, so entering one is a real change.
        map.regionIndex = -1;
        manager.inputManager = &input;
        moving.bindings = &keys;
        picking.bindings = &keys;
    }

    ~GeneratedRegionWalk() override
    {
        // The manager only borrows the input, which dies with this class's members before the base
        // is torn down.
        manager.inputManager = nullptr;
        // The movement style is global and the test switches it to 1; left so, it would change how
        // keys work in later tests.
        GlobalSettings::instance().movementStyle = 0;
    }

    // The systems of one frame in the game's order, the last glide finished first; then the next frame begins.
    void frame()
    {
        picking.input();
        moving.update(200.0f);
        moving.input();
        rotation.update(200.0f);
        glide.update(1000.0f);
        pickup.update(200.0f);
        climbing.update(200.0f);
        walking.update(200.0f);
        opening.update(200.0f);
        falling.update(200.0f);
        // Comes last because tap presses its key before calling frame: begun any earlier, the new
        // frame could swallow the press before the input systems read it.
        input.beginFrame();
    }

    // Releasing after the frame makes a second tap of the same key a new press instead of a held
    // key.
    void tap(SDL_Keycode key)
    {
        input.pressKey(key);
        frame();
        input.releaseKey(key);
    }

    // Creating the entity and putting its layer on the tile are separate steps here. An id of 0
    // means failure, reported with EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    int spawnAt(const std::string& definition, const Kelvane::GridPosition& at)
    {
        const int entity = EntityDatabase::instance().createEntity(definition, at, manager, 0, kRegion);
        EXPECT_NE(entity, 0) << definition;
        map.pushLayer(makeTileEntry(manager, entity), at);
        return entity;
    }

    KeyBindings keys{"no_keymap_here.json"};
    Kelvane::InputManager input;
    InputPickup picking{manager};
    InputMovement moving{manager};
    Rotation rotation{manager};
    ProcessMoveAnimation glide{manager};
    Pickup pickup{manager};
    Climbing climbing{manager};
    TileMovement walking{manager};
    OpenEntity opening{manager};
    DropToMapBelow falling{manager};
};

TEST_F(GeneratedRegionWalk, ThePlayerWalksOpensClimbsFallsAndPicksUp)
{
    manager.enterRegion(kRegion);
    ASSERT_EQ(map.regionIndex, kRegion);
    manager.getComponent<Player>(player).state = 0;
    const Kelvane::GridPosition start = positionOf(player);
    // Steps count from the arrival tile, not from where the player is now, and z is the level
    // itself: east(4, 1) is four tiles along on level 1.
    const auto east = [&start](int steps, int z = 0) {
        return Kelvane::GridPosition{start.x + steps, start.y, z};
    };
    ASSERT_EQ(start.z, 0);

    tap('w');
    ASSERT_EQ(positionOf(player), east(1)) << "forward, the way the player faces on arrival";

    GlobalSettings::instance().movementStyle = 1;
    tap(SDLK_KP_6);
    ASSERT_EQ(positionOf(player), east(2)) << "one key per direction";

    // The player stands at 2 and the door at 3, so the first tap is spent on opening it and only
    // the second one moves.
    const int door = spawnAt("door", east(3));
    tap(SDLK_KP_6);
    EXPECT_EQ(positionOf(player), east(2)) << "the bump opens the door";
    EXPECT_TRUE(manager.getComponent<Openable>(door).open);
    tap(SDLK_KP_6);
    ASSERT_EQ(positionOf(player), east(3));

    // A ledge one level up beside the player, held by a bridge.
    map.setLevelMap(LocalMap({kSide, kSide}), {0, 0, 1});
    const int ledge = spawnAt("bridge", east(4, 1));
    // Queued directly, with no key involved. The target is the ground tile under the ledge, at
    // level 0, yet the climb ends on level 1 above it.
    manager.getComponent<Actor>(player).actionQueue.emplace_back(ActionType::Climbing, "Climb", 0, east(4));
    frame();
    frame();
    ASSERT_EQ(positionOf(player), east(4, 1));

    // Taken off the tile before it is destroyed, so the map keeps no layer of a dead entity.
    map.removeEntityAt(ledge, east(4, 1));
    manager.destroyEntity(ledge);
    clock.advance(1.0f);
    frame();
    EXPECT_EQ(positionOf(player), east(4));
    // The fall costs 25 of the 100 health, and the player lands on the tile straight below.
    EXPECT_FLOAT_EQ(manager.getComponent<Health>(player).current, 75.0f) << "one level's fall";

    const int stone = manager.createEntity();
    manager.addComponent(stone, Name("t_stone", "Stone", "", "", ""));
    manager.addComponent(stone, Item(1, 0));
    Weight weight;
    weight.weight = 1.0f;
    manager.addComponent(stone, weight);
    standAt(stone, east(4));
    tap('p');
    frame();
    const auto& backpack = manager.getComponent<Equipment>(player).backpack;
    EXPECT_NE(std::find(backpack.begin(), backpack.end(), static_cast<std::uint32_t>(stone)), backpack.end());
    // Picking up is a move, not a copy: the stone has to be in the backpack and gone from the
    // tile.
    EXPECT_TRUE(std::none_of(map.tileAt(east(4)).begin(), map.tileAt(east(4)).end(),
                             [stone](const TileLayer& layer) { return layer.entityId == stone; }));
    expectNoOrphans(kRegion);
}

} // namespace
