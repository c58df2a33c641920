// The map editor's two drawing passes: the level with its marks, then the panels, whose buttons act
// while they are drawn.

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "core/drawing/HighlightMarker.h"
#include "core/drawing/LevelDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "editors/EditorScreens.h"
#include "editors/inputs/RowLayout.h"
#include "editors/map/MapMakerScreen.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// These constants are numbers into the asset registry. Blank, border, panel, toolbar and scroll
// images go to getUiImage, while transitions and editor icons go to getTileSheet, so the same
// number may stand for different pictures in the two lookups.
constexpr int kMapDrawBlank = 1;
constexpr int kMapDrawBorder = 2;
constexpr int kMapDrawPanel = 72;
constexpr int kMapDrawToolbarImage = 119;
constexpr int kMapDrawTransitions = 15;
constexpr int kMapDrawScrollTrack = 110;
constexpr int kMapDrawScrollHandle = 82;
constexpr int kMapDrawScrollHover = 83;
constexpr int kMapDrawClickSound = 33;
constexpr Kelvane::Color kGroundColour{10, 10, 10, 100};
constexpr Kelvane::Color kSelectionColour{30, 110, 30, 255};
constexpr Kelvane::Color kDuplicateColour{255, 178, 105, 150};
constexpr Kelvane::Color kButtonColour{61, 55, 42, 200};
constexpr Kelvane::Color kButtonHoverColour{95, 85, 60, 230};
constexpr Kelvane::Color kChosenColour{60, 90, 60, 230};
constexpr int kComponentsText = 316;
constexpr int kMapDrawSlotBack = 5;
constexpr int kMapDrawEditorIcons = 11;
// A tile index inside the editor icon sheet, not an asset number like its neighbours.
constexpr int kMapDrawOpenIcon = 2;
// The message id passed to drawOpenIcon, whose text shows as the tooltip while the icon is
// hovered.
constexpr int kMapDrawOpenText = 259;

// The tile's rectangle in world units: tile (3, 2) at 32 by 32 gives x 96, y 64.
Kelvane::Rect tileRect(glm::ivec2 tile, float width, float height)
{
    return Kelvane::Rect(static_cast<float>(tile.x) * width, static_cast<float>(tile.y) * height, width, height);
}

const std::string& mapMessage(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

// A definition's name for a list row; its id when it has none.
std::string definitionLabel(const std::string& id)
{
    // A definition that is not an object, or whose name is missing or not a string, falls through
    // to the id, so a malformed entry still gets a row the user can recognise.
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(id);
    if (definition.is_object())
        if (auto name = definition.find("name"); name != definition.end() && name->is_string())
            return name->get<std::string>();
    return id;
}

// Tiles holding the same definition twice.
std::vector<glm::ivec2> duplicateTiles(const LocalMap& level)
{
    // Compares every pair of layers on a tile by name, over the whole level. That is too much work
    // for each frame, so drawLevel keeps the result until the state's revision moves.
    std::vector<glm::ivec2> found;
    for (int x = 0; x < level.width(); ++x)
        for (int y = 0; y < level.height(); ++y) {
            const LayerStack& stack = level.stackAt(Kelvane::GridPosition(x, y, 0));
            // Ends both inner loops at the first matching pair, so a tile with three equal layers
            // is still listed once.
            bool twice = false;
            for (auto a = stack.begin(); a != stack.end() && !twice; ++a)
                for (auto b = a + 1; b != stack.end() && !twice; ++b)
                    twice = a->name == b->name;
            if (twice)
                found.emplace_back(x, y);
        }
    return found;
}

// A colour of three numbers 0..255; nothing for anything else a mod may hold there.
std::optional<Kelvane::Color> paletteColour(const nlohmann::json* value)
{
    // Longer arrays are accepted and their further entries ignored, so a fourth number has no
    // effect and the colour is always opaque.
    if (value == nullptr || !value->is_array() || value->size() < 3)
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!(*value)[i].is_number())
            return std::nullopt;
        // Fractions are cut off before clamping: 12.9 becomes 12, 300 becomes 255 and -4 becomes
        // 0.
        parts[i] = std::clamp(static_cast<int>((*value)[i].get<double>()), 0, 255);
    }
    return Kelvane::Color{static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
                          static_cast<std::uint8_t>(parts[2]), 255};
}

// Answers null both for a missing key and for a value that is no object, so lookups can be chained
// without type checks in between. The pointer leads into the given object and lasts no longer than
// it does.
const nlohmann::json* paletteMember(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A palette row's picture of the definition: its background colour under the first frame of its glyph.
void drawPaletteIcon(Kelvane::Renderer& renderer, const nlohmann::json& entry, const Kelvane::Rect& square)
{
    // The id is needed to find the glyph sheet. Without one nothing is drawn, not even the
    // background.
    const nlohmann::json* id = paletteMember(entry, "id");
    if (id == nullptr || !id->is_string())
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    // An absent or unusable background colour just leaves the square out; the glyph is still
    // drawn, on 6.1 over the background's 6.0.
    if (const nlohmann::json* background = paletteMember(entry, "background"))
        if (auto colour = paletteColour(paletteMember(*background, "color")))
            renderer.drawTexture(square, assets.getUiImage(kMapDrawBlank), 6.0f, *colour);
    // Stays null when the entry has no glyph, so the one test below covers a missing glyph and
    // missing frames alike.
    const nlohmann::json* frames = nullptr;
    if (const nlohmann::json* glyph = paletteMember(entry, "glyph"))
        frames = paletteMember(*glyph, "frames");
    if (frames == nullptr || !frames->is_array() || frames->empty())
        return;
    // Just the first frame is used, so an animated definition shows as a still picture here.
    const nlohmann::json& first = frames->front();
    const nlohmann::json* index = paletteMember(first, "index");
    // The index must be a whole number because it picks a tile from the sheet. A missing colour is
    // no obstacle: the glyph is then drawn in white.
    if (index == nullptr || !index->is_number_integer())
        return;
    renderer.drawTile(square, assets.getGlyphTileSheet(id->get<std::string>()), index->get<int>(), 6.1f, 1.0f,
                      paletteColour(paletteMember(first, "color")).value_or(Kelvane::WHITE));
}

} // namespace

void MapMakerScreen::draw()
{
    // Comes before the owner test, so a screen without an owner still shows a cleared frame
    // instead of the previous one.
    clearFrame();
    Kelvane::IMainGame* game = getOwner();
    if (!game)
        return;
    // The second rectangle is the window's viewport, not the part of the world in view.
    worldCamera.updateMatrix();
    worldRenderer.begin(worldCamera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    drawLevel();
    worldRenderer.end();

    uiRenderer.begin(uiCamera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    drawInterface(uiRenderer);
    uiRenderer.end();
}

// Draws the panels through whichever renderer it is given. The drawing helpers write to the member
// `ui`, which is pointed at that renderer for the length of the call.
void MapMakerScreen::drawInterface(Kelvane::Renderer& renderer)
{
    Kelvane::IMainGame* game = getOwner();
    if (!game)
        return;
    ui = &renderer;
    Kelvane::InputManager& input = game->input;
    // While the type list is open nothing under it answers the pointer.
    const glm::vec2 pointer = typeSelector.focused ? glm::vec2(-1.0f, -1.0f) : interfacePointer(input);
    // The order of these calls also decides who gets a click. A button that takes the press
    // consumes it, so a panel drawn later in the same frame no longer sees it.
    drawLeftPanel(input, pointer);
    drawLayerList(input, pointer);
    drawFillButton(input, pointer);
    drawLevelBelowButton(input, pointer);
    drawLevelAboveButton(input, pointer);
    drawLevelButtons(input, pointer);
    drawTypePanel(input, pointer);
    drawBuildingCost();
    drawNotice();
    // Names the first selected tile, the same one whose layers the layer list shows, for example
    // "12,5,0" for tile (12, 5) on level 0.
    if (!state->selection.empty()) {
        const glm::ivec2 first = state->selection.front();
        Kelvane::TextLabel where(fmt::format("{},{},{}", first.x, first.y, state->level), Kelvane::WHITE, 2);
        ui->drawText(where, {window.x - std::floor(3.0f * scale), std::floor(3.0f * scale)}, 40.0f);
    }
    drawToolbar(input, pointer);
    drawNotices(*ui, scale);
    // Back to the screen's own renderer, because toolbarButton and the other helpers keep
    // measuring and drawing through this pointer after the call.
    ui = &uiRenderer;
}

// Draws the ground, the tiles, the selection and duplicate marks, the pointer highlight and, if
// asked for, a neighbouring level. It changes nothing in the map; the list of duplicates is the
// one thing it refreshes.
void MapMakerScreen::drawLevel()
{
    AssetRegistry& assets = AssetRegistry::instance();
    Manager& manager = Manager::instance();
    const Kelvane::Texture& blank = assets.getUiImage(kMapDrawBlank);
    const LocalMap& level = state->levelMap;
    // The tile drawing functions take whole pixels while the marks use the float sizes, so tiles
    // and marks line up as long as the tile sizes are whole numbers.
    const glm::ivec2 tile(static_cast<int>(tileWidth), static_cast<int>(tileHeight));
    // Covers the full level, empty tiles included, so the user can see where the map ends.
    worldRenderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, static_cast<float>(level.width()) * tileWidth,
                                            static_cast<float>(level.height()) * tileHeight),
                              blank, 0.0f, kGroundColour);
    // F5 in handleHotkeys flips this flag. Both branches draw the same level map, and the full one
    // also takes the transition sheet.
    if (fullRendering)
        drawLocalMapTiles(level, manager, worldRenderer, worldCamera, tile, blank.id,
                          assets.getTileSheet(kMapDrawTransitions), TileMask(), glm::vec2(0.0f), 0.0f, 0);
    else
        drawLocalMapPreview(level, manager, worldRenderer, worldCamera, tile, blank.id, glm::vec2(0.0f), 0);

    const Kelvane::Texture& border = assets.getUiImage(kMapDrawBorder);
    // Selection and duplicate marks share one layer. A tile that is both gets both borders, the
    // duplicate one second and partly transparent (alpha 150).
    for (glm::ivec2 selected : state->selection)
        worldRenderer.drawTexture(tileRect(selected, tileWidth, tileHeight), border, 3.19f, kSelectionColour);
    // The cached list is good for one revision. A change to the level map that did not raise the
    // revision would leave old marks on screen.
    if (duplicatesRevision != state->revision) {
        duplicates = duplicateTiles(level);
        duplicatesRevision = state->revision;
    }
    for (glm::ivec2 twice : duplicates)
        worldRenderer.drawTexture(tileRect(twice, tileWidth, tileHeight), border, 3.19f, kDuplicateColour);
    // The marker's position was set in update() from the tile under the pointer; here it is just
    // drawn at the current tile size.
    HighlightMarker::instance().drawOnFlatLevel(worldRenderer, tile);

    // At most one neighbouring level is drawn, and the level above wins when both flags are set.
    const LocalMap* ghost = showLevelAbove ? &state->levelAbove : showLevelBelow ? &state->levelBelow : nullptr;
    if (ghost)
        drawLocalMapPreview(*ghost, manager, worldRenderer, worldCamera, tile, blank.id, glm::vec2(0.0f), 100);
}

// Draws plain text at a position rounded down to whole pixels. Markup is off, so square brackets
// in a mod's names appear as typed and are not read as tags.
void MapMakerScreen::drawLabel(const std::string& text, glm::vec2 at, int alignment)
{
    Kelvane::TextLabel label(text, editorTextColor, alignment);
    label.parseMarkup = false;
    ui->drawText(label, glm::floor(at), 10.0f);
}

// Draws a button and answers true in the frame a press lands on it, so callers act right where
// they draw. `inset` keeps room at the left for an icon: with width 100 and inset 12 the caption
// is centred 56 pixels from the left edge.
bool MapMakerScreen::drawButton(const Kelvane::Rect& rect, const std::string& caption, Kelvane::InputManager& input,
                                glm::vec2 pointer, bool highlighted, float inset)
{
    const bool hovered = rect.contains(pointer);
    // The chosen colour wins over the hover colour, so a picked palette row stays recognisable
    // under the pointer.
    const Kelvane::Color colour = highlighted ? kChosenColour : hovered ? kButtonHoverColour : kButtonColour;
    ui->drawTexture(rect, AssetRegistry::instance().getUiImage(kMapDrawBlank), 5.0f, colour);
    Kelvane::TextLabel label(caption, editorTextColor, 1);
    label.parseMarkup = false;
    const float lineHeight = static_cast<float>(ui->getFontHeight());
    const Kelvane::Rect captionArea(rect.x() + inset, rect.y(), rect.width - inset, rect.height);
    ui->drawText(label,
                 glm::floor(glm::vec2(captionArea.x() + captionArea.width / 2.0f,
                                      rect.y() + (rect.height - lineHeight) / 2.0f)),
                 10.0f, 0.0f, 0.0f, {-1.0f, -1.0f}, captionArea);
    if (!hovered || !input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return false;
    // Without this, another button drawn later under the same pointer, or other code reading the
    // mouse, would act on the same press.
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    AssetRegistry::instance().playSoundAtVolume(kMapDrawClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
    return true;
}

// The layout is worked out again in each frame and the boxes are moved to it before drawing, so
// where they are shown and where they take input stay the same.
void MapMakerScreen::drawLeftPanel(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const float s = scale;
    const MapPanelLayout layout = panelLayout();
    ui->drawTexture(leftPanelArea(), AssetRegistry::instance().getUiImage(kMapDrawPanel), 0.0f, Kelvane::WHITE);
    const float line = static_cast<float>(ui->getFontHeight());
    auto boxWithLabel = [&](Kelvane::InputBox& box, const Kelvane::Rect& place, const char* caption) {
        box.bounds = place;
        box.setPosition({place.x(), place.y()});
        // Centres the caption on its box: with a box 20 high and a font height of 9 the text
        // starts at y + 6 (10 less the rounded-down half of 9).
        drawLabel(caption, {layout.labelLeft, std::floor(place.y() + place.height * 0.5f - std::floor(line * 0.5f))});
        box.draw(*ui, 10.0f, s, Kelvane::WHITE, Kelvane::Rect());
    };
    boxWithLabel(searchBox, layout.searchBox, "Entity:");
    boxWithLabel(nameBox, layout.nameBox, "Name:");
    drawPalette(input, pointer, layout.palette);
}

// A square button with an icon and a tooltip. It reports its click like drawButton, and the
// tooltip is drawn before the press is looked at, so it also shows in the frame of the click.
bool MapMakerScreen::drawOpenIcon(const Kelvane::Rect& rect, Kelvane::InputManager& input, glm::vec2 pointer,
                                  int tooltip)
{
    const bool hovered = rect.contains(pointer);
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Color colour = hovered ? Kelvane::WHITE : Kelvane::Color{200, 200, 200, 200};
    ui->drawTexture(rect, assets.getUiImage(kMapDrawSlotBack), 5.0f, colour);
    const float s = scale;
    // The icon is inset by one scale unit on all sides and sits on 5.1, just over its slot at 5.0,
    // in the same hover colour.
    ui->drawTile(Kelvane::Rect(std::floor(rect.x() + s), std::floor(rect.y() + s), std::floor(rect.width - 2.0f * s),
                                      std::floor(rect.height - 2.0f * s)),
                        assets.getTileSheet(kMapDrawEditorIcons), kMapDrawOpenIcon, 5.1f, s, colour);
    if (!hovered)
        return false;
    drawMessageTooltip(*ui, rect, tooltip);
    if (!input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return false;
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    AssetRegistry::instance().playSoundAtVolume(kMapDrawClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
    return true;
}

// Lists the search results and handles clicks on them. Row 0 has the highest y of the area and
// later rows step down by `pitch`; the chosen row's index is kept in `brush`, which placeBrushOn
// reads.
void MapMakerScreen::drawPalette(Kelvane::InputManager& input, glm::vec2 pointer, const Kelvane::Rect& area)
{
    const float s = scale;
    const float row = std::floor(static_cast<float>(ui->getFontHeight()) + 2.0f * s);
    const float pitch = std::floor(row + s);
    // Whole rows only. At scale 2 with a font height of 12 a row is 16 and the pitch 18, so an
    // area 400 high holds 22 rows and leaves 4 pixels over at its low-y end.
    const int visible = static_cast<int>(area.height / pitch);
    const int count = static_cast<int>(searchResults.size());
    const float bar = std::floor(6.0f * s);
    const int paletteTop = placeListScroll(
        paletteScroll, Kelvane::Rect(area.x(), area.y() + area.height - static_cast<float>(visible) * pitch, bar,
                                     static_cast<float>(visible) * pitch - s),
        count, visible, pitch);
    const float rowsLeft = area.x() + bar + std::floor(2.0f * s);
    const float rowsWidth = area.width - (rowsLeft - area.x());
    // Ends at the last slot or the last result, whichever comes first, so a short list leaves the
    // other slots empty.
    for (int i = 0; i < visible && paletteTop + i < count; ++i) {
        const int index = paletteTop + i;
        const nlohmann::json& entry = searchResults[static_cast<std::size_t>(index)];
        const auto name = entry.find("name");
        const std::string label = name != entry.end() && name->is_string() ? name->get<std::string>() : std::string();
        const float y = area.y() + area.height - static_cast<float>(i + 1) * pitch;
        // The square at the row's end opens the definition in the entity editor.
        const Kelvane::Rect open(rowsLeft + rowsWidth - row, y, row, row);
        // Ends before the open square, so one click cannot hit both the row and its icon.
        const Kelvane::Rect rect(rowsLeft, y, rowsWidth - row - s, row);
        if (drawOpenIcon(open, input, pointer, kMapDrawOpenText)) {
            const auto id = entry.find("id");
            if (id != entry.end() && id->is_string()) {
                // The map is saved before the entity editor takes over, and the return below stops
                // drawing rows for a screen that is being left.
                saveBuildingMap();
                openEntityEditor(*getOwner(), id->get<std::string>());
                return;
            }
        }
        const float icon = std::floor(8.0f * s);
        // Drawn before the row's button but on layer 6, while the button's fill is on 5, so the
        // picture stays visible.
        drawPaletteIcon(*ui, entry,
                        Kelvane::Rect(rect.x() + s, std::floor(rect.y() + (row - icon) / 2.0f), icon, icon));
        if (!drawButton(rect, label, input, pointer, index == brush, icon + 2.0f * s))
            continue;
        // Clicking the row already chosen puts the brush away.
        if (index == brush) {
            brush = -1;
        } else if (!state->selection.empty()) {
            // With a selection the row paints it at once, as one step.
            brush = index;
            placeBrushOn(state->selection);
            // placeBrushOn needs the index in `brush`, so it is set just for that call. Clearing
            // it afterwards lets the next click on the map select rather than paint.
            brush = -1;
        } else {
            // The brush stays in hand, and handleLevelInput paints with it until it is put away.
            brush = index;
        }
    }
}

// Fits a scroll bar to a list and answers the index of the first row to show. `shift` is the
// distance scrolled past in pixels, while the bar's offset counts from the other end: 50 rows, 22
// shown, pitch 18 give a range of 504, and a shift of 90 means offset 414 and first row 5.
int MapMakerScreen::placeListScroll(Kelvane::Scroll& scroll, const Kelvane::Rect& track, int count, int shown,
                                    float pitch)
{
    // A list that fits has range 0, which forces the shift to 0 and the first row to index 0.
    const float range = static_cast<float>(std::max(0, count - shown)) * pitch;
    // The rows scrolled past stay so when the list or its place changes.
    const float shift = std::clamp(scroll.range > 0.0f ? scroll.getOffset() : 0.0f, 0.0f, range);
    const Kelvane::Rect& old = scroll.bounds;
    if (old.x() != track.x() || old.y() != track.y() || old.width != track.width || old.height != track.height) {
        // A moved or resized track needs a new bar, so the drag flag is carried over; otherwise a
        // drag under way would break off. `old` refers into the bar being replaced and must not be
        // read as the former place after the assignment.
        const bool dragging = scroll.dragging;
        AssetRegistry& assets = AssetRegistry::instance();
        scroll = Kelvane::Scroll(track, true);
        scroll.setStyle(assets.getUiImage(kMapDrawScrollTrack), assets.getUiImage(kMapDrawScrollHandle),
                        assets.getUiImage(kMapDrawScrollHover), scale, 0.0f, 0.0f);
        scroll.dragging = dragging;
    }
    // Set on both paths, whether the bar is new or kept, and before updateHandle, which has to see
    // the final range and offset.
    scroll.range = range;
    scroll.offset = range - shift;
    scroll.updateHandle();
    // Reaches from the track to the left panel's right edge, so the wheel works over the rows as
    // well as over the narrow bar.
    scroll.wheelArea = Kelvane::Rect(track.x(), track.y(), std::floor(121.0f * scale) - track.x(), track.height);
    scroll.draw(*ui, 10.0f, scale, Kelvane::WHITE, Kelvane::Rect());
    return static_cast<int>(std::round(shift / pitch));
}

// Used both to draw the list and by overPanels to keep clicks on it away from the map. The height
// is one row per layer plus the heading: 3 layers at a row height of 16 give 64. The row formula
// must stay the same as in drawLayerList.
Kelvane::Rect MapMakerScreen::layerListArea() const
{
    const float s = scale;
    const float line = static_cast<float>(worldRenderer.getFontHeight());
    std::size_t layers = 0;
    if (!state->selection.empty()) {
        const glm::ivec2 first = state->selection.front();
        layers = state->levelMap.stackAt(Kelvane::GridPosition(first.x, first.y, 0)).size();
    }
    const float height = static_cast<float>(layers + 1) * std::floor(line + 2.0f * s);
    return Kelvane::Rect(std::floor(window.x - 160.0f * s), std::floor(window.y - 22.0f * s - height),
                         std::floor(159.0f * s), height);
}

void MapMakerScreen::drawLayerList(Kelvane::InputManager& input, glm::vec2 pointer)
{
    if (state->selection.empty())
        return;
    const float s = scale;
    const Kelvane::Rect area = layerListArea();
    const float row = std::floor(static_cast<float>(worldRenderer.getFontHeight()) + 2.0f * s);
    const glm::ivec2 first = state->selection.front();
    // A copy taken before the rows are drawn. Once a button edits the tile it no longer matches,
    // which is why each edit below returns at once.
    const MapTemplate::Cell ids = layerIds(state->levelMap.stackAt(Kelvane::GridPosition(first.x, first.y, 0)));
    float y = area.y() + area.height - row;
    ui->drawTexture(Kelvane::Rect(area.x(), y, area.width, row),
                    AssetRegistry::instance().getUiImage(kMapDrawBlank), 1.0f, Kelvane::Color{25, 25, 25, 255});
    drawLabel(fmt::format("{}:", mapMessage(kComponentsText)), {area.x() + 2.0f * s, y + s});
    const float button = row - s;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        y -= row;
        ui->drawTexture(Kelvane::Rect(area.x(), y, area.width, row),
                        AssetRegistry::instance().getUiImage(kMapDrawBlank), 1.1f,
                        Kelvane::Color{61, 55, 42, 155});
        Kelvane::TextLabel text(fmt::format("{}. {}", k + 1, definitionLabel(ids[k])), editorTextColor, 0);
        text.parseMarkup = false;
        // The text area leaves out three button widths on all rows, even where a button is
        // missing, so names never run under the buttons.
        ui->drawText(text, glm::floor(glm::vec2(area.x() + 2.0f * s, y + s)), 10.0f, 0.0f, 0.0f,
                     {-1.0f, -1.0f}, Kelvane::Rect(area.x(), y, area.width - 3.0f * (button + s), row));
        const int index = static_cast<int>(k);
        const float right = area.x() + area.width;
        if (drawButton(Kelvane::Rect(right - (button + s), y, button, button), "x", input, pointer)) {
            state->removeLayer(first, index);
            return;
        }
        // Moving towards index 0 needs a layer there, so layer 0 gets no "v"; in the same way the
        // last layer gets no "^".
        if (k > 0 && drawButton(Kelvane::Rect(right - 2.0f * (button + s), y, button, button), "v", input, pointer)) {
            state->moveLayer(first, index, -1);
            return;
        }
        if (k + 1 < ids.size() &&
            drawButton(Kelvane::Rect(right - 3.0f * (button + s), y, button, button), "^", input, pointer)) {
            state->moveLayer(first, index, 1);
            return;
        }
    }
}

// Widths differ with the captions, so the position is found by walking over the buttons before it.
// An index past the end gives an empty rectangle. It measures through `ui`, which must be set.
Kelvane::Rect MapMakerScreen::toolbarButton(std::size_t index) const
{
    const float s = scale;
    const float height = std::floor(17.0f * s);
    float x = std::floor(127.0f * s);
    for (std::size_t i = 0; i < std::size(kMapToolbar); ++i) {
        // A caption wider than the button widens it rather than spilling onto its neighbour.
        const Kelvane::TextLabel caption(kMapToolbar[i].caption, Kelvane::WHITE, 1);
        // At scale 2 the least width is 140; a caption measuring 150 makes its button 162.
        const float width = std::max(std::floor(70.0f * s), std::ceil(ui->measureText(caption).x + 6.0f * s));
        if (i == index)
            return Kelvane::Rect(x, window.y - height, width, height);
        x += width + std::floor(2.0f * s);
    }
    return Kelvane::Rect();
}

// The width of 121 scale units is repeated in overPanels and in placeListScroll's wheel area; the
// three must change together.
Kelvane::Rect MapMakerScreen::leftPanelArea() const
{
    return Kelvane::Rect(0.0f, 0.0f, std::floor(121.0f * scale), window.y);
}

void MapMakerScreen::drawToolbar(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const Kelvane::Texture& image = AssetRegistry::instance().getUiImage(kMapDrawToolbarImage);
    const float line = static_cast<float>(ui->getFontHeight());
    for (std::size_t i = 0; i < std::size(kMapToolbar); ++i) {
        const Kelvane::Rect rect = toolbarButton(i);
        const bool hovered = rect.contains(pointer);
        ui->drawTexture(rect, image, 40.0f, Kelvane::WHITE);
        // Markup stays on here, unlike in drawButton, because the toolbar captions carry colour
        // tags for their key names.
        Kelvane::TextLabel caption(kMapToolbar[i].caption, Kelvane::Color{200, 200, 200, hovered ? 255 : 180}, 1);
        ui->drawText(caption,
                     glm::floor(glm::vec2(rect.x() + rect.width / 2.0f, rect.y() + (rect.height - line) / 2.0f)),
                     40.1f);
        if (!hovered || !input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
            continue;
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        AssetRegistry::instance().playSoundAtVolume(kMapDrawClickSound,
                                                    std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
        // A negative screen stands for the main menu. leaveToMainMenu does its own saving and may
        // refuse to leave, so nothing is saved here first.
        if (kMapToolbar[i].screen < 0) {
            leaveToMainMenu();
        } else if (kMapToolbar[i].screen == ScreenId::EntityMaker) {
            saveBuildingMap();
            openEntityEditor(*getOwner(), std::string());
        } else {
            saveBuildingMap();
            switchTo(kMapToolbar[i].screen);
        }
        // One click serves one button, and the screen may already have been switched.
        return;
    }
}
