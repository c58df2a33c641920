/*
 * Lets the user edit a list of entity and density pairs and hands them out through getValues.
 * EntityConfigInputList owns the rows and keeps two arrays beside them, the remove buttons'
 * squares and hover states, matched by index. draw works out the squares and the list area, and
 * the next handleInput tests the pointer against them, so a button reacts where it was last shown.
 * A row's change flag is moved up to the list's flag, which the caller reads. Screen y grows
 * upwards here, so the layout subtracts to move down.
 */
#include "editors/inputs/EntityConfigInputs.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/TextLabel.h"
#include "data/assets/AssetRegistry.h"
#include "editors/inputs/InputList.h"
#include "editors/inputs/RowLayout.h"

namespace {

constexpr int spawnBoxSheet = 51;
constexpr float spawnLabelWidth = 23.0f;

} // namespace

// The options are kept by pointer, so they must outlive the row. The density box starts without
// text, which addRow relies on, while reset writes "0".
EntityConfigInput::EntityConfigInput(const EditorOptions& options) : options(&options)
{
    AssetRegistry& assets = AssetRegistry::instance();
    entityBox = makeSelectBox({}, wideBoxRect, listScroll);
    entityBox.setKeyedOptions(options.entities);
    entityBox.frameTexture = Kelvane::Texture();
    entityBox.setTileSheet(assets.getTileSheet(spawnBoxSheet));
    densityBox = makeIntegerBox(narrowBoxRect);
    densityBox.minimum = densityMinimum;
    densityBox.maximum = densityMaximum;
    densityBox.setTileSheet(assets.getTileSheet(spawnBoxSheet));
}

void EntityConfigInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // Every change counts, a cleared choice or text too: the editor must not keep a pair the row no
    // longer shows.
    entityBox.setInputManager(&input);
    entityBox.handleListInput(pointer, [this](int, const Kelvane::OptionMap&) { changed = true; });
    densityBox.setInputManager(&input);
    // The text is compared as well as the callback used, so an edit counts whether or not the box
    // reports it.
    const std::string before = densityBox.text;
    densityBox.handleInput(pointer, [this](const std::string&) { changed = true; });
    if (densityBox.text != before)
        changed = true;
}

// Leaves the change flag alone: putting a row back is not reported as an edit. The full option
// list is set again after the choice is dropped.
void EntityConfigInput::reset()
{
    entityBox.selectById(-1);
    entityBox.setKeyedOptions(options->entities);
    densityBox.text = "0";
}

void EntityConfigInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    // A clip without width means that no list has set one, as when a row is drawn on its own; the
    // fixed band at the row's x is used then.
    const Kelvane::Rect clip = this->clip.width > 0.0f ? this->clip : EntityConfigInputList::listAreaAt(position.x);
    glm::vec2 pen = position;
    layoutSelectBoxRow(entityBox, "Entity", pen, renderer, spawnLabelWidth, depth, clip);
    // The second line is measured from the row's top, not from where the first layout left the
    // pen, so the spacing stays fixed: at scale 2 it is 26 below.
    pen = {position.x, position.y + std::floor(-13.0f * editorScale())};
    const Kelvane::Rect density =
        layoutInputRow(densityBox, "Density", pen, renderer, spawnLabelWidth, depth, clip);
    position.y = density.y();
}

EntityConfigInputList::EntityConfigInputList(const EditorOptions& options) : options(&options)
{
    const float s = editorScale();
    AssetRegistry& assets = AssetRegistry::instance();
    // The track starts on the same fixed band as listAreaAt, 90 units up and 73 high; draw moves
    // it when bandHeight is set.
    scroll = Kelvane::Scroll(Kelvane::Rect(std::floor(4.0f * s), std::floor(90.0f * s), std::floor(6.0f * s),
                                           std::floor(73.0f * s)),
                             true);
    scroll.setStyle(assets.getUiImage(110), assets.getUiImage(82), assets.getUiImage(83), s, 0.0f, 0.0f);
    listArea = listAreaAt(0.0f);
}

Kelvane::Rect EntityConfigInputList::listAreaAt(float x)
{
    const float s = editorScale();
    return Kelvane::Rect(x, std::floor(90.0f * s), std::floor(111.0f * s), std::floor(73.0f * s));
}

void EntityConfigInputList::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const bool overList = listArea.contains(pointer);
    for (EntityConfigInput& row : rows) {
        // Rows scrolled out of the band still have boxes at their drawn places, so the pointer
        // must be over the band before a row may react.
        if (overList)
            row.handleInput(input, pointer);
        // Checked even with the pointer elsewhere, so a flag raised earlier still reaches the
        // list. Clearing it here keeps one edit from being reported twice.
        if (row.changed) {
            changed = true;
            row.changed = false;
        }
    }
    // The squares are those of the last draw: a frame handles input before it draws.
    addButtonHovered = addButtonRect.contains(pointer);
    if (addButtonHovered && listButtonClicked(input))
        addRow();
    // The size is read again on each pass because removeRow shortens the arrays while the loop
    // runs.
    for (std::size_t i = 0; i < removeButtonRects.size(); ++i) {
        removeButtonHovered[i] = overList && removeButtonRects[i].contains(pointer);
        if (removeButtonHovered[i] && listButtonClicked(input))
            removeRow(i);
    }
    scroll.handleInput(input, pointer, playGrabSound);
}

void EntityConfigInputList::reset()
{
    rows.clear();
    removeButtonRects.clear();
    removeButtonHovered.clear();
    // Back to the top of the list.
    scroll.offset = scroll.range;
    if (scroll.range > 0.0f)
        scroll.updateHandle();
}

void EntityConfigInputList::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    listArea = listAreaAt(position.x);
    // The band hangs 2 units below the title's y. At scale 2, with y 400 and a height of 100, it
    // reaches from 296 up to 396.
    if (bandHeight > 0.0f) {
        listArea = Kelvane::Rect(position.x, std::floor(position.y - 2.0f * s - bandHeight), listArea.width,
                                 bandHeight);
        // The track follows the band up or down; it keeps its column.
        const Kelvane::Rect& track = scroll.bounds;
        if (track.y() != listArea.y() || track.height != listArea.height) {
            scroll.setRect(Kelvane::Rect(track.x(), listArea.y(), track.width, listArea.height));
            scroll.updateHandle();
        }
    }
    scroll.wheelArea = listArea;
    Kelvane::TextLabel title("Entity Spawns:", Kelvane::Color(255, 255, 255, 255), 0);
    renderer.drawText(title, position, depth + 10.0f);
    const float titleWidth = renderer.measureText(title).x;
    const float side = std::floor(7.0f * s);
    // The button follows the title but stops at 66 units: at scale 2 a title 100 wide puts it at
    // 120, and one 120 wide at 132 instead of 140.
    addButtonRect =
        Kelvane::Rect(std::floor(std::floor(std::min(10.0f * s + titleWidth, 66.0f * s)) + position.x),
                      std::floor(position.y), side, side);
    drawListButton(renderer, addButtonRect, addButtonHovered ? 11 : 8, depth);

    const float rowX = std::floor(position.x + 4.0f * s);
    const float startY = std::floor(position.y - 2.0f * s) + std::floor(scroll.getOffset());
    float y = startY;
    const float removeSide = std::floor(8.0f * s);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The square is stored for rows outside the band too; handleInput ignores those by its own
        // test of the pointer against the band.
        removeButtonRects[i] = Kelvane::Rect(std::floor(std::floor(100.0f * s) + position.x),
                                             std::floor(y - 9.0f * s), removeSide, removeSide);
        // A button is drawn only where it lies wholly inside the list area, so none sticks out.
        const Kelvane::Rect& button = removeButtonRects[i];
        if (listArea.contains(button.corners[1]) && listArea.contains(button.corners[2]))
            drawListButton(renderer, button, removeButtonHovered[i] ? 3 : 0, depth + 10.0f);
        glm::vec2 pen{rowX, y};
        rows[i].clip = listArea;
        rows[i].draw(renderer, pen, depth + 0.5f);
        y = pen.y - std::floor(3.0f * s);
    }

    // Each row counts as 26 units. At scale 2 with the fixed band, five rows give 260 - 146 = 114,
    // and two rows fit, giving 0.
    const float range =
        std::max(0.0f, std::floor(26.0f * s) * static_cast<float>(rows.size()) - listArea.height);
    if (range != scroll.range) {
        // A view at the top stays at the top.
        if (scroll.offset == scroll.range)
            scroll.offset = range;
        scroll.range = range;
        // A view further down keeps its offset as far as the new range allows: when the range
        // falls from 114 to 62, an offset of 50 stays and 80 becomes 62.
        scroll.offset = std::clamp(scroll.offset, 0.0f, range);
        scroll.updateHandle();
    }
    scroll.draw(renderer, depth + 5.1f, s, Kelvane::Color(255, 255, 255, 255), Kelvane::Rect());
    // This is the y below the last row as scrolled, not the lower edge of the band.
    position.y = y;
}

void EntityConfigInputList::addRow()
{
    // All three arrays must grow together, since handleInput and draw use one index for them. The
    // new button has no place until the next draw.
    rows.emplace_back(*options);
    removeButtonRects.emplace_back();
    removeButtonHovered.push_back(false);
}

void EntityConfigInputList::removeRow(std::size_t index)
{
    // An index past the end is ignored and does not raise the change flag.
    if (index >= rows.size())
        return;
    const auto at = static_cast<std::ptrdiff_t>(index);
    rows.erase(rows.begin() + at);
    removeButtonRects.erase(removeButtonRects.begin() + at);
    removeButtonHovered.erase(removeButtonHovered.begin() + at);
    changed = true;
}

std::vector<std::pair<std::string, int>> EntityConfigInputList::getValues() const
{
    std::vector<std::pair<std::string, int>> values;
    values.reserve(rows.size());
    // No row is skipped or merged: two rows with the same entity give two pairs, and a pair's
    // index is its row's index.
    for (const EntityConfigInput& row : rows)
        values.emplace_back(row.entityBox.selectedKey(), row.densityBox.getValue());
    return values;
}
