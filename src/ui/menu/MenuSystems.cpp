/*
 * Registers the menu system in the table under its own name.
 */
#include "ui/menu/MenuSystems.h"

#include "data/manager/SystemFactoryTable.h"
#include "ui/menu/GameMenuSystem.h"

void installMenuSystems(SystemFactoryTable& table)
{
    table.install<GameMenuSystem>("GameMenuSystem");
}
