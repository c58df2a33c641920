// The map editor's controls for the building map as a whole: the building type and its maps, the
// ghost and fill buttons above the name, the level buttons beside them, and the building cost with the
// map's two options at the right.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "editors/inputs/RowLayout.h"
#include "editors/map/MapMakerScreen.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// These are ids of separate kinds: images, tile sheets, tiles within a sheet, a sound and
// messages. A number has meaning only for the lookup it is passed to.
constexpr int kPanelBlank = 1;
constexpr int kPanelSlotFrame = 4;
constexpr int kPanelSlotBack = 5;
constexpr int kPanelHeaderImage = 119;
constexpr int kPanelPlusSheet = 2;
constexpr int kPanelPlusTile = 8;
constexpr int kPanelPlusHoverTile = 11;
constexpr int kPanelPlusPressedTile = 10;
constexpr int kPanelEditorIcons = 9;
constexpr int kPanelResourceTypes = 37;
constexpr int kPanelClickSound = 33;
constexpr int kFillText = 254;
constexpr int kShowAboveText = 255;
constexpr int kShowBelowText = 256;
constexpr int kOpenMapText = 257;
constexpr int kBuildingsText = 365;
constexpr Kelvane::Color kPanelNoticeColour{230, 190, 90, 255};

const std::string& panelMessage(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

void playPanelClick()
{
    // The volume is held within 0 to 128, so a setting of 150 plays at 128.
    AssetRegistry::instance().playSoundAtVolume(kPanelClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

float labelWidth(const Kelvane::Renderer& renderer, const std::string& text)
{
    Kelvane::TextLabel label(text, editorTextColor, 0);
    // Markup is off here as it is where these texts are drawn; otherwise the measured width could
    // differ from the drawn one.
    label.parseMarkup = false;
    return renderer.measureText(label).x;
}

// A text's left or right end at x, its line centred on the rectangle's height.
void drawCentredText(Kelvane::Renderer& renderer, const std::string& text, float x, const Kelvane::Rect& on,
                     int alignment, float depth, const Kelvane::Rect& clip = Kelvane::Rect())
{
    Kelvane::TextLabel label(text, editorTextColor, alignment);
    label.parseMarkup = false;
    const float line = static_cast<float>(renderer.getFontHeight());
    // The text's y is half a line below the rectangle's middle: for a bottom of 100, a height of
    // 20 and a line of 12 it is 104. Callers that pass alignment 1 give the centre as x.
    renderer.drawText(label, glm::floor(glm::vec2(x, on.y() + on.height * 0.5f - line * 0.5f)), depth, 0.0f, 0.0f,
                      {-1.0f, -1.0f}, clip);
}

} // namespace

// Computes every rectangle of the left panel from the window, the scale and the font. It is worked
// out anew on each call, so drawing and hit testing agree as long as those and the texts of the
// search and name boxes stay the same. Y grows upwards: the search box hangs from the top, the
// name box stands at the bottom, and the rest is fitted between them.
MapPanelLayout MapMakerScreen::panelLayout() const
{
    const float s = scale;
    const float H = window.y;
    const Kelvane::Renderer& renderer = *ui;
    const float line = static_cast<float>(renderer.getFontHeight());
    // Turns panel units into whole pixels: at scale 1.5, 7 units are 10.5 and become 10.
    auto f = [s](float units) { return std::floor(units * s); };
    MapPanelLayout layout;
    layout.labelLeft = f(10.0f);
    layout.rowPitch = std::floor(line + 2.0f * s);
    const float boxHeight = std::max(f(10.0f), std::floor(line + 4.0f * s));
    // The boxes start after the longest of their captions when that passes their usual place.
    const float captions = std::max(labelWidth(renderer, "Entity:"), labelWidth(renderer, "Name:"));
    // At scale 2 the usual place is 70. With captions 60 wide, the boxes start at 20 + 60 + 4 = 84
    // instead.
    const float boxLeft = std::max(f(35.0f), std::ceil(layout.labelLeft + captions + 2.0f * s));
    // The text boxes take the height of their text: the search box grows down from its top, the name
    // box up from its bottom, and what lies beside them follows.
    const float searchWidth = f(110.0f) - boxLeft;
    const float searchHeight = searchBox.fittedHeight(renderer, searchWidth, s);
    // The top edge stays 8 units below the window's top, so a taller text lowers the bottom edge
    // and, through it, the palette.
    layout.searchBox = Kelvane::Rect(boxLeft, std::floor(H - 8.0f * s - searchHeight), searchWidth, searchHeight);
    const float nameWidth = f(115.0f) - boxLeft;
    layout.nameBox = Kelvane::Rect(boxLeft, f(7.0f), nameWidth, nameBox.fittedHeight(renderer, nameWidth, s));

    const float button = f(10.0f);
    // The button row sits on top of the name box, so a name that wraps to more lines pushes the
    // buttons and the lower limit of the map list upwards.
    const float buttonsBottom = layout.nameBox.y() + layout.nameBox.height + f(3.0f);
    layout.levelBelowButton = Kelvane::Rect(f(10.0f), buttonsBottom, button, button);
    layout.levelAboveButton = Kelvane::Rect(f(24.0f), buttonsBottom, button, button);
    layout.fillButton = Kelvane::Rect(f(38.0f), buttonsBottom, button, button);
    layout.levelDownButton = Kelvane::Rect(f(56.0f), buttonsBottom, button, button);
    layout.levelUpButton = Kelvane::Rect(f(105.0f), buttonsBottom, button, button);
    const float textLeft = layout.levelDownButton.x() + button + f(2.0f);
    // The level text takes what lies between the two level buttons, with a gap of 2 units on
    // either side.
    layout.levelText = Kelvane::Rect(textLeft, buttonsBottom, layout.levelUpButton.x() - f(2.0f) - textLeft, button);

    // The map list stands clear of the buttons' frames; the palette gives up height when the window is
    // too short for its whole 140 units.
    const float lowest = buttonsBottom + button + s + f(3.0f);
    const float paletteTop = layout.searchBox.y() - f(7.0f);
    // The height that has to remain under the palette: the space holding the header, the type row,
    // a gap and the 92 units of the map list. It must match the offsets used for those rectangles
    // below.
    const float belowPalette = f(24.0f) + boxHeight + f(2.0f) + f(92.0f);
    // At scale 1 with the palette's top at 300, lowest at 60 and 134 needed below, 106 remain and
    // become its height. More than 140 is cut to 140, and a negative rest becomes 0.
    const float paletteHeight = std::clamp(paletteTop - lowest - belowPalette, 0.0f, f(140.0f));
    const float paletteBottom = paletteTop - paletteHeight;
    layout.palette = Kelvane::Rect(f(9.0f), paletteBottom, f(116.0f) - f(9.0f), paletteHeight);
    layout.header = Kelvane::Rect(f(24.0f), paletteBottom - f(18.0f), f(70.0f), f(16.0f));

    const float typeLeft = std::max(f(28.0f), std::ceil(layout.labelLeft + labelWidth(renderer, "Type:") + 2.0f * s));
    const float plus = f(8.0f);
    // The selector is narrowed when a long caption moves it right, so that the plus button still
    // ends by 119 units. At scale 1 a left edge of 28 gives the usual 75, one of 40 gives 69.
    const float typeWidth = std::min(f(75.0f), f(119.0f) - plus - f(2.0f) - typeLeft);
    layout.typeSelector = Kelvane::Rect(typeLeft, paletteBottom - f(24.0f) - boxHeight, typeWidth, boxHeight);
    // The plus button follows the selector's right end and is centred on its height.
    layout.newMapButton = Kelvane::Rect(typeLeft + typeWidth + f(2.0f),
                                        std::floor(layout.typeSelector.y() + (boxHeight - plus) * 0.5f), plus, plus);
    layout.mapList = Kelvane::Rect(f(9.0f), layout.typeSelector.y() - f(2.0f) - f(92.0f), f(116.0f) - f(9.0f), f(92.0f));
    return layout;
}

std::string MapMakerScreen::chosenType() const
{
    return typeSelector.selectedKey();
}

// Rebuilds the list of maps for the chosen type. listedType records which type the list was made
// for, and an empty type leaves the list empty.
void MapMakerScreen::refreshTypeMaps()
{
    listedType = chosenType();
    typeMaps.clear();
    if (!listedType.empty())
        typeMaps = BuildingRegistry::instance().findBuildingMapsOfType(listedType);
    // Back at the first row: the list is bottom-anchored.
    mapListScroll.range = 0.0f;
    mapListScroll.offset = 0.0f;
}

// Draws a framed button and handles its click in the same call, returning true for the press that
// hits it. A negative tile leaves the square empty for the caller's own caption, and a negative
// tooltip shows none.
bool MapMakerScreen::drawIconButton(const Kelvane::Rect& square, int tile, int tooltip, Kelvane::InputManager& input,
                                    glm::vec2 pointer)
{
    const bool hovered = square.contains(pointer);
    const Kelvane::Color colour{255, 255, 255, static_cast<std::uint8_t>(hovered ? 255 : 200)};
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = scale;
    ui->drawTexture(square, assets.getUiImage(kPanelSlotBack), 0.1f, colour);
    // The frame is one unit larger than the square on every side, which is why panelLayout adds
    // one scale unit above the buttons when it computes the lowest place for the map list.
    ui->drawTexture(Kelvane::Rect(square.x() - s, square.y() - s, square.width + 2.0f * s, square.height + 2.0f * s),
                    assets.getUiImage(kPanelSlotFrame), 0.2f, colour);
    if (tile >= 0)
        ui->drawTile(square, assets.getTileSheet(kPanelEditorIcons), tile, 0.2f, 1.0f, colour);
    if (!hovered)
        return false;
    if (tooltip >= 0)
        drawMessageTooltip(*ui, square, tooltip);
    if (!input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return false;
    // The press is consumed so that controls handled later in the frame, and the map beneath, do
    // not react to it as well.
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    playPanelClick();
    return true;
}

void MapMakerScreen::drawLevelBelowButton(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // The button only flips the flag.
    if (drawIconButton(panelLayout().levelBelowButton, 0, kShowBelowText, input, pointer))
        showLevelBelow = !showLevelBelow;
}

void MapMakerScreen::drawLevelAboveButton(Kelvane::InputManager& input, glm::vec2 pointer)
{
    if (drawIconButton(panelLayout().levelAboveButton, 1, kShowAboveText, input, pointer))
        showLevelAbove = !showLevelAbove;
}

void MapMakerScreen::drawFillButton(Kelvane::InputManager& input, glm::vec2 pointer)
{
    if (!drawIconButton(panelLayout().fillButton, 2, kFillText, input, pointer))
        return;
    // The brush is an index into the search results, so it is checked against their current size:
    // there may be no brush, or the list may have become shorter.
    if (brush < 0 || brush >= static_cast<int>(searchResults.size()))
        return;
    const nlohmann::json& entry = searchResults[static_cast<std::size_t>(brush)];
    // The tests run from left to right, each guarding the next: the entry must be an object, have
    // an id, and that id must be a string before it is read. The map is saved only when fillLevel
    // reports true.
    if (entry.is_object() && entry.contains("id") && entry["id"].is_string() &&
        state->fillLevel(entry["id"].get<std::string>()))
        saveBuildingMap();
}

void MapMakerScreen::drawLevelButtons(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const MapPanelLayout layout = panelLayout();
    const float line = static_cast<float>(ui->getFontHeight());
    // The level buttons have no icon tile, so their signs are drawn here at depth 0.3, above the
    // frame at 0.2.
    auto caption = [&](const Kelvane::Rect& square, const char* text) {
        Kelvane::TextLabel label(text, editorTextColor, 1);
        label.parseMarkup = false;
        ui->drawText(label, glm::floor(glm::vec2(square.center().x, square.center().y - line * 0.5f)), 0.3f);
    };
    if (drawIconButton(layout.levelDownButton, -1, -1, input, pointer))
        changeLevel(-1);
    caption(layout.levelDownButton, "-");
    if (drawIconButton(layout.levelUpButton, -1, -1, input, pointer))
        changeLevel(1);
    caption(layout.levelUpButton, "+");
    // Drawn after both buttons have been handled, so the number is read after any level change of
    // this frame. The text is clipped to its own rectangle.
    drawCentredText(*ui, fmt::format("Level {}", state->level), layout.levelText.center().x, layout.levelText, 1, 10.0f,
                    layout.levelText);
}

// Draws the type row and the list of maps and acts on their clicks. Both ways of opening a map
// save the current one first, so the order of those two calls matters.
void MapMakerScreen::drawTypePanel(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const MapPanelLayout layout = panelLayout();
    const float s = scale;
    AssetRegistry& assets = AssetRegistry::instance();

    ui->drawTexture(layout.header, assets.getUiImage(kPanelHeaderImage), 10.0f, Kelvane::WHITE);
    drawCentredText(*ui, panelMessage(kBuildingsText), layout.header.center().x, layout.header, 1, 10.1f);

    drawCentredText(*ui, "Type:", layout.labelLeft, layout.typeSelector, 0, 10.0f);
    typeSelector.setPosition({layout.typeSelector.x(), layout.typeSelector.y()});
    // Above the panel's other parts, so its open list covers the map list.
    typeSelector.draw(*ui, 20.0f, s, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));

    if (!chosenType().empty()) {
        const Kelvane::Rect& plus = layout.newMapButton;
        const bool hovered = plus.contains(pointer);
        // The press is read before it is consumed, because the pressed tile is chosen from it and
        // drawn first.
        const bool clicked = hovered && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
        const int tile = clicked ? kPanelPlusPressedTile : hovered ? kPanelPlusHoverTile : kPanelPlusTile;
        ui->drawTile(plus, assets.getTileSheet(kPanelPlusSheet), tile, 9.0f, 1.0f, Kelvane::WHITE);
        if (clicked) {
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            saveBuildingMap();
            // The plus button passes an empty id, where a row of the list passes the id of its
            // map.
            openBuildingMap(std::string());
            playPanelClick();
        }
    }

    const float pitch = layout.rowPitch;
    // Only whole rows count, but at least one: a height of 92 with a pitch of 14 gives 6.
    const int shown = std::max(1, static_cast<int>(layout.mapList.height / pitch));
    const Kelvane::Rect track(layout.mapList.x(), layout.mapList.y(), std::floor(6.0f * s), layout.mapList.height);
    const int first = placeListScroll(mapListScroll, track, static_cast<int>(typeMaps.size()), shown, pitch);
    // The rows are clipped to the right of the scroll track, which takes the left 6 units of the
    // list.
    const float clipLeft = std::floor(track.x() + track.width);
    const Kelvane::Rect clip(clipLeft, layout.mapList.y(), layout.mapList.x() + layout.mapList.width - clipLeft,
                             layout.mapList.height);
    const float top = layout.mapList.y() + layout.mapList.height;
    const BuildingRegistry& registry = BuildingRegistry::instance();
    for (int k = 0; k < shown && first + k < static_cast<int>(typeMaps.size()); ++k) {
        const std::size_t index = static_cast<std::size_t>(first + k);
        // A copy rather than a reference into typeMaps, so the id stays valid even if the list is
        // rebuilt while the map is being opened.
        const std::string id = typeMaps[index];
        // Rows are laid from the top down: row k has its bottom edge k + 1 pitches below the
        // list's top.
        const Kelvane::Rect row(std::floor(16.0f * s), top - static_cast<float>(k + 1) * pitch,
                                std::floor(100.0f * s), pitch);
        // The open map's row is highlighted. The stripes follow the index in the whole list, not
        // the place on screen, so a row keeps its shade while scrolling.
        if (id == mapId)
            ui->drawTexture(row, assets.getUiImage(kPanelBlank), 0.5f, Kelvane::Color{45, 45, 45, 255});
        else if (index % 2 == 0)
            ui->drawTexture(row, assets.getUiImage(kPanelBlank), 0.5f, Kelvane::Color{15, 15, 15, 255});
        // A map that the registry does not have, or that has no name, is listed by its id.
        const std::string name = registry.hasBuildingMap(id) && !registry.getBuildingMap(id).name.empty()
                                     ? registry.getBuildingMap(id).name
                                     : id;
        const Kelvane::Rect open(std::floor(107.0f * s), std::floor(row.y() + (pitch - 8.0f * s) * 0.5f),
                                 std::floor(8.0f * s), std::floor(8.0f * s));
        drawCentredText(*ui, name, std::floor(18.0f * s), row, 0, 10.0f,
                        Kelvane::Rect(row.x(), row.y(), open.x() - s - row.x(), row.height));
        // A pointer outside the clipped list is replaced by (-1, -1), so an icon cannot be hit
        // beyond the visible area.
        if (drawOpenIcon(open, input, clip.contains(pointer) ? pointer : glm::vec2(-1.0f), kOpenMapText)) {
            saveBuildingMap();
            openBuildingMap(id);
            // Leaves at once, since the list and its indexes may no longer fit after another map
            // has been opened.
            return;
        }
    }
}

// The cost comes from two tables, entities and resource types, which are shown as one continuous
// list.
std::size_t MapMakerScreen::costRowCount() const
{
    return state->map.costByEntity.size() + state->map.costByResourceType.size();
}

std::size_t MapMakerScreen::shownCostRows() const
{
    const float s = scale;
    const float h = std::floor(18.0f * s);
    // Two thirds of the window's height, from which the rows go down. The same t, the row height
    // of 18 units and the left edge are computed again in the functions below and have to stay
    // equal there.
    const float t = std::floor(window.y / 3.0f) * 2.0f;
    // Room above the selected tile's place at the bottom, and for the two option boxes under the rows.
    const float floorLine = std::floor(3.0f * s) + static_cast<float>(ui->getFontHeight()) + std::floor(2.0f * s);
    // With scale 2, a window height of 1080 and a font height of 20, this is 720 - 36 - 36 - 11 -
    // 30 = 607. Rows of 36 then fit 16 times.
    const float room = t - std::floor(18.0f * s) - h - std::ceil(0.5f * (h - 7.0f * s)) - floorLine;
    // A negative room is caught before the cast, because converting a negative float to an
    // unsigned type is undefined.
    const std::size_t fit = room > 0.0f ? static_cast<std::size_t>(room / h) : 0;
    return std::min(costRowCount(), fit);
}

// Places an option box under the last shown cost row, so the boxes move as rows are added. Without
// an open map, or for an index past the boxes, the rectangle is empty.
Kelvane::Rect MapMakerScreen::optionBoxArea(std::size_t index) const
{
    if (mapId.empty() || index >= optionBoxes.size())
        return Kelvane::Rect();
    const float s = scale;
    const float h = std::floor(18.0f * s);
    const float t = std::floor(window.y / 3.0f) * 2.0f;
    const float x0 = window.x - std::floor(100.0f * s);
    // At scale 2 with t at 720 and three rows, the first box is at 720 - 36 - 108 = 576 and the
    // second at 540, one row height lower.
    const float bottom =
        std::floor(t - 18.0f * s - static_cast<float>(shownCostRows()) * h) - static_cast<float>(index) * h;
    return Kelvane::Rect(x0, bottom, std::floor(7.0f * s), std::floor(7.0f * s));
}

// Encloses the cost rows and the option boxes in one rectangle that reaches the window's right
// edge. It is empty when there is neither a row nor an open map.
Kelvane::Rect MapMakerScreen::costPanelArea() const
{
    const std::size_t rows = shownCostRows();
    if (rows == 0 && mapId.empty())
        return Kelvane::Rect();
    const float s = scale;
    const float h = std::floor(18.0f * s);
    const float t = std::floor(window.y / 3.0f) * 2.0f;
    const float x0 = window.x - std::floor(100.0f * s);
    // Row 0 has its bottom at t - 13 units, as in drawBuildingCost, so its top is one row height
    // above that. Without rows the area starts at t.
    const float top = rows > 0 ? std::floor(t - 13.0f * s) + h : t;
    float bottom = std::floor(t - 13.0f * s - static_cast<float>(rows - 1) * h);
    // The second box's text is centred on it.
    if (!mapId.empty())
        bottom = optionBoxArea(1).y() - std::ceil(0.5f * (h - std::floor(7.0f * s)));
    else if (rows == 0)
        bottom = top;
    return Kelvane::Rect(x0, bottom, window.x - x0, top - bottom);
}

// Lets the option boxes edit two flags of the map. The map holds the real values: each box is set
// from its flag, given the input, and compared with the flag to see whether it was clicked.
void MapMakerScreen::handleOptionBoxes(Kelvane::InputManager& input, glm::vec2 pointer)
{
    if (mapId.empty())
        return;
    // The order has to match the texts in drawBuildingCost, and there must be no more option boxes
    // than entries here.
    bool* flags[2] = {&state->map.outsideArea, &state->map.atMapEdge};
    for (std::size_t i = 0; i < optionBoxes.size(); ++i) {
        Kelvane::Checkbox& box = optionBoxes[i];
        box.setPosition(optionBoxArea(i).corners[2]);
        box.checked = *flags[i];
        box.inputManager = &input;
        box.handleInput(pointer);
        if (box.checked != *flags[i]) {
            *flags[i] = box.checked;
            // Marked only when a flag really differs, so moving the pointer over a box does not
            // make the map count as changed.
            state->changed = true;
        }
    }
}

// Draws the cost list, entities first and then resource types, followed by the option boxes. It
// handles no input, which is the work of handleOptionBoxes; both take the boxes' places from
// optionBoxArea.
void MapMakerScreen::drawBuildingCost()
{
    const float s = scale;
    const float h = std::floor(18.0f * s);
    const float t = std::floor(window.y / 3.0f) * 2.0f;
    const float x0 = window.x - std::floor(100.0f * s);
    const float line = static_cast<float>(ui->getFontHeight());
    const float inset = std::floor(h * 0.5f - line * 0.5f);
    const float icon = std::floor(16.0f * s);
    const std::size_t shown = shownCostRows();
    const std::size_t total = costRowCount();
    AssetRegistry& assets = AssetRegistry::instance();
    const EntityDatabase& entities = EntityDatabase::instance();
    const MessageDatabase& messages = MessageDatabase::instance();

    std::size_t i = 0;
    // Draws the row at index i and moves i on, so the callers never set it. The picture is passed
    // as a function because entities and resource types draw their icons differently.
    auto drawRow = [&](const std::string& text, int amount, auto&& picture) {
        const float b = std::floor(t - 13.0f * s - static_cast<float>(i) * h);
        const Kelvane::Rect row(x0, b, std::floor(100.0f * s), h);
        ui->drawTexture(row, assets.getUiImage(kPanelBlank), 4.5f,
                        i % 2 == 1 ? Kelvane::Color{10, 10, 10, 255} : Kelvane::Color{20, 20, 20, 255});
        picture(Kelvane::Rect(x0, std::floor(b + s), icon, icon));
        const float amountRight = std::floor(x0 + 100.0f * s - 5.0f * s);
        const std::string count = fmt::format("{}x", amount);
        Kelvane::TextLabel label(text, editorTextColor, 0);
        label.parseMarkup = false;
        const float textLeft = x0 + std::floor(17.0f * s);
        // The name is clipped where the amount begins, less one unit, so a long name cannot run
        // into the number. The width below is kept from going negative when the amount alone fills
        // the row.
        const float textRight = amountRight - labelWidth(*ui, count) - s;
        ui->drawText(label, glm::vec2(textLeft, b + inset), 5.0f, 0.0f, 0.0f, {-1.0f, -1.0f},
                     Kelvane::Rect(textLeft, b, std::max(0.0f, textRight - textLeft), h));
        Kelvane::TextLabel number(count, editorTextColor, 2);
        number.parseMarkup = false;
        ui->drawText(number, glm::vec2(amountRight, b + inset), 5.0f);
        ++i;
    };
    // The last row that fits tells how many more there are.
    auto full = [&] { return i + 1 == shown && total > shown; };
    for (const auto& [id, amount] : state->map.costByEntity) {
        if (i >= shown)
            break;
        // With 10 costs and 6 rows, five costs are drawn and the sixth row reports 10 - 5 = 5
        // more.
        if (full()) {
            drawRow(Kelvane::safeFormat(panelMessage(MapEditorText::MoreCostRows), total - i), 0,
                    [](const Kelvane::Rect&) {});
            break;
        }
        const nlohmann::json& definition = entities.getDefinitionJson(id);
        // The definition may lack a name or have one that is not a string; the row then shows the
        // id with nothing after it.
        const std::string name = definition.is_object() && definition.contains("name") && definition["name"].is_string()
                                     ? definition["name"].get<std::string>()
                                     : std::string();
        drawRow(fmt::format("{}. {}", id, name), amount, [&](const Kelvane::Rect& square) {
            drawItemImage(definition, *ui, square, 5.0f, Kelvane::WHITE);
        });
    }
    // Continues with the same i, so the limit and the stripes run on from the entities. If those
    // already filled the rows or drew the remainder row, i equals shown and nothing more is drawn.
    for (const auto& [resourceType, amount] : state->map.costByResourceType) {
        // A plain int for the lambda below to capture, since C++17 does not let a lambda capture a
        // structured binding.
        const int type = resourceType;
        if (i >= shown)
            break;
        if (full()) {
            drawRow(Kelvane::safeFormat(panelMessage(MapEditorText::MoreCostRows), total - i), 0,
                    [](const Kelvane::Rect&) {});
            break;
        }
        drawRow(messages.getResourceType(type), amount, [&](const Kelvane::Rect& square) {
            ui->drawTile(square, assets.getTileSheet(kPanelResourceTypes), type, 5.0f, 1.0f, Kelvane::WHITE);
        });
    }

    if (mapId.empty())
        return;
    const int texts[2] = {MapEditorText::OutsideArea, MapEditorText::AtMapEdge};
    for (std::size_t k = 0; k < optionBoxes.size(); ++k) {
        Kelvane::Checkbox& box = optionBoxes[k];
        const Kelvane::Rect area = optionBoxArea(k);
        // Positioned here as well as in handleOptionBoxes, because the number of shown rows may
        // have changed between the two calls.
        box.setPosition(area.corners[2]);
        box.draw(*ui, 5.0f, s, Kelvane::WHITE, Kelvane::Rect());
        const float textLeft = area.x() + area.width + std::floor(2.0f * s);
        // The message's own style.
        Kelvane::TextLabel label = messages.getMessage(texts[k]);
        // The label is a local copy, so changing its alignment and wrapping does not affect the
        // message in the database.
        label.alignment = 0;
        label.wrapWidth = 0;
        ui->drawText(label, glm::floor(glm::vec2(textLeft, area.y() + area.height * 0.5f - line * 0.5f)), 5.0f, 0.0f,
                     0.0f, {-1.0f, -1.0f}, Kelvane::Rect(textLeft, area.y() - h, window.x - textLeft, 2.0f * h));
    }
}

// Sizes the notice to its wrapped text. The bottom edge is fixed 4 units above the window's, so a
// longer notice grows upwards. Without a notice the rectangle is empty.
Kelvane::Rect MapMakerScreen::noticeArea() const
{
    if (notice.empty())
        return Kelvane::Rect();
    const float s = scale;
    const float left = std::floor(125.0f * s);
    // At most 200 units, and never past the middle of the window. At scale 2 in a window 1280
    // wide, the left edge is 250 and the width min(400, 390) = 390.
    const float width = std::min(std::floor(200.0f * s), std::floor(window.x / 2.0f) - left);
    Kelvane::TextLabel shown(notice, kPanelNoticeColour, 0);
    shown.parseMarkup = false;
    // Two units of margin on each side are left out of the wrap width; the height below gets the
    // same margins.
    shown.wrapWidth = static_cast<int>(width - 4.0f * s);
    const float height = std::ceil(ui->measureText(shown).y) + std::floor(4.0f * s);
    return Kelvane::Rect(left, std::floor(4.0f * s), width, height);
}

void MapMakerScreen::drawNotice()
{
    if (notice.empty())
        return;
    const float s = scale;
    const Kelvane::Rect area = noticeArea();
    ui->drawTexture(area, AssetRegistry::instance().getUiImage(kPanelBlank), 30.0f, Kelvane::Color{20, 20, 20, 220});
    Kelvane::TextLabel shown(notice, kPanelNoticeColour, 0);
    shown.parseMarkup = false;
    // Has to be the same wrap width as in noticeArea, or the text would break into a different
    // number of lines than the box was measured for.
    shown.wrapWidth = static_cast<int>(area.width - 4.0f * s);
    const float line = static_cast<float>(ui->getFontHeight());
    // The position is that of the first line, so it is placed one line and the margin below the
    // box's top, with further lines beneath it. Depths of 30 and above put the notice over the
    // type selector, which is drawn at 20.
    ui->drawText(shown, glm::floor(glm::vec2(area.x() + 2.0f * s, area.y() + area.height - 2.0f * s - line)), 30.1f);
}
