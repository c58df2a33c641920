/*
 * Keeps a widget's stored position and its bounds in step when built or moved.
 */
#include "Kelvane/widgets/Entity2D.h"

namespace Kelvane {

Entity2D::Entity2D(const Rect& rect) : position(rect.center()), bounds(rect)
{
}

void Entity2D::setPosition(glm::vec2 point)
{
    position = point;
    bounds = Rect(point.x, point.y, bounds.width, bounds.height);
}

} // namespace Kelvane
