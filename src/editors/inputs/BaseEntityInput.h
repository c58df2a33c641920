#pragma once
// The base of the entity editor's panels: the template rectangles and layout values every panel builds
// on, the nine slots the editor drives, and the pass-through that keeps a stored definition's values
// as they were unless the user edited them.
//
// A panel's own loadJson/saveJson read and write its whole form. The editor goes through
// loadDefinition/saveOnto instead: loading remembers the form the panel produced from the stored
// definition, and saving puts only what changed since then onto the stored definition. So a value the
// panel would round, clamp or reshape is written back exactly as the mod had it until its box is edited.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Scroll.h"

namespace Kelvane {
class InputManager;
class Renderer;
} // namespace Kelvane

class BaseEntityInput
{
  public:
    Kelvane::Rect wideBoxRect;
    Kelvane::Rect narrowBoxRect;
    Kelvane::Rect mediumBoxRect;
    Kelvane::Rect checkboxRect;
    Kelvane::Scroll listScroll;
    float labelWidth = 50.0f;
    float columnOffset = 0.0f;
    float rowStep = 0.0f;

    BaseEntityInput();
    virtual ~BaseEntityInput() = default;
    BaseEntityInput(const BaseEntityInput&) = default;
    BaseEntityInput& operator=(const BaseEntityInput&) = default;

    virtual void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) {}
    virtual void update(float elapsedMs) {}
    // Receives the whole definition, not the component's own object.
    virtual void loadJson(const nlohmann::json& definition) {}
    virtual void reset() {}
    // Draws from position (left edge, top) downward and leaves position.y at the bottom drawn.
    virtual void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) {}
    // One step of the Tab chain: true when a box of this panel took the focus.
    virtual bool focusNext(bool& pass) { return false; }
    virtual void saveJson(nlohmann::json& definition) {}
    virtual int componentTypeId() const { return 0; }
    // Choices the file cannot do without that are not made (shown by their labels); while any is
    // listed the editor does not save.
    virtual std::vector<std::string> missingChoices() const { return {}; }
    // A choice made that the game would drop unsaid: the main message telling so and its arguments.
    // While there is one the editor does not save.
    struct UnheededChoice
    {
        int message = -1;
        std::vector<std::string> arguments;
    };
    virtual std::optional<UnheededChoice> unheededChoice() const { return std::nullopt; }

    // reset, forgetting the stored definition: the next save writes the whole form.
    void resetPanel();
    // loadJson, remembering the form the panel made of the stored definition.
    void loadDefinition(const nlohmann::json& stored);
    // Writes the panel's keys onto the stored definition: members not edited since loadDefinition stay
    // as stored; an edited member takes only the change, or the panel's whole form where the stored
    // value has another shape; a panel not loaded from this definition writes its whole form.
    void saveOnto(nlohmann::json& stored);

    // Keys the last load found missing and read as their reset values, as dotted paths.
    const std::vector<std::string>& missingKeys() const { return missing; }

  protected:
    // For panels' loadJson: the value at the dotted path, or null, noting the path, when a part is
    // missing. A part that is not an object counts as missing.
    const nlohmann::json* findPath(const nlohmann::json& definition, std::string_view path);
    void noteMissing(std::string_view path);

  private:
    nlohmann::json loadedForm;
    bool loaded = false;
    std::vector<std::string> missing;
};
