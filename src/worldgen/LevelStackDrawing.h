#pragma once
// The editors' view of a generated map: a level with every loaded level beneath it showing through, so
// cellars and caves can be judged where they lie.

#include <glm/ext/vector_float2.hpp>

namespace Kelvane {
class Camera2D;
class Renderer;
} // namespace Kelvane
class Manager;

// Only draws. Each level lower than `z` sinks 50 depth units per level and is darkened once more by an
// overlay over the camera's view.
void drawLevelStack(Kelvane::Renderer& renderer, const Kelvane::Camera2D& camera, glm::vec2 tileSize,
                    Manager& manager, int z);
