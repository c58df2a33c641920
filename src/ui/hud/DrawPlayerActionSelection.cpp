/*
 * Runs the ring of action icons around a tile and turns a clicked icon into queued actions.
 * input() opens or closes the ring with the right button, update() moves a single timer up or
 * down, and drawWorld() fetches the tile's actions and lays the icons out from that timer. Clicks
 * are handled while drawing: drawRingIcon() finds the icon under the pointer, stores the hint for
 * drawUI() and calls order(), so drawWorld() has to come before drawUI() in a frame. With no ring
 * open or closing, the hovered tile can show its default action's icon instead.
 */
#include "ui/hud/DrawPlayerActionSelection.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <glm/gtc/constants.hpp>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Dialogue.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "systems/actions/ActionSelector.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/tooltips/HintTooltip.h"

namespace {

constexpr std::uint32_t kRingLeftButton = 1;
constexpr std::uint32_t kRingRightButton = 3;
constexpr int kRingPathLimit = 10000;
constexpr int kRingIconSheet = 3;
constexpr int kRingFrameSheet = 58;
constexpr int kRingIconMask = 66;
constexpr float kRingIconDepth = 190.1f;
constexpr float kRingFrameDepth = 190.3f;
// Timer units for each icon, not real time, since the two speeds below multiply the elapsed
// milliseconds. Opening at 8 takes 125 ms an icon, closing at 20 takes 50 ms.
constexpr float kRingMsPerIcon = 1000.0f;
constexpr float kRingOpeningSpeed = 8.0f;
constexpr float kRingClosingSpeed = 20.0f;
constexpr int kRingOrderKind = 9;
constexpr int kRingConversationTrigger = 10;

bool ringStateIn(int state, std::initializer_list<int> states)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

// Only the last queued action counts. While it is a throw, input() ignores the right button and
// drawWorld() draws neither ring nor hover icon.
bool ringLastIsThrow(const Actor& actor)
{
    return !actor.actionQueue.empty() && actor.actionQueue.back().type == ActionType::Throwing;
}

// Deeds done on the target's own tile rather than beside it.
bool ringActsFromBeside(int type)
{
    // For a type listed here order() takes the target's tile off the path even when that tile is
    // free, so the walk ends one step short of it.
    return ringStateIn(type, {ActionType::DrinkingFromMap, ActionType::PickingUp, ActionType::Filling,
                              ActionType::Lighting, ActionType::Extinguishing, ActionType::Opening,
                              ActionType::Dragging, ActionType::Production, ActionType::Throwing,
                              ActionType::Climbing});
}

// The deed holds its target still while it lasts.
bool ringHoldsTarget(int type)
{
    // For these types order() empties the target's action queue, provided the actor has a path and
    // stops short of the target.
    return ringStateIn(type, {ActionType::Production, ActionType::Conversing, ActionType::Trade, ActionType::Pet});
}

// A production action is identified by its own id and brings its own image; the action type alone
// would not tell one from another.
int ringIconCell(const Action& action)
{
    if (!action.productionAction.empty())
        return CharacterDatabase::instance().getProductionAction(action.productionAction).image;
    return actionTypeIcon(action.type);
}

// Whole world pixels: with tiles of 32, column 3 has its centre at 3 * 32 + 16 = 112.
glm::vec2 ringTileCentre(const Kelvane::GridPosition& tile)
{
    const glm::vec2 size(GlobalSettings::instance().tileDimensions);
    return {std::floor(static_cast<float>(tile.x) * size.x + size.x / 2.0f),
            std::floor(static_cast<float>(tile.y) * size.y + size.y / 2.0f)};
}

// Where a rectangle of the world lands in the window; the size stays as it is.
Kelvane::Rect ringOnScreen(const Kelvane::Rect& world, const Kelvane::Camera2D& camera)
{
    // The centre of the view stays fixed and distances from it are scaled. With a view at x 100,
    // 800 wide, and scale 2, world x 550 lies 50 from the centre at 500 and lands at 50 * 2 + 400
    // = 500.
    const Kelvane::Rect& view = camera.view;
    return {(world.x() - (view.x() + view.width / 2.0f)) * camera.scale + view.width / 2.0f,
            (world.y() - (view.y() + view.height / 2.0f)) * camera.scale + view.height / 2.0f, world.width,
            world.height};
}

void ringDrawIcon(Kelvane::Renderer& renderer, const Action& action, const Kelvane::Rect& icon, float grow,
                  int frameCell)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTileMasked(icon, assets.getTileSheet(kRingIconSheet), assets.getUiImage(kRingIconMask).id,
                            ringIconCell(action), kRingIconDepth, Kelvane::WHITE);
    // The frame sticks out by grow on each side: an icon of 40 with grow 2 gets a frame of 44.
    const float side = std::floor(2.0f * grow + icon.width);
    renderer.drawTile(Kelvane::Rect(icon.x() - grow, icon.y() - grow, side, side), assets.getTileSheet(kRingFrameSheet),
                      frameCell, kRingFrameDepth, grow, Kelvane::WHITE);
}

} // namespace

// Works in world pixels. Nothing is returned for an icon whose turn has not come or for an empty
// list, and expanded is then left untouched, so the caller sets it beforehand.
std::optional<Kelvane::Rect> ringIconRect(const Kelvane::GridPosition& tile, int index, int count, float timer,
                                          float scale, bool* expanded)
{
    // The icons open one after another. At timer 2500, icons 0 and 1 stand at 1, icon 2 at 0.5,
    // and icon 3 at -0.5 is not there yet. When the timer falls, the last icon goes first.
    const float u = std::min(timer / kRingMsPerIcon - static_cast<float>(index), 1.0f);
    if (u < 0.0f || count <= 0)
        return std::nullopt;
    if (expanded != nullptr)
        *expanded = u >= 1.0f;
    // The side of a fully open icon: scale 2 gives ceil(1.33) * 20 = 40.
    const float n = std::floor(std::ceil(scale / 1.5f) * 20.0f);
    const glm::vec2 c = ringTileCentre(tile);
    // The icon moves outward while it grows. At scale 2 it ends 8 + 40 = 48 from the tile's
    // centre; flooring the sum before subtracting the centre keeps the distance in whole pixels.
    const float r = std::floor((4.0f * scale + n) * u + c.x) - c.x;
    // Shares the full circle evenly, with index 0 on the positive x side: four actions stand at 0,
    // 90, 180 and 270 degrees.
    const float a = static_cast<float>(index) * 2.0f * glm::pi<float>() / static_cast<float>(count);
    const float side = n * u;
    return Kelvane::Rect(std::floor(std::cos(a) * r + c.x - side / 2.0f), std::floor(std::sin(a) * r + c.y - side / 2.0f),
                         side, side);
}

DrawPlayerActionSelection::DrawPlayerActionSelection(Manager& manager) : System(manager)
{
    // Held as a member, so another search can be put in its place. Whatever is used must return
    // the goal first and the first step last, because order() trims the target's tile from the
    // front.
    findPath = [](Manager& m, const Kelvane::GridPosition& from, const Kelvane::GridPosition& to) {
        return RegionMap::instance().findPath(m, from, to, kRingPathLimit, false, true, octileDistance, true);
    };
}

// Reads the Player component unchecked, so callers make sure it exists. The ordered creature may
// itself be gone by now, which is why drawWorld() tests the returned id again.
int DrawPlayerActionSelection::actingEntity() const
{
    const int player = playerEntityId;
    const int ordered = manager->getComponent<Player>(player).orderedEntity;
    return ordered != 0 ? ordered : player;
}

void DrawPlayerActionSelection::input()
{
    const int player = playerEntityId;
    if (!manager->has<Player>(player) || manager->inputManager == nullptr)
        return;
    Player& state = manager->getComponent<Player>(player);
    // Differs from the list in drawWorld(): in state 1, for example, the right button does nothing
    // here, yet a ring already open is still drawn.
    if (ringStateIn(state.state, {1, 2, 6, 10, 12, 19, 20, 21, 23, 31}) || state.interactionTarget != 0)
        return;
    if (manager->has<Actor>(player) && ringLastIsThrow(manager->getComponent<Actor>(player)))
        return;
    // With no tile under the pointer, the right button neither opens nor closes the ring.
    const Kelvane::GridPosition hovered = RegionMap::instance().mouseTile;
    if (hovered == Kelvane::noPosition || !manager->inputManager->isKeyPressed(kRingRightButton))
        return;
    // With a ring open, a right click on whatever tile closes it and does not move it there; a new
    // ring takes another click.
    if (state.menuTarget == Kelvane::noPosition) {
        state.menuTarget = hovered;
        // Starting over from 0 also lets a new ring replace one that is still closing.
        timer = 0.0f;
        closing = false;
    } else {
        // Remembers the tile so that drawWorld() can go on drawing the shrinking icons after
        // menuTarget is cleared.
        closingPosition = state.menuTarget;
        state.menuTarget = Kelvane::noPosition;
        closing = true;
    }
    manager->inputManager->consumeKey(kRingRightButton);
}

int DrawPlayerActionSelection::update(float elapsedMs)
{
    if (closing) {
        timer -= kRingClosingSpeed * elapsedMs;
        // Landing on 0 exactly ends the ring too, or the hover icon would wait for the next one.
        if (timer <= 0.0f) {
            timer = 0.0f;
            closingPosition = Kelvane::noPosition;
            closing = false;
        }
    } else if (manager->has<Player>(playerEntityId) &&
               manager->getComponent<Player>(playerEntityId).menuTarget != Kelvane::noPosition) {
        // The limit is what drawWorld() last worked out from the number of actions. Without it the
        // timer would run on past the last icon and closing would start with a delay. Three
        // actions give 3000, reached in 375 ms and run down in 150.
        timer = std::min(timer + kRingOpeningSpeed * elapsedMs, timerLimit);
    }
    return 1;
}

void DrawPlayerActionSelection::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    // Dropped before the early returns, so that drawUI() cannot show a hint for an icon no longer
    // drawn.
    hint.reset();
    const int player = playerEntityId;
    const GlobalSettings& settings = GlobalSettings::instance();
    if (!manager->has<Player>(player) || !manager->has<Actor>(player) || settings.videoMode)
        return;
    const Player& state = manager->getComponent<Player>(player);
    if (ringStateIn(state.state, {2, 6, 7, 10, 31, 32, 33, 35, 36}))
        return;
    const int actor = actingEntity();
    if (!manager->entities.contains(actor) || !manager->has<Actor>(actor) ||
        ringLastIsThrow(manager->getComponent<Actor>(actor)))
        return;

    // The hover icon waits until queued animations and damage numbers are finished.
    if (state.menuTarget == Kelvane::noPosition && closingPosition == Kelvane::noPosition) {
        if (manager->animationQueue.empty() && EntityTemplates::instance().damageNumbers.empty())
            drawHoverIcon(renderer, actor);
        return;
    }
    // A newly opened ring wins over a tile kept from one that was closing.
    const Kelvane::GridPosition tile = state.menuTarget != Kelvane::noPosition ? state.menuTarget : closingPosition;
    // Looks at the player's queue even when another creature is ordered. After the player's own
    // order the icons are gone while that queue holds anything, though update() still runs the
    // timer down.
    if (!manager->getComponent<Actor>(player).actionQueue.empty())
        return;

    // Fetched anew each frame, so the number of icons, their angles and the timer's limit follow
    // changes in what can be done on the tile.
    const std::vector<Action> actions = ActionSelector::actionsAt(actor, *manager, tile);
    const int count = static_cast<int>(actions.size());
    timerLimit = kRingMsPerIcon * static_cast<float>(count);
    const float scale = settings.getUiScale();
    for (int i = 0; i < count; ++i) {
        bool expanded = false;
        const std::optional<Kelvane::Rect> icon = ringIconRect(tile, i, count, timer, scale, &expanded);
        if (!icon)
            continue;
        drawRingIcon(renderer, camera, actor, actions[static_cast<std::size_t>(i)], *icon, expanded);
        // An order closes the ring: the rest of its icons belong to a list that is gone.
        if (state.menuTarget == Kelvane::noPosition && closing && !manager->getComponent<Actor>(actor).actionQueue.empty())
            break;
    }
}

void DrawPlayerActionSelection::drawRingIcon(Kelvane::Renderer& renderer, const Kelvane::Camera2D& camera, int actor,
                                             const Action& action, const Kelvane::Rect& icon, bool expanded)
{
    const float e = std::ceil(GlobalSettings::instance().getUiScale() / 1.5f);
    const Kelvane::Rect screen = ringOnScreen(icon, camera);
    bool hovered = false;
    if (manager->inputManager != nullptr) {
        const glm::vec2 pointer = manager->inputManager->pointer;
        // The pointer's y runs opposite to the rectangle's and is flipped first: in a window 1080
        // high, 100 becomes 980.
        hovered = screen.contains({pointer.x, GlobalSettings::instance().resolutionSize().y - pointer.y});
    }
    // An icon still growing or shrinking claims no interface area and takes no click; under the
    // pointer it only changes its frame.
    if (expanded) {
        const float side = std::floor(2.0f * e + screen.width);
        coverInterfaceArea(*manager, Kelvane::Rect(screen.x() - e, screen.y() - e, side, side));
        publishHudArea(MessageDatabase::instance().getActionType(action.type, false), screen);
    }
    if (hovered && expanded) {
        hint = Hint{screen, action};
        // The input manager needs no second test here, since hovered can be true only if there is
        // one.
        if (manager->inputManager->isKeyPressed(kRingLeftButton)) {
            manager->inputManager->consumeKey(kRingLeftButton);
            order(actor, action);
        }
    }
    ringDrawIcon(renderer, action, icon, e, hovered ? 1 : 0);
}

void DrawPlayerActionSelection::drawHoverIcon(Kelvane::Renderer& renderer, int actor)
{
    const Kelvane::GridPosition hovered = RegionMap::instance().mouseTile;
    if (hovered == Kelvane::noPosition)
        return;
    // This icon is only a preview: it sets no hint and handles no click.
    const Action action = ActionSelector::defaultAction(actor, *manager, hovered, false);
    if (action.type == ActionType::None)
        return;
    const glm::vec2 size(GlobalSettings::instance().tileDimensions);
    // Sized by the tile and not by the interface scale: tiles of 32 give a margin of 1 and an icon
    // of 20, tiles of 48 give 2 and 40.
    const float f = std::ceil(size.x / 32.0f);
    const float g = std::floor(f * 20.0f);
    const Kelvane::Rect icon(std::floor(std::floor(static_cast<float>(hovered.x) * size.x + size.x / 2.0f) - g / 2.0f),
                             std::floor(static_cast<float>(hovered.y) * size.y + size.y / 2.0f) - g / 2.0f, g, g);
    ringDrawIcon(renderer, action, icon, f, 0);
}

void DrawPlayerActionSelection::drawUI(Kelvane::Renderer& renderer)
{
    if (!hint)
        return;
    if (!hint->action.productionAction.empty()) {
        drawProductionActionHint(renderer, hint->element, hint->action.productionAction, false);
        return;
    }
    const MessageDatabase& messages = MessageDatabase::instance();
    drawHintTooltip(renderer, hint->element, messages.getActionType(hint->action.type, false),
                    messages.getActionType(hint->action.type, true), false);
}

// Replaces whatever the actor had queued with a walk, where one is needed, and the deed. The
// action passed in must not be an element of that queue, which is emptied before the action is
// read. If a needed component is absent, nothing changes and the ring stays open.
void DrawPlayerActionSelection::order(int actor, const Action& action)
{
    const int player = playerEntityId;
    if (!manager->has<Actor>(actor) || !manager->has<Position2D>(actor) || !manager->has<Player>(player))
        return;
    Player& state = manager->getComponent<Player>(player);
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    queue.clear();

    const Kelvane::GridPosition from = manager->getComponent<Position2D>(actor).grid();
    const Kelvane::GridPosition to = action.position;
    std::vector<Kelvane::GridPosition> path;
    // The longer of the two flat distances plus the levels between: from (2, 3, 0) to (4, 4, 1) is
    // 2 + 1 = 3. A diagonal neighbour counts as 1, and 0 means the actor already stands on the
    // tile and needs no path.
    const int distance = std::max(std::abs(from.x - to.x), std::abs(from.y - to.y)) + std::abs(from.z - to.z);
    const bool besideOnLevel = from.z == to.z && distance == 1;
    // A single step needs no search.
    if ((action.type == ActionType::JumpingDown && distance != 0) || besideOnLevel)
        path = {to};
    else if (to != Kelvane::noPosition && distance != 0)
        path = findPath(*manager, from, to);

    // The path runs from the goal back to the first step; its front is the target's own tile.
    if (!path.empty()) {
        // Dropping the front makes the actor stop beside a target it cannot or need not stand on:
        // goal, b, a becomes b, a, and the walk ends on b. A melee attack on a blocked
        // neighbouring tile keeps its one-tile path.
        if (RegionMap::instance().isBlocked(*manager, path.front(), true, false) || ringActsFromBeside(action.type)) {
            if (!(path.size() == 1 && action.type == ActionType::MeleeAttacking))
                path.erase(path.begin());
            // The target drops its own plans so that it does not wander off while the actor
            // approaches.
            if (ringHoldsTarget(action.type) && manager->entities.contains(action.target) &&
                manager->has<Actor>(action.target))
                manager->getComponent<Actor>(action.target).actionQueue.clear();
        } else if (action.type == ActionType::MeleeAttacking) {
            // A melee attack stops beside its target even if the tile could be entered; for a
            // neighbour that leaves no path and so no walk.
            path.erase(path.begin());
        }
    }
    // Shooting and turning are done from where the actor stands.
    if (!path.empty() && action.type != ActionType::Rotating && action.type != ActionType::Shooting) {
        // After the trimming, the front is the tile where the walk ends. If the path is empty,
        // because the actor is in place or the search came back empty, the deed is queued alone.
        Action walk = makeNamedAction(actor, "Move", ActionType::Moving, path.front());
        walk.path = path;
        queue.push_back(std::move(walk));
    }
    // A creature outside the party also gets the target in its own intelligence; party members are
    // left as they are.
    if (actor != player && (action.type == ActionType::MeleeAttacking || action.type == ActionType::Shooting) &&
        manager->has<ArtificialIntelligence>(actor) && !manager->has<Party>(actor))
        manager->getComponent<ArtificialIntelligence>(actor).target = action.target;
    queue.push_back(action);

    if (actor != player) {
        // A pick is good for one order; the next one is the player's again unless a member is
        // picked anew.
        state.orderedEntity = 0;
        const float minute = WorldClock::instance().minute;
        // Limits the experience from ordering others: after an award at minute 100, an order at
        // 101 earns nothing and one at 101.5 does.
        if (minute > state.lastOrderTime + 1.0f) {
            state.lastOrderTime = minute;
            SkillDatabase::instance().awardExperience(*manager, player, ExpSourceKind::Order, kRingOrderKind, "", "",
                                                      1);
        }
    }
    // Called once the walk and the deed are both in the queue.
    ActionSelector::logQueue(actor, action.position, *manager);
    if (manager->has<Dialogue>(actor))
        manager->getComponent<Dialogue>(actor).pending.push_back({kRingConversationTrigger, action.target, ""});

    // An open icon can still be clicked while the ring closes, when menuTarget is already cleared;
    // the tile remembered earlier is then kept, so the icons finish shrinking in place.
    closingPosition = state.menuTarget != Kelvane::noPosition ? state.menuTarget : closingPosition;
    state.menuTarget = Kelvane::noPosition;
    closing = true;
    playInterfaceClick();
}
