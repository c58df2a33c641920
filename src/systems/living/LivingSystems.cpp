#include "systems/living/LivingSystems.h"

#include "data/manager/SystemFactoryTable.h"
#include "systems/living/ProgressEffects.h"
#include "systems/living/ProgressNeeds.h"
#include "systems/living/Regeneration.h"

void installLivingSystems(SystemFactoryTable& table)
{
    table.install<Regeneration>("Regeneration");
    table.install<ProgressNeeds>("ProgressNeeds");
    table.install<ProgressEffects>("ProgressEffects");
}
