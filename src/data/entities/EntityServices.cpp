#include "data/entities/EntityServices.h"

#include "components/Equipment.h"

namespace {

void firstFreeBackpackEntry(Kelvane::Manager& manager, int wearer, int item)
{
    if (!manager.hasComponent(wearer, Kelvane::componentTypeId<Equipment>))
        return;
    for (std::uint32_t& entry : manager.getComponent<Equipment>(wearer).backpack) {
        if (entry == 0) {
            entry = static_cast<std::uint32_t>(item);
            return;
        }
    }
}

} // namespace

EntityServices defaultEntityServices()
{
    EntityServices services;
    services.playerEntity = [] { return 0; };
    services.worldTime = [] { return WorldTime{}; };
    services.currentRegion = [] { return -1; };
    services.regionResources = [](int) { return std::optional<RegionResources>{}; };
    services.addUniqueEntity = [](const std::string&) {};
    services.grantItemAbility = [](Kelvane::Manager&, int, int) {};
    services.putInBackpack = firstFreeBackpackEntry;
    services.recomputeItemStats = [](Kelvane::Manager&, int) {};
    services.rebuildItemStats = [](Kelvane::Manager&, int) {};
    services.applyIngredientMaterials = [](Kelvane::Manager&, int) {};
    services.randomPortrait = [](const std::string&, const std::string&, const std::string&, int) {
        return std::vector<PortraitLayer>{};
    };
    services.pushLayer = [](const TileLayer&, const Kelvane::GridPosition&) {};
    return services;
}
