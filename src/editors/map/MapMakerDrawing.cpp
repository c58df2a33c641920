// The map editor's two drawing passes: the level with its marks, then the panels, whose buttons act
// while they are drawn.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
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

constexpr int kMapDrawBlank = 1;
constexpr int kMapDrawBorder = 2;
constexpr int kMapDrawPanel = 72;
constexpr int kMapDrawToolbarImage = 119;
constexpr int kMapDrawTransitions = 15;
constexpr int kMapDrawClickSound = 33;
constexpr Kelvane::Color kGroundColour{10, 10, 10, 100};
constexpr Kelvane::Color kSelectionColour{30, 110, 30, 255};
constexpr Kelvane::Color kDuplicateColour{255, 178, 105, 150};
constexpr Kelvane::Color kHoverColour{220, 220, 220, 160};
constexpr Kelvane::Color kButtonColour{61, 55, 42, 200};
constexpr Kelvane::Color kButtonHoverColour{95, 85, 60, 230};
constexpr Kelvane::Color kChosenColour{60, 90, 60, 230};
constexpr Kelvane::Color kNoticeColour{230, 190, 90, 255};
constexpr int kFillText = 254;
constexpr int kShowAboveText = 255;
constexpr int kShowBelowText = 256;
constexpr int kOutsideAreaText = 112;
constexpr int kBuildingsText = 365;
constexpr int kMapEdgeText = 639;
constexpr int kComponentsText = 316;
constexpr int kMapDrawSlotBack = 5;
constexpr int kMapDrawEditorIcons = 11;
constexpr int kMapDrawOpenIcon = 2;
constexpr int kMapDrawOpenText = 259;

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
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(id);
    if (definition.is_object())
        if (auto name = definition.find("name"); name != definition.end() && name->is_string())
            return name->get<std::string>();
    return id;
}

// Tiles holding the same definition twice.
std::vector<glm::ivec2> duplicateTiles(const LocalMap& level)
{
    std::vector<glm::ivec2> found;
    for (int x = 0; x < level.width(); ++x)
        for (int y = 0; y < level.height(); ++y) {
            const LayerStack& stack = level.stackAt(Kelvane::GridPosition(x, y, 0));
            bool twice = false;
            for (auto a = stack.begin(); a != stack.end() && !twice; ++a)
                for (auto b = a + 1; b != stack.end() && !twice; ++b)
                    twice = a->name == b->name;
            if (twice)
                found.emplace_back(x, y);
        }
    return found;
}

} // namespace

void MapMakerScreen::draw()
{
    clearFrame();
    Kelvane::IMainGame* game = getOwner();
    if (!game)
        return;
    // The second rectangle is the window's viewport, not the part of the world in view.
    worldCamera.updateMatrix();
    worldRenderer.begin(worldCamera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    drawLevel();
    worldRenderer.end();

    Kelvane::InputManager& input = game->input;
    const glm::vec2 pointer = interfacePointer(input);
    uiRenderer.begin(uiCamera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    drawLeftPanel(input, pointer);
    drawLayerList(input, pointer);
    drawCostPanel();
    if (!state->selection.empty()) {
        const glm::ivec2 first = state->selection.front();
        Kelvane::TextLabel where(fmt::format("{},{},{}", first.x, first.y, state->level), Kelvane::WHITE, 2);
        uiRenderer.drawText(where, {window.x - std::floor(3.0f * scale), std::floor(13.0f * scale)}, 40.0f);
    }
    drawToolbar(input, pointer);
    drawNotices(uiRenderer, scale);
    uiRenderer.end();
}

void MapMakerScreen::drawLevel()
{
    AssetRegistry& assets = AssetRegistry::instance();
    Manager& manager = Manager::instance();
    const Kelvane::Texture& blank = assets.getUiImage(kMapDrawBlank);
    const LocalMap& level = state->levelMap;
    const glm::ivec2 tile(static_cast<int>(tileWidth), static_cast<int>(tileHeight));
    worldRenderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, static_cast<float>(level.width()) * tileWidth,
                                            static_cast<float>(level.height()) * tileHeight),
                              blank, 0.0f, kGroundColour);
    if (fullRendering)
        drawLocalMapTiles(level, manager, worldRenderer, worldCamera, tile, blank.id,
                          assets.getTileSheet(kMapDrawTransitions), TileMask(), glm::vec2(0.0f), 0.0f, 0);
    else
        drawLocalMapPreview(level, manager, worldRenderer, worldCamera, tile, blank.id, glm::vec2(0.0f), 0);

    const Kelvane::Texture& border = assets.getUiImage(kMapDrawBorder);
    for (glm::ivec2 selected : state->selection)
        worldRenderer.drawTexture(tileRect(selected, tileWidth, tileHeight), border, 3.19f, kSelectionColour);
    if (duplicatesRevision != state->revision) {
        duplicates = duplicateTiles(level);
        duplicatesRevision = state->revision;
    }
    for (glm::ivec2 twice : duplicates)
        worldRenderer.drawTexture(tileRect(twice, tileWidth, tileHeight), border, 3.19f, kDuplicateColour);
    const glm::ivec2 hovered = tileUnderPointer();
    if (state->isOnLevel(hovered))
        worldRenderer.drawTexture(tileRect(hovered, tileWidth, tileHeight), border, 3.2f, kHoverColour);

    const LocalMap* ghost = showLevelAbove ? &state->levelAbove : showLevelBelow ? &state->levelBelow : nullptr;
    if (ghost)
        drawLocalMapPreview(*ghost, manager, worldRenderer, worldCamera, tile, blank.id, glm::vec2(0.0f), 100);
}

void MapMakerScreen::drawLabel(const std::string& text, glm::vec2 at, int alignment)
{
    Kelvane::TextLabel label(text, editorTextColor, alignment);
    label.parseMarkup = false;
    uiRenderer.drawText(label, glm::floor(at), 10.0f);
}

bool MapMakerScreen::drawButton(const Kelvane::Rect& rect, const std::string& caption, Kelvane::InputManager& input,
                                glm::vec2 pointer, bool highlighted)
{
    const bool hovered = rect.contains(pointer);
    const Kelvane::Color colour = highlighted ? kChosenColour : hovered ? kButtonHoverColour : kButtonColour;
    uiRenderer.drawTexture(rect, AssetRegistry::instance().getUiImage(kMapDrawBlank), 5.0f, colour);
    Kelvane::TextLabel label(caption, editorTextColor, 1);
    label.parseMarkup = false;
    const float lineHeight = static_cast<float>(uiRenderer.getFontHeight());
    uiRenderer.drawText(label,
                        glm::floor(glm::vec2(rect.x() + rect.width / 2.0f, rect.y() + (rect.height - lineHeight) / 2.0f)),
                        10.0f, 0.0f, 0.0f, {-1.0f, -1.0f}, rect);
    if (!hovered || !input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return false;
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    AssetRegistry::instance().playSoundAtVolume(kMapDrawClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
    return true;
}

void MapMakerScreen::drawLeftPanel(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const float s = scale;
    const float panelWidth = std::floor(121.0f * s);
    const float line = static_cast<float>(uiRenderer.getFontHeight());
    const float row = std::floor(line + 3.0f * s);
    const float inner = panelWidth - std::floor(8.0f * s);
    const float left = std::floor(4.0f * s);
    uiRenderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, panelWidth, window.y),
                           AssetRegistry::instance().getUiImage(kMapDrawPanel), 0.0f, Kelvane::WHITE);
    float y = window.y - std::floor(4.0f * s) - row;

    // Building type: the arrows step through the types.
    drawLabel(fmt::format("{}:", mapMessage(kBuildingsText)), {left, y + s});
    y -= row;
    const float arrow = row;
    if (!buildingTypes.empty()) {
        if (drawButton(Kelvane::Rect(left, y, arrow, row - s), "<", input, pointer)) {
            typeIndex = (typeIndex + buildingTypes.size() - 1) % buildingTypes.size();
            refreshTypeMaps();
        }
        if (drawButton(Kelvane::Rect(left + inner - arrow, y, arrow, row - s), ">", input, pointer)) {
            typeIndex = (typeIndex + 1) % buildingTypes.size();
            refreshTypeMaps();
        }
        Kelvane::TextLabel type(buildingTypes[std::min(typeIndex, buildingTypes.size() - 1)].second, editorTextColor, 1);
        type.parseMarkup = false;
        uiRenderer.drawText(type, glm::floor(glm::vec2(left + inner / 2.0f, y + s)), 10.0f, 0.0f, 0.0f, {-1.0f, -1.0f},
                            Kelvane::Rect(left + arrow, y, inner - 2.0f * arrow, row));
    }

    // The maps of the type, a few rows at a time, and a new map of it.
    constexpr int shownMaps = 5;
    for (int i = 0; i < shownMaps; ++i) {
        y -= row;
        const int index = mapListTop + i;
        if (index >= static_cast<int>(typeMaps.size()))
            continue;
        const std::string id = typeMaps[static_cast<std::size_t>(index)];
        const BuildingRegistry& registry = BuildingRegistry::instance();
        const std::string shown = registry.hasBuildingMap(id) && !registry.getBuildingMap(id).name.empty()
                                      ? registry.getBuildingMap(id).name
                                      : id;
        if (drawButton(Kelvane::Rect(left, y, inner, row - s), shown, input, pointer, id == mapId)) {
            saveBuildingMap();
            openBuildingMap(id);
        }
    }
    y -= row;
    if (!buildingTypes.empty() && drawButton(Kelvane::Rect(left, y, inner, row - s), "+", input, pointer)) {
        saveBuildingMap();
        openBuildingMap(std::string());
    }

    // Name and search boxes.
    y -= row + s;
    nameBox.setPosition({std::floor(38.0f * s), y});
    drawLabel("Name:", {left, y + 2.0f * s});
    nameBox.draw(uiRenderer, 10.0f, s, Kelvane::WHITE, Kelvane::Rect());
    y -= row + s;
    searchBox.setPosition({std::floor(38.0f * s), y});
    drawLabel("Entity:", {left, y + 2.0f * s});
    searchBox.draw(uiRenderer, 10.0f, s, Kelvane::WHITE, Kelvane::Rect());

    // The bottom block: level, fill, the ghost switches and the map's two options.
    const float bottom = std::floor(4.0f * s);
    float by = bottom;
    auto toggle = [&](bool& flag, const std::string& caption) {
        const bool clicked = drawButton(Kelvane::Rect(left, by, inner, row - s), caption, input, pointer, flag);
        if (clicked)
            flag = !flag;
        by += row;
        return clicked;
    };
    if (toggle(state->map.atMapEdge, mapMessage(kMapEdgeText)))
        state->changed = true;
    if (toggle(state->map.outsideArea, mapMessage(kOutsideAreaText)))
        state->changed = true;
    toggle(showLevelBelow, mapMessage(kShowBelowText));
    toggle(showLevelAbove, mapMessage(kShowAboveText));
    if (drawButton(Kelvane::Rect(left, by, inner, row - s), mapMessage(kFillText), input, pointer) && brush >= 0) {
        const nlohmann::json& entry = searchResults[static_cast<std::size_t>(brush)];
        if (entry.contains("id") && entry["id"].is_string() && state->fillLevel(entry["id"].get<std::string>()))
            saveBuildingMap();
    }
    by += row;
    const float half = std::floor(inner / 4.0f);
    if (drawButton(Kelvane::Rect(left, by, half, row - s), "-", input, pointer))
        changeLevel(-1);
    if (drawButton(Kelvane::Rect(left + inner - half, by, half, row - s), "+", input, pointer))
        changeLevel(1);
    Kelvane::TextLabel levelText(fmt::format("Level {}", state->level), editorTextColor, 1);
    uiRenderer.drawText(levelText, glm::floor(glm::vec2(left + inner / 2.0f, by + s)), 10.0f);
    by += row;
    if (!notice.empty()) {
        Kelvane::TextLabel shown(notice, kNoticeColour, 0);
        shown.parseMarkup = false;
        shown.wrapWidth = static_cast<int>(inner);
        const float height = uiRenderer.measureText(shown).y;
        uiRenderer.drawText(shown, glm::floor(glm::vec2(left, by + height - line)), 10.0f);
        by += height + s;
    }

    drawPalette(input, pointer, Kelvane::Rect(left, by, inner, std::max(0.0f, y - s - by)));
}

bool MapMakerScreen::drawOpenIcon(const Kelvane::Rect& rect, Kelvane::InputManager& input, glm::vec2 pointer)
{
    const bool hovered = rect.contains(pointer);
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Color colour = hovered ? Kelvane::WHITE : Kelvane::Color{200, 200, 200, 200};
    uiRenderer.drawTexture(rect, assets.getUiImage(kMapDrawSlotBack), 5.0f, colour);
    const float s = scale;
    uiRenderer.drawTile(Kelvane::Rect(std::floor(rect.x() + s), std::floor(rect.y() + s), std::floor(rect.width - 2.0f * s),
                                      std::floor(rect.height - 2.0f * s)),
                        assets.getTileSheet(kMapDrawEditorIcons), kMapDrawOpenIcon, 5.1f, s, colour);
    if (!hovered)
        return false;
    drawMessageTooltip(uiRenderer, rect, kMapDrawOpenText);
    if (!input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return false;
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    AssetRegistry::instance().playSoundAtVolume(kMapDrawClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
    return true;
}

void MapMakerScreen::drawPalette(Kelvane::InputManager& input, glm::vec2 pointer, const Kelvane::Rect& area)
{
    const float s = scale;
    const float row = std::floor(static_cast<float>(uiRenderer.getFontHeight()) + 2.0f * s);
    const float pitch = std::floor(row + s);
    const int visible = static_cast<int>(area.height / pitch);
    const int count = static_cast<int>(searchResults.size());
    paletteTop = std::clamp(paletteTop, 0, std::max(0, count - 1));
    for (int i = 0; i < visible && paletteTop + i < count; ++i) {
        const int index = paletteTop + i;
        const nlohmann::json& entry = searchResults[static_cast<std::size_t>(index)];
        const auto name = entry.find("name");
        const std::string label = name != entry.end() && name->is_string() ? name->get<std::string>() : std::string();
        const float y = area.y() + area.height - static_cast<float>(i + 1) * pitch;
        // The square at the row's end opens the definition in the entity editor.
        const Kelvane::Rect open(area.x() + area.width - row, y, row, row);
        const Kelvane::Rect rect(area.x(), y, area.width - row - s, row);
        if (drawOpenIcon(open, input, pointer)) {
            const auto id = entry.find("id");
            if (id != entry.end() && id->is_string()) {
                saveBuildingMap();
                openEntityEditor(*getOwner(), id->get<std::string>());
                return;
            }
        }
        if (!drawButton(rect, label, input, pointer, index == brush))
            continue;
        if (index == brush) {
            brush = -1;
        } else if (!state->selection.empty()) {
            // With a selection the row paints it at once, as one step.
            brush = index;
            placeBrushOn(state->selection);
            brush = -1;
        } else {
            brush = index;
        }
    }
}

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
    const MapTemplate::Cell ids = layerIds(state->levelMap.stackAt(Kelvane::GridPosition(first.x, first.y, 0)));
    float y = area.y() + area.height - row;
    uiRenderer.drawTexture(Kelvane::Rect(area.x(), y, area.width, row),
                           AssetRegistry::instance().getUiImage(kMapDrawBlank), 1.0f, Kelvane::Color{25, 25, 25, 255});
    drawLabel(fmt::format("{}:", mapMessage(kComponentsText)), {area.x() + 2.0f * s, y + s});
    const float button = row - s;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        y -= row;
        uiRenderer.drawTexture(Kelvane::Rect(area.x(), y, area.width, row),
                               AssetRegistry::instance().getUiImage(kMapDrawBlank), 1.1f,
                               Kelvane::Color{61, 55, 42, 155});
        Kelvane::TextLabel text(fmt::format("{}. {}", k + 1, definitionLabel(ids[k])), editorTextColor, 0);
        text.parseMarkup = false;
        uiRenderer.drawText(text, glm::floor(glm::vec2(area.x() + 2.0f * s, y + s)), 10.0f, 0.0f, 0.0f,
                            {-1.0f, -1.0f}, Kelvane::Rect(area.x(), y, area.width - 3.0f * (button + s), row));
        const int index = static_cast<int>(k);
        const float right = area.x() + area.width;
        if (drawButton(Kelvane::Rect(right - (button + s), y, button, button), "x", input, pointer)) {
            state->removeLayer(first, index);
            return;
        }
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

void MapMakerScreen::drawCostPanel()
{
    // What the placed definitions take to build, bottom right: resource types first, then entities.
    std::vector<std::string> rows;
    const MessageDatabase& messages = MessageDatabase::instance();
    for (const auto& [type, amount] : state->map.costByResourceType)
        rows.push_back(fmt::format("{} x{}", messages.getResourceType(type), amount));
    for (const auto& [id, amount] : state->map.costByEntity)
        rows.push_back(fmt::format("{} x{}", definitionLabel(id), amount));
    if (rows.empty())
        return;
    const float s = scale;
    const float row = std::floor(static_cast<float>(uiRenderer.getFontHeight()) + s);
    const float width = std::floor(140.0f * s);
    const float left = window.x - width - std::floor(2.0f * s);
    float y = std::floor(20.0f * s);
    for (auto line = rows.rbegin(); line != rows.rend(); ++line, y += row) {
        Kelvane::TextLabel text(*line, editorTextColor, 0);
        text.parseMarkup = false;
        uiRenderer.drawText(text, glm::vec2(left, y), 10.0f, 0.0f, 0.0f, {-1.0f, -1.0f},
                            Kelvane::Rect(left, y, width, row));
    }
    uiRenderer.drawTexture(Kelvane::Rect(left - s, std::floor(20.0f * s) - s, width + 2.0f * s,
                                         static_cast<float>(rows.size()) * row + 2.0f * s),
                           AssetRegistry::instance().getUiImage(kMapDrawBlank), 1.0f, Kelvane::Color{25, 25, 25, 200});
}

void MapMakerScreen::drawToolbar(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const float s = scale;
    const Kelvane::Texture& image = AssetRegistry::instance().getUiImage(kMapDrawToolbarImage);
    const float line = static_cast<float>(uiRenderer.getFontHeight());
    for (std::size_t i = 0; i < std::size(kMapToolbar); ++i) {
        const Kelvane::Rect rect(std::floor(127.0f * s + static_cast<float>(i) * std::floor(72.0f * s)),
                                 window.y - std::floor(17.0f * s), std::floor(70.0f * s), std::floor(17.0f * s));
        const bool hovered = rect.contains(pointer);
        uiRenderer.drawTexture(rect, image, 40.0f, Kelvane::WHITE);
        Kelvane::TextLabel caption(kMapToolbar[i].caption, Kelvane::Color{200, 200, 200, hovered ? 255 : 180}, 1);
        uiRenderer.drawText(caption,
                            glm::floor(glm::vec2(rect.x() + rect.width / 2.0f, rect.y() + (rect.height - line) / 2.0f)),
                            40.1f);
        if (!hovered || !input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
            continue;
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        AssetRegistry::instance().playSoundAtVolume(kMapDrawClickSound,
                                                    std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
        if (kMapToolbar[i].screen < 0) {
            leaveToMainMenu();
        } else if (kMapToolbar[i].screen == ScreenId::EntityMaker) {
            saveBuildingMap();
            openEntityEditor(*getOwner(), std::string());
        } else {
            saveBuildingMap();
            switchTo(kMapToolbar[i].screen);
        }
        return;
    }
}
