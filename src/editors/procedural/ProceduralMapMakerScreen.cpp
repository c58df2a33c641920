/*
 * Ties the form, the edited record and the generated preview together. input() lets hotkeys, view
 * keys and boxes take the frame's input and then copies the boxes into state. update() calls
 * refresh(), which regenerates the preview when the record's shape, the location or the race has
 * changed, and saves an unsaved record; draw() shows the level stack with the interface over it.
 * state outlives a visit, while onEntry() makes the form's boxes anew and refills them. Code that
 * changes state elsewhere has to bring the boxes in step, since the next input() copies them over
 * it.
 */
#include "editors/procedural/ProceduralMapMakerScreen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/util/SafeFormat.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/ModLoader.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WorldDatabase.h"
#include "editors/inputs/EntityConfigInputs.h"
#include "editors/inputs/RowLayout.h"
#include "editors/procedural/ProceduralSettingsFile.h"
#include "ui/frontend/MenuBackground.h"
#include "worldgen/LevelStackDrawing.h"
#include "worldgen/LocalMapGenerator.h"

namespace {

constexpr int kProceduralClickSound = 33;
constexpr int kProceduralBlank = 1;
constexpr const char* kProceduralModsFolder = "data/mods";

void playProceduralClick()
{
    AssetRegistry::instance().playSoundAtVolume(kProceduralClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

// The whole number a box's text begins with; nothing for a text that does not begin with one. A number
// too long for an int counts as the largest.
std::optional<int> leadingNumber(const std::string& text)
{
    // std::from_chars takes neither leading spaces nor a plus sign, so " 5" and "+5" give nothing,
    // while "12x" gives 12.
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Reached only when digits were read, so front() has a character to look at. A minus sign
    // means the number was too small, and that gives 0.
    if (error == std::errc::result_out_of_range)
        return text.front() == '-' ? 0 : std::numeric_limits<int>::max();
    if (error != std::errc())
        return std::nullopt;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// The seed is drawn once for the screen's life, so refresh() starts the generator from the same
// seed each time.
ProceduralMapMakerScreen::ProceduralMapMakerScreen() : previewSeed(std::random_device{}()) {}
ProceduralMapMakerScreen::~ProceduralMapMakerScreen() = default;

void ProceduralMapMakerScreen::build()
{
    previewManager.registerComponents();
}

void ProceduralMapMakerScreen::destroy()
{
    releaseRenderer(uiRenderer);
    releaseRenderer(previewRenderer);
}

void ProceduralMapMakerScreen::onEntry()
{
    GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    scale = settings.getUiScale();
    window = settings.resolutionSize();
    for (Kelvane::Renderer* renderer : {&uiRenderer, &previewRenderer}) {
        renderer->initShaders();
        renderer->initSpriteBatch();
        renderer->spriteBatch->defaultMask = assets.getUiImage(kProceduralBlank).id;
        renderer->loadFont(0, assets.getFontPath(settings.mainFont), settings.mainFontSizeUiSmall);
    }
    const float s = scale;
    uiCamera.init(Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    uiCamera.centerOn(window / 2.0f);
    uiCamera.updateMatrix();
    previewCamera.init(Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    tileSize = static_cast<float>(std::clamp(settings.tileDimensions.x, kMinTileSize, kMaxTileSize));
    previewCamera.centerOn(glm::vec2(32.0f * tileSize, 32.0f * tileSize));
    previewCamera.updateMatrix();
    zLevel = 0;

    // The option lists are read once per visit, so a change of the loaded mods shows on the next one.
    options = EditorOptions::fromRegistries();
    const float boxHeight = std::floor(static_cast<float>(uiRenderer.getFontHeight()) + 4.0f * s);
    const Kelvane::Rect wide(0.0f, 0.0f, std::floor(68.0f * s), boxHeight);
    const Kelvane::Rect narrow(0.0f, 0.0f, std::floor(30.0f * s), boxHeight);
    Kelvane::Scroll listScroll(Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::floor(33.0f * s)), true);
    listScroll.setStyle(assets.getUiImage(110), assets.getUiImage(82), assets.getUiImage(83), s, 0.0f, 0.0f);
    nameBox = makeTextBox(wide, static_cast<int>(kSettingsNameLimit));
    biomeBox = makeSelectBox(Kelvane::OptionMap(options.biomes.begin(), options.biomes.end()), wide, listScroll);
    for (int tile = 0; tile < ProceduralEditState::TileCount; ++tile) {
        Kelvane::SelectBox& box = tileBoxes[static_cast<std::size_t>(tile)];
        box = makeSelectBox({}, wide, listScroll);
        box.setKeyedOptions(tileOptions(tile));
    }
    // pair is cast to SettingsPair here and in takeFormValues(), so pairBoxes must keep that
    // enum's order, and so must the array of pairs in openRecord().
    for (std::size_t pair = 0; pair < pairBoxes.size(); ++pair) {
        for (Kelvane::IntegerInputBox& box : pairBoxes[pair]) {
            box = makeIntegerBox(narrow);
            box.minimum = 0;
            box.maximum = ProceduralEditState::pairLimit(static_cast<SettingsPair>(pair));
        }
    }
    entityList = std::make_unique<EntityConfigInputList>(options);
    Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
    for (Kelvane::InputBox* box : std::initializer_list<Kelvane::InputBox*>{&nameBox, &biomeBox})
        box->setInputManager(input);

    // The record edited on the last visit comes back into the form.
    state.highestIndex = std::max(state.highestIndex, highestStoredSettingsId());
    // Copies and not references, because openRecord() and resetForm() below overwrite these values
    // in state.
    const ProceduralMapSettings kept = state.settings;
    const int keptIndex = state.editedIndex;
    const bool keptUnsaved = state.unsaved;
    // Must precede resetForm(), which takes the biome of the new record from this box; -1 stands
    // for no choice.
    biomeBox.selectById(kept.biome > 0 ? kept.biome : -1);
    buildPreviewChoosers();
    // findMapSettings() returns a record even for an id it does not hold, so the id is compared to
    // see whether the record still exists.
    if (keptIndex > 0 && WorldDatabase::instance().findMapSettings(keptIndex).id == keptIndex)
        openRecord(keptIndex);
    else
        resetForm();
    // Put back after the calls above, which would otherwise leave the stored or the empty record
    // in their place.
    state.settings = kept;
    state.unsaved = keptUnsaved;
    nameBox.text = kept.name;
    // Set to a revision the state is not expected to have, so the next refresh() generates the map
    // that onExit() removed.
    previewedRevision = ~0u;
    std::puts("Procedural map editor entered");
    std::fflush(stdout);
}

void ProceduralMapMakerScreen::onExit()
{
    resetLocalMap();
    RegionMap::instance().clearLevelMaps();
    // reset() is followed by a new registration, so the manager is left as build() set it up and
    // the next visit can generate into it.
    previewManager.reset();
    previewManager.registerComponents();
}

// Starts a new record in the chosen biome and empties the boxes with it, since takeFormValues()
// would otherwise copy the old record's values into the new one. The biome box keeps its choice;
// with nothing chosen its -1 becomes 0.
void ProceduralMapMakerScreen::resetForm()
{
    state.newRecord(std::max(biomeBox.selectedId, 0));
    nameBox.text.clear();
    for (Kelvane::SelectBox& box : tileBoxes)
        box.selectById(-1);
    for (auto& pair : pairBoxes)
        for (Kelvane::IntegerInputBox& box : pair)
            box.text = "0";
    if (entityList)
        entityList->reset();
    listStart = 0;
    notice.clear();
}

const std::map<std::string, std::string>& ProceduralMapMakerScreen::tileOptions(int tile) const
{
    // The grounds are tiles: a creature or an item there would be ground that nothing can stand on.
    const bool ground = tile == ProceduralEditState::Background || tile == ProceduralEditState::UndergroundBackground;
    return ground ? options.backgrounds : options.entities;
}

// Loads a stored record into state first and then fills the boxes from state's copy. An id that is
// zero, negative or unknown returns before anything changes, so the form keeps its record.
void ProceduralMapMakerScreen::openRecord(int id)
{
    const ProceduralMapSettings& stored = WorldDatabase::instance().findMapSettings(id);
    if (stored.id != id || id <= 0)
        return;
    state.open(stored);
    const ProceduralMapSettings& record = state.settings;
    nameBox.text = record.name;
    biomeBox.selectById(record.biome);
    for (int tile = 0; tile < ProceduralEditState::TileCount; ++tile) {
        const auto which = static_cast<ProceduralEditState::Tile>(tile);
        // A definition no loaded mod has stays, marked unknown, so saving does not drop it; a known one
        // of another kind keeps its name.
        std::map<std::string, std::string> offered = tileOptions(tile);
        if (const auto known = options.entities.find(state.tileField(which)); known != options.entities.end())
            offered.insert(*known);
        chooseKey(tileBoxes[static_cast<std::size_t>(tile)], offered, state.tileField(which));
    }
    const std::pair<int, int>* pairs[3] = {&record.hill_size, &record.hill_amount, &record.slope_amount};
    for (std::size_t pair = 0; pair < 3; ++pair) {
        pairBoxes[pair][0].setValue(pairs[pair]->first);
        pairBoxes[pair][1].setValue(pairs[pair]->second);
    }
    entityList->reset();
    for (const MapEntityDensity& spawn : record.entities) {
        entityList->addRow();
        EntityConfigInput& row = entityList->rows.back();
        chooseKey(row.entityBox, options.entities, spawn.index);
        row.densityBox.setValue(spawn.density);
    }
    // Filling the rows is no edit by the user. If the flag stayed set, takeFormValues() would
    // write the same spawns back into state.
    entityList->changed = false;
    notice.clear();
}

void ProceduralMapMakerScreen::takeFormValues()
{
    const std::string cut = cutSettingsName(nameBox.text);
    if (cut != nameBox.text)
        nameBox.text = cut;
    const int biome = std::max(biomeBox.selectedId, 0);
    // Compared before the tile, pair and spawn boxes are read, as those still hold values of the
    // old biome's record. After the switch the method returns, and the next call reads the emptied
    // boxes.
    if (biome != state.settings.biome) {
        // Another biome starts a new record of it; nothing is written until the record changes. The
        // preview's locations are those of the new biome, the last one kept until another is chosen.
        resetForm();
        locationChooser.setKeyedOptions(listLocationOptions());
        locationChooser.selectByKey("-1");
        handledLocationKey = locationChooser.selectedKey();
        raceChooser.setKeyedOptions(listRaceOptions());
        raceChooser.selectById(-1);
        return;
    }
    state.setName(nameBox.text);
    for (int tile = 0; tile < ProceduralEditState::TileCount; ++tile)
        state.setTile(static_cast<ProceduralEditState::Tile>(tile),
                      tileBoxes[static_cast<std::size_t>(tile)].selectedKey());
    for (std::size_t pair = 0; pair < pairBoxes.size(); ++pair) {
        // Both ends must hold a number: with 3 in the first box and nothing in the second, the
        // pair stays as it was.
        const std::optional<int> low = leadingNumber(pairBoxes[pair][0].text);
        const std::optional<int> high = leadingNumber(pairBoxes[pair][1].text);
        // A box being typed into that holds no number yet ("", "-") changes nothing.
        if (low && high)
            state.setPair(static_cast<SettingsPair>(pair), *low, *high);
    }
    takePreviewChoices();
    if (entityList && entityList->changed) {
        std::vector<MapEntityDensity> spawns;
        for (const auto& [key, density] : entityList->getValues())
            spawns.push_back({key, density});
        state.setEntities(std::move(spawns));
        entityList->changed = false;
    }
}

void ProceduralMapMakerScreen::refresh()
{
    const std::string race = raceChooser.selectedKey();
    // The three values the preview was built from are kept and compared, so an update without a
    // change costs no generation.
    if (state.shapeRevision != previewedRevision || locationId != previewedLocation || race != previewedRace) {
        previewedRevision = state.shapeRevision;
        previewedLocation = locationId;
        previewedRace = race;
        resetLocalMap();
        LocalMapGenerator generator(previewSeed, 0);
        generator.generate(previewManager, state.settings, locationId, race);
        ++previews;
    }
    // A save that failed with a message is not tried again on every update, but only once the
    // shape or the name differs from the failed try. The name is compared on its own, so a rename
    // alone is enough.
    if (!state.unsaved || (failedRevision == state.shapeRevision && failedName == state.settings.name))
        return;
    const ProceduralSaveOutcome outcome = state.save(kProceduralModsFolder, ModLoader::instance().currentMod);
    if (outcome.saved) {
        notice.clear();
        failedRevision = ~0u;
        return;
    }
    // Without a message there is nothing to show, and since the failure is not noted, the next
    // update tries again.
    if (outcome.message < 0)
        return;
    failedRevision = state.shapeRevision;
    failedName = state.settings.name;
    notice = Kelvane::safeFormat(MessageDatabase::instance().getMessage(outcome.message).text, outcome.detail);
}

void ProceduralMapMakerScreen::zoom(int steps)
{
    if (steps == 0)
        return;
    const Kelvane::Rect& view = previewCamera.view;
    // The middle of the view is remembered as a whole tile before tileSize changes, so the view
    // stays on it. Going from 16 to 32, a centre at 520 is tile 32 and moves to 1024.
    const float column = std::floor((view.x() + view.width * 0.5f) / tileSize);
    const float row = std::floor((view.y() + view.height * 0.5f) / tileSize);
    float step = 16.0f;
    if (steps > 0 && tileSize < 16.0f)
        step = 4.0f;
    // Steps are 16 from size 16 upwards and 4 below it, but going out from 16 or less lands on 4
    // at once. Where the limits allow it, the wheel goes 4, 8, 12, 16, 32 inwards and 48, 32, 16,
    // 4 outwards.
    if (steps < 0 && tileSize <= 16.0f)
        step = tileSize <= 4.0f ? 4.0f : tileSize - 4.0f;
    tileSize = std::clamp(tileSize + static_cast<float>(steps) * step, static_cast<float>(kMinTileSize),
                          static_cast<float>(kMaxTileSize));
    previewCamera.centerOn(glm::vec2(column * tileSize, row * tileSize));
    previewCamera.updateMatrix();
}

// True while a box has the focus, so that typing a letter or moving in a text does not also work
// as a hotkey or move the preview. A box added to the form must be added here as well.
bool ProceduralMapMakerScreen::keyboardHeld() const
{
    if (nameBox.focused || biomeBox.focused || locationChooser.focused || raceChooser.focused)
        return true;
    for (const Kelvane::SelectBox& box : tileBoxes)
        if (box.focused)
            return true;
    for (const auto& pair : pairBoxes)
        for (const Kelvane::IntegerInputBox& box : pair)
            if (box.focused)
                return true;
    if (entityList)
        for (const EntityConfigInput& row : entityList->rows)
            if (row.entityBox.focused || row.densityBox.focused)
                return true;
    return false;
}

void ProceduralMapMakerScreen::switchTo(int screenId)
{
    auto* game = dynamic_cast<Game*>(getOwner());
    if (game && game->hasScreen(screenId))
        game->switchScreen(screenId);
}

void ProceduralMapMakerScreen::leaveToMainMenu()
{
    ModLoader& loader = ModLoader::instance();
    // currentMod is the mod refresh() saves into, so it is emptied before the mods chosen in the
    // settings are loaded again; the switch comes last, after the loading.
    loader.currentMod.clear();
    loader.loadMods(GlobalSettings::instance().mods);
    switchTo(ScreenId::MainMenu);
}

void ProceduralMapMakerScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game || !pollEvents(*game))
        return;
    Kelvane::InputManager& input = game->input;
    const Kelvane::IGameScreen* before = game->getCurrentScreen();
    handleHotkeys(input);
    // A hotkey may have switched the screen; going on would let the boxes of the screen just left
    // take the same input.
    if (game->getCurrentScreen() != before)
        return;
    const glm::vec2 pointer = interfacePointer(input);
    handleViewKeys(input, pointer);

    std::vector<Kelvane::InputBox*> boxes{&nameBox, &biomeBox};
    for (Kelvane::SelectBox& box : tileBoxes)
        boxes.push_back(&box);
    for (auto& pair : pairBoxes)
        for (Kelvane::IntegerInputBox& box : pair)
            boxes.push_back(&box);
    // A hidden race chooser takes no click: it would open a list nobody sees.
    if (raceChooserShown())
        boxes.push_back(&raceChooser);
    boxes.push_back(&locationChooser);
    for (Kelvane::InputBox* box : boxes)
        box->setInputManager(&input);
    handleBoxesFocusedFirst(boxes, input, pointer);
    entityList->handleInput(input, pointer);
    // Comes last, so that state gets what the boxes and the list took in this frame.
    takeFormValues();
}

void ProceduralMapMakerScreen::handleHotkeys(Kelvane::InputManager& input)
{
    if (keyboardHeld())
        return;
    constexpr SDL_Keycode keys[] = {SDLK_n, SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4};
    for (SDL_Keycode key : keys) {
        if (!input.isKeyPressed(static_cast<std::uint32_t>(key)))
            continue;
        input.consumeKey(static_cast<std::uint32_t>(key));
        playProceduralClick();
        switch (key) {
        case SDLK_n:
            resetForm();
            break;
        case SDLK_F2:
            switchTo(ScreenId::Animator);
            break;
        case SDLK_F4:
            leaveToMainMenu();
            break;
        default:
            switchTo(ScreenId::MapMaker);
            break;
        }
        return;
    }
}

void ProceduralMapMakerScreen::handleViewKeys(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const float s = scale;
    if (!keyboardHeld()) {
        // At scale 1.5 one call moves the view by 15 pixels. Up wins over down and left over right
        // when both are held, while one key of each pair together moves it diagonally.
        const float d = std::floor(10.0f * s);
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
            const Kelvane::Rect& view = previewCamera.view;
            previewCamera.centerOn(
                glm::floor(glm::vec2(view.x() + view.width / 2.0f, view.y() + view.height / 2.0f) + move));
        }
        int delta = 0;
        if (input.isKeyPressed(SDLK_PLUS) || input.isKeyPressed(SDLK_KP_PLUS) || input.isKeyPressed(SDLK_EQUALS, true))
            delta = 1;
        else if (input.isKeyPressed(SDLK_MINUS) || input.isKeyPressed(SDLK_KP_MINUS))
            delta = -1;
        if (delta != 0) {
            for (SDL_Keycode key : {SDLK_PLUS, SDLK_KP_PLUS, SDLK_EQUALS, SDLK_MINUS, SDLK_KP_MINUS})
                input.consumeKey(static_cast<std::uint32_t>(key));
            zLevel += delta;
        }
    }
    // The wheel zooms over the preview only; over the panel the lists take it.
    if (!leftPanelArea().contains(pointer) && pointer.y < window.y - std::floor(17.0f * s)) {
        // Up counts 1 and down -1, the reverse of the saved list; both at once cancel out and are
        // left unconsumed.
        const int steps =
            (input.isKeyPressed(Kelvane::WHEEL_UP) ? 1 : 0) - (input.isKeyPressed(Kelvane::WHEEL_DOWN) ? 1 : 0);
        if (steps != 0) {
            input.consumeKey(Kelvane::WHEEL_UP);
            input.consumeKey(Kelvane::WHEEL_DOWN);
            zoom(steps);
        }
    }
    // Needed for the arrow keys above, which move the camera without updating its matrix; zoom()
    // has already done so for itself.
    previewCamera.updateMatrix();
}

void ProceduralMapMakerScreen::update(float)
{
    AssetRegistry::instance().advanceMusicQueue();
    refresh();
}

void ProceduralMapMakerScreen::draw()
{
    clearFrame();
    if (!getOwner())
        return;
    previewCamera.updateMatrix();
    previewRenderer.begin(previewCamera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    drawLevelStack(previewRenderer, previewCamera, glm::vec2(tileSize, tileSize), previewManager, zLevel);
    previewRenderer.end();

    uiRenderer.begin(uiCamera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    // This also handles clicks on tabs and saved rows, so state can change here; the preview drawn
    // above catches up after the next update().
    drawInterface(uiRenderer);
    uiRenderer.end();
}
