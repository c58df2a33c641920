/*
 * Edits a list of keys stored under one member of an entity definition, through a multi-select
 * box. The option map is held by pointer, so it must outlive the panel. Loading replaces both the
 * choices and the selection, drawing moves the position down past the picked entries, and saving
 * writes the selection back under the same member.
 */
#include "editors/inputs/KeyListInputs.h"

#include <cmath>
#include <vector>

#include "data/abilities/AbilityDatabase.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "editors/inputs/RowLayout.h"
#include "ui/tooltips/AbilityTooltip.h"

// In the body, key and label name the moved-from parameters, so code added there must reach the
// members through this->.
KeyListInput::KeyListInput(std::string key, std::string label, const std::map<std::string, std::string>& options)
    : key(std::move(key)), label(std::move(label)), options(&options)
{
    box = makeMultiSelectBox(options, wideBoxRect, listScroll);
    KeyListInput::reset();
}

void KeyListInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    box.setInputManager(&input);
    box.handleInputNoCallback(pointer);
}

void KeyListInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* value = findPath(definition, key);
    const std::vector<std::string> keys = value ? elementKeys(*value, key) : std::vector<std::string>{};
    // The choices are rebuilt from the shared map, so extra keys of an earlier load do not pile
    // up. This comes before the selection, so that an unknown key already has its option when it
    // is selected.
    box.setKeyedOptions(withUnknownKeys(*options, keys));
    box.setSelectedKeys(keys);
}

void KeyListInput::reset()
{
    box.setKeyedOptions(*options);
    box.setSelectedIds({});
}

void KeyListInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const Kelvane::Rect placed = layoutMultiSelectRow(box, label, position, renderer, labelWidth, depth, {});
    // The picked entries are listed under the box.
    const float entry = std::floor(10.0f * editorScale()) + 4.0f;
    // y falls down the panel: at an editor scale of 1 an entry takes 14, so three picks put the
    // next row 42 lower.
    position.y = placed.y() - static_cast<float>(box.selection.size()) * entry;
}

bool KeyListInput::focusNext(bool& pass)
{
    return passTabFocus(box, pass);
}

void KeyListInput::saveJson(nlohmann::json& definition)
{
    definition[key] = box.selectedKeys();
}

void AbilityUserInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    // The card is placed by box.bounds as it stands before this call lays the row out. An ability
    // that comes back with an empty id gets no card.
    const std::string highlighted = box.highlightedKey();
    if (!highlighted.empty()) {
        const Ability ability = AbilityDatabase::instance().getAbility(highlighted);
        if (!ability.id.empty())
            drawAbilityTooltip(Manager::instance(), 0, renderer, &ability, box.bounds);
    }
    KeyListInput::draw(renderer, position, depth);
}
