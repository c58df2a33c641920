#include "Kelvane/widgets/MultiSelectBox.h"

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Kelvane {

MultiSelectBox::MultiSelectBox()
{
    initSummary();
}

MultiSelectBox::MultiSelectBox(const Rect& rect, const Texture& frame, Color frameTint,
                               const OptionMap& choices)
    : SelectBox(choices, rect, frame, frameTint)
{
    initSummary();
}

MultiSelectBox::MultiSelectBox(const Rect& rect, const Texture& frame, Color frameTint,
                               const std::map<std::string, std::string>& keyedChoices)
    : SelectBox(keyedChoices, rect, frame, frameTint)
{
    initSummary();
}

void MultiSelectBox::initSummary()
{
    summary.color = Color(200, 200, 200, 255);
    summary.wrapWidth = static_cast<int>(bounds.width - 10.0f);
}

bool MultiSelectBox::isSelected(int id) const
{
    return std::find(selection.begin(), selection.end(), id) != selection.end();
}

Rect MultiSelectBox::removeMark(int entry) const
{
    const float h = entryHeight;
    return Rect(bounds.x() + bounds.width - h - 2.0f,
                bounds.y() - (h + 2.0f) * static_cast<float>(entry + 1) + 3.0f, h - 4.0f, h - 4.0f);
}

void MultiSelectBox::rebuildSummary()
{
    std::vector<std::string> labels;
    for (int id : selection) {
        const auto found = options.find(id);
        labels.push_back(found != options.end() ? found->second : std::string());
    }
    std::string joined;
    for (std::size_t i = 0; i < labels.size(); ++i)
        joined += (i == 0 ? "" : "\n") + labels[i];
    summary.text = std::move(joined);
}

void MultiSelectBox::handleRemoveMarks(glm::vec2 pointer, const SelectionCallback& onChange)
{
    InputManager& input = *inputManager;
    const bool wasCaptured = input.keyboardCaptured;
    input.keyboardCaptured = false;
    hoveredEntry = -1;
    for (int entry = static_cast<int>(selection.size()) - 1; entry >= 0; --entry) {
        if (!removeMark(entry).contains(pointer))
            continue;
        hoveredEntry = entry;
        if (!input.isKeyPressed(LEFT_MOUSE_BUTTON))
            continue;
        selection.erase(selection.begin() + entry);
        onChange(selection);
        input.consumeKey(LEFT_MOUSE_BUTTON);
        rebuildSummary();
        filterOptions();
    }
    if (wasCaptured)
        input.keyboardCaptured = true;
}

void MultiSelectBox::handleInput(glm::vec2 pointer, const SelectionCallback& onChange)
{
    if (!inputManager)
        return;
    handleRemoveMarks(pointer, onChange);
    handleListInput(pointer, [](int, OptionMap) {});
    const int picked = selectedId;
    if (picked == -1)
        return;
    if (!isSelected(picked)) {
        selection.push_back(picked);
        onChange(selection);
    }
    // Stays open with the keyboard, as after a click just inside the box, so more can be picked at once.
    selectedId = -1;
    text.clear();
    filterText.clear();
    focused = true;
    clickPosition = bounds.corners[2] + glm::vec2(1.0f, 1.0f);
    textChanged = true;
    inputManager->textEntryActive = true;
    inputManager->keyboardCaptured = true;
    filterOptions();
}

void MultiSelectBox::handleInputNoCallback(glm::vec2 pointer)
{
    handleInput(pointer, [](std::vector<int>) {});
}

void MultiSelectBox::matchesFilter(int id, const std::string& label)
{
    if (!label.empty() && !isSelected(id) && containsIgnoringCase(label, filterText))
        listedOptions.emplace(id, label);
    textChanged = true;
}

void MultiSelectBox::draw(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip)
{
    const float h = entryHeight;
    const float fontHeight = static_cast<float>(renderer.getFontHeight());
    const Color white(255, 255, 255, 255);
    for (std::size_t k = 0; k < selection.size(); ++k) {
        const int entry = static_cast<int>(k);
        const Rect box(bounds.x(), bounds.y() - (h + 2.0f) * static_cast<float>(entry + 1), bounds.width, h);
        renderer.drawTexture(box, frameTexture, depth, frameColor, Rect(0.0f, 0.0f, 1.0f, 1.0f), scale, clip);
        const auto found = options.find(selection[k]);
        TextLabel label(found != options.end() ? found->second : std::string(), color, 0);
        renderer.drawTextAt(
            label, {box.x() + std::floor(5.0f * scale), box.y() + std::floor(h / 2.0f - fontHeight / 2.0f)},
            clip, depth + 0.1f);
        renderer.drawTile(removeMark(entry), removeSheet,
                          entry == hoveredEntry ? removeHoveredTile : removeTile, depth + 0.1f, scale, white,
                          clip);
    }
    SelectBox::draw(renderer, depth + 0.5f, scale, color, clip);
}

void MultiSelectBox::setSelectedIds(const std::vector<int>& ids)
{
    selection.clear();
    for (int id : ids)
        if (options.count(id) != 0 && !isSelected(id))
            selection.push_back(id);
}

void MultiSelectBox::setSelectedKeys(const std::vector<std::string>& keys)
{
    selection.clear();
    for (const std::string& key : keys)
        for (const auto& [id, optionKey] : optionKeys)
            if (optionKey == key && !isSelected(id))
                selection.push_back(id);
}

std::vector<std::string> MultiSelectBox::selectedKeys() const
{
    std::vector<std::string> keys;
    for (int id : selection) {
        const auto found = optionKeys.find(id);
        if (found != optionKeys.end())
            keys.push_back(found->second);
    }
    return keys;
}

} // namespace Kelvane
