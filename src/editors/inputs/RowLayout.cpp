/*
 * Lays out and draws the labelled rows of the entity editor's panels, builds their widgets with
 * shared settings and moves values between widgets and JSON. A panel passes one running position
 * through the layout functions: y grows upwards, so each row is hung below that y, drawn, and
 * leaves the y of its own bottom edge for the next. Sizes are interface units multiplied by the
 * scale, which is asked for on every call. The input helpers store the input manager in each box,
 * and the Tab step later uses that stored pointer to take or free the keyboard. The choose
 * functions offer unknown keys as options before selecting them.
 */
#include "editors/inputs/RowLayout.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"

namespace {

// Images, tile sheets and sounds are looked up by separate AssetRegistry calls, so a sheet number
// and an image number are not interchangeable.
constexpr int inputFrameImage = 102;
constexpr int listBackgroundImage = 1;
constexpr int removeMarkSheet = 2;
constexpr int checkboxOffImage = 93;
constexpr int checkboxHoverImage = 94;
constexpr int checkboxOnImage = 95;
constexpr int grabSound = 33;

// A width of zero or less stands for "no area given"; the height is not looked at.
Kelvane::Rect areaOrDefault(const Kelvane::Rect& area)
{
    return area.width > 0.0f ? area : defaultEditorArea();
}

// Draws the label left of a widget, centred on it vertically.
void drawRowLabel(Kelvane::Renderer& renderer, Kelvane::TextLabel& text, float x, float widgetTop,
                  float widgetHeight, float depth, const Kelvane::Rect& clip)
{
    // The y handed to the renderer is the text's lower edge: with widgetTop 100, a widget 20 high
    // and a font 10 high it is 100 - 10 - 5 = 85, so the text spans 85 to 95 inside the widget's
    // 80 to 100.
    const float s = editorScale();
    const auto fontHeight = static_cast<float>(renderer.getFontHeight());
    const glm::vec2 at(std::floor(2.0f * s + x), std::floor(widgetTop - widgetHeight / 2.0f - fontHeight / 2.0f));
    renderer.drawTextAt(text, at, clip, depth);
}

// Width from the row's left edge to its widget, in pixels. labelWidth and gap are in interface
// units, while the measured text is in pixels already. At scale 2 with labelWidth 40 and gap 7, a
// label 50 wide gives max(64, 80) = 80, and one 90 wide pushes its widget out to 104.
float labelColumn(Kelvane::Renderer& renderer, const Kelvane::TextLabel& text, float labelWidth, float gap)
{
    const float s = editorScale();
    const float w = renderer.measureText(text).x;
    return std::floor(std::max(gap * s + w, s * labelWidth));
}

const Kelvane::Color rowTint{255, 255, 255, 255};

} // namespace

float editorScale()
{
    return GlobalSettings::instance().getUiScale();
}

Kelvane::Rect defaultEditorArea()
{
    // At scale 2 a 1280 by 720 window gives x 12, y 0, width 1256 and height 684; since y grows
    // upwards, the height left out is at the top.
    const float s = editorScale();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    return Kelvane::Rect(std::floor(6.0f * s), 0.0f, std::floor(window.x - 12.0f * s), std::floor(window.y - 18.0f * s));
}

Kelvane::Rect layoutInputRow(Kelvane::InputBox& widget, const std::string& label, glm::vec2& position,
                             Kelvane::Renderer& renderer, float labelWidth, float depth, const Kelvane::Rect& area)
{
    const Kelvane::Rect clip = areaOrDefault(area);
    Kelvane::TextLabel text(label, editorTextColor, 0);
    // Measured before anything is placed, because both the widget's x and the clip-bound drawing
    // that follows depend on it.
    const float column = labelColumn(renderer, text, labelWidth, 7.0f);
    // Taken before the draw, so the label is centred on the height the box had on entry even if
    // drawing then changes it.
    const float h = widget.bounds.height;
    widget.setPosition({position.x + column, position.y - h});
    drawRowLabel(renderer, text, position.x, position.y, h, depth, clip);
    widget.draw(renderer, depth, editorScale(), rowTint, clip);
    // A single-line box fits its height to its text when drawn, keeping its top.
    position.y = widget.bounds.y();
    return widget.bounds;
}

Kelvane::Rect layoutSelectBoxRow(Kelvane::SelectBox& box, const std::string& label, glm::vec2& position,
                                 Kelvane::Renderer& renderer, float labelWidth, float depth,
                                 const Kelvane::Rect& area)
{
    return layoutInputRow(box, label, position, renderer, labelWidth, depth, area);
}

Kelvane::Rect layoutMultiSelectRow(Kelvane::MultiSelectBox& box, const std::string& label, glm::vec2& position,
                                   Kelvane::Renderer& renderer, float labelWidth, float depth,
                                   const Kelvane::Rect& area)
{
    const Kelvane::Rect clip = areaOrDefault(area);
    Kelvane::TextLabel text(label, editorTextColor, 0);
    const float column = labelColumn(renderer, text, labelWidth, 7.0f);
    const float h = box.bounds.height;
    // The qualified call runs SelectBox's own setPosition, whatever MultiSelectBox itself
    // declares.
    box.SelectBox::setPosition({position.x + column, position.y - h});
    drawRowLabel(renderer, text, position.x, position.y, h, depth, clip);
    box.draw(renderer, depth, editorScale(), rowTint, clip);
    // Only the row itself is counted here. The chosen entries listed under it take further room,
    // so a caller placing something below them needs belowEntries.
    position.y = box.bounds.y();
    return box.bounds;
}

Kelvane::Rect layoutInputRowWithWidget(Kelvane::InputBox& first, Kelvane::InputBox& second,
                                       const std::string& label, glm::vec2& position, Kelvane::Renderer& renderer,
                                       float labelWidth, float depth, const Kelvane::Rect& area)
{
    const float s = editorScale();
    const Kelvane::Rect clip = areaOrDefault(area);
    Kelvane::TextLabel text(label, editorTextColor, 0);
    const float column = labelColumn(renderer, text, labelWidth, 7.0f);
    // The row is taken to be 10 units high rather than measured: at scale 2 both boxes sit 20
    // pixels below position.y, and the second starts 46 pixels right of the first. Only the first
    // box's bounds move the position on and are returned.
    const float y = position.y + std::floor(-10.0f * s);
    first.setPosition({position.x + column, y});
    second.setPosition({position.x + column + std::floor(23.0f * s), y});
    const float h = first.bounds.height;
    drawRowLabel(renderer, text, position.x, y + h, h, depth + 10.0f, clip);
    first.draw(renderer, depth, s, rowTint, clip);
    second.draw(renderer, depth, s, rowTint, clip);
    position.y = first.bounds.y();
    return first.bounds;
}

Kelvane::Rect layoutCheckboxRow(Kelvane::Checkbox& box, const std::string& label, glm::vec2& position,
                                Kelvane::Renderer& renderer, float labelWidth, float depth,
                                const Kelvane::Rect& area)
{
    const float s = editorScale();
    const Kelvane::Rect clip = areaOrDefault(area);
    Kelvane::TextLabel text(label, editorTextColor, 0);
    const float column = labelColumn(renderer, text, labelWidth, 17.0f);
    const float h = box.bounds.height;
    // The box is shifted one unit left and down from the plain row position. The label below is
    // therefore placed from the box's bounds after the move, not from position.y, to stay centred
    // on it.
    box.Entity2D::setPosition({std::floor(position.x + column - s), std::floor(position.y - h - s)});
    drawRowLabel(renderer, text, position.x, box.bounds.y() + h, h, depth, clip);
    box.draw(renderer, depth, s, rowTint, clip);
    position.y = box.bounds.y();
    return box.bounds;
}

void handleBoxesFocusedFirst(const std::vector<Kelvane::InputBox*>& boxes, Kelvane::InputManager& input,
                             glm::vec2 pointer)
{
    // The order is fixed before any box handles input, since handling can change which box is
    // focused; testing the flag during the handling could skip a box or handle it twice. Within
    // each group the caller's order is kept.
    std::vector<Kelvane::InputBox*> order;
    for (Kelvane::InputBox* box : boxes)
        if (box->focused)
            order.push_back(box);
    for (Kelvane::InputBox* box : boxes)
        if (!box->focused)
            order.push_back(box);
    for (Kelvane::InputBox* box : order) {
        // The handler takes only the pointer position, so the manager has to be stored first. The
        // box keeps that pointer afterwards, and passTabFocus reads it.
        box->setInputManager(&input);
        box->handleInputNoCallback(pointer);
    }
}

void handleCheckboxes(std::initializer_list<Kelvane::Checkbox*> boxes, Kelvane::InputManager& input,
                      glm::vec2 pointer)
{
    for (Kelvane::Checkbox* box : boxes) {
        box->inputManager = &input;
        box->handleInput(pointer);
    }
}

void releaseFocus(Kelvane::InputBox& box)
{
    // Starting with pass false allows only the giving-up branch to run; the pass it then sets is
    // dropped, so no other box gains the focus. An unfocused box is left alone.
    bool pass = false;
    passTabFocus(box, pass);
}

bool passTabFocus(Kelvane::InputBox& box, bool& pass)
{
    // Meant to be called on a panel's boxes in Tab order with one shared pass. With A focused and
    // B next, the call on A frees the keyboard, sets pass and returns false, then the call on B
    // takes the focus and returns true. The caller must stop at true, as pass stays set and the
    // following box would take the focus too.
    if (pass) {
        box.focused = true;
        box.textChanged = true;
        box.clickPosition = box.bounds.corners[0];
        // As a click does: the box holds the keyboard, so no other key handler sees the typing.
        if (box.inputManager) {
            box.inputManager->keyboardCaptured = true;
            box.inputManager->textEntryActive = true;
        }
        return true;
    }
    if (box.focused) {
        box.focused = false;
        box.clickPosition = {-1.0f, -1.0f};
        box.caret = -1;
        box.textIndex = 0;
        if (box.inputManager) {
            box.inputManager->keyboardCaptured = false;
            box.inputManager->textEntryActive = false;
        }
        pass = true;
    }
    return false;
}

Kelvane::InputBox makeTextBox(const Kelvane::Rect& rect, int lengthLimit)
{
    Kelvane::InputBox box(rect, AssetRegistry::instance().getUiImage(inputFrameImage), editorTextColor);
    box.singleLine = true;
    box.maxLength = lengthLimit;
    return box;
}

Kelvane::IntegerInputBox makeIntegerBox(const Kelvane::Rect& rect)
{
    Kelvane::IntegerInputBox box(rect, AssetRegistry::instance().getUiImage(inputFrameImage), editorTextColor);
    box.singleLine = true;
    // Nine digits reach at most 999,999,999, which a 32-bit int holds; ten could overflow it.
    box.maxLength = 9;
    return box;
}

Kelvane::FloatInputBox makeFloatBox(const Kelvane::Rect& rect)
{
    Kelvane::FloatInputBox box(rect, AssetRegistry::instance().getUiImage(inputFrameImage), editorTextColor);
    box.singleLine = true;
    box.precision = 2;
    box.maxLength = decimalLengthLimit;
    return box;
}

Kelvane::SelectBox makeSelectBox(const Kelvane::OptionMap& options, const Kelvane::Rect& rect,
                                 const Kelvane::Scroll& listScroll)
{
    AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::SelectBox box(options, rect, assets.getUiImage(inputFrameImage), editorTextColor);
    box.listBackground = assets.getUiImage(listBackgroundImage);
    box.setScroll(listScroll);
    return box;
}

Kelvane::MultiSelectBox makeMultiSelectBox(const std::map<std::string, std::string>& options,
                                           const Kelvane::Rect& rect, const Kelvane::Scroll& listScroll)
{
    AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::MultiSelectBox box(rect, assets.getUiImage(inputFrameImage), editorTextColor, options);
    box.listBackground = assets.getUiImage(listBackgroundImage);
    box.setScroll(listScroll);
    // Computed once, when the box is made, and used again by belowEntries to find the foot of the
    // list.
    box.entryHeight = std::floor(10.0f * editorScale());
    box.removeSheet = assets.getTileSheet(removeMarkSheet);
    box.removeTile = 0;
    box.removeHoveredTile = 2;
    return box;
}

Kelvane::Checkbox makeCheckbox(const Kelvane::Rect& rect)
{
    AssetRegistry& assets = AssetRegistry::instance();
    return Kelvane::Checkbox(rect, assets.getUiImage(checkboxOffImage), assets.getUiImage(checkboxHoverImage),
                             assets.getUiImage(checkboxOnImage));
}

double shownDecimal(float value)
{
    // JSON has no number for infinity or NaN, so those become 0.
    if (!std::isfinite(value))
        return 0.0;
    // fmt writes a float as the shortest decimal that reads back as that float.
    return std::stod(fmt::format("{}", value));
}

float boundedValue(const Kelvane::FloatInputBox& box)
{
    const float value = box.getValue();
    if (box.showsSetValue())
        return value;
    // With limits 0.5 and 10, a typed 0.2 gives 0.5, 20 gives 10 and 0 stays 0 although it is
    // below the minimum. The inner max keeps the upper bound from falling under the lower one, for
    // which std::clamp is undefined.
    return value == 0.0f ? 0.0f : std::clamp(value, box.minimum, std::max(box.minimum, box.maximum));
}

std::map<std::string, std::string> withUnknownKeys(std::map<std::string, std::string> options,
                                                   const std::vector<std::string>& keys)
{
    // Works on its own copy of the options. An empty key adds nothing, and a repeated key is found
    // the second time round. Only the label is escaped; the map key stays exactly as written, so
    // it can be saved back unchanged.
    for (const std::string& key : keys)
        if (!key.empty() && options.find(key) == options.end())
            options[key] = Kelvane::escapeMarkup(key) + " (unknown)";
    return options;
}

Kelvane::OptionMap withUnknownId(Kelvane::OptionMap options, int id)
{
    if (options.find(id) == options.end())
        options[id] = std::to_string(id) + " (unknown)";
    return options;
}

void chooseKey(Kelvane::SelectBox& box, const std::map<std::string, std::string>& options, const std::string& key)
{
    // The options must be set first, so that a key no loaded mod has is already on offer when it
    // is selected.
    box.setKeyedOptions(withUnknownKeys(options, {key}));
    box.selectByKey(key);
}

std::vector<std::string> elementKeys(const nlohmann::json& value, std::string_view what)
{
    std::vector<std::string> keys;
    // Iterating a JSON object yields its member values, not their names, so {"a": "x"} gives the
    // id read from "x". An empty array or object gives an empty list.
    if (value.is_array() || value.is_object())
        for (const nlohmann::json& element : value)
            keys.push_back(jsonId(element, what));
    else if (!value.is_null())
        keys.push_back(jsonId(value, what));
    return keys;
}

void chooseKeys(Kelvane::MultiSelectBox& box, const std::map<std::string, std::string>& options,
                const nlohmann::json& object, std::string_view key)
{
    const std::vector<std::string> keys = readIdList(object, key);
    box.setKeyedOptions(withUnknownKeys(options, keys));
    box.setSelectedKeys(keys);
}

void chooseIds(Kelvane::MultiSelectBox& box, const Kelvane::OptionMap& options, const nlohmann::json& object,
               std::string_view key)
{
    const std::vector<int> ids = readIntList(object, key);
    Kelvane::OptionMap offered = options;
    // Moving the map in and out avoids copying all the options for each id; the caller's options
    // were copied once above and stay untouched.
    for (int id : ids)
        offered = withUnknownId(std::move(offered), id);
    box.setOptions(offered);
    box.setSelectedIds(ids);
}

float belowEntries(const Kelvane::MultiSelectBox& box, const Kelvane::Rect& placed)
{
    // Each entry takes its height plus 4 pixels: three entries 20 high under a row at y 200 end at
    // 200 - 72 = 128.
    return placed.y() - static_cast<float>(box.selection.size()) * (box.entryHeight + 4.0f);
}

void playGrabSound()
{
    AssetRegistry::instance().playSoundAtVolume(grabSound, GlobalSettings::instance().getEffectsVolume(), 0);
}

float labelColumnUnits(Kelvane::Renderer& renderer, std::initializer_list<const char*> labels, float least, float gap)
{
    const float s = editorScale();
    float widest = 0.0f;
    for (const char* label : labels)
        widest = std::max(widest, renderer.measureText(Kelvane::TextLabel(label, editorTextColor, 0)).x);
    // Rounded up to a whole pixel before dividing by the scale, so no measured label outgrows the
    // column in labelColumn. At scale 2 with gap 7, a widest label of 90.5 needs 104.5, which
    // becomes 105 / 2 = 52.5 units, and every row then gets 105 pixels. The gap must match the row
    // kind's.
    return std::max(least, std::ceil(gap * s + widest) / s);
}

void fitWidth(Kelvane::InputBox& box, float width)
{
    // Leaves the rectangle alone when the width already fits, so a panel may call this on every
    // draw.
    if (box.bounds.width != width)
        box.setRect(Kelvane::Rect(box.bounds.x(), box.bounds.y(), width, box.bounds.height));
}

void keepTailWithin(Kelvane::Renderer& renderer, Kelvane::TextLabel& label, const std::string& prefix,
                    const std::string& tail, float room)
{
    label.text = prefix + tail;
    // Starts from the whole tail and drops one more byte per step until the label fits. Bytes of
    // the form 10xxxxxx continue a UTF-8 letter, so no cut is made there and the text stays as it
    // was for that step. The last letter is always kept, even if the label is still wider than
    // room; an empty tail skips the loop.
    for (std::size_t cut = 1; cut < tail.size() && renderer.measureText(label).x > room; ++cut)
        if ((static_cast<unsigned char>(tail[cut]) & 0xC0) != 0x80)
            label.text = prefix + "..." + tail.substr(cut);
}

float drawNoticeUpFrom(Kelvane::Renderer& renderer, Kelvane::TextLabel& notice, glm::vec2 bottomLeft, float depth)
{
    const float height = renderer.measureText(notice).y;
    const float line = static_cast<float>(renderer.getFontHeight());
    // The text is placed by its first line: a notice 30 high with lines of 10 starts 20 above
    // bottomLeft, which puts its third line there.
    renderer.drawText(notice, glm::floor(glm::vec2(bottomLeft.x, bottomLeft.y + height - line)), depth);
    return height;
}
