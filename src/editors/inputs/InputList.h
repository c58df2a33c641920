#pragma once
// A titled list of rows, each a whole panel of type T, with an add button beside the title and a
// remove button on every row. The holder panel decides where in the definition the list lives.
// T is built without arguments and copied when the rows behind a removed one move up.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/TileSheet.h"
#include "Kelvane/text/TextLabel.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/RowLayout.h"

// A left click at the pointer, also while a text box holds the keyboard.
bool listButtonClicked(Kelvane::InputManager& input);
// Tile n of the sheet as the list's buttons show it: its grid cell, never a region of its own.
void drawListButton(Kelvane::Renderer& renderer, const Kelvane::Rect& where, int tile, float depth);

template <class T> class InputList : public BaseEntityInput
{
  public:
    std::string title;
    std::vector<T> rows;
    // Width of the separators and place of the remove buttons; 0 takes the defaults.
    float listWidth = 0.0f;
    Kelvane::Rect addButtonRect;
    bool addButtonHovered = false;
    std::vector<Kelvane::Rect> removeButtonRects;
    std::vector<bool> removeButtonHovered;
    // Where the list may draw and take clicks, as inside a scrolled panel; empty for anywhere. A button
    // not wholly inside is neither drawn nor clicked.
    Kelvane::Rect clip;

    explicit InputList(std::string title = "") : title(std::move(title)) {}

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override
    {
        for (T& row : rows)
            row.handleInput(input, pointer);
        // The rectangles are those of the last draw: a frame handles input before it draws.
        addButtonHovered = addButtonRect.contains(pointer);
        if (addButtonHovered && listButtonClicked(input))
            addRow();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            removeButtonHovered[i] = removeButtonRects[i].contains(pointer);
            if (removeButtonHovered[i] && listButtonClicked(input))
                removeRow(i);
        }
    }

    // Every element becomes a row: an array's in order, an object's member values in key order, a
    // single other value as one row, nothing for null.
    void loadJson(const nlohmann::json& value) override
    {
        clearRows();
        if (value.is_null())
            return;
        if (value.is_array() || value.is_object()) {
            for (const nlohmann::json& element : value) {
                addRow();
                rows.back().loadJson(element);
            }
            return;
        }
        addRow();
        rows.back().loadJson(value);
    }

    void reset() override { clearRows(); }

    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override
    {
        const float s = editorScale();
        const Kelvane::Texture& separator = AssetRegistry::instance().getUiImage(118);
        Kelvane::TextLabel heading(title, Kelvane::Color(255, 255, 255, 255), 0);
        renderer.drawText(heading, {position.x + std::floor(2.0f * s), position.y + std::floor(-11.0f * s)},
                          depth + 10.0f, 0.0f, -100.0f, {-1.0f, -1.0f}, clip);
        const float titleWidth = renderer.measureText(heading).x;
        drawAddButton(renderer,
                      {std::floor(position.x + std::floor(std::max(titleWidth + 10.0f * s, 33.0f * s))),
                       std::floor(position.y - 11.0f * s)},
                      depth);
        glm::vec2 pen{std::floor(position.x + 2.0f * s), std::floor(position.y - 14.0f * s)};
        const float separatorWidth = listWidth > 0.0f ? listWidth : std::floor(233.0f * s);
        const float removeX = listWidth > 0.0f ? position.x + std::floor(listWidth - 10.0f * s)
                                               : position.x + std::floor(220.0f * s);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            renderer.drawTexture(Kelvane::Rect(pen.x, std::floor(pen.y + s), separatorWidth, std::floor(2.0f * s)),
                                 separator, depth + 2.0f, Kelvane::Color(255, 255, 255, 255),
                                 Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, clip);
            drawRemoveButton(renderer, {removeX, std::floor(pen.y - 9.0f * s)}, i, depth);
            if constexpr (requires { rows[i].clip; })
                rows[i].clip = clip;
            rows[i].draw(renderer, pen, depth + 0.5f);
            pen.y -= std::floor(3.0f * s);
        }
        position.y = pen.y;
    }

    // Rows for the members of an object (in key order), each filled by the row's setFromJson with the
    // member's key and value; a member holding a list of names gives one row per name. `prepare` gets
    // each new row before it is filled.
    template <class Prepare>
    void loadEntries(const nlohmann::json& value, bool emptyFirst, const Prepare& prepare)
    {
        if (emptyFirst)
            clearRows();
        if (!value.is_object())
            return;
        for (const auto& [key, member] : value.items()) {
            if (member.is_array() && !member.empty() && !member.front().is_number()) {
                for (const nlohmann::json& element : member) {
                    addRow();
                    prepare(rows.back());
                    rows.back().setFromJson(key, element);
                }
                continue;
            }
            addRow();
            prepare(rows.back());
            rows.back().setFromJson(key, member);
        }
    }

    // The rows' boxes in row order; the flag the last one sets on giving the focus up carries on to
    // the next panel.
    bool focusNext(bool& pass) override
    {
        for (T& row : rows)
            if (row.focusNext(pass))
                return true;
        return false;
    }

    // Null for no rows, else one element per row in row order.
    void saveJson(nlohmann::json& place) override
    {
        if (rows.empty()) {
            place = nullptr;
            return;
        }
        place = nlohmann::json::array();
        for (T& row : rows) {
            nlohmann::json element;
            row.saveJson(element);
            place.push_back(std::move(element));
        }
    }

    void addRow()
    {
        rows.emplace_back();
        removeButtonRects.emplace_back();
        removeButtonHovered.push_back(false);
    }

    void removeRow(std::size_t i)
    {
        if (i >= rows.size())
            return;
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        removeButtonRects.erase(removeButtonRects.begin() + static_cast<std::ptrdiff_t>(i));
        removeButtonHovered.erase(removeButtonHovered.begin() + static_cast<std::ptrdiff_t>(i));
    }

    void drawAddButton(Kelvane::Renderer& renderer, glm::vec2 corner, float depth)
    {
        const float side = std::floor(7.0f * editorScale());
        addButtonRect = Kelvane::Rect(corner.x, corner.y, side, side);
        if (!withinClip(addButtonRect)) {
            addButtonRect = outOfReach();
            return;
        }
        drawListButton(renderer, addButtonRect, addButtonHovered ? 11 : 8, depth);
    }

    void drawRemoveButton(Kelvane::Renderer& renderer, glm::vec2 corner, std::size_t i, float depth)
    {
        const float side = std::floor(8.0f * editorScale());
        removeButtonRects[i] = Kelvane::Rect(corner.x, corner.y, side, side);
        if (!withinClip(removeButtonRects[i])) {
            removeButtonRects[i] = outOfReach();
            return;
        }
        drawListButton(renderer, removeButtonRects[i], removeButtonHovered[i] ? 3 : 0, depth + 10.0f);
    }

  private:
    bool withinClip(const Kelvane::Rect& r) const
    {
        return clip.width <= 0.0f || (r.x() >= clip.x() && r.y() >= clip.y() && r.x() + r.width <= clip.x() + clip.width &&
                                      r.y() + r.height <= clip.y() + clip.height);
    }
    static Kelvane::Rect outOfReach() { return Kelvane::Rect(-1.0e6f, -1.0e6f, 0.0f, 0.0f); }

    void clearRows()
    {
        rows.clear();
        removeButtonRects.clear();
        removeButtonHovered.clear();
    }
};

// The list's input; a row its add button made gets the editor's options before anything reads it.
template <class Row, class Options>
void handleRowsWithOptions(InputList<Row>& list, Kelvane::InputManager& input, glm::vec2 pointer, const Options& options)
{
    list.handleInput(input, pointer);
    for (Row& row : list.rows)
        row.useOptions(options);
}

// The array (or null) at `what` as the list's rows, each handed the editor's options before it reads
// its element; anything else is refused by name.
template <class Row, class Options>
void loadRowsWithOptions(InputList<Row>& list, const nlohmann::json* value, const Options& options,
                         std::string_view what)
{
    list.reset();
    if (!value || value->is_null())
        return;
    if (!value->is_array())
        throw DataReadError(std::string(what) + ": expected a list, found " + jsonValueText(*value));
    for (const nlohmann::json& element : *value) {
        list.addRow();
        list.rows.back().useOptions(options);
        list.rows.back().loadJson(element);
    }
}

// The rows that have their choice, as a list's elements: a row without it is left out, as the game
// could not use an entry under "" or -1. Rows answer hasChoice() and choiceLabel().
template <class Row> nlohmann::json chosenRows(InputList<Row>& list)
{
    nlohmann::json rows = nlohmann::json::array();
    for (Row& row : list.rows) {
        if (!row.hasChoice())
            continue;
        nlohmann::json element;
        row.saveJson(element);
        rows.push_back(std::move(element));
    }
    return rows;
}

// Names the first row of the list that lacks its choice.
template <class Row> void noteUnchosen(const InputList<Row>& list, std::vector<std::string>& missing)
{
    for (const Row& row : list.rows)
        if (!row.hasChoice()) {
            missing.push_back(list.title + ": " + row.choiceLabel());
            return;
        }
}
