// What a finished step does to the world beyond the step itself.

#include <algorithm>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Actor.h"
#include "components/DamageApplier.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Weight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/AgeRules.h"
#include "data/character/GameDifficulty.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"
#include "systems/movement/TileMovement.h"

namespace {

constexpr int kArrowType = 15;
constexpr int kBoltType = 21;
constexpr int kDragEndedMessage = 232;
constexpr int kOldAgeMessage = 567;
constexpr float kHeavyDrag = 40.0f;

// The effect kind a trap's damage type inflicts; 0 for none.
EffectKind trapEffectOf(int damageType)
{
    switch (damageType) {
    case 0: return EffectKind::Bleed;
    case 1: return EffectKind::Burn;
    case 2: return EffectKind::Frostbite;
    case 5: return EffectKind::PoisonEffect;
    default: return EffectKind::None;
    }
}

} // namespace

void TileMovement::collectOwnAmmunition(int actor, const Kelvane::GridPosition& tile)
{
    if (!manager->has<Equipment>(actor))
        return;
    RegionMap& map = RegionMap::instance();
    for (const glm::ivec3& offset : TileDirections::nine3D) {
        for (const TileLayer& layer : map.tileAt(tile + offset)) {
            const int item = layer.entityId;
            if (item == 0 || !manager->has<Ownership>(item) || !manager->has<Item>(item))
                continue;
            const int type = manager->getComponent<Item>(item).itemType;
            if ((type != kArrowType && type != kBoltType) || manager->getComponent<Ownership>(item).owner != actor)
                continue;
            // Walking past the same arrow again must not list it twice.
            auto& queue = manager->getComponent<Equipment>(actor).pickUpQueue;
            if (std::find(queue.begin(), queue.end(), static_cast<std::uint32_t>(item)) == queue.end())
                queue.push_back(static_cast<std::uint32_t>(item));
        }
    }
}

void TileMovement::pullDraggedEntity(int actor, const Kelvane::GridPosition& oldTile)
{
    if (!manager->has<Humanoid>(actor))
        return;
    const int dragged = manager->getComponent<Humanoid>(actor).dragged;
    if (dragged == 0)
        return;
    if (!manager->has<Name>(dragged) || !manager->has<Position2D>(dragged)) {
        manager->getComponent<Humanoid>(actor).dragged = 0;
        return;
    }
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(dragged).grid();
    if (MovementRules::reach(at, oldTile) != 1) {
        manager->getComponent<Humanoid>(actor).dragged = 0;
        if (actor == MovementRules::player())
            ItemHelper::postMessage(kDragEndedMessage, manager->getComponent<Name>(dragged).getFullName());
        return;
    }
    RegionMap::instance().moveEntity(at, oldTile, dragged);
    Position2D& position = manager->getComponent<Position2D>(dragged);
    position.x = oldTile.x, position.y = oldTile.y, position.z = oldTile.z;
    if (manager->has<Weight>(dragged) && manager->getComponent<Weight>(dragged).weight >= kHeavyDrag)
        SkillDatabase::instance().awardExperience(*manager, actor, ExpSourceKind::Drag, 9, "", "", 1);
}

void TileMovement::applyDamageAppliers(int actor, const Kelvane::GridPosition& tile)
{
    RegionMap& map = RegionMap::instance();
    std::vector<int> traps;
    for (const TileLayer& layer : map.tileAt(tile)) {
        if (layer.entityId != 0 && manager->has<DamageApplier>(layer.entityId))
            traps.push_back(layer.entityId);
    }
    const std::string name = manager->has<Name>(actor) ? manager->getComponent<Name>(actor).getFullName() : "";
    const float now = WorldClock::instance().minute;
    for (int trap : traps) {
        const DamageApplier applier = manager->getComponent<DamageApplier>(trap);
        const EffectKind kind = trapEffectOf(applier.damageType);
        if (isImmuneToEffect(*manager, actor, 9, static_cast<int>(kind))) {
            Kelvane::TextLabel line = MessageDatabase::instance().getAbilityEffectOutcome(static_cast<int>(kind), false);
            line.text = Kelvane::safeFormat(line.text, name);
            MessageLog::instance().add(line);
            continue;
        }
        Effects& effects = manager->getOrAdd<Effects>(actor);
        if (effects.damageOverTime.count(applier.damageType) == 0)
            effects.damageOverTime[applier.damageType] = hazardDamageOverTime(applier, trap, now);
        if (applier.breakOnEntry) {
            map.removeEntityAt(trap, tile);
            manager->destroyEntity(trap);
        }
        return;
    }
}

void TileMovement::checkOldAgeDeath(int actor)
{
    if (gameDifficulty == 0 || manager->lifeStageOf(actor) != 3 || getEndurance(*manager, actor) > 1 ||
        !manager->has<Persona>(actor) || !manager->has<Health>(actor))
        return;
    // A race without an elder age takes the default one, so the roll never fails mid-step.
    const std::string race = manager->has<Humanoid>(actor) ? manager->getComponent<Humanoid>(actor).race : "";
    const int years = ageInYears(manager->getComponent<Persona>(actor), currentWorldDate()) - raceStageAge(3, race);
    if (static_cast<double>(years) * 0.001 < Kelvane::randomDouble())
        return;
    Health& health = manager->getComponent<Health>(actor);
    health.current = 0.0f;
    health.savedValue = 2;
    ItemHelper::postMessage(kOldAgeMessage, manager->getComponent<Name>(actor).getFullName());
    manager->deathCandidates.insert(actor);
}
