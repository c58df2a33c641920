/*
 * Repairs entities after a load: opened doors and lids, missing ear layers, allegiances, and item
 * quality and stats. The tests build entities in the state a file would bring, run the matching
 * restore method of Manager and compare components and map tiles. Templates supply the open state
 * of a door, looked up by the definition id in its Name. Several repairs run twice or over a
 * second file, because repeating them must not change what is already right.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"

namespace {

class PostLoadFixUps : public ::testing::Test
{
  protected:
    PostLoadFixUps() { manager.registerComponents(); }

    ~PostLoadFixUps() override
    {
        // Level maps, entity services and the player id outlive a test, so they go back to their
        // defaults here. The services matter most: one test installs lambdas that refer to its
        // local vectors, which are gone by now.
        RegionMap::instance().clearLevelMaps();
        EntityDatabase::instance().setServices(defaultEntityServices());
        playerEntityId = 0;
    }

    // The definition id is the one part of Name that is filled, and it has to match the id a
    // template was stored under for the fix-up to find it.
    int entityWith(const std::string& definitionId)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name(definitionId, "", "", "", ""));
        return entity;
    }

    Manager manager;
};

class OpenedDoors : public PostLoadFixUps
{
  protected:
    // Two open states are prepared. The door's leaves collision, light blocking and height at
    // their defaults, so opening takes these from the entity. The chest's lid still collides,
    // still blocks light and stands at height 5, so opening has to keep or raise them.
    OpenedDoors()
    {
        EntityTemplates& templates = EntityTemplates::instance();
        Openable openState;
        openState.description = "standing ajar";
        openState.glyph = Glyph({GlyphFrame{901, {}, 0}}, false);
        templates.setOpenable("fix_up_door", openState);
        templates.setGlyph("fix_up_door", closedGlyph);
        Openable raisedLid = openState;
        raisedLid.collidable = true;
        raisedLid.blockLight = true;
        raisedLid.height = 5;
        templates.setOpenable("fix_up_chest", raisedLid);

        LocalMap level({8, 8});
        // The one loaded level is 8 by 8 at depth 0, so a position at depth 7 belongs to no loaded
        // level.
        RegionMap::instance().setLevelMap(std::move(level), {0, 0, 0});
    }

    // A door as a file brings it: open, still blocking, on a tile of the loaded level or elsewhere.
    int door(const std::string& definitionId, bool open, const Kelvane::GridPosition& at)
    {
        const int entity = entityWith(definitionId);
        // The closed description is set here because the fix-up exchanges it with the description
        // of the open state.
        manager.getComponent<Name>(entity).customName = "a heavy oak door";
        Openable openable;
        openable.open = open;
        manager.addComponent(entity, openable);
        manager.addComponent(entity, closedGlyph);
        manager.addComponent(entity, Collidable{});
        manager.addComponent(entity, BlockLight{});
        Height height;
        height.value = 2;
        manager.addComponent(entity, height);
        manager.addComponent(entity, Position2D(at, 0));
        TileLayer layer;
        layer.entityId = entity;
        layer.blocksMovement = layer.blocksLight = true;
        // Elevation 2 and frame 3 differ from what an opened door's tile should show, so a tile
        // the fix-up missed is noticed.
        layer.elevation = 2;
        layer.frameIndex = 3;
        RegionMap::instance().pushLayer(layer, at);
        return entity;
    }

    // Member initialisers run before the constructor's body, which already passes this glyph to
    // the templates.
    const Glyph closedGlyph{{GlyphFrame{900, {}, 0}}, false};
};

// The fix-up is an exchange: the entity takes the open look, and its Openable keeps the closed one
// for the next closing. Cell 901 and "standing ajar" move to the Glyph and Name, while cell 900,
// the oak door text and the blocking flags move into the Openable.
TEST_F(OpenedDoors, AnOpenDoorTakesItsOpenStateAndItsTileStopsBlocking)
{
    const int open = door("fix_up_door", true, {2, 3, 0});
    const int closed = door("fix_up_door", false, {4, 3, 0});
    manager.restoreOpenedState({open, closed});

    const Openable& openable = manager.getComponent<Openable>(open);
    EXPECT_TRUE(openable.collidable);
    EXPECT_TRUE(openable.blockLight);
    EXPECT_EQ(openable.description, "a heavy oak door");
    EXPECT_EQ(openable.glyph.frames, closedGlyph.frames);
    EXPECT_EQ(manager.getComponent<Glyph>(open).frames[0].cell, 901);
    EXPECT_EQ(manager.getComponent<Name>(open).customName, "standing ajar");
    EXPECT_TRUE(manager.getComponent<Name>(open).hasCustomName);
    EXPECT_FALSE(manager.has<Collidable>(open));
    EXPECT_FALSE(manager.has<BlockLight>(open));
    // The open state has height 0, which is expressed by having no Height at all, and the tile's
    // elevation drops from 2 to 0 with it.
    EXPECT_FALSE(manager.has<Height>(open));
    const TileLayer* tile = RegionMap::instance().findLayer(open, {2, 3, 0});
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->blocksMovement);
    EXPECT_FALSE(tile->blocksLight);
    EXPECT_EQ(tile->elevation, 0);
    EXPECT_EQ(tile->frameIndex, 0);

    // The closed one is not touched.
    EXPECT_TRUE(manager.has<Collidable>(closed));
    // Its Openable is not open, so being in the list is not enough to be exchanged.
    EXPECT_EQ(manager.getComponent<Height>(closed).value, 2);
    EXPECT_TRUE(RegionMap::instance().findLayer(closed, {4, 3, 0})->blocksMovement);
}

// Heights trade places: the closed 2 goes into the Openable, and the open 5 goes to the Height
// component and to the tile. Collidable stays because the lid's open state collides too.
TEST_F(OpenedDoors, ALidThatStandsHighKeepsItsClosedHeightForClosing)
{
    const int chest = door("fix_up_chest", true, {2, 3, 0});
    manager.restoreOpenedState({chest});

    EXPECT_EQ(manager.getComponent<Openable>(chest).height, 2);
    EXPECT_EQ(manager.getComponent<Height>(chest).value, 5);
    EXPECT_EQ(RegionMap::instance().findLayer(chest, {2, 3, 0})->elevation, 5);
    EXPECT_TRUE(manager.has<Collidable>(chest));
}

// The exchange must not be repeated on the same entity. After the first run the Openable holds the
// closed height 2; another run would store the current height 5 there, and the chest would later
// close to the wrong height.
TEST_F(OpenedDoors, OnlyTheEntitiesOfTheFileJustReadAreFixedUp)
{
    const int first = door("fix_up_chest", true, {2, 3, 0});
    manager.restoreOpenedState({first});
    // Copies, not references, so the later comparison is against the state before the second file.
    const Openable afterFirstFile = manager.getComponent<Openable>(first);
    const Name nameAfterFirstFile = manager.getComponent<Name>(first);

    // A later file brings another door; the first one is not swapped a second time.
    const int second = door("fix_up_door", true, {5, 5, 0});
    manager.restoreOpenedState({second});
    EXPECT_EQ(manager.getComponent<Openable>(first), afterFirstFile);
    EXPECT_EQ(manager.getComponent<Name>(first), nameAfterFirstFile);
    EXPECT_EQ(manager.getComponent<Height>(first).value, 5);
}

// The components are fixed up wherever the entity is, but a tile is changed just where the entity
// has a position on a loaded level.
TEST_F(OpenedDoors, ADoorOffTheLoadedLevelsChangesNoSharedTile)
{
    // In a backpack, and on a level that is not loaded.
    const int carried = door("fix_up_chest", true, Kelvane::noPosition);
    const int elsewhere = door("fix_up_door", true, {2, 3, 7});
    const int positionless = door("fix_up_door", true, {6, 6, 0});
    // The position goes after door() has laid the tile, so the tile at (6, 6) exists but the
    // entity no longer says where it is.
    manager.removeComponent(positionless, Kelvane::componentTypeId<Position2D>);

    manager.restoreOpenedState({carried, elsewhere, positionless});

    EXPECT_EQ(manager.getComponent<Height>(carried).value, 5);
    EXPECT_FALSE(manager.has<Collidable>(elsewhere));
    EXPECT_FALSE(manager.has<Collidable>(positionless));
    const RegionMap& map = RegionMap::instance();
    // Neither place is on a loaded level. A fix-up that wrote to whatever tile it got there would
    // leave frame 0 or elevation 5 instead of the untouched -1 and 0.
    for (const Kelvane::GridPosition& at : {Kelvane::noPosition, Kelvane::GridPosition(2, 3, 7)}) {
        EXPECT_EQ(map.topLayerAt(at).elevation, 0);
        EXPECT_EQ(map.topLayerAt(at).frameIndex, -1);
        EXPECT_FALSE(map.topLayerAt(at).blocksMovement);
    }
    // The level's own tile under the positionless door keeps its state.
    EXPECT_TRUE(RegionMap::instance().findLayer(positionless, {6, 6, 0})->blocksMovement);
}

// A missing ear layer is chosen from race, subrace and gender, and an existing one is respected.
TEST_F(PostLoadFixUps, FelariWithoutEarsGetTheEarsOfTheirSubraceOnce)
{
    struct Case
    {
        std::string race;
        std::string subrace;
        int gender;
        std::vector<std::string> expected;
    };
    // Gender 2 picks the female part, while 1 and 0 both pick the male one. The panther's part is
    // named blackpanther, so the subrace can't simply be pasted into the name. A housecat has no
    // ears to add, and race 3 gets none even with the subrace lion.
    const std::vector<Case> cases = {
        {"10", "lion", 2, {"felari_lion_female_ears1"}},
        {"10", "panther", 1, {"felari_blackpanther_male_ears1"}},
        {"10", "tiger", 0, {"felari_tiger_male_ears1"}},
        {"10", "housecat", 2, {}},
        {"3", "lion", 2, {}},
    };
    std::vector<int> entities;
    for (const Case& c : cases) {
        const int entity = entityWith("felari");
        Humanoid humanoid;
        humanoid.race = c.race;
        humanoid.subrace = c.subrace;
        humanoid.gender = c.gender;
        manager.addComponent(entity, humanoid);
        manager.addComponent(entity, Glyph{});
        entities.push_back(entity);
    }
    // One who has ears already keeps them.
    const int eared = entityWith("felari");
    Humanoid leopard;
    leopard.race = "10";
    leopard.subrace = "leopard";
    manager.addComponent(eared, leopard);
    Glyph earedGlyph;
    // Part type 12 is what marks a layer as ears, the same type the added layers must have. The
    // leopard would otherwise qualify, so this layer is what holds the repair back.
    earedGlyph.layers.push_back(PortraitLayer{3, "own_ears", {}, 12});
    manager.addComponent(eared, earedGlyph);

    // The second call meets the layers added by the first and must not add them again; a lion
    // would otherwise end with two parts.
    manager.restoreEarLayers();
    manager.restoreEarLayers();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].race + " " + cases[i].subrace);
        std::vector<std::string> parts;
        for (const PortraitLayer& layer : manager.getComponent<Glyph>(entities[i]).layers) {
            parts.push_back(layer.partName);
            EXPECT_EQ(layer.partType, 12);
            EXPECT_EQ(layer.color, Kelvane::Color(255, 255, 255, 255));
        }
        EXPECT_EQ(parts, cases[i].expected);
    }
    EXPECT_EQ(manager.getComponent<Glyph>(eared), earedGlyph);
}

// A follower's allies are replaced by its leader's tags, not extended, and those tags are struck
// from its enemies. The dog loses "wolves", takes "shepherds" and "valley", and of its four enemy
// entries keeps just "bandits", since both copies of "valley" go.
TEST_F(PostLoadFixUps, ControlledCreaturesAndThePartySideWithTheirLeader)
{
    Tags leaderTags;
    leaderTags.tags = {"shepherds", "valley"};
    const int shepherd = entityWith("shepherd");
    manager.addComponent(shepherd, leaderTags);
    const int player = entityWith("player");
    Tags playerTags;
    playerTags.tags = {"heroes"};
    manager.addComponent(player, playerTags);
    playerEntityId = player;

    auto follower = [&](int controller) {
        const int entity = entityWith("dog");
        Controlled controlled;
        controlled.controller = controller;
        manager.addComponent(entity, controlled);
        manager.addComponent(entity, Tags{});
        manager.addComponent(
            entity, ArtificialIntelligence({"wolves"}, {"valley", "bandits", "shepherds", "valley"}));
        return entity;
    };
    const int dog = follower(shepherd);
    // This controller exists but has no Tags, so there is no side to take over.
    const int stray = follower(entityWith("nobody"));
    // The companion has no Controlled component; Party ties it to the player, found through
    // playerEntityId.
    const int companion = entityWith("companion");
    manager.addComponent(companion, Party{});
    manager.addComponent(companion, ArtificialIntelligence({}, {"heroes", "bandits"}));

    // Running it twice must give the same lists as running it once.
    manager.restoreAllegiances();
    manager.restoreAllegiances();

    const ArtificialIntelligence& dogMind = manager.getComponent<ArtificialIntelligence>(dog);
    EXPECT_EQ(dogMind.allies, leaderTags.tags);
    EXPECT_EQ(dogMind.enemies, std::vector<std::string>{"bandits"});
    // A controller without tags leaves the creature's mind alone.
    EXPECT_EQ(manager.getComponent<ArtificialIntelligence>(stray).allies, std::vector<std::string>{"wolves"});
    EXPECT_EQ(manager.getComponent<ArtificialIntelligence>(companion).allies, playerTags.tags);
    EXPECT_EQ(manager.getComponent<ArtificialIntelligence>(companion).enemies,
              std::vector<std::string>{"bandits"});
}

TEST_F(PostLoadFixUps, ItemsTakeTheirResourceQualityAndCraftedOnesAreRebuiltWithoutRolling)
{
    std::vector<int> recomputed;
    std::vector<int> rolled;
    EntityServices services = defaultEntityServices();
    // Both services are swapped for recorders, so the test sees which one a load calls and for
    // which item. This has to be in place before the restore methods run.
    services.rebuildItemStats = [&](Kelvane::Manager&, int item) { recomputed.push_back(item); };
    services.recomputeItemStats = [&](Kelvane::Manager&, int item) { rolled.push_back(item); };
    EntityDatabase::instance().setServices(services);

    const int ore = entityWith("ore");
    manager.addComponent(ore, Item{});
    Resource resource;
    resource.quality = 4;
    manager.addComponent(ore, resource);
    const int sword = entityWith("sword");
    manager.addComponent(sword, Item{});
    manager.addComponent(sword, Craftable{});
    // Craftable without Item: a recipe is not a crafted thing and must not be rebuilt. The ore is
    // the opposite case, an Item without Craftable.
    const int recipe = entityWith("recipe");
    manager.addComponent(recipe, Craftable{});

    manager.restoreItemQuality();
    manager.recomputeCraftedItems();

    // The resource's quality 4 overwrites the item's rarity.
    EXPECT_EQ(manager.getComponent<Item>(ore).rarity, 4);
    EXPECT_EQ(recomputed, std::vector<int>{sword});
    EXPECT_TRUE(rolled.empty()) << "a load keeps what the item rolled when it was made";
}

} // namespace
