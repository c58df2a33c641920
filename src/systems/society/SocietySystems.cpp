/*
 * Enters the society systems in the factory table, each under its own class name as text; Talking
 * is declared in a separate header.
 */
#include "systems/society/SocietySystems.h"

#include "data/manager/SystemFactoryTable.h"
#include "systems/society/Talking.h"

void installSocietySystems(SystemFactoryTable& table)
{
    table.install<Pickpocketing>("Pickpocketing");
    table.install<Robbing>("Robbing");
    table.install<Taming>("Taming");
    table.install<Petting>("Petting");
    table.install<PassWall>("PassWall");
    table.install<LightUp>("LightUp");
    table.install<Talking>("Talking");
}
