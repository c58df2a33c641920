#include "systems/living/LivingSystems.h"

#include "data/manager/SystemFactoryTable.h"
#include "systems/living/ProgressEffects.h"

void installLivingSystems(SystemFactoryTable& table)
{
    table.install<ProgressEffects>("ProgressEffects");
}
