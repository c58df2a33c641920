#pragma once
// The panels of how an entity looks on the map: its animated glyph, the top glyphs drawn at random
// over it, and the floor under it.

#include <string>
#include <vector>

#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "components/Glyph.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/ColorInput.h"
#include "editors/inputs/ImageInput.h"
#include "editors/inputs/InputList.h"

class GlyphInput : public BaseEntityInput
{
  public:
    // The longest frame the game shows as written.
    static constexpr int longestDelay = 86400000;

    std::vector<GlyphFrame> frames;
    int selectedFrame = -1;
    int currentFrame = 0;
    float frameElapsed = 0.0f;
    ColorInput color{"Color"};
    ImageInput picker;
    Kelvane::IntegerInputBox frameTimeBox;
    Kelvane::Checkbox randomStartBox;

    GlyphInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // Steps the preview: at most one frame per call.
    void update(float elapsedMs) override;
    // Frames with an "index" replace the frames; frames of a colour alone recolour those there are.
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    // Also takes the clicks on the frame strip and its add button.
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override { return pass; }
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 25; }
    // A frame whose cell lies past the glyph sheet.
    std::vector<std::string> missingChoices() const override;

    void selectFrame(int index);
    void removeFrame(int index);

  private:
    int cellCount() const;

    Kelvane::InputManager* input = nullptr;
};

class GlyphTopInput : public BaseEntityInput
{
  public:
    // The most layers the game draws.
    static constexpr int mostLayers = 256;

    Kelvane::Checkbox windBox;
    Kelvane::IntegerInputBox alphaBox;
    Kelvane::IntegerInputBox maxRangeBox;
    Kelvane::IntegerInputBox countBox;
    ImageInput picker;
    InputList<ColorInput> colors{"Colors"};

    GlyphTopInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    // The chain ends here: Tab from "Alpha" focuses nothing.
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 26; }
    // With layers to draw, the game needs a colour and a glyph to draw them with.
    std::vector<std::string> missingChoices() const override;
};

class BackgroundInput : public BaseEntityInput
{
  public:
    ColorInput color{"Color"};
    Kelvane::SelectBox noiseBox;
    Kelvane::IntegerInputBox intensityBox;
    Kelvane::FloatInputBox penaltyBox;

    BackgroundInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 6; }
};
