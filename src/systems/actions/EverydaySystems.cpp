/*
 * Registers the classes for everyday deeds and their key input under fixed names in the system
 * table.
 */
#include "systems/actions/EverydaySystems.h"

#include "data/manager/SystemFactoryTable.h"
#include "systems/actions/Chores.h"
#include "systems/actions/EatAndDrink.h"
#include "systems/actions/PlayerActionInput.h"
#include "systems/actions/RestAndSleep.h"
#include "systems/actions/UseItem.h"

// Each name matches its class. Code that asks the table for a system by name depends on these
// exact strings, so rename both together.
void installEverydaySystems(SystemFactoryTable& table)
{
    table.install<InputRecoverStamina>("InputRecoverStamina");
    table.install<InputDrinking>("InputDrinking");
    table.install<InputActions>("InputActions");
    table.install<Eat>("Eat");
    table.install<FillContainer>("FillContainer");
    table.install<Drink>("Drink");
    table.install<CleanUp>("CleanUp");
    table.install<Rest>("Rest");
    table.install<Sleeping>("Sleeping");
    table.install<Idling>("Idling");
    table.install<UseItem>("UseItem");
}
