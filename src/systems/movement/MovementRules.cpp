#include "systems/movement/MovementRules.h"

#include "Kelvane/settings/GlobalSettings.h"
#include <algorithm>

#include "components/ArtificialIntelligence.h"
#include "components/Controlled.h"
#include "components/Fighter.h"
#include "components/Humanoid.h"
#include "components/Player.h"
#include "components/Tags.h"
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

namespace {

bool inEnemySets(const ArtificialIntelligence& mind, int entity)
{
    const auto id = static_cast<std::uint32_t>(entity);
    return mind.hostile.count(id) != 0 || mind.visibleEnemies.count(id) != 0;
}

} // namespace

bool isHostileTo(Manager& manager, int a, int b)
{
    if (!manager.has<ArtificialIntelligence>(a) || b == 0)
        return false;
    const ArtificialIntelligence& mind = manager.getComponent<ArtificialIntelligence>(a);
    if (inEnemySets(mind, b))
        return true;
    if (manager.has<Fighter>(a) && manager.has<Controlled>(b) &&
        inEnemySets(mind, manager.getComponent<Controlled>(b).controller))
        return true;
    const auto named = [&mind](const std::string& name) {
        return std::find(mind.enemies.begin(), mind.enemies.end(), name) != mind.enemies.end();
    };
    if (manager.has<Tags>(b)) {
        const auto& tags = manager.getComponent<Tags>(b).tags;
        if (std::any_of(tags.begin(), tags.end(), named))
            return true;
    }
    return manager.has<Humanoid>(b) && named(manager.getComponent<Humanoid>(b).race);
}
