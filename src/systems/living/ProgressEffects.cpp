/*
 * Works through the holders of effects once a frame, then through the hazards. Each holder first
 * takes its due damage ticks, then at most one minute step of auras, spreading and quenched
 * thirst, and last loses control, effects, amplifiers and stacks whose time is over. Killing,
 * casting and creating entities can change component storage in the middle of this, so lists are
 * copied before they are walked and components are fetched again after such calls. Summons whose
 * control ran out are only collected on the way and recorded as dead together at the end.
 */
#include "systems/living/ProgressEffects.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Controlled.h"
#include "components/DamageApplier.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Summon.h"
#include "core/WorldClock.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/GroundLayers.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/ColorText.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/combat/BaseAttack.h"
#include "systems/items/ItemHelper.h"
#include "data/history/DeathLocks.h"

namespace {

constexpr int kDamageOverTimeMessage = 163;
constexpr int kControlEndedMessage = 181;
// Marks an end time that never comes. It has to be tested before any comparison with the clock,
// since -1 lies before every minute.
constexpr float kEndless = -1.0f;
constexpr int kSpreadRadius = 10;
// A hazard further behind the clock than this many minutes drops the missed applications instead
// of making them up.
constexpr float kApplierCatchUpLimit = 5.0f;

// Damage types whose tick is named after an effect of their own rather than the damage type.
int effectNamingDamageType(int damageType)
{
    // Must stay the reverse of damageTypeOfEffect in OnDeathGains.cpp.
    switch (damageType) {
    case 0: return static_cast<int>(EffectKind::Bleed);
    case 1: return static_cast<int>(EffectKind::Burn);
    case 2: return static_cast<int>(EffectKind::Frostbite);
    case 5: return static_cast<int>(EffectKind::PoisonEffect);
    default: return -1;
    }
}

// The end minute itself counts as over: an end of 12 has expired at 12, while -1 never expires.
bool expired(float endTime, float now)
{
    return endTime != kEndless && endTime <= now;
}

// Whether the player sees what happens at the tile: an empty tile, or one whose ground is in view.
bool tickSeen(const Kelvane::GridPosition& tile)
{
    RegionMap& map = RegionMap::instance();
    // Asked before tileAt, so that a position off the map is never looked up.
    if (map.levelAt(tile.z) == nullptr || !map.isInBounds(tile))
        return false;
    const LayerStack& layers = map.tileAt(tile);
    return layers.empty() || layers.front().visible;
}

// An effect applied within its full duration's last minute (or prolonged past it) does nothing yet.
bool effectRunning(const ActiveEffect& effect, float now)
{
    // With a duration of 5 and an end at 105, minute 100 gives 5 > 5 and the effect waits; minute
    // 101 gives 5 > 4 and it runs. An endless effect has -1 as its end, so the right side is
    // negative and any duration of 0 or more passes.
    return getAbilityDuration(effect.ability) > effect.endTime - now;
}

bool tileHoldsName(const LayerStack& layers, const std::string& name)
{
    return std::any_of(layers.begin(), layers.end(), [&](const TileLayer& layer) { return layer.name == name; });
}

} // namespace

// Handles one frame for all holders. The order matters: ticks and minute steps come before the
// expiry, so an effect that ends now can still act one last time.
int ProgressEffects::update(float)
{
    const float now = WorldClock::instance().minute;
    const int player = playerEntityId;
    std::vector<int> endedSummons;
    // A copy of the list, as an effect may end its holder; kept between frames, as every frame makes one.
    const std::vector<int>& direct = manager->getStorage<Effects>().direct;
    holders_.assign(direct.begin(), direct.end());
    // Walks the copy from back to front. Each entity is checked again, because an earlier holder's
    // tick or aura may have taken its Effects away.
    for (std::size_t n = holders_.size(); n > 0; --n) {
        const int entity = holders_[n - 1];
        if (!manager->has<Effects>(entity))
            continue;
        tickDamageOverTime(entity, manager->getComponent<Effects>(entity));
        // Fetched again, as the tick may have killed the entity and touched the storage on the
        // way.
        Effects& effects = manager->getComponent<Effects>(entity);
        // Drops minutes missed in a long jump. A last step at 10 with the clock at 60 becomes 59,
        // so one step runs and leaves 60; without this, fifty frames in a row would each cast the
        // auras.
        effects.lastMinuteStep = std::max(effects.lastMinuteStep, now - 1.0f);
        if (now >= effects.lastMinuteStep + 1.0f) {
            castAuras(entity, effects);
            spreadEntities(entity);
            // Neither this call nor the next line reuses the earlier reference, since auras and
            // newly grown entities may add components and move the storage.
            applyThirstOnEffect(entity, manager->getComponent<Effects>(entity));
            manager->getComponent<Effects>(entity).lastMinuteStep += 1.0f;
        }
        if (const int summon = expireControl(entity); summon != 0)
            endedSummons.push_back(summon);
        Effects& held = manager->getComponent<Effects>(entity);
        // Has to come before the erasing below, which drops the ended effects this walk looks for.
        for (const ActiveEffect& effect : held.activeEffects) {
            const bool ended = effect.endTime == kEndless || effect.endTime <= now;
            if (ended && effect.ability.hasEffect(EffectKind::Challenge) &&
                manager->has<ArtificialIntelligence>(entity))
                manager->getComponent<ArtificialIntelligence>(entity).target = 0;
        }
        // Nothing is added between here and the comparison below, so a different sum means that
        // something expired.
        const std::size_t before = held.activeEffects.size() + held.activeAmplifiers.size();
        std::erase_if(held.activeEffects, [now](const ActiveEffect& e) { return expired(e.endTime, now); });
        std::erase_if(held.activeAmplifiers, [now](const ActiveAmplifier& a) { return expired(a.endTime, now); });
        // A stack and its end time share a key and must go together. The iterator is taken from
        // erase, because the erased one can no longer be advanced.
        for (auto it = held.stackEndTimes.begin(); it != held.stackEndTimes.end();) {
            if (expired(it->second, now)) {
                held.stacks.erase(it->first);
                it = held.stackEndTimes.erase(it);
            } else {
                ++it;
            }
        }
        // Only the player's derived values are worked out again here, and only when an effect or
        // amplifier went. Maximum health and stamina, backpack size, carried weight and sight may
        // all have rested on it.
        if (entity == player && before != held.activeEffects.size() + held.activeAmplifiers.size()) {
            updateMaxHealth(*manager, entity);
            updateMaxStamina(*manager, entity);
            ItemHelper::updateBackpackSize(*manager, entity);
            if (manager->has<Equipment>(entity))
                ItemHelper::recomputeCarriedWeight(*manager, manager->getComponent<Equipment>(entity));
            manager->updatePlayerSightFlags();
        }
    }
    // Runs after the holders, so a dose laid by a hazard in this frame gets its first chance to
    // tick in the next one.
    runDamageAppliers();
    const WorldClock& clock = WorldClock::instance();
    if (!endedSummons.empty()) {
        // Created only when there is something to record, and held until the last summon of the
        // frame is written.
        DeathLocks locks(*manager);
        for (int summon : endedSummons)
            manager->recordWorldDeath(summon, clock.year, clock.day, 0);
    }
    return 0;
}

// Deals one tick for each due entry. An entity without Health takes none, but its hiding time is
// still checked first.
void ProgressEffects::tickDamageOverTime(int entity, Effects& effects)
{
    const float now = WorldClock::instance().minute;
    if (now > effects.hideEndTime)
        effects.hideEndTime = kEndless;
    if (!manager->has<Health>(entity))
        return;
    const bool acts = manager->has<Actor>(entity);
    for (auto it = effects.damageOverTime.begin(); it != effects.damageOverTime.end(); ++it) {
        DamageOverTime& entry = it->second;
        // Skips an entry with a negative last tick, and one that ticked less than a minute ago.
        if (entry.lastTick < 0.0f || entry.lastTick + 1.0f > now)
            continue;
        // One fifth of the rolled amount, cut to a whole number: a roll of 17 gives 3.
        int damage = static_cast<int>(static_cast<float>(Kelvane::randomInt(entry.minAmount, entry.maxAmount)) * 0.2f);
        // An entity with an Actor loses at least 1 per tick, however far the dose has weakened;
        // one without loses nothing from so small a roll. Negative rolls end here too, so a tick
        // never heals.
        if (damage <= 1)
            damage = acts ? 1 : 0;
        Health& health = manager->getComponent<Health>(entity);
        health.current -= static_cast<float>(damage);
        if (health.current >= health.maximum) {
            health.current = health.maximum;
            health.lastRegeneration = 0.0f;
        }
        health.current = std::max(health.current, 0.0f);
        // The exact comparison holds because the line above sets anything below zero to exactly 0.
        if (health.current == 0.0f)
            AbilityProcessor::killEntity(*manager, static_cast<int>(entry.source), entity, entry.damageType);
        // The dose weakens by what it dealt: a range of 10 to 20 that dealt 3 goes on as 7 to 17.
        entry.minAmount -= damage;
        entry.maxAmount -= damage;
        if (damage >= 1) {
            const Kelvane::GridPosition tile =
                manager->has<Position2D>(entity) ? manager->getComponent<Position2D>(entity).grid() : Kelvane::noPosition;
            // The player's own ticks are shown even without a position; those of others need a
            // tile in view. The damage itself has been dealt either way.
            if (entity == playerEntityId || (tile != Kelvane::noPosition && tickSeen(tile))) {
                logDamageOverTime(entity, damage, entry.damageType);
                addDamageNumber(damage, entry.damageType, tile, 200.0f, false);
                manager->animationQueue.push_back(makeAbilityAnimation(entry.animation, tile, {tile}, entity));
            }
        }
        // Advances by one minute instead of jumping to now, so a dose that lags behind makes up
        // one tick per frame for as long as its end time is not reached.
        entry.lastTick += 1.0f;
        // The entry goes with its first tick at or after the end time, even if earlier ticks are
        // still owed.
        if (now >= entry.endTime) {
            entry.endTime = kEndless;
            effects.damageOverTime.erase(it);
            // The erased iterator cannot be advanced, so the loop must be left at once; the
            // remaining entries get their turn next frame.
            return;
        }
    }
}

// Bleed, burn, frostbite and poison are written under the effect's name, other damage under its
// type's name. The colour comes from the damage type in both cases.
void ProgressEffects::logDamageOverTime(int entity, int damage, int damageType)
{
    const MessageDatabase& messages = MessageDatabase::instance();
    const Kelvane::TextLabel type = messages.getDamageType(damageType);
    const int effect = effectNamingDamageType(damageType);
    const std::string effectName = effect >= 0 ? messages.getAbilityEffect(effect) : type.text;
    ItemHelper::postMessage(kDamageOverTimeMessage, coloredName(*manager, entity), damage,
                            colorText(effectName, type.color.packed()));
}

// Gathers the auras named by the running effects, then casts each from the holder's own tile. Two
// effects naming the same aura cast it twice.
void ProgressEffects::castAuras(int entity, Effects& effects)
{
    if (!manager->has<Position2D>(entity))
        return;
    const float now = WorldClock::instance().minute;
    const Kelvane::GridPosition tile = manager->getComponent<Position2D>(entity).grid();
    std::vector<Ability> auras;
    for (const ActiveEffect& effect : effects.activeEffects) {
        if (!effectRunning(effect, now))
            continue;
        for (const NamedAbilityEffect& named : collectAbilityNamedEffects(effect.ability)) {
            if (named.kind == EffectKind::Aura)
                auras.push_back(AbilityDatabase::instance().getAbility(named.name));
        }
    }
    // Cast after the walk: an aura may change the very effects walked.
    for (const Ability& aura : auras) {
        // The holder's tile serves as both origin and target, so the area lies around the holder.
        std::vector<Kelvane::GridPosition> area = computeAbilityArea(*manager, aura, tile, tile);
        AbilityAnimation animation = makeAbilityAnimation(aura.animation, tile, area, entity);
        // An aura without an animation still applies its effects below.
        if (!animation.id.empty())
            manager->animationQueue.push_back(std::move(animation));
        std::deque<int> noRevenge;
        AbilityProcessor::applyEffects(*manager, entity, aura, entity, area, noRevenge, "");
    }
}

// For each spreading property, lets every tile near the entity that already holds the named thing
// try to grow one more beside it.
void ProgressEffects::spreadEntities(int entity)
{
    if (!manager->has<Position2D>(entity))
        return;
    const Kelvane::GridPosition centre = manager->getComponent<Position2D>(entity).grid();
    RegionMap& map = RegionMap::instance();
    const std::vector<Passive> passives = SkillDatabase::instance().collectPassivesWithEffect(
        *manager, entity, PassivePropertyKind::SpreadEntity, Combat::kNoWeapon);
    for (const Passive& passive : passives) {
        for (const PassiveProperty& property : passive.properties) {
            if (property.kind != PassivePropertyKind::SpreadEntity)
                continue;
            const std::string& name = property.text;
            const float chance = property.secondaryValue.asFloat();
            for (const Kelvane::GridPosition& from : Kelvane::discPositions(centre, kSpreadRadius)) {
                // The disc can reach past the edge of the level, so the bounds are checked before
                // the tile is read.
                if (map.levelAt(from.z) == nullptr || !map.isInBounds(from) || !tileHoldsName(map.tileAt(from), name))
                    continue;
                // The draw is made anew for each source tile, so a large patch gets more tries
                // than a small one.
                if (static_cast<double>(chance) < Kelvane::randomDouble())
                    continue;
                for (const glm::ivec3& step : TileDirections::cross3) {
                    const Kelvane::GridPosition to{from.x + step.x, from.y + step.y, from.z};
                    // Off the level there is no tile to grow on; the next side may have one.
                    if (!map.isInBounds(to))
                        continue;
                    if (tileHoldsName(map.tileAt(to), name) && !map.tileAt(to).empty())
                        continue;
                    // A result of 0 means that no entity was made, and then no layer may be put on
                    // the map.
                    const int grown = EntityDatabase::instance().createEntity(name, to, *manager, 0, map.regionIndex);
                    if (grown != 0)
                        map.pushLayer(makeTileEntry(*manager, grown), to);
                    // One attempt per source tile: the first suitable side ends the search, even
                    // if creating the entity failed.
                    break;
                }
            }
        }
    }
}

// Gives water for the first running effect whose ability id is named by the passive. Later matches
// add nothing in the same minute step.
void ProgressEffects::applyThirstOnEffect(int entity, Effects& effects)
{
    if (!manager->has<Consumer>(entity))
        return;
    const Passive passive = SkillDatabase::instance().findPassiveWithEffect(
        *manager, entity, PassivePropertyKind::ThirstOnEffect, Combat::kNoWeapon);
    std::map<std::string, int> water;
    for (const PassiveProperty& property : passive.properties) {
        // emplace keeps the first amount when an ability is named twice.
        if (property.kind == PassivePropertyKind::ThirstOnEffect)
            water.emplace(property.text, property.secondaryValue.asInt());
    }
    if (water.empty())
        return;
    const float now = WorldClock::instance().minute;
    for (const ActiveEffect& effect : effects.activeEffects) {
        const auto found = water.find(effect.ability.id);
        if (found == water.end() || !effectRunning(effect, now))
            continue;
        Consumer& consumer = manager->getComponent<Consumer>(entity);
        // The room counts a full measure for every two thirst stages plus what the current one
        // lacks. At stage 4 with 30 of 100 water it is 2 * 100 + 70 = 270.
        const float room = static_cast<float>(consumer.thirstStage / 2) * consumer.maxWater +
                           (consumer.maxWater - consumer.water);
        consumer.water += std::min(static_cast<float>(found->second), room);
        // Turns surplus water into lower stages. From stage 4 and 30 water, a gain of 150 makes
        // 180, which becomes stage 2 with 80 left.
        while (consumer.water > consumer.maxWater && consumer.thirstStage > 0) {
            consumer.thirstStage -= 2;
            consumer.water -= consumer.maxWater;
        }
        if (entity == playerEntityId)
            ItemHelper::refreshInventoryState(*manager, entity);
        return;
    }
}

// Counts control down and, once it is spent, either reports a summon to update or gives the
// creature its own mind back.
int ProgressEffects::expireControl(int entity)
{
    if (entity == 0 || !manager->has<Name>(entity) || !manager->has<Controlled>(entity))
        return 0;
    const float now = WorldClock::instance().minute;
    Controlled& control = manager->getComponent<Controlled>(entity);
    // Charges the exact time since the last update, but only after a full minute: 3 remaining,
    // last updated at 10, leaves 0.5 at 12.5. Without a controller nothing is counted down.
    if (now >= control.lastUpdate + 1.0f && control.controller != 0) {
        control.remaining -= now - control.lastUpdate;
        control.lastUpdate = now;
    }
    if (control.remaining > 0.0f)
        return 0;
    if (manager->has<Summon>(entity))
        return entity;
    // Kept because the hostility and the message below still need the controller, which is cleared
    // at the end.
    const int former = control.controller;
    if (manager->has<ArtificialIntelligence>(entity)) {
        ArtificialIntelligence& ai = manager->getComponent<ArtificialIntelligence>(entity);
        ai.visibleFriends.clear();
        ai.visibleEnemies.clear();
        const nlohmann::json& definition =
            EntityDatabase::instance().getDefinitionJson(manager->getComponent<Name>(entity).definitionId);
        const nlohmann::json* mind = definition.is_object() && definition.contains("artificial_intelligence")
                                         ? &definition["artificial_intelligence"]
                                         : nullptr;
        // Allies and enemies taken on under control are replaced by those of the definition. Both
        // lists stay empty when the definition has none.
        ai.allies.clear();
        ai.enemies.clear();
        if (mind != nullptr && mind->is_object()) {
            for (const char* key : {"allies", "enemies"}) {
                // The two keys differ in their first letter, which picks the list to fill.
                std::vector<std::string>& list = key[0] == 'a' ? ai.allies : ai.enemies;
                if (mind->contains(key) && (*mind)[key].is_array()) {
                    for (const nlohmann::json& tag : (*mind)[key])
                        if (tag.is_string())
                            list.push_back(tag.get<std::string>());
                }
            }
        }
        ai.hostile.clear();
        // A released creature turns on its former controller alone, unless it belongs to a party.
        // The check for a positive id also guards the cast to unsigned.
        if (!manager->has<Party>(entity) && former > 0)
            ai.hostile.insert(static_cast<std::uint32_t>(former));
        ai.target = 0;
    }
    if (former != 0 && manager->has<Name>(former))
        ItemHelper::postMessage(kControlEndedMessage, coloredName(*manager, entity), coloredName(*manager, former));
    manager->getComponent<Controlled>(entity).controller = 0;
    return 0;
}

// Lets each due hazard act on everything that lies or stands on its tile: ground is replaced, and
// entities with Health get a dose.
void ProgressEffects::runDamageAppliers()
{
    const float now = WorldClock::instance().minute;
    RegionMap& map = RegionMap::instance();
    const std::vector<int> appliers = manager->getStorage<DamageApplier>().direct;
    for (std::size_t n = appliers.size(); n > 0; --n) {
        const int hazard = appliers[n - 1];
        if (!manager->has<DamageApplier>(hazard) || !manager->has<Position2D>(hazard))
            continue;
        DamageApplier& applier = manager->getComponent<DamageApplier>(hazard);
        if (now < applier.lastApplication + applier.tick)
            continue;
        // With a tick of 1 and a last application at 10, minute 12 moves it to 11 and leaves one
        // more application for the next frame. Minute 20 is over the limit and moves it straight
        // to 20.
        applier.lastApplication =
            now > applier.lastApplication + kApplierCatchUpLimit ? now : applier.lastApplication + applier.tick;
        // Copied because placing ground or adding Effects below may move components, and the
        // reference would not survive that.
        const DamageApplier rule = applier;
        const Kelvane::GridPosition tile = manager->getComponent<Position2D>(hazard).grid();
        if (map.levelAt(tile.z) == nullptr || !map.isInBounds(tile))
            continue;
        // Copied: placing ground changes the tile under the walk.
        const LayerStack layers = map.tileAt(tile);
        for (const TileLayer& layer : layers) {
            // A layer without an entity has no Health to harm; it may turn into another ground
            // instead. The new ground takes over whether the old one was visible and remembered.
            if (layer.entityId == 0) {
                const std::string replacement =
                    EntityTemplates::instance().getReplacement(layer.name, rule.damageType == 9 ? 0 : rule.damageType);
                if (!replacement.empty())
                    placeGroundDefinition(*manager, replacement, tile, layer.visible, layer.remembered, map.regionIndex);
                continue;
            }
            // Whoever stays in the hazard keeps burning once the last dose ran out, as on stepping in.
            if (layer.entityId == hazard || !manager->has<Health>(layer.entityId))
                continue;
            Effects& effects = manager->getOrAddEffects(layer.entityId);
            // Doses are kept one per damage type. One already running, from whatever source, is
            // left as it is, so standing in the hazard does not renew it each tick.
            if (effects.damageOverTime.count(rule.damageType) == 0)
                effects.damageOverTime[rule.damageType] = hazardDamageOverTime(rule, hazard, now);
        }
    }
}
