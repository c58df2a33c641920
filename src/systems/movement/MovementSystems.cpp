/*
 * Registers the factories of the walking systems in a SystemFactoryTable, each under the name of
 * its class. The sequence of calls is the registration order, so moving a line changes it.
 */
#include "systems/movement/MovementSystems.h"

#include <memory>

#include "data/manager/SystemFactoryTable.h"
#include "systems/items/Pickup.h"
#include "systems/movement/Climbing.h"
#include "systems/movement/DropToMapBelow.h"
#include "systems/movement/InputMovement.h"
#include "systems/movement/InputPickup.h"
#include "systems/movement/InputRangedAttack.h"
#include "systems/movement/JumpDown.h"
#include "systems/movement/OpenEntity.h"
#include "systems/movement/ProcessMoveAnimation.h"
#include "systems/movement/Rotation.h"
#include "systems/movement/TileMovement.h"

void installMovementSystems(SystemFactoryTable& table, std::function<bool(Manager&, int, int)> crossEdge)
{
    table.install<InputRangedAttack>("InputRangedAttack");
    table.install<InputPickup>("InputPickup");
    table.install<InputMovement>("InputMovement");
    table.install<Rotation>("Rotation");
    table.install<ProcessMoveAnimation>("ProcessMoveAnimation");
    table.install<Pickup>("Pickup");
    table.install<Climbing>("Climbing");
    // An empty function tests false, and TileMovement is then built plainly, with
    // leaveRegionToWorldMap left as its constructor sets it.
    if (crossEdge)
        table.install<TileMovement>("TileMovement", [crossEdge](Manager& manager) {
            auto system = std::make_unique<TileMovement>(manager);
            // crossEdge is captured by copy and so outlives this call, but the manager is held by
            // reference and must live as long as the system uses the callback.
            system->leaveRegionToWorldMap = [&manager, crossEdge](int edgeX, int edgeY) {
                return crossEdge(manager, edgeX, edgeY);
            };
            return system;
        });
    else
        table.install<TileMovement>("TileMovement");
    table.install<OpenEntity>("OpenEntity");
    table.install<JumpDown>("JumpDown");
    table.install<DropToMapBelow>("DropToMapBelow");
}
