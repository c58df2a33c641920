#include "Kelvane/widgets/SelectBox.h"

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Kelvane {

namespace {

const Rect wholePicture(0.0f, 0.0f, 1.0f, 1.0f);

unsigned char lower(char c)
{
    return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

// Lightens an open box: channels above 220 go to 255, the others rise by 35.
Color raised(Color c, int alpha)
{
    auto up = [](int v) { return v > 220 ? 255 : v + 35; };
    return Color(up(c.r), up(c.g), up(c.b), alpha);
}

Rect overlapOf(const Rect& a, const Rect& b)
{
    const float left = std::max(a.x(), b.x());
    const float bottom = std::max(a.y(), b.y());
    const float right = std::min(a.x() + a.width, b.x() + b.width);
    const float top = std::min(a.y() + a.height, b.y() + b.height);
    return Rect(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
}

} // namespace

bool containsIgnoringCase(const std::string& haystack, const std::string& needle)
{
    const auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                                   [](char a, char b) { return lower(a) == lower(b); });
    return found != haystack.end() || needle.empty();
}

SelectBox::SelectBox()
{
    singleLine = true;
}

namespace {

bool holdsKeyedOptions(const OptionMap& options, const OptionMap& keys,
                       const std::map<std::string, std::string>& keyedChoices)
{
    if (options.size() != keyedChoices.size() || keys.size() != keyedChoices.size())
        return false;
    int id = 0;
    auto label = options.begin();
    auto key = keys.begin();
    for (const auto& [choiceKey, choiceLabel] : keyedChoices) {
        if (label->first != id || key->first != id || label->second != choiceLabel || key->second != choiceKey)
            return false;
        ++label;
        ++key;
        ++id;
    }
    return true;
}

} // namespace

SelectBox::SelectBox(const OptionMap& choices, const Rect& rect, const Texture& frame, Color frameTint)
    : InputBox(rect, frame, frameTint), listedOptions(choices), options(choices), listScroll(rect, true)
{
    singleLine = true;
}

SelectBox::SelectBox(const std::map<std::string, std::string>& keyedChoices, const Rect& rect,
                     const Texture& frame, Color frameTint)
    : InputBox(rect, frame, frameTint), listScroll(rect, true)
{
    singleLine = true;
    setKeyedOptions(keyedChoices);
}

void SelectBox::setOptions(const OptionMap& choices)
{
    if (&choices != &options)
        options = choices;
    filterText.clear();
    filterOptions();
}

void SelectBox::setKeyedOptions(const std::map<std::string, std::string>& keyedChoices)
{
    // The editors' panels hand each box its whole list again at every reset, every entity's name to
    // each corpse box: a list the box already holds under the same numbers is not built again.
    if (!holdsKeyedOptions(options, optionKeys, keyedChoices)) {
        options.clear();
        optionKeys.clear();
        int id = 0;
        for (const auto& [key, label] : keyedChoices) {
            optionKeys[id] = key;
            options[id] = label;
            ++id;
        }
    }
    // While filtering, the list is made below.
    if (!filtering)
        listedOptions = options;
    filterText.clear();
    filterOptions();
}

void SelectBox::selectById(int id)
{
    const auto found = options.find(id);
    text = found != options.end() ? found->second : std::string();
    filterText = text;
    // Clearing must not leave a stale id behind for owners that save selectedKey().
    selectedId = found != options.end() ? id : -1;
    if (focused) {
        // Closing an open list also gives the keyboard back.
        focused = false;
        if (inputManager) {
            inputManager->keyboardCaptured = false;
            inputManager->textEntryActive = false;
        }
    }
}

void SelectBox::selectByKey(const std::string& key)
{
    if (key.empty()) {
        selectById(-1);
        return;
    }
    for (const auto& [id, optionKey] : optionKeys) {
        if (optionKey == key) {
            selectById(id);
            return;
        }
    }
}

std::string SelectBox::selectedKey() const
{
    const auto found = optionKeys.find(selectedId);
    return found != optionKeys.end() ? found->second : std::string();
}

std::string SelectBox::highlightedKey() const
{
    const OptionMap& shown = shownOptions();
    if (!focused || highlighted < 0 || highlighted >= static_cast<int>(shown.size()))
        return {};
    const auto found = optionKeys.find(std::next(shown.begin(), highlighted)->first);
    return found != optionKeys.end() ? found->second : std::string();
}

void SelectBox::filterOptions()
{
    if (!filtering)
        return;
    listedOptions.clear();
    for (const auto& [id, label] : options) {
        // An empty label never matches, not even an empty text.
        if (!label.empty() && label == filterText) {
            selectedId = id;
            text = label;
            if (inputManager)
                inputManager->keyboardCaptured = false;
            return;
        }
        selectedId = -1;
        matchesFilter(id, label);
    }
}

void SelectBox::matchesFilter(int id, const std::string& label)
{
    if (!label.empty() && containsIgnoringCase(label, filterText))
        listedOptions.emplace(id, label);
    textChanged = true;
}

float SelectBox::listBottom(float listHeight) const
{
    const float below = bounds.y() - listHeight;
    return below < 0.0f ? bounds.corners[0].y : below;
}

void SelectBox::setPosition(glm::vec2 point)
{
    InputBox::setPosition(point);
    const float height = static_cast<float>(visibleRows) * rowPitch;
    listScroll.bounds = Rect(bounds.x(), listBottom(height), listScroll.bounds.width, height);
    listScroll.setPosition(listScroll.bounds.corners[2]);
}

void SelectBox::setScroll(const Scroll& newScroll)
{
    listScroll = newScroll;
    setPosition(bounds.corners[2]);
}

void SelectBox::handleInputNoCallback(glm::vec2 pointer)
{
    handleListInput(pointer, [](int, OptionMap) {});
}

int SelectBox::scrolledRows() const
{
    if (rowPitch <= 0.0f)
        return 0;
    return std::max(0, static_cast<int>(std::ceil(std::floor(listScroll.getOffset()) / rowPitch)));
}

void SelectBox::handleListKeys(const SelectCallback& onSelect)
{
    InputManager& input = *inputManager;
    const int count = static_cast<int>(shownOptions().size());
    if (input.isKeyPressed(SDLK_BACKSPACE) && !text.empty())
        highlighted = -1;
    if (input.isKeyPressed(SDLK_UP) && highlighted > 0) {
        --highlighted;
        input.consumeKey(SDLK_UP);
    } else if (input.isKeyPressed(SDLK_DOWN) && highlighted < count) {
        ++highlighted;
        input.consumeKey(SDLK_DOWN);
    } else if (input.isKeyPressed(SDLK_TAB) && highlighted < count) {
        if (++highlighted == count)
            highlighted = 0;
        input.consumeKey(SDLK_TAB);
    } else if (input.isKeyPressed(SDLK_RETURN) && highlighted >= 0 && highlighted < count) {
        selectHighlighted(onSelect);
        input.consumeKey(SDLK_RETURN);
    }
}

void SelectBox::handleRows(glm::vec2 pointer, const SelectCallback& onSelect)
{
    InputManager& input = *inputManager;
    const OptionMap& shown = shownOptions();
    const int count = static_cast<int>(shown.size());
    const int skipped = scrolledRows();
    const float shownHeight = static_cast<float>(std::min(visibleRows, count)) * rowPitch;
    const float below = bounds.y() - shownHeight;
    const float lift = below < 0.0f ? bounds.corners[0].y - below : 0.0f;
    for (int row = 0; row < visibleRows && skipped + row < count; ++row) {
        const float bottom = bounds.y() - static_cast<float>(row + 1) * rowPitch + lift;
        // Where the row is drawn: the scroll bar takes the left edge only while it is shown.
        const float left = bounds.x() + 1.0f + (count > visibleRows ? listScroll.bounds.width : 0.0f);
        const Rect area(left, bottom, listRight() - left, rowHeight);
        if (!area.contains(pointer))
            continue;
        highlighted = row + skipped;
        if (input.isKeyPressed(LEFT_MOUSE_BUTTON)) {
            selectHighlighted(onSelect);
            input.consumeKey(LEFT_MOUSE_BUTTON);
            return;
        }
    }
}

void SelectBox::handleListInput(glm::vec2 pointer, const SelectCallback& onSelect)
{
    if (!inputManager)
        return;
    InputManager& input = *inputManager;
    if (focused) {
        input.keyboardCaptured = false;
        if (!filtering && bounds.contains(pointer) && input.isKeyPressed(LEFT_MOUSE_BUTTON)) {
            focused = false;
            input.consumeKey(LEFT_MOUSE_BUTTON);
            input.textEntryActive = false;
            return;
        }
        const float height = static_cast<float>(visibleRows) * rowPitch;
        const float bottom = listBottom(height);
        listScroll.wheelArea = Rect(bounds.x(), bottom, listRight() - bounds.x(), height);
        listScroll.bounds = Rect(bounds.x(), bottom, listScroll.bounds.width, height);
        listScroll.handleInput(input, pointer, [] {});
        handleListKeys(onSelect);
        if (focused && input.isKeyPressed(SDLK_DELETE)) {
            onSelect(-1, optionKeys);
            caret = 0;
            textIndex = 0;
            selectById(-1);
            focused = true;
            input.textEntryActive = true;
            filterOptions();
            input.consumeKey(SDLK_DELETE);
        }
        if (focused)
            handleRows(pointer, onSelect);
        if (focused)
            input.keyboardCaptured = true;
    }
    if (!listScroll.bounds.contains(pointer))
        InputBox::handleInput(pointer, [](std::string) {});
    if (text != filterText) {
        filterText = text;
        if (text.empty()) {
            selectedId = -1;
            onSelect(-1, optionKeys);
        }
        filterOptions();
        highlighted = -1;
    }
}

void SelectBox::selectHighlighted(const SelectCallback& onSelect)
{
    const OptionMap& shown = shownOptions();
    if (highlighted < 0 || highlighted >= static_cast<int>(shown.size()))
        return;
    const auto chosen = std::next(shown.begin(), highlighted);
    selectedId = chosen->first;
    text = chosen->second;
    filterText = text;
    listedOptions.clear();
    focused = false;
    clickPosition = {-1.0f, -1.0f};
    caret = -1;
    textIndex = 0;
    if (inputManager)
        inputManager->textEntryActive = false;
    onSelect(selectedId, optionKeys);
}

void SelectBox::drawClosedBox(Renderer& renderer, float depth, float scale, const Color& color,
                              const Rect& clip)
{
    if (tileSheet.texture.id != 0) {
        const int tile = focused ? focusedTile : hovered ? hoverTile : normalTile;
        renderer.drawTile(bounds, tileSheet, tile, depth, scale, color, clip);
    } else {
        const Color tint = focused ? raised(frameColor, frameColor.a) : frameColor;
        renderer.drawTexture(bounds, frameTexture, depth, tint, wholePicture, scale, clip);
    }
    const float fontHeight = static_cast<float>(renderer.getFontHeight());
    TextLabel label(text, color, 1);
    const float inner = bounds.width - 2.0f * scale;
    const float y = std::floor(bounds.height * 0.5f + bounds.y() - fontHeight * 0.5f);
    if (oneLineLabel && renderer.measureText(label).x > inner) {
        label.alignment = 0;
        const Rect inside(bounds.x() + scale, bounds.y(), inner, bounds.height);
        const Rect cut = clip.width > 0.0f ? overlapOf(inside, clip) : inside;
        renderer.drawTextAt(label, {std::floor(bounds.x() + scale), y}, cut, depth + 0.91f);
        return;
    }
    label.wrapWidth = std::max(0, static_cast<int>(inner));
    renderer.drawTextAt(label, {std::floor(bounds.width * 0.5f + bounds.x()), y}, clip, depth + 0.91f);
}

void SelectBox::drawList(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip)
{
    const float fontHeight = static_cast<float>(renderer.getFontHeight());
    rowPitch = rowHeight = std::floor(fontHeight + 2.0f * scale);
    const OptionMap& shown = shownOptions();
    const int count = static_cast<int>(shown.size());
    const int skipped = scrolledRows();
    const float listHeight = static_cast<float>(std::min(count, visibleRows)) * rowPitch;
    const float below = bounds.y() - listHeight;
    const float lift = below < 0.0f ? bounds.corners[0].y - below : 0.0f;

    if (listBackground.id != 0)
        renderer.drawTexture(Rect(bounds.x(), below + lift, listRight() - bounds.x(), listHeight), listBackground,
                             depth + 80.9f, Color(0, 0, 0, 255), wholePicture, scale, clip);

    const float left = bounds.x() + 1.0f + (count > visibleRows ? listScroll.bounds.width : 0.0f);
    const float right = listRight() - 1.0f;
    int row = 0;
    for (auto option = shown.begin(); option != shown.end() && row < visibleRows; ++option) {
        if (std::distance(shown.begin(), option) < skipped)
            continue;
        const Rect rowRect(left, bounds.y() - static_cast<float>(row + 1) * rowPitch + lift, right - left,
                           rowHeight);
        const bool lit = row == highlighted - skipped;
        if (tileSheet.texture.id != 0)
            renderer.drawTile(rowRect, tileSheet, lit ? hoverTile : normalTile, depth + 80.98f, scale, WHITE,
                              clip);
        else
            renderer.drawTexture(rowRect, frameTexture, depth + 80.98f,
                                 lit ? raised(frameColor, 255)
                                     : Color(frameColor.r, frameColor.g, frameColor.b, 220),
                                 wholePicture, scale, clip);
        TextLabel label(option->second, color, filtering ? 0 : 1);
        const float y = std::floor(rowRect.height * 0.5f + rowRect.y() - fontHeight * 0.5f);
        const float x = filtering ? std::floor(rowRect.x() + scale) : std::floor(rowRect.center().x);
        const Rect rowClip(rowRect.x(), rowRect.y(), rowRect.width - 2.0f * scale, rowRect.height);
        renderer.drawTextAt(label, {x, y}, rowClip, depth + 80.99f);
        ++row;
    }

    if (textChanged) {
        listScroll.range = std::max(0.0f, static_cast<float>(count - visibleRows) * rowPitch);
        listScroll.offset = listScroll.startsAtTop ? listScroll.range : 0.0f;
        if (listScroll.range > 0.0f)
            listScroll.updateHandle();
        textChanged = false;
    }
    if (count > visibleRows)
        listScroll.draw(renderer, depth + 80.98f, scale, color, clip);
}

void SelectBox::draw(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip)
{
    if (filtering)
        InputBox::draw(renderer, depth, scale, color, clip);
    else
        drawClosedBox(renderer, depth, scale, color, clip);
    if (focused)
        drawList(renderer, depth, scale, color, clip);
}

} // namespace Kelvane
