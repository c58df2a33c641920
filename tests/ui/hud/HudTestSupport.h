/*
 * Prepares a small live world for the HUD to be drawn against and puts the shared state back
 * afterwards. buildHudWorld works on process-wide objects, namely the region map, the clock, the
 * message logs and the global player id, while the entities live in the fixture's own manager.
 * HudTest adds named textures, sheets, fonts and an already begun renderer, then builds the world
 * last, so a test body can draw at once. A test reads its result from the queued quads, telling
 * them apart by texture id and depth. clearHudWorld must follow buildHudWorld, since the clock
 * value it writes back is stored there.
 */
#pragma once
// The game screen's HUD on the recording backend, grown from the front-end fixture: a 1920 x 1080
// window at interface scale 3 and 32-pixel tiles, three 64 x 64 levels (z -1, 0 and 1) of the region,
// the player on level 0 and wounded creatures around it, fonts under the indexes the panels use and
// the interface images of the bars and the log.

#include <cstdint>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Effects.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageLog.h"
#include "ui/frontend/FrontEndTestSupport.h"

// The region and its creatures, on whatever backend the test draws with.
class HudWorld
{
  public:
    // Tiles run from 0 to 63 on both axes, so a creature given a place outside that range has no
    // tile to stand on.
    static constexpr int kHudSide = 64;

    // Registration comes first because addCreature attaches components, and the levels come before
    // the player because the player's layer is pushed onto a tile that must already exist.
    void buildHudWorld()
    {
        manager.registerComponents();
        manager.inputManager = &input;
        map.clearLevelMaps();
        // Has to be read before the next line overwrites the minute, since clearHudWorld writes
        // this value back.
        savedClock = clock.minute;
        clock.minute = 100.0f;
        for (int z : {-1, 0, 1}) {
            LocalMap level({kHudSide, kHudSide});
            level.light.assign(level.light.size(), 1.0f);
            for (int x = 0; x < kHudSide; ++x)
                for (int y = 0; y < kHudSide; ++y)
                    level.tiles[x][y].push_back(floorLayer());
            // The level is filled completely before it is handed to the map under its z, so later
            // changes go through the map, as addCreature does with pushLayer.
            map.setLevelMap(level, {0, 0, z});
        }
        // The middle of the three levels, which leaves one level below and one above the player.
        map.currentLevel = {0, 0, 0};
        map.mouseTile = Kelvane::noPosition;
        map.mouseOverInterface = false;

        // The player is the first entity created and, coming from addCreature, also carries an
        // Actor. A test that walks the actors therefore meets the player as well as the creatures
        // it adds.
        player = addCreature({10, 10, 0}, 40.0f, 40.0f);
        manager.addComponent(player, Player{});
        manager.addComponent(player, Stamina(100.0f, 100.0f, 0.0f));
        // The layer's name has to equal the key of the portrait sheet that HudTest registers.
        manager.getComponent<Glyph>(player).layers = {PortraitLayer{0, "head", {200, 180, 160, 255}, 0}};
        playerEntityId = player;
        MessageLog::instance().lines.clear();
        MessageLog::secondaryInstance().lines.clear();
    }

    // Entities are not touched here; they belong to the manager member. What is put back is the
    // state that outlives the fixture, so anything global that buildHudWorld starts changing needs
    // a line here too.
    void clearHudWorld()
    {
        playerEntityId = savedPlayer;
        map.clearLevelMaps();
        map.currentLevel = {0, 0, 0};
        map.mouseTile = Kelvane::noPosition;
        map.mouseOverInterface = false;
        clock.minute = savedClock;
        MessageLog::instance().lines.clear();
        MessageLog::secondaryInstance().lines.clear();
    }

    // The name is the key under which HudTest registers the floor's sheet, so the two must change
    // together.
    static TileLayer floorLayer()
    {
        TileLayer layer;
        layer.name = "floor";
        layer.visible = true;
        layer.remembered = true;
        return layer;
    }

    // A creature with a mind, standing visible on its tile with `current` of `maximum` health.
    int addCreature(Kelvane::GridPosition at, float current, float maximum)
    {
        // The id ties three things together: the components, the Position2D and the layer on the
        // map. The position and the layer both use the same tile, and a creature moved by a test
        // needs both changed.
        const int entity = manager.createEntity();
        manager.addComponent(entity, Position2D(at, 0));
        Health health;
        health.current = current;
        // Equal to the current value, so a wounded creature starts without a difference between
        // its last and present health.
        health.previousCurrent = current;
        health.maximum = maximum;
        manager.addComponent(entity, health);
        manager.addComponent(entity, Glyph({GlyphFrame{0, Kelvane::Color(220, 220, 220, 255), 0}}, false));
        manager.addComponent(entity, Actor{});
        manager.addComponent(entity, ArtificialIntelligence{});
        TileLayer layer;
        layer.entityId = entity;
        layer.name = "creature";
        layer.visible = true;
        layer.saved = false;
        map.pushLayer(layer, at);
        return entity;
    }

    // Declared before the manager, which keeps a pointer to it; members are destroyed in reverse
    // order, so the pointer's target outlives its holder.
    Kelvane::InputManager input;
    Manager manager;
    RegionMap& map = RegionMap::instance();
    WorldClock& clock = WorldClock::instance();
    // Read while the fixture is constructed, before buildHudWorld replaces the global id.
    const int savedPlayer = playerEntityId;
    float savedClock = 0.0f;
    int player = 0;
};

class HudTest : public FrontEndTest, public HudWorld
{
  protected:
    // Texture ids of the interface images are 2000 + the image id.
    static constexpr std::uint32_t hudImage(int image) { return static_cast<std::uint32_t>(2000 + image); }
    // Sheet 14 becomes texture 3014. The images end at 2146 and the three single textures lie at
    // 2900 to 2902, so no ids collide and a quad's texture names its source.
    static constexpr std::uint32_t hudSheet(int sheet) { return static_cast<std::uint32_t>(3000 + sheet); }
    static constexpr std::uint32_t kFloorTexture = 2900;
    // Shared by the burning, quick, rage and head sheets, so a quad with this id does not tell
    // which of the four it came from.
    static constexpr std::uint32_t kIconTexture = 2902;
    static constexpr std::uint32_t kCreatureTexture = 2901;

    void SetUp() override
    {
        FrontEndTest::SetUp();
        settings.resolution = {1920, 1080};
        settings.scaling = 3.0f;
        settings.tileDimensions = {32, 32};
        settings.videoMode = false;
        for (int image : hudImages())
            assets.uiImages[image] = namedTexture(hudImage(image), 32, 32);
        assets.glyphTileSheets["floor"] = Kelvane::TileSheet(namedTexture(kFloorTexture, 64, 64), 2, 2);
        assets.glyphTileSheets["creature"] = Kelvane::TileSheet(namedTexture(kCreatureTexture, 64, 64), 2, 2);
        for (int sheet : hudSheets())
            assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 4, 4);
        assets.abilityTileSheets["burning"] = Kelvane::TileSheet(namedTexture(kIconTexture, 64, 64), 4, 4);
        assets.amplifierTileSheets["quick"] = Kelvane::TileSheet(namedTexture(kIconTexture, 64, 64), 4, 4);
        assets.stackerTileSheets["rage"] = Kelvane::TileSheet(namedTexture(kIconTexture, 64, 64), 4, 4);
        assets.portraitPartTileSheets["head"] = Kelvane::TileSheet(namedTexture(kIconTexture, 64, 64), 4, 4);
        for (int font : {0, 5, 6, 8})
            renderer.loadFont(font, dejaVuPath, 14);
        renderer.initShaders();
        renderer.initSpriteBatch();
        // The batch is begun here and left open, so tests draw straight into it and read the queue
        // without starting a frame of their own.
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        camera.init(Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));

        buildHudWorld();
    }

    // Undoes SetUp in reverse, the base fixture last. Entries are erased by key, not restored from
    // a copy, so a key added in SetUp needs its own erase here.
    void TearDown() override
    {
        clearHudWorld();
        settings.tileDimensions = savedTiles;
        for (int image : hudImages())
            assets.uiImages.erase(image);
        for (int sheet : hudSheets())
            assets.tileSheets.erase(sheet);
        assets.abilityTileSheets.erase("burning");
        assets.amplifierTileSheets.erase("quick");
        assets.stackerTileSheets.erase("rage");
        assets.portraitPartTileSheets.erase("head");
        assets.glyphTileSheets.erase("floor");
        assets.glyphTileSheets.erase("creature");
        FrontEndTest::TearDown();
    }

    // The queued quads of a texture within a depth band.
    std::vector<Kelvane::QueuedQuad> quadsIn(std::uint32_t texture, float fromDepth, float toDepth) const
    {
        // Both ends of the depth band are included, and the quads keep the order in which they
        // were queued.
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (quad.texture == texture && quad.depth >= fromDepth && quad.depth <= toDepth)
                found.push_back(quad);
        return found;
    }

    // SetUp registers and TearDown erases from this same list, so an id added here is covered by
    // both.
    static std::vector<int> hudImages() { return {1, 4, 15, 17, 34, 60, 63, 65, 67, 77, 78, 79, 80, 81, 82, 83, 146}; }
    static std::vector<int> hudSheets() { return {14, 25, 41, 60}; }

    TextRecordingRenderer renderer;
    Kelvane::Camera2D camera;
    // Taken at construction, before SetUp switches to 32-pixel tiles.
    const glm::ivec2 savedTiles = settings.tileDimensions;
};
