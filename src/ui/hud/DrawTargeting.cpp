/*
 * Turns the pointer and a few keys into entries on an actor's action queue, and draws the markers
 * for what a click would do. In normal play, input() first settles cancellations, then keeps the
 * hover path up to date and turns a left click into actions; drawWorld() later draws that same
 * path. Ranged aiming works differently: its click is read while drawing, because the shot goes to
 * the tile where the drawn line stops. Player's state decides which mode runs, and AbilityUser's
 * selectedSlot says which ability is being aimed, so code that leaves a mode has to reset both
 * together.
 */
#include "ui/hud/DrawTargeting.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/AbilityUser.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Dialogue.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Weapon.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityRange.h"
#include "systems/actions/ActionSelector.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/ItemHelper.h"
#include "core/drawing/HighlightMarker.h"

namespace {
// The two buttons are asked of the input manager directly, while the two GameplayKey values below
// go through KeyBindings.
constexpr std::uint32_t kTargetingLeftButton = 1;
constexpr std::uint32_t kTargetingRightButton = 3;
constexpr GameplayKey kTargetingCancelKey = 23;
constexpr GameplayKey kTargetingRotateKey = 69;
constexpr int kTargetingPathLimit = 10000;
constexpr int kTargetingCooldownMessage = 273;
constexpr int kTargetingRequirementsMessage = 187;
constexpr int kTargetingNeedsAllMessage = 799;
constexpr int kTargetingNeedsOneOfMessage = 800;
constexpr int kTargetingOrderKind = 9;
constexpr int kTargetingConversationTrigger = 10;

bool targetingStateIn(int state, std::initializer_list<int> states)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

// States in which other systems own the pointer.
bool targetingInputBlocked(int state)
{
    return targetingStateIn(state, {2, 6, 7, 10, 17, 18, 31, 32, 33, 35, 36, 37});
}

// Same list as above without 2. In that state input() stops early, yet drawWorld() must still run
// because it leads to aimAbility().
bool targetingDrawBlocked(int state) { return targetingStateIn(state, {6, 7, 10, 17, 18, 31, 32, 33, 35, 36, 37}); }

// Reduces an offset to one step per axis, so a distant tile becomes a direction: (5, -3, 0) gives
// (1, -1, 0), and equal positions give (0, 0, 0).
Kelvane::GridPosition targetingSign(const Kelvane::GridPosition& v)
{
    auto sign = [](int value) { return (value > 0) - (value < 0); };
    return {sign(v.x), sign(v.y), sign(v.z)};
}

bool targetingFrontIsThrow(const Actor& actor)
{
    return !actor.actionQueue.empty() && actor.actionQueue.front().type == ActionType::Throwing;
}

// Shooting and ranged production happen from where the actor stands.
bool targetingFromAfar(const Action& action)
{
    if (action.type == ActionType::Shooting)
        return true;
    if (action.type != ActionType::Production)
        return false;
    // An action without a production id of its own is looked up under its name.
    const std::string& id = action.productionAction.empty() ? action.name : action.productionAction;
    return CharacterDatabase::instance().getProductionAction(id).ranged;
}
} // namespace

// The reference lets the caller fill in the path after the entry is queued. Adding further entries
// at either end of the deque keeps it valid; removing this entry or clearing the queue does not.
Action& pushMoveAction(std::deque<Action>& queue, int actionType, int targetEntity,
                       const Kelvane::GridPosition& position)
{
    queue.emplace_back(actionType, "Move", targetEntity, position, 0.0f);
    return queue.back();
}

DrawTargeting::DrawTargeting(Manager& manager) : BaseAttack(manager)
{
    // A replacement must return the goal first, as this search does: handleClickToMove() compares
    // the front of the result with the hovered tile and throws the path away when they differ.
    findPath = [](Manager& m, const Kelvane::GridPosition& from, const Kelvane::GridPosition& to) {
        return RegionMap::instance().findPath(m, from, to, kTargetingPathLimit, false, true, octileDistance, true);
    };
}

bool DrawTargeting::leftClick() const
{
    return manager->inputManager && manager->inputManager->isKeyPressed(kTargetingLeftButton);
}

bool DrawTargeting::rightClick() const
{
    return manager->inputManager && manager->inputManager->isKeyPressed(kTargetingRightButton);
}

void DrawTargeting::consume(std::uint32_t key)
{
    if (manager->inputManager)
        manager->inputManager->consumeKey(key);
}

// An orderedEntity of 0 means nobody is under orders, and the player acts. The Player component is
// read unchecked, so callers test for it first.
int DrawTargeting::actingEntity() const
{
    const int player = playerEntityId;
    const int ordered = manager->getComponent<Player>(player).orderedEntity;
    return ordered != 0 ? ordered : player;
}

// Leaves usedSlot as it is; a caller that wants that cleared too does so itself.
void DrawTargeting::dropSelection(AbilityUser& user)
{
    user.selectedSlot = -1;
    user.weapon = 0;
    manager->getComponent<Player>(playerEntityId).state = PlayerState::Normal;
}

int DrawTargeting::update(float elapsedMs)
{
    const int player = playerEntityId;
    if (!manager->has<Player>(player))
        return 1;
    const Player& state = manager->getComponent<Player>(player);
    // While menuTarget is set the marker stays on that tile instead of following the mouse.
    const Kelvane::GridPosition followed =
        state.menuTarget != Kelvane::noPosition ? state.menuTarget : RegionMap::instance().mouseTile;
    HighlightMarker::instance().update(*manager, elapsedMs, followed);
    return 1;
}

void DrawTargeting::input()
{
    const int player = playerEntityId;
    if (!manager->has<Player>(player))
        return;
    // Has to come before the blocked-state test: state 2 is both blocked and cancellable, so with
    // the order reversed a right click could no longer call that aiming off.
    cancelByState();
    Player& state = manager->getComponent<Player>(player);
    if (targetingInputBlocked(state.state) || !manager->has<Actor>(player) ||
        state.menuTarget != Kelvane::noPosition)
        return;
    Actor& actor = manager->getComponent<Actor>(player);
    if (targetingFrontIsThrow(actor))
        return;
    if (!actor.actionQueue.empty() && manager->inputManager) {
        bool cancelled = KeyBindings::instance().isPressed(kTargetingCancelKey, *manager->inputManager);
        if (rightClick()) {
            // Using the click up here keeps endInteraction(), called just below, from taking it as
            // well: one right click empties the queue, and it takes another to drop the
            // highlighted entity.
            consume(kTargetingRightButton);
            cancelled = true;
        }
        if (cancelled)
            actor.actionQueue.clear();
    }
    endInteraction();
    handleClickToMove();
}

void DrawTargeting::cancelByState()
{
    const int player = playerEntityId;
    Player& state = manager->getComponent<Player>(player);
    const bool aiming = targetingStateIn(state.state, {1, 2, 12, 19, 20, 21, 23});
    const bool clicked = aiming && rightClick();
    // The cancel key calls aiming off as the right button does, before the exit menu takes it.
    const bool cancelKey = aiming && !clicked && manager->inputManager &&
                           KeyBindings::instance().isPressed(kTargetingCancelKey, *manager->inputManager);
    if (clicked || cancelKey) {
        state.state = PlayerState::Normal;
        if (manager->has<AbilityUser>(player)) {
            AbilityUser& user = manager->getComponent<AbilityUser>(player);
            user.selectedSlot = -1;
            user.usedSlot = -1;
            user.weapon = 0;
        }
        if (clicked)
            consume(kTargetingRightButton);
    } else if (state.state == PlayerState::Normal && manager->has<AbilityUser>(player) &&
               manager->getComponent<AbilityUser>(player).selectedSlot >= 0) {
        // A choice left behind when another screen took the state over would turn the next press of
        // its key into a deselection that nothing shows.
        manager->getComponent<AbilityUser>(player).selectedSlot = -1;
    } else if (state.state == 22 && rightClick()) {
        state.state = PlayerState::Normal;
        if (manager->has<Actor>(player))
            manager->getComponent<Actor>(player).actionQueue.clear();
        consume(kTargetingRightButton);
    }
    if (manager->has<Actor>(player)) {
        Actor& actor = manager->getComponent<Actor>(player);
        // input() returns while a throw heads the queue, so this is where a right click can call
        // it off. Just the throw is removed; since the click is used up, the actions queued behind
        // it survive the queue clearing in input().
        if (targetingFrontIsThrow(actor) && rightClick()) {
            actor.actionQueue.pop_front();
            consume(kTargetingRightButton);
        }
    }
}

void DrawTargeting::endInteraction()
{
    Player& state = manager->getComponent<Player>(playerEntityId);
    if (state.highlightedEntity == 0 || !manager->inputManager)
        return;
    bool ended = KeyBindings::instance().isPressed(kTargetingCancelKey, *manager->inputManager);
    if (rightClick()) {
        consume(kTargetingRightButton);
        ended = true;
    }
    if (!ended)
        return;
    // The entity may have lost its Glyph since it was highlighted, so the mark is taken off just
    // when there is one, while the reference to the entity is dropped either way.
    if (manager->has<Glyph>(state.highlightedEntity))
        manager->getComponent<Glyph>(state.highlightedEntity).highlight = 0;
    state.highlightedEntity = 0;
}

void DrawTargeting::handleClickToMove()
{
    const int player = playerEntityId;
    Player& state = manager->getComponent<Player>(player);
    const int acting = actingEntity();
    const Kelvane::GridPosition hovered = RegionMap::instance().mouseTile;
    const bool canWalk = manager->has<Position2D>(acting) && manager->has<Moveable>(acting);
    // A refresh asked for while nobody can walk or nothing is hovered would search from or to nowhere.
    if (state.pathDirty && (!canWalk || hovered == Kelvane::noPosition))
        state.pathDirty = false;
    if (hovered != Kelvane::noPosition && canWalk) {
        // A position held by Moveable takes precedence over the one in Position2D as the start of
        // the path; noPosition there means Position2D decides.
        const Kelvane::GridPosition step = manager->getComponent<Moveable>(acting).grid();
        const Kelvane::GridPosition start =
            step != Kelvane::noPosition ? step : manager->getComponent<Position2D>(acting).grid();
        // The search may be costly, so the path is kept until the acting entity, the hovered tile
        // or the start changes, or pathDirty asks for a new one.
        if (acting != lastActingEntity || hovered != lastHoveredTile || start != lastPathStart || state.pathDirty) {
            state.pathDirty = false;
            const bool sameLevel = start.z == hovered.z;
            // The longer of the two axis distances, so diagonal neighbours count as 1. From (3,
            // 3), tile (4, 4) gives 1 and needs no search, while (6, 4) gives 3 and does.
            const int reach = std::max(std::abs(start.x - hovered.x), std::abs(start.y - hovered.y));
            path.clear();
            if (sameLevel && reach > 1)
                path = findPath(*manager, start, hovered);
            if (sameLevel) {
                // Covers the near tiles that were not searched for and also a search that found
                // nothing. Either way the path is the hovered tile alone, which a click treats as
                // a tile to turn toward rather than walk to.
                if (path.empty())
                    path.push_back(hovered);
                if (path.front() != hovered)
                    path.clear();
            } else if (path.empty()) {
                // A tile on another level is projected onto the walker's own level, and the path
                // is that one position, without a search.
                path.push_back({hovered.x, hovered.y, start.z});
            }
            lastHoveredTile = hovered;
            lastActingEntity = acting;
            lastPathStart = start;
        }
    } else {
        // Forgetting the remembered values makes the path be built again when the pointer returns,
        // even to the tile it left.
        lastHoveredTile = Kelvane::noPosition;
        lastActingEntity = 0;
        lastPathStart = Kelvane::noPosition;
        path.clear();
    }

    const bool rotating =
        manager->inputManager && KeyBindings::instance().isHeld(kTargetingRotateKey, *manager->inputManager);
    if (!rotating && !path.empty() && leftClick() && canWalk) {
        // Chosen for the goal at the front of the path, and held as a copy, so clearing the queue
        // below does not affect it.
        const Action chosen = ActionSelector::defaultAction(acting, *manager, path.front(), true);
        if (chosen.type != ActionType::None && manager->has<Actor>(acting)) {
            std::deque<Action>& queue = manager->getComponent<Actor>(acting).actionQueue;
            queue.clear();
            if (manager->has<Sight>(acting))
                manager->getComponent<Sight>(acting).turnDirection = 0;
            const int moveTarget = acting == player ? 0 : chosen.target;
            if (path.size() > 1) {
                if (!targetingFromAfar(chosen)) {
                    // The goal is dropped so that the walk ends beside it; sleeping keeps it,
                    // since the actor has to get onto the tile. From (0, 0) to (3, 0) the path is
                    // (3, 0), (2, 0), (1, 0), and the walk becomes (2, 0), (1, 0). The path has at
                    // least two tiles here, so something is left after the erase.
                    Kelvane::PositionList walk = path;
                    if (!ActionType::isSleep(chosen.type))
                        walk.erase(walk.begin());
                    pushMoveAction(queue, ActionType::Moving, moveTarget, walk.front()).path = walk;
                }
            } else {
                if (ActionType::isSleep(chosen.type) || chosen.type == ActionType::MeleeAttacking)
                    pushMoveAction(queue, ActionType::Moving, moveTarget, path.front()).path = path;
                const Kelvane::GridPosition at = manager->getComponent<Position2D>(acting).grid();
                // The turn is aimed at the adjoining tile in the goal's direction, and is queued
                // after a possible move and before the chosen action, so the actor faces the goal
                // when it acts.
                queue.emplace_back(ActionType::Rotating, "Rotate", 0, at + targetingSign(path.front() - at), 0.0f);
            }
            queue.push_back(chosen);
            if (acting != player) {
                // An order is spent once given: from here on actingEntity() answers the player
                // again. The local acting still names the creature for the rest of this click.
                state.orderedEntity = 0;
                const float minute = WorldClock::instance().minute;
                // Experience comes at most once per clock minute. After an award at 10.0, an order
                // at 10.5 earns nothing and does not restart the wait, so one at 11.2 is rewarded.
                if (minute > state.lastOrderTime + 1.0f) {
                    state.lastOrderTime = minute;
                    SkillDatabase::instance().awardExperience(*manager, player, ExpSourceKind::Order,
                                                              kTargetingOrderKind, "", "", 1);
                }
            }
            ActionSelector::logQueue(acting, path.front(), *manager);
            if (manager->has<Dialogue>(acting))
                manager->getComponent<Dialogue>(acting).pending.push_back({kTargetingConversationTrigger, chosen.target, ""});
            // The other party's queue is emptied so that it does not carry on with its earlier
            // plans while the actor comes to deal with it.
            if ((chosen.type == ActionType::Production || chosen.type == ActionType::Conversing ||
                 chosen.type == ActionType::Trade) &&
                manager->has<Actor>(chosen.target))
                manager->getComponent<Actor>(chosen.target).actionQueue.clear();
        }
        // The click is used up even when no action was found for the tile.
        consume(kTargetingLeftButton);
    }

    if (rotating && leftClick() && manager->has<Position2D>(acting)) {
        const Kelvane::GridPosition at = manager->getComponent<Position2D>(acting).grid();
        const Kelvane::GridPosition d = targetingSign(hovered - at);
        if (state.highlightedEntity != 0) {
            if (manager->has<Glyph>(state.highlightedEntity))
                manager->getComponent<Glyph>(state.highlightedEntity).highlight = 0;
            state.highlightedEntity = 0;
        }
        // Without this test, repeated clicks in the direction already being turned to would pile
        // up identical turns. A new turn goes to the front of the queue, ahead of what is waiting,
        // and leaves the rest in place.
        const bool alreadyTurning =
            manager->has<Sight>(acting) && manager->getComponent<Sight>(acting).desiredFacing == glm::ivec2(d.x, d.y);
        if (!alreadyTurning && manager->has<Actor>(acting))
            manager->getComponent<Actor>(acting).actionQueue.emplace_front(ActionType::Rotating, "Rotate", 0, at + d,
                                                                           0.0f);
        consume(kTargetingLeftButton);
    }
}

void DrawTargeting::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    const int player = playerEntityId;
    if (!manager->has<Player>(player))
        return;
    Player& state = manager->getComponent<Player>(player);
    if (targetingDrawBlocked(state.state))
        return;
    if (manager->has<Actor>(player) && targetingFrontIsThrow(manager->getComponent<Actor>(player)))
        return;
    HighlightMarker& marker = HighlightMarker::instance();
    if (state.menuTarget != Kelvane::noPosition) {
        // Runs on the change to emphasis and not on each frame, so the marker is free to brighten
        // afterwards. The cap lowers an alpha of 0.8 to 0.2 but leaves 0.1 alone.
        if (!marker.emphasised) {
            marker.emphasised = true;
            marker.alpha = std::min(marker.alpha, 0.2f);
        }
        const bool any = !ActionSelector::actionsAt(actingEntity(), *manager, state.menuTarget).empty();
        marker.drawAtTile(*manager, renderer, camera.view, state.menuTarget, any);
        return;
    }
    if (state.state == 1) {
        aimRangedAttack(renderer, camera);
    } else if (state.state == PlayerState::Normal && !GlobalSettings::instance().videoMode) {
        if (!path.empty())
            marker.drawArea(*manager, renderer, camera, path);
    } else if (manager->has<AbilityUser>(player) && manager->getComponent<AbilityUser>(player).selectedSlot >= 0) {
        aimAbility(renderer, camera);
    }
}

void DrawTargeting::aimRangedAttack(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    const int player = playerEntityId;
    if (!manager->has<Position2D>(player))
        return;
    // The longer reach of the two hands counts, and never less than 1: ranges 4 and 6 give 6, and
    // empty hands give 1.
    int range = 1;
    if (manager->has<Equipment>(player)) {
        const Equipment& equipment = manager->getComponent<Equipment>(player);
        const int right = static_cast<int>(equipment.slot(EquipmentSlot::RightHand));
        const int left = static_cast<int>(equipment.slot(EquipmentSlot::LeftHand));
        if (manager->has<Weapon>(right))
            range = std::max(1, manager->getComponent<Weapon>(right).range);
        if (manager->has<Weapon>(left) && manager->getComponent<Weapon>(left).range > range)
            range = manager->getComponent<Weapon>(left).range;
    }
    const Kelvane::PositionList line =
        Kelvane::linePositions(manager->getComponent<Position2D>(player).grid(), RegionMap::instance().mouseTile, range);
    if (line.empty())
        return;
    bool pierces = false;
    if (manager->has<AbilityUser>(player)) {
        const AbilityUser& user = manager->getComponent<AbilityUser>(player);
        if (user.selectedSlot >= 0)
            pierces = abilityPierces(user.abilityInSlot(user.selectedSlot));
    }
    // The shot goes to the tile where the drawn path ends, which may be nearer than the mouse; a
    // piercing ability is passed on so that the path can take it into account.
    const Kelvane::GridPosition stop =
        HighlightMarker::instance().drawPath(*manager, renderer, camera.view, line, pierces);
    if (!leftClick() || !manager->has<Actor>(player))
        return;
    Action shot(ActionType::Shooting, "Ranged", 0, stop, 0.0f);
    // Without a Health component on the topmost entity the target stays 0, and the shot is aimed
    // at the position alone.
    const int top = RegionMap::instance().topLayerAt(stop).entityId;
    if (manager->has<Health>(top))
        shot.target = top;
    manager->getComponent<Actor>(player).actionQueue.push_back(shot);
    manager->getComponent<Player>(player).state = PlayerState::Normal;
}

void DrawTargeting::aimAbility(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    const int player = playerEntityId;
    AbilityUser& user = manager->getComponent<AbilityUser>(player);
    // A slot holds an index into abilities, not the ability itself. A slot number outside the bar
    // gives -1, and the next test also catches an index beyond the end of the list.
    const int value = user.selectedSlot >= 0 && user.selectedSlot < static_cast<int>(kActionBarSlotCount)
                          ? user.slots[static_cast<std::size_t>(user.selectedSlot)]
                          : -1;
    if (value < 0 || value >= static_cast<int>(user.abilities.size())) {
        dropSelection(user);
        user.usedSlot = -1;
        return;
    }
    const Ability& ability = user.abilities[static_cast<std::size_t>(value)];
    // Amplifiers add their own cooldown, which may be negative; the sum is held at 0, and a
    // cooldown of 0 skips the waiting test altogether.
    float cooldown = ability.cooldown;
    for (const std::string& id : ability.amplifiers) {
        if (!id.empty())
            cooldown += SkillDatabase::instance().getAmplifier(id).cooldown;
    }
    cooldown = std::max(0.0f, cooldown);
    // getCooldown() is taken as a moment on the world clock, with 0.05 minutes of leeway. With 100
    // and a cooldown of 3 the ability is due at 103: at minute 102.9 it is refused, at 102.96 it
    // goes through.
    if (cooldown > 0.0f && user.getCooldown(ability) + cooldown > WorldClock::instance().minute + 0.05f) {
        ItemHelper::postMessage(kTargetingCooldownMessage, ability.name);
        dropSelection(user);
        user.usedSlot = -1;
        return;
    }
    if (manager->getComponent<Player>(player).state == 2 && !checkAbilityRequirements(&ability)) {
        // The ability reference stays good for the message, because dropping the selection does
        // not touch the abilities list.
        dropSelection(user);
        postUnmetRequirements(ability);
        return;
    }
    manager->pickAbilityWeapon(player, user);
    dispatchPreview(renderer, camera, user, ability);
}

// A null ability counts as not usable.
bool DrawTargeting::checkAbilityRequirements(const Ability* ability)
{
    if (!ability)
        return false;
    const UnmetRequirements unmet = unmetAbilityRequirements(*ability);
    return unmet.always.empty() && unmet.oneOf.empty();
}

namespace {

// The requirement texts as they read inside a sentence: "an axe, a shield".
std::string requirementList(const std::vector<int>& kinds)
{
    std::string list;
    for (const int kind : kinds) {
        std::string text = MessageDatabase::instance().getAbilityRequirement(kind);
        // A kind without a text is left out, so no stray comma appears. If that empties the whole
        // list, postUnmetRequirements() falls back to its general message.
        if (text.empty())
            continue;
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char can hold for non-ASCII bytes.
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        list += (list.empty() ? "" : ", ") + text;
    }
    return list;
}

} // namespace

// The refusal names what the ability wants in hand, so the player knows what to take up.
void DrawTargeting::postUnmetRequirements(const Ability& ability)
{
    const UnmetRequirements unmet = unmetAbilityRequirements(ability);
    const std::string always = requirementList(unmet.always);
    const std::string oneOf = requirementList(unmet.oneOf);
    // When both lists have failures, just the "always" kinds are named; the "one of" list is
    // reported once those are met.
    if (!always.empty())
        ItemHelper::postMessage(kTargetingNeedsAllMessage, ability.name, always);
    else if (!oneOf.empty())
        ItemHelper::postMessage(kTargetingNeedsOneOfMessage, ability.name, oneOf);
    else
        ItemHelper::postMessage(kTargetingRequirementsMessage);
}

DrawTargeting::UnmetRequirements DrawTargeting::unmetAbilityRequirements(const Ability& ability)
{
    UnmetRequirements unmet;
    if (ability.requireAlways.empty() && ability.requireOneOf.empty())
        return unmet;
    const int player = playerEntityId;
    std::vector<int> held;
    bool ranged = false;
    bool shield = false;
    if (manager->has<Equipment>(player)) {
        const Equipment& equipment = manager->getComponent<Equipment>(player);
        for (int slot : {8, 7, 17, 16}) {
            const int item = static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
            // An item counts as held just when it has both a Name and a Weapon, so anything else
            // in these slots leaves the held list as it was.
            if (item == 0 || !manager->has<Name>(item) || !manager->has<Weapon>(item))
                continue;
            const Weapon& weapon = manager->getComponent<Weapon>(item);
            held.push_back(weapon.weaponType);
            // The reach matters as well as the type: a type 5 weapon with range 1 satisfies kind
            // 11 below but not kind 6.
            if ((weapon.weaponType == 5 || weapon.weaponType == 7) && weapon.range >= 2)
                ranged = true;
        }
        for (int slot : {8, 7}) {
            const int item = static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
            if (manager->has<Item>(item) && manager->getComponent<Item>(item).itemType == 14)
                shield = true;
        }
    }
    auto holds = [&](int type) { return std::find(held.begin(), held.end(), type) != held.end(); };
    // Kind -> weapon type that satisfies it; kinds 6, 7 and 8 have rules of their own.
    static const std::map<int, int> kindWeapon{{1, 0}, {2, 1},  {3, 2},  {4, 3},   {5, 4},
                                               {9, 8}, {10, 10}, {11, 5}, {12, 7}, {13, 11}};
    // Unknown kinds count as met.
    auto met = [&](int kind) -> std::optional<bool> {
        if (kind == 6)
            return ranged;
        if (kind == 7)
            return shield;
        // Met by weapon type 6 or by no weapon at all; an item without a Weapon component does not
        // stand in the way.
        if (kind == 8)
            return holds(6) || held.empty();
        const auto found = kindWeapon.find(kind);
        if (found == kindWeapon.end())
            return std::nullopt;
        return holds(found->second);
    };
    // With kinds 3 and 7 required, a type 2 weapon and no shield, kind 3 is met and the result
    // lists 7.
    for (int kind : ability.requireAlways) {
        if (!met(kind).value_or(true))
            unmet.always.push_back(kind);
    }
    // One met kind is enough, and an unknown kind is one: for a list of 2 and 99 without a type 1
    // weapon, 99 has no entry in the table, counts as met and satisfies the whole list. Otherwise
    // the full list is returned, as any of its kinds would do.
    if (!ability.requireOneOf.empty() &&
        std::none_of(ability.requireOneOf.begin(), ability.requireOneOf.end(),
                     [&](int kind) { return met(kind).value_or(true); }))
        unmet.oneOf = ability.requireOneOf;
    return unmet;
}
