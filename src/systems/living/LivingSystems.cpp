/*
 * Registers the living systems in the factory table under their names, handing OnDeath the
 * callback that it needs to bring a revived player into a region.
 */
#include "systems/living/LivingSystems.h"

#include <memory>

#include "data/manager/SystemFactoryTable.h"
#include "systems/living/OnDeath.h"
#include "systems/living/ProgressEffects.h"
#include "systems/living/ProgressNeeds.h"
#include "systems/living/Regeneration.h"
#include "systems/living/ResourceRespawner.h"

void installLivingSystems(SystemFactoryTable& table, std::function<void(Manager&, int regionIndex)> enterRegion)
{
    table.install<Regeneration>("Regeneration");
    table.install<ProgressNeeds>("ProgressNeeds");
    table.install<ProgressEffects>("ProgressEffects");
    table.install<ResourceRespawner>("ResourceRespawner");
    // The lambda keeps its own copy of enterRegion, so the callback outlives this call and can be
    // given to each OnDeath the table creates.
    table.install<OnDeath>("OnDeath", [enterRegion](Manager& manager) {
        auto system = std::make_unique<OnDeath>(manager);
        system->enterRegion = enterRegion;
        return system;
    });
}
