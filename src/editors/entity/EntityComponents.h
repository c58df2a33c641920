#pragma once
// The 74 component types an entity definition can list, in type id order, and the panels the entity
// editor builds for them. Ids are 1 + the position in the table; a hidden component has no picker row
// but keeps its key when a definition that lists it is saved again.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "editors/inputs/BaseEntityInput.h"

class EditorOptions;

struct EntityComponentType
{
    std::string_view key;
    std::string_view label;
    bool hidden;
};

inline constexpr int entityComponentCount = 74;

const std::array<EntityComponentType, entityComponentCount>& entityComponentTypes();
// The component of that id (1..74).
const EntityComponentType& entityComponentType(int id);
// The id of a "components" key, 0 for a string that names no component.
int entityComponentId(std::string_view key);

// The 48 panels in the editor's order, which is the order of input, Tab, saving and loading.
std::vector<std::unique_ptr<BaseEntityInput>> createEntityPanels(const EditorOptions& options);
