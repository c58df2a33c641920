// The entity editor's drawing: header, picker, panels, menu bar and definition list. Buttons act while
// they are drawn, as in every editor.

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "Kelvane/input/InputManager.h"
#include "core/ScreenId.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "editors/entity/EntityMakerScreen.h"
#include "editors/inputs/RowLayout.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// The blank image is stretched and tinted wherever a plain filled rectangle is needed: the
// notice's backing, the panels' frames and the list rows' stripes.
constexpr int kMakerBlank = 1;
constexpr int kMakerItemSlot = 4;
constexpr int kMakerItemSlotBack = 5;
constexpr int kMakerBackground = 72;
constexpr int kMakerHeaderStrip = 109;
constexpr int kMakerMenuTop = 119;
constexpr int kMakerPickerSheet = 54;
constexpr int kMakerIconSheet = 11;
constexpr int kRowNameStyle = 315;
// Tooltips of the list rows' buttons: open, copy into, copy appearance.
constexpr int kRowButtonTexts[3] = {259, 260, 261};
// Indexed by the button number less one, like the tooltips: button 1, the rightmost, shows tile 2
// and button 3 shows tile 0.
constexpr int kRowButtonIcons[3] = {2, 1, 0};
constexpr Kelvane::Color kHeadingColour{225, 225, 225, 255};
// The glyph panel shows its tiles on the floor the background panel holds as it is edited.
constexpr int kBackgroundComponent = 6;
// drawPanels goes through the ids in rising order, so 6 is drawn before 25 and the glyph reads a
// background already filled in for this frame. The relay depends on that order.
constexpr int kGlyphComponent = 25;

// The components the picker offers, in id order.
const std::vector<int>& offeredComponents()
{
    // Built on the first call and kept for good. Ids start at 1 because entry 0 of the component
    // arrays is unused, so a position in this list is not a component id.
    static const std::vector<int> offered = [] {
        std::vector<int> ids;
        for (int id = 1; id <= entityComponentCount; ++id)
            if (!entityComponentType(id).hidden)
                ids.push_back(id);
        return ids;
    }();
    return offered;
}

// The overlap of two rectangles, kept from going negative. A rectangle from x 10 to 30 against a
// clip from 20 to 50 gives x 20, width 10; two that do not meet give a size of zero.
Kelvane::Rect clipTo(const Kelvane::Rect& rect, const Kelvane::Rect& clip)
{
    const float left = std::max(rect.x(), clip.x());
    const float bottom = std::max(rect.y(), clip.y());
    const float right = std::min(rect.x() + rect.width, clip.x() + clip.width);
    const float top = std::min(rect.y() + rect.height, clip.y() + clip.height);
    return Kelvane::Rect(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
}

// Reads a JSON colour of three or more numbers and falls back to white for anything else. Parts
// are clamped before the cast, so 300 becomes 255 and -5 becomes 0. A part that is not a number
// counts as 255, and a fourth value is ignored: the result is fully opaque.
Kelvane::Color colourOf(const nlohmann::json& value)
{
    Kelvane::Color colour{255, 255, 255, 255};
    if (!value.is_array() || value.size() < 3)
        return colour;
    const auto part = [&](std::size_t i) {
        return value[i].is_number() ? static_cast<std::uint8_t>(std::clamp(value[i].get<double>(), 0.0, 255.0)) : 255;
    };
    return Kelvane::Color{part(0), part(1), part(2), 255};
}

// Looks a key up without throwing on odd data: null when the parent is no object or lacks the key.
// The pointer leads into the parent, so it holds only while the parent stays unchanged. A key
// stored as JSON null still gives a pointer, which is why callers check the type as well.
const nlohmann::json* memberOf(const nlohmann::json& parent, const char* key)
{
    if (!parent.is_object())
        return nullptr;
    const auto found = parent.find(key);
    return found == parent.end() ? nullptr : &*found;
}

} // namespace

// Only asks about the press. Whoever acts on it must consume the button, or a control drawn later
// in the same frame would answer the same click.
bool EntityMakerScreen::clicked(Kelvane::InputManager& input) const
{
    return input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
}

// The order matters because clicks are handled on the way: a component switched on in the picker
// already has its panel drawn in this frame, since the panels come after it. Every part expects
// font 0 to be current, as the layout is measured with its height.
void EntityMakerScreen::drawInterface(Kelvane::InputManager& input, glm::vec2 pointer)
{
    Kelvane::Renderer& r = *renderer;
    r.setCurrentFont(0);
    r.drawTexture(leftPanel, AssetRegistry::instance().getUiImage(kMakerBackground), 0.0f, Kelvane::WHITE);
    drawHeader();
    drawComponentPicker(input, pointer);
    drawPanels();
    drawMenuBar(input, pointer);
    drawDefinitionList(input, pointer);
    for (Kelvane::Scroll* bar : {&componentScroll, &definitionScroll, &panelScroll})
        bar->draw(r, 10.0f, 1.0f, Kelvane::WHITE, Kelvane::Rect());
    if (!notice.empty()) {
        // Along the bottom of the panel area, over the panels, until a save goes through.
        const float s = scale;
        const Kelvane::Rect area = panelArea();
        Kelvane::TextLabel shown(notice, Kelvane::Color{230, 190, 90, 255}, 0);
        shown.parseMarkup = false;
        shown.wrapWidth = static_cast<int>(area.width - std::floor(8.0f * s));
        // The text is drawn first because its wrapped height is known only then, and the backing
        // is sized from it. Depth 80.1 against 80.0 keeps the text in front although the backing
        // is drawn later.
        const float height =
            drawNoticeUpFrom(r, shown, {area.x() + std::floor(4.0f * s), std::floor(3.0f * s)}, 80.1f);
        r.drawTexture(Kelvane::Rect(area.x(), 0.0f, area.width, std::floor(height + 6.0f * s)),
                      AssetRegistry::instance().getUiImage(kMakerBlank), 80.0f, Kelvane::Color{20, 12, 12, 235});
    }
}

// The fixed caption stands only while editedId is empty. Otherwise keepTailWithin sets the label
// from the prefix and the id, held to the left panel's width less 8 scaled pixels.
void EntityMakerScreen::drawHeader()
{
    const float s = scale;
    const std::string prefix = "Editing Entity ";
    Kelvane::TextLabel header("Creating New Entity", editorTextColor, 1);
    header.parseMarkup = false;
    if (!state.editedId.empty())
        keepTailWithin(*renderer, header, prefix, state.editedId, leftPanel.width - std::floor(8.0f * s));
    const float line = static_cast<float>(renderer->getFontHeight());
    renderer->drawText(header, glm::floor(glm::vec2(leftPanel.width * 0.5f, window.y - 8.0f * s - line)), 10.0f, 0.0f,
                       0.0f, {-1.0f, -1.0f}, Kelvane::Rect(0.0f, 0.0f, leftPanel.width, window.y));
}

// The rectangle of the row at a position in the offered list, not of a component id. Y grows
// upwards, so later rows have smaller y and a larger scroll offset lifts the rows. With scale 1,
// the bar's top at 200 and no offset, row 0 covers 185 to 199 and row 1 covers 170 to 184, one
// pixel apart.
Kelvane::Rect EntityMakerScreen::pickerRow(int shownIndex) const
{
    const float s = scale;
    const Kelvane::Rect& bar = componentScroll.bounds;
    const float top = bar.y() + bar.height;
    const float k = static_cast<float>(shownIndex + 1);
    return Kelvane::Rect(std::floor(17.0f * s), std::floor(top + componentScroll.getOffset() - (14.0f * s + 1.0f) * k),
                         std::floor(93.0f * s), std::floor(14.0f * s));
}

void EntityMakerScreen::drawComponentPicker(Kelvane::InputManager& input, glm::vec2 pointer)
{
    Kelvane::Renderer& r = *renderer;
    const float s = scale;
    AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const Kelvane::Rect& bar = componentScroll.bounds;
    const float line = static_cast<float>(r.getFontHeight());

    const Kelvane::Rect title(std::floor(leftPanel.width * 0.5f - std::floor(70.0f * s) * 0.5f),
                              std::floor(4.0f * s + bar.y() + bar.height), std::floor(70.0f * s), std::floor(17.0f * s));
    r.drawTexture(title, assets.getUiImage(kMakerMenuTop), 10.0f, Kelvane::WHITE);
    Kelvane::TextLabel heading("Select Components", editorTextColor, 1);
    r.drawText(heading, glm::floor(glm::vec2(title.x() + title.width * 0.5f, title.y() + title.height * 0.5f - line * 0.5f)),
               10.1f, 0.0f, 0.0f, {-1.0f, -1.0f}, title);

    const float right = bar.x() + bar.width;
    // The column right of the scroll bar, as high as the bar: it clips the drawing and also limits
    // where the pointer counts.
    const Kelvane::Rect visible(std::floor(right), bar.y(), leftPanel.width - std::floor(right), bar.height);
    const std::vector<int>& offered = offeredComponents();
    // The height of all rows less the height in view. With scale 1, twenty rows of 15 pixels in a
    // bar of 100 give a range of 200; a list that fits gives a negative value, which
    // setScrollRange turns into zero.
    setScrollRange(componentScroll, static_cast<float>(offered.size()) * (14.0f * s + 1.0f) - bar.height);

    const Kelvane::TileSheet& sheet = assets.getTileSheet(kMakerPickerSheet);
    for (std::size_t k = 0; k < offered.size(); ++k) {
        const int id = offered[k];
        const Kelvane::Rect row = pickerRow(static_cast<int>(k));
        // Rows scrolled out of the column are neither drawn nor clicked.
        if (row.y() + row.height <= visible.y() || row.y() >= visible.y() + visible.height)
            continue;
        // Both tests are needed: a row half scrolled out still has its full rectangle, and its
        // hidden part must not react.
        const bool hovered = row.contains(pointer) && visible.contains(pointer);
        const bool enabled = state.componentEnabled[static_cast<std::size_t>(id)];
        // Hovering wins over the enabled look, so a row that is on shows tile 1 under the pointer
        // and tile 2 again once the pointer leaves.
        r.drawTile(row, sheet, hovered ? 1 : (enabled ? 2 : 0), 0.5f, s, Kelvane::WHITE, visible);
        Kelvane::TextLabel label(std::string(entityComponentType(id).label), editorTextColor, 0);
        label.parseMarkup = false;
        r.drawTextAt(label, glm::floor(glm::vec2(7.0f * s + row.x(), row.height * 0.5f + row.y() - line * 0.5f)),
                     clipTo(row, visible), 10.0f);
        if (!hovered)
            continue;
        drawTooltipBox(r, row, messages.getComponentTypeText(id, true));
        if (clicked(input)) {
            // Consumed before the toggle, so nothing drawn afterwards in this frame takes the same
            // press.
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            state.toggleComponent(id);
            playEntityEditorClick();
        }
    }
}

// The space right of the left panel and below the menu bar, whose buttons are 17 scaled pixels
// high. It clips the panels' frames and headings and decides in handleInput whether panels get the
// pointer. A window of 1280 by 720 at scale 1 gives x 127, width 1147 and height 703.
Kelvane::Rect EntityMakerScreen::panelArea() const
{
    const float s = scale;
    return Kelvane::Rect(std::floor(6.0f * s + leftPanel.width), 0.0f, std::floor(window.x - leftPanel.width - 12.0f * s),
                         std::floor(window.y - std::floor(17.0f * s)));
}

// Stacks one framed box per enabled component, top down, in one or two columns. A box's height is
// known only after its panels have drawn, so the frame follows its contents and relies on lower
// depths to lie behind them.
void EntityMakerScreen::drawPanels()
{
    Kelvane::Renderer& r = *renderer;
    const float s = scale;
    const float W = window.x;
    const float H = window.y;
    const Kelvane::Rect area = panelArea();
    const Kelvane::Texture& blank = AssetRegistry::instance().getUiImage(kMakerBlank);
    const Kelvane::Texture& strip = AssetRegistry::instance().getUiImage(kMakerHeaderStrip);
    const MessageDatabase& messages = MessageDatabase::instance();
    const float line = static_cast<float>(r.getFontHeight());

    // How far each column is filled, measured down from the window's top. Starting at 19 scaled
    // pixels clears the menu bar's 17.
    float first = std::floor(19.0f * s);
    float second = first;
    const float x1 = std::floor(133.0f * s + std::floor(3.0f * s));
    const float x2 = std::floor((W - 133.0f * s) * 0.5f + 133.0f * s + std::floor(3.0f * s));
    // At scale 1 in a window 1280 wide, two columns start at 136 and 709 and are 566 wide, so the
    // first ends at 702 and leaves 7 pixels between them. A single column has a fixed width
    // instead.
    const float width = twoColumns ? std::floor((W - 133.0f * s) * 0.5f - 7.0f * s) : std::floor(250.0f * s);
    const float shift = std::floor(panelScroll.getOffset());

    // Filled by the background panel when it is drawn, read by the glyph panel drawn after it.
    nlohmann::json floorRelay = {{"background", {{"color", {35, 15, 15}}}}};
    for (int id = 1; id <= entityComponentCount; ++id) {
        if (!state.componentEnabled[static_cast<std::size_t>(id)])
            continue;
        const std::vector<BaseEntityInput*>& shown = state.panelsOf(id);
        if (shown.empty())
            continue;
        // The next box goes to the column filled less, the left one on a tie. With one column this
        // is true for every box, and second keeps its starting value.
        const bool left = !twoColumns || first <= second;
        glm::vec2 p(left ? x1 : x2, std::floor(H - (left ? first : second)) + shift);
        const float top = p.y;
        // Leaves room for the heading strip before the first panel starts.
        p.y -= std::floor(line + 5.0f * s);
        for (BaseEntityInput* panel : shown) {
            // Loaded before each draw, so an edited background colour shows behind the glyph at
            // once. While the background component is off, nothing overwrites the relay and its
            // starting colour of 35, 15, 15 is used.
            if (id == kGlyphComponent)
                panel->loadJson(floorRelay);
            panel->draw(r, p, 5.0f);
            if (id == kBackgroundComponent)
                panel->saveJson(floorRelay);
        }
        // The panels share p, and the distance it has come down from top is the height they took.
        // The extra 5 scaled pixels are split into 3 below the contents and 2 above top. At scale
        // 1, contents from 600 down to 500 give a length of 105 and a box from 497 to 602.
        const float length = std::floor(top - p.y + 5.0f * s);
        const float bottom = p.y - std::floor(3.0f * s);
        // The outer rectangle sticks out by one scaled pixel on each side and shows as a border
        // around the fill. Depths 0.0, 0.01 and 0.02 put border, fill and heading strip in that
        // order, all behind the panels at 5.
        const Kelvane::Rect frame(std::floor(p.x - s), std::floor(bottom - s), std::floor(width + 2.0f * s),
                                  std::floor(length + 2.0f * s));
        r.drawTexture(clipTo(frame, area), blank, 0.0f, Kelvane::Color{25, 9, 9, 255});
        r.drawTexture(clipTo(Kelvane::Rect(p.x, bottom, width, length), area), blank, 0.01f,
                      Kelvane::Color{35, 15, 15, 255});
        const Kelvane::Rect header(std::floor(s + p.x), std::floor(bottom + length - 10.0f * s),
                                   std::floor(width - 2.0f * s), std::floor(10.0f * s));
        r.drawTexture(header, strip, 0.02f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), std::ceil(s * 0.5f),
                      area);
        // An empty clip would draw the heading unclipped: one scrolled out of the area is left out.
        const Kelvane::Rect headingClip = clipTo(header, area);
        if (headingClip.width >= 1.0f && headingClip.height >= 1.0f) {
            Kelvane::TextLabel heading(messages.getComponentTypeText(id, false), kHeadingColour, 1);
            heading.parseMarkup = false;
            r.drawTextAt(heading,
                         glm::floor(glm::vec2(header.x() + header.width * 0.5f, header.y() + header.height * 0.5f - line * 0.5f)),
                         headingClip, 5.0f);
        }
        (left ? first : second) += std::floor(length + 2.0f * s);
    }
    // Taken from the fuller column, with 67 scaled pixels to spare so the last box can be scrolled
    // clear of the window's lower edge. A column filled to 900 in a window 720 high gives 67 + 900
    // - 720 = 247 at scale 1. The range is known only after drawing, so a change in height affects
    // scrolling from the next frame on.
    setScrollRange(panelScroll, std::floor(67.0f * s) + std::max(first, second) - H);
}

// Places the button at a position from 0 to 5. At scale 1 a window 1280 wide leaves room for 190
// pixels each, so the usual 70 is used. At 500 wide the room is 60, and the sixth button ends at
// 127 + 5 * 62 + 60 = 497.
Kelvane::Rect EntityMakerScreen::menuButton(int index) const
{
    const float s = scale;
    // Narrower buttons where six of the usual width would leave the window.
    const float fit = std::floor((window.x - std::floor(127.0f * s)) / 6.0f) - std::floor(2.0f * s);
    const float bw = std::min(std::floor(70.0f * s), fit);
    const float bh = std::floor(17.0f * s);
    const float step = std::floor(2.0f * s + bw);
    return Kelvane::Rect(std::floor(127.0f * s) + static_cast<float>(index) * step, std::floor(window.y - bh), bw, bh);
}

void EntityMakerScreen::drawMenuBar(Kelvane::InputManager& input, glm::vec2 pointer)
{
    Kelvane::Renderer& r = *renderer;
    const float s = scale;
    const Kelvane::Texture& image = AssetRegistry::instance().getUiImage(kMakerMenuTop);
    const float line = static_cast<float>(r.getFontHeight());
    // Positions in kEntityMenuBar carry meaning here: 0 gets the save button's colours and hint, 5
    // its own depth, and the switch below picks the action by the same number. Reordering the
    // captions means changing all of these.
    for (int i = 0; i < static_cast<int>(std::size(kEntityMenuBar)); ++i) {
        const Kelvane::Rect rect = menuButton(i);
        const bool hovered = rect.contains(pointer);
        const std::uint8_t alpha = hovered ? 255 : 180;
        const float depth = i == 5 ? 40.0f : 70.0f;
        // The save button tells the state of the work: red while there are unsaved changes, green
        // otherwise.
        const Kelvane::Color background =
            i != 0 ? Kelvane::WHITE
                   : (state.unsaved ? Kelvane::Color{255, 0, 0, alpha} : Kelvane::Color{0, 255, 0, alpha});
        r.drawTexture(rect, image, depth, background);
        const Kelvane::Color text{200, 200, 200, alpha};
        Kelvane::TextLabel caption(kEntityMenuBar[i], text, 1);
        const float middle = rect.y() + rect.height * 0.5f;
        // The save caption is moved up by two scaled pixels to make room for the shortcut hint
        // under it.
        r.drawText(caption, glm::floor(glm::vec2(rect.x() + rect.width * 0.5f, middle - line * 0.5f + (i == 0 ? 2.0f * s : 0.0f))),
                   depth + 0.1f, 0.0f, 0.0f, {-1.0f, -1.0f}, rect);
        if (i == 0) {
            r.setCurrentFont(5);
            Kelvane::TextLabel hint("(ctrl + s)", text, 1);
            r.drawText(hint, glm::floor(glm::vec2(rect.x() + rect.width * 0.5f, rect.y() + std::floor(s))), 100.1f, 0.0f,
                       0.0f, {-1.0f, -1.0f}, rect);
            // Font 0 must be current again, since the remaining buttons and the definition list
            // measure and draw with whatever font is set.
            r.setCurrentFont(0);
        }
        if (!hovered || !clicked(input))
            continue;
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        playEntityEditorClick();
        switch (i) {
        case 0:
            saveDefinition();
            break;
        case 1:
            resetEditor();
            break;
        case 2:
            switchTo(ScreenId::MapMaker);
            break;
        case 3:
            switchTo(ScreenId::Animator);
            break;
        case 4:
            saveAndReloadAssets();
            break;
        default:
            switchTo(ScreenId::DataTable);
            break;
        }
        // One press does one thing. The action may have switched screens or replaced the panels,
        // so the loop stops here and the buttons after the clicked one are left out for this
        // frame.
        return;
    }
}

// Rows hang down from the top of the scroll bar, one step per index, and the offset lifts them.
// The height comes from the current font, so font 0 must be set. With a font height of 14 and
// scale 1 a row is 16 high and the step is 17.
Kelvane::Rect EntityMakerScreen::definitionRow(int index) const
{
    const float s = scale;
    const float rowHeight = std::floor(2.0f * s + static_cast<float>(renderer->getFontHeight()));
    const float step = std::floor(rowHeight + s);
    const Kelvane::Rect& bar = definitionScroll.bounds;
    const float top = bar.y() + bar.height;
    return Kelvane::Rect(std::floor(16.0f * s),
                         std::floor(definitionScroll.getOffset()) + top - static_cast<float>(index + 1) * step,
                         std::floor(100.0f * s), rowHeight);
}

// Buttons count from 1 at the right end towards the left. At scale 1 a row from 16 to 116 puts
// button 1 at x 107, button 2 at 98 and button 3 at 89, each 8 wide.
Kelvane::Rect EntityMakerScreen::rowButton(int index, int button) const
{
    const float s = scale;
    const Kelvane::Rect row = definitionRow(index);
    const float v = std::floor(8.0f * s);
    const float iy = std::floor(row.height * 0.5f + row.y() - v * 0.5f);
    const float x1 = std::floor(row.x() + row.width - (v + s));
    return Kelvane::Rect(x1 - static_cast<float>(button - 1) * (v + 1.0f), iy, v, v);
}

// Draws the search box and the rows in view, and acts on the three buttons of each row. The rows
// come from searchResults, which updateSearch replaces during input, so references into it hold
// for the length of this call.
void EntityMakerScreen::drawDefinitionList(Kelvane::InputManager& input, glm::vec2 pointer)
{
    Kelvane::Renderer& r = *renderer;
    const float s = scale;
    AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const float line = static_cast<float>(r.getFontHeight());

    Kelvane::TextLabel label("Entity:", editorTextColor, 0);
    const Kelvane::Rect& box = searchBox.bounds;
    r.drawText(label, glm::floor(glm::vec2(std::floor(4.0f * s), box.height * 0.5f + box.y() - std::floor(line * 0.5f))),
               10.0f);
    searchBox.draw(r, 10.0f, s, Kelvane::WHITE, Kelvane::Rect());

    const Kelvane::TextLabel& style = messages.getMessage(kRowNameStyle);
    const Kelvane::Rect& bar = definitionScroll.bounds;
    const float barRight = std::floor(bar.x() + bar.width);
    const Kelvane::Rect visible(barRight, bar.y(), leftPanel.width - barRight, bar.height);
    const float v = std::floor(8.0f * s);
    const bool click = clicked(input);
    const int count = static_cast<int>(searchResults.size());
    // Must stay equal to the step in definitionRow, or the first row worked out from the offset
    // would not be the one at the top.
    const float step = std::floor(std::floor(2.0f * s + line) + s);
    // Only the rows in view: the first is where the scroll has moved the list to.
    const int firstShown = std::max(0, static_cast<int>(std::floor(definitionScroll.getOffset() / step)) - 1);
    for (int k = firstShown; k < count; ++k) {
        const Kelvane::Rect row = definitionRow(k);
        // Rows only go further down from here, so the first one below the column ends the loop. A
        // long list costs no more than the rows in view.
        if (row.y() + row.height < visible.y())
            break;
        if (row.y() > visible.y() + visible.height)
            continue;
        const nlohmann::json& entry = searchResults[static_cast<std::size_t>(k)];
        const nlohmann::json* idValue = memberOf(entry, "id");
        // An entry without a text id is still listed, but its buttons do nothing, as there is no
        // id to open. One without a text name shows its id instead.
        const std::string id = idValue && idValue->is_string() ? idValue->get<std::string>() : std::string();
        const nlohmann::json* nameValue = memberOf(entry, "name");
        const std::string name = nameValue && nameValue->is_string() ? nameValue->get<std::string>() : id;

        // Reaches one scaled pixel below the row to cover the gap before the next one, so
        // neighbouring stripes touch.
        const Kelvane::Rect back(row.x(), row.y() - s, row.width, row.height + s);
        const bool rowHovered = row.contains(pointer) && visible.contains(pointer);
        const Kelvane::Texture& blank = assets.getUiImage(kMakerBlank);
        if (!id.empty() && id == state.editedId)
            r.drawTexture(clipTo(back, visible), blank, 0.5f, Kelvane::Color{45, 45, 45, 255});
        else if (rowHovered)
            r.drawTexture(clipTo(back, visible), blank, 0.5f, Kelvane::Color{30, 30, 30, 255});
        else if (k % 2 == 0)
            r.drawTexture(clipTo(back, visible), blank, 0.5f, Kelvane::Color{15, 15, 15, 255});

        const float iy = std::floor(row.height * 0.5f + row.y() - v * 0.5f);
        const Kelvane::Rect icon(row.x(), iy, v, v);
        const nlohmann::json* glyph = memberOf(entry, "glyph");
        const nlohmann::json* frames = glyph ? memberOf(*glyph, "frames") : nullptr;
        // The icon is the first frame alone, without animation. Each level is checked because a
        // definition may lack any of these keys; a frame without a whole-number tile index draws
        // no glyph, and one without a colour is drawn white.
        if (frames && frames->is_array() && !frames->empty()) {
            const nlohmann::json& frame = frames->front();
            const nlohmann::json* tile = memberOf(frame, "index");
            const nlohmann::json* colour = memberOf(frame, "color");
            if (tile && tile->is_number_integer())
                r.drawTile(icon, assets.getGlyphTileSheet(id), tile->get<int>(), 5.0f, s,
                           colour ? colourOf(*colour) : Kelvane::WHITE, visible);
        }
        // Drawn after the glyph yet behind it, at depth 1 against 5.
        const nlohmann::json* background = memberOf(entry, "background");
        if (const nlohmann::json* colour = background ? memberOf(*background, "color") : nullptr)
            r.drawTexture(clipTo(icon, visible), blank, 1.0f, colourOf(*colour));

        // A name is the modder's text: drawn as it stands, mark-up and all.
        Kelvane::TextLabel shown(name, style.color, 0);
        shown.parseMarkup = false;
        const float height = r.measureText(shown).y;
        // Keeps long names away from the buttons. At scale 1 the column starts at 15 and is 106
        // wide, so names are cut at 75, while the leftmost button starts at 89.
        const Kelvane::Rect nameClip(visible.x(), visible.y(), std::floor(visible.width - 3.0f * v - 22.0f * s),
                                     visible.height);
        r.drawTextAt(shown, glm::floor(glm::vec2(10.0f * s + row.x(), row.height * 0.5f + row.y() - height * 0.5f)),
                     clipTo(nameClip, row), 10.0f);

        const Kelvane::TileSheet& icons = assets.getTileSheet(kMakerIconSheet);
        for (int button = 1; button <= 3; ++button) {
            const Kelvane::Rect rect = rowButton(k, button);
            const bool hovered = rect.contains(pointer) && visible.contains(pointer);
            const Kelvane::Color colour = hovered ? Kelvane::WHITE
                                          : button == 1 ? Kelvane::Color{200, 200, 200, 200}
                                                        : Kelvane::Color{255, 255, 255, 200};
            r.drawTexture(clipTo(rect, visible), assets.getUiImage(kMakerItemSlotBack), 5.0f, colour);
            r.drawTexture(clipTo(rect, visible), assets.getUiImage(kMakerItemSlot), 5.2f, Kelvane::WHITE);
            // The icon is inset by one scaled pixel and lies at depth 5.1, between the tinted back
            // at 5.0 and the slot image at 5.2.
            r.drawTile(Kelvane::Rect(std::floor(rect.x() + s), std::floor(iy + s), std::floor(v - 2.0f * s),
                                     std::floor(v - 2.0f * s)),
                       icons, kRowButtonIcons[button - 1], 5.1f, s, colour, visible);
            if (!hovered)
                continue;
            drawMessageTooltip(r, row, kRowButtonTexts[button - 1]);
            if (!click || id.empty())
                continue;
            // Consumed before acting. The press was read once before the loop, so it is the return
            // below that keeps a second row from using it.
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            playEntityEditorClick();
            // Buttons 1 and 2 load the stored definition through openRow, the second keeping the
            // id being edited. Button 3 takes the looks straight from the listed entry and leaves
            // everything else in the editor alone.
            if (button == 1)
                openRow(id, false);
            else if (button == 2)
                openRow(id, true);
            else
                state.copyAppearance(entry);
            // The action may have changed which row is the edited one, so the rest of the list is
            // left for the next frame.
            return;
        }
    }
}
