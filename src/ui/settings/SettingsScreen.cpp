/*
 * Lets the player see and change the values held by GlobalSettings in one panel of four tabs. The
 * constructor copies the current values into the select boxes and sliders and lays out the panel
 * from the resolution. After that input() passes the pointer to the widgets of the current tab,
 * and their handlers update the live value, the settings document or both. Checkboxes and tab
 * buttons work differently: they are hit-tested while being drawn, so drawUI changes state too.
 * Volume changes gather behind volumeDirty and reach the file when the drag ends.
 */
#include "ui/settings/SettingsScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Player.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"
#include "data/texts/MessageDatabase.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/PanelTitles.h"
#include "ui/settings/ControlsPanel.h"
#include "ui/settings/SettingsWidgets.h"

namespace {

using nlohmann::json;

// Player::state holds this number alongside the named PlayerState values; shown() and
// openOrCloseInPlay() compare against it.
constexpr int kSettingsState = 17;
constexpr GameplayKey kSettingsOptionsKey = 21;
constexpr int kSettingsOpenSound = 12;
constexpr int kSettingsColumnTitle = 189;
// Indexed by the Tab value, so the order must follow the enum and currentTab must stay within 0 to
// 3.
constexpr int kSettingsTabTitles[4] = {196, 197, 198, 199};
constexpr int kSettingsRestartNotice = 218;
constexpr int kSettingsPanelImage = 142;
constexpr int kSettingsWindowImage = 143;
constexpr int kSettingsCheckboxOff = 93;
constexpr int kSettingsCheckboxHover = 94;
constexpr int kSettingsCheckboxOn = 95;
constexpr int kSettingsSliderTrack = 91;
constexpr int kSettingsSliderFill = 92;
constexpr int kSettingsSliderKnob = 100;
constexpr int kSettingsSliderKnobHover = 101;
constexpr int kSettingsFrameSheet = 30;
constexpr int kSettingsTabSheet = 31;
constexpr int kSettingsLabelColorType = 1;

// The general tab's settingsSwitches by group and row; the boxes sit in the other rows.
struct SettingsSwitch
{
    // Group and row both count from 1. Groups run left to right and then down, and row 1 is the
    // upper one; checkboxIn turns the pair into a square.
    int group;
    int row;
    int label;
    // JSON pointer into the settings document. A toggle writes it even when a field holds the live
    // value.
    const char* pointer;
    bool GlobalSettings::*field; // null: only the document holds it
    // True when the field means the opposite of the checkbox. The document stores the checkbox's
    // meaning, not the field's.
    bool inverted;
    bool needsRestart;
};

// Groups 2 and 4 have no entries because placeBoxes fills them with the select boxes. A new entry
// needs a group and row of its own, since settingsSwitchAt returns the first match.
const SettingsSwitch settingsSwitches[] = {
    {1, 1, 200, "/viewport/fullscreen", nullptr, false, true},
    {1, 2, 201, "/viewport/borderless", nullptr, false, true},
    {3, 1, 296, "/graphics/move_fade", &GlobalSettings::moveFade, false, false},
    {3, 2, 206, "/gameplay/camera_shake", nullptr, false, false},
    {5, 1, 612, "/graphics/wind", &GlobalSettings::windDisabled, true, false},
    {5, 2, 613, "/graphics/3d", &GlobalSettings::graphics3d, false, false},
};

// A live field takes precedence over the document. For wind, windDisabled = false gives false !=
// true, so the switch is on. Without a field, a missing or non-boolean document entry counts as
// off instead of throwing.
bool settingsSwitchIsOn(const SettingsSwitch& entry)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    if (entry.field)
        return (settings.*entry.field) != entry.inverted;
    const json::json_pointer at(entry.pointer);
    return settings.document.contains(at) && settings.document.at(at).is_boolean() &&
           settings.document.at(at).get<bool>();
}

const SettingsSwitch* settingsSwitchAt(int group, int row)
{
    for (const SettingsSwitch& entry : settingsSwitches)
        if (entry.group == group && entry.row == row)
            return &entry;
    return nullptr;
}

// A missing or non-numeric entry reads as 0, and a fraction is cut off, 45.7 becoming 45. The
// result is not clamped, so it can lie outside 0-100.
int storedSettingsVolume(const char* key)
{
    const json& document = GlobalSettings::instance().document;
    const json::json_pointer at(std::string("/sound/") + key);
    if (document.contains(at) && document.at(at).is_number())
        return document.at(at).get<int>();
    return 0;
}

// The id is the side itself, so the current tile width can go straight to selectById and a chosen
// id straight to setTileDimensions.
Kelvane::OptionMap tileSizeOptions()
{
    Kelvane::OptionMap options;
    for (int size : {16, 24, 32, 48, 64, 80, 96})
        options[size] = fmt::format("{} x {}", size, size);
    return options;
}

// Ids are the speed times 100, because option ids are whole numbers: x1.5 is 150.
Kelvane::OptionMap settingsAnimationSpeedOptions()
{
    return {{100, "Default"}, {150, "x1.5"}, {200, "x2"}, {300, "x3"}, {400, "x4"}};
}

Kelvane::OptionMap settingsDisplayOptions()
{
    Kelvane::OptionMap options;
    // The max keeps one entry, "0", when the display count is zero, so the list is not empty.
    for (int display = 0; display < std::max(1, GlobalSettings::instance().displayCount); ++display)
        options[display] = std::to_string(display);
    return options;
}

Kelvane::OptionMap settingsResolutionOptions()
{
    Kelvane::OptionMap options;
    for (const auto& [id, size] : GlobalSettings::instance().resolutions)
        options[id] = fmt::format("{} x {}", size.x, size.y);
    return options;
}

Kelvane::Slider makeSettingsVolumeSlider(int value)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::Slider slider;
    slider.minimum = 0;
    slider.maximum = 100;
    // A value stored outside 0-100 shows as stored until the knob moves.
    slider.value = value;
    slider.knobWidth = 4.0f;
    slider.knobHeight = 7.0f;
    slider.trackWidth = 70.0f;
    slider.trackHeight = 5.0f;
    slider.fillThickness = 1;
    slider.padX = 3.0f;
    slider.padY = 2.0f;
    slider.trackTexture = assets.getUiImage(kSettingsSliderTrack);
    slider.fillTexture = assets.getUiImage(kSettingsSliderFill);
    slider.knobTexture = assets.getUiImage(kSettingsSliderKnob);
    slider.knobHoveredTexture = assets.getUiImage(kSettingsSliderKnobHover);
    return slider;
}

// A Rect's y is its lower edge and y grows upward. The layout code below therefore starts from
// this top and subtracts to move down the panel.
float settingsRectTop(const Kelvane::Rect& rect)
{
    return rect.y() + rect.height;
}

float settingsRectRight(const Kelvane::Rect& rect)
{
    return rect.x() + rect.width;
}

} // namespace

SettingsScreen::SettingsScreen(Manager& manager, bool fromMenu) : BaseScreen(manager), openedFromMenu(fromMenu)
{
    GlobalSettings& settings = GlobalSettings::instance();
    tileSizeBox = SettingsWidgets::makeBox(tileSizeOptions(), 40, 10, 27);
    animationSpeedBox = SettingsWidgets::makeBox(settingsAnimationSpeedOptions(), 40, 10, 27);
    displayBox = SettingsWidgets::makeBox(settingsDisplayOptions(), 30, 10, 33);
    resolutionBox = SettingsWidgets::makeBox(settingsResolutionOptions(), 60, 10, 33);
    tileSizeBox.selectById(settings.tileDimensions.x);
    animationSpeedBox.selectById(static_cast<int>(settings.animationSpeed * 100.0f));
    displayBox.selectById(settings.display);
    int resolutionId = -1;
    // The box works with ids while the setting holds a size, so the id is searched for. With no
    // match it stays -1 and the box is empty; if two entries have the same size, the later id
    // wins.
    for (const auto& [id, size] : settings.resolutions)
        if (size == settings.resolution)
            resolutionId = id;
    resolutionBox.selectById(resolutionId);

    masterSlider = makeSettingsVolumeSlider(storedSettingsVolume("master"));
    musicSlider = makeSettingsVolumeSlider(storedSettingsVolume("music"));
    effectsSlider = makeSettingsVolumeSlider(storedSettingsVolume("effects"));

    // The order matters from here on: the column is placed inside the panel, the content area
    // beside the column, and the controls panel inside the content area.
    panelRect = panelFor(settings.resolutionSize());
    const float width = panelRect.width;
    const float height = panelRect.height;
    // For a 1280 x 720 panel at (320, 180) the column lands at (358, 252), 384 wide and 612 high.
    tabColumn = Kelvane::Rect(std::floor(panelRect.x() + 0.03f * width), std::floor(panelRect.y() + 0.1f * height),
                              std::floor(0.3f * width), std::floor(0.85f * height));
    // With the same panel and a scale of 1, the content starts at 358 + 384 + 8 = 750 and is
    // floor(1280 - 384 - 76.8 - 8) = 811 wide. It ends at 1561, which leaves 39 on the right
    // against 38 on the left.
    contentArea = Kelvane::Rect(std::floor(settingsRectRight(tabColumn) + 8.0f * settings.getUiScale()), tabColumn.y(),
                                std::floor(width - std::floor(0.3f * width) - 0.06f * width -
                                           8.0f * settings.getUiScale()),
                                tabColumn.height);
    // The callback keeps a pointer to this screen, so the screen must stay at one address for as
    // long as its fonts panel can reset.
    fontsPanel.afterReset = [this] { tileSizeBox.selectById(GlobalSettings::instance().tileDimensions.x); };
    ControlsPanel::build(KeyBindings::instance(), contentArea);
}

// Two thirds of the window in each direction and centred, but at least 1200 wide, a minimum that
// applies to windows narrower than 1800. A 1920 x 1080 window gives 1280 x 720 at (320, 180).
Kelvane::Rect SettingsScreen::panelFor(glm::vec2 window)
{
    const float width = std::floor(std::max(2.0f * window.x / 3.0f, 1200.0f));
    const float height = std::floor(2.0f * window.y / 3.0f);
    return Kelvane::Rect(std::floor((window.x - width) / 2.0f), std::floor(window.y / 6.0f), width, height);
}

// The test is the player, not openedFromMenu: with no player entity, or one lacking the Player
// component, there is no state to consult and the panel counts as shown.
bool SettingsScreen::shown() const
{
    const int player = playerEntityId;
    if (player == 0 || !manager->entities.contains(player) || !manager->has<Player>(player))
        return true;
    return manager->getComponent<Player>(player).state == kSettingsState;
}

// Applies the options key and then reports whether the panel is open, so the frame that opens it
// also handles its input and the frame that closes it does not. Without a player there is nothing
// to toggle and the answer is true.
bool SettingsScreen::openOrCloseInPlay()
{
    const int player = playerEntityId;
    if (player == 0 || !manager->entities.contains(player) || !manager->has<Player>(player))
        return true;
    Player& state = manager->getComponent<Player>(player);
    // These returns come before the key is read, so a press can neither open the panel nor replace
    // the state while a death message, the cheat console or a world map with region index -1 is
    // up.
    if (state.state == PlayerState::DeathMessage || state.state == PlayerState::CheatConsole)
        return false;
    if (state.state == PlayerState::WorldMapView && RegionMap::instance().regionIndex == -1)
        return false;
    if (manager->inputManager && KeyBindings::instance().isPressed(kSettingsOptionsKey, *manager->inputManager)) {
        // Closing goes to Normal whatever the state was before opening, since the earlier state is
        // not kept.
        if (state.state == kSettingsState) {
            state.state = PlayerState::Normal;
        } else {
            state.state = kSettingsState;
            AssetRegistry::instance().playSoundAtVolume(kSettingsOpenSound, GlobalSettings::instance().getEffectsVolume(),
                                                        0);
        }
    }
    return state.state == kSettingsState;
}

void SettingsScreen::input()
{
    if (!openOrCloseInPlay() || !manager->inputManager)
        return;
    Kelvane::InputManager& input = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(input);
    switch (currentTab) {
    case General:
        // All four pairs have the same type, which lets one loop over a braced list serve every
        // box. A new box needs a handler with the same signature, taking just the id.
        for (auto [box, handler] :
             {std::pair{&resolutionBox, &SettingsScreen::onResolutionSelected},
              std::pair{&tileSizeBox, &SettingsScreen::onTileSizeSelected},
              std::pair{&animationSpeedBox, &SettingsScreen::onAnimationSpeedSelected},
              std::pair{&displayBox, &SettingsScreen::onDisplaySelected}}) {
            box->setInputManager(&input);
            // The handler is copied by an init-capture because a structured binding cannot be
            // captured by its plain name before C++20.
            box->handleListInput(pointer, [this, handler = handler](int id, const Kelvane::OptionMap&) {
                (this->*handler)(id);
            });
        }
        break;
    case Sound:
        for (auto [slider, key] : {std::pair{&masterSlider, "master"}, std::pair{&effectsSlider, "effects"},
                                   std::pair{&musicSlider, "music"}})
            slider->handleInput(
                input, pointer, [this, key = key](int value) { onVolumeChanged(key, value); },
                SettingsWidgets::playClick);
        // Runs after the three sliders have taken their input, so the frame that lets go of a knob
        // is also the one that saves.
        finishDrags();
        break;
    case Controls:
        ControlsPanel::handleInput(KeyBindings::instance(), input);
        break;
    case Fonts:
        fontsPanel.handleInput(input, pointer);
        break;
    default:
        break;
    }
}

// Only requestedSize and the document change. The resolution in use stays as it is, so the current
// layout still fits its window and the restart notice goes up instead. An id missing from the
// resolutions is ignored.
void SettingsScreen::onResolutionSelected(int id)
{
    GlobalSettings& settings = GlobalSettings::instance();
    const auto found = settings.resolutions.find(id);
    if (found == settings.resolutions.end())
        return;
    settings.requestedSize = found->second;
    json& size = settings.document["viewport"]["resolution"];
    size["w"] = found->second.x;
    size["h"] = found->second.y;
    SettingsWidgets::save();
    settings.restartRequired = true;
}

void SettingsScreen::onTileSizeSelected(int id)
{
    if (id < 0)
        return;
    // The options start at 16, so a smaller id that is not negative is no real choice and falls
    // back to 32.
    const int side = id < 16 ? 32 : id;
    SettingsWidgets::reportSave(GlobalSettings::instance().setTileDimensions({side, side}));
}

// Undoes the times-100 of the option ids: 150 becomes 1.5, both in the live value and in the
// document.
void SettingsScreen::onAnimationSpeedSelected(int id)
{
    if (id < 0)
        return;
    GlobalSettings& settings = GlobalSettings::instance();
    settings.animationSpeed = static_cast<float>(id) / 100.0f;
    settings.document["gameplay"]["animation_speed"] = static_cast<double>(id) / 100.0;
    SettingsWidgets::save();
}

void SettingsScreen::onDisplaySelected(int id)
{
    if (id < 0)
        return;
    GlobalSettings& settings = GlobalSettings::instance();
    settings.display = id;
    settings.document["viewport"]["display"] = id;
    SettingsWidgets::save();
    // Only a panel opened from the menu raises the restart notice here; in play the choice is
    // saved without one.
    if (openedFromMenu)
        settings.restartRequired = true;
}

// Turning wind off shows both writes: on becomes false, windDisabled becomes false != true, which
// is true, and /graphics/wind becomes false. A group and row without a switch change nothing.
void SettingsScreen::toggleSwitch(int group, int row)
{
    const SettingsSwitch* entry = settingsSwitchAt(group, row);
    if (!entry)
        return;
    GlobalSettings& settings = GlobalSettings::instance();
    const bool on = !settingsSwitchIsOn(*entry);
    if (entry->field)
        settings.*entry->field = on != entry->inverted;
    // Indexing by JSON pointer creates an absent entry, so a switch that was never stored can
    // still be written.
    settings.document[json::json_pointer(entry->pointer)] = on;
    SettingsWidgets::save();
    if (entry->needsRestart)
        settings.restartRequired = true;
}

// Called for each change during a drag, so it marks the document dirty instead of saving. Master
// and music changes are passed to the music at once, after the new value is in the document; an
// effects change needs no such step here. Negative values are stored as 0.
void SettingsScreen::onVolumeChanged(const char* key, int value)
{
    GlobalSettings& settings = GlobalSettings::instance();
    settings.document["sound"][key] = std::max(0, value);
    volumeDirty = true;
    if (std::string_view(key) != "effects")
        AssetRegistry::instance().setMusicVolume(settings.getMusicVolume());
}

// Waits until none of the three sliders is dragging. The flag is cleared before saving, so frames
// without a change do not touch the file.
void SettingsScreen::finishDrags()
{
    // A drag writes the document every frame; the file is written once, when the knob is let go.
    if (!volumeDirty || masterSlider.dragging || musicSlider.dragging || effectsSlider.dragging)
        return;
    volumeDirty = false;
    SettingsWidgets::save();
}

// Applies the tile size box's selection once more, even if it has not changed. An empty box holds
// an id below 16 and is skipped, because writing it would replace the custom size.
void SettingsScreen::close()
{
    // A custom tile size (say 40) shows an empty box; it stays as it is.
    const int side = tileSizeBox.selectedId;
    if (side >= 16)
        SettingsWidgets::reportSave(GlobalSettings::instance().setTileDimensions({side, side}));
    BaseScreen::close();
}

// Stacks the buttons downward from 6% below the column's top, 2 scaled units apart. With scale 1,
// line height 12 and a column from 252 to 864, each button is 22 high and the step is 24: the
// first has its lower edge at 864 - 36 - 24 = 804, the second at 780.
std::array<Kelvane::Rect, 4> SettingsScreen::tabButtons(float lineHeight) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float height = std::floor(lineHeight + 10.0f * s);
    const float width = std::floor(tabColumn.width - 12.0f * s);
    const float left = std::floor(tabColumn.x() + 6.0f * s);
    std::array<Kelvane::Rect, 4> buttons;
    for (int i = 0; i < 4; ++i)
        buttons[static_cast<std::size_t>(i)] =
            Kelvane::Rect(left,
                          settingsRectTop(tabColumn) - std::floor(0.06f * tabColumn.height) -
                              static_cast<float>(i + 1) * (2.0f * s + height),
                          width, height);
    return buttons;
}

// Two columns with equal frame heights: groups 1 and 2 on top, 3 and 4 below them, 5 alone at the
// lower left. The array starts at 0, so group n is element n - 1. Each row lies 56 scaled units
// under the one above, 46 for the frame and 10 for the gap.
std::array<Kelvane::Rect, 5> SettingsScreen::groupFrames() const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float width = std::floor((contentArea.width - 20.0f * s) / 2.0f);
    const float height = std::floor(46.0f * s);
    const float left = contentArea.x() + SettingsWidgets::unit(6);
    const float firstBottom = settingsRectTop(contentArea) - SettingsWidgets::unit(18) - height;
    const float secondBottom = std::floor(firstBottom - height - 10.0f * s);
    const float thirdBottom = std::floor(secondBottom - height - 10.0f * s);
    const float rightLeft = left + width + SettingsWidgets::unit(2);
    return {Kelvane::Rect(left, firstBottom, width, height), Kelvane::Rect(rightLeft, firstBottom, width, height),
            Kelvane::Rect(left, secondBottom, width, height), Kelvane::Rect(rightLeft, secondBottom, width, height),
            Kelvane::Rect(left, thirdBottom, width, height)};
}

// The group must be 1 to 5, as it indexes the frames without a check. Row 1 is the upper square;
// any other row gives the lower one, 17 scaled units further down.
Kelvane::Rect SettingsScreen::checkboxIn(int group, int row) const
{
    const Kelvane::Rect frame = groupFrames()[static_cast<std::size_t>(group - 1)];
    const float side = SettingsWidgets::unit(7);
    const float firstBottom = settingsRectTop(frame) - SettingsWidgets::unit(18);
    const float s = GlobalSettings::instance().getUiScale();
    return Kelvane::Rect(settingsRectRight(frame) - SettingsWidgets::unit(12), row == 1 ? firstBottom : std::floor(firstBottom - 17.0f * s),
                         side, side);
}

void SettingsScreen::drawUI(Kelvane::Renderer& renderer)
{
    if (!shown())
        return;
    const AssetRegistry& assets = AssetRegistry::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    // Without an input manager the pointer sits at (-1, -1), below the panel, so nothing counts as
    // hovered.
    const glm::vec2 pointer =
        manager->inputManager ? interfacePointer(*manager->inputManager) : glm::vec2(-1.0f, -1.0f);
    if (manager->inputManager)
        manager->inputManager->coverArea(panelRect);

    renderer.drawTexture(panelRect, assets.getUiImage(kSettingsPanelImage), 20.0f, Kelvane::WHITE);
    renderer.drawTexture(tabColumn, assets.getUiImage(kSettingsWindowImage), 20.2f, Kelvane::WHITE);
    renderer.drawTexture(contentArea, assets.getUiImage(kSettingsWindowImage), 20.2f, Kelvane::WHITE);
    drawPanelTitle(renderer, kSettingsColumnTitle, tabColumn);
    drawPanelTitle(renderer, kSettingsTabTitles[currentTab], contentArea);
    switch (currentTab) {
    case General:
        drawGeneralTab(renderer, pointer);
        break;
    case Sound: {
        const std::array<Kelvane::Rect, 3> rows = volumeRows();
        // Message 197 serves twice, as the title of the sound tab and as the label of the effects
        // row.
        drawVolumeRow(renderer, 208, rows[0], masterSlider);
        drawVolumeRow(renderer, 207, rows[1], musicSlider);
        drawVolumeRow(renderer, 197, rows[2], effectsSlider);
        break;
    }
    case Controls:
        ControlsPanel::draw(KeyBindings::instance(), renderer, contentArea, 20.3f);
        break;
    case Fonts:
        fontsPanel.draw(renderer, contentArea, 20.3f);
        break;
    default:
        break;
    }
    // Comes after the tab's content, so a click on another tab changes currentTab now and shows
    // the new content on the next frame.
    drawTabButtons(renderer, pointer);
    drawCloseButton(renderer, {settingsRectRight(panelRect) - 10.0f, settingsRectTop(panelRect) - 10.0f}, 20.6f);
    // The notice shows on every tab while the flag is set. The handlers here only raise it, so
    // choosing the old value again does not take it away.
    if (settings.restartRequired) {
        const Kelvane::TextLabel& notice = MessageDatabase::instance().getMessage(kSettingsRestartNotice);
        Kelvane::TextLabel label(notice.text, notice.color, 1);
        renderer.drawText(label,
                          {std::floor(panelRect.x() + panelRect.width / 2.0f), std::floor(panelRect.y() + 8.0f * s)},
                          20.4f);
    }
}

void SettingsScreen::drawTabButtons(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const std::array<Kelvane::Rect, 4> buttons = tabButtons(lineHeight);
    Kelvane::InputManager* input = manager->inputManager;
    for (int i = 0; i < 4; ++i) {
        const Kelvane::Rect& button = buttons[static_cast<std::size_t>(i)];
        const bool hovered = button.contains(pointer);
        // Tile 0 marks the current tab, 1 a hovered one and 2 the rest. The current tab is tested
        // first, so clicking it neither plays the sound nor uses up the press.
        int tile = 2;
        if (i == currentTab) {
            tile = 0;
        } else if (hovered) {
            tile = 1;
            if (input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                // Consumed so that the same press is not taken again by something handled later.
                input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                currentTab = i;
                SettingsWidgets::playClick();
            }
        }
        renderer.drawTile(button, assets.getTileSheet(kSettingsTabSheet), tile, 20.2f, s, Kelvane::WHITE);
        Kelvane::TextLabel label = SettingsWidgets::label(kSettingsTabTitles[i], 0);
        renderer.drawText(label,
                          {std::round(button.x() + 5.0f * s),
                           std::round(button.y() + button.height / 2.0f - std::floor(lineHeight / 2.0f))},
                          20.3f);
    }
}

// Lines the select boxes up with the checkbox rows to their left. Groups 1 and 2 share a lower
// edge, as do 3 and 4, so the label height worked out for a left group also fits its right
// neighbour. Each box is then centred on that text line.
void SettingsScreen::placeBoxes(float lineHeight)
{
    const std::array<Kelvane::Rect, 5> groups = groupFrames();
    const float s = GlobalSettings::instance().getUiScale();
    auto rowLabelY = [&](int group, int row) {
        const Kelvane::Rect box = checkboxIn(group, row);
        return std::round(box.y() + SettingsWidgets::unit(7) / 2.0f - lineHeight / 2.0f);
    };
    auto place = [&](Kelvane::SelectBox& box, const Kelvane::Rect& group, float labelY) {
        box.setPosition({settingsRectRight(group) - SettingsWidgets::unit(5) - box.bounds.width,
                         std::floor(labelY + lineHeight / 2.0f - SettingsWidgets::unit(10) / 2.0f)});
    };
    place(resolutionBox, groups[1], rowLabelY(1, 1));
    place(displayBox, groups[1], rowLabelY(1, 2));
    place(tileSizeBox, groups[3], rowLabelY(3, 1));
    // Measured from the tile size box, which must therefore be placed first; 17 scaled units is
    // also the distance between two checkbox rows.
    place(animationSpeedBox, groups[3], std::round(tileSizeBox.bounds.y() - 17.0f * s));
}

void SettingsScreen::drawGeneralTab(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const std::array<Kelvane::Rect, 5> groups = groupFrames();
    // Has to come before the box labels and the boxes are drawn, since boxLabel reads its height
    // from the bounds set here.
    placeBoxes(lineHeight);
    Kelvane::InputManager* input = manager->inputManager;
    // An open list lies over the rows below it: the click is the list's.
    const bool listOpen = resolutionBox.focused || displayBox.focused || tileSizeBox.focused ||
                          animationSpeedBox.focused;
    for (const SettingsSwitch& entry : settingsSwitches) {
        const Kelvane::Rect box = checkboxIn(entry.group, entry.row);
        const bool hovered = box.contains(pointer) && !listOpen;
        if (hovered && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
            toggleSwitch(entry.group, entry.row);
        // Read after the click was handled, so a toggled switch shows its new state in the same
        // frame. Being on takes precedence over being hovered.
        const int picture = settingsSwitchIsOn(entry) ? kSettingsCheckboxOn : (hovered ? kSettingsCheckboxHover : kSettingsCheckboxOff);
        renderer.drawTexture(box, assets.getUiImage(picture), 20.3f, Kelvane::WHITE);
        Kelvane::TextLabel label = SettingsWidgets::label(entry.label, 0);
        renderer.drawText(label,
                          {std::round(groups[static_cast<std::size_t>(entry.group - 1)].x() + 5.0f * s),
                           std::round(box.y() + SettingsWidgets::unit(7) / 2.0f - lineHeight / 2.0f)},
                          20.3f);
    }
    // Drawn after the checkboxes and labels but at the lower depth of 20.2, against their 20.3.
    for (const Kelvane::Rect& group : groups)
        renderer.drawTile(group, assets.getTileSheet(kSettingsFrameSheet), 1, 20.2f, s, Kelvane::WHITE);

    auto boxLabel = [&](int message, const Kelvane::Rect& group, const Kelvane::SelectBox& box) {
        Kelvane::TextLabel label = SettingsWidgets::label(message, 0);
        renderer.drawText(label,
                          {std::round(group.x() + 5.0f * s),
                           std::round(box.bounds.y() + box.bounds.height / 2.0f - lineHeight / 2.0f)},
                          20.3f);
    };
    boxLabel(204, groups[1], resolutionBox);
    boxLabel(313, groups[1], displayBox);
    boxLabel(319, groups[3], animationSpeedBox);
    boxLabel(205, groups[3], tileSizeBox);
    const Kelvane::Color text = SettingsWidgets::boxTextColor();
    // Drawn last to first down the tab, so an open list covers the rows beneath it.
    resolutionBox.draw(renderer, 20.4f, s, text, Kelvane::Rect());
    displayBox.draw(renderer, 20.4f, s, text, Kelvane::Rect());
    animationSpeedBox.draw(renderer, 20.4f, s, text, Kelvane::Rect());
    // The extra depth is for the open list, which drops over the animation speed box directly
    // below.
    tileSizeBox.draw(renderer, 20.5f, s, text, Kelvane::Rect());
}

// Three rows of equal size, stacked without gaps from 17 scaled units below the content's top. The
// order is fixed by drawUI: master, music, effects.
std::array<Kelvane::Rect, 3> SettingsScreen::volumeRows() const
{
    const float width = SettingsWidgets::unit(83);
    const float height = SettingsWidgets::unit(46);
    const float left = contentArea.x() + 6.0f * GlobalSettings::instance().getUiScale();
    const float top = std::floor(settingsRectTop(contentArea) - 17.0f * GlobalSettings::instance().getUiScale());
    return {Kelvane::Rect(left, top - height, width, height), Kelvane::Rect(left, top - 2 * height, width, height),
            Kelvane::Rect(left, top - 3 * height, width, height)};
}

void SettingsScreen::drawVolumeRow(Kelvane::Renderer& renderer, int messageId, const Kelvane::Rect& row,
                                   Kelvane::Slider& slider)
{
    const float s = GlobalSettings::instance().getUiScale();
    slider.draw(renderer, {std::floor(row.x() + 5.0f * s), std::floor(row.y() + 13.0f * s)}, 20.3f, s,
                Kelvane::Rect());
    renderer.drawTile(row, AssetRegistry::instance().getTileSheet(kSettingsFrameSheet), 0, 20.3f, s, Kelvane::WHITE);
    const float labelX = std::floor(row.x() + 7.0f * s);
    const float y = std::floor(row.y() + 27.0f * s);
    Kelvane::TextLabel label = SettingsWidgets::label(messageId, 0);
    renderer.drawText(label, {labelX, y}, 20.4f);
    // Shows the slider's own value, so a stored number outside 0-100 appears unchanged here too.
    Kelvane::TextLabel value(std::to_string(slider.value),
                             AssetRegistry::instance().getColor(kSettingsLabelColorType), 2);
    // At scale 1 and a row 83 wide, this is 73 - 7 = 66 past the label, or 73 from the row's left
    // edge.
    renderer.drawText(value, {labelX + std::floor(std::floor(row.width - 10.0f * s) - 7.0f * s), y}, 20.4f);
}
