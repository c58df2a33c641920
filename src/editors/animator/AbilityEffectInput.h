#pragma once
// One effect of an ability as a row of the ability panel's effect list: the effect type and, beside
// it, the widget (or two) its value needs. A row is filled from one entry of an ability file and
// writes itself back through the game's effect writer, so it holds only what the readers read.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"

class EditorOptions;

// What a type's value is edited with.
enum class AbilityEffectForm {
    None,
    Float,
    Range,
    Integer,
    Entity,
    Tag,
    DamageType,
    AreaShape,
    EffectReference,
    Weather,
    Aura,
    Stacker,
};

// The form of an effect type; None for types the game does not read.
AbilityEffectForm abilityEffectForm(int type);

class AbilityEffectInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox effectTypeBox;
    Kelvane::SelectBox weatherBox;
    Kelvane::IntegerInputBox valueBox;
    Kelvane::IntegerInputBox maximumBox;
    Kelvane::FloatInputBox floatValueBox;
    Kelvane::SelectBox damageTypeBox;
    Kelvane::SelectBox tagBox;
    Kelvane::SelectBox areaShapeBox;
    Kelvane::SelectBox effectReferenceBox;
    // The effects whose damage keeps ticking, the only ones a consumed tick damage can name.
    Kelvane::SelectBox tickingReferenceBox;
    Kelvane::SelectBox entityBox;
    Kelvane::SelectBox auraBox;
    Kelvane::SelectBox stackerBox;
    // The part of the panel the row may draw in and take clicks from; empty for anywhere.
    Kelvane::Rect clip;
    // The value widgets end before this x (the list's remove buttons); 0 for no limit.
    float rightEdge = 0.0f;

    AbilityEffectInput();

    // Fills the option lists once from the editor's lists; the rows of a list get them as they are made.
    void useOptions(const EditorOptions& options);
    // The chosen effect type; -1 for none.
    int effectType() const { return effectTypeBox.selectedId; }

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // Writes the effect into the ability document, under "effects" or "effects_keys".
    void saveJson(nlohmann::json& ability) override;
    // One entry of an ability file: its key and value (one name of a list of names).
    void setFromJson(const std::string& key, const nlohmann::json& value);

    // The chooser of a chosen type that has no choice, which the game could not read: its effect's
    // name; "" when the row can be written.
    std::string missingChoice() const;
    bool holdsKeyboard() const;

  private:
    const EditorOptions* options = nullptr;
    // The widgets the chosen type shows, in drawing order.
    std::vector<Kelvane::InputBox*> valueWidgets();
    Kelvane::SelectBox* chooser();
    // The keyed options of the chosen type's chooser, from the editor's lists.
    const std::map<std::string, std::string>& keyedOptions() const;
};
