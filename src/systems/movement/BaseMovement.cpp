#include "systems/movement/BaseMovement.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Background.h"
#include "components/Bounty.h"
#include "components/Controlled.h"
#include "components/Dialogue.h"
#include "components/Effects.h"
#include "components/Fighter.h"
#include "components/Item.h"
#include "components/Member.h"
#include "components/MoveAnimation.h"
#include "components/Name.h"
#include "components/OnEnter.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Seen.h"
#include "components/Temporary.h"
#include "core/WorldClock.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/movement/MovementRules.h"

namespace {

constexpr int kNoiseRange = 15;
constexpr std::size_t kHeardSoundsKept = 4;
constexpr int kAlarmOutcome = 18;
constexpr int kWokenMessage = 151;
// Area abilities reach the tiles around the trigger.
constexpr int kAreaTarget = 8;
constexpr int kAreaTargetAround = 9;

// Sleeping, creating and production: long work a noise can break off.
bool isWakeableAction(int type)
{
    return ActionType::isSleep(type) || type == ActionType::Creating || type == ActionType::Production;
}

// Hearers that belong to a family only hear a player who wronged that family.
bool familyListens(Manager& manager, int hearer, int player)
{
    if (!manager.has<Member>(hearer) || manager.getComponent<Member>(hearer).family == 0)
        return true;
    if (!manager.has<Bounty>(player))
        return false;
    const int family = manager.getComponent<Member>(hearer).family;
    const auto& entries = manager.getComponent<Bounty>(player).entries;
    return std::any_of(entries.begin(), entries.end(),
                       [family](const BountyEntry& entry) { return entry.victimFamily == family; });
}

int stepDistance(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    return MovementRules::reach(a, b);
}

} // namespace

bool BaseMovement::startMoveAnimation(int entity, const Kelvane::GridPosition& target, TileLayer* startLayer,
                                      int kind, float stepTime)
{
    if (startLayer == nullptr || !startLayer->visible)
        return false;
    if (startLayer->entityId != MovementRules::player() && manager->has<Effects>(startLayer->entityId) &&
        manager->getComponent<Effects>(startLayer->entityId)
            .hasEffectKind(EffectKind::Hide, WorldClock::instance().minute))
        return false;
    const Kelvane::GridPosition start = manager->has<Position2D>(entity)
                                            ? manager->getComponent<Position2D>(entity).grid()
                                            : target;
    if (!manager->has<MoveAnimation>(entity)) {
        MoveAnimation animation;
        animation.kind = kind;
        animation.end = target;
        animation.start = start;
        animation.duration = stepTime * 200.0f;
        manager->addComponent(entity, animation);
    } else {
        // A step while the last one still glides keeps its kind and progress.
        MoveAnimation& animation = manager->getComponent<MoveAnimation>(entity);
        animation.end = target;
        animation.start = start;
        animation.duration = stepTime * 200.0f;
    }
    startLayer->remembered = false;
    startLayer->animated = true;
    if (startLayer->entityId != 0 && manager->has<Seen>(startLayer->entityId))
        manager->removeComponent(startLayer->entityId, Kelvane::componentTypeId<Seen>);
    return true;
}

void BaseMovement::makeStepNoise(const Kelvane::GridPosition& target, int mover)
{
    const EntityDatabase& database = EntityDatabase::instance();
    int soundType = 0;
    int intensity = 0;
    bool layerVisible = false;
    for (const TileLayer& layer : RegionMap::instance().tileAt(target)) {
        const Background& background = database.getBackground(layer, *manager);
        if (background.color.a != 0 && background.noise != 0) {
            soundType = background.noise;
            intensity = background.noiseIntensity;
            layerVisible = layer.visible;
        }
    }
    if (soundType == 0)
        return;
    const int player = MovementRules::player();
    if (mover == player)
        playerStepHeard(target, player, soundType, intensity);
    else if (player != 0 && manager->has<Player>(player) && manager->has<Position2D>(player))
        stepHeardByPlayer(target, mover, player, soundType, intensity, layerVisible);
}

void BaseMovement::playerStepHeard(const Kelvane::GridPosition& target, int player, int soundType, int intensity)
{
    MovementRules::playSound(soundType);
    const bool noticingOff = RegionMap::instance().noticingOff;
    const float now = WorldClock::instance().minute;
    for (int hearer : manager->view<ArtificialIntelligence, Actor, Position2D>()) {
        if ((manager->has<Controlled>(hearer) && manager->getComponent<Controlled>(hearer).controller == player) ||
            manager->has<Party>(hearer))
            continue;
        const Kelvane::GridPosition at = manager->getComponent<Position2D>(hearer).grid();
        const int d = stepDistance(target, at);
        if (d > kNoiseRange || at.z != target.z || !familyListens(*manager, hearer, player))
            continue;
        Actor& actor = manager->getComponent<Actor>(hearer);
        int hearing = getHearing(*manager, hearer) + Kelvane::randomInt(1, 10) + intensity;
        if (!actor.actionQueue.empty() && ActionType::isSleep(actor.actionQueue.front().type))
            hearing /= 2;
        if (noticingOff)
            hearing = 0;
        if (hearing < d + getSneaking(*manager, player) + Kelvane::randomInt(1, 10))
            continue;

        auto& noticed = manager->getComponent<ArtificialIntelligence>(hearer).awareness;
        const auto key = static_cast<std::uint32_t>(player);
        const auto known = noticed.find(key);
        const bool speaks = known == noticed.end() || now > known->second + 10.0f;
        noticed[key] = now;
        if (speaks && manager->has<Dialogue>(hearer))
            manager->getComponent<Dialogue>(hearer).pending.push_back({1, player, {}});
        if (!actor.actionQueue.empty()) {
            const int last = actor.actionQueue.back().type;
            if (last != ActionType::Fleeing && last != ActionType::MeleeAttacking && last != ActionType::Shooting &&
                last != ActionType::UseAbility)
                actor.actionQueue.clear();
        }
        if (selectEntityLog(*manager, hearer))
            Kelvane::getLogger("")->info("BaseMovement: Entity alerted by the player movement. Clearing actions.");
    }
}

void BaseMovement::stepHeardByPlayer(const Kelvane::GridPosition& target, int mover, int player, int soundType,
                                     int intensity, bool layerVisible)
{
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(player).grid();
    if (at.z != target.z || manager->has<Party>(mover) ||
        (manager->has<Controlled>(mover) && manager->getComponent<Controlled>(mover).controller == player))
        return;
    const int d = stepDistance(target, at);
    if (d > kNoiseRange)
        return;
    const int heard = RegionMap::instance().noticingOff
                          ? 0
                          : getWillpower(*manager, player) + intensity + Kelvane::randomInt(1, 10);
    if (heard < d + getDexterity(*manager, mover) + Kelvane::randomInt(1, 10))
        return;
    Player& state = manager->getComponent<Player>(player);
    if (state.queuedSounds.size() < kHeardSoundsKept)
        state.queuedSounds.push_back(soundType);
    if (!layerVisible)
        state.heardPositions.push_back(target);

    // A mover without a mind holds no grudge, so it never wakes the player.
    if (!manager->has<Actor>(player) || !manager->has<ArtificialIntelligence>(mover) || !manager->has<Fighter>(mover))
        return;
    if (manager->getComponent<ArtificialIntelligence>(mover).hostile.count(static_cast<std::uint32_t>(player)) == 0)
        return;
    Actor& actor = manager->getComponent<Actor>(player);
    if (actor.actionQueue.empty() || !isWakeableAction(actor.actionQueue.front().type))
        return;
    if (selectEntityLog(*manager, player))
        Kelvane::getLogger("")->info("BaseMovement: Heard something, woke up.");
    actor.actionQueue.pop_front();
    MessageLog::instance().add(MessageDatabase::instance().getMessage(kWokenMessage));
}

void BaseMovement::alarmOwners(const Kelvane::GridPosition& target, int mover)
{
    const int player = MovementRules::player();
    std::vector<int> owners;
    for (const TileLayer& layer : RegionMap::instance().tileAt(target)) {
        if (layer.entityId != 0 && manager->has<Ownership>(layer.entityId) &&
            manager->getComponent<Ownership>(layer.entityId).alarm)
            owners.push_back(manager->getComponent<Ownership>(layer.entityId).owner);
    }
    for (int owner : owners) {
        // Nobody is alarmed by walking over their own things; an owner who is gone or cannot act hears nothing.
        if (owner == mover || !manager->has<Actor>(owner))
            continue;
        if (owner == player) {
            Kelvane::TextLabel line = MessageDatabase::instance().getAbilityEffectOutcome(kAlarmOutcome, false);
            const std::string name = manager->has<Name>(mover) ? manager->getComponent<Name>(mover).getFullName() : "";
            line.text = Kelvane::safeFormat(line.text, name);
            MessageLog::instance().add(line);
            if (selectEntityLog(*manager, player))
                Kelvane::getLogger("")->info("Alarmed entity, clearing actions.");
            manager->getComponent<Actor>(player).actionQueue.clear();
        } else {
            manager->getComponent<Actor>(owner).actionQueue.emplace_front(ActionType::Moving, "Move", 0, target);
        }
    }
}

Kelvane::GridPosition BaseMovement::triggerOnEnter(int mover, const Kelvane::GridPosition& target)
{
    RegionMap& map = RegionMap::instance();
    const LayerStack& stack = map.tileAt(target);
    // A floor laid over a trigger covers it.
    for (auto layer = stack.rbegin(); layer != stack.rend(); ++layer) {
        const int entity = layer->entityId;
        if (entity == 0)
            continue;
        if (manager->has<OnEnter>(entity))
            break;
        if (manager->has<Background>(entity) && !manager->has<Item>(entity))
            return Kelvane::noPosition;
    }
    const int player = MovementRules::player();
    std::vector<int> triggers;
    for (const TileLayer& layer : stack) {
        if (layer.entityId != 0 && manager->has<OnEnter>(layer.entityId))
            triggers.push_back(layer.entityId);
    }
    Kelvane::GridPosition destination = Kelvane::noPosition;
    std::vector<int> spent;
    for (int trigger : triggers) {
        const OnEnter onEnter = manager->getComponent<OnEnter>(trigger);
        if (mover == player || !onEnter.onlyPlayerTriggers) {
            for (const std::string& id : onEnter.abilities) {
                if (onEnter.triggerChance < Kelvane::randomDouble())
                    continue;
                const Ability ability = AbilityDatabase::instance().getAbility(id);
                std::vector<Kelvane::GridPosition> tiles =
                    ability.target == kAreaTarget || ability.target == kAreaTargetAround
                        ? computeAbilityArea(*manager, ability, target, target)
                        : std::vector<Kelvane::GridPosition>{target};
                if (mover == player || map.isOpenToBelow(target))
                    manager->animationQueue.push_back(makeAbilityAnimation(ability.animation, target, tiles));
                std::deque<int> noRevenge;
                AbilityProcessor::applyEffects(*manager, trigger, ability, mover, tiles, noRevenge, {});
            }
        }
        if (onEnter.teleportTarget != Kelvane::noPosition) {
            if (onEnter.teleportWarning && mover == player) {
                Player& state = manager->getComponent<Player>(player);
                state.state = PlayerState::ConfirmOnEnter;
                state.interactionTarget = trigger;
            } else {
                destination = onEnter.teleportTarget;
            }
        }
        if (manager->has<Temporary>(trigger))
            spent.push_back(trigger);
    }
    for (int trigger : spent) {
        manager->destroyEntity(trigger);
        map.removeEntityAt(trigger, target);
    }
    return destination;
}
