/*
 * Lays out, draws and handles a scrolling list of key bindings, with all its state kept in
 * `bindings.panel`. Drawing walks down from the panel's top, since y grows upward here, and
 * records each row's key box in `rowRects`; input then tests the pointer against the boxes of the
 * last draw. A rebinding spans several frames: a click stores the row's id in `rebindingAction`,
 * and a later key release fills that binding and sets the id back to 0. `build` has to run first,
 * because it makes the style box, the scroll and the button callbacks that the other two use.
 */
#include "ui/settings/ControlsPanel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/io/Json.h"
#include "Kelvane/io/UserFolders.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/settings/SettingsWidgets.h"

namespace {

constexpr int movementSection = 210;
constexpr int styleLabelText = 82;
constexpr int facingStyleText = 83;
constexpr int compassStyleText = 84;
constexpr int resetText = 229;
constexpr int saveText = 265;
constexpr int panelClickSound = 33;
constexpr int panelTextColorType = 1;
constexpr int waitingColorType = 17;
constexpr int panelButtonSheet = 31;
constexpr int sectionBarTile = 4;
constexpr int keyBoxImage = 102;
const Kelvane::Color styleBoxText(200, 200, 200, 255);
const Kelvane::Color idleKeyBox(255, 255, 255, 100);

// The title is a message id and also picks the layout: the section titled `movementSection` is the
// one that gets the style box above its rows.
struct Section
{
    int title;
    std::vector<GameplayKey> rows;
};

// The first section shows the movement keys of the chosen style: 1 walks the eight compass
// directions on the keypad, any other style steps relative to the facing and turns.
std::vector<Section> sectionsFor(int movementStyle)
{
    // Ids 7, 8 and 9 stand in both movement lists, so those rows stay when the style changes; the
    // others are swapped, for example 1 is shown only outside style 1 and 57 only in it.
    std::vector<GameplayKey> movement = {1, 2, 4, 3, 5, 6, 7, 8, 9, 69};
    if (movementStyle == 1)
        movement = {57, 56, 58, 55, 59, 61, 62, 60, 63, 7, 8, 9};
    return {{movementSection, std::move(movement)},
            {211, {10, 12, 13, 11, 67, 21, 15, 14, 64}},
            {212, {66, 17, 18, 19, 20, 35, 30, 31, 32, 36, 54, 37, 23, 22, 38, 39, 40, 70, 71, 72, 73, 74}},
            {213, {26}},
            {214, {65, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52}}};
}

// Rows of the other style keep the key boxes they had when last drawn; those must not react.
bool isShownRow(GameplayKey id, int movementStyle)
{
    for (const Section& section : sectionsFor(movementStyle))
        if (std::find(section.rows.begin(), section.rows.end(), id) != section.rows.end())
            return true;
    return false;
}

float uiScale()
{
    return GlobalSettings::instance().getUiScale();
}

// Interface-scale units to pixels.
float unit(float value)
{
    // Rounded down to whole pixels, so at a scale of 1.5 five units give 7 pixels, not 7.5. Sums
    // of units can therefore differ slightly from the unit of the sum.
    return std::floor(value * uiScale());
}

void playPanelClick()
{
    AssetRegistry::instance().playSoundAtVolume(panelClickSound,
                                                GlobalSettings::instance().getEffectsVolume(), 0);
}

Kelvane::TextLabel gameText(int id, int alignment)
{
    return Kelvane::TextLabel(MessageDatabase::instance().getMessage(id).text,
                              AssetRegistry::instance().getColor(panelTextColorType), alignment);
}

float top(const Kelvane::Rect& rect)
{
    return rect.y() + rect.height;
}

float right(const Kelvane::Rect& rect)
{
    return rect.x() + rect.width;
}

Kelvane::SelectBox makeStyleBox()
{
    const AssetRegistry& assets = AssetRegistry::instance();
    // The option ids are the values stored in `movementStyle`, which is why the box can select the
    // current setting by id and `chooseStyle` can store the chosen id unchanged.
    const Kelvane::OptionMap options{{0, MessageDatabase::instance().getMessage(facingStyleText).text},
                                     {1, MessageDatabase::instance().getMessage(compassStyleText).text}};
    Kelvane::SelectBox box(options, Kelvane::Rect(0.0f, 0.0f, unit(80), unit(10)),
                           assets.getUiImage(keyBoxImage), Kelvane::WHITE);
    box.filtering = false;
    box.listBackground = assets.getUiImage(1);
    Kelvane::Scroll listScroll(Kelvane::Rect(0.0f, 0.0f, unit(6), unit(33)), true);
    listScroll.setStyle(assets.getUiImage(110), assets.getUiImage(82), assets.getUiImage(83), uiScale(), 0.0f,
                        0.0f);
    box.setScroll(listScroll);
    box.selectById(GlobalSettings::instance().movementStyle);
    return box;
}

Kelvane::Button makeButton(int textId, std::function<void()> action)
{
    Kelvane::Button button(Kelvane::Rect(0.0f, 0.0f, unit(80), unit(15)), Kelvane::Rect(),
                           AssetRegistry::instance().getTileSheet(panelButtonSheet), 0, 1, 2, 4,
                           Kelvane::TileSheet(), -1);
    button.label = gameText(textId, 1);
    // The action is moved into the callback, so the button owns it after this function returns.
    // The click sound comes first, whatever the action then does.
    button.onClick = [action = std::move(action)] {
        playPanelClick();
        action();
    };
    return button;
}

// Just below the panel, at its right end.
void placeButtons(ControlsPanelState& state, const Kelvane::Rect& panel)
{
    const float width = unit(80);
    const float height = unit(15);
    // Both buttons are measured from the right edge: at scale 1 with that edge at 400, save starts
    // at 400 - 3 - 80 = 317 and reset at 317 - 3 - 80 = 234.
    const float saveLeft = right(panel) - unit(3) - width;
    state.saveButton.bounds = Kelvane::Rect(saveLeft, panel.y() - height, width, height);
    state.resetButton.bounds = Kelvane::Rect(saveLeft - unit(3) - width, panel.y() - height, width, height);
}

// The content length changes with the font and the style; what is shown stays where it was.
void setContentLength(Kelvane::Scroll& scroll, float length)
{
    if (length == scroll.range)
        return;
    // The stored offset counts from the far end of the range, so it must be worked out again when
    // the length changes. With 50 shown and a new length of 300 it becomes 250; with a new length
    // of 30 the shown part is cut to 30 and it becomes 0.
    const float shown = std::clamp(scroll.getOffset(), 0.0f, length);
    scroll.range = length;
    scroll.offset = length - shown;
    scroll.updateHandle();
}

// Draws one section at a time for a single pass of `draw`. It holds references to the bindings,
// renderer and panel, so it must not outlive them. `fontHeight` has to stay declared before
// `pitch`, which is computed from it, and both follow the font that is current when the painter is
// made.
class SectionPainter
{
  public:
    SectionPainter(KeyBindings& bindings, Kelvane::Renderer& renderer, const Kelvane::Rect& panel,
                   float depth)
        : bindings(bindings), state(bindings.panel), renderer(renderer), panel(panel), depth(depth),
          fontHeight(static_cast<float>(renderer.getFontHeight())), pitch(fontHeight + unit(2))
    {
    }

    // Returns the bottom of the section's last row, where the next section starts.
    float draw(const Section& section, float startY)
    {
        // The given y is the top of the free space; the bar's upper edge lies 2 units below it and
        // its lower edge 16 units below.
        const Kelvane::Rect bar(panel.x() + unit(10), startY - unit(2) - unit(14), panel.width - unit(20),
                                unit(14));
        renderer.drawTile(bar, AssetRegistry::instance().getTileSheet(panelButtonSheet), sectionBarTile,
                          depth + 0.1f, uiScale(), Kelvane::WHITE, panel);
        drawText(gameText(section.title, 1), {bar.x() + bar.width / 2.0f, centredTextY(bar)});
        float rowsTop = bar.y() - unit(10);
        if (section.title == movementSection) {
            drawStyleBox(bar);
            // The style box hangs 16 units below the bar and is built 10 units high, so the
            // movement rows start 26 units down, at its lower edge. Changing the box's height or
            // offset means changing this too.
            rowsTop = bar.y() - unit(26);
        }
        for (std::size_t i = 0; i < section.rows.size(); ++i)
            drawRow(section.rows[i], bar, rowsTop - pitch * static_cast<float>(i));
        return rowsTop - pitch * static_cast<float>(section.rows.size());
    }

  private:
    float centredTextY(const Kelvane::Rect& rect) const
    {
        return rect.y() + rect.height / 2.0f - fontHeight / 2.0f;
    }

    void drawText(Kelvane::TextLabel label, glm::vec2 at)
    {
        // Whole pixel positions for the text, drawn 0.1 in depth beyond the bars and boxes it
        // belongs to and clipped to the panel.
        renderer.drawText(label, {std::floor(at.x), std::floor(at.y)}, depth + 0.2f, 0.0f, 0.0f,
                          {-1.0f, -1.0f}, panel);
    }

    void drawStyleBox(const Kelvane::Rect& bar)
    {
        Kelvane::SelectBox& box = state.movementStyleBox;
        box.setPosition({right(bar) - box.bounds.width, bar.y() - unit(16) - box.bounds.height});
        drawText(gameText(styleLabelText, 0), {bar.x() + unit(3), centredTextY(box.bounds)});
        box.draw(renderer, depth + 0.1f, uiScale(), styleBoxText, panel);
    }

    void drawRow(GameplayKey id, const Kelvane::Rect& bar, float rowTop)
    {
        const Kelvane::Rect keyBox(right(bar) - unit(40), rowTop - pitch, unit(40), pitch);
        // Written again on each draw, so the click target follows the scrolling. A row scrolled
        // out of the panel still has its box here; `startRebinding` rules it out by testing the
        // panel's area as well.
        state.rowRects[id] = keyBox;
        const auto found = bindings.bindings.find(id);
        if (found == bindings.bindings.end())
            return;
        const AssetRegistry& assets = AssetRegistry::instance();
        const Kelvane::Color fill =
            state.rebindingAction == id ? assets.getColor(waitingColorType) : idleKeyBox;
        renderer.drawTexture(keyBox, assets.getUiImage(keyBoxImage), depth + 0.1f, fill,
                             Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), uiScale(), panel);
        const Kelvane::Color color = assets.getColor(panelTextColorType);
        drawText(Kelvane::TextLabel(found->second.label, color, 0),
                 {bar.x() + unit(3), centredTextY(keyBox)});
        // Key names come from the user's file: shown as they are, never as mark-up.
        Kelvane::TextLabel keyName(found->second.keyName, color, 1);
        keyName.parseMarkup = false;
        drawText(keyName, {keyBox.x() + keyBox.width / 2.0f, centredTextY(keyBox)});
    }

    KeyBindings& bindings;
    ControlsPanelState& state;
    Kelvane::Renderer& renderer;
    const Kelvane::Rect& panel;
    float depth;
    float fontHeight;
    float pitch;
};

// Runs on each input pass and acts on a key's release, not its press. With no row waiting it only
// empties the released name; with one waiting it leaves things alone until a name arrives. The new
// key is set in memory only: in this panel just the save button calls `bindings.save()`.
void finishRebinding(KeyBindings& bindings, Kelvane::InputManager& input)
{
    ControlsPanelState& state = bindings.panel;
    if (state.rebindingAction == 0) {
        // A later click must not pick up a key released long before it.
        input.releasedKeyName.clear();
        return;
    }
    if (input.releasedKeyName.empty())
        return;
    KeyBinding& binding = bindings.bindings[state.rebindingAction];
    binding.keyName = input.releasedKeyName;
    binding.keyCode = static_cast<std::uint32_t>(SDL_GetKeyFromName(binding.keyName.c_str()));
    // Shift is read at the moment the release is handled, so it has to be still held when the main
    // key comes up for the binding to include it.
    binding.shift = input.isKeyDown(SDLK_LSHIFT) || input.isKeyDown(SDLK_RSHIFT);
    input.consumeKey(binding.keyCode);
    state.rebindingAction = 0;
}

void pressButtons(ControlsPanelState& state, Kelvane::InputManager& input, glm::vec2 pointer)
{
    for (Kelvane::Button* button : {&state.resetButton, &state.saveButton}) {
        button->hovered = button->bounds.contains(pointer);
        if (button->hovered && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            // The click is used up before the callback runs, so the same press is not offered to
            // `startRebinding`, which comes next.
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            button->onClick();
        }
    }
}

void startRebinding(ControlsPanelState& state, Kelvane::InputManager& input, glm::vec2 pointer)
{
    // An open style list lies over the first rows; its click belongs to the list.
    if (state.movementStyleBox.focused || !state.area.contains(pointer) ||
        !input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return;
    const int style = GlobalSettings::instance().movementStyle;
    // Zero means no row, here as in `rebindingAction`, so no listed action may have the id 0. A
    // click on another row while one is waiting simply moves the wait to that row.
    GameplayKey chosen = 0;
    for (const auto& [id, rect] : state.rowRects)
        if (rect.contains(pointer) && isShownRow(id, style))
            chosen = id;
    if (chosen == 0)
        return;
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    state.rebindingAction = chosen;
    playPanelClick();
}

void chooseStyle(int style)
{
    // Delete in the open list clears the box; the style stays.
    if (style < 0)
        return;
    playPanelClick();
    GlobalSettings& settings = GlobalSettings::instance();
    settings.movementStyle = style;
    // The field takes effect at once, as the next draw picks its rows by it; the document entry is
    // set beside it before saving, so both hold the same style.
    settings.document["gameplay"]["movement_style"] = style;
    SettingsWidgets::save();
}

} // namespace

namespace ControlsPanel {

void build(KeyBindings& bindings, const Kelvane::Rect& panel)
{
    ControlsPanelState& state = bindings.panel;
    state.area = panel;
    state.rebindingAction = 0;
    // Boxes from an earlier build are dropped, so no row can be clicked until `draw` has recorded
    // new ones.
    state.rowRects.clear();
    state.movementStyleBox = makeStyleBox();
    state.scroll = Kelvane::Scroll(
        Kelvane::Rect(right(panel) - unit(5), panel.y() + unit(5), unit(5), panel.height - unit(16)), true);
    bindings.installDefaults();
    // Both callbacks keep a reference to `bindings`, which must stay at the same address for as
    // long as the buttons can be pressed.
    state.resetButton = makeButton(resetText, [&bindings] { bindings.resetToDefaults(); });
    state.saveButton = makeButton(saveText, [&bindings] { bindings.save(); });
    placeButtons(state, panel);
}

void draw(KeyBindings& bindings, Kelvane::Renderer& renderer, const Kelvane::Rect& panel, float depth)
{
    ControlsPanelState& state = bindings.panel;
    state.area = panel;
    const float offset = state.scroll.getOffset();
    SectionPainter painter(bindings, renderer, panel, depth);
    // A larger offset lifts the whole content, bringing lower rows into the panel. Each section
    // then starts where the one before it ended.
    float y = top(panel) - unit(12) + offset;
    for (const Section& section : sectionsFor(GlobalSettings::instance().movementStyle))
        y = painter.draw(section, y);

    const AssetRegistry& assets = AssetRegistry::instance();
    state.scroll.setStyle(assets.getUiImage(155), assets.getUiImage(156), assets.getUiImage(157), uiScale(),
                          0.0f, 0.0f);
    // Taking the offset off `y` gives the unscrolled bottom of the last row; what lies below the
    // panel's lower edge, plus 8 units of margin, is the scroll range. With the panel at 100, an
    // offset of 40 and `y` at -60, that is 200 plus the margin. Content that fits gives 0.
    setContentLength(state.scroll, std::max(0.0f, panel.y() - (y - offset) + unit(8)));
    state.scroll.draw(renderer, depth + 0.1f, uiScale(), Kelvane::WHITE, Kelvane::Rect());

    // Placed again on each draw, so the buttons follow the panel rectangle and the interface
    // scale.
    placeButtons(state, panel);
    state.resetButton.draw(renderer, depth + 0.2f, uiScale(), Kelvane::Rect());
    state.saveButton.draw(renderer, depth + 0.2f, uiScale(), Kelvane::Rect());
}

bool handleInput(KeyBindings& bindings, Kelvane::InputManager& input)
{
    ControlsPanelState& state = bindings.panel;
    state.input = &input;
    const glm::vec2 pointer = interfacePointer(input);
    state.scroll.wheelArea = state.area;
    state.scroll.handleInput(input, pointer, playPanelClick);
    // Must come before `startRebinding`: when no row is waiting it clears the last released key,
    // so a row clicked in this same pass starts its wait with an empty name.
    finishRebinding(bindings, input);
    pressButtons(state, input, pointer);
    startRebinding(state, input, pointer);
    state.movementStyleBox.setInputManager(&input);
    state.movementStyleBox.handleListInput(pointer, [](int id, Kelvane::OptionMap) { chooseStyle(id); });
    return false;
}

} // namespace ControlsPanel
