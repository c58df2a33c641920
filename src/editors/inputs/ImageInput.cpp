/*
 * Shows a tile sheet as a grid and keeps the set of cell numbers clicked in it. Each draw records
 * where the grid stands, and handleInput maps the pointer through that record, so a click is
 * judged against the picture last drawn. Cells are numbered row by row from the bottom left;
 * handleInput turns a place into a number and drawCell a number back into a place, so the two must
 * agree on scale, scroll offset and origin. Loading and saving move the set between the selection
 * and one key of a JSON object.
 */
#include "editors/inputs/ImageInput.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

constexpr int fillImage = 1;
constexpr int borderImage = 2;

} // namespace

ImageInput::ImageInput(const Kelvane::TileSheet& sheet, std::string key) : sheet(sheet), key(std::move(key))
{
    AssetRegistry& assets = AssetRegistry::instance();
    scrollSlider.trackTexture = assets.getUiImage(91);
    scrollSlider.fillTexture = assets.getUiImage(92);
    scrollSlider.knobTexture = assets.getUiImage(100);
    scrollSlider.knobHoveredTexture = assets.getUiImage(101);
    // A knob and track of the colour sliders' size, so a wide sheet can be scrolled; the track's
    // length follows the shown width at each draw.
    scrollSlider.knobWidth = 4.0f;
    scrollSlider.knobHeight = 7.0f;
    scrollSlider.trackHeight = 5.0f;
    scrollSlider.padX = 3.0f;
    scrollSlider.padY = 2.0f;
    // Qualified because a virtual call from a constructor would not reach a derived class's
    // override anyway.
    ImageInput::reset();
}

float ImageInput::sheetWidth() const
{
    return static_cast<float>(sheet.texture.width) * cellScale;
}

float ImageInput::sheetHeight() const
{
    return static_cast<float>(sheet.texture.height) * cellScale;
}

int ImageInput::cellCount() const
{
    return std::max(0, sheet.columns) * std::max(0, sheet.rows);
}

// In whole screen pixels of window: a sheet 640 wide in a visible width of 500.7 overflows by 140.
float ImageInput::overflow() const
{
    return std::max(0.0f, sheetWidth() - std::floor(visibleWidth));
}

void ImageInput::onScrollSliderChanged(int value)
{
    // The slider counts in percent: with an overflow of 140, the value 50 scrolls by 70 pixels.
    scrollOffset = overflow() * static_cast<float>(std::clamp(value, 0, 100)) / 100.0f;
}

void ImageInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    scrollSlider.handleInput(
        input, pointer, [this](int value) { onScrollSliderChanged(value); }, playGrabSound);
    // Cleared before the early returns, so the highlight goes out when the pointer leaves the
    // grid.
    hoveredCell = -1;
    const float cellWidth = std::floor(static_cast<float>(sheet.tileWidth) * cellScale);
    const float cellHeight = std::floor(static_cast<float>(sheet.tileHeight) * cellScale);
    // A cell less than one pixel wide or high floors to 0 and would be a divisor below.
    if (!gridRect.contains(pointer) || cellWidth < 1.0f || cellHeight < 1.0f)
        return;
    // Rows count up from the sheet's bottom, as the tiles' texture rows do.
    const float fromBottom = sheetHeight() - (gridTop - pointer.y);
    const float fromLeft = pointer.x - gridRect.x() + scrollOffset;
    // Floored before the cast, which alone would round -0.5 up to row 0. With cells 16 high, a
    // sheet 64 high and the pointer 50 below its top, fromBottom is 14 and the row is 0.
    const auto row = static_cast<int>(std::floor(fromBottom / cellHeight));
    const auto column = static_cast<int>(std::floor(fromLeft / cellWidth));
    // Only a cell of the drawn sheet can be picked.
    if (row < 0 || row >= sheet.rows || column < 0 || column >= sheet.columns)
        return;
    // With 10 columns, row 2 and column 3 give cell 23.
    hoveredCell = row * sheet.columns + column;
    if (!input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return;
    // A click on a selected cell takes it out, also when only one may be chosen, so the selection
    // can become empty.
    if (selection.erase(hoveredCell) == 0) {
        if (!allowMultiple)
            selection.clear();
        selection.insert(hoveredCell);
    }
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
}

void ImageInput::loadJson(const nlohmann::json& object)
{
    const nlohmann::json* value = findMember(object, key);
    if (!value)
        return;
    if (value->is_number_integer()) {
        selection.insert(jsonInt(*value, key));
        return;
    }
    if (!value->is_array())
        throw DataReadError(key + ": expected a cell number or an array of them, found " + jsonValueText(*value));
    // An array replaces the selection. The set drops duplicates and sorts: [7, 3, 7] is kept as 3
    // and 7. Numbers are not checked here against the sheet's size.
    selection.clear();
    for (const nlohmann::json& element : *value)
        selection.insert(jsonInt(element, key));
}

void ImageInput::reset()
{
    selection.clear();
    backgroundColor = Kelvane::Color(0, 0, 0, 0);
}

void ImageInput::saveJson(nlohmann::json& object)
{
    // With nothing chosen, the object is left as it was given.
    if (selection.empty())
        return;
    if (allowMultiple)
        object[key] = std::vector<int>(selection.begin(), selection.end());
    else
        object[key] = *selection.begin();
}

void ImageInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float fullWidth = sheetWidth();
    const float fullHeight = sheetHeight();
    float top = position.y;
    if (overflow() > 0.0f) {
        scrollSlider.trackWidth = std::floor(visibleWidth) / s;
        scrollSlider.draw(renderer, {std::floor(position.x + 2.0f * s), std::floor(position.y - 11.0f * s)},
                          depth + 10.0f, s, Kelvane::Rect());
        // The sheet starts below the slider's row, so every part of the window is a cell of it.
        top = std::floor(position.y - 11.0f * s);
    } else {
        // A sheet that fits has no slider to scroll it back, so an offset left from a narrower
        // window is dropped.
        scrollOffset = 0.0f;
    }
    // Counts the full sheet height even when part is clipped, so the panels below keep their
    // places. With a scale of 2, a slider row of 22 and a sheet 64 high, it is 22 + 20 + 64 = 106.
    const float advance = (position.y - top) + std::floor(10.0f * s) + fullHeight;
    const float windowTop = std::min(clipTop, top);
    const float windowBottom = std::max(clipBottom, top - std::floor(fullHeight));
    gridTop = top;
    if (windowTop < windowBottom || fullWidth <= 0.0f || fullHeight <= 0.0f) {
        // Replaces the last draw's rectangle, which handleInput would otherwise go on testing
        // clicks against.
        gridRect = Kelvane::Rect();
        position.y -= advance;
        return;
    }
    const float shownWidth = std::min(std::floor(visibleWidth), fullWidth);
    gridRect = Kelvane::Rect(position.x, windowBottom, shownWidth, windowTop - windowBottom);
    // The rectangle starts at its lower edge, measured up from the sheet's bottom: with 48 of 64
    // pixels shown from the top down, it starts at 1 - 48/64 = 0.25 and is 0.75 high.
    const Kelvane::Rect uv(scrollOffset / fullWidth, 1.0f - (top - windowBottom) / fullHeight, shownWidth / fullWidth,
                           (windowTop - windowBottom) / fullHeight);
    renderer.drawTextureById(gridRect, sheet.texture.id, depth + 1.0f, tint, uv);
    AssetRegistry& assets = AssetRegistry::instance();
    if (backgroundColor.r || backgroundColor.g || backgroundColor.b || backgroundColor.a)
        renderer.drawTexture(gridRect, assets.getUiImage(fillImage), depth + 0.9f, backgroundColor);
    if (hoveredCell >= 0)
        drawCell(renderer, hoveredCell, fillImage, Kelvane::Color(200, 200, 200, 50), depth + 1.1f);
    for (const int cell : selection)
        drawCell(renderer, cell, borderImage, Kelvane::Color(50, 200, 50, 255), depth + 1.1f);
    position.y -= advance;
}

void ImageInput::drawCell(Kelvane::Renderer& renderer, int cell, int image, Kelvane::Color color, float depth)
{
    // A loaded number may be negative, and a sheet without columns would divide by zero.
    if (cell < 0 || sheet.columns < 1)
        return;
    const float cellWidth = static_cast<float>(sheet.tileWidth) * cellScale;
    const float cellHeight = static_cast<float>(sheet.tileHeight) * cellScale;
    const int column = cell % sheet.columns;
    const int row = cell / sheet.columns;
    // The reverse of the mapping in handleInput: cell 23 of 10 columns is column 3, row 2, so with
    // cells 16 wide and a scroll of 30 it starts 18 pixels right of the grid's left edge.
    const Kelvane::Rect place(gridRect.x() + static_cast<float>(column) * cellWidth - scrollOffset,
                              gridTop - sheetHeight() + static_cast<float>(row) * cellHeight, cellWidth, cellHeight);
    if (!Kelvane::Rect::overlaps(place, gridRect))
        return;
    // Clipped to the grid, the picture's coordinates cut in proportion.
    const float left = std::max(place.x(), gridRect.x());
    const float right = std::min(place.x() + cellWidth, gridRect.x() + gridRect.width);
    const float bottom = std::max(place.y(), gridRect.y());
    const float topEdge = std::min(place.y() + cellHeight, gridRect.y() + gridRect.height);
    if (right <= left || topEdge <= bottom)
        return;
    // A cell 16 wide that starts 6 pixels left of the grid shows its picture from 6/16 = 0.375
    // over a width of 0.625, so a border is cut off at the edge and not squeezed.
    const Kelvane::Rect uv((left - place.x()) / cellWidth, (bottom - place.y()) / cellHeight, (right - left) / cellWidth,
                           (topEdge - bottom) / cellHeight);
    const Kelvane::Texture& picture = AssetRegistry::instance().getUiImage(image);
    renderer.drawTexture(Kelvane::Rect(left, bottom, right - left, topEdge - bottom), picture, depth, color, uv);
}
