/*
 * Picks the turn by comparing the ring positions of the wanted and the current direction.
 */
#include "core/TurnDirection.h"

#include <algorithm>

#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// 8 for a direction that is not in the ring, such as no direction at all.
int ringPosition(const glm::ivec3& direction)
{
    const auto& ring = TileDirections::eight3D;
    return static_cast<int>(std::find(ring.begin(), ring.end(), direction) - ring.begin());
}

} // namespace

int facingTurnDirection(const glm::ivec3& facing, const Kelvane::GridPosition& from,
                        const Kelvane::GridPosition& to)
{
    if (from.x == to.x && from.y == to.y)
        return 0;
    const glm::ivec3 want{sign(to.x - from.x), sign(to.y - from.y), 0};
    if (want.x == facing.x && want.y == facing.y)
        return 0;
    // Passing the ring's end flips the sign: from position 7 to 0 d is -7, yet that is one step
    // forward, so the result is 1. A d of 4 or -4 is straight behind.
    const int d = ringPosition(want) - ringPosition(facing);
    if ((d >= 1 && d <= 3) || (d >= -8 && d <= -5))
        return 1;
    if ((d >= -3 && d <= -1) || (d >= 5 && d <= 7))
        return -1;
    return Kelvane::randomBool() ? 1 : -1;
}
