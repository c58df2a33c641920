/*
 * Checks the TileLayer entries that describe what lies on a map tile, which come from two sources.
 * The database builds one from a definition id alone, with entity id 0, while the free
 * makeTileEntry builds one from a spawned entity's components in the manager. The database's
 * getters accept both kinds, so the tests read names, backgrounds and glyphs back through them.
 */
#include <set>

#include "components/Background.h"
#include "components/InProgress.h"
#include "components/Seen.h"
#include "data/entities/EntityTestSupport.h"

namespace {

class LayerDefinitionsTest : public EntityWorld
{
  protected:
    LayerDefinitionsTest() { load({"layers.json"}); }
};

TEST_F(LayerDefinitionsTest, DefinitionsWithoutAPositionAreLayers)
{
    // An id that was never defined counts as needing an entity, not as a layer; the two queries
    // are checked as exact opposites.
    const std::vector<std::pair<std::string, bool>> cases{
        {"lay_floor", true},  {"lay_wall", true},    {"lay_loot", true},
        {"lay_chest", false}, {"lay_person", false}, {"never_defined", false},
    };
    for (const auto& [id, layer] : cases) {
        EXPECT_EQ(database().isLayerDefinition(id), layer) << id;
        EXPECT_EQ(database().needsEntity(id), !layer) << id;
    }
    ASSERT_EQ(database().layerDefinitions().size(), 5u);
    // The fixture map hands definitions over sorted by id, and "lay_flicker" sorts before
    // "lay_floor", so it is expected at the front whatever its place in the JSON file.
    EXPECT_EQ(database().layerDefinitions().front().name.definitionId, "lay_flicker");
}

TEST_F(LayerDefinitionsTest, TileEntryOfALayerDefinitionCarriesItsFlags)
{
    struct Case
    {
        std::string id;
        bool blocksMovement, blocksLight, rememberable;
        int elevation;
    };
    const std::vector<Case> cases{
        {"lay_floor", false, false, true, 0},
        {"lay_wall", true, true, true, 3},
        {"lay_loot", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TileLayer layer = database().makeTileEntry(c.id);
        EXPECT_EQ(layer.entityId, 0);
        EXPECT_EQ(layer.name, c.id);
        EXPECT_TRUE(layer.saved);
        // One combined check: any of these four flags being set fails it.
        EXPECT_FALSE(layer.hole || layer.remembered || layer.inProgress || layer.animated);
        EXPECT_EQ(layer.blocksMovement, c.blocksMovement);
        EXPECT_EQ(layer.blocksLight, c.blocksLight);
        EXPECT_EQ(layer.rememberable, c.rememberable);
        EXPECT_EQ(layer.elevation, c.elevation);
        // A layer with no work under way reports full progress, 1, and a still one has frame index
        // -1, so 0 remains a real frame.
        EXPECT_EQ(layer.progress, 1.0f);
        EXPECT_EQ(layer.frameIndex, -1);
    }
    // Asking for a tile entry of a definition that is not a layer gives a default TileLayer, with
    // no exception.
    EXPECT_EQ(database().makeTileEntry("lay_chest"), TileLayer{});
}

TEST_F(LayerDefinitionsTest, AnimatedLayersStartOnARandomFrame)
{
    // No seed is set, so this relies on numbers: if the three frames are equally likely, 60 draws
    // miss one of them with a chance of roughly one in ten billion.
    std::set<int> frames;
    for (int i = 0; i < 60; ++i) {
        const TileLayer layer = database().makeTileEntry("lay_flicker");
        EXPECT_TRUE(layer.animated);
        frames.insert(layer.frameIndex);
    }
    EXPECT_EQ(frames, (std::set<int>{0, 1, 2}));

    const TileLayer still = database().makeTileEntry("lay_still");
    EXPECT_FALSE(still.animated);
    EXPECT_EQ(still.frameIndex, -1);
}

TEST_F(LayerDefinitionsTest, GettersOfAnEntityLessLayerReadItsRecord)
{
    // No entity stands behind this layer, so the manager has nothing to offer and the getters have
    // to go by the layer's name.
    const TileLayer floor = database().makeTileEntry("lay_floor");
    EXPECT_EQ(database().getName(floor, manager), Name("lay_floor", "Flagstones", "", "", ""));
    EXPECT_EQ(database().getBackground(floor, manager).color, Kelvane::Color(90, 80, 70, 255));
    EXPECT_EQ(database().getBackground(floor, manager).noise, 4);
    EXPECT_EQ(database().getGlyph(floor, manager).frames.at(0).cell, 12);

    const TileLayer wall = database().makeTileEntry("lay_wall");
    // A definition without a background reads as a fully transparent colour, and below an unknown
    // id reads as an empty name and a glyph without frames; callers get usable values in each
    // case.
    EXPECT_EQ(database().getBackground(wall, manager).color, Kelvane::Color(0, 0, 0, 0));
    const TileLayer unknown = database().makeTileEntry("never_defined");
    EXPECT_EQ(database().getName(unknown, manager), Name{});
    EXPECT_TRUE(database().getGlyph(unknown, manager).frames.empty());
}

TEST_F(LayerDefinitionsTest, TileEntryOfAnEntityReadsItsComponents)
{
    const int chest = spawn("lay_chest");
    const int person = spawn("lay_person");
    // The player is spawned from the chest's own definition, so the later difference in saved can
    // only come from log.player. That field is set after spawning, which works because the service
    // reads it on each call.
    const int player = spawn("lay_chest");
    log.player = player;

    const TileLayer chestLayer = makeTileEntry(manager, chest);
    EXPECT_EQ(chestLayer.entityId, chest);
    EXPECT_EQ(chestLayer.name, "lay_chest");
    EXPECT_TRUE(chestLayer.saved);
    EXPECT_TRUE(chestLayer.blocksMovement);
    EXPECT_TRUE(chestLayer.rememberable);
    EXPECT_EQ(chestLayer.elevation, 1);
    EXPECT_TRUE(chestLayer.animated);
    EXPECT_FALSE(chestLayer.inProgress);
    EXPECT_EQ(chestLayer.progress, 1.0f);

    const TileLayer personLayer = makeTileEntry(manager, person);
    EXPECT_FALSE(personLayer.saved);
    EXPECT_FALSE(personLayer.rememberable);
    EXPECT_FALSE(makeTileEntry(manager, player).saved);

    // The layer holds the share of the work done, not the minutes.
    InProgress building;
    // With 3 of 12 done the layer should show 3 / 12 = 0.25, a value a float holds exactly, so
    // comparing with == is sound.
    building.progress = 3.0f;
    building.required = 12.0f;
    manager.addComponent(chest, building);
    // Seen is what turns remembered on; the components are added after chestLayer was built, so a
    // new entry has to be made to show them.
    manager.addComponent(chest, Seen{});
    const TileLayer underWay = makeTileEntry(manager, chest);
    EXPECT_TRUE(underWay.inProgress);
    EXPECT_EQ(underWay.progress, 0.25f);
    EXPECT_TRUE(underWay.remembered);
    EXPECT_EQ(database().getName(underWay, manager).definitionId, "lay_chest");
    EXPECT_EQ(database().getBackground(underWay, manager).color, Kelvane::Color(0, 0, 0, 0));

    // The same layer once the entity's entry is gone and its components lie loose in the storages.
    manager.entities.erase(chest);
    // Since underWay was built before the erase, equality here means makeTileEntry must not depend
    // on the entity still being listed in manager.entities.
    EXPECT_EQ(makeTileEntry(manager, chest), underWay);
}

} // namespace
