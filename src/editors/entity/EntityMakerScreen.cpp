/*
 * Runs the entity editor's screen: it lays out the window on entry, turns keys, clicks and the
 * wheel into edits each frame, and reports loads and saves that fail. Entering loads the fonts
 * first and then calls prepare, which measures with them, builds the panels and opens a definition
 * asked for beforehand through openDefinition. In a frame, input handles hotkeys before the
 * panels, the scroll bars and the search box, while draw wraps drawInterface, where buttons act as
 * they are drawn. Both work on the same edit state, and the panels live from prepare until onExit.
 */
#include "editors/entity/EntityMakerScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/TextureCache.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/widgets/ToastList.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/texts/MessageDatabase.h"
#include "editors/inputs/RowLayout.h"
#include "ui/frontend/MenuBackground.h"

namespace {

constexpr int kEntityClickSound = 33;
constexpr int kEntityBlankImage = 1;
constexpr int kScrollTrackImage = 110;
constexpr int kScrollHandleImage = 82;
constexpr int kScrollHoverImage = 83;
constexpr int kSearchFrameSheet = 51;

} // namespace

// Changes how far a bar can scroll without moving a list the user has not scrolled. The start is
// offset equal to range, not zero, so a bar at the start follows the new range: 200 of 200 becomes
// 250 of 250. A bar at 120 stays at 120, or drops to 100 if the range shrinks to that. Negative
// ranges count as zero, and the handle is then left alone.
void EntityMakerScreen::setScrollRange(Kelvane::Scroll& bar, float range)
{
    range = std::max(0.0f, range);
    const bool atStart = bar.offset == bar.range;
    bar.range = range;
    bar.offset = atStart ? range : std::clamp(bar.offset, 0.0f, range);
    if (range > 0.0f)
        bar.updateHandle();
}

// Because the start is the far end of the range, a new range must be set before this is called.
void EntityMakerScreen::returnToStart(Kelvane::Scroll& bar)
{
    bar.offset = bar.range;
    if (bar.range > 0.0f)
        bar.updateHandle();
}

namespace {

// Replaces the whole bar, so range, offset and wheel area set earlier are lost. Callers set the
// wheel area after this, never before.
void placeScroll(Kelvane::Scroll& bar, const Kelvane::Rect& track, float scale)
{
    bar = Kelvane::Scroll(track, true);
    AssetRegistry& assets = AssetRegistry::instance();
    bar.setStyle(assets.getUiImage(kScrollTrackImage), assets.getUiImage(kScrollHandleImage),
                 assets.getUiImage(kScrollHoverImage), scale, 0.0f, 0.0f);
}

} // namespace

void playEntityEditorClick()
{
    // A volume setting outside 0 to 128 is moved to the nearer end, so 200 plays as 128.
    AssetRegistry::instance().playSoundAtVolume(kEntityClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

EntityMakerScreen::EntityMakerScreen() : renderer(std::make_unique<Kelvane::Renderer>()) {}

EntityMakerScreen::~EntityMakerScreen() = default;

void EntityMakerScreen::destroy()
{
    releaseRenderer(*renderer);
}

// Only remembers the id. Prepare reads it on the next entry and then forgets it, so a later entry
// without a new request starts empty.
void EntityMakerScreen::openDefinition(const std::string& id)
{
    pendingId = id;
    returnToStart(panelScroll);
}

void EntityMakerScreen::onEntry()
{
    GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    renderer->initShaders();
    renderer->initSpriteBatch();
    renderer->spriteBatch->defaultMask = assets.getUiImage(kEntityBlankImage).id;
    const std::string font = assets.getFontPath(settings.mainFont);
    renderer->loadFont(0, font, settings.mainFontSizeUiSmall);
    // The smaller font for the save button's shortcut hint, two thirds of the usual size but never
    // below 8: size 15 gives 10, while 9 would give 6 and is raised to 8.
    renderer->loadFont(5, font, std::max(8, settings.mainFontSizeUiSmall * 2 / 3));
    renderer->setCurrentFont(0);
    Kelvane::IMainGame* game = getOwner();
    // Must come after the fonts are loaded, as the layout depends on the font height. Without an
    // owning game the search box gets no input manager.
    prepare(game ? &game->input : nullptr);
    std::puts("Entity editor entered");
    std::fflush(stdout);
}

// Works out the layout for the current window and scale, then fills it. Y grows upwards, so the
// left column is placed from the top down, each part from the lower edge of the one before.
void EntityMakerScreen::prepare(Kelvane::InputManager* input)
{
    GlobalSettings& settings = GlobalSettings::instance();
    scale = settings.getUiScale();
    window = settings.resolutionSize();
    const float s = scale;
    const float H = window.y;
    twoColumns = H >= kTwoColumnHeight;
    leftPanel = Kelvane::Rect(0.0f, 0.0f, std::floor(121.0f * s), H);

    options = EditorOptions::fromRegistries();
    // The options come first because the panels are made from them, and panels of an earlier call
    // are let go before new ones are made.
    state.destroyPanels();
    state.createPanels(options);

    const float line = static_cast<float>(renderer->getFontHeight());
    const float boxHeight = std::floor(line + 4.0f * s);
    // At scale 1, with a window 720 high and a font height of 14, the search box is 18 high and
    // starts at 676. The definition list then covers 513 to 673 and the picker 388 to 488.
    const float boxY = std::floor(H - 12.0f * s - line - boxHeight);
    searchBox = makeTextBox(Kelvane::Rect(std::floor(40.0f * s), boxY, std::floor(67.0f * s), boxHeight),
                            nameLengthLimit);
    searchBox.setTileSheet(AssetRegistry::instance().getTileSheet(kSearchFrameSheet));
    searchBox.setInputManager(input);

    const float listTop = boxY - std::floor(3.0f * s);
    const float listHeight = std::floor(160.0f * s);
    placeScroll(definitionScroll,
                Kelvane::Rect(std::floor(9.0f * s), std::floor(listTop - listHeight), std::floor(6.0f * s), listHeight),
                s);
    definitionScroll.wheelArea = Kelvane::Rect(0.0f, std::floor(listTop - listHeight), leftPanel.width, listHeight);
    const float pickerHeight = std::floor(100.0f * s);
    placeScroll(componentScroll,
                Kelvane::Rect(std::floor(9.0f * s), std::floor(listTop - listHeight - pickerHeight - 25.0f * s),
                              std::floor(6.0f * s), pickerHeight),
                s);
    const float panelLeft = std::floor(6.0f * s + leftPanel.width);
    placeScroll(panelScroll,
                Kelvane::Rect(panelLeft, std::floor(7.0f * s), std::floor(6.0f * s), std::floor(H - 33.0f * s)), s);
    // The wheel scrolls the panels from anywhere right of the left column, not just over the
    // narrow bar.
    panelScroll.wheelArea = Kelvane::Rect(std::floor(5.0f * s + leftPanel.width), 0.0f,
                                          std::floor(window.x - leftPanel.width - 10.0f * s), H);

    camera.init(Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    camera.centerOn(glm::floor(window / 2.0f));
    camera.updateMatrix();

    // The box comes back empty: the first input searches again for everything.
    searchResults = EntityDatabase::instance().searchDefinitions(lastSearch);
    if (!searchResults.is_array())
        searchResults = nlohmann::json::array();
    // Marks the results as belonging to lastSearch, so updateSearch repeats the search only when
    // the box holds something else.
    searched = true;
    setScrollRange(definitionScroll, static_cast<float>(searchResults.size()) * std::floor(line + 3.0f * s) -
                                         definitionScroll.bounds.height);

    // Copied and cleared before anything is loaded, so the request is used once. The id is set
    // after the reset, which starts a new entity and would otherwise undo it.
    const std::string opened = pendingId;
    pendingId.clear();
    resetEditor();
    if (!opened.empty()) {
        state.editedId = opened;
        state.loadDefinition();
        showLoadError();
    }
}

void EntityMakerScreen::onExit()
{
    // What was not saved is let go: the next entry starts a new entity unless one is opened.
    pendingId.clear();
    // Done while the panels still exist, since resetting empties them.
    state.resetEditor();
    state.destroyPanels();
}

// Starts a new entity and drops the notice about the previous one. The definition list keeps its
// search and its place.
void EntityMakerScreen::resetEditor()
{
    state.resetEditor();
    notice.clear();
    returnToStart(componentScroll);
    returnToStart(panelScroll);
}

// To be called after loadDefinition, and after resetEditor, which clears the notice. It does
// nothing when the definition could be read.
void EntityMakerScreen::showLoadError()
{
    if (!state.readOnly)
        return;
    notice = Kelvane::safeFormat(MessageDatabase::instance().getMessage(EntityEditorText::Damaged).text,
                                 state.loadError);
    Kelvane::ToastList::instance().add(notice);
}

void EntityMakerScreen::saveDefinition()
{
    // A save that goes through clears the notice. One that fails without a message, as with a
    // missing name, leaves the notice as it was.
    const EntitySaveOutcome outcome = state.saveDefinition();
    if (outcome.saved) {
        notice.clear();
        return;
    }
    if (outcome.message < 0)
        return;
    const std::string& format = MessageDatabase::instance().getMessage(outcome.message).text;
    const std::vector<std::string>& a = outcome.arguments;
    // The arguments are handed to safeFormat one by one, so the call is picked by their number.
    // From the third on they are not passed.
    switch (a.size()) {
    case 0:
        notice = Kelvane::safeFormat(format);
        break;
    case 1:
        notice = Kelvane::safeFormat(format, a[0]);
        break;
    default:
        notice = Kelvane::safeFormat(format, a[0], a[1]);
        break;
    }
    Kelvane::ToastList::instance().add(notice);
}

// Saves pending changes, then reads textures and the current mod's assets again. A failed save
// does not stop the reload: rebuildPanels carries over what the panels held, so the edits stay
// open.
void EntityMakerScreen::saveAndReloadAssets()
{
    if (state.unsaved)
        saveDefinition();
    Kelvane::TextureCache::reloadAll();
    const std::string& mod = ModLoader::instance().currentMod;
    if (isValidModName(mod))
        ModLoader::instance().loadAssets(mod, "data/mods/" + mod);
    // Gathered after the assets are loaded, so the new panels offer what was just read.
    options = EditorOptions::fromRegistries();
    state.rebuildPanels(options);
}

// Does nothing when the owner is not the game or does not have that screen, so a button or key for
// a missing screen has no effect.
void EntityMakerScreen::switchTo(int screenId)
{
    auto* game = dynamic_cast<Game*>(getOwner());
    if (game && game->hasScreen(screenId))
        game->switchScreen(screenId);
}

void EntityMakerScreen::updateSearch(const std::string& text)
{
    // Called on every input, so an unchanged text must cost nothing. The searched flag lets the
    // very first search run even when the text is empty like lastSearch.
    if (searched && text == lastSearch)
        return;
    searched = true;
    lastSearch = text;
    searchResults = EntityDatabase::instance().searchDefinitions(text);
    if (!searchResults.is_array())
        searchResults = nlohmann::json::array();
    const float line = static_cast<float>(renderer->getFontHeight());
    setScrollRange(definitionScroll, static_cast<float>(searchResults.size()) * std::floor(line + 3.0f * scale) -
                                         definitionScroll.bounds.height);
    // Needed after the range is set, because the start is the range itself: new results show from
    // the top even if the old ones were scrolled.
    returnToStart(definitionScroll);
}

// Opens a listed definition, or with keepIdentity loads its components while the id stays as it
// was. The old id is copied first because the reset starts a new entity. The id passed in must not
// be a reference to state.editedId, which changes before it is read.
void EntityMakerScreen::openRow(const std::string& id, bool keepIdentity)
{
    const std::string kept = state.editedId;
    resetEditor();
    state.editedId = id;
    state.loadDefinition();
    showLoadError();
    if (keepIdentity) {
        // The components of another definition under the identity being edited: never read-only, since
        // its file is not the one written.
        state.editedId = kept;
        state.readOnly = false;
        state.unsaved = true;
    }
    returnToStart(panelScroll);
}

void EntityMakerScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game || !pollEvents(*game))
        return;
    // A hotkey can switch to another screen. The rest of this frame's input is then dropped, so
    // this editor does not react to it any more.
    const Kelvane::IGameScreen* before = game->getCurrentScreen();
    handleHotkeys(game->input);
    if (game->getCurrentScreen() != before)
        return;
    handleInput(game->input, interfacePointer(game->input));
}

void EntityMakerScreen::handleHotkeys(Kelvane::InputManager& input)
{
    // The Save button names Ctrl+S: it saves from any box or drop-down, so it is read past their
    // hold on the keyboard. A box types no letter for a key pressed with Ctrl.
    const bool captured = input.keyboardCaptured;
    // The capture is lifted only for reading and consuming the shortcut, then put back as it was,
    // so the focused box still holds the keyboard afterwards.
    input.keyboardCaptured = false;
    const bool ctrl = input.isKeyDown(SDLK_LCTRL) || input.isKeyDown(SDLK_RCTRL);
    const bool save = ctrl && input.isKeyPressed(SDLK_s);
    if (save)
        input.consumeKey(SDLK_s);
    input.keyboardCaptured = captured;
    if (save)
        saveDefinition();
    // Keys typed into a box are text, never commands.
    if (save || input.keyboardCaptured || searchBox.focused)
        return;
    // Takes a key press once: it is consumed before the action runs, so whatever reads input next
    // does not act on it again.
    const auto take = [&input](SDL_Keycode key) {
        if (!input.isKeyPressed(static_cast<std::uint32_t>(key)))
            return false;
        input.consumeKey(static_cast<std::uint32_t>(key));
        return true;
    };
    if (take(SDLK_F1)) {
        switchTo(ScreenId::MapMaker);
    } else if (take(SDLK_F2)) {
        switchTo(ScreenId::Animator);
    } else if (take(SDLK_F3)) {
        saveAndReloadAssets();
    } else if (take(SDLK_F6)) {
        switchTo(ScreenId::DataTable);
    } else if (input.isKeyPressed(SDLK_n)) {
        // A plain letter as a command is possible only because of the check above; without it,
        // typing an n into a name would empty the editor.
        resetEditor();
    }
}

void EntityMakerScreen::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // With an owner, input has already run the hotkeys for this frame. Running them here only
    // without one keeps each press from counting twice.
    if (!getOwner())
        handleHotkeys(input);
    // Boxes scrolled out of the panel area lie under the menu bar or past the window: they take no
    // click there, which would hold the keyboard for a box nobody sees.
    const glm::vec2 panelPointer = panelArea().contains(pointer) ? pointer : glm::vec2{-1.0f, -1.0f};
    for (const auto& panel : state.panels)
        if (state.componentEnabled[static_cast<std::size_t>(panel->componentTypeId())])
            panel->handleInput(input, panelPointer);
    // Tab leaves the box that holds the keyboard, so it is read past the box's capture.
    const bool captured = input.keyboardCaptured;
    input.keyboardCaptured = false;
    const bool tab = input.isKeyPressed(static_cast<std::uint32_t>(SDLK_TAB));
    if (tab)
        input.consumeKey(static_cast<std::uint32_t>(SDLK_TAB));
    input.keyboardCaptured = captured;
    // Passed on after the panels have handled their input and with the capture restored, so the
    // focus moves once per press.
    if (tab)
        state.passTab();
    componentScroll.handleInput(input, pointer, {});
    definitionScroll.handleInput(input, pointer, {});
    panelScroll.handleInput(input, pointer, {});
    // The box takes its input before its text is read, so a typed letter changes the list in the
    // same frame.
    handleBoxesFocusedFirst({&searchBox}, input, pointer);
    updateSearch(searchBox.text);
    scrollComponentList(input, pointer);
}

// Wheel scrolling for the picker, which is given no wheel area of its own in prepare. It works
// from the bar's left edge across 93 scaled pixels.
void EntityMakerScreen::scrollComponentList(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const Kelvane::Rect& bar = componentScroll.bounds;
    const bool inside = pointer.x >= bar.x() && pointer.x <= bar.x() + std::floor(93.0f * scale) &&
                        pointer.y >= bar.y() && pointer.y <= bar.y() + bar.height;
    if (!inside)
        return;
    // Up adds to the offset because the start is the upper end of the range. At scale 1 a notch is
    // 10, so 195 of 200 stops at 200.
    const float notch = std::floor(10.0f * scale);
    if (input.isKeyPressed(Kelvane::WHEEL_UP))
        componentScroll.offset += notch;
    else if (input.isKeyPressed(Kelvane::WHEEL_DOWN))
        componentScroll.offset -= notch;
    componentScroll.offset = std::clamp(componentScroll.offset, 0.0f, componentScroll.range);
    if (componentScroll.range > 0.0f)
        componentScroll.updateHandle();
    // Consumed even when the list is already at its end, so the same notch moves nothing read
    // after this.
    input.consumeKey(Kelvane::WHEEL_UP);
    input.consumeKey(Kelvane::WHEEL_DOWN);
}

void EntityMakerScreen::update(float milliseconds)
{
    camera.update(milliseconds);
    // Panels of components that are off are not updated, just as they get no input and are not
    // drawn.
    for (const auto& panel : state.panels)
        if (state.componentEnabled[static_cast<std::size_t>(panel->componentTypeId())])
            panel->update(milliseconds);
    Kelvane::ToastList::instance().update(milliseconds);
    AssetRegistry::instance().advanceMusicQueue();
}

void EntityMakerScreen::draw()
{
    // The frame is cleared even without an owner, in which case nothing else is drawn.
    clearFrame();
    Kelvane::IMainGame* game = getOwner();
    if (!game)
        return;
    camera.updateMatrix();
    renderer->begin(camera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    // Clicks on the editor's buttons take effect inside this call, between begin and end, so a
    // save or a reload can run in the middle of a frame.
    drawInterface(game->input, interfacePointer(game->input));
    drawNotices(*renderer, scale);
    renderer->end();
}
