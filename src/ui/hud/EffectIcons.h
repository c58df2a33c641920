#pragma once
// A row of icons for what acts on an entity: the abilities that hit it, its running amplifiers, its
// lasting wounds and its stacks, each with the minutes left; hovering one opens its card.

#include <glm/vec2.hpp>

namespace Kelvane {
class Renderer;
}
class Manager;

// `origin` is the first icon's lower-left corner.
void drawEffectIcons(Manager& manager, Kelvane::Renderer& renderer, glm::vec2 origin, int entity);
