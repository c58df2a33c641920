/*
 * Registers the four crafting systems in the factory table, each type under the name by which the
 * table is to know it.
 */
#include "systems/crafting/CraftingSystems.h"

#include "data/manager/SystemFactoryTable.h"
#include "systems/crafting/CreateItem.h"
#include "systems/crafting/DestroyItem.h"
#include "systems/crafting/Producing.h"
#include "systems/crafting/Salvaging.h"

void installCraftingSystems(SystemFactoryTable& table)
{
    table.install<DestroyItem>("DestroyItem");
    table.install<Producing>("Producing");
    table.install<CreateItem>("CreateItem");
    table.install<Salvaging>("Salvaging");
}
