#pragma once

#include <glm/vec2.hpp>

namespace Kelvane {

// How a bounce shake moves. Ability animations pass strength = their power, 20, deviation 0.4, their
// bounce count, no first directions, position ranges (1, 1) and offset ranges (0, 0).
struct CameraShakeSettings
{
    float strength = 0.0f;
    float unused = 0.0f; // carried in the record, read by no shake
    float deviation = 0.0f;
    int bounces = 0;
    glm::vec2 firstPosition{0.0f}; // first direction of each channel; both zero means random
    glm::vec2 firstOffset{0.0f};
    glm::vec2 positionRange{0.0f};
    glm::vec2 offsetRange{0.0f};
};

} // namespace Kelvane
