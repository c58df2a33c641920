#pragma once
// The card of one item, drawn beside the element that shows it: the item's picture in a slot frame,
// its name in its rarity colour, a rule, the two columns of its details, and a closing line with its
// weight and value. Drawn at once each frame the pointer rests on the item; nothing is kept.

#include <string>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
class Manager;
struct Name;

// Returns the card's rectangle; an empty one when the entity has no Name. `raceId` and `corpseFood`
// are the viewer's (see buildEntityDetails); `showCount` adds a stack's count to the name.
Kelvane::Rect drawEntityTooltip(Manager& manager, int entity, const Kelvane::Rect& anchor, Kelvane::Renderer& renderer,
                                const std::string& raceId, bool corpseFood, bool showCount);

// The weight from `leftPoint` and the value ending at `rightPoint`, each with its icon, one depth step
// above `depth`; nothing of what the entity lacks.
void drawWeightValueLine(Manager& manager, Kelvane::Renderer& renderer, int entity, glm::vec2 leftPoint,
                         glm::vec2 rightPoint, float depth);

// The room the weight and value line needs under a card's details; 0 for an entity with neither.
float weightValueLineHeight(Manager& manager, int entity, float scale, float lineHeight);

// The description a card shows for a thing of that name: its own when it was given one, else its
// definition's.
std::string cardDescriptionOf(const Name& name, const std::string& definitionId);
