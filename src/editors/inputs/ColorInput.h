#pragma once
// One RGB or RGBA colour: a text box of the components joined by commas, a swatch, and a slider per
// component. Embedded in other panels, which hand it the JSON array of the colour.

#include <array>
#include <string>

#include "Kelvane/render/Color.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/Slider.h"
#include "editors/inputs/BaseEntityInput.h"

class ColorInput : public BaseEntityInput
{
  public:
    // The text holds four components and their commas at most.
    static constexpr int textLengthLimit = 24;

    bool alphaEnabled = false;
    Kelvane::InputBox textBox;
    // Red, green, blue, alpha.
    std::array<Kelvane::Slider, 4> sliders;
    std::string label;

    explicit ColorInput(std::string label = "", bool alpha = false);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // The value is the colour's array itself.
    void loadJson(const nlohmann::json& value) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    // No Tab stop: answers the flag, so a focus passed on ends here.
    bool focusNext(bool& pass) override { return pass; }
    void saveJson(nlohmann::json& value) override;

    void setColor(Kelvane::Color color);
    // The sliders follow the text: a part of digits is its number, at most 255; anything else is 0.
    void onTextChanged(const std::string& text);
    // Rewrites part k of the text; a text too short for it is written anew from the sliders.
    void onSliderChanged(int k, int value);
    int activeSliders() const { return alphaEnabled ? 4 : 3; }
    // What draw moves the position down by.
    float height() const;

  private:
    void showSliderValues();
};
