// How the world answers a blow: memories, hostility, family and protectors, waking, pacing, the
// animations and numbers that show it, spilt blood and stepping aside.

#include <algorithm>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Controlled.h"
#include "components/Dialogue.h"
#include "components/Fighter.h"
#include "components/Member.h"
#include "components/MoveAnimation.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Tags.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/animations/AnimationBuilder.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/LiquidPlacement.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/combat/BaseAttack.h"
#include "systems/combat/CombatSupport.h"
#include "systems/items/ItemHelper.h"

namespace {

// The limit is inclusive: a relative 8 tiles away is alerted, one 9 tiles away is not.
constexpr int kFamilyAlertDistance = 8;
constexpr int kDodgeSound = 65;
constexpr float kDodgeMilliseconds = 200.0f;
constexpr int kInterruptedMessage = 150;

bool holdsId(const std::set<std::uint32_t>& ids, int entity)
{
    // Ids are stored unsigned, so a negative one would turn into a huge number. Zero stands for
    // nobody and is never held.
    return entity > 0 && ids.contains(static_cast<std::uint32_t>(entity));
}

bool namedEnemy(const ArtificialIntelligence& mind, const Tags* tags)
{
    if (!tags)
        return false;
    // A single tag found among the enemies is enough.
    for (const std::string& tag : tags->tags) {
        if (std::find(mind.enemies.begin(), mind.enemies.end(), tag) != mind.enemies.end())
            return true;
    }
    return false;
}


// The a-side rule of isHostile without the Fighter condition, as the b side reads it.
bool seenAsEnemyBy(Manager& manager, int a, int b)
{
    const auto* mind = Combat::componentOrNull<ArtificialIntelligence>(manager, b);
    if (!mind)
        return false;
    if (mind->countsAsEnemy(a))
        return true;
    if (const auto* controlled = Combat::componentOrNull<Controlled>(manager, a)) {
        if (mind->countsAsEnemy(controlled->controller))
            return true;
    }
    return namedEnemy(*mind, Combat::componentOrNull<Tags>(manager, a));
}

void rememberFirstContact(Manager& manager, int who, ArtificialIntelligence& mind, int other, float now)
{
    const auto key = static_cast<std::uint32_t>(other);
    // The test has to come before the write below, because writing creates the entry. Only the
    // first meeting queues a dialogue record, while later ones just refresh the time.
    if (!mind.awareness.contains(key)) {
        if (auto* dialogue = Combat::componentOrNull<Dialogue>(manager, who))
            dialogue->pending.push_back({1, other, {}});
    }
    mind.awareness[key] = now;
}

int controllerOf(Manager& manager, int entity)
{
    // Returns 0 when nobody controls the entity, which registerAttack reads as belonging to no
    // side.
    const auto* controlled = Combat::componentOrNull<Controlled>(manager, entity);
    return controlled ? controlled->controller : 0;
}

// Only the entity's own region counts: people of other regions keep their tiles while away.
int regionOf(Manager& manager, int entity)
{
    const auto* position = Combat::componentOrNull<Position2D>(manager, entity);
    return position ? position->region : RegionMap::instance().regionIndex;
}

bool tileShown(Manager& manager, int entity)
{
    const auto* position = Combat::componentOrNull<Position2D>(manager, entity);
    if (!position)
        return false;
    // An entity in the middle of a move counts as shown without a look at the map, so a defender
    // that has just dodged can still get its hit animation.
    if (manager.has<MoveAnimation>(entity))
        return true;
    const TileLayer* layer = RegionMap::instance().findLayer(entity, position->grid());
    return layer && layer->visible;
}

void queueAnimationAt(Manager& manager, const char* id, int attacker, int target, float delay)
{
    // The target must have a position. Both callers make sure of it through tileShown, which is
    // false without one. An attacker without a position is tolerated, and the animation then
    // starts at the target's tile.
    const Kelvane::GridPosition tile = manager.getComponent<Position2D>(target).grid();
    const auto* from = Combat::componentOrNull<Position2D>(manager, attacker);
    const auto& definitions = EntityDatabase::instance().animations();
    const auto found = definitions.find(id);
    AbilityAnimation animation;
    // An unknown id still queues a record, a default one that carries just the delay.
    if (found != definitions.end()) {
        const RegionMap& map = RegionMap::instance();
        animation =
            buildAbilityAnimation(definitions, found->second, from ? from->grid() : tile, {tile}, 0, 0.0f,
                                  [&map](const Kelvane::GridPosition& at) { return map.hasFloorMark(at); });
    }
    animation.startDelay = delay;
    manager.animationQueue.push_back(std::move(animation));
}

int effectsVolume()
{
    return std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128);
}

} // namespace

// Looks one way only, through the mind of a: an entity without ArtificialIntelligence is hostile
// to nobody here, even if b hates it. isHostile adds the other direction.
bool isHostileTo(Manager& manager, int a, int b)
{
    const auto* mind = Combat::componentOrNull<ArtificialIntelligence>(manager, a);
    if (!mind)
        return false;
    if (mind->countsAsEnemy(b))
        return true;
    if (const auto* controlled = Combat::componentOrNull<Controlled>(manager, b)) {
        // Hostility to a controller extends to what it controls, but in this direction only if a
        // is a Fighter.
        if (manager.has<Fighter>(a) && mind->countsAsEnemy(controlled->controller))
            return true;
    }
    return namedEnemy(*mind, Combat::componentOrNull<Tags>(manager, b));
}

bool BaseAttack::isHostile(Manager& manager, int a, int b)
{
    return isHostileTo(manager, a, b) || seenAsEnemyBy(manager, a, b);
}

void BaseAttack::registerAttack(Manager& manager, int attacker, int victim)
{
    if (attacker == victim)
        return;
    const int player = playerEntityId.load();
    const float now = WorldClock::instance().minute;
    if (auto* mind = Combat::componentOrNull<ArtificialIntelligence>(manager, victim)) {
        // A party member counts as the player's side even when it has no controller. Any other
        // attacker belongs to its controller, or to 0 if it has none.
        const int side = manager.has<Party>(attacker) ? player : controllerOf(manager, attacker);
        const int victimController = controllerOf(manager, victim);
        if (attacker == player && victimController == player)
            return;
        // Fights in which the player has no part leave no memories: the attacker is neither the
        // player nor on that side, and the victim is not controlled by the player. The return also
        // skips the attacker's own memory at the end.
        if (attacker != player && side != player && victimController != player)
            return;
        // Two entities under the same controller do not turn on each other. The zero test matters
        // because two uncontrolled entities would otherwise both compare as 0 and match.
        if (side != 0 && side == victimController)
            return;
        // This must run before alertFamily, which can write the attacker into the victim's
        // awareness. In the reverse order the first contact would already look known and its
        // dialogue record would be lost.
        rememberFirstContact(manager, victim, *mind, attacker, now);
        const bool bothInParty =
            manager.has<Party>(victim) && (attacker == player || manager.has<Party>(attacker));
        // A blow between party members is remembered but creates no hostility and alerts nobody.
        if (!bothInParty) {
            mind->hostile.insert(static_cast<std::uint32_t>(attacker));
            alertFamily(manager, attacker, victim);
        }
    } else {
        // A victim without a mind cannot remember anything, but its protectors and relatives still
        // react.
        alertFamily(manager, attacker, victim);
    }
    if (auto* mind = Combat::componentOrNull<ArtificialIntelligence>(manager, attacker))
        rememberFirstContact(manager, attacker, *mind, victim, now);
}

// The attacked-by set is `hostile`, the hostility set `visibleEnemies`, the protected set `visibleFriends`.
void BaseAttack::alertFamily(Manager& manager, int attacker, int victim)
{
    const auto* victimMember = Combat::componentOrNull<Member>(manager, victim);
    const int family = victimMember ? victimMember->family : 0;
    const auto* victimPosition = Combat::componentOrNull<Position2D>(manager, victim);
    const int region = regionOf(manager, victim);
    const bool victimIsPlayer = victim == playerEntityId.load() && victim != 0;
    const auto attackerId = static_cast<std::uint32_t>(attacker);
    const float now = WorldClock::instance().minute;
    for (int e : manager.view<Position2D, ArtificialIntelligence>()) {
        const Position2D& position = manager.getComponent<Position2D>(e);
        if (position.region != region)
            continue;
        ArtificialIntelligence& mind = manager.getComponent<ArtificialIntelligence>(e);
        // Protectors, and party members when the player is hit, only gain the attacker in their
        // hostile set. Distance does not matter for them within the region, and their queued
        // actions stay.
        if (holdsId(mind.visibleFriends, victim) || (victimIsPlayer && manager.has<Party>(e)))
            mind.hostile.insert(attackerId);
        // This comes after the protector rule so that a victim without a family still has its
        // protectors roused.
        if (family == 0 || !victimPosition)
            continue;
        const auto* member = Combat::componentOrNull<Member>(manager, e);
        if (!member || member->family != family ||
            Combat::tileDistance(position.grid(), victimPosition->grid()) > kFamilyAlertDistance)
            continue;
        // Close relatives react more strongly: the attacker enters all three sets and their
        // current actions are dropped. The victim is in the view too if it has a mind, and at
        // distance 0 from itself it passes this test as well.
        mind.hostile.insert(attackerId);
        mind.visibleEnemies.insert(attackerId);
        mind.visible.insert(attackerId);
        // The time lies 10 minutes ahead, later than the current minute that rememberFirstContact
        // stores.
        mind.awareness[attackerId] = now + 10.0f;
        if (auto* actor = Combat::componentOrNull<Actor>(manager, e))
            actor->actionQueue.clear();
    }
}

// Returns 0 when nobody in the region counts the entity as an enemy. Distances are measured from
// the given position, which need not be the entity's own tile.
int nearestEntityHostileTo(Manager& manager, int entity, const Kelvane::GridPosition& position)
{
    const int region = regionOf(manager, entity);
    int nearest = 0;
    int best = 10000;
    for (int e : manager.view<Position2D, ArtificialIntelligence>()) {
        const Position2D& at = manager.getComponent<Position2D>(e);
        if (at.region != region || !manager.getComponent<ArtificialIntelligence>(e).countsAsEnemy(entity))
            continue;
        const int distance = Combat::tileDistance(at.grid(), position);
        // The strict comparison keeps the first of several equally near entities, and nothing
        // 10000 or more tiles away is chosen.
        if (distance < best) {
            best = distance;
            nearest = e;
        }
    }
    return nearest;
}

void BaseAttack::wakeDefender(Manager& manager, int defender, Actor& defenderActor, int attacker)
{
    const int player = playerEntityId.load();
    const float now = WorldClock::instance().minute;
    if (attacker != 0 && attacker != player) {
        // Raises an attacker that lags behind to at most 1.5 minutes before now and never sets its
        // time back. At minute 100, a time of 95 becomes 98.5, while 99 stays.
        if (auto* actor = Combat::componentOrNull<Actor>(manager, attacker))
            actor->time = std::max(actor->time, now - 1.5f);
    }
    if (defenderActor.actionQueue.empty())
        return;
    // The name is read before the queue is cleared, since the log line needs it. Calling back() is
    // valid because an empty queue has already returned.
    const std::string lastAction =
        MessageDatabase::instance().getActionType(defenderActor.actionQueue.back().type, false);
    if (defenderActor.canBeWoken()) {
        Kelvane::getLogger("")->info("BaseAttack: Waking up {}, last action {}. Clearing defender actions",
                                     defender, lastAction);
        defenderActor.actionQueue.clear();
        // The step it was about to take goes with the walk: kept, it would be the first step of
        // whatever walk comes next, wherever that leads, or a step across the map once it is elsewhere.
        manager.planAgainFromHere(defender);
        if (defender == player)
            ItemHelper::postMessage(kInterruptedMessage);
    } else {
        Kelvane::getLogger("")->info("BaseAttack: Didn't wake up, last action type {}", lastAction);
    }
}

void BaseAttack::clampAttackerTime(Manager& manager, int attacker, int victim)
{
    // The zero test keeps a missing victim from matching a player id that is itself 0.
    if (victim == 0 || victim != playerEntityId.load())
        return;
    auto* actor = Combat::componentOrNull<Actor>(manager, attacker);
    const float now = WorldClock::instance().minute;
    // Limits how far the attacker can lag behind to 3 minutes: at minute 100, a time of 90 becomes
    // 97, and a time of 98 is left alone.
    if (actor && actor->time < now - 3.0f)
        actor->time = now - 3.0f;
}

void BaseAttack::queueHitAnimation(Manager& manager, int attacker, int target, int damage, float delay)
{
    // An object that took no damage shows nothing, while an actor still gets the animation for a
    // blow without damage, chosen below.
    if (!manager.has<Actor>(target) && damage == 0)
        return;
    if (!tileShown(manager, target))
        return;
    queueAnimationAt(manager, damage > 0 ? "16" : "17", attacker, target, delay);
}

void BaseAttack::queueParryAnimation(Manager& manager, int attacker, int defender, float delay)
{
    if (!manager.has<Actor>(defender) || !tileShown(manager, defender))
        return;
    queueAnimationAt(manager, "core_2_Parry", attacker, defender, delay);
}

void addDamageNumber(int amount, int damageType, const Kelvane::GridPosition& tile, float delay,
                     bool critical)
{
    DamageNumber number;
    number.amount = amount;
    number.tile = tile;
    number.color = MessageDatabase::instance().getDamageType(damageType).color;
    // The delay is stored as a negative starting time: a delay of 200 starts the timer at -200.
    number.timer = -delay;
    number.critical = critical;
    EntityTemplates::instance().damageNumbers.push_back(number);
}

void BaseAttack::spillCorpseLiquid(Manager& manager, int entity)
{
    const auto* name = Combat::componentOrNull<Name>(manager, entity);
    const auto* position = Combat::componentOrNull<Position2D>(manager, entity);
    if (!name || !position)
        return;
    const int liquid = EntityDatabase::instance().corpseLiquidType(name->definitionId);
    // A liquid type of 0 means this kind of body spills nothing.
    if (liquid == 0)
        return;
    RegionMap& map = RegionMap::instance();
    // Each attempt picks one of nine neighbouring offsets at random, so the same tile may be tried
    // twice. The first usable tile gets the liquid, and after 11 failures nothing is spilt.
    for (int attempt = 0; attempt < 11; ++attempt) {
        const Kelvane::GridPosition tile =
            position->grid() + TileDirections::nine3D[static_cast<std::size_t>(Kelvane::randomInt(0, 8))];
        // The bounds are tested before the layers are counted, and topLayerAt is asked only for a
        // tile that has at least one.
        if (map.isInBounds(tile) && map.layerCount(tile) > 0) {
            addLiquidAt(manager, map.topLayerAt(tile), liquid, tile);
            return;
        }
    }
}

bool BaseAttack::tryDodge(Manager& manager, int defender)
{
    float chance = 0.0f;
    for (const Passive& passive : SkillDatabase::instance().collectPassivesWithEffect(
             manager, defender, PassivePropertyKind::Dodge, 9)) {
        for (const PassiveProperty& property : passive.properties) {
            // Chances from all matching passives add up, unlike deflection, where the last one
            // found decides: 0.1 and 0.15 give 0.25.
            if (property.kind == PassivePropertyKind::Dodge)
                chance += Combat::floatValue(property.value);
        }
    }
    if (chance == 0.0f)
        return false;
    // With a total of 0.25, a roll of 0.25 or less dodges and a higher one does not. A successful
    // roll can still fail below, when there is no position or no free tile.
    if (chance < static_cast<float>(Kelvane::randomDouble()))
        return false;
    auto* position = Combat::componentOrNull<Position2D>(manager, defender);
    if (!position)
        return false;
    RegionMap& map = RegionMap::instance();
    const Kelvane::GridPosition from = position->grid();
    std::vector<Kelvane::GridPosition> free;
    for (const glm::ivec3& step : TileDirections::eight3D) {
        const Kelvane::GridPosition next = from + step;
        if (map.isPassable(manager, next, true, true))
            free.push_back(next);
    }
    // Besides ending the dodge when the defender is boxed in, this keeps size() - 1 below from
    // wrapping around on an empty list.
    if (free.empty())
        return false;
    const Kelvane::GridPosition to = free[static_cast<std::size_t>(Kelvane::randomUpTo(free.size() - 1))];
    // The layer is looked up on the old tile, so this has to happen before moveEntity takes the
    // defender away from it.
    if (TileLayer* layer = map.findLayer(defender, from))
        layer->animated = true;
    map.moveEntity(from, to, defender);
    // The dodger keeps its walk (it is picked up again from the new tile) but not the step it had set.
    if (manager.has<Moveable>(defender))
        manager.getComponent<Moveable>(defender).setGrid(Kelvane::noPosition);
    AssetRegistry::instance().playSoundAtVolume(kDodgeSound, effectsVolume(), 0);
    // The defender may already have a slide running, which is then reused. That is why every field
    // is set again, with progress back at 0.
    MoveAnimation& slide = manager.getOrAdd<MoveAnimation>(defender);
    slide.kind = 1;
    slide.start = from;
    slide.end = to;
    slide.duration = kDodgeMilliseconds;
    slide.progress = 0.0f;
    // The map and the component each hold the location, so the position must follow the tile given
    // to moveEntity, or later lookups such as tileShown would search the wrong tile.
    position->x = to.x;
    position->y = to.y;
    position->z = to.z;
    return true;
}
