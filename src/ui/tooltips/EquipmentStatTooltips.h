#pragma once
// The cards of the equipment screen's statistics rows: the panel shows two groups of seven rows (a label
// and a value each) and registers the drawer of a row here as its tooltip callback. Six rows explain
// themselves in one message; the attack, critical and parry rows in a compact card that touches the row's
// corner; the damage and hit rows in cards about the weapons in the shown entity's hands.

#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
class Manager;

// Called by its panel every frame with the row's rectangle; it tests the pointer itself. Its card is a
// hover card: one at a time (HoverCard).
using TooltipCallback =
    std::function<void(Kelvane::Renderer& renderer, Manager& manager, int entity, const Kelvane::Rect& row,
                       glm::vec2 pointer)>;

struct EquipmentStatTooltip
{
    // Rows count from 0 in each group (1 and 2); `labelMessage` names the row.
    int group;
    int row;
    int labelMessage;
    TooltipCallback draw;
};

// The ten rows that have a card; the others (group 1 row 3, group 2 rows 1 to 3) have none.
const std::vector<EquipmentStatTooltip>& equipmentStatTooltips();
