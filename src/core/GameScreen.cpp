/*
 * Runs one visit to the game world, from entry to exit. onEntry sets up cameras, music, renderers
 * and fonts; then each input step polls events, finds the tile under the pointer and runs the
 * input systems, and update and draw hand over to the Manager's other systems. The world and the
 * interface have a renderer and a camera each, so the interface stays put while the world moves.
 * The player's state, read after the input systems, decides whether the visit ends; onExit then
 * saves the world before emptying it.
 */
#include "core/GameScreen.h"

#include <cmath>
#include <exception>

#include <GL/glew.h>

#include <SDL2/SDL.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/Glyph.h"
#include "components/MouseOvered.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "core/WorldReset.h"
#include "core/drawing/RevealAllTiles.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveOccasions.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/InterfaceOwner.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

constexpr int kQuitState = 8;
constexpr int kMainMenuState = 9;
constexpr float kFrameRateDepth = 100.0f;
constexpr float kToastDepth = 400.0f;

// The matrix is brought up to date first, because begin is given its current value.
void beginWith(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    camera.updateMatrix();
    renderer.begin(camera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, camera.view.width, camera.view.height));
}

// onEntry runs on each visit, so whatever the renderer still holds from an earlier one is kept
// instead of being made twice.
void setUpRenderer(Kelvane::Renderer& renderer)
{
    if (!renderer.shaderProgram)
        renderer.initShaders();
    if (!renderer.spriteBatch)
        renderer.initSpriteBatch();
}

} // namespace

void GameScreen::destroy()
{
    releaseRenderer(worldRenderer);
    releaseRenderer(uiRenderer);
}

void GameScreen::onEntry()
{
    // A copy taken on entry; input and the picking read playerEntityId itself.
    playerEntity = playerEntityId;
    Manager& manager = Manager::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    const glm::vec2 size = settings.resolutionSize();
    const glm::vec2 tile = settings.tileDimensions;

    worldCamera.init(Kelvane::Rect(0.0f, 0.0f, size.x, size.y));
    if (playerEntity != 0 && manager.has<Position2D>(playerEntity)) {
        // Aims at the middle of the player's tile: with tiles 16 wide, column 10 gives 160 + 8 =
        // 168. Without a player or a position the camera stays where init put it.
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(playerEntity).grid();
        worldCamera.centerOn({std::floor(static_cast<float>(at.x) * tile.x + 0.5f * tile.x),
                              std::floor(static_cast<float>(at.y) * tile.y + 0.5f * tile.y)},
                             true);
    }
    worldCamera.needsMatrixUpdate = true;
    worldCamera.updateMatrix();
    uiCamera.init(Kelvane::Rect(0.0f, 0.0f, size.x, size.y));
    uiCamera.centerOn({std::floor(size.x / 2.0f), std::floor(size.y / 2.0f)});
    uiCamera.needsMatrixUpdate = true;
    uiCamera.updateMatrix();

    // An ending of an earlier game may have hidden the interface, shown every tile and held the keyboard.
    revealAllTiles = false;
    interfaceOwner = nullptr;
    if (getOwner() != nullptr) {
        manager.inputManager = &getOwner()->input;
        getOwner()->input.keyboardCaptured = false;
    }
    const Kelvane::GridPosition& level = RegionMap::instance().currentLevel;
    AssetRegistry::instance().playLocationMusic(level.x, level.y, level.z, settings.getMusicVolume());
    setUpRenderer(worldRenderer);
    setUpRenderer(uiRenderer);
    loadFonts();
}

void GameScreen::loadFonts()
{
    const GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    const std::string& main = assets.getFontPath(settings.mainFont);
    const std::string& secondary = assets.getFontPath(settings.secondaryFont);
    const int bonus = settings.secondaryFontBonusUi;
    worldRenderer.loadFont(0, main, settings.mainFontSizeGame);
    const int worldSecondary[] = {10, 12, 13, 14, 15, 16, 17, 18, 19};
    // The slot is not the size: with a bonus of 0, slot 5 holds size 10, slot 6 size 12 and slot
    // 13 size 19. The interface renderer numbers its slots separately, so a slot may differ
    // between the two.
    for (int i = 0; i < 9; ++i)
        worldRenderer.loadFont(5 + i, secondary, bonus + worldSecondary[i]);
    worldRenderer.loadFont(14, secondary, bonus + 24);
    uiRenderer.loadFont(0, main, settings.mainFontSizeGame);
    uiRenderer.loadFont(3, main, settings.mainFontSizeGameSmall);
    uiRenderer.loadFont(1, main, settings.mainFontSizeGame + 2);
    uiRenderer.loadFont(2, main, settings.mainFontSizeGameBig);
    const int uiSecondary[] = {10, 12, 13, 14, 15};
    for (int i = 0; i < 5; ++i)
        uiRenderer.loadFont(5 + i, secondary, bonus + uiSecondary[i]);
    worldRenderer.setCurrentFont(0);
    uiRenderer.setCurrentFont(0);
}

void GameScreen::onExit()
{
    Manager& manager = Manager::instance();
    // Saving has to come before resetWorldState, which empties the world. A failed save is logged
    // and the reset goes ahead all the same.
    if (!saveOccasion(manager, SaveOccasion::WholeWorld))
        Kelvane::getLogger("errors.log")->error("The world could not be saved on leaving the game");
    resetWorldState();
}

void GameScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (game == nullptr)
        return;
    // False once a quit event has ended the game: the screens may be gone by now.
    const bool goOn = pollEvents(*game);
    // Picked before the input systems run, so they see the tile and the mark of this step and not
    // of the last one.
    pickMouseOver();
    GlobalSettings& settings = GlobalSettings::instance();
    if (game->input.isKeyPressed(SDLK_F11))
        settings.videoMode = !settings.videoMode;
    if (!goOn || game->getScreenList().size() == 0)
        return;
    Manager& manager = Manager::instance();
    manager.inputSystems();

    const int player = playerEntityId;
    if (player != 0 && manager.entities.contains(player) && manager.has<Player>(player)) {
        const int state = manager.getComponent<Player>(player).state;
        // The state is read after inputSystems, so a choice made in this step takes effect at
        // once.
        if (state == kQuitState)
            game->exit();
        else if (state == kMainMenuState)
            game->switchScreen(ScreenId::MainMenu);
    } else {
        // Without a living player entity there is no game to go on with, so the main menu takes
        // over.
        game->switchScreen(ScreenId::MainMenu);
    }
}

void GameScreen::update(float milliseconds)
{
    GlobalSettings& settings = GlobalSettings::instance();
    // The flag is cleared here, so a change of fonts reloads them once and not on every step.
    if (settings.fontsChanged) {
        loadFonts();
        settings.fontsChanged = false;
    }
    Manager::instance().updateSystems(milliseconds);
    worldCamera.update(milliseconds);
    pollStore(milliseconds);
    Kelvane::ToastList::instance().update(milliseconds);
}

void GameScreen::draw()
{
    const glm::u8vec4 base = GlobalSettings::instance().baseBackground;
    // Channels from 0 to 255 become fractions from 0 to 1; 51 gives 0.2.
    clearFrame(glm::vec3(base.r / 255.0f, base.g / 255.0f, base.b / 255.0f));
    beginWith(worldRenderer, worldCamera);
    Manager::instance().drawWorldSystems(worldRenderer, worldCamera);
    worldRenderer.end();
    // Drawn after the world has ended its own batch, so the interface lies over it.
    drawInterface();
}

void GameScreen::drawInterface()
{
    const GlobalSettings& settings = GlobalSettings::instance();
    beginWith(uiRenderer, uiCamera);
    Manager::instance().drawUISystems(uiRenderer);
    const float u = settings.getUiScale();
    if (settings.debugEnabled && !settings.videoMode && getOwner() != nullptr) {
        Kelvane::TextLabel rate(std::to_string(static_cast<int>(getOwner()->getFps())), Kelvane::WHITE, 0);
        // The interface's y runs upwards, so this is near the top left corner: at scale 2 and a
        // height of 1080 the text goes to (10, 1040).
        uiRenderer.drawText(rate,
                            {std::floor(5.0f * u), std::floor(settings.resolutionSize().y - 20.0f * u)},
                            kFrameRateDepth);
    }
    Kelvane::ToastList::instance().draw(uiRenderer, kToastDepth, std::ceil(0.5f * u));
    uiRenderer.end();
}

void GameScreen::pickMouseOver()
{
    // An exception while picking costs only this step's mark; letting it out would break off the
    // input step before the systems run.
    try {
        markMouseOver();
    } catch (const std::exception& e) {
        Kelvane::getLogger("errors.log")->warn("Unable to process mouseovered: {}", e.what());
    }
}

glm::vec2 GameScreen::windowPointOfTile(const Kelvane::GridPosition& tile) const
{
    // markMouseOver's sums run backwards.
    const float Wv = worldCamera.view.width;
    const float Hv = worldCamera.view.height;
    const float k = worldCamera.scale;
    const glm::vec2 size = GlobalSettings::instance().tileDimensions;
    const float worldX = (static_cast<float>(tile.x) + 0.5f) * size.x;
    const float worldY = (static_cast<float>(tile.y) + 0.5f) * size.y;
    // With a view 800 by 600 at (0, 0), scale 2 and tiles of 16, tile (30, 20) has its middle at
    // world (488, 328). That gives x = 88 * 2 + 400 = 576 and y = 300 - 28 * 2 = 244. Y is
    // subtracted because the window counts it downwards and the world upwards.
    return {(worldX - Wv / 2.0f - worldCamera.view.x()) * k + Wv / 2.0f,
            Hv / 2.0f - (worldY - Hv / 2.0f - worldCamera.view.y()) * k};
}

void GameScreen::markMouseOver()
{
    Kelvane::IMainGame* game = getOwner();
    if (game == nullptr)
        return;
    Manager& manager = Manager::instance();
    RegionMap& map = RegionMap::instance();
    const glm::vec2 pointer = game->input.pointer;
    const float Wv = worldCamera.view.width;
    const float Hv = worldCamera.view.height;
    const float k = worldCamera.scale;
    const glm::vec2 tile = GlobalSettings::instance().tileDimensions;
    // Undoes the scale around the middle of the view: pointer x 576 in an 800 wide view at scale 2
    // gives 488, and 488 / 16 = 30.5, so column 30. The floor matters left of the map, where a
    // bare cast would turn -0.5 into column 0 instead of -1.
    const int x = static_cast<int>(
        std::floor(((pointer.x - Wv / 2.0f) / k + (Wv / 2.0f + worldCamera.view.x())) / tile.x));
    const int y = static_cast<int>(
        std::floor((Hv / 2.0f + worldCamera.view.y() + (Hv - pointer.y - Hv / 2.0f) / k) / tile.y));
    int z = map.currentLevel.z;

    // Last step's mark and tile go first, so the early returns below leave no stale mark behind.
    manager.clearComponentStorage(Kelvane::componentTypeId<MouseOvered>);
    map.mouseTile = Kelvane::noPosition;
    // Where the current level has no layer at this spot, the tile one level down is picked
    // instead.
    if (!(map.isInBounds({x, y, z}) && map.layerCount({x, y, z}) > 0))
        z -= 1;
    const int player = playerEntityId;
    // Added on top of the step down: from level 0 over an empty spot, an offset of -1 picks level
    // -2.
    if (player != 0 && manager.entities.contains(player) && manager.has<Player>(player))
        z += manager.getComponent<Player>(player).viewedLevelOffset;
    // The pointer's y counts from the top and isCovered gets it from the bottom, hence the
    // subtraction.
    map.pointAt({x, y, z}, game->input.isCovered({pointer.x, GlobalSettings::instance().resolutionSize().y - pointer.y}));

    const TileLayer& top = map.topLayerAt({x, y, z});
    if (top.entityId == 0 || !top.visible)
        return;
    const Glyph& glyph = EntityDatabase::instance().getGlyph(top, manager);
    // An entity with no frames or a fully transparent colour shows nothing, so it gets no mark,
    // though mouseTile may still be set.
    if (glyph.frames.empty() || glyph.getCurrentFrame().color.a == 0)
        return;
    manager.addComponent(top.entityId, MouseOvered{});
}
