// A creature taken over by another changes sides.

#include <algorithm>

#include "Kelvane/log/Logger.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Position2D.h"
#include "components/Tags.h"
#include "data/manager/Manager.h"
#include "systems/combat/BaseAttack.h"

// Works in two halves: first the other minds let go of the entity, then its own mind is rebuilt
// around the controller.
void Manager::switchAllegiance(int controller, int entity)
{
    const auto self = static_cast<std::uint32_t>(entity);
    for (const int other : getEntities(Kelvane::componentTypeId<ArtificialIntelligence>)) {
        if (other == entity)
            continue;
        ArtificialIntelligence& mind = getComponent<ArtificialIntelligence>(other);
        mind.hostile.erase(self);
        // Actions are cleared only for those who were targeting the entity, as their plans were
        // aimed at it.
        if (mind.target == entity) {
            mind.target = 0;
            if (has<Actor>(other))
                getComponent<Actor>(other).actionQueue.clear();
        }
    }
    if (has<ArtificialIntelligence>(entity)) {
        ArtificialIntelligence& mind = getComponent<ArtificialIntelligence>(entity);
        mind.visibleFriends.insert(static_cast<std::uint32_t>(controller));
        mind.hostile.clear();
        mind.visibleEnemies.clear();
        const std::vector<std::string> tags =
            has<Tags>(controller) ? getComponent<Tags>(controller).tags : std::vector<std::string>{};
        // The controller's tags stop being enemies and replace the former allies. With enemies
        // wolf and human and a controller tagged human, enemies keeps wolf and allies becomes
        // human.
        std::erase_if(mind.enemies, [&tags](const std::string& tag) {
            return std::find(tags.begin(), tags.end(), tag) != tags.end();
        });
        mind.allies = tags;
        // The search is made for the controller but starts from the entity's own tile; without a
        // position there is no target.
        mind.target = has<Position2D>(entity)
                          ? nearestEntityHostileTo(*this, controller, getComponent<Position2D>(entity).grid())
                          : 0;
    }
    if (has<Actor>(entity))
        getComponent<Actor>(entity).actionQueue.clear();
    Kelvane::getLogger("")->info("Clearing target {} actions due to corruption.", entity);
}
