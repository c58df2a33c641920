/*
 * Fills the callback tables of the entity and skill databases with lambdas that forward to the
 * item rules. Each table is copied out, changed and set back whole, so callbacks not named here
 * keep their earlier value. The lambdas get the base manager type and cast it to the game's
 * Manager; when the cast fails they do nothing, except putInBackpack, which uses the default
 * behaviour.
 */
#include "systems/items/ItemServices.h"

#include "components/Equipment.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "systems/crafting/Recipes.h"
#include "systems/items/ItemHelper.h"

void installItemServices()
{
    EntityServices services = EntityDatabase::instance().services();
    // The editors spawn into registries of their own, which are no game registry: those keep the
    // plain behaviour.
    services.recomputeItemStats = [](Kelvane::Manager& manager, int item) {
        if (auto* game = dynamic_cast<Manager*>(&manager))
            ItemHelper::recomputeItemStats(*game, item);
    };
    services.rebuildItemStats = [](Kelvane::Manager& manager, int item) {
        if (auto* game = dynamic_cast<Manager*>(&manager))
            ItemHelper::rebuildItemStats(*game, item);
    };
    services.applyIngredientMaterials = [](Kelvane::Manager& manager, int item) {
        if (auto* game = dynamic_cast<Manager*>(&manager))
            applyIngredientMaterials(*game, item);
    };
    services.grantItemAbility = [](Kelvane::Manager& manager, int wearer, int item) {
        if (auto* game = dynamic_cast<Manager*>(&manager))
            ItemHelper::grantItemAbility(*game, wearer, item);
    };
    // The default callback is fetched once, at installation, and kept in the lambda. It also
    // serves wearers without Equipment, since putInContainer needs that component.
    services.putInBackpack = [plain = defaultEntityServices().putInBackpack](Kelvane::Manager& manager, int wearer,
                                                                              int item) {
        auto* game = dynamic_cast<Manager*>(&manager);
        if (game == nullptr || !game->has<Equipment>(wearer)) {
            plain(manager, wearer, item);
            return;
        }
        // The item is not taken off the map, and stacking is allowed. A merged item is destroyed,
        // so its id may be dead after this call.
        ItemHelper::putInContainer(*game, item, game->getComponent<Equipment>(wearer), false, true);
    };
    EntityDatabase::instance().setServices(services);
    SkillServices skills = SkillDatabase::instance().services();
    skills.updateBackpackSize = [](Kelvane::Manager& manager, int entity) {
        if (auto* game = dynamic_cast<Manager*>(&manager))
            ItemHelper::updateBackpackSize(*game, entity);
    };
    SkillDatabase::instance().setServices(skills);
}
