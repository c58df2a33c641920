/*
 * Keeps one colour in two forms, a comma-joined text and a set of sliders, and turns it to and
 * from a JSON array. The sliders hold the value that is saved and drawn. Typing goes through
 * onTextChanged into the sliders and leaves the text as typed; moving a slider goes through
 * onSliderChanged into its part of the text. Loading, reset and setColor set the sliders first and
 * then call showSliderValues, an order that must stay because the text is built from them.
 */
#include "editors/inputs/ColorInput.h"

#include <cmath>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/util/TextUtils.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

constexpr int swatchImage = 1;
const char* const sliderLetters[4] = {"R", "G", "B", "A"};

// Gives a slider the range of one colour component, 0 to 255, and the look the four share.
void styleColorSlider(Kelvane::Slider& slider, int value)
{
    AssetRegistry& assets = AssetRegistry::instance();
    slider.minimum = 0;
    slider.maximum = 255;
    slider.value = value;
    slider.knobWidth = 4.0f;
    slider.knobHeight = 7.0f;
    slider.trackWidth = 70.0f;
    slider.trackHeight = 5.0f;
    slider.fillThickness = 1;
    slider.padX = 3.0f;
    slider.padY = 2.0f;
    slider.trackTexture = assets.getUiImage(91);
    slider.fillTexture = assets.getUiImage(92);
    slider.knobTexture = assets.getUiImage(100);
    slider.knobHoveredTexture = assets.getUiImage(101);
}

// A part of digits only, read as a number and held at 255 while it is read, so no length overflows.
int colourPartValue(const std::string& part)
{
    // A sign, a space or a decimal point makes the whole part 0, so "-5" and "1.5" both read as 0.
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    int value = 0;
    for (const char digit : part) {
        value = value * 10 + (digit - '0');
        // "300" goes 3, 30, 300 and returns 255 there; "0012" gives 12.
        if (value > 255)
            return 255;
    }
    return value;
}

} // namespace

ColorInput::ColorInput(std::string label, bool alpha) : alphaEnabled(alpha), label(std::move(label))
{
    textBox = makeTextBox(wideBoxRect, textLengthLimit);
    // The alpha slider is set up even when alpha is off, since reset and setColor write to it
    // regardless. It starts at 255, fully opaque.
    for (std::size_t k = 0; k < sliders.size(); ++k)
        styleColorSlider(sliders[k], k == 3 ? 255 : 0);
    ColorInput::reset();
}

void ColorInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    // The callback takes k by value, because the loop variable has moved on or is gone if it is
    // called later.
    for (int k = 0; k < activeSliders(); ++k)
        sliders[static_cast<std::size_t>(k)].handleInput(
            input, pointer, [this, k](int value) { onSliderChanged(k, value); }, playGrabSound);
    textBox.setInputManager(&input);
    textBox.handleInput(pointer, [this](const std::string& text) { onTextChanged(text); });
}

void ColorInput::onTextChanged(const std::string& text)
{
    const std::vector<std::string> parts = Kelvane::splitString(text, ',');
    for (int k = 0; k < activeSliders(); ++k) {
        const auto at = static_cast<std::size_t>(k);
        // Parts the text lacks become 0, alpha included. Example: "300,5" sets red 255, green 5
        // and blue 0, and those are saved although the text still shows 300.
        sliders[at].setValue(at < parts.size() ? colourPartValue(parts[at]) : 0);
    }
}

void ColorInput::onSliderChanged(int k, int value)
{
    std::vector<std::string> parts = Kelvane::splitString(textBox.text, ',');
    // With text "10" and k = 1 there is no second part to replace, so the text is rebuilt; this
    // relies on the slider already holding its new value.
    if (k < 0 || static_cast<std::size_t>(k) >= parts.size()) {
        showSliderValues();
        return;
    }
    // Only part k changes and the rest stay as typed: "300,5,7" with k = 1 and value 9 becomes
    // "300,9,7".
    parts[static_cast<std::size_t>(k)] = std::to_string(value);
    textBox.text = fmt::format("{}", fmt::join(parts, ","));
    textBox.textChanged = true;
}

void ColorInput::showSliderValues()
{
    std::vector<int> values;
    for (int k = 0; k < activeSliders(); ++k)
        values.push_back(sliders[static_cast<std::size_t>(k)].value);
    textBox.text = fmt::format("{}", fmt::join(values, ","));
    textBox.textChanged = true;
}

void ColorInput::loadJson(const nlohmann::json& value)
{
    // Thrown before a slider is touched, so a rejected value leaves the colour as it was.
    if (!value.is_array())
        throw DataReadError("a colour must be an array of numbers, found " + jsonValueText(value));
    for (int k = 0; k < activeSliders(); ++k) {
        const auto at = static_cast<std::size_t>(k);
        if (at < value.size())
            sliders[at].setValue(jsonInt(value[at], "colour"));
        else
            sliders[at].setValue(k == 3 ? 255 : 0);
    }
    if (value.size() < static_cast<std::size_t>(activeSliders()))
        noteMissing("colour components");
    showSliderValues();
}

void ColorInput::reset()
{
    for (std::size_t k = 0; k < sliders.size(); ++k)
        sliders[k].setValue(k == 3 ? 255 : 0);
    showSliderValues();
}

void ColorInput::saveJson(nlohmann::json& value)
{
    // Whatever the value held is replaced by three or four numbers, taken from the sliders and not
    // from the text.
    value = nlohmann::json::array();
    for (int k = 0; k < activeSliders(); ++k)
        value.push_back(sliders[static_cast<std::size_t>(k)].value);
}

void ColorInput::setColor(Kelvane::Color color)
{
    sliders[0].setValue(color.r);
    sliders[1].setValue(color.g);
    sliders[2].setValue(color.b);
    // Stored even when alpha is off; the text and the saved array then leave it out.
    sliders[3].setValue(color.a);
    showSliderValues();
}

float ColorInput::height() const
{
    const float s = editorScale();
    // The alpha slider's row lies below the other three.
    return std::floor(53.0f * s) + (alphaEnabled ? std::floor(13.0f * s) : 0.0f);
}

void ColorInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float s = editorScale();
    const Kelvane::Rect clip = defaultEditorArea();
    glm::vec2 row = position;
    const Kelvane::Rect box = layoutInputRow(textBox, label, row, renderer, 40.0f, depth, clip);
    // The swatch is drawn opaque, so it shows the colour without its alpha.
    const Kelvane::Color swatch(sliders[0].value & 0xFF, sliders[1].value & 0xFF, sliders[2].value & 0xFF, 255);
    renderer.drawTexture(
        Kelvane::Rect(std::floor(box.x() + box.width + 2.0f * s), box.y(), std::floor(13.0f * s), box.height),
        AssetRegistry::instance().getUiImage(swatchImage), depth + 0.5f, swatch, Kelvane::Rect(0, 0, 1, 1), 1.0f,
        clip);
    const Kelvane::Color white(255, 255, 255, 255);
    for (int k = 0; k < activeSliders(); ++k) {
        Kelvane::Slider& slider = sliders[static_cast<std::size_t>(k)];
        // Tracks go down by 13 scaled units: at scale 1 with the box at y 200 they lie at 192,
        // 179, 166 and, with alpha, 153.
        const glm::vec2 track(std::floor(position.x + 10.0f * s),
                              std::floor(box.y() - 8.0f * s - static_cast<float>(k) * 13.0f * s));
        slider.draw(renderer, track, depth + 0.5f, s, clip);
        Kelvane::TextLabel letter(sliderLetters[k], white, 0);
        renderer.drawTextAt(letter, {std::floor(track.x - 5.0f * s), std::floor(track.y - 2.0f * s)}, clip,
                            depth + 0.6f);
        Kelvane::TextLabel number(std::to_string(slider.value), white, 0);
        renderer.drawTextAt(number,
                            {std::floor(slider.track.x() + slider.track.width + 10.0f * s), std::floor(track.y - 2.0f * s)},
                            clip, depth + 0.6f);
    }
    // Measured from the untouched starting position, not from the box, so the panel takes up
    // exactly height().
    position.y -= height();
}
