#include "systems/actions/PlayerActionInput.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Camera2D.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "core/drawing/HighlightMarker.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "systems/actions/PlayerInputStates.h"
#include "systems/actions/RacePassives.h"
#include "systems/crafting/Recipes.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr GameplayKey kDrinkKey = 35;
constexpr GameplayKey kDragKey = 38;
constexpr GameplayKey kOpenCloseKey = 39;
constexpr GameplayKey kCleanUpKey = 40;
constexpr GameplayKey kSwapWeaponsKey = 70;
constexpr std::uint32_t kLeftClick = 1;
constexpr int kStartDragMessage = 231;
constexpr int kStopDragMessage = 232;
constexpr int kInputBloodType = 4;
constexpr int kInputWaterType = 1;
constexpr float kOpenCloseMinutes = 0.5f;

bool drinkingInputBlocked(int state)
{
    return isRecoveryInputBlocked(state) && state != PlayerState::Settings;
}

// The entity of the first layer of the pointed tile, bottom up, that passes.
template <class Test> int firstOnPointedTile(Test test)
{
    for (const TileLayer& layer : RegionMap::instance().tileAt(RegionMap::instance().mouseTile)) {
        if (layer.entityId != 0 && test(layer))
            return layer.entityId;
    }
    return 0;
}

int reachOfPointedTile(Manager& manager, int player)
{
    const Kelvane::GridPosition pointed = RegionMap::instance().mouseTile;
    if (!manager.has<Position2D>(player) || pointed == Kelvane::noPosition)
        return -1;
    return MovementRules::reach(manager.getComponent<Position2D>(player).grid(), pointed);
}

bool nextToPlayer(Manager& manager, int player)
{
    return reachOfPointedTile(manager, player) == 1;
}

bool withinOneOfPlayer(Manager& manager, int player)
{
    const int reach = reachOfPointedTile(manager, player);
    return reach >= 0 && reach <= 1;
}

// A tool type of 0 or less needs no tool.
bool playerHasTool(Manager& manager, int player, int toolType)
{
    if (toolType <= 0)
        return true;
    return manager.has<Equipment>(player) &&
           hasToolAvailable(manager, RegionMap::instance(), player, manager.getComponent<Equipment>(player), toolType);
}

std::string nameForLog(Manager& manager, int entity)
{
    return manager.has<Name>(entity) ? manager.getComponent<Name>(entity).getFullName() : std::string();
}

bool clickedThisFrame(Manager& manager)
{
    return manager.inputManager != nullptr && manager.inputManager->isKeyPressed(kLeftClick);
}

void consumeClick(Manager& manager)
{
    if (manager.inputManager != nullptr)
        manager.inputManager->consumeKey(kLeftClick);
}
} // namespace

Player* playerTakingKeys(Manager& manager, int player, bool (*blocked)(int state))
{
    if (!manager.has<Player>(player) || !manager.has<Actor>(player) || manager.inputManager == nullptr)
        return nullptr;
    Player& state = manager.getComponent<Player>(player);
    return blocked(state.state) ? nullptr : &state;
}

void InputActions::input()
{
    const int player = MovementRules::player();
    Player* taking = playerTakingKeys(*manager, player, isRecoveryInputBlocked);
    if (taking == nullptr)
        return;
    Player& state = *taking;
    KeyBindings& keys = bindings ? *bindings : KeyBindings::instance();
    Kelvane::InputManager& input = *manager->inputManager;
    const bool open = keys.isPressed(kOpenCloseKey, input);
    const bool drag = keys.isPressed(kDragKey, input);
    const bool swap = keys.isPressed(kSwapWeaponsKey, input);
    const bool clicked = clickedThisFrame(*manager);
    if (swap && manager->has<Equipment>(player))
        ItemHelper::swapWeaponSets(*manager, player, manager->getComponent<Equipment>(player));
    if (open) {
        const bool around = manager->has<Position2D>(player) &&
                            hasOpenableOnNeighbourTile(*manager, manager->getComponent<Position2D>(player));
        state.state = state.state == PlayerState::Normal && around ? InputState::ChoosingOpenable : PlayerState::Normal;
    }
    if (drag) {
        const bool around = manager->has<Position2D>(player) &&
                            hasItemOnNeighbourTile(*manager, manager->getComponent<Position2D>(player));
        state.state = state.state == PlayerState::Normal && around ? InputState::ChoosingDrag : PlayerState::Normal;
    }
    chooseProductionByKey(player);
    openCloseStep(clicked);
    dragStep(drag, clicked);
    productionStep(clicked);
}

void InputActions::chooseProductionByKey(int player)
{
    Player& state = manager->getComponent<Player>(player);
    Kelvane::InputManager& input = *manager->inputManager;
    const CharacterDatabase& characters = CharacterDatabase::instance();
    const KeyBindings& keys = bindings ? *bindings : KeyBindings::instance();
    for (const auto& [id, binding] : keys.productionBindings) {
        if (!input.isKeyPressed(binding.keyCode))
            continue;
        const ProductionAction& action = characters.getProductionAction(id);
        const bool mayChoose = playerHasTool(*manager, player, action.requiredTool) &&
                               (!action.requireUnlock || SkillDatabase::instance().hasMilestoneEntry(*manager, player, id));
        if (state.state == PlayerState::Normal && mayChoose) {
            state.state = InputState::ChoosingProductionTarget;
            state.chosenProduction = id;
            input.consumeKey(binding.keyCode);
        } else if (state.state == InputState::ChoosingProductionTarget) {
            state.state = PlayerState::Normal;
            state.chosenProduction.clear();
            input.consumeKey(binding.keyCode);
        }
    }
}

int InputActions::itemAtPointer() const
{
    return firstOnPointedTile([this](const TileLayer& layer) { return manager->has<Item>(layer.entityId); });
}

int InputActions::openableAtPointer() const
{
    return firstOnPointedTile([this](const TileLayer& layer) { return manager->has<Openable>(layer.entityId); });
}

int InputActions::productionTarget()
{
    const int player = MovementRules::player();
    if (!manager->has<Player>(player))
        return 0;
    Player& state = manager->getComponent<Player>(player);
    const CharacterDatabase& characters = CharacterDatabase::instance();
    const ProductionAction& chosen = characters.getProductionAction(state.chosenProduction);
    const std::string race = manager->has<Humanoid>(player) ? manager->getComponent<Humanoid>(player).race : "";
    std::vector<std::string> alternatives;
    for (const ProductionAction& other : characters.productionActions) {
        const std::vector<std::string>& races = other.raceRestriction;
        if (other.actionKey == chosen.actionKey && other.id != state.chosenProduction &&
            (races.empty() || std::find(races.begin(), races.end(), race) != races.end()) &&
            playerHasTool(*manager, player, other.requiredTool))
            alternatives.push_back(other.id);
    }
    int result = 0;
    std::string remembered;
    for (const TileLayer& layer : RegionMap::instance().tileAt(RegionMap::instance().mouseTile)) {
        if (layer.entityId == 0 || !manager->has<Producer>(layer.entityId))
            continue;
        const ProductTable products = EntityTemplates::instance().getProducts(layer.name);
        if (products.count(state.chosenProduction)) {
            return layer.entityId;
        }
        for (const std::string& alternative : alternatives) {
            if (products.count(alternative)) {
                result = layer.entityId;
                remembered = alternative;
            }
        }
    }
    if (!remembered.empty())
        state.chosenProduction = remembered;
    return result;
}

void InputActions::openCloseStep(bool clicked)
{
    const int player = MovementRules::player();
    Player& state = manager->getComponent<Player>(player);
    if (state.state == InputState::ChoosingOpenable && clicked) {
        const int openable = openableAtPointer();
        if (openable != 0 && nextToPlayer(*manager, player)) {
            manager->getComponent<Openable>(openable).toggleRequested = true;
            if (manager->has<Sight>(player))
                manager->getComponent<Sight>(player).fovDirty = true;
            WorldClock::instance().advance(kOpenCloseMinutes);
        }
        consumeClick(*manager);
        state.state = PlayerState::Normal;
    }
    std::deque<Action>& queue = manager->getComponent<Actor>(player).actionQueue;
    if (queue.empty() || queue.front().type != ActionType::Opening)
        return;
    const int target = queue.front().target;
    if (target != 0 && manager->has<Openable>(target))
        manager->getComponent<Openable>(target).toggleRequested = true;
    if (manager->has<Sight>(player))
        manager->getComponent<Sight>(player).fovDirty = true;
    WorldClock::instance().advance(kOpenCloseMinutes);
    queue.pop_front();
}

void InputActions::endDrag(int player)
{
    int& dragged = manager->getComponent<Humanoid>(player).dragged;
    if (dragged != 0 && manager->has<Name>(dragged))
        ItemHelper::postMessage(kStopDragMessage, nameForLog(*manager, dragged));
    dragged = 0;
    manager->getComponent<Player>(player).state = PlayerState::Normal;
}

void InputActions::dragStep(bool dragPressed, bool clicked)
{
    const int player = MovementRules::player();
    if (!manager->has<Humanoid>(player))
        return;
    Player& state = manager->getComponent<Player>(player);
    int& dragged = manager->getComponent<Humanoid>(player).dragged;
    if (dragPressed && dragged != 0) {
        endDrag(player);
        return;
    }
    if (state.state == InputState::ChoosingDrag) {
        const int item = clicked && nextToPlayer(*manager, player) ? itemAtPointer() : 0;
        if (item != 0) {
            dragged = item;
            consumeClick(*manager);
            state.state = PlayerState::Normal;
            ItemHelper::postMessage(kStartDragMessage, nameForLog(*manager, item));
        } else if ((!clicked || !nextToPlayer(*manager, player)) && dragged != 0) {
            endDrag(player);
        }
    }
    std::deque<Action>& queue = manager->getComponent<Actor>(player).actionQueue;
    if (queue.empty())
        return;
    const Action& front = queue.front();
    if (front.type == ActionType::Dragging && front.target != dragged) {
        // A target without a name is popped: it would start and end the drag at once.
        const int target = front.target;
        if (target != 0 && manager->has<Name>(target)) {
            dragged = target;
            ItemHelper::postMessage(kStartDragMessage, nameForLog(*manager, target));
        }
        queue.pop_front();
        state.state = PlayerState::Normal;
    } else if (front.type == ActionType::Dragging || front.type == ActionType::StopDragging) {
        queue.pop_front();
        endDrag(player);
    }
}

void InputActions::productionStep(bool clicked)
{
    const int player = MovementRules::player();
    Player& state = manager->getComponent<Player>(player);
    if (state.state != InputState::ChoosingProductionTarget || !clicked)
        return;
    const int target = productionTarget();
    if (target != 0) {
        Action action(ActionType::Production, "Production Action", target, RegionMap::instance().mouseTile, 0.0f);
        action.productionAction = state.chosenProduction;
        manager->getComponent<Actor>(player).actionQueue.push_back(std::move(action));
    }
    consumeClick(*manager);
    state.state = PlayerState::Normal;
    state.chosenProduction.clear();
}

void InputActions::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    marker = targetMarker();
    if (marker.shown)
        HighlightMarker::instance().drawAtTile(*manager, renderer, camera.view, marker.tile, marker.valid);
}

TargetMarker InputActions::targetMarker()
{
    const int player = MovementRules::player();
    const Kelvane::GridPosition pointed = RegionMap::instance().mouseTile;
    if (!manager->has<Player>(player) || pointed == Kelvane::noPosition)
        return {};
    const int state = manager->getComponent<Player>(player).state;
    bool valid = false;
    if (state == InputState::ChoosingDrag)
        valid = itemAtPointer() != 0 && withinOneOfPlayer(*manager, player);
    else if (state == InputState::ChoosingOpenable)
        valid = openableAtPointer() != 0 && withinOneOfPlayer(*manager, player);
    else if (state == InputState::ChoosingProductionTarget)
        // Pointing is enough to switch to the alternative the producer offers.
        valid = productionTarget() != 0 &&
                (withinOneOfPlayer(*manager, player) ||
                 CharacterDatabase::instance().getProductionAction(manager->getComponent<Player>(player).chosenProduction).ranged);
    else
        return {};
    return TargetMarker{pointed, valid, true};
}

void InputDrinking::input()
{
    const int player = MovementRules::player();
    Player* taking = playerTakingKeys(*manager, player, drinkingInputBlocked);
    if (taking == nullptr)
        return;
    Player& state = *taking;
    KeyBindings& keys = bindings ? *bindings : KeyBindings::instance();
    const bool drink = keys.isPressed(kDrinkKey, *manager->inputManager);
    const bool clean = keys.isPressed(kCleanUpKey, *manager->inputManager);
    const bool placed = manager->has<Position2D>(player);
    if (drink) {
        const bool found = placed && hasLiquidSourceNearby(*manager, manager->getComponent<Position2D>(player), 0, true);
        state.state = found && state.state != InputState::ChoosingDrink &&
                              !hasRacePassive(*manager, player, RacePassive::NeverDrinks)
                          ? InputState::ChoosingDrink
                          : PlayerState::Normal;
    } else if (clean) {
        const bool found =
            placed && hasLiquidSourceNearby(*manager, manager->getComponent<Position2D>(player), kInputWaterType, true);
        state.state =
            found && state.state != InputState::ChoosingCleaning ? InputState::ChoosingCleaning : PlayerState::Normal;
    }
    const bool choosing = state.state == InputState::ChoosingDrink || state.state == InputState::ChoosingCleaning;
    if (!choosing || !clickedThisFrame(*manager))
        return;
    const int liquid = liquidTarget();
    if (liquid != 0) {
        if (state.state == InputState::ChoosingDrink)
            manager->getComponent<Actor>(player).actionQueue.emplace_back(ActionType::DrinkingFromMap, "DrinkFromMap",
                                                                         liquid);
        else
            manager->getComponent<Actor>(player).actionQueue.emplace_back(ActionType::Cleaning, "Clean", liquid);
    }
    state.state = PlayerState::Normal;
    consumeClick(*manager);
}

int InputDrinking::liquidTarget()
{
    const int player = MovementRules::player();
    if (!manager->has<Player>(player))
        return 0;
    const int state = manager->getComponent<Player>(player).state;
    const bool drinksBlood = hasRacePassive(*manager, player, RacePassive::DrinksBlood);
    const bool bloodForAll = RegionMap::instance().worldChanges.bloodDrinkable;
    const bool cleaning = state == InputState::ChoosingCleaning;
    if (state == InputState::ChoosingDrink && (hasRacePassive(*manager, player, RacePassive::EatsResources) ||
                                               hasRacePassive(*manager, player, RacePassive::RottingBody)))
        return 0;
    return firstOnPointedTile([&](const TileLayer& layer) {
        if (!manager->has<LiquidSource>(layer.entityId))
            return false;
        const LiquidSource& source = manager->getComponent<LiquidSource>(layer.entityId);
        const bool flowing = (source.amount > 0 || source.amount == -1) && !source.open;
        return (!cleaning && (drinksBlood || bloodForAll) && source.liquidType == kInputBloodType && flowing) ||
               (!drinksBlood && source.liquidType != kInputBloodType && flowing) ||
               (cleaning && source.liquidType == kInputWaterType);
    });
}

void InputDrinking::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    marker = targetMarker();
    if (marker.shown)
        HighlightMarker::instance().drawAtTile(*manager, renderer, camera.view, marker.tile, marker.valid);
}

TargetMarker InputDrinking::targetMarker()
{
    const int player = MovementRules::player();
    const Kelvane::GridPosition pointed = RegionMap::instance().mouseTile;
    if (!manager->has<Player>(player) || pointed == Kelvane::noPosition)
        return {};
    const int state = manager->getComponent<Player>(player).state;
    if (state != InputState::ChoosingDrink && state != InputState::ChoosingCleaning)
        return {};
    const bool seenLiquid = firstOnPointedTile([this](const TileLayer& layer) {
                                return layer.visible && manager->has<LiquidSource>(layer.entityId) &&
                                       !manager->getComponent<LiquidSource>(layer.entityId).open;
                            }) != 0;
    return TargetMarker{pointed, seenLiquid && nextToPlayer(*manager, player), true};
}
