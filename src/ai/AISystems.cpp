#include "ai/AISystems.h"

#include "ai/AIFieldOfView.h"
#include "ai/AIGoalActionPlanner.h"
#include "ai/AIMovement.h"
#include "data/manager/SystemFactoryTable.h"
#include "systems/sight/FieldOfView.h"

void installAISystems(SystemFactoryTable& table)
{
    table.install<AIFieldOfView>("AIFieldOfView");
    table.install<AIGoalActionPlanner>("AIGoalActionPlanner");
    table.install<AIMovement>("AIMovement");
    table.install<FieldOfView>("FieldOfView");
}
