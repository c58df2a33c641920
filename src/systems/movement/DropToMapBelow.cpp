#include "systems/movement/DropToMapBelow.h"

#include <vector>

#include "Kelvane/ecs/StorageLists.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/map/TileDirections.h"
#include "components/Actor.h"
#include "components/Durability.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "Kelvane/text/Markup.h"
#include "data/texts/ColorText.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {

constexpr int kFallMessage = 287;
constexpr int kFallDamagedMessage = 288;
constexpr int kDeepestSearch = 100;
constexpr float kLandedOnDamage = 12.0f;

// The Health damage rule: never above the maximum; at nothing the entity waits for death.
void hurt(Manager& manager, int entity, float damage)
{
    Health& health = manager.getComponent<Health>(entity);
    health.current = std::min(health.current - damage, health.maximum);
    if (health.current <= 0.0f)
        manager.deathCandidates.insert(entity);
}

} // namespace

int DropToMapBelow::update(float)
{
    const int player = MovementRules::player();
    if (manager->holdFlag || player == 0 || !manager->has<Player>(player))
        return 1;
    const float now = WorldClock::instance().minute;
    if (manager->getComponent<Player>(player).lastFallCheck >= now)
        return 1;
    // Every entity of both walks has a position: it is read straight from the list, unchecked.
    const Kelvane::StorageLists<const Position2D> positions(manager->getStorage<Position2D>());
    const auto at = [&positions](int entity) { return positions.of(entity).grid(); };
    for (int entity : manager->view<Actor, Position2D>())
        checkFall(entity, at(entity));
    for (int entity : manager->view<Item, Position2D>())
        checkFall(entity, at(entity));
    if (manager->has<Player>(player))
        manager->getComponent<Player>(player).lastFallCheck = now;
    return 1;
}

void DropToMapBelow::checkFall(int entity, const Kelvane::GridPosition& position)
{
    RegionMap& map = RegionMap::instance();
    if (position == Kelvane::noPosition)
        return;
    // Asked first: with no level below, the tile's layers need not be fetched at all.
    if (map.levelAt(position.z - 1) == nullptr)
        return;
    const LayerStack& stack = map.tileAt(position);
    if (stack.size() != 1 || stack.front().entityId != entity)
        return;
    // The deepest level searched with nothing found leaves the entity where it is, never off every map.
    for (int z = position.z - 1; z >= position.z - kDeepestSearch; --z) {
        const Kelvane::GridPosition below{position.x, position.y, z};
        if (map.levelAt(z) != nullptr && map.layerCount(below) > 0) {
            fall(entity, position, below);
            return;
        }
    }
}

void DropToMapBelow::fall(int entity, const Kelvane::GridPosition& position, Kelvane::GridPosition landing)
{
    RegionMap& map = RegionMap::instance();
    bool hit = false;
    for (const TileLayer& layer : map.tileAt(landing)) {
        if (layer.entityId != 0 && manager->has<Health>(layer.entityId) && manager->has<Actor>(layer.entityId)) {
            hurt(*manager, layer.entityId, kLandedOnDamage);
            hit = true;
            break;
        }
    }
    if (map.isBlocked(*manager, landing, true, true)) {
        for (const glm::ivec3& offset : TileDirections::eight3D) {
            const Kelvane::GridPosition next = landing + offset;
            if (map.levelAt(next.z) != nullptr && map.isInBounds(next) && !map.isBlocked(*manager, next, true, true)) {
                landing = next;
                break;
            }
        }
    }
    Position2D& placed = manager->getComponent<Position2D>(entity);
    placed.x = landing.x, placed.y = landing.y, placed.z = landing.z;
    map.moveEntity(position, landing, entity);
    manager->planAgainFromHere(entity);

    const bool visible = map.isOpenToBelow(landing);
    const std::string name = manager->has<Name>(entity) ? manager->getComponent<Name>(entity).getFullName() : "";
    if (manager->has<Health>(entity)) {
        float damage = static_cast<float>(position.z - landing.z) * (hit ? 12.5f : 25.0f);
        const Passive& passive = SkillDatabase::instance().findPassiveWithEffect(
            *manager, entity, PassivePropertyKind::FallDamage, 9);
        for (const PassiveProperty& property : passive.properties) {
            if (property.kind == PassivePropertyKind::FallDamage)
                damage *= property.value.asFloat();
        }
        hurt(*manager, entity, damage);
        if (entity == MovementRules::player() || (visible && damage > 0.0f))
            ItemHelper::postMessage(kFallMessage, name, static_cast<int>(damage));
        if (selectEntityLog(*manager, entity))
            Kelvane::getLogger("")->info("DropToMapBelow: Entity drops to {},{},{} and receives {} damage.", landing.x,
                                         landing.y, landing.z, damage);
        if (manager->has<Sight>(entity))
            manager->getComponent<Sight>(entity).fovDirty = true;
    }
    if (manager->has<Durability>(entity)) {
        Durability& durability = manager->getComponent<Durability>(entity);
        if (durability.current > 0)
            --durability.current;
        if (visible) {
            const std::uint32_t colour = manager->has<Item>(entity)
                                             ? ItemHelper::rarityColour(*manager, entity)
                                             : MessageDatabase::instance().getMessage(kFallDamagedMessage).color.packed();
            ItemHelper::postMessage(kFallDamagedMessage, colorText(Kelvane::escapeMarkup(name), colour), 1);
        }
    }
}
