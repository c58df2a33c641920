#include "systems/movement/MovementSystems.h"

#include "data/manager/SystemFactoryTable.h"
#include "systems/movement/OpenEntity.h"
#include "systems/movement/ProcessMoveAnimation.h"
#include "systems/movement/Rotation.h"
#include "systems/movement/TileMovement.h"

void installMovementSystems(SystemFactoryTable& table)
{
    table.install<Rotation>("Rotation");
    table.install<ProcessMoveAnimation>("ProcessMoveAnimation");
    table.install<TileMovement>("TileMovement");
    table.install<OpenEntity>("OpenEntity");
}
