#pragma once
// The animation maker: one animation opened (or started new), edited in its panel and saved into the
// mod open for editing, after which the mods are read again. `definition` starts as a copy of the
// opened document and takes the panel's edits every frame, so nothing of the animation opened before
// leaks in and what the panel does not show stays as the file had it.

#include <optional>
#include <string>

#include "Kelvane/render/Rect.h"
#include "editors/animator/AnimationInput.h"
#include "editors/animator/AnimatorFiles.h"

class AnimationMaker
{
  public:
    std::string definitionId;
    nlohmann::json definition = nlohmann::json::object();
    nlohmann::json opened = nlohmann::json::object();
    std::optional<FoundDefinition> found;
    AnimationInput input;
    bool active = false;
    Kelvane::Rect panelRect;
    Kelvane::Rect saveButtonRect;
    // The pointer was over the Save button, or the close square, at the last input step.
    bool saveHovered = false;
    Kelvane::Rect closeRect;
    bool closeHovered = false;

    explicit AnimationMaker(const EditorOptions& options);

    // The id's file (or, when no mod holds one, the loaded definition) into the panel; new for "".
    void loadDefinition(const std::string& id);
    void close();
    // The panel's edits onto the opened document.
    void refreshDefinition();
    DefinitionSaveOutcome save();
    std::optional<DefinitionSaveOutcome> handleInput(Kelvane::InputManager& input, glm::vec2 pointer);
    void draw(Kelvane::Renderer& renderer, float depth);
    // The background over the rectangle and the title in its top band.
    void drawHeader(Kelvane::Renderer& renderer, float depth, const Kelvane::Rect& rect);
    void drawSaveButton(Kelvane::Renderer& renderer, float depth);
};

// The loader's checks of an animation about to be written, with the loaded ones: "" when it passes.
std::string animationRefusal(const nlohmann::json& document);
