#pragma once
// The animation maker's panel: the animation's own keys (name, sound and its volume, blocking, the
// camera shake, the inner animation and how it repeats, chaining) and the list of particles, one of
// which is open in the particle column at a time. It writes through the pass-through of its base: a
// particle or key nobody edited keeps what the file had, an unknown sound among them.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/MultiSelectBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/animator/ParticleInput.h"
#include "editors/inputs/BaseEntityInput.h"

class EditorOptions;

class AnimationInput : public BaseEntityInput
{
  public:
    Kelvane::InputBox nameBox;
    Kelvane::SelectBox soundBox;
    Kelvane::IntegerInputBox volumeBox;
    Kelvane::IntegerInputBox repeatBox;
    Kelvane::Checkbox blockingBox;
    Kelvane::Checkbox randomTargetBox;
    Kelvane::Checkbox ignoreRoofBox;
    Kelvane::Checkbox chainParticlesBox;
    Kelvane::IntegerInputBox delayMinBox;
    Kelvane::IntegerInputBox delayMaxBox;
    Kelvane::IntegerInputBox aoeRadiusBox;
    Kelvane::SelectBox innerAnimationBox;
    Kelvane::Checkbox originSelfBox;
    Kelvane::SelectBox shakeTypeBox;
    Kelvane::FloatInputBox shakeDurationBox;
    Kelvane::IntegerInputBox shakePowerBox;
    Kelvane::IntegerInputBox shakeBouncesBox;
    std::vector<nlohmann::json> particles;
    // A window at least 1060 high when the panel was built: more particle rows are shown.
    bool tallWindow = false;
    // 1-based number of the particle open in the particle column; -1 when none.
    int openParticle = -1;
    ParticleInput particleInput;
    // Counted in rows from the top of the list.
    Kelvane::Scroll particleScroll;
    Kelvane::Rect particleCloseRect;
    bool particleCloseHovered = false;
    // A window too low for every row scrolls the rows between the maker's title and its Save button;
    // the bar stands at the panel's left edge only then.
    Kelvane::Scroll rowsScroll;
    Kelvane::Rect rowsArea;
    // The list's buttons as last drawn; a frame handles input before it draws.
    struct ParticleButtons
    {
        int number;
        Kelvane::Rect edit;
        Kelvane::Rect copy;
        Kelvane::Rect remove;
    };
    std::vector<ParticleButtons> particleButtons;
    Kelvane::Rect addParticleRect;

    explicit AnimationInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    // The animation's rows, the particle list and, while a particle is open, the particle column.
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    bool holdsKeyboard() const;

    void addParticle();
    void openParticleNumber(int number);
    void removeParticle(int number);
    void closeParticle();
    // Rows of the particle list shown at once.
    int visibleParticleRows() const { return tallWindow ? 11 : 6; }
    // The column left of the maker in which the open particle is edited.
    Kelvane::Rect particleColumn() const;

    Kelvane::InputManager* lastInput = nullptr;
    glm::vec2 lastPointer{-1.0f, -1.0f};

  private:
    const EditorOptions* options;
    // Values of the opened file that the panel writes only when edited.
    bool hadShake = false;
    std::vector<Kelvane::InputBox*> boxes();
    std::vector<Kelvane::InputBox*> repetitionBoxes();
    void setParticleRange();
    void handleParticleButtons(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawParticleList(Kelvane::Renderer& renderer, glm::vec2& cursor, float left, float depth);
    void drawParticleRow(Kelvane::Renderer& renderer, const Kelvane::Rect& row, int number, float depth);
    void drawParticleColumn(Kelvane::Renderer& renderer, float depth);
};
