#pragma once
// Three small cards: a race with its elder age, one statistic of the character, and an effect that is
// running on an entity with the time it still lasts.

#include <string>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/text/TextLabel.h"

namespace Kelvane {
class Renderer;
}

// Only while the pointer lies on the element (edges included).
void drawRaceTooltip(Kelvane::Renderer& renderer, const std::string& raceId, const Kelvane::Rect& element,
                     glm::vec2 pointer);
void drawStatisticTooltip(Kelvane::Renderer& renderer, int statistic, const Kelvane::Rect& element,
                          glm::vec2 pointer);

// Hangs from the middle of the hovered icon: the title, then the details, the time left on the right.
void drawActiveEffectTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& icon, const Kelvane::TextLabel& title,
                             const std::string& details, float remaining);
