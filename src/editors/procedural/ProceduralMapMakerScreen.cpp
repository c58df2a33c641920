#include "editors/procedural/ProceduralMapMakerScreen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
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
constexpr int kProceduralPanel = 72;
constexpr int kProceduralTabImage = 119;
constexpr int kProceduralOpenText = 259;
constexpr const char* kProceduralModsFolder = "data/mods";
constexpr float kProceduralLabelWidth = 48.0f;
// The width of each of the panel's two columns, in interface units.
constexpr float kProceduralColumn = 121.0f;
const Kelvane::Color kRefusedTint{230, 120, 90, 255};
const Kelvane::Color kProceduralNoticeColour{230, 190, 90, 255};

struct ProceduralTab
{
    const char* caption;
    // -2 a new record, -1 the main menu.
    int screen;
};

const ProceduralTab kProceduralTabs[] = {
    {"[color=243,225,107,255]N[/color]ew Map", -2},
    {"[color=243,225,107,255]F1[/color]. Map Editor", ScreenId::MapMaker},
    {"[color=243,225,107,255]F2[/color]. Abilities", ScreenId::Animator},
    {"[color=243,225,107,255]F4[/color]. Main Menu", -1},
};

const char* const kTileLabels[ProceduralEditState::TileCount] = {
    "Background:", "Undergr. BG:", "Undergr. Wall:", "River:", "Road:",
    "Bridge:", "Hill wall:", "Slope Up:", "Slope Down:",
};
const char* const kPairLabels[3] = {"Hill Size:", "Hills Amount:", "Slope Amount:"};

void playProceduralClick()
{
    AssetRegistry::instance().playSoundAtVolume(kProceduralClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

// The whole number a box's text begins with; nothing for a text that does not begin with one. A number
// too long for an int counts as the largest.
std::optional<int> leadingNumber(const std::string& text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return text.front() == '-' ? 0 : std::numeric_limits<int>::max();
    if (error != std::errc())
        return std::nullopt;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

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
    for (Kelvane::SelectBox& box : tileBoxes) {
        box = makeSelectBox({}, wide, listScroll);
        box.setKeyedOptions(options.entities);
    }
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
    const ProceduralMapSettings kept = state.settings;
    const int keptIndex = state.editedIndex;
    const bool keptUnsaved = state.unsaved;
    biomeBox.selectById(kept.biome > 0 ? kept.biome : -1);
    if (keptIndex > 0 && WorldDatabase::instance().findMapSettings(keptIndex).id == keptIndex)
        openRecord(keptIndex);
    else
        resetForm();
    state.settings = kept;
    state.unsaved = keptUnsaved;
    nameBox.text = kept.name;
    previewedRevision = ~0u;
    std::puts("Procedural map editor entered");
    std::fflush(stdout);
}

void ProceduralMapMakerScreen::onExit()
{
    resetLocalMap();
    RegionMap::instance().clearLevelMaps();
    previewManager.reset();
    previewManager.registerComponents();
}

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
        // A definition no loaded mod has stays, marked unknown, so saving does not drop it.
        chooseKey(tileBoxes[static_cast<std::size_t>(tile)], options.entities, state.tileField(which));
    }
    const std::pair<int, int>* pairs[3] = {&record.hill_size, &record.hill_amount, &record.slope_amount};
    for (std::size_t pair = 0; pair < 3; ++pair) {
        pairBoxes[pair][0].text = std::to_string(pairs[pair]->first);
        pairBoxes[pair][1].text = std::to_string(pairs[pair]->second);
    }
    entityList->reset();
    for (const MapEntityDensity& spawn : record.entities) {
        entityList->addRow();
        EntityConfigInput& row = entityList->rows.back();
        chooseKey(row.entityBox, options.entities, spawn.index);
        row.densityBox.text = std::to_string(spawn.density);
    }
    entityList->changed = false;
    notice.clear();
}

void ProceduralMapMakerScreen::takeFormValues()
{
    const std::string cut = cutSettingsName(nameBox.text);
    if (cut != nameBox.text)
        nameBox.text = cut;
    const int biome = std::max(biomeBox.selectedId, 0);
    if (biome != state.settings.biome) {
        // Another biome starts a new record of it; nothing is written until the record changes.
        resetForm();
        return;
    }
    state.setName(nameBox.text);
    for (int tile = 0; tile < ProceduralEditState::TileCount; ++tile)
        state.setTile(static_cast<ProceduralEditState::Tile>(tile),
                      tileBoxes[static_cast<std::size_t>(tile)].selectedKey());
    for (std::size_t pair = 0; pair < pairBoxes.size(); ++pair) {
        const std::optional<int> low = leadingNumber(pairBoxes[pair][0].text);
        const std::optional<int> high = leadingNumber(pairBoxes[pair][1].text);
        // A box being typed into that holds no number yet ("", "-") changes nothing.
        if (low && high)
            state.setPair(static_cast<SettingsPair>(pair), *low, *high);
    }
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
    if (state.shapeRevision != previewedRevision) {
        previewedRevision = state.shapeRevision;
        resetLocalMap();
        LocalMapGenerator generator(previewSeed, 0);
        generator.generate(previewManager, state.settings, std::string(), std::string());
        ++previews;
    }
    if (!state.unsaved || (failedRevision == state.shapeRevision && failedName == state.settings.name))
        return;
    const ProceduralSaveOutcome outcome = state.save(kProceduralModsFolder, ModLoader::instance().currentMod);
    if (outcome.saved) {
        notice.clear();
        failedRevision = ~0u;
        return;
    }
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
    const float column = std::floor((view.x() + view.width * 0.5f) / tileSize);
    const float row = std::floor((view.y() + view.height * 0.5f) / tileSize);
    float step = 16.0f;
    if (steps > 0 && tileSize < 16.0f)
        step = 4.0f;
    if (steps < 0 && tileSize <= 16.0f)
        step = tileSize <= 4.0f ? 4.0f : tileSize - 4.0f;
    tileSize = std::clamp(tileSize + static_cast<float>(steps) * step, static_cast<float>(kMinTileSize),
                          static_cast<float>(kMaxTileSize));
    previewCamera.centerOn(glm::vec2(column * tileSize, row * tileSize));
    previewCamera.updateMatrix();
}

bool ProceduralMapMakerScreen::keyboardHeld() const
{
    if (nameBox.focused || biomeBox.focused)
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
    for (Kelvane::InputBox* box : boxes)
        box->setInputManager(&input);
    handleBoxesFocusedFirst(boxes, input, pointer);
    entityList->handleInput(input, pointer);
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
        const int steps =
            (input.isKeyPressed(Kelvane::WHEEL_UP) ? 1 : 0) - (input.isKeyPressed(Kelvane::WHEEL_DOWN) ? 1 : 0);
        if (steps != 0) {
            input.consumeKey(Kelvane::WHEEL_UP);
            input.consumeKey(Kelvane::WHEEL_DOWN);
            zoom(steps);
        }
    }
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
    drawInterface(uiRenderer);
    uiRenderer.end();
}

Kelvane::Rect ProceduralMapMakerScreen::leftPanelArea() const
{
    return Kelvane::Rect(0.0f, 0.0f, 2.0f * std::floor(kProceduralColumn * scale), window.y);
}

Kelvane::Rect ProceduralMapMakerScreen::menuTab(std::size_t index) const
{
    const float s = scale;
    const float height = std::floor(17.0f * s);
    float x = leftPanelArea().width + std::floor(3.0f * s);
    for (std::size_t i = 0; i < std::size(kProceduralTabs); ++i) {
        const Kelvane::TextLabel caption(kProceduralTabs[i].caption, Kelvane::WHITE, 1);
        const float width = std::max(std::floor(56.0f * s), std::ceil(ui->measureText(caption).x + 6.0f * s));
        if (i == index)
            return Kelvane::Rect(x, window.y - height, width, height);
        x += width + std::floor(1.0f * s);
    }
    return Kelvane::Rect();
}

Kelvane::Rect ProceduralMapMakerScreen::savedRow(int row) const
{
    const float s = scale;
    const float pitch = std::floor(9.0f * s);
    const float top = savedTop - std::floor(14.0f * s);
    return Kelvane::Rect(std::floor((kProceduralColumn + 4.0f) * s), top - static_cast<float>(row + 1) * pitch,
                         std::floor(113.0f * s), pitch - std::floor(s));
}

void ProceduralMapMakerScreen::drawInterface(Kelvane::Renderer& renderer)
{
    Kelvane::IMainGame* game = getOwner();
    if (!game)
        return;
    ui = &renderer;
    Kelvane::InputManager& input = game->input;
    const glm::vec2 pointer = interfacePointer(input);
    ui->drawTexture(leftPanelArea(), AssetRegistry::instance().getUiImage(kProceduralPanel), 0.0f, Kelvane::WHITE);
    drawMenuBar(input, pointer);
    drawForm(pointer);
    drawSavedSettings(input, pointer);
    drawReadouts(pointer);
    drawNotices(*ui, scale);
    ui = &uiRenderer;
}

void ProceduralMapMakerScreen::drawMenuBar(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const Kelvane::Texture& image = AssetRegistry::instance().getUiImage(kProceduralTabImage);
    const float line = static_cast<float>(ui->getFontHeight());
    for (std::size_t i = 0; i < std::size(kProceduralTabs); ++i) {
        const Kelvane::Rect rect = menuTab(i);
        const bool hovered = rect.contains(pointer);
        ui->drawTexture(rect, image, 40.0f, Kelvane::Color{200, 200, 200, hovered ? 255 : 180});
        Kelvane::TextLabel caption(kProceduralTabs[i].caption, Kelvane::Color{200, 200, 200, 255}, 1);
        ui->drawText(caption,
                     glm::floor(glm::vec2(rect.x() + rect.width / 2.0f, rect.y() + (rect.height - line) / 2.0f)),
                     40.1f);
        if (!hovered || !input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
            continue;
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        playProceduralClick();
        if (kProceduralTabs[i].screen == -2) {
            resetForm();
            // The tab empties the preview too; the key keeps it until the next change.
            resetLocalMap();
            previewedRevision = state.shapeRevision;
        } else if (kProceduralTabs[i].screen == -1) {
            leaveToMainMenu();
        } else {
            switchTo(kProceduralTabs[i].screen);
        }
        return;
    }
}

void ProceduralMapMakerScreen::drawForm(glm::vec2 pointer)
{
    const float s = scale;
    const float column = std::floor(kProceduralColumn * s);
    const float gap = std::floor(2.0f * s);
    const float top = window.y - std::floor(20.0f * s);
    // Two columns: the ground and its tiles with the spawns below them, then the hills with the saved
    // records below them.
    Kelvane::Rect area(0.0f, 0.0f, column, window.y);
    glm::vec2 pen(std::floor(4.0f * s), top);
    auto row = [&](Kelvane::InputBox& box, const std::string& label) {
        layoutInputRow(box, label, pen, *ui, kProceduralLabelWidth, 20.0f, area);
        pen.y -= gap;
    };
    row(nameBox, "Name:");
    row(biomeBox, "Biome:");
    for (int tile = 0; tile < ProceduralEditState::HillWall; ++tile)
        row(tileBoxes[static_cast<std::size_t>(tile)], kTileLabels[tile]);
    const float spawnTop = pen.y;
    area = Kelvane::Rect(column, 0.0f, column, window.y);
    pen = glm::vec2(column + std::floor(4.0f * s), top);
    for (int tile = ProceduralEditState::HillWall; tile < ProceduralEditState::TileCount; ++tile)
        row(tileBoxes[static_cast<std::size_t>(tile)], kTileLabels[tile]);
    for (std::size_t pair = 0; pair < pairBoxes.size(); ++pair) {
        layoutInputRowWithWidget(pairBoxes[pair][0], pairBoxes[pair][1], kPairLabels[pair], pen, *ui,
                                 kProceduralLabelWidth, 20.0f, area);
        if (state.pairRefused[pair]) {
            for (const Kelvane::IntegerInputBox& box : pairBoxes[pair])
                ui->drawTexture(box.bounds, AssetRegistry::instance().getUiImage(kProceduralBlank), 19.5f,
                                Kelvane::Color{kRefusedTint.r, kRefusedTint.g, kRefusedTint.b, 120});
        }
        pen.y -= gap;
    }
    savedTop = std::floor(pen.y - 6.0f * s);
    // The spawns fill the first column under its last row.
    glm::vec2 listAt(std::floor(5.0f * s), std::floor(spawnTop - 4.0f * s));
    entityList->bandHeight = std::max(std::floor(26.0f * s), std::floor(listAt.y - 2.0f * s - 6.0f * s));
    entityList->draw(*ui, listAt, 10.0f);
    (void)pointer;
}

void ProceduralMapMakerScreen::drawSavedSettings(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const float s = scale;
    const float line = static_cast<float>(ui->getFontHeight());
    const Kelvane::Rect header(std::floor((kProceduralColumn + 23.0f) * s), savedTop - std::floor(12.0f * s),
                               std::floor(70.0f * s), std::floor(12.0f * s));
    ui->drawTexture(header, AssetRegistry::instance().getUiImage(kProceduralTabImage), 5.0f, Kelvane::WHITE);
    Kelvane::TextLabel title("Saved Map Settings", editorTextColor, 1);
    ui->drawText(title, glm::floor(glm::vec2(header.x() + header.width / 2.0f, header.y() + (header.height - line) / 2.0f)),
                 5.1f);
    if (state.settings.biome < 1)
        return;
    const std::vector<ProceduralMapSettings>& records =
        WorldDatabase::instance().getBiomeMapSettings(state.settings.biome);
    const int count = static_cast<int>(records.size());
    const Kelvane::Rect listArea(savedRow(0).x(), savedRow(kShownRecords - 1).y(), savedRow(0).width,
                                 savedRow(0).y() + savedRow(0).height - savedRow(kShownRecords - 1).y());
    if (listArea.contains(pointer)) {
        const int steps =
            (input.isKeyPressed(Kelvane::WHEEL_DOWN) ? 1 : 0) - (input.isKeyPressed(Kelvane::WHEEL_UP) ? 1 : 0);
        if (steps != 0) {
            input.consumeKey(Kelvane::WHEEL_UP);
            input.consumeKey(Kelvane::WHEEL_DOWN);
        }
        listStart += steps;
    }
    listStart = std::clamp(listStart, 0, std::max(0, count - kShownRecords));
    int open = 0;
    for (int row = 0; row < kShownRecords && listStart + row < count; ++row) {
        const ProceduralMapSettings& record = records[static_cast<std::size_t>(listStart + row)];
        const Kelvane::Rect rect = savedRow(row);
        const bool hovered = rect.contains(pointer);
        const bool edited = record.id == state.editedIndex;
        ui->drawTexture(rect, AssetRegistry::instance().getUiImage(kProceduralBlank), 5.0f,
                        hovered  ? Kelvane::Color{95, 85, 60, 230}
                        : edited ? Kelvane::Color{60, 90, 60, 230}
                                 : Kelvane::Color{61, 55, 42, 200});
        Kelvane::TextLabel name(fmt::format("{} {}", record.id, record.name), editorTextColor, 0);
        name.parseMarkup = false;
        ui->drawText(name, glm::floor(glm::vec2(rect.x() + 2.0f * s, rect.y() + (rect.height - line) / 2.0f)), 5.1f,
                     0.0f, 0.0f, {-1.0f, -1.0f}, rect);
        if (!hovered)
            continue;
        // F5 opens the row under the pointer, as a click does.
        if (input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON) || input.isKeyPressed(SDLK_F5)) {
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            input.consumeKey(SDLK_F5);
            open = record.id;
        } else {
            Kelvane::TextLabel hint(MessageDatabase::instance().getMessage(kProceduralOpenText).text, editorTextColor, 0);
            ui->drawText(hint, glm::floor(glm::vec2(rect.x() + rect.width + 4.0f * s, rect.y())), 45.0f);
        }
    }
    if (open > 0) {
        playProceduralClick();
        openRecord(open);
    }
}

void ProceduralMapMakerScreen::drawReadouts(glm::vec2 pointer)
{
    const float s = scale;
    const Kelvane::Rect& view = previewCamera.view;
    const glm::vec2 world(view.x() + pointer.x / previewCamera.scale, view.y() + pointer.y / previewCamera.scale);
    const int x = static_cast<int>(std::floor(world.x / tileSize));
    const int y = static_cast<int>(std::floor(world.y / tileSize));
    Kelvane::TextLabel level(fmt::format("Current z-level: {}", zLevel), Kelvane::WHITE, 2);
    ui->drawText(level, {window.x - std::floor(3.0f * s), std::floor(13.0f * s)}, 40.0f);
    Kelvane::TextLabel tile(fmt::format("{},{}", x, y), Kelvane::WHITE, 2);
    ui->drawText(tile, {window.x - std::floor(3.0f * s), std::floor(3.0f * s)}, 40.0f);
    if (!notice.empty()) {
        Kelvane::TextLabel text(notice, kProceduralNoticeColour, 0);
        text.parseMarkup = false;
        text.wrapWidth = static_cast<int>(std::floor(113.0f * s));
        ui->drawText(text, {std::floor((kProceduralColumn + 4.0f) * s), std::floor(30.0f * s)}, 40.0f);
    }
    for (std::size_t pair = 0; pair < state.pairRefused.size(); ++pair) {
        if (!state.pairRefused[pair])
            continue;
        Kelvane::TextLabel text(
            Kelvane::safeFormat(MessageDatabase::instance().getMessage(ProceduralEditorText::BadPair).text,
                                std::string(kPairLabels[pair]).substr(0, std::string(kPairLabels[pair]).size() - 1)),
            kProceduralNoticeColour, 0);
        text.parseMarkup = false;
        ui->drawText(text, {leftPanelArea().width + std::floor(4.0f * s), std::floor(3.0f * s + 10.0f * s * static_cast<float>(pair))},
                     40.0f);
    }
}
