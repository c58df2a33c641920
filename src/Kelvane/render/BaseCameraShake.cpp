/*
 * Starts the shake at rest, its position equal to its origin until updated.
 */
#include "Kelvane/render/BaseCameraShake.h"

namespace Kelvane {

BaseCameraShake::BaseCameraShake(glm::vec2 centre, glm::vec2 shakeOffset, float duration)
    : origin(centre), position(centre), offset(shakeOffset), duration(duration)
{
}

} // namespace Kelvane
