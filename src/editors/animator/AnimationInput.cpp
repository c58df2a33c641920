#include "editors/animator/AnimationInput.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "editors/animator/AnimatorFiles.h"
#include "editors/animator/AnimatorWidgets.h"
#include "editors/inputs/EditorOptions.h"
#include "editors/inputs/RowLayout.h"

using nlohmann::json;

namespace {

const Kelvane::Rect animationAnyArea{};
constexpr int defaultSoundVolume = 100;
constexpr int loudestSound = 128;
// The add button stops here; a file may hold more, and keeps them.
constexpr std::size_t mostParticles = 64;

double numberAt(const json& object, const char* key)
{
    const json* value = findMember(object, key);
    return value && value->is_number() ? value->get<double>() : 0.0;
}

std::map<std::string, std::string> noneOffered(std::map<std::string, std::string> options)
{
    options[""] = "(none)";
    return options;
}

} // namespace

ParticleInput::ParticleInput()
{
    glyphBox = makeIntegerBox(narrowBoxRect);
    glyphBox.minimum = -1;
    flagsBox = makeIntegerBox(mediumBoxRect);
    flagsBox.minimum = 0;
    for (Kelvane::FloatInputBox* box : {&lifeBox, &delayBox, &velocityBox}) {
        *box = makeFloatBox(narrowBoxRect);
        box->minimum = 0.0f;
    }
    ParticleInput::reset();
}

bool ParticleInput::holdsKeyboard() const
{
    return glyphBox.focused || flagsBox.focused || lifeBox.focused || delayBox.focused || velocityBox.focused ||
           colour.textBox.focused;
}

void ParticleInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    handleBoxesFocusedFirst({&glyphBox, &flagsBox, &lifeBox, &delayBox, &velocityBox}, input, pointer);
    colour.handleInput(input, pointer);
}

void ParticleInput::reset()
{
    glyphList = false;
    hadColour = false;
    glyphBox.text = "-1";
    flagsBox.text = "0";
    glyphBox.textChanged = flagsBox.textChanged = true;
    for (Kelvane::FloatInputBox* box : {&lifeBox, &delayBox, &velocityBox})
        box->setValue(0.0f);
    colour.reset();
}

void ParticleInput::loadJson(const json& particle)
{
    reset();
    if (!particle.is_object())
        return;
    const json* glyph = findMember(particle, "tile_id");
    glyphList = glyph && glyph->is_array();
    const double tile = glyph && glyph->is_number() ? glyph->get<double>()
                        : glyphList && !glyph->empty() && glyph->front().is_number() ? glyph->front().get<double>()
                                                                                      : -1.0;
    glyphBox.text = std::to_string(static_cast<long long>(std::clamp(tile, -1.0, 2147483647.0)));
    flagsBox.text = std::to_string(static_cast<long long>(std::clamp(numberAt(particle, "flags"), 0.0, 2147483647.0)));
    lifeBox.setValue(static_cast<float>(numberAt(particle, "life")));
    delayBox.setValue(static_cast<float>(numberAt(particle, "delay")));
    velocityBox.setValue(static_cast<float>(numberAt(particle, "velocity")));
    if (const json* colours = findMember(particle, "color"); colours && colours->is_array() && !colours->empty()) {
        hadColour = true;
        colour.loadJson(colours->front());
    }
}

void ParticleInput::saveJson(json& particle)
{
    particle["flags"] = flagsBox.getValue();
    const int tile = glyphBox.getValue();
    if (tile >= 0 && !glyphList)
        particle["tile_id"] = tile;
    else if (glyphList)
        particle["tile_id"] = json::array({tile});
    if (const float life = boundedValue(lifeBox); life != 0.0f)
        particle["life"] = shownDecimal(life);
    if (const float delay = boundedValue(delayBox); delay != 0.0f)
        particle["delay"] = shownDecimal(delay);
    if (const float velocity = boundedValue(velocityBox); velocity != 0.0f)
        particle["velocity"] = shownDecimal(velocity);
    if (hadColour || !colour.textBox.text.empty()) {
        json first = json::array();
        colour.saveJson(first);
        particle["color"] = json::array({first});
    }
}

bool ParticleInput::focusNext(bool& pass)
{
    for (Kelvane::InputBox* box : std::initializer_list<Kelvane::InputBox*>{&glyphBox, &flagsBox, &lifeBox, &delayBox, &velocityBox})
        if (passTabFocus(*box, pass))
            return true;
    return false;
}

void ParticleInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float gap = std::floor(2.0f * editorScale());
    const auto row = [&](Kelvane::InputBox& box, const char* label) {
        glm::vec2 at = position;
        layoutInputRow(box, label, at, renderer, labelWidth, depth, animationAnyArea);
        position.y = at.y - gap;
    };
    row(glyphBox, "Glyph");
    row(flagsBox, "Flags");
    row(lifeBox, "Life");
    row(delayBox, "Delay");
    row(velocityBox, "Velocity");
    colour.draw(renderer, position, depth);
}

AnimationInput::AnimationInput(const EditorOptions& options) : options(&options)
{
    const float s = editorScale();
    const float corner = std::floor(2.0f * s);
    const Kelvane::Rect wide(corner, corner, std::floor(80.0f * s), std::floor(10.0f * s));
    nameBox = makeTextBox(wide, animatorNameLength);
    soundBox = makeSelectBox({}, wide, listScroll);
    innerAnimationBox = makeSelectBox({}, wide, listScroll);
    volumeBox = makeIntegerBox(narrowBoxRect);
    volumeBox.minimum = 0;
    volumeBox.maximum = loudestSound;
    shakeDurationBox = makeFloatBox(narrowBoxRect);
    shakeDurationBox.minimum = 0.0f;
    shakePowerBox = makeIntegerBox(narrowBoxRect);
    blockingBox = makeCheckbox(checkboxRect);
    chainParticlesBox = makeCheckbox(checkboxRect);
    AnimationInput::reset();
}

std::vector<Kelvane::InputBox*> AnimationInput::boxes()
{
    return {&nameBox, &soundBox, &volumeBox, &innerAnimationBox, &shakeDurationBox, &shakePowerBox};
}

bool AnimationInput::holdsKeyboard() const
{
    auto* self = const_cast<AnimationInput*>(this);
    const std::vector<Kelvane::InputBox*> all = self->boxes();
    return particleInput.holdsKeyboard() ||
           std::any_of(all.begin(), all.end(), [](const Kelvane::InputBox* box) { return box->focused; });
}

void AnimationInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    lastInput = &input;
    lastPointer = pointer;
    handleBoxesFocusedFirst(boxes(), input, pointer);
    handleCheckboxes({&blockingBox, &chainParticlesBox}, input, pointer);
    if (openParticle >= 1 && openParticle <= static_cast<int>(particles.size())) {
        particleInput.handleInput(input, pointer);
        particleInput.saveOnto(particles[static_cast<std::size_t>(openParticle - 1)]);
    }
}

void AnimationInput::reset()
{
    nameBox.text.clear();
    nameBox.textChanged = true;
    chooseKey(soundBox, noneOffered(AssetRegistry::instance().combatSoundNames), "");
    chooseKey(innerAnimationBox, noneOffered(options->animations), "");
    volumeBox.text = std::to_string(defaultSoundVolume);
    volumeBox.textChanged = true;
    blockingBox.checked = true;
    chainParticlesBox.checked = false;
    shakeDurationBox.setValue(0.0f);
    shakePowerBox.text = "0";
    shakePowerBox.textChanged = true;
    hadShake = false;
    particles.clear();
    openParticle = -1;
    particleInput.resetPanel();
}

void AnimationInput::loadJson(const json& definition)
{
    reset();
    const auto text = [&](const json& object, const char* key) {
        const json* value = findMember(object, key);
        return value && value->is_string() ? value->get<std::string>() : std::string();
    };
    nameBox.text = text(definition, "name").substr(0, animatorNameLength);
    if (const json* sound = findMember(definition, "sound"); sound && sound->is_object()) {
        // An id the assets do not list is offered as unknown, so it stays.
        chooseKey(soundBox, noneOffered(AssetRegistry::instance().combatSoundNames), text(*sound, "id"));
        volumeBox.text = std::to_string(static_cast<int>(std::clamp(numberAt(*sound, "volume"), 0.0, 128.0)));
    }
    chooseKey(innerAnimationBox, noneOffered(options->animations), text(definition, "animation"));
    const json* blocking = findMember(definition, "blocking");
    blockingBox.checked = !blocking || !blocking->is_boolean() || blocking->get<bool>();
    const json* chain = findMember(definition, "chain_particles");
    chainParticlesBox.checked = chain && chain->is_boolean() && chain->get<bool>();
    if (const json* shake = findMember(definition, "camera_shake"); shake && shake->is_object()) {
        hadShake = true;
        shakeDurationBox.setValue(static_cast<float>(numberAt(*shake, "duration")));
        shakePowerBox.text = std::to_string(static_cast<long long>(numberAt(*shake, "power")));
    }
    if (const json* list = findMember(definition, "particles"); list && list->is_array())
        particles.assign(list->begin(), list->end());
}

void AnimationInput::saveJson(json& definition)
{
    definition["name"] = nameBox.text;
    definition["sound"]["id"] = soundBox.selectedKey();
    definition["sound"]["volume"] = volumeBox.getValue();
    if (!blockingBox.checked)
        definition["blocking"] = false;
    if (chainParticlesBox.checked)
        definition["chain_particles"] = true;
    if (const std::string inner = innerAnimationBox.selectedKey(); !inner.empty())
        definition["animation"] = inner;
    if (const float duration = boundedValue(shakeDurationBox); hadShake || duration > 0.0f) {
        definition["camera_shake"]["duration"] = shownDecimal(duration);
        definition["camera_shake"]["power"] = shakePowerBox.getValue();
    }
    if (!particles.empty())
        definition["particles"] = particles;
}

bool AnimationInput::focusNext(bool& pass)
{
    for (Kelvane::InputBox* box : boxes())
        if (passTabFocus(*box, pass))
            return true;
    return false;
}

void AnimationInput::addParticle()
{
    if (particles.size() < mostParticles)
        particles.push_back(json{{"flags", 0}});
}

void AnimationInput::openParticleNumber(int number)
{
    if (number < 1 || number > static_cast<int>(particles.size()))
        return;
    openParticle = number;
    particleInput.resetPanel();
    particleInput.loadDefinition(particles[static_cast<std::size_t>(number - 1)]);
}

void AnimationInput::removeParticle(int number)
{
    if (number < 1 || number > static_cast<int>(particles.size()))
        return;
    particles.erase(particles.begin() + (number - 1));
    if (number == openParticle) {
        openParticle = -1;
        particleInput.resetPanel();
    } else if (number < openParticle) {
        // The panel goes on with the same particle, now one place up.
        --openParticle;
    }
}

void AnimationInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const float gap = std::floor(2.0f * s);
    const float left = position.x;
    const auto row = [&](Kelvane::InputBox& box, const char* label) {
        glm::vec2 at{left, position.y};
        layoutInputRow(box, label, at, renderer, labelWidth, depth, animationAnyArea);
        position.y = at.y - gap;
    };
    const auto selectRow = [&](Kelvane::SelectBox& box, const char* label) {
        glm::vec2 at{left, position.y};
        layoutSelectBoxRow(box, label, at, renderer, labelWidth, depth, animationAnyArea);
        position.y = at.y - gap;
    };
    const auto checkRow = [&](Kelvane::Checkbox& box, const char* label) {
        glm::vec2 at{left, position.y};
        layoutCheckboxRow(box, label, at, renderer, labelWidth, depth, animationAnyArea);
        position.y = at.y - gap;
    };
    row(nameBox, "Name");
    selectRow(soundBox, "Sound");
    row(volumeBox, "Volume");
    selectRow(innerAnimationBox, "Inner Animation");
    checkRow(blockingBox, "Block Next Animation");
    checkRow(chainParticlesBox, "Chain Particles");
    row(shakeDurationBox, "Camera Shake (s)");
    row(shakePowerBox, "Camera Shake Power");

    const float line = std::floor(10.0f * s);
    position.y -= line;
    animatorLabel(renderer, "Particles", {left, position.y}, depth);
    const Kelvane::Rect add(left + std::floor(40.0f * s), position.y, std::floor(10.0f * s), line);
    if (lastInput && animatorButton(renderer, add, "+", *lastInput, lastPointer, depth))
        addParticle();
    int removed = -1;
    int opened = -1;
    const int shown = std::min(static_cast<int>(particles.size()), 10);
    for (int number = 1; number <= shown; ++number) {
        position.y -= line + gap;
        const std::string caption = (number == openParticle ? "> Particle " : "Particle ") + std::to_string(number);
        if (lastInput && animatorButton(renderer, Kelvane::Rect(left, position.y, std::floor(60.0f * s), line), caption,
                                        *lastInput, lastPointer, depth))
            opened = number;
        if (lastInput && animatorButton(renderer, Kelvane::Rect(left + std::floor(62.0f * s), position.y, line, line), "-",
                                        *lastInput, lastPointer, depth))
            removed = number;
    }
    if (opened > 0)
        openParticleNumber(opened);
    if (removed > 0)
        removeParticle(removed);
    position.y -= gap;
}

void AnimationInput::drawParticlePanel(Kelvane::Renderer& renderer, glm::vec2 position, float depth)
{
    if (openParticle < 1)
        return;
    animatorLabel(renderer, "Particle " + std::to_string(openParticle), position, depth);
    position.y -= std::floor(12.0f * editorScale());
    particleInput.draw(renderer, position, depth);
}
