#pragma once
// Screen 6, the animator: the searchable lists of abilities and animations on the left with the target
// shapes under them, the ability maker and the animation maker, and a small generated grassland on
// which the animation being edited plays again and again from the player towards the chosen targets.

#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/util/GridPosition.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "components/Ability.h"
#include "editors/ModFilesRecord.h"
#include "editors/inputs/EditorOptions.h"

class AbilityMaker;
class AnimationMaker;
class AnimationPlayer;
struct DefinitionSaveOutcome;

namespace Kelvane {
class InputManager;
}

// The target shapes of the preview, in their buttons' order: line, cone, self, tile, around the user,
// around the target.
inline constexpr int animatorTargetTypes[6] = {6, 10, 5, 2, 8, 7};

// The target tiles of a shape for a user at `player`.
std::vector<Kelvane::GridPosition> animatorPreviewTargets(int targetType, const Kelvane::GridPosition& player);

// Whether a definition has something to play: particles, or an inner animation.
bool isPlayableAnimation(const nlohmann::json& definition);

class AnimatorScreen : public Kelvane::IGameScreen
{
  public:
    AnimatorScreen();
    ~AnimatorScreen() override;

    void build() override;
    void destroy() override;
    void onEntry() override;
    void onExit() override {}
    void input() override;
    void update(float milliseconds) override;
    void draw() override;

    void newAbility();
    void newAnimation();
    void openAbility(const std::string& id);
    void openAnimation(const std::string& id);
    void searchAbilities(const std::string& text);
    void searchAnimations(const std::string& text);
    // The shape buttons, the lists and the top bar.
    Kelvane::Rect targetButton(int index) const;
    Kelvane::Rect topButton(int index) const;
    Kelvane::Rect panelArea() const;
    // Shows a maker's save outcome.
    void tell(const DefinitionSaveOutcome& outcome);
    // The interface pass onto a renderer already begun; buttons act as they are drawn.
    void drawInterface(Kelvane::InputManager& input, glm::vec2 pointer);

    // The renderer the interface pass draws with; the screen's own unless a test hands another.
    Kelvane::Renderer* ui = &uiRenderer;
    Kelvane::Renderer uiRenderer;
    Kelvane::Camera2D uiCamera;
    Kelvane::Renderer previewRenderer;
    Kelvane::Camera2D previewCamera;
    Kelvane::GridPosition playerPosition{15, 32, 0};
    int targetType = 6;
    int previewPlayer = -1;
    std::unique_ptr<EditorOptions> options;
    std::unique_ptr<AbilityMaker> abilityMaker;
    std::unique_ptr<AnimationMaker> animationMaker;
    std::unique_ptr<AnimationPlayer> animationPlayer;
    Kelvane::InputBox abilitySearchBox;
    Kelvane::InputBox animationSearchBox;
    std::string abilitySearchText = "\x01";
    std::string animationSearchText = "\x01";
    std::map<std::string, Ability> abilityList;
    std::map<std::string, std::string> animationList;
    // Whole rows; the wheel over a list or its bar's handle brings the rows below its foot up.
    Kelvane::Scroll abilityScroll;
    Kelvane::Scroll animationScroll;
    std::string selectedAbilityId;
    std::string selectedAnimationId;
    std::string notice;
    // Milliseconds until the preview plays the animation again.
    float replayIn = 0.0f;

  private:
    void handleHotkeys(Kelvane::InputManager& input);
    bool keyboardHeld() const;
    void switchTo(int screenId);
    void reloadAssets();
    void generatePreview();
    void drawLists(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawTargetTypes(Kelvane::InputManager& input, glm::vec2 pointer);
    void drawTopBar(Kelvane::InputManager& input, glm::vec2 pointer);

    ModFilesRecord modFiles;
    float scale = 1.0f;
    glm::vec2 window{0.0f, 0.0f};
    float tileWidth = 24.0f;
    float tileHeight = 24.0f;
};

// The screen's captions along the top, for the play scripts and the layout tests.
extern const char* const kAnimatorTopBar[6];
