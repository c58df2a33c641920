#include "ui/frontend/WorldGenerationScreen.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/render/TextureCache.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/ArtificialIntelligence.h"
#include "components/Persona.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/drawing/RevealAllTiles.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "data/texts/MessageDatabase.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/DrawGlyph.h"
#include "worldgen/WorldEntry.h"
#include "worldgen/WorldSaving.h"
#include "worldgen/WorldSeed.h"
#include "ui/frontend/PageLayout.h"

namespace {

constexpr int worldScreenMask = 1;
constexpr int worldScreenMainPanel = 142;
constexpr int worldScreenTrack = 155;
constexpr int worldScreenHandle = 156;
constexpr int worldScreenHandleHover = 157;
constexpr int worldScreenTextColor = 1;
constexpr int worldScreenMusic = 4;
constexpr int dateMessage = 338;
constexpr int runProgressMessage = 458;
constexpr int newWorldTitleMessage = 424;
// Over the map's panel, which is drawn at 30.2.
constexpr float statusLineDepth = 30.3f;

// Game actions that move the view.
constexpr GameplayKey viewUp = 1;
constexpr GameplayKey viewDown = 2;
constexpr GameplayKey viewLeft = 3;
constexpr GameplayKey viewRight = 4;

} // namespace

WorldGenerationScreen::WorldGenerationScreen()
{
    // The list reads its summaries afresh and keeps the selection it had.
    world.reloadWorldList = [this] { loadWorldList(); };
    world.switchScreen = [this](int screen) {
        if (getOwner())
            getOwner()->switchScreen(screen);
    };
}

void WorldGenerationScreen::destroy()
{
    releaseRenderer(renderer);
}

Kelvane::InputManager& WorldGenerationScreen::inputManager()
{
    return getOwner()->input;
}

void WorldGenerationScreen::layOut()
{
    GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const glm::vec2 window = settings.resolutionSize();
    const float mainX = std::floor(4.0f * s);
    const float mainW = window.x - std::floor(7.0f * s);
    const float mainH = window.y - std::floor(8.0f * s);
    mainPanel = Kelvane::Rect(mainX, mainX, mainW, mainH);
    const float listWidth = std::max(std::floor(150.0f * s), std::floor(mainW / 3.95f - 0.02f * mainW));
    listPanel = Kelvane::Rect(std::floor(0.02f * mainW + mainX), std::floor(0.6f * mainH + mainX), listWidth,
                              std::floor(0.35f * mainH));
    formPanel =
        Kelvane::Rect(listPanel.x(), std::floor(0.03f * mainH + mainX), listWidth, std::floor(0.57f * mainH));
    const float mapX = std::floor(0.04f * mainW + listWidth);
    mapPanel = Kelvane::Rect(mapX, formPanel.y(), std::floor(mainW - mapX - 0.02f * mainW),
                             std::floor(0.92f * mainH));
    // The strip above the map holds the status line, inside the panel's frame.
    const float statusFont = renderer.fonts.contains(0) ? static_cast<float>(renderer.fonts.at(0)->lineHeight()) : 0.0f;
    const float strip = std::max(12.0f * s, std::ceil(statusFont + 2.0f * panelFrameInset));
    mapViewport = fullWindowMap ? Kelvane::Rect(0.0f, 0.0f, window.x, window.y)
                                : Kelvane::Rect(std::floor(4.0f * s + mapPanel.x()),
                                                std::floor(6.0f * s + mapPanel.y()),
                                                mapPanel.width - 8.0f * s, mapPanel.height - 6.0f * s - strip);
    listTitleY = std::floor(listPanel.y() + listPanel.height - 10.0f * s);

    AssetRegistry& assets = AssetRegistry::instance();
    listScroll = Kelvane::Scroll(Kelvane::Rect(std::floor(listPanel.x() - 2.0f * s),
                                               std::floor(listPanel.y() + 5.0f * s), std::floor(5.0f * s),
                                               listPanel.height - std::floor(16.0f * s)),
                                 true);
    listScroll.setStyle(assets.getUiImage(worldScreenTrack), assets.getUiImage(worldScreenHandle),
                        assets.getUiImage(worldScreenHandleHover), s, std::floor(2.0f * s), std::floor(s));
    listScroll.wheelArea = listPanel;
    listScroll.offset = listScroll.startsAtTop ? listScroll.range : 0.0f;
    if (listScroll.range > 0.0f)
        listScroll.updateHandle();
}

void WorldGenerationScreen::onEntry()
{
    exited = false;
    panX = 0.0f;
    panY = 0.0f;
    world.chosenWorld.clear();
    // A camera sent after an actor of the last world would follow whatever holds its id in the next.
    DrawGlyph::cameraTarget() = 0;
    revealAllTiles = false;
    zoom = 1.0f;

    GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    renderer.initShaders();
    renderer.initSpriteBatch();
    renderer.spriteBatch->defaultMask = assets.getUiImage(worldScreenMask).id;
    const std::string& font = assets.getFontPath(settings.mainFont);
    renderer.loadFont(0, font, settings.mainFontSizeUi);
    renderer.loadFont(1, font, settings.mainFontSizeUi + 2);
    renderer.setCurrentFont(0);
    // With the fonts known: the status line's strip is as high as its font needs.
    layOut();
    const glm::vec2 window = settings.resolutionSize();
    camera.init(Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    camera.centerOn(window / 2.0f);
    camera.updateMatrix();
    if (getOwner())
        Manager::instance().inputManager = &getOwner()->input;

    buildFormWidgets();
    buildButtons();
    loadWorldList();
    startWorld(world);
    if (!hasSelection()) {
        // The new world empties the world and loads the mods of the settings itself.
        seedBox.text = generateSeedText();
        newWorldFromScratch();
    } else {
        world.savedFolder = world.chosenWorld;
    }
}

void WorldGenerationScreen::onExit()
{
    exited = true;
    world.worldSummaries.clear();
    missingMods.clear();
    damagedWorlds.clear();
    listedFolders.clear();
}

void WorldGenerationScreen::syncWorldChoices()
{
    world.seedText = seedBox.text;
    world.worldNameText = worldNameBox.text;
    // A box whose options are missing or cleared reports -1: the defaults stand in.
    world.worldPower = worldSizeBox.selectedId >= 0 ? worldSizeBox.selectedId : 6;
    world.settlementAmount = civilizationsBox.selectedId >= 0 ? civilizationsBox.selectedId : 2;
}

void WorldGenerationScreen::newWorldFromScratch()
{
    syncWorldChoices();
    generateWorld(world);
    // The seed drawn for an empty box is shown, to be copied and typed again.
    seedBox.text = world.seedText;
    zoom = world.mapScale;
}

void WorldGenerationScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game || !pollEvents(*game))
        return;
    processInput();
}

void WorldGenerationScreen::handleRunKeys(Kelvane::InputManager& input)
{
    const auto chosen = world.worldSummaries.find(world.chosenWorld);
    bool hasCharacter = true;
    if (chosen != world.worldSummaries.end()) {
        const auto name = chosen->second.find("player_name");
        hasCharacter =
            name != chosen->second.end() && !name->is_null() && !(name->is_structured() && name->empty());
    }
    if (!hasCharacter && input.isKeyPressed(SDLK_SPACE)) {
        world.historyRunner.stopped = !world.historyRunner.stopped;
        input.consumeKey(SDLK_SPACE);
    }
}

void WorldGenerationScreen::processInput()
{
    Kelvane::InputManager& input = inputManager();
    // A run started since the last frame is one to save, even when Escape stops it at once.
    if (!world.historyRunner.stopped)
        runInProgress = true;
    if (input.isKeyPressed(SDLK_ESCAPE)) {
        input.consumeKey(SDLK_ESCAPE);
        if (!world.historyRunner.stopped) {
            world.historyRunner.stopped = true;
        } else if (!runInProgress) {
            // The list is emptied on the way out: nothing below may look at it this frame.
            getOwner()->switchScreen(ScreenId::MainMenu);
            return;
        }
    }
    handleRunKeys(input);

    if (input.isKeyPressed(SDLK_F11)) {
        fullWindowMap = !fullWindowMap;
        layOut();
    }
    handleZoom();
    handleDrag();
    const KeyBindings& keys = KeyBindings::instance();
    if (keys.isHeld(viewUp, input))
        panY += 5.0f;
    else if (keys.isHeld(viewDown, input))
        panY -= 5.0f;
    if (keys.isHeld(viewRight, input))
        panX += 5.0f;
    else if (keys.isHeld(viewLeft, input))
        panX -= 5.0f;
    if (GlobalSettings::instance().debugEnabled && input.isKeyPressed(SDLK_F1))
        debugMarks = !debugMarks;
    if (input.isKeyPressed(SDLK_F5)) {
        input.consumeKey(SDLK_F5);
        Kelvane::TextureCache::reloadAll();
        ModLoader::instance().loadAssets(coreModName, "data/mods/core_2");
    }
    if (!world.historyRunner.stopped)
        adjustHistoryInterval(input, world.historyRunner.interval);

    handleFormInput(input, interfacePointer(input));
    // A click on Play may have left the screen.
    if (exited)
        return;

    if (hasSelection() && missingModsOf(world.chosenWorld).empty() && !input.keyboardCaptured &&
        input.isKeyDown(SDLK_RETURN) && !runGoing()) {
        input.consumeKey(SDLK_RETURN);
        enterWorld(world);
        if (exited)
            return;
    }

    finishRun();
    if (!MenuBackground::instance().isMusicPlaying())
        AssetRegistry::instance().playMusic(worldScreenMusic, GlobalSettings::instance().getMusicVolume(),
                                            true);
}

void WorldGenerationScreen::finishRun()
{
    if (!world.historyRunner.stopped) {
        runInProgress = true;
        return;
    }
    // The last step's tasks still write the world: the save waits for them, a frame at a time.
    if (!runInProgress || !world.historyRunner.finished())
        return;
    runInProgress = false;
    // The first days of a world just generated: it is saved when the player asks for it, not before.
    if (world.savedFolder.empty())
        return;
    syncWorldChoices();
    saveNewWorld(world);
}

void WorldGenerationScreen::update(float milliseconds)
{
    MenuBackground::instance().advanceClock(milliseconds);
    world.historyRunner.update(milliseconds, WorldClock::instance(), false);
    {
        CaravanRegistry& caravans = CaravanRegistry::instance();
        WorldWriteLock guard(caravans.lock);
        caravans.advance(milliseconds);
    }
    if (fullWindowMap)
        panY += milliseconds / 25.0f;
    Kelvane::ToastList::instance().update(milliseconds);
}

void WorldGenerationScreen::draw()
{
    clearFrame();
    renderer.begin(camera.cameraMatrix, camera.view);
    drawScreen();
    drawNotices(renderer, GlobalSettings::instance().getUiScale());
    renderer.end();
}

void WorldGenerationScreen::drawScreen()
{
    if (getOwner())
        MenuBackground::instance().draw(renderer, camera, getOwner()->input, true);
    renderer.drawTexture(mainPanel, AssetRegistry::instance().getUiImage(worldScreenMainPanel), 20.1f,
                         Kelvane::WHITE);
    drawWorldPreview();
    drawStatusLine();
    drawWorldListHeader();
    drawWorldList();
    drawFormHeader();
    drawForm();
}

void WorldGenerationScreen::drawStatusLine()
{
    const float s = GlobalSettings::instance().getUiScale();
    const WorldClock& clock = WorldClock::instance();
    const Kelvane::TextLabel& message =
        MessageDatabase::instance().getMessage(runInProgress ? runProgressMessage : dateMessage);
    std::string text;
    if (runInProgress) {
        Manager& manager = Manager::instance();
        std::shared_lock guard(manager.mutex);
        text = Kelvane::safeFormat(message.text, clock.year, world.historyRunner.targetYear, clock.day,
                                   manager.componentCount(Kelvane::componentTypeId<ArtificialIntelligence>),
                                   manager.componentCount(Kelvane::componentTypeId<Persona>));
    } else {
        text = Kelvane::safeFormat(message.text, clock.year, clock.day);
    }
    Kelvane::TextLabel line(text, AssetRegistry::instance().getColor(worldScreenTextColor), 0);
    renderer.setCurrentFont(0);
    // In the strip between the map and the panel's frame, over the panel.
    const float viewportTop = mapViewport.y() + mapViewport.height;
    const float room = mapPanel.y() + mapPanel.height - panelFrameInset - viewportTop;
    const float lift = std::max(0.0f, std::floor((room - static_cast<float>(renderer.getFontHeight())) / 2.0f));
    renderer.drawText(line, {std::floor(5.0f * s + mapViewport.x()), viewportTop + lift}, statusLineDepth);
}

void WorldGenerationScreen::drawFormHeader()
{
    const float s = GlobalSettings::instance().getUiScale();
    std::string title = MessageDatabase::instance().getMessage(newWorldTitleMessage).text;
    const auto chosen = world.worldSummaries.find(world.chosenWorld);
    if (chosen != world.worldSummaries.end()) {
        const auto name = chosen->second.find("world_name");
        title = Kelvane::escapeMarkup(
            name != chosen->second.end() && name->is_string() ? name->get<std::string>() : "");
    }
    Kelvane::TextLabel label(title, AssetRegistry::instance().getColor(worldScreenTextColor), 0);
    renderer.setCurrentFont(1);
    renderer.drawText(label, panelTitleAt(formPanel, static_cast<float>(renderer.getFontHeight()), s), 20.3f);
    renderer.setCurrentFont(0);
}
