/*
 * Edits one particle of an animation as a scrolling column of boxes, glyph and colour swatches,
 * flags and a tile picker beside it. Loading adds a JSON object's values to the widgets, so a
 * reset has to come before it; saving writes them back into an object and removes the keys whose
 * value is zero or empty. Drawing lays the rows out from the top down and records the rectangles
 * that input handling tests, so clicks are matched to the layout last drawn. The picker, a chosen
 * glyph colour and a chosen background exclude one another, as both colour lists share one set of
 * sliders.
 */
#include "editors/animator/ParticleInput.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/animations/ParticleBuilder.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "editors/animator/AnimatorWidgets.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/InputList.h"
#include "editors/inputs/RowLayout.h"

using nlohmann::json;

namespace {

constexpr int particleSheet = 13;
constexpr int swatchFillImage = 1;
constexpr int swatchFrameImage = 2;
constexpr int glyphPaneBackground = 72;
const Kelvane::Color swatchSelectedFrame{175, 175, 240, 255};
const Kelvane::Color swatchHoveredFrame{150, 150, 200, 200};
const Kelvane::Color newSwatchColour{0, 0, 0, 255};

// Ids count from 1 and bits from 0: id 1 gives 1, id 5 gives 16, id 23 gives 4194304. An id below
// 1 or above 64 would shift out of range, which is undefined.
unsigned long long particleFlagBit(int id)
{
    return 1ULL << static_cast<unsigned>(id - 1);
}

// A colour of the file, [r, g, b, a]; anything else is no colour. A missing alpha is opaque.
std::optional<Kelvane::Color> particleColour(const json& value)
{
    if (!value.is_array() || value.size() < 3)
        return std::nullopt;
    // A missing or non-numeric part takes its fallback, and the rest is held to 0 to 255 before
    // the cast cuts the fraction. [300, -4, 12.7] becomes 255, 0, 12 with alpha 255.
    const auto part = [&](std::size_t k, double fallback) {
        const double held = k < value.size() && value[k].is_number() ? value[k].get<double>() : fallback;
        return static_cast<std::uint8_t>(std::clamp(std::isfinite(held) ? held : 0.0, 0.0, 255.0));
    };
    return Kelvane::Color{part(0, 0.0), part(1, 0.0), part(2, 0.0), part(3, 255.0)};
}

// Writes four numbers per colour, so an entry read as [10, 20, 30] goes back as [10, 20, 30, 255].
json colourArray(const std::vector<Kelvane::Color>& colours)
{
    json list = json::array();
    for (const Kelvane::Color& c : colours)
        list.push_back({c.r, c.g, c.b, c.a});
    return list;
}

// The square framed one pixel outside it, as the glyph button and the swatches are.
void drawSwatchFrame(Kelvane::Renderer& renderer, const Kelvane::Rect& square, Kelvane::Color tint, float depth)
{
    renderer.drawTexture(Kelvane::Rect(square.x() - 1.0f, square.y() - 1.0f, square.width + 2.0f, square.height + 2.0f),
                         AssetRegistry::instance().getUiImage(swatchFrameImage), depth, tint);
}

} // namespace

// The keys are part of the file format: id n stands for bit n - 1 of "flags". Renumbering an entry
// would change what stored particles mean, while a label can be reworded freely. A bit without an
// entry here is carried through loading and saving unseen.
const std::map<int, std::string>& particleFlagLabels()
{
    static const std::map<int, std::string> labels{
        {1, "Repeat every square"},
        {2, "Linear progress"},
        {3, "Spread in random direction"},
        {4, "Fade while life is ending"},
        {5, "Random color every frame"},
        {6, "Leave copy in path"},
        {7, "Break on block light component"},
        {8, "Rotate toward target"},
        {9, "Between glyph and background"},
        {10, "Ignore target position"},
        {11, "Move entity"},
        {12, "Filled explosion"},
        {13, "Random furthest target"},
        {14, "Orbit target clockwise"},
        {15, "Reverse path"},
        {16, "Elevation drop"},
        {17, "Elevation parable"},
        {18, "Elevation rise"},
        {19, "Height rise"},
        {20, "Orbit target counterclockwise"},
        {21, "Rotate around"},
        {22, "Reverse path of impact"},
        {23, "Area filled traverse"},
    };
    return labels;
}

// Only a pointer to the options is kept, and reset reads the animations through it, so the options
// must outlive this object.
ParticleInput::ParticleInput(const EditorOptions& options)
    : glyphPicker(AssetRegistry::instance().getTileSheet(particleSheet), "tile_id"), options(&options)
{
    const float s = editorScale();
    // The boxes are replaced as a whole here, so limits and values can only be set afterwards.
    for (Kelvane::IntegerInputBox* box : numberBoxes())
        *box = animatorWholeBox();
    // The game waits and lives no negative time.
    for (Kelvane::IntegerInputBox* box : {&lifeBox, &delayBox, &velocityBox, &repeatDelayBox, &pulseBackgroundBox})
        box->minimum = 0;
    const Kelvane::Rect wide(0.0f, 0.0f, std::floor(100.0f * s), std::floor(10.0f * s));
    onImpactBox = makeSelectBox({}, wide, listScroll);
    flagsBox = makeMultiSelectBox({}, wide, listScroll);
    // The track is 240 units tall to match the band from 10 to 250 units in which drawGlyphPane
    // shows the tiles.
    glyphScroll = Kelvane::Scroll(Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::floor(240.0f * s)), true);
    AssetRegistry& assets = AssetRegistry::instance();
    glyphScroll.setStyle(assets.getUiImage(110), assets.getUiImage(82), assets.getUiImage(83), s, 0.0f, 0.0f);
    // At scale 2 and a resolution 600 high, the column is 560 and its track 560 - 46 = 514. On a
    // very low screen the track keeps at least one pixel.
    const float columnHeight = std::floor(GlobalSettings::instance().resolutionSize().y - 20.0f * s);
    columnScroll = Kelvane::Scroll(
        Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::max(1.0f, columnHeight - std::floor(23.0f * s))), true);
    columnScroll.setStyle(assets.getUiImage(110), assets.getUiImage(82), assets.getUiImage(83), s, 0.0f, 0.0f);
    // The picker gets its size and clip before reset clears its selection; reset also needs the
    // boxes made above.
    refreshGlyphPicker();
    ParticleInput::reset();
}

// Lists every whole-number box, with the pulse box included even while its row is hidden, so that
// creating and resetting leave none out. Use boxes() for what the user can reach.
std::vector<Kelvane::IntegerInputBox*> ParticleInput::numberBoxes()
{
    return {&lifeBox,   &velocityBox,  &delayBox,  &pulseBackgroundBox, &heightBox,
            &elevationBox, &aoeRadiusBox, &repeatBox, &repeatDelayBox,     &spinBox};
}

// The order is the one in which Tab moves and clicks are offered. The pointers lead to this
// object's own members, so the list must not outlive it and is built anew for each use.
std::vector<Kelvane::InputBox*> ParticleInput::boxes()
{
    std::vector<Kelvane::InputBox*> all{&lifeBox,   &velocityBox,  &delayBox,     &onImpactBox,
                                        &heightBox, &elevationBox, &aoeRadiusBox, &repeatBox,
                                        &repeatDelayBox, &spinBox, &flagsBox};
    // Pulsing needs two backgrounds to pulse between; the hidden row takes no click.
    if (backgrounds.size() >= 2)
        all.insert(all.begin() + 3, &pulseBackgroundBox);
    return all;
}

void ParticleInput::refreshGlyphPicker()
{
    const float s = editorScale();
    // The picker is built afresh from the tile sheet, which would lose the chosen tiles, so they
    // are carried over.
    const std::set<int> chosen = glyphPicker.selection;
    glyphPicker = ImageInput(AssetRegistry::instance().getTileSheet(particleSheet), "tile_id");
    glyphPicker.visibleWidth = std::floor(200.0f * s);
    // Rounded up to a whole factor: scale 3 gives 1.5, so tiles are drawn at twice their size.
    glyphPicker.cellScale = std::ceil(s * 0.5f);
    glyphPicker.clipBottom = std::floor(10.0f * s);
    glyphPicker.clipTop = std::floor(250.0f * s);
    glyphPicker.selection = chosen;
}

bool ParticleInput::holdsKeyboard() const
{
    // boxes() hands out pointers for changing the boxes and so is not const; only their focus is
    // read here.
    auto* self = const_cast<ParticleInput*>(this);
    const std::vector<Kelvane::InputBox*> all = self->boxes();
    return colorInput.textBox.focused ||
           std::any_of(all.begin(), all.end(), [](const Kelvane::InputBox* box) { return box->focused; });
}

// The lowest chosen tile, as the set is ordered, or -1 for none. A particle loaded with tiles [40,
// 7] therefore shows 7, and saving writes 7 alone.
int ParticleInput::chosenGlyph() const
{
    return glyphPicker.selection.empty() ? -1 : *glyphPicker.selection.begin();
}

void ParticleInput::toggleGlyphPicker()
{
    // Opening or closing the picker also ends colour editing, so Delete and the sliders have one
    // target at a time.
    glyphPickerOpen = !glyphPickerOpen;
    selectedColor = -1;
    selectedBackground = -1;
}

void ParticleInput::selectColor(int index)
{
    glyphPickerOpen = false;
    selectedBackground = -1;
    // Choosing the selected swatch again closes its sliders. An index outside the list also
    // deselects: if three swatches were drawn and one was deleted in the same pass, a click on the
    // third arrives as index 2 with two colours left.
    if (index == selectedColor || index < 0 || index >= static_cast<int>(colors.size())) {
        selectedColor = -1;
        return;
    }
    selectedColor = index;
    // The sliders must take this colour over at once. handleInput copies them into the selected
    // entry on each call, so otherwise the swatch would be painted with the colour edited before.
    colorInput.setColor(colors[static_cast<std::size_t>(index)]);
}

void ParticleInput::selectBackground(int index)
{
    glyphPickerOpen = false;
    selectedColor = -1;
    if (index == selectedBackground || index < 0 || index >= static_cast<int>(backgrounds.size())) {
        selectedBackground = -1;
        return;
    }
    // The same handover as for a glyph colour: index first, then the sliders, before the next copy
    // back.
    selectedBackground = index;
    colorInput.setColor(backgrounds[static_cast<std::size_t>(index)]);
}

void ParticleInput::addColor()
{
    // Colours tint the glyph, and drawSwatchRow lists none without one, so an entry added now
    // would not be seen. Backgrounds need no glyph.
    if (chosenGlyph() >= 0)
        colors.push_back(newSwatchColour);
}

void ParticleInput::addBackground()
{
    backgrounds.push_back(newSwatchColour);
}

// Deletes one thing per call: the selected glyph colour, else the selected background, else the
// chosen glyph if the picker is open. False means there was nothing to delete, and the caller then
// leaves the key unconsumed.
bool ParticleInput::deleteSelection()
{
    if (selectedColor >= 0 && selectedColor < static_cast<int>(colors.size())) {
        colors.erase(colors.begin() + selectedColor);
        // Without this the next colour would slide into the index and be overwritten with the
        // deleted one's slider values.
        selectedColor = -1;
        return true;
    }
    if (selectedBackground >= 0 && selectedBackground < static_cast<int>(backgrounds.size())) {
        backgrounds.erase(backgrounds.begin() + selectedBackground);
        selectedBackground = -1;
        return true;
    }
    if (glyphPickerOpen) {
        // Only the tile is cleared. The glyph colours stay in the list and are shown again once
        // another tile is chosen.
        glyphPicker.selection.clear();
        glyphPickerOpen = false;
        return true;
    }
    return false;
}

void ParticleInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // Kept even while the section is closed, as draw reads it to tell which swatch or button is
    // hovered.
    lastPointer = pointer;
    if (!open)
        return;
    // A box scrolled out of the column takes no click.
    std::vector<Kelvane::InputBox*> reachable;
    // A focused box stays reachable when scrolled away, so typing into it goes on. An area without
    // width means that nothing is clipped, and then all boxes take part.
    for (Kelvane::InputBox* box : boxes())
        if (box->focused || scrolledArea.width <= 0.0f || Kelvane::Rect::overlaps(box->bounds, scrolledArea))
            reachable.push_back(box);
    handleBoxesFocusedFirst(reachable, input, pointer);
    if (glyphPickerOpen)
        glyphPicker.handleInput(input, pointer);
    if (selectedColor >= 0 || selectedBackground >= 0) {
        // The sliders take input only if the last draw had room to show them. The copy below runs
        // either way and then merely repeats the unchanged colour.
        if (colorInputShown)
            colorInput.handleInput(input, pointer);
        const auto& v = colorInput.sliders;
        // Each part keeps its low eight bits: 255 stays 255, while 256 would wrap to 0.
        const Kelvane::Color edited(v[0].value & 0xff, v[1].value & 0xff, v[2].value & 0xff, v[3].value & 0xff);
        if (selectedColor >= 0 && selectedColor < static_cast<int>(colors.size()))
            colors[static_cast<std::size_t>(selectedColor)] = edited;
        else if (selectedBackground >= 0 && selectedBackground < static_cast<int>(backgrounds.size()))
            backgrounds[static_cast<std::size_t>(selectedBackground)] = edited;
    }
    // Delete in a box that holds the keyboard deletes a character there, not a colour.
    if (!holdsKeyboard() && input.isKeyPressed(SDLK_DELETE) && deleteSelection())
        input.consumeKey(SDLK_DELETE);
    // The wheel area is the pane's rectangle as drawGlyphPane last drew it.
    if (glyphPickerOpen) {
        glyphScroll.wheelArea = glyphPaneRect;
        glyphScroll.handleInput(input, pointer, [] {});
    }
    columnScroll.wheelArea = columnScroll.range > 0.0f ? scrolledArea : Kelvane::Rect();
    columnScroll.handleInput(input, pointer, [] {});
    // Last, so that a press already consumed by a box, the picker or the sliders does not reach a
    // swatch or button as well.
    handleButtons(input, pointer);
}

// One press does at most one thing: the glyph button is asked first, then the glyph colours, the
// backgrounds and the two add buttons. The rectangles come from the last draw, with empty ones
// standing for what was scrolled out.
void ParticleInput::handleButtons(Kelvane::InputManager& input, glm::vec2 pointer)
{
    if (!input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return;
    const auto take = [&] { input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON); };
    if (glyphButtonRect.contains(pointer)) {
        take();
        toggleGlyphPicker();
        return;
    }
    // The position in this list is the colour's index, since drawSwatchRow also stores an entry
    // for each swatch it hides.
    for (std::size_t i = 0; i < colorSwatchRects.size(); ++i)
        if (colorSwatchRects[i].contains(pointer)) {
            take();
            selectColor(static_cast<int>(i));
            return;
        }
    for (std::size_t i = 0; i < backgroundSwatchRects.size(); ++i)
        if (backgroundSwatchRects[i].contains(pointer)) {
            take();
            selectBackground(static_cast<int>(i));
            return;
        }
    if (addColorRect.contains(pointer)) {
        take();
        addColor();
    } else if (addBackgroundRect.contains(pointer)) {
        take();
        addBackground();
    }
}

// Empties the section for another particle. loadJson relies on this: it appends colours and leaves
// a box as it is where the particle lacks the key.
void ParticleInput::reset()
{
    selectedColor = -1;
    selectedBackground = -1;
    glyphPickerOpen = false;
    // Back to the column's first row.
    columnScroll.offset = columnScroll.range;
    if (columnScroll.range > 0.0f)
        columnScroll.updateHandle();
    colorInput.reset();
    colors.clear();
    backgrounds.clear();
    glyphPicker.selection.clear();
    // Cleared along with the flags, or the next particle saved would inherit bits and keys from
    // this one.
    unnamedBits = 0;
    ownKeys.clear();
    // Zero is still held to each box's limits by showWhole.
    for (Kelvane::IntegerInputBox* box : numberBoxes())
        showWhole(*box, 0.0);
    // The animations are read again on each reset, so the list follows changes to them, and the
    // empty key selects "(none)".
    chooseKey(onImpactBox, withNoneOffered(options->animations), "");
    flagsBox.setOptions(particleFlagLabels());
    flagsBox.setSelectedIds({});
}

// Reads what has the expected type and skips the rest without an error. Anything but an object
// changes nothing.
void ParticleInput::loadJson(const json& particle)
{
    if (!particle.is_object())
        return;
    // A colour entry that is no colour is not shown; the file keeps it until the list is edited.
    for (const auto& [key, list] : {std::pair{"color", &colors}, std::pair{"background", &backgrounds}})
        if (const json* stored = findMember(particle, key); stored && stored->is_array())
            for (const json& entry : *stored)
                if (const auto colour = particleColour(entry))
                    list->push_back(*colour);
    // Numbers with fractions are cut toward zero, as the boxes hold whole numbers.
    const std::pair<Kelvane::IntegerInputBox*, const char*> numbers[] = {
        {&lifeBox, "life"},     {&velocityBox, "velocity"},   {&delayBox, "delay"},
        {&pulseBackgroundBox, "pulse_background"},            {&heightBox, "height"},
        {&elevationBox, "elevation"}, {&aoeRadiusBox, "explosion_range"}, {&repeatBox, "repeat"},
        {&repeatDelayBox, "repeat_delay"}, {&spinBox, "spin"}};
    // A text such as "250" is no number and leaves the box at its reset value.
    for (const auto& [box, key] : numbers)
        if (const json* value = findMember(particle, key); value && value->is_number())
            showWhole(*box, value->get<double>());
    if (const json* impact = findMember(particle, "on_impact"); impact && impact->is_string())
        chooseKey(onImpactBox, withNoneOffered(options->animations), impact->get<std::string>());
    if (const json* glyph = findMember(particle, "tile_id")) {
        // One tile or a list of them is accepted; a single value is treated as a list of one.
        std::vector<json> tiles = glyph->is_array() ? std::vector<json>(glyph->begin(), glyph->end())
                                                    : std::vector<json>{*glyph};
        std::set<int> chosen;
        // The upper limit keeps the cast within int. [12, -3, "x", 40.9] gives the tiles 12 and
        // 40.
        for (const json& tile : tiles)
            if (tile.is_number() && tile.get<double>() >= 0.0 && tile.get<double>() <= 1e9)
                chosen.insert(static_cast<int>(tile.get<double>()));
        if (!chosen.empty())
            glyphPicker.selection = chosen;
    }
    loadFlags(particle);
    // Full offset is the top of the list, so the picker opens at its first row of tiles.
    glyphScroll.offset = glyphScroll.range;
    if (glyphScroll.range > 0.0f)
        glyphScroll.updateHandle();
}

// Splits the stored bits into those with a label, which the box shows, and the rest, which are
// kept aside for saving. With 8388613 = 8388608 + 4 + 1, the box gets ids 1 and 3, and 8388608 is
// left over.
void ParticleInput::loadFlags(const json& particle)
{
    // The bits of "flags", then each own key that is present, whatever its value.
    const double stored = std::clamp(animatorNumberAt(particle, "flags"), 0.0, 4294967295.0);
    // The value was held to 32 bits above, so a negative number counts as no flags and the cast
    // has a defined result.
    unsigned long long bits = static_cast<unsigned long long>(stored);
    ownKeys.clear();
    for (const auto& [key, bit] : particlePresenceFlags)
        if (particle.contains(key)) {
            // The value is remembered as well as the bit, so that saveFlags can write it back
            // unchanged.
            ownKeys[key] = particle.at(key);
            bits |= bit;
        }
    std::vector<int> chosen;
    for (const auto& [id, label] : particleFlagLabels())
        if ((bits & particleFlagBit(id)) != 0) {
            chosen.push_back(id);
            // Taking each named bit out leaves exactly the unnamed ones at the end of the loop.
            bits &= ~particleFlagBit(id);
        }
    unnamedBits = bits;
    flagsBox.setSelectedIds(chosen);
}

// The reverse of loadFlags: ids 1 and 3 with 8388608 kept aside give 8388613 again. An id without
// a label is skipped.
unsigned long long ParticleInput::flagsValue() const
{
    unsigned long long value = unnamedBits;
    for (int id : flagsBox.selection)
        if (particleFlagLabels().count(id) != 0)
            value |= particleFlagBit(id);
    return value;
}

void ParticleInput::saveFlags(json& particle) const
{
    const unsigned long long chosen = flagsValue();
    // Written even when it is 0, unlike the other numbers, which lose their key.
    particle["flags"] = chosen;
    // An own key stays while its flag is chosen; switching the flag off takes the key away too, as the
    // game would switch the flag on again for a key that is present.
    for (const auto& [key, bit] : particlePresenceFlags) {
        // A flag switched on in the box without a stored key adds none: its bit in "flags" is then
        // all that is written.
        if ((chosen & bit) == 0)
            particle.erase(key);
        else if (const auto kept = ownKeys.find(key); kept != ownKeys.end())
            particle[key] = kept->second;
    }
}

// Changes the given object in place and leaves keys it does not name untouched. It must already be
// a JSON object, since erasing a key from any other kind of value throws.
void ParticleInput::saveJson(json& particle)
{
    const auto put = [&](const char* key, json value, bool keep) {
        if (keep)
            particle[key] = std::move(value);
        else
            particle.erase(key);
    };
    put("color", colourArray(colors), !colors.empty());
    put("background", colourArray(backgrounds), !backgrounds.empty());
    // Times and spin are numbers with fractions in the file, typed as whole numbers.
    const std::pair<Kelvane::IntegerInputBox*, const char*> decimals[] = {
        {&lifeBox, "life"}, {&velocityBox, "velocity"}, {&delayBox, "delay"}, {&pulseBackgroundBox, "pulse_background"},
        {&repeatDelayBox, "repeat_delay"}, {&spinBox, "spin"}};
    // The cast makes these decimals in the file: 1500 is written as 1500.0, while 0 removes the
    // key.
    for (const auto& [box, key] : decimals)
        put(key, static_cast<double>(box->getValue()), box->getValue() != 0);
    const std::string impact = onImpactBox.selectedKey();
    put("on_impact", impact, !impact.empty());
    const std::pair<Kelvane::IntegerInputBox*, const char*> wholes[] = {
        {&heightBox, "height"}, {&elevationBox, "elevation"}, {&aoeRadiusBox, "explosion_range"}, {&repeatBox, "repeat"}};
    // Stored as integers, without the cast used for the times and the spin.
    for (const auto& [box, key] : wholes)
        put(key, box->getValue(), box->getValue() != 0);
    // Tile 0 is a real choice, so the test is for -1 and not for zero as with the numbers.
    put("tile_id", chosenGlyph(), chosenGlyph() >= 0);
    saveFlags(particle);
}

// Offers the focus to the boxes in the order of boxes(), handing the same pass on to each, and
// stops at the first that reports true.
bool ParticleInput::focusNext(bool& pass)
{
    for (Kelvane::InputBox* box : boxes())
        if (passTabFocus(*box, pass))
            return true;
    return false;
}

// Draws the swatches with the add button in the slot after the last, fills in their click
// rectangles, and returns the foot of the lowest line so that the caller can go on below it.
float ParticleInput::drawSwatchRow(Kelvane::Renderer& renderer, const std::vector<Kelvane::Color>& entries,
                                   int selected, bool glyphs, std::vector<Kelvane::Rect>& swatches, Kelvane::Rect& add,
                                   float x, float row, float depth)
{
    const float s = editorScale();
    const float side = std::floor(7.0f * s);
    const float pitch = std::floor(9.0f * s);
    // As many as fit across the column; the rest go on lines below.
    const int perLine = std::max(1, static_cast<int>(std::floor((std::floor(127.0f * s)) / pitch)));
    const int glyph = chosenGlyph();
    // Glyph colours are shown as the tinted tile itself, so without a tile the row holds only its
    // add button, in the first slot.
    const bool shown = !glyphs || glyph >= 0;
    AssetRegistry& assets = AssetRegistry::instance();
    swatches.clear();
    const auto place = [&](int i) {
        return Kelvane::Rect(x + static_cast<float>(i % perLine) * pitch,
                             row - static_cast<float>(i / perLine) * std::floor(10.0f * s) + std::floor(s), side, side);
    };
    const int count = shown ? static_cast<int>(entries.size()) : 0;
    for (int i = 0; i < count; ++i) {
        const Kelvane::Rect square = place(i);
        // One scrolled out of the column is neither drawn nor clicked.
        swatches.push_back(withinArea(square) ? square : Kelvane::Rect());
        if (swatches.back().width <= 0.0f)
            continue;
        const Kelvane::Color colour = entries[static_cast<std::size_t>(i)];
        if (i == selected)
            drawSwatchFrame(renderer, square, swatchSelectedFrame, depth);
        else if (square.contains(lastPointer))
            drawSwatchFrame(renderer, square, swatchHoveredFrame, depth);
        if (glyphs)
            renderer.drawTile(square, glyphPicker.sheet, glyph, depth + 0.1f, 1.0f, colour);
        else
            renderer.drawTexture(square, assets.getUiImage(swatchFillImage), depth + 0.1f, colour);
    }
    const Kelvane::Rect button = place(count);
    // Hidden by the same rule as the swatches, yet its place still sets the height returned below.
    add = withinArea(button) ? button : Kelvane::Rect();
    if (add.width > 0.0f)
        drawListButton(renderer, add, add.contains(lastPointer) ? 11 : 8, depth);
    return button.y() - std::floor(s);
}

// Looks only at the vertical extent and wants the whole of it inside. In an area from 100 to 400,
// a square 14 high at 395 reaches 409 and fails. Without an area everything passes.
bool ParticleInput::withinArea(const Kelvane::Rect& rect) const
{
    return scrolledArea.width <= 0.0f ||
           (rect.y() >= scrolledArea.y() && rect.y() + rect.height <= scrolledArea.y() + scrolledArea.height);
}

void ParticleInput::drawGlyphPane(Kelvane::Renderer& renderer, float columnLeft, float x, float depth)
{
    const float s = editorScale();
    const float pickerWidth = std::floor(200.0f * s);
    const float bandBottom = std::floor(10.0f * s);
    const float bandTop = std::floor(250.0f * s);
    // With the column at 600 and scale 2, the scroll bar starts at 174 and is 12 wide, and the
    // tiles start at 188, two pixels to its right.
    const float scrollLeft = std::floor(columnLeft - 13.0f * s - pickerWidth);
    const Kelvane::TileSheet& sheet = glyphPicker.sheet;
    const float cell = std::floor(static_cast<float>(sheet.tileHeight) * glyphPicker.cellScale);
    // What does not fit the band can be scrolled: 40 rows of 16 pixels are 640, and a band of 480
    // leaves a range of 160. Fewer rows than fill the band give 0.
    const float range = std::max(0.0f, std::floor(static_cast<float>(sheet.rows) * cell - (bandTop - bandBottom)));
    // Goes back to the first row only when the range changes. Doing so on each draw would undo the
    // user's scrolling.
    if (range != glyphScroll.range) {
        glyphScroll.range = range;
        glyphScroll.offset = range;
        if (range > 0.0f)
            glyphScroll.updateHandle();
    }
    glyphPaneRect = Kelvane::Rect(scrollLeft - 4.0f * s, 0.0f, std::floor(columnLeft - (scrollLeft - 3.0f * s)),
                                  std::floor(260.0f * s));
    renderer.drawTexture(glyphPaneRect, AssetRegistry::instance().getUiImage(glyphPaneBackground), 0.0f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    glyphScroll.setPosition({scrollLeft, bandBottom});
    if (range > 0.0f)
        glyphScroll.draw(renderer, depth, s, Kelvane::WHITE, Kelvane::Rect());
    glyphPicker.clipBottom = bandBottom;
    glyphPicker.clipTop = bandTop;
    // The tiles hang from the top of the band, moved by the scroll offset, and the clip set above
    // cuts off what leaves it.
    glm::vec2 at{std::floor(x - 6.0f * s - pickerWidth - std::floor(10.0f * s)), glyphScroll.getOffset() + bandTop};
    glyphPicker.draw(renderer, at, depth);
}

// Takes the top of the section in position.y and leaves its foot there for whatever is drawn next.
// A closed section returns at once with position unchanged.
void ParticleInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    if (!open)
        return;
    const float s = editorScale();
    const float x = std::floor(position.x + 10.0f * s);
    const float areaTop = std::floor(position.y - 21.0f * s);
    // The part of the clip below the section's heading. Without a clip it is empty, which
    // withinArea and handleInput read as no limit.
    scrolledArea = clip.width > 0.0f ? Kelvane::Rect(clip.x(), clip.y(), clip.width, areaTop - clip.y()) : Kelvane::Rect();
    const Kelvane::Rect& area = scrolledArea;
    const float shift = columnScroll.getOffset();
    float cursor = std::floor(position.y - 25.0f * s) + shift;
    const float step = std::floor(3.0f * s);
    const float line = static_cast<float>(renderer.getFontHeight());
    // The hidden pulse row's label is measured too, so the boxes do not shift sideways when a
    // second background brings that row in.
    const float column = labelColumnUnits(renderer,
                                          {"Delay (ms)", "Life (ms)", "Velocity (ms / tile)", "Height", "Elevation",
                                           "AOE Radius", "Repeat Particle", "Repeat Delay (ms)", "Glyph Spin (deg/s)",
                                           "Pulse Background"},
                                          57.0f);
    const float numberWidth = numberBoxWidth(renderer, "-00000", std::floor(17.0f * s));
    // Places one box and moves the cursor below it. If the font is taller than the box, the spill
    // is added above and below it: a font 26 high on a box 20 high gives 3 each way, so
    // neighbouring labels do not touch.
    const auto row = [&](Kelvane::InputBox& box, const char* label) {
        fitWidth(box, numberWidth);
        const float spill = labelSpill(renderer, box.bounds.height);
        glm::vec2 at{x, cursor - spill};
        const Kelvane::Rect placed = layoutInputRow(box, label, at, renderer, column, depth, area);
        cursor = placed.y() - spill - step;
    };
    row(delayBox, "Delay (ms)");
    row(lifeBox, "Life (ms)");
    row(velocityBox, "Velocity (ms / tile)");
    row(heightBox, "Height");
    row(elevationBox, "Elevation");
    row(aoeRadiusBox, "AOE Radius");
    row(repeatBox, "Repeat Particle");
    row(repeatDelayBox, "Repeat Delay (ms)");
    row(spinBox, "Glyph Spin (deg/s)");
    // The same condition as in boxes(), so that the row is drawn exactly when its box takes input.
    if (backgrounds.size() >= 2)
        row(pulseBackgroundBox, "Pulse Background");
    const float labelX = x + std::floor(2.0f * s);
    // The box's top is set one text line below the cursor, which leaves room for the label above
    // it.
    drawBoxUnderLabel(renderer, onImpactBox, "Play On Impact", {x, std::floor(cursor - line - onImpactBox.bounds.height)},
                      labelX, depth, area);

    // The glyph: a button that opens the picker beside the column, showing the chosen tile.
    const float side = std::floor(7.0f * s);
    const float glyphLabel = std::floor(onImpactBox.bounds.y() - std::max(std::floor(10.0f * s), line + std::floor(s)));
    animatorLabel(renderer, "Glyph", {labelX, glyphLabel}, depth, area);
    const Kelvane::Rect glyphButton(x, std::floor(glyphLabel - 10.0f * s + s), side, side);
    // Emptied when scrolled out, so that the button is not drawn here and handleButtons has no old
    // place to test.
    glyphButtonRect = withinArea(glyphButton) ? glyphButton : Kelvane::Rect();
    if (glyphButtonRect.width > 0.0f) {
        if (glyphPickerOpen)
            drawSwatchFrame(renderer, glyphButtonRect, swatchSelectedFrame, depth);
        else if (glyphButtonRect.contains(lastPointer))
            drawSwatchFrame(renderer, glyphButtonRect, swatchHoveredFrame, depth);
        if (chosenGlyph() >= 0)
            renderer.drawTile(glyphButtonRect, glyphPicker.sheet, chosenGlyph(), depth + 0.1f, 1.0f, Kelvane::WHITE);
    }
    if (glyphPickerOpen)
        drawGlyphPane(renderer, position.x, x, depth);

    colorInputShown = false;
    // A swatch row under its label; the colour being edited opens its sliders below the row, shown
    // only while the whole of them lies in the column.
    const auto swatches = [&](const char* label, float labelY, const std::vector<Kelvane::Color>& entries, int selected,
                              bool glyphs, std::vector<Kelvane::Rect>& rects, Kelvane::Rect& add) {
        animatorLabel(renderer, label, {labelX, labelY}, depth, area);
        cursor = drawSwatchRow(renderer, entries, selected, glyphs, rects, add, x, labelY - std::floor(10.0f * s), depth);
        // At most one of the two rows has a selection, so the second call does not overwrite what
        // the first found out about the sliders.
        if (selected >= 0) {
            glm::vec2 at{x - std::floor(2.0f * s), cursor};
            colorInputShown = withinArea(Kelvane::Rect(at.x, at.y - colorInput.height(), 1.0f, colorInput.height()));
            if (colorInputShown)
                colorInput.draw(renderer, at, depth);
            // The space is taken even when the sliders are hidden, or the rows below would jump
            // and the scroll range change while scrolling.
            cursor -= colorInput.height();
        }
    };
    // Labels stand lower than the spacing of the rows only where the font is taller than it allows.
    const float top = glyphButton.y();
    // With scale 2, the label "Glyph" at 300 and the button at 282, a font 12 high gives min(260,
    // 269) = 260, and one 26 high gives min(260, 255) = 255.
    swatches("Glyph Colors", std::floor(std::min(glyphLabel - 20.0f * s, top - line - 1.0f)), colors, selectedColor, true,
             colorSwatchRects, addColorRect);
    // Starts from the cursor that the first row left, so this call has to follow it.
    swatches("Glyph Backgrounds", std::floor(std::min(cursor - 10.0f * s, cursor + s - line - 1.0f)), backgrounds,
             selectedBackground, false, backgroundSwatchRects, addBackgroundRect);

    const float flagsTop = std::min(cursor - 13.0f * s, cursor - std::floor(s) - 1.0f - line);
    drawBoxUnderLabel(renderer, flagsBox, "Settings", {x, std::floor(flagsTop - flagsBox.bounds.height)}, labelX, depth,
                      area);
    const float bottom = belowEntries(flagsBox, flagsBox.bounds);

    // The rows' foot stays above the column's: what lies below is scrolled to.
    const float range = area.width > 0.0f ? std::max(0.0f, std::floor(area.y() + 2.0f * s - (bottom - shift))) : 0.0f;
    // Subtracting the shift makes the range the same wherever the column is scrolled. With the
    // area at 40 and scale 2, a foot at 10 unscrolled gives 44 - 10 = 34, and scrolled by 34 the
    // foot is at 44 and the result is again 34.
    settleScrollRange(columnScroll, range);
    if (range > 0.0f) {
        columnScroll.setPosition({std::floor(position.x + 2.0f * s), std::floor(area.y() + s)});
        columnScroll.draw(renderer, depth, s, Kelvane::WHITE, Kelvane::Rect());
    }
    position.y = bottom;
}

// A missing key and a value that is no number both give 0, so a caller cannot tell them from a
// stored 0.
double animatorNumberAt(const json& object, const char* key)
{
    const json* value = findMember(object, key);
    return value && value->is_number() ? value->get<double>() : 0.0;
}

// Works on its own copy, so the caller's options stay as they are. The empty key sorts first in
// the map, and saveJson drops "on_impact" when it is the one chosen.
std::map<std::string, std::string> withNoneOffered(std::map<std::string, std::string> options)
{
    options[""] = "(none)";
    return options;
}

Kelvane::IntegerInputBox animatorWholeBox()
{
    const float s = editorScale();
    return makeIntegerBox(Kelvane::Rect(0.0f, 0.0f, std::floor(17.0f * s), std::floor(10.0f * s)));
}

// The box is positioned first because the label is placed from its bounds, two units above its top
// edge.
void drawBoxUnderLabel(Kelvane::Renderer& renderer, Kelvane::InputBox& box, const std::string& label, glm::vec2 corner,
                       float labelX, float depth, const Kelvane::Rect& clip)
{
    const float s = editorScale();
    box.setPosition(corner);
    // A focused box is drawn five deeper in the order than its neighbours, so that the two do not
    // share a depth where they overlap.
    box.draw(renderer, depth + (box.focused ? 5.0f : 0.0f), s, Kelvane::WHITE, clip);
    animatorLabel(renderer, label, {labelX, box.bounds.y() + box.bounds.height + std::floor(2.0f * s)}, depth, clip);
}
