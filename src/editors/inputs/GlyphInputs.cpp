/*
 * Edits three parts of a definition: the frames under "glyph", the "random_top" settings beside
 * them, and "background". GlyphInput has one set of widgets for whichever frame is selected:
 * selectFrame copies the frame into them, and each handleInput copies them back. Any change of
 * selection must therefore refresh the widgets before the next input step, or the old values land
 * in the wrong frame. Its draw also handles clicks on the frame cells, and update moves the
 * preview along. GlyphInput and GlyphTopInput both write into the same "glyph" object by key, so
 * neither removes what the other wrote.
 */
#include "editors/inputs/GlyphInputs.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

constexpr int glyphSheet = 1;
constexpr int rightMouseButton = 3;
const Kelvane::Color backgroundRelayColor{35, 15, 15, 255};

// Red, green and blue of a colour array, each to 8 bits; alpha is always full.
Kelvane::Color frameColor(const nlohmann::json& value)
{
    if (!value.is_array() || value.size() < 3)
        throw DataReadError("color: expected [red, green, blue], found " + jsonValueText(value));
    // Only the low eight bits of each number are kept, so values wrap and are not clamped: 256
    // becomes 0 and 300 becomes 44. Elements after the third are ignored.
    return Kelvane::Color(jsonInt(value[0], "color") & 0xff, jsonInt(value[1], "color") & 0xff,
                          jsonInt(value[2], "color") & 0xff, 255);
}

Kelvane::Color panelColor(ColorInput& color)
{
    return Kelvane::Color(color.sliders[0].value & 0xff, color.sliders[1].value & 0xff, color.sliders[2].value & 0xff,
                          255);
}

// Consumes the key it reports, so that one click is not acted on twice. Callers test the hover
// first, since a call away from the cell would use up a click meant for something else. A null
// manager answers false, which lets draw run before handleInput has stored one.
bool pressed(Kelvane::InputManager* input, std::uint32_t key)
{
    if (!input || !input->isKeyPressed(key))
        return false;
    input->consumeKey(key);
    return true;
}

} // namespace

GlyphInput::GlyphInput() : picker(AssetRegistry::instance().getTileSheet(glyphSheet), "id")
{
    picker.visibleWidth = std::floor(277.0f * editorScale());
    frameTimeBox = makeIntegerBox(narrowBoxRect);
    frameTimeBox.minimum = 0;
    frameTimeBox.maximum = longestDelay;
    randomStartBox = makeCheckbox(checkboxRect);
}

int GlyphInput::cellCount() const
{
    return picker.sheet.columns * picker.sheet.rows;
}

// The colour sliders take input first, so the picker's tint and the frame's colour both use this
// step's values. The manager's address is kept because draw needs it for hovering and clicks, so
// it must still be valid then.
void GlyphInput::handleInput(Kelvane::InputManager& manager, glm::vec2 pointer)
{
    input = &manager;
    color.handleInput(manager, pointer);
    picker.tint = panelColor(color);
    picker.handleInput(manager, pointer);
    handleBoxesFocusedFirst({&frameTimeBox}, manager, pointer);
    randomStartBox.inputManager = &manager;
    randomStartBox.handleInput(pointer);
    if (selectedFrame < 0 || selectedFrame >= static_cast<int>(frames.size()))
        return;
    // The selected frame is edited live from the widgets.
    GlyphFrame& frame = frames[static_cast<std::size_t>(selectedFrame)];
    frame.delay = frameTimeBox.getValue();
    // With nothing picked, the frame keeps its cell.
    if (!picker.selection.empty())
        frame.cell = *picker.selection.begin();
    frame.color = panelColor(color);
}

// Moves the preview on by at most one frame a call and keeps the surplus time: with a delay of 100
// ms, 90 ms gathered and 16 ms added, it advances and 6 ms remain. A delay of zero holds the
// preview on that frame.
void GlyphInput::update(float elapsedMs)
{
    frameElapsed += elapsedMs;
    if (frames.size() < 2 || currentFrame < 0 || currentFrame >= static_cast<int>(frames.size()))
        return;
    const float delay = static_cast<float>(frames[static_cast<std::size_t>(currentFrame)].delay);
    if (delay > 0.0f && frameElapsed > delay) {
        frameElapsed -= delay;
        currentFrame = (currentFrame + 1) % static_cast<int>(frames.size());
    }
}

// The first entry decides how the list is read. If it has an "index", or the list is empty, the
// old frames go; otherwise they stay and are recoloured by position. With three frames loaded and
// a list of two bare colours, frames 0 and 1 change colour and frame 2 stays as it was. Without
// "glyph" the frames are left alone, but the background is still read.
void GlyphInput::loadJson(const nlohmann::json& definition)
{
    if (const nlohmann::json* glyph = findMember(definition, "glyph")) {
        const nlohmann::json* list = findPath(definition, "glyph.frames");
        const nlohmann::json& entries = list ? *list : memberOrNull(*glyph, "frames");
        if (!entries.is_null() && !entries.is_array() && !isEmptyValue(entries))
            throw DataReadError("glyph.frames: expected a list, found " + jsonValueText(entries));
        // A list of colours alone (an appearance copied from elsewhere) recolours the frames there are.
        const bool replaces = isEmptyValue(entries) || findMember(entries[0], "index");
        if (replaces)
            frames.clear();
        for (std::size_t i = 0; entries.is_array() && i < entries.size(); ++i) {
            const nlohmann::json& entry = entries[i];
            const Kelvane::Color tint = frameColor(requireMember(entry, "color"));
            if (!findMember(entry, "index")) {
                // A bare colour beyond the last frame has nothing to recolour and is dropped.
                if (i < frames.size())
                    frames[i].color = tint;
                continue;
            }
            frames.push_back({readInt(entry, "index"), tint, readInt(entry, "delay")});
        }
        currentFrame = frames.empty() ? -1 : 0;
        selectedFrame = frames.empty() ? -1 : 0;
        // Puts frame 0 into the widgets at once; if they kept their old values, the next
        // handleInput would write those over the loaded frame.
        if (!frames.empty())
            selectFrame(0);
        if (const nlohmann::json* random = findMember(*glyph, "random_frame_start"))
            randomStartBox.checked = jsonBool(*random, "glyph.random_frame_start");
    }
    const nlohmann::json* background = findMember(definition, "background");
    if (background && findMember(*background, "color"))
        picker.backgroundColor = frameColor(requireMember(*background, "color"));
}

// Both indices stand at 0 although there are no frames, which is why handleInput, update and draw
// test them against the list's size before they index it.
void GlyphInput::reset()
{
    frames.clear();
    selectedFrame = 0;
    currentFrame = 0;
    color.reset();
    picker.reset();
    picker.backgroundColor = backgroundRelayColor;
    frameTimeBox.text = "0";
    randomStartBox.checked = false;
}

// The cell, colour and delay must all be copied, because handleInput writes all three back. An
// index outside the list changes nothing, so removeFrame may pass -1 once the list is empty.
void GlyphInput::selectFrame(int index)
{
    if (index < 0 || index >= static_cast<int>(frames.size()))
        return;
    const GlyphFrame& frame = frames[static_cast<std::size_t>(index)];
    selectedFrame = index;
    color.setColor(frame.color);
    picker.selection = {frame.cell};
    frameTimeBox.setValue(frame.delay);
}

// Draw passes -1 when no frame was right-clicked, and nothing happens. With three frames and frame
// 2 selected, removing frame 0 moves the selection to 1, still the same frame; removing frame 2
// itself selects frame 1, now the last. Removing the only frame leaves both indices at -1.
void GlyphInput::removeFrame(int index)
{
    if (index < 0 || index >= static_cast<int>(frames.size()))
        return;
    frames.erase(frames.begin() + index);
    // Both must name a frame there is (or none) before the next input step or preview reads them.
    const int last = static_cast<int>(frames.size()) - 1;
    if (currentFrame > last)
        currentFrame = last;
    if (frames.empty())
        frameElapsed = 0.0f;
    if (index < selectedFrame) {
        --selectedFrame; // the same frame, one place on
    } else if (index == selectedFrame) {
        // The widgets still show the removed frame; the next input step would write it over its
        // neighbour unless they show the frame now selected.
        selectedFrame = std::min(index, last);
        selectFrame(selectedFrame);
    }
}

void GlyphInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& border = assets.getUiImage(2);
    const Kelvane::Texture& blank = assets.getUiImage(1);
    const float windowHeight = GlobalSettings::instance().resolutionSize().y;
    picker.clipBottom = 0.0f;
    picker.clipTop = std::floor(windowHeight - 18.0f * s);
    // The pointer counts y from the opposite edge to the drawing, so it is flipped: in a window
    // 1080 high, a pointer y of 100 becomes 980. Before any input the point lies outside the
    // window.
    const glm::vec2 mouse =
        input ? glm::vec2{input->pointer.x, windowHeight - input->pointer.y} : glm::vec2{-1.0f, -1.0f};
    const Kelvane::TileSheet& sheet = picker.sheet;
    auto drawTile = [&](const Kelvane::Rect& where, const GlyphFrame& frame) {
        // A newly added first frame has cell -1 until one is picked, and there is no tile to look
        // up for it.
        if (frame.cell >= 0 && sheet.columns > 0)
            renderer.drawTextureById(where, sheet.texture.id, depth, frame.color, sheet.tileUv(frame.cell));
    };
    float y = position.y - rowStep;
    const float cell = std::floor(11.0f * s);
    const float pitch = std::floor(12.0f * s);
    if (!frames.empty() && currentFrame >= 0 && currentFrame < static_cast<int>(frames.size())) {
        const Kelvane::Rect preview(std::floor(position.x + 2.0f * s), std::floor(y + s), cell, cell);
        renderer.drawTexture(preview, blank, depth - 0.1f, picker.backgroundColor);
        drawTile(preview, frames[static_cast<std::size_t>(currentFrame)]);
        y -= rowStep;
    }
    // Places cell i in lines of twenty: 23 goes to column 3 of the second line. The lambda holds y
    // by reference, so the cells start below the preview when there is one.
    auto cellAt = [&](int i) {
        return Kelvane::Rect(std::floor(static_cast<float>(i % 20) * pitch + position.x + 2.0f * s),
                             std::floor(y + s - static_cast<float>(i / 20) * pitch), cell, cell);
    };
    // Removal waits until the loop is over: the loop still draws frames[i] after the click test,
    // and erasing the last frame there would leave that index past the end.
    int removal = -1;
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const Kelvane::Rect place = cellAt(i);
        const Kelvane::Rect outline(std::floor(place.x() - s), std::floor(place.y() - s), std::floor(2.0f * s + cell),
                                    std::floor(2.0f * s + cell));
        const bool hovered = place.contains(mouse);
        if (hovered || i == selectedFrame)
            renderer.drawTexture(outline, border, depth,
                                 i == selectedFrame ? Kelvane::Color(175, 175, 240, 255)
                                                    : Kelvane::Color(150, 150, 200, 200));
        if (hovered && pressed(input, Kelvane::LEFT_MOUSE_BUTTON))
            selectFrame(i);
        else if (hovered && pressed(input, rightMouseButton))
            removal = i;
        drawTile(place, frames[static_cast<std::size_t>(i)]);
    }
    removeFrame(removal);
    // Computed after the removal, so that the add button directly follows the last remaining
    // frame.
    const Kelvane::Rect add = cellAt(static_cast<int>(frames.size()));
    const bool addHovered = add.contains(mouse);
    drawListButton(renderer, add, addHovered ? 11 : 8, depth);
    if (addHovered && pressed(input, Kelvane::LEFT_MOUSE_BUTTON)) {
        // The first frame starts without a cell or colour; a later one starts as a copy of the
        // last. Selecting it at once makes the widgets edit the new frame and no longer the one
        // selected before.
        frames.push_back(frames.empty() ? GlyphFrame{-1, Kelvane::Color(0, 0, 0, 0), 0} : frames.back());
        selectFrame(static_cast<int>(frames.size()) - 1);
    }
    glm::vec2 pen{position.x, add.y() - std::floor(2.0f * s)};
    layoutCheckboxRow(randomStartBox, "Random Frame Start", pen, renderer, labelWidth, depth, {});
    pen.y -= std::floor(2.0f * s);
    layoutInputRow(frameTimeBox, "Frame Time (ms)", pen, renderer, labelWidth, depth, {});
    pen = {position.x + std::floor(2.0f * s), pen.y - std::floor(2.0f * s)};
    color.draw(renderer, pen, depth);
    picker.draw(renderer, pen, depth);
    position.y = pen.y;
}

// Frames without a cell, or with the all-zero colour a first frame starts with, are left out, so
// the list can be shorter than the one on screen, even empty. The rest of "glyph" is kept, as just
// two of its keys are assigned.
void GlyphInput::saveJson(nlohmann::json& definition)
{
    nlohmann::json list = nlohmann::json::array();
    for (const GlyphFrame& frame : frames) {
        if (frame.cell < 0 || frame.color == Kelvane::Color(0, 0, 0, 0))
            continue;
        list.push_back({{"index", frame.cell}, {"color", {frame.color.r, frame.color.g, frame.color.b}},
                        {"delay", frame.delay}});
    }
    nlohmann::json& glyph = definition["glyph"];
    glyph["frames"] = std::move(list);
    glyph["random_frame_start"] = randomStartBox.checked;
}

// Valid cells run from 0 to cellCount() - 1: on a sheet of 16 columns and 16 rows, 255 is the last
// and 256 is reported. Negative cells are not, because saveJson leaves those frames out.
std::vector<std::string> GlyphInput::missingChoices() const
{
    for (const GlyphFrame& frame : frames)
        if (frame.cell >= cellCount())
            return {"Frame"};
    return {};
}

GlyphTopInput::GlyphTopInput() : picker(AssetRegistry::instance().getTileSheet(glyphSheet), "glyph_ids")
{
    picker.allowMultiple = true;
    picker.tint = Kelvane::Color(200, 200, 200, 255);
    picker.visibleWidth = std::floor(277.0f * editorScale());
    windBox = makeCheckbox(checkboxRect);
    alphaBox = makeIntegerBox(narrowBoxRect);
    alphaBox.minimum = 0;
    alphaBox.maximum = 255;
    alphaBox.text = "255";
    // The game refuses a negative range and more layers than it draws.
    maxRangeBox = makeIntegerBox(narrowBoxRect);
    maxRangeBox.minimum = 0;
    countBox = makeIntegerBox(narrowBoxRect);
    countBox.minimum = 0;
    countBox.maximum = mostLayers;
}

void GlyphTopInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    picker.handleInput(input, pointer);
    colors.handleInput(input, pointer);
    windBox.inputManager = &input;
    windBox.handleInput(pointer);
    handleBoxesFocusedFirst({&alphaBox, &maxRangeBox, &countBox}, input, pointer);
}

void GlyphTopInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* top = findPath(definition, "glyph.random_top");
    if (!top)
        return;
    picker.loadJson(*top);
    const nlohmann::json* list = findPath(definition, "glyph.random_top.colors");
    // A missing list is passed on as null, so the colours get their load call whenever
    // "random_top" exists.
    colors.loadJson(list ? *list : nlohmann::json());
    if (const nlohmann::json* wind = findMember(*top, "wind"))
        windBox.checked = jsonBool(*wind, "random_top.wind");
    // Pairs each box with its key so that one loop reads all three. A key that is absent leaves
    // its box as it was.
    const std::pair<Kelvane::IntegerInputBox*, const char*> boxes[] = {
        {&alphaBox, "max_alpha"}, {&maxRangeBox, "max_range"}, {&countBox, "count"}};
    for (const auto& [box, key] : boxes)
        if (const nlohmann::json* value = findPath(definition, std::string("glyph.random_top.") + key))
            box->setValue(jsonInt(*value, key));
}

void GlyphTopInput::reset()
{
    windBox.checked = false;
    alphaBox.text = "255";
    maxRangeBox.text = "0";
    countBox.text = "0";
    picker.reset();
    colors.reset();
}

// The boxes fill two lines of two columns, so the picker starts two row steps down. The picker and
// the colours then share one pen, and the caller's position.y ends where the colours left it.
void GlyphTopInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 pen = position;
    layoutInputRow(countBox, "Count", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y};
    layoutCheckboxRow(windBox, "Wind", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y - rowStep};
    layoutInputRow(maxRangeBox, "Max range", pen, renderer, labelWidth, depth, {});
    pen = {position.x + columnOffset, position.y - rowStep};
    layoutInputRow(alphaBox, "Alpha", pen, renderer, labelWidth, depth, {});
    pen = {position.x, position.y - 2.0f * rowStep};
    picker.draw(renderer, pen, depth);
    renderer.drawTexture(picker.gridRect, AssetRegistry::instance().getUiImage(1), depth + 0.1f,
                         Kelvane::Color(0, 0, 0, 255));
    colors.draw(renderer, pen, depth);
    position.y = pen.y;
}

bool GlyphTopInput::focusNext(bool& pass)
{
    if (passTabFocus(countBox, pass) || passTabFocus(maxRangeBox, pass) || passTabFocus(alphaBox, pass))
        return true;
    // "Alpha" gave the focus up: nothing takes it after this panel.
    return pass;
}

// Indexing creates "glyph" and "random_top" when they are absent. The four plain values are
// written whatever they are, a count of zero included.
void GlyphTopInput::saveJson(nlohmann::json& definition)
{
    nlohmann::json& top = definition["glyph"]["random_top"];
    picker.saveJson(top);
    colors.saveJson(top["colors"]);
    top["wind"] = windBox.checked;
    top["max_alpha"] = alphaBox.getValue();
    top["max_range"] = maxRangeBox.getValue();
    top["count"] = countBox.getValue();
}

// Colours and glyphs are asked for only when the count is above zero; both can be reported at
// once.
std::vector<std::string> GlyphTopInput::missingChoices() const
{
    std::vector<std::string> missing;
    if (countBox.getValue() <= 0)
        return missing;
    if (colors.rows.empty())
        missing.emplace_back("Colors");
    if (picker.selection.empty())
        missing.emplace_back("Glyphs");
    return missing;
}

BackgroundInput::BackgroundInput()
{
    // These numbers are stored as they stand in "background.noise", so renumbering an option would
    // change what existing definitions mean.
    noiseBox = makeSelectBox({{0, "No sound"},
                              {1, "Grass walk"},
                              {2, "Dirt walk"},
                              {3, "Wood walk"},
                              {4, "Stone walk"},
                              {5, "Water walk"},
                              {6, "Sand walk"},
                              {7, "Mud walk"},
                              {8, "Ice walk"},
                              {9, "Snow walk"},
                              {54, "Mist walk"}},
                             wideBoxRect, listScroll);
    intensityBox = makeIntegerBox(narrowBoxRect);
    penaltyBox = makeFloatBox(narrowBoxRect);
    penaltyBox.minimum = 0.0f;
    penaltyBox.maximum = 0.9f;
    penaltyBox.precision = 1;
}

void BackgroundInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    color.handleInput(input, pointer);
    noiseBox.setInputManager(&input);
    noiseBox.handleInputNoCallback(pointer);
    handleBoxesFocusedFirst({&intensityBox, &penaltyBox}, input, pointer);
}

void BackgroundInput::loadJson(const nlohmann::json& definition)
{
    if (const nlohmann::json* value = findPath(definition, "background.color"))
        color.loadJson(*value);
    const nlohmann::json& background = memberOrNull(definition, "background");
    if (const nlohmann::json* noise = findMember(background, "noise")) {
        const int id = jsonInt(*noise, "background.noise");
        // A sound no list here names is kept as written.
        noiseBox.setOptions(withUnknownId(noiseBox.options, id));
        noiseBox.selectById(id);
    }
    if (const nlohmann::json* intensity = findMember(background, "noise_intensity"))
        intensityBox.setValue(jsonInt(*intensity, "background.noise_intensity"));
    if (const nlohmann::json* penalty = findMember(background, "movement_penalty"))
        penaltyBox.setValue(jsonFloat(*penalty, "background.movement_penalty"));
}

// A selection of -1 is no choice at all and differs from 0, "No sound": saveJson writes 0 but not
// -1.
void BackgroundInput::reset()
{
    color.reset();
    noiseBox.selectById(-1);
    intensityBox.text = "0";
    penaltyBox.setValue(0.0f);
}

// The colour moves the pen first, and the noise row follows from there. The intensity box goes in
// the second column, 10 units above the pen's new height, and the penalty 3 units below where that
// box left its own pen; at scale 2 these are 20 and 6 pixels.
void BackgroundInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    glm::vec2 pen = position;
    color.draw(renderer, pen, depth);
    layoutSelectBoxRow(noiseBox, "Noise", pen, renderer, labelWidth, depth, {});
    glm::vec2 right{std::floor(position.x + columnOffset), std::floor(pen.y + 10.0f * s)};
    layoutInputRow(intensityBox, "Noise Intensity", right, renderer, labelWidth, depth, {});
    pen = {std::floor(position.x), std::floor(right.y - 3.0f * s)};
    layoutInputRow(penaltyBox, "Move Penalty", pen, renderer, labelWidth, depth, {});
    position.y = pen.y;
}

bool BackgroundInput::focusNext(bool& pass)
{
    return passTabFocus(noiseBox, pass) || passTabFocus(intensityBox, pass) || passTabFocus(penaltyBox, pass);
}

// The colour is written on every save, the other keys only when they carry something: a sound
// number from 0 up, or an intensity or penalty above zero.
void BackgroundInput::saveJson(nlohmann::json& definition)
{
    nlohmann::json& background = definition["background"];
    color.saveJson(background["color"]);
    if (noiseBox.selectedId >= 0)
        background["noise"] = noiseBox.selectedId;
    if (intensityBox.getValue() > 0)
        background["noise_intensity"] = intensityBox.getValue();
    if (penaltyBox.getValue() > 0.0f)
        background["movement_penalty"] = shownDecimal(penaltyBox.getValue());
}
