/*
 * Edits one animation: its sound, camera shake, optional inner animation with repetition settings,
 * and a list of particles kept as JSON. Loading resets the form and reads the keys over the
 * defaults; saving writes the form back and leaves out many keys that stand at their default. One
 * particle at a time can be open in a second column, and each input step writes its panel back
 * into the list, so a save finds the list current. Drawing lays out the rows and records the areas
 * and buttons that the next input step tests, while input records the pointer that drawing uses
 * for hovering.
 */
#include "editors/animator/AnimationInput.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/animations/ParticleBuilder.h"
#include "data/json/JsonRead.h"
#include "editors/animator/AnimatorFiles.h"
#include "editors/animator/AnimatorWidgets.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/InputList.h"
#include "editors/inputs/RowLayout.h"
#include "ui/tooltips/TooltipBox.h"

using nlohmann::json;

namespace {

// The volume a reset shows; the box accepts 0 up to the loudest value below.
constexpr int defaultSoundVolume = 100;
constexpr int loudestSound = 128;
// The add button stops here; a file may hold more, and keeps them.
constexpr std::size_t mostParticles = 64;
// The window height, in pixels, from which the particle list gets its long scroll track.
constexpr float particleTallWindow = 1060.0f;
// These numbers index separate tables: the sheets go to getTileSheet, the images to getUiImage and
// the tips to the message tooltips. Equal numbers, such as the icon sheet and the empty slot at
// 11, are unrelated.
constexpr int particleButtonSheet = 2;
constexpr int particleIconSheet = 11;
constexpr int particleGlyphSheet = 13;
constexpr int particleBlankImage = 1;
constexpr int particleSlotFrame = 4;
constexpr int particleEmptySlot = 11;
constexpr int particleColumnBackground = 72;
constexpr int particleOpenTip = 269;
constexpr int particleCopyTip = 270;
const Kelvane::Color particleListTitle{150, 150, 200, 255};
// The keys are the ids written as the shake's "type"; the texts are for the list alone.
const Kelvane::OptionMap cameraShakeTypes{{0, "None"}, {1, "Bouncing shake"}};

// A value of another type counts as missing: "blocking": 1 gives the fallback, not true.
bool animationFlagAt(const json& object, const char* key, bool fallback)
{
    const json* value = findMember(object, key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

Kelvane::FloatInputBox animationDecimalBox()
{
    const float s = editorScale();
    return makeFloatBox(Kelvane::Rect(0.0f, 0.0f, std::floor(17.0f * s), std::floor(10.0f * s)));
}

} // namespace

// The sizes are set here from the editor scale, while the positions are left to draw(), which
// places the widgets anew each time.
AnimationInput::AnimationInput(const EditorOptions& options) : particleInput(options), options(&options)
{
    const float s = editorScale();
    const Kelvane::Rect wide(0.0f, 0.0f, std::floor(100.0f * s), std::floor(10.0f * s));
    nameBox = makeTextBox(wide, animatorNameLength);
    // The sound and inner animation lists start empty; reset() at the end of the constructor fills
    // them.
    soundBox = makeSelectBox({}, wide, listScroll);
    innerAnimationBox = makeSelectBox({}, wide, listScroll);
    shakeTypeBox = makeSelectBox(cameraShakeTypes, Kelvane::Rect(0.0f, 0.0f, std::floor(50.0f * s), std::floor(10.0f * s)),
                                 listScroll);
    for (Kelvane::IntegerInputBox* box :
         {&volumeBox, &repeatBox, &delayMinBox, &delayMaxBox, &aoeRadiusBox, &shakePowerBox, &shakeBouncesBox})
        *box = animatorWholeBox();
    volumeBox.minimum = 0;
    volumeBox.maximum = loudestSound;
    shakeDurationBox = animationDecimalBox();
    shakeDurationBox.minimum = 0.0f;
    for (Kelvane::Checkbox* box : {&blockingBox, &randomTargetBox, &ignoreRoofBox, &chainParticlesBox, &originSelfBox})
        *box = makeCheckbox(checkboxRect);
    // Decided once, at construction. The tall track is 19 by 340 plain pixels; the short one
    // follows the scale and is 12 by 106 pixels at scale 2.
    tallWindow = GlobalSettings::instance().resolutionSize().y >= particleTallWindow;
    const Kelvane::Rect track = tallWindow ? Kelvane::Rect(0.0f, 0.0f, 19.0f, 340.0f)
                                           : Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::floor(53.0f * s));
    particleScroll = Kelvane::Scroll(track, true);
    particleScroll.fineSteps = true;
    AssetRegistry& assets = AssetRegistry::instance();
    particleScroll.setStyle(assets.getUiImage(110), assets.getUiImage(82), assets.getUiImage(83), s, 0.0f, 0.0f);
    // At scale 2 in a window 1080 high the panel is 1040 high and the track 920. The lower bound
    // of 1 keeps the track's height positive in a very low window.
    const float panelHeight = std::floor(GlobalSettings::instance().resolutionSize().y - 20.0f * s);
    rowsScroll = Kelvane::Scroll(
        Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::max(1.0f, panelHeight - std::floor(60.0f * s))), true);
    rowsScroll.setStyle(assets.getUiImage(110), assets.getUiImage(82), assets.getUiImage(83), s, 0.0f, 0.0f);
    // Named with its class because a virtual call in a constructor would not reach a derived class
    // anyway. It comes last, as it fills boxes that must already be made.
    AnimationInput::reset();
}

std::vector<Kelvane::InputBox*> AnimationInput::repetitionBoxes()
{
    return {&repeatBox, &delayMinBox, &delayMaxBox, &aoeRadiusBox};
}

// The order of this list is also the order in which focusNext() offers the focus.
std::vector<Kelvane::InputBox*> AnimationInput::boxes()
{
    std::vector<Kelvane::InputBox*> all{&nameBox,       &soundBox,         &volumeBox,       &innerAnimationBox,
                                        &shakePowerBox, &shakeDurationBox, &shakeBouncesBox, &shakeTypeBox};
    // The repetition rows are shown, and take input, only while there is an inner animation.
    if (!innerAnimationBox.selectedKey().empty())
        for (Kelvane::InputBox* box : repetitionBoxes())
            all.push_back(box);
    return all;
}

// The const_cast is there because boxes() hands out mutable pointers and so is not const; nothing
// is changed through them here. The open particle's panel counts too, so a key typed there is not
// taken as a shortcut.
bool AnimationInput::holdsKeyboard() const
{
    auto* self = const_cast<AnimationInput*>(this);
    const std::vector<Kelvane::InputBox*> all = self->boxes();
    return (openParticle > 0 && particleInput.holdsKeyboard()) ||
           std::any_of(all.begin(), all.end(), [](const Kelvane::InputBox* box) { return box->focused; });
}

// The second column from the right edge, leaving one column of equal width free beside it. At
// scale 2 in a 1920 by 1080 window it is 280 wide, starts at x 1360 and is 1040 high.
Kelvane::Rect AnimationInput::particleColumn() const
{
    const float s = editorScale();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    const float width = std::floor(140.0f * s);
    return Kelvane::Rect(window.x - 2.0f * width, 0.0f, width, std::floor(window.y - 20.0f * s));
}

// The order matters: the rows come first, then the open particle is written back, then the list's
// buttons act on the updated list, and the column's close square is tested last.
void AnimationInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    lastInput = &input;
    lastPointer = pointer;
    // A box scrolled out of the rows' area takes no click: it may lie under the Save button.
    std::vector<Kelvane::InputBox*> reachable;
    // A focused box stays reachable when scrolled out, so typing in it goes on. Before the first
    // draw the area has no width, and then no box is held back.
    for (Kelvane::InputBox* box : boxes())
        if (box->focused || rowsArea.width <= 0.0f || Kelvane::Rect::overlaps(box->bounds, rowsArea))
            reachable.push_back(box);
    handleBoxesFocusedFirst(reachable, input, pointer);
    // These three switches belong to the inner animation and take clicks under the same condition
    // as its boxes in boxes().
    std::vector<Kelvane::Checkbox*> checks{&blockingBox, &chainParticlesBox};
    if (!innerAnimationBox.selectedKey().empty())
        checks.insert(checks.end(), {&randomTargetBox, &ignoreRoofBox, &originSelfBox});
    for (Kelvane::Checkbox* box : checks)
        if (rowsArea.width <= 0.0f || Kelvane::Rect::overlaps(box->bounds, rowsArea)) {
            box->inputManager = &input;
            box->handleInput(pointer);
        }
    // Particle numbers count from 1 and the list from 0, so particle 3 is written to index 2.
    // Writing back in each step means that closing the column, opening another particle or saving
    // needs no extra step to keep the edits.
    if (openParticle >= 1 && openParticle <= static_cast<int>(particles.size())) {
        particleInput.handleInput(input, pointer);
        particleInput.saveOnto(particles[static_cast<std::size_t>(openParticle - 1)]);
    }
    handleParticleButtons(input, pointer);
    particleScroll.handleInput(input, pointer, [] {});
    // Over the particle list the rows give up the wheel, so one turn does not move both scrolls.
    // They also give it up when everything fits.
    rowsScroll.wheelArea = rowsScroll.range > 0.0f && !particleScroll.wheelArea.contains(pointer) ? rowsArea : Kelvane::Rect();
    rowsScroll.handleInput(input, pointer, [] {});
    // Tested after the list's buttons, since removing the open particle has by then closed the
    // column.
    particleCloseHovered = openParticle > 0 && particleCloseRect.contains(pointer);
    if (particleCloseHovered && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        playAnimatorClick();
        closeParticle();
    }
}

// The state of a new animation, and the ground on which loadJson() reads a file.
void AnimationInput::reset()
{
    nameBox.text.clear();
    nameBox.textChanged = true;
    chooseKey(soundBox, withNoneOffered(AssetRegistry::instance().combatSoundNames), "");
    chooseKey(innerAnimationBox, withNoneOffered(options->animations), "");
    showWhole(volumeBox, defaultSoundVolume);
    // Blocking is the one switch that starts on, matching the fallback used when a file has no
    // "blocking" key.
    blockingBox.checked = true;
    for (Kelvane::Checkbox* box : {&randomTargetBox, &ignoreRoofBox, &chainParticlesBox, &originSelfBox})
        box->checked = false;
    for (Kelvane::IntegerInputBox* box : {&repeatBox, &delayMinBox, &delayMaxBox, &aoeRadiusBox, &shakePowerBox, &shakeBouncesBox})
        showWhole(*box, 0.0);
    shakeDurationBox.setValue(0.0f);
    // The plain list is put back because a load may have added an unknown id to it.
    shakeTypeBox.setOptions(cameraShakeTypes);
    shakeTypeBox.selectById(0);
    hadShake = false;
    particles.clear();
    // The list is empty now, so an open number would point at a particle that is gone.
    closeParticle();
}

// Starts from a reset, so keys the definition lacks keep or take a default instead of the previous
// animation's values.
void AnimationInput::loadJson(const json& definition)
{
    reset();
    // Gives an empty string for a missing key and for a value that is not a string.
    const auto text = [&](const json& object, const char* key) {
        const json* value = findMember(object, key);
        return value && value->is_string() ? value->get<std::string>() : std::string();
    };
    // A longer name is cut to the length the box was made for.
    nameBox.text = text(definition, "name").substr(0, animatorNameLength);
    if (const json* sound = findMember(definition, "sound"); sound && sound->is_object()) {
        // An id the assets do not list is offered as unknown, so it stays.
        chooseKey(soundBox, withNoneOffered(AssetRegistry::instance().combatSoundNames), text(*sound, "id"));
        showWhole(volumeBox, animatorNumberAt(*sound, "volume"));
    }
    chooseKey(innerAnimationBox, withNoneOffered(options->animations), text(definition, "animation"));
    blockingBox.checked = animationFlagAt(definition, "blocking", true);
    randomTargetBox.checked = animationFlagAt(definition, "random_target", false);
    originSelfBox.checked = animationFlagAt(definition, "animation_origin_self", false);
    ignoreRoofBox.checked = animationFlagAt(definition, "ignore_roof", false);
    chainParticlesBox.checked = animationFlagAt(definition, "chain_particles", false);
    showWhole(repeatBox, animatorNumberAt(definition, "repeat"));
    showWhole(aoeRadiusBox, animatorNumberAt(definition, "explosion_range"));
    // Read by position: [2, 5] shows 2 and 5, [2] shows 2 and 0, and an entry that is not a number
    // shows 0.
    if (const json* delay = findMember(definition, "random_delay"); delay && delay->is_array()) {
        showWhole(delayMinBox, delay->size() > 0 && (*delay)[0].is_number() ? (*delay)[0].get<double>() : 0.0);
        showWhole(delayMaxBox, delay->size() > 1 && (*delay)[1].is_number() ? (*delay)[1].get<double>() : 0.0);
    }
    if (const json* shake = findMember(definition, "camera_shake"); shake && shake->is_object()) {
        // Remembered so that a save writes the shake back even when its duration is 0.
        hadShake = true;
        shakeDurationBox.setValue(static_cast<float>(animatorNumberAt(*shake, "duration")));
        showWhole(shakePowerBox, animatorNumberAt(*shake, "power"));
        showWhole(shakeBouncesBox, animatorNumberAt(*shake, "bounces"));
        // Clamped before the cast, because converting a double outside int's range is undefined. A
        // type of 5000 becomes 1000, which the next line then offers as an unknown id.
        const int type = static_cast<int>(std::clamp(animatorNumberAt(*shake, "type"), -1.0, 1000.0));
        shakeTypeBox.setOptions(withUnknownId(cameraShakeTypes, type));
        shakeTypeBox.selectById(type);
    }
    // The entries are copied whole and unchecked; drawing reads them with type checks, and a
    // particle's panel reads one when it is opened.
    if (const json* list = findMember(definition, "particles"); list && list->is_array())
        particles.assign(list->begin(), list->end());
    setParticleRange();
}

// Name and sound are written without a condition; the other keys depend on their values.
void AnimationInput::saveJson(json& definition)
{
    definition["name"] = nameBox.text;
    definition["sound"]["id"] = soundBox.selectedKey();
    definition["sound"]["volume"] = volumeBox.getValue();
    // Keys at the value the game takes when they are absent are left out.
    if (!blockingBox.checked)
        definition["blocking"] = false;
    if (const int repeat = repeatBox.getValue(); repeat != 0)
        definition["repeat"] = repeat;
    if (randomTargetBox.checked)
        definition["random_target"] = true;
    // One value other than 0 is enough to write both, since they are read back by position: 0 and
    // 5 give [0, 5].
    if (delayMinBox.getValue() != 0 || delayMaxBox.getValue() != 0)
        definition["random_delay"] = {delayMinBox.getValue(), delayMaxBox.getValue()};
    if (const int range = aoeRadiusBox.getValue(); range != 0)
        definition["explosion_range"] = range;
    // Without a shake in the loaded file, a duration of 0 writes no block, whatever power or
    // bounces are set. With one, all four values are written.
    if (const float duration = boundedValue(shakeDurationBox); hadShake || duration > 0.0f) {
        json& shake = definition["camera_shake"];
        shake["duration"] = shownDecimal(duration);
        shake["power"] = shakePowerBox.getValue();
        shake["bounces"] = shakeBouncesBox.getValue();
        // An id below 0 is written as 0, the "None" entry.
        shake["type"] = std::max(0, shakeTypeBox.selectedId);
    }
    if (const std::string inner = innerAnimationBox.selectedKey(); !inner.empty())
        definition["animation"] = inner;
    if (!particles.empty())
        definition["particles"] = particles;
    // Written only when set, like the other switches: absent reads as off, and a file that never had
    // them gets none from a save.
    for (const auto& [box, key] : {std::pair{&originSelfBox, "animation_origin_self"}, std::pair{&ignoreRoofBox, "ignore_roof"},
                                   std::pair{&chainParticlesBox, "chain_particles"}})
        if (box->checked)
            definition[key] = true;
}

// Stops at the first box that takes the focus. The same flag is handed from box to box and back to
// the caller, so the search can go on past this panel.
bool AnimationInput::focusNext(bool& pass)
{
    for (Kelvane::InputBox* box : boxes())
        if (passTabFocus(*box, pass))
            return true;
    return false;
}

// The range counts rows, not pixels: 12 particles with room for 8 give 4, and 5 particles give 0.
void AnimationInput::setParticleRange()
{
    const float range = static_cast<float>(std::max(0, static_cast<int>(particles.size()) - visibleParticleRows()));
    particleScroll.range = range;
    // Back to the first particle.
    particleScroll.offset = range;
    if (range > 0.0f)
        particleScroll.updateHandle();
}

void AnimationInput::addParticle()
{
    if (particles.size() >= mostParticles)
        return;
    // A new particle is an object with one key, so there is something for its panel to load and
    // write onto. The number of rows has changed, so the range is worked out again.
    particles.push_back(json{{"flags", 0}});
    setParticleRange();
}

// Numbers outside the list are ignored. The panel is emptied and its glyph picker renewed before
// the load, so nothing of the particle shown before remains and the load meets the new picker.
void AnimationInput::openParticleNumber(int number)
{
    if (number < 1 || number > static_cast<int>(particles.size()))
        return;
    openParticle = number;
    particleInput.resetPanel();
    particleInput.refreshGlyphPicker();
    particleInput.loadDefinition(particles[static_cast<std::size_t>(number - 1)]);
    particleInput.open = true;
}

// Writes nothing back itself; it relies on handleInput() having stored the panel's values. -1
// stands for no open particle.
void AnimationInput::closeParticle()
{
    openParticle = -1;
    particleInput.resetPanel();
    particleInput.refreshGlyphPicker();
    particleInput.open = false;
    particleCloseHovered = false;
}

// Removing particle 1 while 3 is open leaves 2 open, which is the same particle. Removing one
// behind the open particle changes no number that matters here.
void AnimationInput::removeParticle(int number)
{
    if (number < 1 || number > static_cast<int>(particles.size()))
        return;
    particles.erase(particles.begin() + (number - 1));
    if (number == openParticle) {
        closeParticle();
    } else if (number < openParticle) {
        // The column goes on with the same particle, now one place up.
        --openParticle;
    }
}

// y grows upwards, so the rows are laid out from the top by lowering a cursor. On return the
// caller's position has moved down to the foot of the content.
void AnimationInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float x = std::floor(position.x + 4.0f * s);
    const float step = std::floor(3.0f * s);
    const float line = static_cast<float>(renderer.getFontHeight());
    // The rows share one label column wide enough for the widest label; each row stands below the last
    // one's box and label.
    const float column = labelColumnUnits(renderer,
                                          {"Sound Volume", "Camera Shake Type", "Camera Shake Power",
                                           "Camera Shake Duration (s)", "Camera Shake Bounces", "Repeat Animation",
                                           "Random Animation Delay", "AOE Radius"},
                                          77.0f);
    // At least as wide as the label column, so the checkboxes never stand left of the boxes.
    const float checkColumn = std::max(column, labelColumnUnits(renderer,
                                                                {"Block Next Animation", "Random Target", "Ignore Roof",
                                                                 "Animation Origin Self", "Chain Particles"},
                                                                77.0f, 17.0f));
    const float numberWidth = numberBoxWidth(renderer, "-000.00", std::floor(17.0f * s));
    for (Kelvane::InputBox* box : {static_cast<Kelvane::InputBox*>(&volumeBox), static_cast<Kelvane::InputBox*>(&repeatBox),
                                   static_cast<Kelvane::InputBox*>(&delayMinBox), static_cast<Kelvane::InputBox*>(&delayMaxBox),
                                   static_cast<Kelvane::InputBox*>(&aoeRadiusBox), static_cast<Kelvane::InputBox*>(&shakePowerBox),
                                   static_cast<Kelvane::InputBox*>(&shakeDurationBox), static_cast<Kelvane::InputBox*>(&shakeBouncesBox)})
        fitWidth(*box, numberWidth);
    // Boxes end inside the panel: the room right of the label column.
    const float room = std::floor(position.x + 134.0f * s) - (x + std::floor(column * s));
    // With a label column of 77 units at scale 2 the room is 268 - 8 - 154 = 106 pixels, so the
    // box gets its 100 pixels unless a number needs more. A wider label column shrinks it to the
    // room left.
    fitWidth(shakeTypeBox, std::min(std::max(numberWidth, std::floor(50.0f * s)), room));
    // The pair's second box stands 23 units right of the first.
    for (Kelvane::InputBox* box : {&delayMinBox, &delayMaxBox})
        fitWidth(*box, std::min({numberWidth, std::floor(21.0f * s), room - std::floor(23.0f * s)}));
    // The rows stand between the title band and the Save button at the foot of the panel; what does
    // not fit is scrolled to.
    const float saveTop = std::floor(7.0f * s) + std::floor(25.0f * std::ceil(s * 0.5f)) + std::floor(3.0f * s);
    // Clears the Save button's own height and the gaps around it: 35 pixels at scale 1, 45 at
    // scale 2.
    const float panelLeft = std::floor(position.x - 3.0f * s);
    rowsArea = Kelvane::Rect(panelLeft, saveTop, std::floor(140.0f * s), std::floor(position.y + 2.0f * s) - saveTop);
    const Kelvane::Rect& area = rowsArea;
    // The scroll works by raising the starting point; all rows below follow from it, and the
    // drawing calls get the area to cut at.
    const float shift = rowsScroll.getOffset();
    float cursor = std::floor(position.y - 5.0f * s) + shift;
    drawBoxUnderLabel(renderer, nameBox, "Name", {x, std::floor(cursor - line - nameBox.bounds.height)}, x, depth, area);
    cursor = nameBox.bounds.y() - step;
    drawBoxUnderLabel(renderer, soundBox, "Sound", {x, std::floor(cursor - line - soundBox.bounds.height)}, x, depth, area);
    cursor = soundBox.bounds.y() - step;
    // The spill is how far a label reaches past its box, and it is kept free above and below the
    // row. A box whose foot lands at 478, with a spill of 2 and a step of 6, leaves the cursor at
    // 470.
    const auto placeRow = [&](float height, auto&& layout) {
        const float spill = labelSpill(renderer, height);
        glm::vec2 at{x, cursor - spill};
        const Kelvane::Rect placed = layout(at);
        cursor = placed.y() - spill - step;
    };
    // A focused box is drawn 5 higher than the others, so it lies over its neighbours.
    const auto row = [&](Kelvane::InputBox& box, const char* label) {
        placeRow(box.bounds.height, [&](glm::vec2& at) {
            return layoutInputRow(box, label, at, renderer, column, depth + (box.focused ? 5.0f : 0.0f), area);
        });
    };
    const auto pairRow = [&](Kelvane::InputBox& first, Kelvane::InputBox& second, const char* label) {
        placeRow(first.bounds.height, [&](glm::vec2& at) {
            // The pair's boxes stand side by side from the top of the row.
            at.y += std::floor(10.0f * s) - first.bounds.height;
            const Kelvane::Rect placed =
                layoutInputRowWithWidget(first, second, label, at, renderer, column, depth, area);
            // Set after the layout, because the first box has its final place only then. The gap
            // of 2 units with the widest first box of 21 gives the 23 units reckoned with above.
            second.setPosition({first.bounds.x() + first.bounds.width + std::floor(2.0f * s), first.bounds.y()});
            return placed;
        });
    };
    const auto checkRow = [&](Kelvane::Checkbox& box, const char* label) {
        placeRow(box.bounds.height, [&](glm::vec2& at) {
            return layoutCheckboxRow(box, label, at, renderer, checkColumn, depth, area);
        });
    };
    row(volumeBox, "Sound Volume");
    checkRow(blockingBox, "Block Next Animation");
    row(shakeTypeBox, "Camera Shake Type");
    row(shakePowerBox, "Camera Shake Power");
    row(shakeDurationBox, "Camera Shake Duration (s)");
    row(shakeBouncesBox, "Camera Shake Bounces");
    drawBoxUnderLabel(renderer, innerAnimationBox, "Inner Animation",
                      {x, std::floor(cursor - line - innerAnimationBox.bounds.height)}, x + std::floor(2.0f * s), depth,
                      area);
    cursor = innerAnimationBox.bounds.y() - step;
    // The same condition guards input in boxes() and handleInput(); if they differed, hidden
    // widgets could take clicks at their last place.
    if (!innerAnimationBox.selectedKey().empty()) {
        row(repeatBox, "Repeat Animation");
        pairRow(delayMinBox, delayMaxBox, "Random Animation Delay");
        checkRow(randomTargetBox, "Random Target");
        row(aoeRadiusBox, "AOE Radius");
        checkRow(ignoreRoofBox, "Ignore Roof");
        checkRow(originSelfBox, "Animation Origin Self");
    }
    checkRow(chainParticlesBox, "Chain Particles");
    glm::vec2 pen{x, cursor};
    drawParticleList(renderer, pen, x, depth);
    // Taking the shift off gives the foot as it would be unscrolled, so the range does not change
    // with scrolling. At scale 2, with the area starting at 45 and a foot at -55, the range is 49
    // + 55 = 104; a foot at 60 gives 0.
    const float range = std::max(0.0f, std::floor(area.y() + 2.0f * s - (pen.y - shift)));
    // The rows of this draw already stand by the old offset, so a changed one shows in the next
    // draw.
    settleScrollRange(rowsScroll, range);
    if (range > 0.0f) {
        rowsScroll.setPosition({std::floor(panelLeft + s), std::floor(area.y() + s)});
        rowsScroll.draw(renderer, depth, s, Kelvane::WHITE, Kelvane::Rect());
    }
    if (openParticle > 0)
        drawParticleColumn(renderer, depth);
    position.y = pen.y;
}

// Besides drawing, this renews the add button's place, the scroll's wheel area and the row
// buttons, which are what the next input step tests.
void AnimationInput::drawParticleList(Kelvane::Renderer& renderer, glm::vec2& cursor, float left, float depth)
{
    const float s = editorScale();
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    // A row is at least 10 units high, more if the font needs it: at scale 2 a font height of 24
    // gives 26 instead of 20.
    const float pitch = std::max(std::floor(10.0f * s), lineHeight + std::floor(s));
    // Whatever the panel's scroll takes out of its area is neither drawn nor clicked.
    const auto shown = [&](const Kelvane::Rect& rect) {
        // The full height must fit, so a button cut by the edge counts as out of view.
        return rect.y() >= rowsArea.y() && rect.y() + rect.height <= rowsArea.y() + rowsArea.height;
    };
    cursor.y -= std::floor(13.0f * s);
    Kelvane::TextLabel title("Particles", particleListTitle, 0);
    renderer.drawText(title, glm::floor(glm::vec2(left, cursor.y)), depth, 0.0f, -100.0f, {-1.0f, -1.0f}, rowsArea);
    const float side = std::floor(7.0f * s);
    const Kelvane::Rect add(std::floor(left + 27.0f * s), cursor.y, side, side);
    // An empty rectangle marks the button as out of view, both for the drawing below and for the
    // click test.
    addParticleRect = shown(add) ? add : Kelvane::Rect();
    if (addParticleRect.width > 0.0f)
        drawListButton(renderer, add, add.contains(lastPointer) ? 11 : 8, depth);
    cursor.y -= std::floor(3.0f * s);
    const float scrollBottom = cursor.y - particleScroll.bounds.height;
    particleScroll.setPosition({left, scrollBottom});
    const Kelvane::Rect track(left, scrollBottom, particleScroll.bounds.width, particleScroll.bounds.height);
    // The wheel works across 100 units, over the rows as well as the narrow track.
    particleScroll.wheelArea =
        shown(track) ? Kelvane::Rect(left, scrollBottom, std::floor(100.0f * s), particleScroll.bounds.height) : Kelvane::Rect();
    if (shown(track))
        particleScroll.draw(renderer, depth, s, Kelvane::WHITE, Kelvane::Rect());
    // Built anew in each draw, so rows that were scrolled away or removed leave no buttons behind.
    particleButtons.clear();
    // With 10 particles, an offset of 4 and room for 8, the list shows particles 5 to 10. The
    // clamp covers an offset that lies past the end after particles were removed.
    const int first = std::clamp(static_cast<int>(particleScroll.getOffset()), 0, static_cast<int>(particles.size()));
    const int last = std::min(static_cast<int>(particles.size()), first + visibleParticleRows());
    for (int number = first + 1; number <= last; ++number) {
        cursor.y -= pitch;
        animatorLabel(renderer, "Particle " + std::to_string(number),
                      {left + std::floor(27.0f * s), cursor.y + std::floor(pitch * 0.5f - lineHeight * 0.5f)}, depth,
                      rowsArea);
        const Kelvane::Rect row(std::floor(left + 8.0f * s), cursor.y, std::floor(90.0f * s), pitch);
        // A row that is partly out of the area may still show its cut label, but it gets no
        // buttons.
        if (shown(row))
            drawParticleRow(renderer, row, number, depth);
    }
    // The list reaches down to its scroll bar's foot whatever the number of rows.
    cursor.y = std::min(cursor.y, scrollBottom);
}

// The particle may come straight from a file, so each value is checked for its type before it is
// read and a bad one is passed over.
void AnimationInput::drawParticleRow(Kelvane::Renderer& renderer, const Kelvane::Rect& row, int number, float depth)
{
    const float s = editorScale();
    AssetRegistry& assets = AssetRegistry::instance();
    const json& particle = particles[static_cast<std::size_t>(number - 1)];
    if (row.contains(lastPointer))
        renderer.drawTexture(row, assets.getUiImage(particleBlankImage), depth, Kelvane::Color{200, 200, 200, 50});

    // Up to five cells of the glyph in its colours over its backgrounds.
    const float cell = std::floor(8.0f * s);
    // No colour comes back for a missing entry or one with fewer than four parts. Parts are
    // clamped to a byte and a part that is not a number counts as 0: [300, -5, 10, 255] becomes
    // 255, 0, 10, 255.
    const auto colourAt = [&](const char* key, std::size_t i) -> std::optional<Kelvane::Color> {
        const json* list = findMember(particle, key);
        if (!list || !list->is_array() || i >= list->size() || !(*list)[i].is_array() || (*list)[i].size() < 4)
            return std::nullopt;
        const json& c = (*list)[i];
        const auto part = [&](int k) {
            return static_cast<std::uint8_t>(c[k].is_number() ? std::clamp(c[k].get<double>(), 0.0, 255.0) : 0.0);
        };
        return Kelvane::Color{part(0), part(1), part(2), part(3)};
    };
    const auto countOf = [&](const char* key) {
        const json* list = findMember(particle, key);
        return list && list->is_array() ? list->size() : std::size_t{0};
    };
    const json* glyph = findMember(particle, "tile_id");
    // The tile may be one number or a list, whose first entry stands for all cells here: [7, 8]
    // shows 7. -1 means no glyph, and then the cells show backgrounds alone.
    const int tile = glyph && glyph->is_number_integer()                                  ? glyph->get<int>()
                     : glyph && glyph->is_array() && !glyph->empty() && glyph->front().is_number_integer() ? glyph->front().get<int>()
                                                                                           : -1;
    // The cells start after the row's name where the font makes it longer than its 34 units, and
    // stop before the remove button.
    Kelvane::TextLabel name("Particle " + std::to_string(number), editorTextColor, 0);
    name.parseMarkup = false;
    const float removeLeft = std::floor(row.x() + 83.0f * s);
    const float cellsLeft =
        std::max(std::floor(row.x() + 42.0f * s), std::ceil(row.x() + 19.0f * s + renderer.measureText(name).x + s));
    // At scale 2 with the row at x 100, the remove button starts at 266 and a cell is 16 wide. A
    // name 60 wide puts the first cell at 200, leaving room for 4; a name 40 wide leaves it at
    // 184, with room for 5.
    const std::size_t room = static_cast<std::size_t>(std::max(0.0f, std::floor((removeLeft - cellsLeft) / cell)));
    // The longer of the two colour lists sets the count, so a cell with a glyph but no background
    // entry is drawn too.
    const std::size_t cells = std::min({std::size_t{5}, room, std::max(countOf("background"), countOf("color"))});
    for (std::size_t i = 0; i < cells; ++i) {
        const Kelvane::Rect place(std::floor(cellsLeft + static_cast<float>(i) * cell), std::floor(row.y() + s), cell, cell);
        if (const auto back = colourAt("background", i); back && back->a != 0)
            renderer.drawTexture(place, assets.getUiImage(particleBlankImage), depth + 0.1f, *back);
        if (const auto front = colourAt("color", i); front && front->a != 0 && tile >= 0)
            renderer.drawTile(place, assets.getTileSheet(particleGlyphSheet), tile, depth + 0.1f, 1.0f, *front);
    }

    const Kelvane::Rect remove(removeLeft, std::floor(row.y() + s), cell, cell);
    drawListButton(renderer, remove, remove.contains(lastPointer) ? 3 : 0, depth);
    const Kelvane::Rect edit(row.x(), std::floor(row.y() + row.height * 0.5f - cell * 0.5f), cell, cell);
    const Kelvane::Rect copy(row.x() + std::floor(cell + 1.0f), edit.y(), cell, cell);
    // The depths are fixed rather than taken from the row: the slot at 5.0, the icon at 5.1 and
    // the frame over both at 5.2. The icon is inset by one unit on each side, 12 pixels in a 16
    // pixel slot at scale 2.
    const auto iconButton = [&](const Kelvane::Rect& where, int icon, Kelvane::Color idle, int tip) {
        const bool hovered = where.contains(lastPointer);
        const Kelvane::Color tint = hovered ? Kelvane::WHITE : idle;
        renderer.drawTexture(where, assets.getUiImage(particleEmptySlot), 5.0f, tint);
        renderer.drawTexture(where, assets.getUiImage(particleSlotFrame), 5.2f, Kelvane::WHITE);
        const float inset = std::floor(s);
        renderer.drawTile(Kelvane::Rect(where.x() + inset, where.y() + inset, std::floor(cell - 2.0f * s),
                                        std::floor(cell - 2.0f * s)),
                          assets.getTileSheet(particleIconSheet), icon, 5.1f, 1.0f, tint);
        if (hovered)
            drawMessageTooltip(renderer, where, tip);
    };
    iconButton(edit, 2, Kelvane::Color{200, 200, 200, 200}, particleOpenTip);
    iconButton(copy, 1, Kelvane::Color{255, 255, 255, 200}, particleCopyTip);
    // Kept with the particle's number, as the place in this list differs from it once the rows are
    // scrolled.
    particleButtons.push_back({number, edit, copy, remove});
}

// Works on the places recorded by the last draw, so what is clicked is what was on the screen.
void AnimationInput::handleParticleButtons(Kelvane::InputManager& input, glm::vec2 pointer)
{
    if (!input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return;
    if (addParticleRect.contains(pointer) && particles.size() < mostParticles) {
        addParticle();
        playAnimatorClick();
        return;
    }
    for (const ParticleButtons& buttons : particleButtons) {
        // The list may have become shorter since that draw, by a load or a reset; such a row is
        // skipped.
        if (buttons.number > static_cast<int>(particles.size()))
            continue;
        const bool remove = buttons.remove.contains(pointer);
        const bool edit = buttons.edit.contains(pointer);
        const bool copy = buttons.copy.contains(pointer);
        if (!remove && !edit && !copy)
            continue;
        // Consumed so that the same click does not also reach the scrolls and the close square,
        // which are handled afterwards.
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        playAnimatorClick();
        // The three buttons exclude each other in this order. A copy click while no particle is
        // open is used up without changing anything.
        if (remove)
            removeParticle(buttons.number);
        else if (edit)
            openParticleNumber(buttons.number);
        else if (openParticle > 0)
            // Its values go into the open particle; the copied row stays as it is.
            particleInput.loadJson(particles[static_cast<std::size_t>(buttons.number - 1)]);
        // The recorded numbers may be wrong after a removal, so no button works until the next
        // draw. Clearing also destroys the entry the loop refers to, so the return must follow at
        // once.
        particleButtons.clear();
        return;
    }
}

// Reached while a particle is open. The panel's content is drawn at a fixed depth of 20, well
// above the column's background at 0.
void AnimationInput::drawParticleColumn(Kelvane::Renderer& renderer, float depth)
{
    const float s = editorScale();
    const Kelvane::Rect column = particleColumn();
    AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTexture(column, assets.getUiImage(particleColumnBackground), 0.0f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f),
                         s);
    const float top = column.y() + column.height;
    glm::vec2 at{column.x(), top};
    // What does not fit in a low window is cut at the column's foot rather than drawn past the window.
    particleInput.clip = Kelvane::Rect(column.x(), column.y() + 1.0f, column.width, column.height);
    particleInput.draw(renderer, at, 20.0f);
    animatorTitle(renderer, "Particle " + std::to_string(openParticle),
                  Kelvane::Rect(std::floor(column.x() + 4.0f * s), std::floor(top - 20.0f * s),
                                std::floor(column.width - 9.0f * s), std::floor(15.0f * s)),
                  depth + 0.1f);
    const float side = std::floor(16.0f * std::ceil(s * 0.5f));
    // The square sits flush in the column's top-right corner, 16 pixels wide up to scale 2 and 32
    // above that up to scale 4. The next input step tests the pointer against this place.
    particleCloseRect = Kelvane::Rect(column.x() + column.width - side, top - side, side, side);
    renderer.drawTile(particleCloseRect, assets.getTileSheet(particleButtonSheet), particleCloseHovered ? 3 : 0, depth + 0.1f, 1.0f,
                      Kelvane::WHITE);
}
