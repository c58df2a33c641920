#include "systems/movement/MovementSystems.h"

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

void installMovementSystems(SystemFactoryTable& table)
{
    table.install<InputRangedAttack>("InputRangedAttack");
    table.install<InputPickup>("InputPickup");
    table.install<InputMovement>("InputMovement");
    table.install<Rotation>("Rotation");
    table.install<ProcessMoveAnimation>("ProcessMoveAnimation");
    table.install<Pickup>("Pickup");
    table.install<Climbing>("Climbing");
    table.install<TileMovement>("TileMovement");
    table.install<OpenEntity>("OpenEntity");
    table.install<JumpDown>("JumpDown");
    table.install<DropToMapBelow>("DropToMapBelow");
}
