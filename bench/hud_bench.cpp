// The game screen's own drawing. "World": one frame of the world drawing and its health bars over a
// 1920 x 1080 view of 16-pixel tiles, three 64 x 64 levels under the player and 200 wounded creatures
// (limit 8 ms). "Panels": one frame of the status panel with four bars and an effect row, the message
// log with 50 lines, the step warning and the debug corner (limit 1 ms). "Tile tooltip": the Look key
// held over a tile of 40 layers whose chosen layer is a weapon with every detail a card shows, its
// cards built afresh each frame (limit 1 ms). "Item cards": a weapon's definition card with ten extra
// items counted into it, and its recipe card, both read from the definition each frame (limit 0.5 ms).
// "Minimap": the picture made afresh over a 192 x 192 level of six layers a tile (limit 2 ms), against a
// frame of the minimap that only draws the picture it has, in the same run. "HUD panels" also draws the
// row of action icons. "Building areas": the building menu over a settlement of the player's with 60
// areas of 8 x 8 drawn and a 30 x 30 drag whose corner moves, so what it holds is counted again, every
// frame (limit 2 ms). "Construction minute": ten builders each working a minute on their site, without
// drawing (limit 0.2 ms). "Summary": a frame of the end-of-game summary of a character that killed 300
// kinds of creature, its figures and text made afresh as every frame makes them (limit 1 ms).
// "World step": one update step of the world's per-step upkeep while the player walks (glyph animations,
// fades and the speech of the 200 creatures, each with three dialogues and nothing heard), against the
// 16.7 ms of a frame ("frame_share"); a slow frame runs up to seven such steps.
// Every row reads the core mod's texts. Each row prints its time against its limit and against queueing
// as many plain tiles in the same run.

#include <chrono>
#include <fstream>

#include <SDL2/SDL.h>

#include <benchmark/benchmark.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/ArtificialIntelligence.h"
#include "components/Actor.h"
#include "components/Armor.h"
#include "components/Craftable.h"
#include "components/Dialogue.h"
#include "components/Durability.h"
#include "components/Item.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "components/Statistics.h"
#include "components/Tool.h"
#include "components/Usable.h"
#include "components/Value.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "components/Crafter.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "systems/input/KeyBindings.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/tooltips/RecipeTooltip.h"
#include "ui/tooltips/TileTooltip.h"
#include "components/Background.h"
#include "components/Consumer.h"
#include "components/Effects.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Stamina.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "components/ActionNames.h"
#include "components/Party.h"
#include "ui/hud/AnnouncementProcessor.h"
#include "CoreDefinitions.h"
#include "ui/hud/ConfirmOnEnter.h"
#include "ui/hud/DebugOverlays.h"
#include "ui/hud/DrawActionIcons.h"
#include "ui/hud/DrawGlyph.h"
#include "ui/hud/DrawMinimap.h"
#include "core/WorldClock.h"
#include "ui/hud/DrawHealthBars.h"
#include "ui/hud/DrawMessageLog.h"
#include "ui/hud/DrawParty.h"
#include "ui/hud/DrawProgressBar.h"
#include "ui/hud/DrawResourceBars.h"
#include "components/Builder.h"
#include "components/InProgress.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "systems/building/BuildingAreas.h"
#include "systems/building/ConstructionWork.h"
#include "systems/society/Talking.h"
#include "ui/hud/building/DrawBuildingMenu.h"
#include "components/Achievements.h"
#include "ui/ending/GameEndSummary.h"

namespace hudbench {

using HudBenchClock = std::chrono::steady_clock;

constexpr int kHudLevelSide = 64;
// Each of them gets between 10 and 29 of 40 health, so none is at full health and every one is a
// candidate for a health bar.
constexpr int kWoundedCreatures = 200;
constexpr int kPartyMembers = 8;
constexpr double kWorldLimitMs = 8.0;
// Two rows are held to this limit: the status panel with the log, and the party frame registered
// as "HUD panels".
constexpr double kPanelsLimitMs = 1.0;
constexpr double kTooltipLimitMs = 1.0;
constexpr double kItemCardsLimitMs = 0.5;
constexpr double kMinimapLimitMs = 2.0;
constexpr double kBuildingAreasLimitMs = 2.0;
constexpr double kConstructionLimitMs = 0.2;
// About 16.67 ms. The world step row uses it twice, as the time passed to each update and as the
// divisor of "frame_share", so changing it alters the simulated step as well as the reported
// share.
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kBenchAreas = 60;
constexpr int kBenchBuilders = 10;
constexpr double kSummaryLimitMs = 1.0;
constexpr int kSummaryKilledKinds = 300;
constexpr int kMinimapLevelSide = 192;
constexpr int kMinimapLayers = 6;
constexpr int kLookedAtLayers = 40;
// Every font slot is loaded from this one file, so text in different slots differs only by the
// size passed to loadFont.
constexpr const char* kHudFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Makes a texture handle with an id and a size but no pixels behind it, which is enough for a
// recording backend. Callers keep the ids apart by range: 1000 plus the image number, 2000 plus
// the sheet number, and 3000 for the plain sheet.
Kelvane::Texture hudBenchTexture(std::uint32_t id)
{
    Kelvane::Texture texture;
    texture.id = id;
    texture.width = 256;
    texture.height = 256;
    return texture;
}

// Returns fractional milliseconds, so a step far below one millisecond does not round down to zero
// before it is added to a row's sum.
double hudMillisecondsSince(HudBenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(HudBenchClock::now() - start).count();
}

// The world that each row builds for itself before its timed loop. Member order matters: scope is
// built from gpu, so gpu must come first, and since members are destroyed in reverse order the
// renderer and the manager go while both still exist. Much of the setup lands in process-wide
// singletons rather than in this object, so a second scene alive at the same time would overwrite
// the first one's map, log and player.
struct HudScene
{
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
    Manager manager;
    Kelvane::TileSheet plainSheet;
    int player = 0;

    HudScene()
    {
        gpu.keepVertices = false;
        renderer.initShaders();
        renderer.initSpriteBatch();
        // These are the slots shared by the rows. A row whose panels need another one loads it
        // itself after building the scene, as the party, tooltip, minimap and building rows do.
        for (int font : {0, 5, 6, 8})
            renderer.loadFont(font, kHudFont, 14);
        camera.init(Kelvane::Rect(0, 0, 1920, 1080));
        manager.registerComponents();
        GlobalSettings& settings = GlobalSettings::instance();
        settings.resolution = {1920, 1080};
        settings.scaling = 3.0f;
        settings.tileDimensions = {16, 16};
        AssetRegistry& assets = AssetRegistry::instance();
        // The numbers are the keys under which drawing code looks its images up. Image 146, for
        // example, gets texture id 1146. A row that draws further images adds them in the same way
        // before its loop.
        for (int image : {1, 4, 15, 17, 34, 60, 63, 65, 67, 77, 78, 79, 80, 81, 82, 83, 146})
            assets.uiImages[image] = hudBenchTexture(static_cast<std::uint32_t>(1000 + image));
        for (int sheet : {14, 15, 25, 41, 60})
            assets.tileSheets[sheet] = Kelvane::TileSheet(hudBenchTexture(static_cast<std::uint32_t>(2000 + sheet)), 8, 8);
        plainSheet = Kelvane::TileSheet(hudBenchTexture(3000), 8, 8);
        // These three keys must match the names used further down: "hud_bench" is the name on the
        // tile layers, "hud_head" the player's portrait layer and "hud_burn" the id of the active
        // effects.
        assets.glyphTileSheets["hud_bench"] = plainSheet;
        assets.portraitPartTileSheets["hud_head"] = plainSheet;
        assets.abilityTileSheets["hud_burn"] = plainSheet;
        // The core mod's texts, as a player has them: without them every caption is a logged miss and
        // the rows time the error log.
        MessageDatabase& texts = MessageDatabase::instance();
        // If this file cannot be opened, the parser gets no input and throws, so the row stops
        // here instead of running without texts. The document has to be in place before
        // readSections turns it into captions.
        std::ifstream messages(benchSourceRoot() / "data/mods/core_2/messages.json");
        texts.document = nlohmann::json::parse(messages);
        texts.readSections(true);

        // One live floor entity under every tile, so that each tile draws its floor and its glyph.
        const int floorEntity = manager.createEntity();
        manager.addComponent(floorEntity, Glyph({GlyphFrame{5, Kelvane::Color(120, 110, 90, 255), 0}}, false));
        Background ground;
        ground.color = Kelvane::Color(60, 90, 40, 255);
        manager.addComponent(floorEntity, ground);
        RegionMap& map = RegionMap::instance();
        // The region map is shared by the whole process, so levels left from earlier use are
        // dropped before the three new ones go in.
        map.clearLevelMaps();
        for (int z : {-2, -1, 0}) {
            LocalMap level({kHudLevelSide, kHudLevelSide});
            // Gives every tile full light while keeping the light array at the size the level made
            // it.
            level.light.assign(level.light.size(), 1.0f);
            for (int x = 0; x < kHudLevelSide; ++x)
                for (int y = 0; y < kHudLevelSide; ++y) {
                    // A layer holds only an entity id, so all 3 x 64 x 64 = 12288 floor layers can
                    // point at the one floor entity. Changing that entity's glyph or background
                    // therefore changes the floor everywhere.
                    TileLayer floor;
                    floor.entityId = floorEntity;
                    floor.name = "hud_bench";
                    floor.visible = floor.remembered = true;
                    level.tiles[x][y].push_back(floor);
                }
            map.setLevelMap(level, {0, 0, z});
        }
        map.currentLevel = {0, 0, 0};
        // The player is made only after the levels are set, because creature() also pushes a layer
        // onto the map. With 30 of 40 health the player counts as wounded too.
        player = creature({32, 32, 0}, 30.0f);
        manager.addComponent(player, Player{});
        manager.addComponent(player, Stamina(100.0f, 100.0f, 0.0f));
        manager.addComponent(player, Consumer{});
        // creature() has already given the player a glyph, so the portrait layer is written into
        // that component rather than added as a new one.
        manager.getComponent<Glyph>(player).layers = {PortraitLayer{1, "hud_head", {200, 180, 160, 255}, 0}};
        Effects effects;
        // Four effects with the same ability id but image indices 0 to 3, so the effect row has
        // four entries to draw. The party row later gives the same set to every companion.
        for (int i = 0; i < 4; ++i) {
            ActiveEffect burn;
            burn.ability.id = "hud_burn";
            burn.ability.image = i;
            burn.endTime = 50.0f;
            effects.activeEffects.push_back(burn);
        }
        manager.addComponent(player, effects);
        // A global that code outside the scene can read; the destructor sets it back to 0.
        playerEntityId = player;
        // Both coordinates repeat after 64 steps, so 200 creatures share 64 tiles: eight tiles
        // hold four of them and the others three. Creature 10 stands at (70 % 64, 130 % 64) = (6,
        // 2), and so do 74 and 138. Creature 32 lands on (32, 32), the player's own tile. x and y
        // are both even or both odd, which leaves tiles such as (33, 32) without a creature.
        for (int i = 0; i < kWoundedCreatures; ++i)
            creature({(i * 7) % kHudLevelSide, (i * 13) % kHudLevelSide, 0}, 10.0f + static_cast<float>(i % 20));
        map.mouseTile = {32, 32, 0};
        for (int i = 0; i < 50; ++i)
            MessageLog::instance().add(
                Kelvane::TextLabel("The wolf bites you for " + std::to_string(i) + " damage.", {200, 90, 80, 255}, 0));
    }

    // Undoes what would otherwise outlive the scene in singletons: the levels, whose layers hold
    // ids of entities from this manager, the log lines, which would pile up by 50 with each scene,
    // and the player id. The body runs before the members are destroyed, so the manager still
    // exists while the map is emptied. Assets, settings and texts stay loaded and are written
    // again by the next scene.
    ~HudScene()
    {
        RegionMap::instance().clearLevelMaps();
        MessageLog::instance().lines.clear();
        playerEntityId = 0;
    }

    // Records the entity in two places that have to agree, its Position2D and a layer on the map
    // tile. Every caller passes a tile on a level that is already set. The result has an
    // ArtificialIntelligence, which also goes for the player; a caller that wants an object
    // instead removes it again, as lookedAtWeapon does.
    int creature(Kelvane::GridPosition at, float health)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Position2D(at, 0));
        Health wounds;
        // Both values start equal, so the creature is wounded without having just lost or gained
        // health.
        wounds.current = wounds.previousCurrent = health;
        wounds.maximum = 40.0f;
        manager.addComponent(entity, wounds);
        manager.addComponent(entity, Glyph({GlyphFrame{3, Kelvane::Color(200, 200, 200, 255), 0}}, false));
        manager.addComponent(entity, Actor{});
        manager.addComponent(entity, ArtificialIntelligence{});
        TileLayer layer;
        layer.entityId = entity;
        layer.name = "hud_bench";
        layer.visible = true;
        RegionMap::instance().pushLayer(layer, at);
        return entity;
    }

    // The same number of quads as plain tiles, as the baseline of a row.
    double plainMilliseconds(std::size_t quads)
    {
        // The measured time covers begin and end as well as the tiles, the same span the rows
        // measure for their own frames, so the two can be divided by each other.
        const auto start = HudBenchClock::now();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        // Fills the view row by row with 120 columns of 16 pixels and 68 rows, then starts again
        // at the top left after 8160 tiles. Tile 125, for example, is column 5 of row 1 and is
        // drawn at (80, 16). The sprite index runs through 64 cells.
        for (std::size_t i = 0; i < quads; ++i)
            renderer.drawTile(Kelvane::Rect(static_cast<float>(i % 120 * 16), static_cast<float>(i / 120 % 68 * 16), 16, 16),
                              plainSheet, static_cast<int>(i % 64), 1.0f, 1.0f, Kelvane::WHITE);
        renderer.end();
        return hudMillisecondsSince(start);
    }
};

// Takes ms and plainMs as sums over all iterations, while quads is the count of a single frame.
// With 400 ms over 100 iterations and a limit of 8, "ms" is 4 and "limit_ratio" 0.5; a ratio above
// 1 means the limit is exceeded, which is reported but does not stop the run. "plain_ratio"
// divides the two sums directly because the iteration count cancels out.
void reportHudRow(benchmark::State& state, double ms, double plainMs, double quads, double limit)
{
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = ms / runs;
    state.counters["limit_ratio"] = ms / runs / limit;
    state.counters["plain_ratio"] = ms / plainMs;
    state.counters["quads"] = quads;
}

// Building the scene and the drawers happens before the loop and is not measured. Inside it the
// row keeps its own clock, since the library's time for an iteration also contains the plain tiles
// drawn for comparison; the "ms" counter is the figure to hold against the limit. The other
// drawing rows follow the same pattern.
void BM_HudWorldFrame(benchmark::State& state)
{
    HudScene scene;
    DrawGlyph world(scene.manager);
    DrawHealthBars bars(scene.manager);
    double ms = 0.0;
    double plainMs = 0.0;
    double quads = 0.0;
    for (auto _ : state) {
        const auto start = HudBenchClock::now();
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        world.drawWorld(scene.renderer, scene.camera);
        bars.drawWorld(scene.renderer, scene.camera);
        // The batch is counted after the last draw and before end() closes the pass. The same
        // number then sets how many plain tiles are drawn, so both sides of the ratio queue
        // equally many quads.
        quads = static_cast<double>(scene.renderer.spriteBatch->glyphs().size());
        scene.renderer.end();
        ms += hudMillisecondsSince(start);
        plainMs += scene.plainMilliseconds(static_cast<std::size_t>(quads));
    }
    reportHudRow(state, ms, plainMs, quads, kWorldLimitMs);
}

void BM_HudWorldStep(benchmark::State& state)
{
    HudScene scene;
    // Picks entities by component rather than by a list of ids. creature() puts an
    // ArtificialIntelligence on the player as well, so the set is not limited to the wounded
    // creatures.
    for (int entity : scene.manager.getEntities(Kelvane::componentTypeId<ArtificialIntelligence>)) {
        Dialogue dialogue;
        dialogue.dialogueIds = {"hud_greeting", "hud_warning", "hud_farewell"};
        scene.manager.addComponent(entity, dialogue);
    }
    DrawGlyph world(scene.manager);
    Talking talking(scene.manager);
    double ms = 0.0;
    for (auto _ : state) {
        const auto start = HudBenchClock::now();
        // Both systems receive the same step of one frame, and they live outside the loop, so
        // timers they keep run on from one iteration to the next as they would in play.
        world.update(static_cast<float>(kFrameBudgetMs));
        talking.update(static_cast<float>(kFrameBudgetMs));
        ms += hudMillisecondsSince(start);
    }
    // Nothing is drawn here, so there are no quads and no plain baseline, and the counters are set
    // directly instead of through reportHudRow. A mean of 0.5 ms gives a "frame_share" of 0.03,
    // and seven such steps in one slow frame would take about a fifth of it.
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = ms / runs;
    state.counters["frame_share"] = ms / runs / kFrameBudgetMs;
}

void BM_HudPanelsFrame(benchmark::State& state)
{
    HudScene scene;
    DrawResourceBars status(scene.manager);
    DrawMessageLog log(scene.manager);
    ConfirmOnEnter warning(scene.manager);
    DebugTilePosition corner(scene.manager);
    double ms = 0.0;
    double plainMs = 0.0;
    double quads = 0.0;
    for (auto _ : state) {
        const auto start = HudBenchClock::now();
        // The four panels share one begin and end, so the row pays for a single pass, and quads is
        // the total of all four.
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        status.drawUI(scene.renderer);
        log.drawUI(scene.renderer);
        warning.drawUI(scene.renderer);
        corner.drawUI(scene.renderer);
        quads = static_cast<double>(scene.renderer.spriteBatch->glyphs().size());
        scene.renderer.end();
        ms += hudMillisecondsSince(start);
        plainMs += scene.plainMilliseconds(static_cast<std::size_t>(quads));
    }
    reportHudRow(state, ms, plainMs, quads, kPanelsLimitMs);
}

// The party of eight with their effects, the sleeping player's progress bar and a location banner.
void BM_HudPartyFrame(benchmark::State& state)
{
    HudScene scene;
    AssetRegistry& assets = AssetRegistry::instance();
    // Images, sheets and fonts that only this row's panels need on top of the shared set.
    for (int image : {64, 66, 124})
        assets.uiImages[image] = hudBenchTexture(static_cast<std::uint32_t>(1000 + image));
    for (int sheet : {3, 64})
        assets.tileSheets[sheet] = Kelvane::TileSheet(hudBenchTexture(static_cast<std::uint32_t>(2000 + sheet)), 8, 8);
    scene.renderer.loadFont(3, kHudFont, 14);
    scene.renderer.loadFont(2, kHudFont, 14);
    for (int i = 0; i < kPartyMembers; ++i) {
        // Companions stand side by side from (30, 30) to (37, 30) with 20 to 27 of 40 health, so
        // their health bars are all partly filled and differ from each other.
        const int member = scene.creature({30 + i, 30, 0}, 20.0f + static_cast<float>(i));
        scene.manager.addComponent(member, Name("hud_bench", "Companion " + std::to_string(i), "", "", ""));
        scene.manager.addComponent(member, Party{});
        scene.manager.addComponent(member, Stamina(100.0f, 100.0f, 0.0f));
        scene.manager.addComponent(member, scene.manager.getComponent<Effects>(scene.player));
    }
    // Replaces the whole queue with a single sleeping action, which is what the progress bar has
    // to show. No system works the queue off during the loop, so the action stays there for every
    // frame.
    scene.manager.getComponent<Actor>(scene.player).actionQueue = {Action(ActionType::Sleeping, "sleep")};
    DrawParty party(scene.manager);
    DrawProgressBar progress(scene.manager);
    DrawActionIcons icons(scene.manager);
    AnnouncementProcessor banner(scene.manager);
    // The loop only draws the banner and does not update it, so the announcement and the time it
    // has been shown are put in by hand instead of coming from an event.
    banner.announcements.push_back({Kelvane::TextLabel("You discovered the Old Shrine here.", Kelvane::WHITE, 1),
                                    Kelvane::TextLabel("Danger: Risky", Kelvane::WHITE, 1)});
    banner.shownTime = 2.0f;
    double ms = 0.0;
    double plainMs = 0.0;
    double quads = 0.0;
    for (auto _ : state) {
        const auto start = HudBenchClock::now();
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        party.drawUI(scene.renderer);
        progress.drawUI(scene.renderer);
        icons.drawUI(scene.renderer);
        banner.drawUI(scene.renderer);
        quads = static_cast<double>(scene.renderer.spriteBatch->glyphs().size());
        scene.renderer.end();
        ms += hudMillisecondsSince(start);
        plainMs += scene.plainMilliseconds(static_cast<std::size_t>(quads));
    }
    reportHudRow(state, ms, plainMs, quads, kPanelsLimitMs);
}

// A weapon with every line an item card can show: type and hands, hit, parry, range, speed, critical
// hit, three damage types, armour and thorns, attributes, speed, sight, stamina, durability and wear,
// tools, what it teaches, ingredients, owner, weight and value of a stack.
int lookedAtWeapon(HudScene& scene, int index, int owner)
{
    Manager& manager = scene.manager;
    // Starts from creature() to get the position, glyph and map layer in one go, then takes the
    // ArtificialIntelligence away; Health and Actor stay on the weapon. No wounded creature stands
    // on (33, 32), so the 40 weapons lie there directly above the floor layer.
    const int entity = scene.creature({33, 32, 0}, 40.0f);
    manager.removeComponent(entity, Kelvane::componentTypeId<ArtificialIntelligence>);
    manager.addComponent(entity, Name("hud_bench", "Blade " + std::to_string(index), "", "Old", ", notched"));
    Item item(1, 4);
    // Runs through rarities 0 to 4, so neighbouring layers differ in rarity as well as in the
    // number in their name.
    item.rarity = index % 5;
    manager.addComponent(entity, item);
    Weapon weapon;
    weapon.hitBonus = 2;
    weapon.parryBonus = -1;
    weapon.range = 1;
    weapon.attackSpeed = 1.2f;
    weapon.criticalHit = 0.1f;
    weapon.damage = {{3, 6, 0}, {1, 2, 1}, {2, 2, 5}};
    manager.addComponent(entity, weapon);
    manager.addComponent(entity, Armor(1, 0, 2, 3, 0, 0, 2, 4, 0, 1));
    Statistics statistics;
    statistics.strength = 2;
    // One attribute is negative, like the parry bonus above, so penalties have to be written as
    // well as bonuses.
    statistics.dexterity = -1;
    statistics.bleed = 3;
    statistics.healthRegen = 0.5f;
    manager.addComponent(entity, statistics);
    Moveable legs;
    legs.speed = 0.25f;
    manager.addComponent(entity, legs);
    Sight sight(2, true);
    sight.threesixty = true;
    manager.addComponent(entity, sight);
    manager.addComponent(entity, Stamina(10.0f, 0.0f, 0.5f));
    Durability durability;
    durability.current = 40;
    durability.maximum = 60;
    durability.damagePerLostDurability = 3;
    manager.addComponent(entity, durability);
    Tool tool;
    tool.qualities = {{1, 40}, {3, 70}};
    manager.addComponent(entity, tool);
    manager.addComponent(entity, Usable("hud_burn", "", "hud_skill"));
    Craftable craftable;
    craftable.ingredients = {{"hud_bench", 2}, {"hud_bench_iron", 3}};
    manager.addComponent(entity, craftable);
    Ownership ownership;
    ownership.owner = owner;
    manager.addComponent(entity, ownership);
    Weight weight;
    weight.weight = 1.5f;
    manager.addComponent(entity, weight);
    Value value;
    value.price = 1250;
    manager.addComponent(entity, value);
    Stackable stack;
    stack.count = 3;
    manager.addComponent(entity, stack);
    return entity;
}

void BM_HudTileTooltip(benchmark::State& state)
{
    HudScene scene;
    scene.renderer.loadFont(7, kHudFont, 12);
    AssetRegistry::instance().uiImages[21] = hudBenchTexture(1021);
    std::string description;
    // The sentence has 71 characters, so the loop stops after six copies at 426. This gives the
    // card a text that has to be wrapped over several lines.
    while (description.size() < 400)
        description += "A blade of old make, notched along its edge and bound in worn leather. ";
    // The description is stored under "hud_bench", the name every weapon from lookedAtWeapon
    // carries, so all 40 layers share it.
    EntityTemplates::instance().setDescription("hud_bench", description);
    for (int i = 0; i < kLookedAtLayers; ++i)
        lookedAtWeapon(scene, i, scene.player);
    Kelvane::InputManager input;
    scene.manager.inputManager = &input;
    // The key bound here and the key pressed below must be the same, or the look action is not
    // held. There is no release and no new input frame in the loop, so the key stays down for the
    // whole run.
    KeyBindings::instance().bindings[66] = KeyBinding{"Look (hold)", "Left Shift", SDLK_LSHIFT, false};
    input.pressKey(SDLK_LSHIFT);
    // Moves the mouse from the player's tile, where the scene put it, to the tile with the
    // weapons. This has to be the position lookedAtWeapon uses.
    RegionMap::instance().mouseTile = {33, 32, 0};
    TileTooltip tooltip(scene.manager);
    // Chooses a layer 20 steps in, halfway through the stack, rather than one at its end.
    tooltip.layerOffset = kLookedAtLayers / 2;
    double ms = 0.0;
    double plainMs = 0.0;
    double quads = 0.0;
    for (auto _ : state) {
        const auto start = HudBenchClock::now();
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        tooltip.drawWorld(scene.renderer, scene.camera);
        tooltip.drawUI(scene.renderer);
        quads = static_cast<double>(scene.renderer.spriteBatch->glyphs().size());
        scene.renderer.end();
        ms += hudMillisecondsSince(start);
        plainMs += scene.plainMilliseconds(static_cast<std::size_t>(quads));
    }
    // The scene's destructor does not touch the mouse tile, so the row clears it itself.
    RegionMap::instance().mouseTile = Kelvane::noPosition;
    // input was declared after scene and is therefore destroyed first; without this the manager
    // would keep a pointer to a dead object while the scene is taken down.
    scene.manager.inputManager = nullptr;
    reportHudRow(state, ms, plainMs, quads, kTooltipLimitMs);
}

// A weapon definition with every section a definition card shows, and the recipe that makes it.
nlohmann::json cardWeaponDefinition()
{
    std::string description;
    while (description.size() < 300)
        description += "A blade of old make, notched along its edge and bound in worn leather. ";
    // The json library turns a braced list into an object only if every element is a pair that
    // begins with a string, and into an array otherwise. That is why {1, 6, 10} becomes an array,
    // and why lists of objects such as damage, tool and resources need one more pair of braces.
    // Dropping a pair changes the shape of the section without a compile error.
    return {{"id", "hud_card_blade"},
            {"name", "Notched Blade"},
            {"description", description},
            {"components", {"name", "item", "weapon", "armor", "durability"}},
            {"item", {{"type", 1}, {"image", 4}}},
            {"weapon",
             {{"type", 1},
              {"hands", 1},
              {"hit_bonus", 2},
              {"parry_bonus", -1},
              {"range", 1},
              {"attack_speed", 1.2},
              {"critical_hit", 0.1},
              {"damage",
               {{{"dmg_type", "physical"}, {"dmg_min", 3}, {"dmg_max", 6}},
                {{"dmg_type", "fire"}, {"dmg_min", 1}, {"dmg_max", 2}},
                {{"dmg_type", "poison"}, {"dmg_min", 2}, {"dmg_max", 2}}}}}},
            {"armor", {{"physical", 1}, {"frost", 2}, {"parry", 2}, {"thorns", 1}}},
            {"statistics", {{"strength", {2, 2}}, {"dexterity", {-1, 0}}, {"bleed", 3}, {"health_regen", 0.5}}},
            {"sight", {{"range", 2}, {"threesixty", true}}},
            {"stamina", {{"stamina", 10}, {"stamina_regen", 0.5}}},
            {"tool", {{{"id", 1}, {"quality", 40}}, {{"id", 4}, {"quality", 70}}}},
            {"usable", {{"ability", "hud_burn"}, {"skill_p", "hud_skill"}}},
            {"durability", 60},
            {"weight", 1.5},
            {"value", 1250},
            {"craftable",
             {{"tools", {1, 6, 10}},
              {"resources", {{{"id", "hud_card_part_0"}, {"amount", 2}}, {{"id", "hud_card_part_1"}, {"amount", 1}}}},
              {"resource_types", {{{"id", 4}, {"amount", 3}}}},
              {"biomes", {8, 9}},
              {"cooldown", 1500},
              {"time", 240}}}};
}

void BM_HudItemCards(benchmark::State& state)
{
    HudScene scene;
    AssetRegistry::instance().uiImages[21] = hudBenchTexture(1021);
    const nlohmann::json blade = cardWeaponDefinition();
    // Maps a part's id to how many of it are counted into the weapon's card.
    ExtraItems extras;
    for (int i = 0; i < 10; ++i) {
        const std::string id = "hud_card_part_" + std::to_string(i);
        // The ids must be in the database before the loop, since both cards refer to them by id
        // only: the definition card through extras, the recipe card through its resources, which
        // are parts 0 and 1.
        EntityDatabase::instance().putDefinition(
            {{"id", id},
             {"name", "Part " + std::to_string(i)},
             {"value", 20 + i},
             {"weapon", {{"hit_bonus", 1}, {"range", 1}, {"damage", {{{"dmg_type", "frost"}, {"dmg_min", 1}, {"dmg_max", 2}}}}}},
             {"armor", {{"fire", 1}}},
             {"statistics", {{"willpower", {1, 1}}}}});
        // Amounts run 1, 2, 3, 1 and so on, 19 parts in all over ten ids, so the card has to deal
        // with counts above one and not only with single parts.
        extras[id] = 1 + i % 3;
    }
    double ms = 0.0;
    double plainMs = 0.0;
    double quads = 0.0;
    for (auto _ : state) {
        const auto start = HudBenchClock::now();
        // One hover card shows per pass: the two cards take a pass each.
        quads = 0.0;
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        drawDefinitionTooltip(blade, Kelvane::Rect(300, 900, 40, 40), scene.renderer, extras);
        // Added rather than assigned, because each card has its own pass and quads must cover both
        // by the end of the iteration. The plain baseline then draws that sum in a single pass.
        quads += static_cast<double>(scene.renderer.spriteBatch->glyphs().size());
        scene.renderer.end();
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        // The 240 passed here is the same figure as the recipe's own "time".
        drawRecipeTooltip(scene.renderer, Kelvane::Rect(1000, 900, 40, 40), blade, {10}, 240.0f, CrafterEntry{});
        quads += static_cast<double>(scene.renderer.spriteBatch->glyphs().size());
        scene.renderer.end();
        ms += hudMillisecondsSince(start);
        plainMs += scene.plainMilliseconds(static_cast<std::size_t>(quads));
    }
    reportHudRow(state, ms, plainMs, quads, kItemCardsLimitMs);
}

// A region level of 192 x 192 tiles, six remembered layers a tile with their colours, the player in
// its middle: the picture made again after a step, and the frame without it.
void BM_HudMinimap(benchmark::State& state)
{
    HudScene scene;
    AssetRegistry& assets = AssetRegistry::instance();
    for (int image : {13, 42})
        assets.uiImages[image] = hudBenchTexture(static_cast<std::uint32_t>(1000 + image));
    for (int sheet : {3, 47, 54})
        assets.tileSheets[sheet] = Kelvane::TileSheet(hudBenchTexture(static_cast<std::uint32_t>(2000 + sheet)), 8, 8);
    scene.renderer.loadFont(1, kHudFont, 14);
    RegionMap& map = RegionMap::instance();
    // Replaces the scene's three small levels with one large one. The creatures lose their map
    // layers this way but keep their components in the manager.
    map.clearLevelMaps();
    LocalMap level({kMinimapLevelSide, kMinimapLevelSide});
    // The red part is 40 times the layer number, 0 to 200 for six layers, so each layer has a
    // colour of its own. It has to fit in eight bits: a layer number of 7 would give 280 and wrap
    // to 24.
    for (int layer = 0; layer < kMinimapLayers; ++layer)
        EntityTemplates::instance().setMinimapColor("hud_minimap_" + std::to_string(layer),
                                                    Kelvane::Color(static_cast<std::uint8_t>(40 * layer), 120, 60, 255));
    for (int x = 0; x < kMinimapLevelSide; ++x)
        for (int y = 0; y < kMinimapLevelSide; ++y)
            for (int layer = 0; layer < kMinimapLayers; ++layer) {
                // These layers are made from a name and flags alone, with no entity set, and the
                // colours were registered under the same names. The loops push 192 x 192 x 6 =
                // 221184 of them.
                TileLayer tile;
                tile.name = "hud_minimap_" + std::to_string(layer);
                tile.visible = tile.remembered = true;
                level.tiles[x][y].push_back(tile);
            }
    map.setLevelMap(level, {0, 0, 0});
    // Only the position component moves; (96, 96) is the middle of the 192-tile level, so the map
    // reaches equally far around the player.
    scene.manager.getComponent<Position2D>(scene.player) = Position2D({96, 96, 0}, 0);
    DrawMinimap minimap(scene.manager);
    WorldClock& clock = WorldClock::instance();
    double ms = 0.0;
    double plainMs = 0.0;
    double quads = 0.0;
    for (auto _ : state) {
        // The clock moves on once per iteration, before the first of the two frames. That frame
        // finds a new minute and makes the picture again, while the second runs at the same minute
        // and can draw the picture it has.
        clock.minute += 1.0f;
        auto start = HudBenchClock::now();
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        minimap.drawUI(scene.renderer);
        quads = static_cast<double>(scene.renderer.spriteBatch->glyphs().size());
        scene.renderer.end();
        ms += hudMillisecondsSince(start);
        // The second frame takes the place of the plain tiles: its time goes into plainMs, so in
        // this row "plain_ratio" tells how many times dearer a frame with a fresh picture is than
        // one without.
        start = HudBenchClock::now();
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        minimap.drawUI(scene.renderer);
        scene.renderer.end();
        plainMs += hudMillisecondsSince(start);
    }
    reportHudRow(state, ms, plainMs, quads, kMinimapLimitMs);
    // A total over the run, not a mean. Set against the number of iterations it shows whether the
    // picture was really made again once per pass; if it stays far lower, the "ms" figure does not
    // measure the refresh.
    state.counters["refreshes"] = minimap.refreshes;
}

// A settlement of the player's in region 0 with 60 yards of 8 x 8 on the player's level, the menu open
// with the yards' category chosen and a drag held from (8, 2), between the yards, to (37, 31) and
// (38, 31) in turn.
void BM_HudBuildingAreas(benchmark::State& state)
{
    HudScene scene;
    AssetRegistry& assets = AssetRegistry::instance();
    for (int sheet : {34, 49, 51, 69, 70})
        assets.tileSheets[sheet] = Kelvane::TileSheet(hudBenchTexture(static_cast<std::uint32_t>(2000 + sheet)), 8, 8);
    scene.renderer.loadFont(1, kHudFont, 14);
    std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    // A full copy, because the list belongs to the shared region map and is replaced below; it is
    // put back after the loop.
    const std::vector<WorldRegion> savedRegions = regions;
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    {
        // Each guard lives only inside its braces, so the faction lock is released before the
        // building lock is taken, and neither is held when markBuildingArea runs.
        WorldWriteLock guard(factions.lock);
        Faction& town = factions.createSettlement("Benchford", 0, 0, factions.playerFactionName);
        town.level = 3;
        // Leaves exactly one region, index 0, and ties it to the new settlement. The orders below
        // name region 0, so the two must stay in step.
        regions.assign(1, WorldRegion{});
        regions[0].settlementId = town.id;
    }
    {
        WorldWriteLock guard(buildings.lock);
        BuildingGroup yards;
        yards.id = "hb_yards";
        yards.name = "Yards";
        buildings.groups[yards.id] = yards;
        BuildingDefinition yard;
        yard.id = "hb_yard";
        yard.name = "Yard";
        yard.group = yards.id;
        yard.allowPlayer = true;
        yard.minArea = 16;
        yard.image = 1;
        // One requirement of each kind: the first counts 20 of a named thing, the second names
        // nothing and asks for 2 with a Health component. "hud_bench" is the name on every floor
        // and creature layer, so counting an area has many matches to go through.
        yard.requirements = {{{"hud_bench"}, 0, 20}, {{}, static_cast<int>(Kelvane::componentTypeId<Health>), 2}};
        buildings.definitions[yard.id] = yard;
    }
    for (int i = 0; i < kBenchAreas; ++i) {
        AreaOrder order;
        order.definitionId = "hb_yard";
        // Seven yards to a line, 9 tiles apart, so that column 8 stays free for the start of the
        // drag. The last yard, number 59, lies at (27, 56) and ends at row 63, the last row of the
        // level.
        order.area = {(i % 7) * 9, (i / 7) * 7, 8, 8};
        order.region = 0;
        markBuildingArea(order);
    }
    Kelvane::InputManager input;
    scene.manager.inputManager = &input;
    scene.manager.getComponent<Player>(scene.player).state = PlayerState::BuildingMenu;
    DrawBuildingMenu menu(scene.manager);
    // Category and building are set directly instead of by clicks, so the first menu.input()
    // already works with a chosen building.
    menu.zoneCategory = "hb_yards";
    menu.zoneBuilding = "hb_yard";
    RegionMap& map = RegionMap::instance();
    input.pointer = {1500.0f, 500.0f};
    // The order starts the drag: the mouse tile is set first, then a new input frame opens, the
    // button goes down in it, and menu.input() sees the press over (8, 2). The button is not
    // released afterwards, so the loop continues the same drag.
    map.mouseTile = {8, 2, 0};
    input.beginFrame();
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    menu.input();
    double ms = 0.0;
    double plainMs = 0.0;
    double quads = 0.0;
    int frame = 0;
    for (auto _ : state) {
        // Alternates between column 37 and 38, so the drag covers 30 x 30 = 900 tiles and then 31
        // x 30 = 930. A corner that stood still would let the menu keep its earlier count. The
        // move is made before the clock starts.
        map.mouseTile = {37 + frame++ % 2, 31, 0};
        const auto start = HudBenchClock::now();
        input.beginFrame();
        menu.input();
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        menu.drawWorld(scene.renderer, scene.camera);
        menu.drawUI(scene.renderer);
        quads = static_cast<double>(scene.renderer.spriteBatch->glyphs().size());
        scene.renderer.end();
        ms += hudMillisecondsSince(start);
        plainMs += scene.plainMilliseconds(static_cast<std::size_t>(quads));
    }
    reportHudRow(state, ms, plainMs, quads, kBuildingAreasLimitMs);
    // The count from the last frame, reported so that a run in which the drag did not cover its
    // area shows up as a number that is too low.
    state.counters["counted"] = static_cast<double>(menu.areaCounts.layers["hud_bench"]);
    scene.manager.inputManager = nullptr;
    // The regions and both registries outlive the row, so the town, the yards and their definition
    // are taken out again before another row runs.
    regions = savedRegions;
    {
        WorldWriteLock guard(factions.lock);
        factions.reset();
    }
    // This guard lasts to the end of the function. It was declared after scene, so the lock is
    // released before the scene is destroyed.
    WorldWriteLock guard(buildings.lock);
    buildings.reset();
}

// Ten builders, each beside a site of its own that needs far more work than the run gives it; a
// frame long enough that every builder's minute is due.
void BM_HudConstructionMinute(benchmark::State& state)
{
    HudScene scene;
    WorldClock& clock = WorldClock::instance();
    const float savedMinute = clock.minute;
    std::vector<int> builders;
    for (int i = 0; i < kBenchBuilders; ++i) {
        // Sites lie three tiles apart along row 50, from x = 4 to x = 31, with each builder one
        // tile below its own, so no two pairs touch.
        const Kelvane::GridPosition site{4 + 3 * i, 50, 0};
        const int construction = scene.manager.createEntity();
        scene.manager.addComponent(construction, Position2D(site, 0));
        scene.manager.addComponent(construction, Name("hud_bench", "Hall", "", "", ""));
        InProgress work;
        // So large that no site is finished during the run; a finished one would leave its builder
        // without work and make later iterations cheaper.
        work.required = 1.0e9f;
        scene.manager.addComponent(construction, work);
        TileLayer layer;
        layer.entityId = construction;
        layer.name = "hud_bench";
        layer.inProgress = true;
        // queueBuildingWork gets only a position, so the site's layer has to be on the map before
        // the builder is given the work.
        RegionMap::instance().pushLayer(layer, site);
        const int builder = scene.creature({site.x, site.y + 1, 0}, 40.0f);
        queueBuildingWork(scene.manager, builder, site);
        builders.push_back(builder);
    }
    const float frameMs = 5.0f * clock.busyMinuteInterval;
    // Kept outside the loop and handed to every call, so the time count carries on between
    // iterations as it would between frames.
    float timer = 0.0f;
    double ms = 0.0;
    std::size_t working = 0;
    for (auto _ : state) {
        const auto start = HudBenchClock::now();
        const ConstructionFrame frame = workBuilders(scene.manager, frameMs, timer, {});
        ms += hudMillisecondsSince(start);
        // Taken from the last frame and reported as "builders". It should equal kBenchBuilders; a
        // smaller number means some builders did no work and the time is not comparable.
        working = frame.working.size();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = ms / runs;
    state.counters["limit_ratio"] = ms / runs / kConstructionLimitMs;
    state.counters["builders"] = static_cast<double>(working);
    // The clock is shared by all rows, so its minute is put back to what it was before the work
    // began.
    clock.minute = savedMinute;
}

// The summary's text over the death screen's rectangle; the run was closed by an earlier frame.
void BM_HudSummaryFrame(benchmark::State& state)
{
    HudScene scene;
    Achievements run;
    // Kill counts run from 1 to 7, which makes 1197 kills over the 300 kinds. The kinds all have
    // different names, so nothing collapses into one entry.
    for (int i = 0; i < kSummaryKilledKinds; ++i)
        run.killed["creature_kind_" + std::to_string(i)] = 1 + i % 7;
    run.upgraded = {{"iron_sword", 3}};
    run.structures = {{"hut", 2}};
    run.earnedGold = 1500;
    scene.manager.addComponent(scene.player, run);
    scene.manager.addComponent(scene.player, Name("hud_bench", "Ada", "", "", ""));
    GameEndSummary summary;
    // Marks the run as already closed, so the frames measure only the drawing and the making of
    // the text, not the closing of the run.
    summary.done = true;
    summary.fade = 2500.0f;
    const Kelvane::Rect area(700.0f, 300.0f, 585.0f, 600.0f);
    double ms = 0.0;
    double plainMs = 0.0;
    double quads = 0.0;
    for (auto _ : state) {
        const auto start = HudBenchClock::now();
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        summary.drawBackdrop(scene.renderer, 299.9f);
        summary.draw(scene.manager, scene.renderer, area, GameEndSummary::death);
        quads = static_cast<double>(scene.renderer.spriteBatch->glyphs().size());
        scene.renderer.end();
        ms += hudMillisecondsSince(start);
        plainMs += scene.plainMilliseconds(static_cast<std::size_t>(quads));
    }
    reportHudRow(state, ms, plainMs, quads, kSummaryLimitMs);
}

} // namespace hudbench

// The unit applies to the library's own time columns, which include the comparison tiles; the
// counters set by the rows are in milliseconds regardless. This row and the next have no Name, so
// they are listed and filtered by their function names.
BENCHMARK(hudbench::BM_HudWorldFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(hudbench::BM_HudPanelsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(hudbench::BM_HudWorldStep)->Name("World step")->Unit(benchmark::kMillisecond);
// The name "HUD panels" belongs to the party row with the icons and banner, not to
// BM_HudPanelsFrame above, so take care when filtering or comparing results by name.
BENCHMARK(hudbench::BM_HudPartyFrame)->Name("HUD panels")->Unit(benchmark::kMillisecond);
BENCHMARK(hudbench::BM_HudTileTooltip)->Name("Tile tooltip")->Unit(benchmark::kMillisecond);
BENCHMARK(hudbench::BM_HudItemCards)->Name("Item cards")->Unit(benchmark::kMillisecond);
BENCHMARK(hudbench::BM_HudMinimap)->Name("Minimap")->Unit(benchmark::kMillisecond);
BENCHMARK(hudbench::BM_HudBuildingAreas)->Name("Building areas")->Unit(benchmark::kMillisecond);
BENCHMARK(hudbench::BM_HudConstructionMinute)->Name("Construction minute")->Unit(benchmark::kMillisecond);
BENCHMARK(hudbench::BM_HudSummaryFrame)->Name("Summary")->Unit(benchmark::kMillisecond);
