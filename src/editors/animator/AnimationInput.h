#pragma once
// The animation maker's panels. ParticleInput edits one particle: its glyph, first colour, flags and
// times. AnimationInput edits the animation's own keys (name, sound and its volume, blocking, chaining,
// the inner animation, the camera shake) and keeps the list of particles, one of which is open in the
// particle panel at a time. Both write through the pass-through of their base: a particle or key
// nobody edited keeps what the file had, a "tile_id" list and an unknown sound among them.

#include <string>
#include <vector>

#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/ColorInput.h"

class EditorOptions;

class ParticleInput : public BaseEntityInput
{
  public:
    Kelvane::IntegerInputBox glyphBox;
    Kelvane::IntegerInputBox flagsBox;
    Kelvane::FloatInputBox lifeBox;
    Kelvane::FloatInputBox delayBox;
    Kelvane::FloatInputBox velocityBox;
    ColorInput colour{"Colour", true};

    ParticleInput();

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // The particle object itself.
    void loadJson(const nlohmann::json& particle) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& particle) override;
    bool holdsKeyboard() const;

  private:
    // The loaded particle's glyph is a list of tiles: kept unless a tile is typed.
    bool glyphList = false;
    bool hadColour = false;
};

class AnimationInput : public BaseEntityInput
{
  public:
    Kelvane::InputBox nameBox;
    Kelvane::SelectBox soundBox;
    Kelvane::IntegerInputBox volumeBox;
    Kelvane::SelectBox innerAnimationBox;
    Kelvane::Checkbox blockingBox;
    Kelvane::Checkbox chainParticlesBox;
    Kelvane::FloatInputBox shakeDurationBox;
    Kelvane::IntegerInputBox shakePowerBox;
    std::vector<nlohmann::json> particles;
    // 1-based number of the particle open in the particle panel; -1 when none.
    int openParticle = -1;
    ParticleInput particleInput;

    explicit AnimationInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    // The animation's rows and the particle list; the open particle is drawn by drawParticlePanel.
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    void drawParticlePanel(Kelvane::Renderer& renderer, glm::vec2 position, float depth);
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    bool holdsKeyboard() const;

    void addParticle();
    void openParticleNumber(int number);
    void removeParticle(int number);

    Kelvane::InputManager* lastInput = nullptr;
    glm::vec2 lastPointer{-1.0f, -1.0f};

  private:
    const EditorOptions* options;
    // Values of the opened file that the panel writes only when edited.
    bool hadShake = false;
    std::vector<Kelvane::InputBox*> boxes();
};
