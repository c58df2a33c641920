#pragma once
// The ability maker: one ability opened from its file (or started new), edited in its panel and saved
// into the mod open for editing, after which the mods are read again. A save starts from the opened
// document, so what the panel does not show comes back as the file had it. An ability whose file is
// found in no mod opens read-only and is never saved as a second file of its id.

#include <optional>
#include <string>

#include "Kelvane/render/Rect.h"
#include "editors/animator/AbilityInput.h"
#include "editors/animator/AnimatorFiles.h"

class AbilityMaker
{
  public:
    std::string definitionId;
    AbilityInput input;
    bool active = false;
    bool readOnly = false;
    std::string readOnlyReason;
    // The opened file's document, as read; {} for a new ability.
    nlohmann::json opened = nlohmann::json::object();
    std::optional<FoundDefinition> found;
    Kelvane::Rect panelRect;
    Kelvane::Rect saveButtonRect;
    // The pointer was over the button in the last input step.
    bool saveHovered = false;
    Kelvane::Rect closeRect;
    bool closeHovered = false;

    explicit AbilityMaker(const EditorOptions& options);

    // The id's file into the panel; a new ability for "".
    void loadDefinition(const std::string& id);
    // Shows the maker: in the window's bottom-right corner when the window is small.
    void activate();
    void close();
    // The document a save writes: the opened one with the panel's edits on it.
    nlohmann::json buildDocument();
    // Writes the file; on success the mods are read again and the maker closes.
    DefinitionSaveOutcome save();
    // Escape, the close square and the Save button. A notice for the screen, when a save was tried.
    std::optional<DefinitionSaveOutcome> handleInput(Kelvane::InputManager& input, glm::vec2 pointer);
    void draw(Kelvane::Renderer& renderer, float depth);
    void drawSaveButton(Kelvane::Renderer& renderer, float depth);
};

// The loader's reading of an ability document: "" when it reads, else why not.
std::string abilityRefusal(const nlohmann::json& document);
