#include "systems/society/SocietySystems.h"

#include "data/manager/SystemFactoryTable.h"

void installSocietySystems(SystemFactoryTable& table)
{
    table.install<Pickpocketing>("Pickpocketing");
    table.install<Robbing>("Robbing");
    table.install<Taming>("Taming");
    table.install<Petting>("Petting");
    table.install<PassWall>("PassWall");
    table.install<LightUp>("LightUp");
}
