#pragma once
// The panels of what a creature is given and what an item feeds: the items per equipment slot with
// their chances and stacks, the slots it cannot use and its custom slots; and food.

#include <map>
#include <string>
#include <vector>

#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/MultiSelectBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"

// One item entry under one slot key of "equipment".
class EquipmentItemRow : public BaseEntityInput
{
  public:
    // The slot option of a key no equipment slot has, kept as written.
    static constexpr int unknownSlot = -100;

    Kelvane::SelectBox slotBox;
    Kelvane::SelectBox itemBox;
    Kelvane::IntegerInputBox stackBox;
    Kelvane::FloatInputBox chanceBox;
    // The slot for which itemBox's options were last built.
    int listSlot = -1;

    explicit EquipmentItemRow(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadEntry(const std::string& slotKey, const nlohmann::json& entry);
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // Fills the entry and answers the slot key it belongs under.
    std::string saveEntry(nlohmann::json& entry) const;
    bool hasItem() const { return itemBox.selectedId >= 0; }
    // A slot the game fills only in play (the spare weapons a passive opens, the bag), never from a file.
    bool inSlotNeverGiven() const;

    // The items a slot takes, by the item types the slot holds; every item for slot -1.
    std::map<std::string, std::string> itemOptions(int slot) const;

  private:
    const EditorOptions* options;
    std::string unknownSlotKey;
};

// Says that a creature is never given items in the slot it names.
inline constexpr int slotNeverGivenText = 812;

class EquipmentInput : public BaseEntityInput
{
  public:
    std::vector<EquipmentItemRow> rows;
    std::vector<Kelvane::Rect> removeButtons;
    std::vector<bool> removeHovered;
    Kelvane::Rect addButton;
    bool addHovered = false;
    Kelvane::MultiSelectBox customSlotsBox;
    Kelvane::MultiSelectBox disabledSlotsBox;

    explicit EquipmentInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // Rows without an item are not written; nothing at all leaves "equipment" out.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 20; }
    // A row without an item, which the game could not spawn.
    std::vector<std::string> missingChoices() const override;
    // A row in a slot no creature is ever given an item in, named by the slot.
    std::optional<UnheededChoice> unheededChoice() const override;

    void addRow();
    void removeRow(std::size_t index);

  private:
    const EditorOptions* options;
};

class FoodInput : public BaseEntityInput
{
  public:
    Kelvane::IntegerInputBox nutritionBox;
    Kelvane::SelectBox onEatBox;
    Kelvane::Checkbox rawCheckbox;

    explicit FoodInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 23; }

  private:
    const EditorOptions* options;
};
