#include "systems/movement/MovementRules.h"

#include "Kelvane/settings/GlobalSettings.h"
#include "components/Player.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace MovementRules {

int player()
{
    return playerEntityId;
}

bool inputPaused(Manager& manager)
{
    const int id = playerEntityId;
    if (id == 0 || !manager.has<Player>(id))
        return false;
    const int state = manager.getComponent<Player>(id).state;
    return state == PlayerState::Settings || state == PlayerState::DeathMessage ||
           state == PlayerState::WorldMapView;
}

void playSound(int type)
{
    AssetRegistry::instance().playSoundAtVolume(type, GlobalSettings::instance().getEffectsVolume(), 0);
}

} // namespace MovementRules

