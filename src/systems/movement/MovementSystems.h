#pragma once
// The walking systems under their names in the registration order.

#include <functional>

class Manager;
class SystemFactoryTable;

// `crossEdge`, when given, takes the player's step onto a region's edge in place of leaving for the
// world map: true when the player went on into another region.
void installMovementSystems(SystemFactoryTable& table,
                            std::function<bool(Manager&, int edgeX, int edgeY)> crossEdge = {});
