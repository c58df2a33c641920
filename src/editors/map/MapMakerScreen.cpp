/*
 * Runs the map editor screen: entering and leaving, the camera, keys and pointer, and opening and
 * saving maps. The map, its selection and its undo history live in `state`, which build() creates
 * and which must exist before the screen is entered. onEntry() reloads the game data and remakes
 * the widgets, then opens a map or keeps the one from the last visit. In each frame input() goes
 * from hotkeys through wheel, text boxes and edit keys to clicks on the level, and keys that were
 * acted on are mostly consumed on the way. Buttons on the panels are not handled here but while
 * they are drawn.
 */
#include "editors/map/MapMakerScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include <glm/common.hpp>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_mouse.h>
#include <spdlog/spdlog.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "core/drawing/HighlightMarker.h"
#include "core/drawing/RevealAllTiles.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/manager/Manager.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/texts/MessageDatabase.h"
#include "editors/EditorScreens.h"
#include "editors/inputs/RowLayout.h"
#include "ui/frontend/MenuBackground.h"

namespace {

constexpr int kMapMakerClickSound = 33;
constexpr int kMapMakerBackground = 1;
// Relative to the working directory. The mod's name is passed to save() separately.
constexpr const char* kMapMakerModsFolder = "data/mods";

// For clicks and keys handled in input(); buttons play the same sound themselves while they are
// drawn. The volume setting is limited to 0..128 before use.
void playMapMakerClick()
{
    AssetRegistry::instance().playSoundAtVolume(kMapMakerClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

} // namespace

// The captions carry markup, and -1 marks the way to the main menu. The key names are just text:
// the keys themselves are handled in handleHotkeys, so the two must be changed together.
const MapToolbarButton kMapToolbar[5] = {
    {"[color=243,225,107,255]F1[/color]. Entities", ScreenId::EntityMaker},
    {"[color=243,225,107,255]F2[/color]. Abilities", ScreenId::Animator},
    {"[color=243,225,107,255]F3[/color]. Procedural Maps", ScreenId::ProceduralMapMaker},
    {"[color=243,225,107,255]F6[/color]. Data Tables", ScreenId::DataTable},
    {"[color=243,225,107,255]F4[/color]. Main Menu", -1},
};

MapMakerScreen::MapMakerScreen() = default;
MapMakerScreen::~MapMakerScreen() = default;

void MapMakerScreen::build()
{
    // Bound to the one Manager, which onEntry rebuilds in place. The state itself is not made
    // again on entry, so an unsaved map and the clipboard can outlast a visit to another screen.
    state = std::make_unique<MapEditState>(Manager::instance());
}

// Gives back what onEntry set up in the renderers; the editing state is left alone.
void MapMakerScreen::destroy()
{
    releaseRenderer(uiRenderer);
    releaseRenderer(worldRenderer);
}

// The order matters: mods first, then the manager made from them, then fonts and cameras, then the
// widgets measured with those fonts, and last the map, which needs all of these.
void MapMakerScreen::onEntry()
{
    // Without an owner the input pointer is null, and null is what the manager and the type list
    // are given.
    Kelvane::IMainGame* game = getOwner();
    Kelvane::InputManager* input = game ? &game->input : nullptr;
    ModLoader& loader = ModLoader::instance();
    // The registries hold the mod being edited and the mods it needs, as its files say now.
    if (!loader.currentMod.empty())
        loader.reloadMods();
    // Runs after the reload so that the manager starts from the definitions just read. This resets
    // the entities, so the level maps have to be refilled or replaced further down.
    Manager::instance().rebuild([input](Manager& manager) { manager.inputManager = input; });
    revealAllTiles = true;

    GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    scale = settings.getUiScale();
    window = settings.resolutionSize();
    for (Kelvane::Renderer* renderer : {&uiRenderer, &worldRenderer}) {
        renderer->initShaders();
        renderer->initSpriteBatch();
        renderer->spriteBatch->defaultMask = assets.getUiImage(kMapMakerBackground).id;
        // Both renderers load the same font at the same size. The layer list relies on it: it
        // takes its row height from the world renderer but is drawn by the interface one.
        renderer->loadFont(0, assets.getFontPath(settings.mainFont), settings.mainFontSizeUiSmall);
    }
    uiCamera.init(Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    uiCamera.centerOn(window / 2.0f);
    uiCamera.updateMatrix();
    worldCamera.init(Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    // Taken from the settings at each entry, so a zoom from the last visit is not kept. Width and
    // height are limited separately and may differ until zoom() makes the tiles square.
    tileWidth = static_cast<float>(std::clamp(settings.tileDimensions.x, kMinTileSize, kMaxTileSize));
    tileHeight = static_cast<float>(std::clamp(settings.tileDimensions.y, kMinTileSize, kMaxTileSize));

    const float s = scale;
    const MapPanelLayout layout = panelLayout();
    // The boxes are replaced by new ones below, so their text is put aside first. The search text
    // goes back at once, the name only if the same map is kept.
    const std::string typedSearch = searchBox.text;
    const std::string typedName = nameBox.text;
    searchBox = makeTextBox(layout.searchBox, lineLengthLimit);
    nameBox = makeTextBox(layout.nameBox, static_cast<int>(kMapNameLimit));
    searchBox.text = typedSearch;

    // The type list: labels shown, building definition ids chosen; the first type on every entry.
    Kelvane::Scroll typeScroll(Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::floor(33.0f * s)), true);
    typeScroll.setStyle(assets.getUiImage(110), assets.getUiImage(82), assets.getUiImage(83), s, 0.0f, 0.0f);
    typeSelector = makeSelectBox({}, layout.typeSelector, typeScroll);
    std::map<std::string, std::string> labels = BuildingRegistry::instance().buildingLabels();
    // Square brackets in a mod's label would otherwise be read as markup by the list. The width
    // below is measured on the escaped text too, since that is what the list is given.
    for (auto& [id, label] : labels)
        label = Kelvane::escapeMarkup(label);
    typeSelector.setKeyedOptions(labels);
    typeSelector.filtering = false;
    typeSelector.visibleRows = 8;
    typeSelector.oneLineLabel = true;
    // The open list as wide as its longest label needs, within the window.
    float widest = 0.0f;
    for (const auto& [id, label] : labels)
        widest = std::max(widest, uiRenderer.measureText(Kelvane::TextLabel(label, editorTextColor, 0)).x);
    // With a widest label of 180 at scale 2 the list becomes 200 wide, unless the window's right
    // edge, less one scale unit, comes first.
    typeSelector.listWidth = std::min(std::ceil(widest + 10.0f * s), window.x - layout.typeSelector.x() - s);
    typeSelector.setInputManager(input);
    // -1 leaves nothing chosen when the mods define no building at all.
    typeSelector.selectById(labels.empty() ? -1 : 0);
    refreshTypeMaps();
    for (Kelvane::Checkbox& box : optionBoxes)
        box = makeCheckbox(Kelvane::Rect(std::floor(2.0f * s), std::floor(2.0f * s), std::floor(7.0f * s),
                                         std::floor(7.0f * s)));

    // A map the loaded mods no longer hold starts a new map rather than failing.
    const bool stale = !mapId.empty() && !BuildingRegistry::instance().hasBuildingMap(mapId);
    // Opens a map when mapId names another one than the state holds, or a new one when the id is
    // gone. In all other cases, a new unsaved map among them, the state keeps its map and edits.
    if (stale || (!mapId.empty() && state->map.key != mapId)) {
        openBuildingMap(stale ? std::string() : mapId);
    } else {
        // The map edited before survives the visit; its entities went with the registry's reset. A new
        // map that has no type yet takes the one shown.
        if (state->map.key.empty() && state->map.third.empty())
            state->map.third = chosenType();
        state->refillLevels();
        // A name typed but perhaps not yet saved wins over the map's own.
        nameBox.text = typedName.empty() ? state->map.name : typedName;
    }
    // The definitions may have changed with the reload, so the old results are replaced. This also
    // drops the brush, which is an index into them.
    searchPalette(searchBox.text);
    centreOnMap();
    // The mod's files the load left out are named where the modder works, not only in errors.log.
    if (const std::string unread = unreadFilesOfMod(loader.currentMod); !unread.empty())
        notice = Kelvane::safeFormat(MessageDatabase::instance().getMessage(MapEditorText::Unread).text, unread);
    // Flushed at once, so a program reading the output sees the line now and not when the buffer
    // fills.
    std::puts("Map editor entered");
    std::fflush(stdout);
}

void MapMakerScreen::onExit()
{
    // leaveToMainMenu clears the current mod after its own save, so on that way out nothing is
    // saved a second time and no notice about a missing mod appears.
    if (!ModLoader::instance().currentMod.empty())
        saveBuildingMap();
}

// Opens a stored map by id, or starts a new one for an empty or unknown id.
void MapMakerScreen::openBuildingMap(const std::string& id)
{
    const BuildingRegistry& registry = BuildingRegistry::instance();
    if (!id.empty() && registry.hasBuildingMap(id)) {
        const BuildingMap& stored = registry.getBuildingMap(id);
        // A refused map changes nothing: the map being edited, mapId and the name box stay, and
        // the notice gives the size that does not fit.
        if (!state->openMap(stored)) {
            notice = Kelvane::safeFormat(MessageDatabase::instance().getMessage(MapEditorText::WrongSize).text,
                                         stored.width, stored.height);
            return;
        }
        mapId = id;
    } else {
        Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
        // Clears out the old map's entities. It has to come before newMap, because level maps made
        // before a reset would need refillLevels.
        Manager::instance().rebuild([input](Manager& manager) { manager.inputManager = input; });
        state->newMap(chosenType());
        mapId.clear();
    }
    nameBox.text = state->map.name;
    // -1000 means that no drag is under way. It lies off the map, so no real tile can be taken for
    // it; handleLevelInput tests the x of anchorStart.
    anchorStart = anchorEnd = glm::ivec2(-1000, -1000);
    centreOnMap();
}

void MapMakerScreen::centreOnMap()
{
    // The used tiles (the whole level for an empty map) in the middle of what the left panel leaves.
    const BuildingMapRect& used = state->map.used;
    glm::vec2 middle(kEditorMapSide / 2.0f, kEditorMapSide / 2.0f);
    // A negative x marks a map without used tiles, which keeps the middle of the level. Otherwise
    // used x 10 with width 5 gives column 13.
    if (used.x() >= 0)
        middle = glm::vec2(used.x() + (used.width + 1) / 2.0f, used.y() + (used.height + 1) / 2.0f);
    // The camera aims left of the middle by about half the panel's width of 121 units. At scale 2
    // that is 120 pixels, which moves the map to the right, out from behind the panel.
    worldCamera.centerOn(glm::floor(glm::vec2(middle.x * tileWidth - 60.0f * scale, middle.y * tileHeight)));
    worldCamera.updateMatrix();
}

void MapMakerScreen::searchPalette(const std::string& text)
{
    searchText = text;
    searchResults = EntityDatabase::instance().searchDefinitions(text);
    // drawPalette and placeBrushOn index this as an array, so any other answer becomes an empty
    // one.
    if (!searchResults.is_array())
        searchResults = nlohmann::json::array();
    // Offset equal to range is the start of the list, as placeListScroll counts it.
    paletteScroll.offset = paletteScroll.range;
    // The brush is an index into the old results and would now point at some other definition.
    brush = -1;
}

// Writes the map into the open mod if it has changes. True means that leaving now loses nothing,
// which is also the answer when there was nothing to save; leaveToMainMenu depends on that.
bool MapMakerScreen::saveBuildingMap()
{
    const std::string& mod = ModLoader::instance().currentMod;
    if (!state->changed)
        return true;
    const MessageDatabase& messages = MessageDatabase::instance();
    // Without a mod open for editing there is nowhere to write; the edits stay on screen.
    if (!isEditableMod(mod)) {
        notice = messages.getMessage(MapEditorText::NoMod).text;
        return false;
    }
    const MapSaveOutcome outcome = state->save(kMapMakerModsFolder, mod);
    if (outcome.saved) {
        // A plain save clears the older notice. One that removed an emptied map's file comes back
        // with a message, which is shown instead.
        notice = outcome.message < 0 ? std::string()
                                     : Kelvane::safeFormat(messages.getMessage(outcome.message).text, outcome.detail);
        refreshTypeMaps();
        return true;
    }
    // Not saved and no message means that nothing needed writing, so this counts as success and
    // the notice stays.
    if (outcome.message < 0)
        return true;
    notice = Kelvane::safeFormat(messages.getMessage(outcome.message).text, outcome.detail);
    spdlog::warn("The building map \"{}\" is not saved into mod {}: {}", state->map.name, mod,
                 outcome.detail.empty() ? notice : outcome.detail);
    // A map with nothing on any level loses nothing by not being written.
    return outcome.message == MapEditorText::NothingToWrite;
}

// Saves before the state switches levels, then ends any drag so that its start is not carried over
// to the new level.
void MapMakerScreen::changeLevel(int delta)
{
    saveBuildingMap();
    state->changeLevel(delta);
    anchorStart = anchorEnd = glm::ivec2(-1000, -1000);
}

// Leaves for the main menu, but after a failed save only on the second request. The first one adds
// a warning to the save's notice and remembers what the map was like.
void MapMakerScreen::leaveToMainMenu()
{
    if (!saveBuildingMap()) {
        // The second request counts only for the same revision and name, so an edit or a rename
        // after the warning brings the warning back.
        const bool confirmed =
            leaveRefused && leaveRefusedRevision == state->revision && leaveRefusedName == state->map.name;
        if (!confirmed) {
            leaveRefused = true;
            leaveRefusedRevision = state->revision;
            leaveRefusedName = state->map.name;
            notice += "\n" + MessageDatabase::instance().getMessage(MapEditorText::LeaveUnsaved).text;
            return;
        }
    }
    leaveRefused = false;
    ModLoader& loader = ModLoader::instance();
    // Cleared before the screen is switched, because onExit saves whenever a mod is still open for
    // editing.
    loader.currentMod.clear();
    // The next mod opened for editing starts from a new map, not from this one.
    mapId.clear();
    // A map without key and type; onEntry gives it the type shown in the list at the next visit.
    state->newMap(std::string());
    nameBox.text.clear();
    // Puts the mods from the settings back in place of those loaded for editing.
    loader.loadMods(GlobalSettings::instance().mods);
    switchTo(ScreenId::MainMenu);
}

void MapMakerScreen::switchTo(int screenId)
{
    auto* game = dynamic_cast<Game*>(getOwner());
    // Does nothing when there is no owner, when the owner is not a Game or when it does not have
    // that screen.
    if (game && game->hasScreen(screenId))
        game->switchScreen(screenId);
}

// While a box has the focus, hotkeys, panning, edit keys and clicks on the level are all held
// back, so typing a name cannot change the map.
bool MapMakerScreen::keyboardHeld() const
{
    return searchBox.focused || nameBox.focused || typeSelector.focused;
}

void MapMakerScreen::zoom(int steps)
{
    if (steps == 0)
        return;
    const Kelvane::Rect& view = worldCamera.view;
    // The tile in the middle is worked out with the old size, before it changes, and centred again
    // with the new one. With the middle at x 1000 and tiles of 32 that is column 31; at 36 the
    // camera then goes to 1116.
    const float column = std::floor((view.x() + view.width * 0.5f) / tileWidth);
    const float row = std::floor((view.y() + view.height * 0.5f) / tileHeight);
    const float size = std::clamp(tileWidth + static_cast<float>(steps * kZoomStep), static_cast<float>(kMinTileSize),
                                  static_cast<float>(kMaxTileSize));
    // Zooming goes by the width and makes tiles square. The camera matrix is not updated here;
    // panCamera and draw() do that.
    tileWidth = tileHeight = size;
    worldCamera.centerOn(glm::vec2(column * tileWidth, row * tileHeight));
}

glm::ivec2 MapMakerScreen::tileUnderPointer() const
{
    const Kelvane::IMainGame* game = getOwner();
    if (!game)
        return {-1, -1};
    const glm::vec2 pointer = interfacePointer(game->input);
    const Kelvane::Rect& view = worldCamera.view;
    // From window to world: the pointer's place divided by the camera scale, counted from the
    // view's corner.
    const glm::vec2 world(view.x() + pointer.x / worldCamera.scale, view.y() + pointer.y / worldCamera.scale);
    // Rounded down rather than cut off: at tile size 32 a world x of -5 gives column -1, which is
    // off the level, where a plain cast would give column 0.
    const glm::ivec2 tile(static_cast<int>(std::floor(world.x / tileWidth)),
                          static_cast<int>(std::floor(world.y / tileHeight)));
    return state->isOnLevel(tile) ? tile : glm::ivec2(-1, -1);
}

void MapMakerScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game || !pollEvents(*game))
        return;
    Kelvane::InputManager& input = game->input;
    // A hotkey may switch screens. Comparing before and after stops the rest from acting for a
    // screen that was just left.
    const Kelvane::IGameScreen* before = game->getCurrentScreen();
    handleHotkeys(input);
    if (game->getCurrentScreen() != before)
        return;
    const glm::vec2 pointer = interfacePointer(input);
    handleWheel(input, pointer);

    // A click while the type list is open chooses from it or closes it, and does nothing else.
    if (typeSelector.focused) {
        typeSelector.setInputManager(&input);
        typeSelector.handleInputNoCallback(pointer);
        // Consumed after the list has seen it, so the press that picks a type cannot also reach a
        // box or the map.
        if (input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        handleBoxesFocusedFirst({&searchBox, &nameBox}, input, pointer);
    } else {
        handleBoxesFocusedFirst({&searchBox, &nameBox, &typeSelector}, input, pointer);
    }
    // Compared in each frame, so the search runs once per change of the text, however it came
    // about.
    if (searchBox.text != searchText)
        searchPalette(searchBox.text);
    // The box is cleaned before the rename, so the name shown and the name in the map stay the
    // same.
    const std::string cleaned = cleanMapName(nameBox.text);
    if (cleaned != nameBox.text)
        nameBox.text = cleaned;
    state->rename(nameBox.text);
    handleOptionBoxes(input, pointer);
    if (chosenType() != listedType) {
        // A map never saved is of the type chosen last; a saved one keeps its own.
        if (state->map.key.empty() && !chosenType().empty())
            state->map.third = chosenType();
        refreshTypeMaps();
    }

    // These come after the boxes, so a focus gained in this frame already holds the keys back.
    // Panel buttons act later, while drawn, so handleLevelInput has to leave presses over panels
    // alone.
    handleEditKeys(input);
    panCamera(input);
    handleLevelInput(input, pointer);
}

void MapMakerScreen::handleHotkeys(Kelvane::InputManager& input)
{
    // One function key is handled per frame, and level keys are looked at only if none was
    // pressed.
    if (keyboardHeld())
        return;
    constexpr SDL_Keycode keys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6};
    for (SDL_Keycode key : keys) {
        if (!input.isKeyPressed(static_cast<std::uint32_t>(key)))
            continue;
        input.consumeKey(static_cast<std::uint32_t>(key));
        playMapMakerClick();
        switch (key) {
        case SDLK_F1:
            openEntityEditor(*getOwner(), std::string());
            break;
        case SDLK_F2:
            switchTo(ScreenId::Animator);
            break;
        case SDLK_F3:
            switchTo(ScreenId::ProceduralMapMaker);
            break;
        case SDLK_F4:
            leaveToMainMenu();
            break;
        case SDLK_F5:
            fullRendering = !fullRendering;
            break;
        default:
            switchTo(ScreenId::DataTable);
            break;
        }
        return;
    }
    // "+" is shifted "=" on many keyboards.
    int delta = 0;
    if (input.isKeyPressed(SDLK_PLUS) || input.isKeyPressed(SDLK_KP_PLUS) || input.isKeyPressed(SDLK_EQUALS, true))
        delta = 1;
    else if (input.isKeyPressed(SDLK_MINUS) || input.isKeyPressed(SDLK_KP_MINUS))
        delta = -1;
    if (delta == 0)
        return;
    // All five are consumed, whichever was found, so one stroke cannot change the level twice.
    for (SDL_Keycode key : {SDLK_PLUS, SDLK_KP_PLUS, SDLK_EQUALS, SDLK_MINUS, SDLK_KP_MINUS})
        input.consumeKey(static_cast<std::uint32_t>(key));
    changeLevel(delta);
}

void MapMakerScreen::handleWheel(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // Over a list its scroll bar takes the wheel; elsewhere off the panels it zooms.
    paletteScroll.handleInput(input, pointer, {});
    mapListScroll.handleInput(input, pointer, {});
    // Up and down in the same frame cancel out, and then neither is consumed.
    const int steps = (input.isKeyPressed(Kelvane::WHEEL_UP) ? 1 : 0) - (input.isKeyPressed(Kelvane::WHEEL_DOWN) ? 1 : 0);
    if (steps == 0)
        return;
    input.consumeKey(Kelvane::WHEEL_UP);
    input.consumeKey(Kelvane::WHEEL_DOWN);
    // Over a panel the wheel has been consumed by now but does not zoom.
    if (!overPanels(pointer))
        zoom(steps);
}

void MapMakerScreen::panCamera(Kelvane::InputManager& input)
{
    if (keyboardHeld())
        return;
    // A fixed step per call, not per time: at scale 2 the camera moves 8 units a frame. When
    // opposite keys are held, up wins over down and left over right.
    const float d = std::floor(4.0f * scale);
    glm::vec2 move(0.0f);
    if (input.isKeyDown(SDLK_UP) || input.isKeyDown(SDLK_KP_8))
        move.y += d;
    else if (input.isKeyDown(SDLK_DOWN) || input.isKeyDown(SDLK_KP_2))
        move.y -= d;
    if (input.isKeyDown(SDLK_LEFT) || input.isKeyDown(SDLK_KP_4))
        move.x -= d;
    else if (input.isKeyDown(SDLK_RIGHT) || input.isKeyDown(SDLK_KP_6))
        move.x += d;
    if (move != glm::vec2(0.0f)) {
        const Kelvane::Rect& view = worldCamera.view;
        worldCamera.centerOn(glm::floor(glm::vec2(view.x() + view.width / 2.0f, view.y() + view.height / 2.0f) + move));
    }
    // Also needed when nothing moved, because zoom() changes the camera without updating the
    // matrix.
    worldCamera.updateMatrix();
}

void MapMakerScreen::handleEditKeys(Kelvane::InputManager& input)
{
    if (keyboardHeld())
        return;
    const bool ctrl = input.isKeyDown(SDLK_LCTRL);
    // Takes the top layer off all selected tiles in one undo step.
    if (input.isKeyPressed(SDLK_DELETE) && !state->selection.empty()) {
        input.consumeKey(SDLK_DELETE);
        state->eraseTop(state->selection);
    }
    if (input.isKeyPressed(SDL_BUTTON_RIGHT) && !overPanels(interfacePointer(input))) {
        // The right button works on the tile under the pointer and leaves the selection out of it.
        // Off the level the tile is (-1, -1), which the next test turns away.
        const glm::ivec2 tile = tileUnderPointer();
        if (state->isOnLevel(tile)) {
            input.consumeKey(SDL_BUTTON_RIGHT);
            state->eraseTop({tile});
        }
    }
    if (ctrl) {
        auto pressed = [&input](SDL_Keycode key) {
            if (!input.isKeyPressed(static_cast<std::uint32_t>(key)))
                return false;
            input.consumeKey(static_cast<std::uint32_t>(key));
            return true;
        };
        // An else-if chain, so one command runs per frame, and a key is consumed only when its
        // command runs.
        if (pressed(SDLK_c))
            state->copySelection();
        else if (pressed(SDLK_x))
            state->cutSelection();
        else if (pressed(SDLK_v))
            state->pasteClipboard();
        else if (pressed(SDLK_z))
            state->undo();
        else if (pressed(SDLK_y))
            state->redo();
        else if (pressed(SDLK_q))
            state->floodSelect();
    }
    // Puts away the brush, the drag and the selection; the clipboard and the undo history stay.
    if (input.isKeyPressed(SDLK_ESCAPE)) {
        brush = -1;
        anchorStart = anchorEnd = glm::ivec2(-1000, -1000);
        state->clearSelection();
    }
}

void MapMakerScreen::placeBrushOn(const std::vector<glm::ivec2>& tiles)
{
    // Covers both "no brush" (-1) and an index beyond the present results, so the lookup below
    // stays in range.
    if (brush < 0 || brush >= static_cast<int>(searchResults.size()))
        return;
    const nlohmann::json& entry = searchResults[static_cast<std::size_t>(brush)];
    const nlohmann::json* id = entry.is_object() && entry.contains("id") ? &entry["id"] : nullptr;
    // paint answers false when nothing changed, and then no save is tried.
    if (id && id->is_string() && state->paint(tiles, id->get<std::string>()))
        saveBuildingMap();
}

// Tells whether the pointer is over something that hides the map. The sizes repeat those used for
// drawing, 121 units for the left panel and 17 for the toolbar, whose whole strip counts, gaps
// between buttons included.
bool MapMakerScreen::overPanels(glm::vec2 pointer) const
{
    const float s = scale;
    if (pointer.x <= std::floor(121.0f * s))
        return true;
    if (pointer.y >= window.y - std::floor(17.0f * s))
        return true;
    if (costPanelArea().contains(pointer) || noticeArea().contains(pointer))
        return true;
    // The layer list is drawn only with a selection, but its area is never empty because of the
    // heading row, so the selection has to be tested first.
    return !state->selection.empty() && layerListArea().contains(pointer);
}

void MapMakerScreen::handleLevelInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const glm::ivec2 tile = tileUnderPointer();
    if (overPanels(pointer) || !state->isOnLevel(tile) || keyboardHeld()) {
        // Reaching a panel or the map's edge ends the drag but keeps the selection. Coming back
        // with the button still down starts a new rectangle at that tile.
        anchorStart = anchorEnd = glm::ivec2(-1000, -1000);
        return;
    }
    // With a brush in hand a press paints one tile, and holding the button does nothing more. The
    // return below applies without a press too, so no rectangle is started.
    if (brush >= 0) {
        if (input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            anchorStart = anchorEnd = glm::ivec2(-1000, -1000);
            state->clearSelection();
            placeBrushOn({tile});
            playMapMakerClick();
        }
        return;
    }
    // A press released within the same frame still selects its tile.
    if (!input.isKeyDown(Kelvane::LEFT_MOUSE_BUTTON) && !input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
        anchorStart = anchorEnd = glm::ivec2(-1000, -1000);
        return;
    }
    // The first frame of a drag fixes its start; later frames move just the end.
    if (anchorStart.x == -1000)
        anchorStart = tile;
    anchorEnd = tile;
    // Left Alt wins when both keys are held.
    const SelectMode mode = input.isKeyDown(SDLK_LALT)    ? SelectMode::Remove
                            : input.isKeyDown(SDLK_LCTRL) ? SelectMode::Add
                                                          : SelectMode::Replace;
    // A drag in add or remove mode starts from the selection as it was when the button went down.
    if (mode != SelectMode::Replace && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        dragBase = state->selection;
    // Starting again from the saved selection in each frame lets tiles drop out when the rectangle
    // shrinks. Building on the last frame's result would keep everything the drag had ever
    // touched.
    if (mode != SelectMode::Replace)
        state->selection = dragBase;
    state->selectRectangle(anchorStart, anchorEnd, mode);
}

void MapMakerScreen::update(float milliseconds)
{
    AssetRegistry::instance().advanceMusicQueue();
    const glm::ivec2 tile = tileUnderPointer();
    // Tells the marker which tile drawLevel will highlight, or that there is none when the pointer
    // is off the level. The height is 0 because the level map is flat, whichever level is shown.
    HighlightMarker::instance().update(Manager::instance(), milliseconds,
                                       state->isOnLevel(tile) ? Kelvane::GridPosition(tile.x, tile.y, 0)
                                                              : Kelvane::noPosition);
}
