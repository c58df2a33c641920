/*
 * Draws and runs the window that lists what lies on the tile of a queued pick-up. The head of the
 * player's action queue opens it: each draw reads that tile, sets the pick-up state, rebuilds the
 * list and the slot rectangles, and takes a clicked item on the spot. The input pass acts only in
 * that state and handles scrolling, the exit key and the take-all button, whose handler the draw
 * renews. The window ends when the tile is empty, which drops that one action, or through close(),
 * which drops the whole queue.
 */
#include "ui/hud/DrawItemPickup.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/Player.h"
#include "core/Tutorial.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/ItemHelper.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/EntityTooltip.h"

namespace {

constexpr int kPickupState = 35;
constexpr int kPickupLootBoxImage = 34;
constexpr int kPickupRailImage = 81;
constexpr int kPickupHandleImage = 82;
constexpr int kPickupHandleHoverImage = 83;
constexpr int kPickupButtonSheet = 53;
constexpr int kPickupTakeAllMessage = 527;
constexpr int kPickupTutorial = 6;
constexpr int kPickupCorpseFoodPassive = 18;
constexpr GameplayKey kPickupExitWindowKey = 22;
constexpr int kPickupSlotsPerRow = 5;

// Both pointers are set or both are null, so testing one is enough. They point at the manager's
// own components and are fetched afresh by each caller, not kept.
struct PickupOwner
{
    Player* player = nullptr;
    Actor* actor = nullptr;
};

PickupOwner pickupOwner(Manager& manager)
{
    const int player = playerEntityId;
    if (player == 0 || !manager.entities.contains(player) || !manager.has<Player>(player) ||
        !manager.has<Actor>(player))
        return {};
    return {&manager.getComponent<Player>(player), &manager.getComponent<Actor>(player)};
}

// The tile a pick-up at the head of the queue aims at; none otherwise.
Kelvane::GridPosition pickupTile(const Actor& actor)
{
    if (actor.actionQueue.empty() || actor.actionQueue.front().type != ActionType::PickingUp)
        return Kelvane::noPosition;
    return actor.actionQueue.front().position;
}

} // namespace

DrawItemPickup::DrawItemPickup(Manager& manager) : BaseScreen(manager)
{
    // Laid out once, for the window of the moment, in its own unit; the drawn box follows another.
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    // The unit here is ceil(s / 2), while drawUI() uses ceil(s / 1.5): at scale 2 that makes 1
    // against 2, at scale 3 both are 2.
    const float u = std::ceil(s / 2.0f);
    const glm::vec2 window = settings.resolutionSize();
    const Kelvane::Rect q(std::floor(window.x / 2.0f - 206.0f * u / 2.0f),
                          std::floor(window.y / 2.0f - 92.0f * u / 2.0f), 206.0f * u, 92.0f * u);
    const AssetRegistry& assets = AssetRegistry::instance();
    scroll = Kelvane::Scroll(Kelvane::Rect(), true);
    scroll.setStyle(assets.getUiImage(kPickupRailImage), assets.getUiImage(kPickupHandleImage),
                    assets.getUiImage(kPickupHandleHoverImage), u, 2.0f * u, 2.0f * u);
    const Kelvane::Rect track(std::floor(q.x()), std::floor(q.y() + 5.0f * u), std::floor(5.0f * u),
                              q.height - std::floor(10.0f * u));
    scroll.bounds = track;
    scroll.position = {-1.0f, -1.0f};
    scroll.setPosition({track.x(), track.y()});
    scroll.wheelArea = q;
    const Kelvane::Rect buttonArea(std::floor(q.x() + q.width / 2.0f - 30.0f * s),
                                   std::floor(q.y() - 15.0f * s), std::floor(60.0f * s),
                                   std::floor(15.0f * s));
    button = Kelvane::Button(buttonArea, Kelvane::Rect(), assets.getTileSheet(kPickupButtonSheet), 0, 1, 2, 3,
                             Kelvane::TileSheet(), -1);
}

// Layers without an entity, ids the manager does not hold and entities that are not items are
// passed over, so every id returned has an Item to read.
std::vector<int> DrawItemPickup::itemsOn(const Kelvane::GridPosition& tile) const
{
    std::vector<int> items;
    for (const TileLayer& layer : RegionMap::instance().tileAt(tile))
        if (layer.entityId != 0 && manager->entities.contains(layer.entityId) &&
            manager->has<Item>(layer.entityId))
            items.push_back(layer.entityId);
    return items;
}

void DrawItemPickup::takeAll(const std::vector<int>& items, const Kelvane::GridPosition& tile)
{
    const int player = playerEntityId;
    if (player == 0)
        return;
    // What lies there is read once, before the first pick-up changes the tile. With items 4, 7 and
    // 9 in the list and 7 gone since, lying holds 4 and 9, and just these two are picked up.
    const std::vector<int> lying = itemsOn(tile);
    for (int item : items)
        if (std::find(lying.begin(), lying.end(), item) != lying.end())
            ItemHelper::pickUpItem(*manager, player, item);
    playInterfaceClick();
}

void DrawItemPickup::drawUI(Kelvane::Renderer& renderer)
{
    // Emptied before the early returns, so a frame that draws no box leaves no slots or panel
    // behind from the last one.
    slots.clear();
    panel = Kelvane::Rect();
    const GlobalSettings& settings = GlobalSettings::instance();
    PickupOwner owner = pickupOwner(*manager);
    if (settings.videoMode || owner.player == nullptr)
        return;
    const Kelvane::GridPosition tile = pickupTile(*owner.actor);
    if (tile == Kelvane::noPosition)
        return;
    // Only normal play gives way to the box: it never takes the input from death, a menu or another
    // overlay (the pick-up then waits at the head of the queue).
    if (owner.player->state != PlayerState::Normal && owner.player->state != kPickupState)
        return;
    owner.player->state = kPickupState;
    const std::vector<int> items = itemsOn(tile);
    // An empty tile ends this pick-up alone: the state goes back and only the head of the queue is
    // dropped, so what is queued behind it stays. The return also keeps items.size() - 1 below
    // from wrapping around.
    if (items.empty()) {
        owner.player->state = PlayerState::Normal;
        owner.actor->actionQueue.pop_front();
        return;
    }
    Tutorial::instance().activateSubject(kPickupTutorial, false);

    const float s = settings.getUiScale();
    const float t = std::ceil(s / 1.5f);
    const glm::vec2 window = settings.resolutionSize();
    panel = Kelvane::Rect(std::floor(window.x / 2.0f - 206.0f * t / 2.0f),
                          std::floor(window.y / 2.0f - 92.0f * t / 2.0f), 206.0f * t, 92.0f * t);
    const Kelvane::Rect content(panel.x() + 8.0f * t, panel.y() + 4.0f * t, 190.0f * t, 82.0f * t);
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTexture(panel, assets.getUiImage(kPickupLootBoxImage), 5.0f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), t);
    coverInterfaceArea(*manager, panel);

    const float side = std::floor(32.0f * t);
    const float step = 6.0f * t + side;
    const float shift = std::floor(scroll.getOffset());
    // Y grows upwards, so the panel's top is y plus height; rows go down from it, and a positive
    // scroll shift lifts the grid to bring lower rows into view.
    const float panelTop = panel.y() + panel.height;
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input != nullptr ? interfacePointer(*input) : glm::vec2(-1.0f, -1.0f);
    const int player = playerEntityId;
    std::string race;
    if (manager->has<Humanoid>(player))
        race = manager->getComponent<Humanoid>(player).race;
    const bool corpseFood = !race.empty() && CharacterDatabase::instance().getRaceById(race).hasPassiveEffect(
                                                 kPickupCorpseFoodPassive);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int item = items[i];
        const auto row = static_cast<float>(i / kPickupSlotsPerRow);
        const auto column = static_cast<float>(i % kPickupSlotsPerRow);
        const Kelvane::Rect slot(std::floor(panel.x() + 10.0f * t + column * step),
                                 std::floor(shift + panelTop - 8.0f * t - side - row * step), side, side);
        slots.push_back(slot);
        publishHudArea("pickup_item_" + std::to_string(i), slot);
        // The pointer must be in the content area as well, or the part of a slot scrolled out of
        // view could still be clicked.
        const bool hovered = slot.contains(pointer) && content.contains(pointer);
        if (hovered) {
            drawEntityTooltip(*manager, item, slot, renderer, race, corpseFood, true);
            if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
                ItemHelper::pickUpItem(*manager, player, item);
        }
        // The click just above may have removed the item or its Item component, which is read
        // below for the rarity.
        if (!manager->entities.contains(item) || !manager->has<Item>(item))
            continue;
        drawItemInSlot(*manager, item, renderer, slot, content, 5.0f, false, 0, false);
        drawItemSlot(renderer, slot, content, 5.0f, hovered, hovered,
                     manager->getComponent<Item>(item).rarity,
                     ItemHelper::isOwnedByOther(*manager, player, item));
    }

    // The button takes what still lies there when it is pressed, not what lay there now.
    button.onClick = [this, items, tile] { takeAll(items, tile); };
    // The handler keeps its own copies of the list and the tile, because input() calls it after
    // these locals are gone.
    button.draw(renderer, 5.1f, t, Kelvane::Rect());
    Kelvane::TextLabel caption = MessageDatabase::instance().getMessage(kPickupTakeAllMessage);
    caption.alignment = 1;
    const auto fontHeight = static_cast<float>(renderer.getFontHeight());
    const Kelvane::Rect& area = button.bounds;
    renderer.drawText(caption,
                      {std::floor(area.x() + area.width / 2.0f),
                       std::floor(area.y() + area.height / 2.0f - fontHeight / 2.0f)},
                      5.2f, 0.0f, -100.0f, {-1.0f, -1.0f}, area);
    coverInterfaceArea(*manager, area);
    publishHudArea("pickup_take_all", area);

    const auto rows = static_cast<float>((items.size() - 1) / kPickupSlotsPerRow);
    // The range is how far the last row, with a 10 unit margin, reaches below the content area. In
    // units from the panel's bottom, two rows end at 92 - 8 - 32 - 38 - 10 = 4, level with the
    // content, so nothing scrolls; a third ends at -34 and gives 38, one row step.
    const float lowest = std::min(panelTop - 8.0f * t - side - rows * step - 10.0f * t, content.y());
    settleScrollRange(scroll, content.y() - lowest);
    scroll.draw(renderer, 5.1f, t, Kelvane::WHITE, Kelvane::Rect());
    drawCloseButton(renderer,
                    {std::floor(panel.x() + panel.width + 4.0f * s), std::floor(panelTop + 4.0f * s)}, 23.6f);
}

// Relies on drawUI() having set the pick-up state and, in the same pass, the button's handler, so
// a click finds something to call. The exit key returns before the button is tested, so one pass
// cannot both close the box and take the items.
void DrawItemPickup::input()
{
    PickupOwner owner = pickupOwner(*manager);
    Kelvane::InputManager* input = manager->inputManager;
    if (owner.player == nullptr || input == nullptr || owner.player->state != kPickupState)
        return;
    const glm::vec2 pointer = interfacePointer(*input);
    scroll.handleInput(*input, pointer, [] { playInterfaceClick(); });
    if (KeyBindings::instance().isPressed(kPickupExitWindowKey, *input)) {
        close();
        return;
    }
    button.hovered = button.bounds.contains(pointer);
    if (!button.disabled && button.hovered && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        button.onClick();
}

void DrawItemPickup::close()
{
    // Clearing the queue is what keeps the box shut: were the pick-up still at its head, the next
    // drawUI() would open it again.
    if (PickupOwner owner = pickupOwner(*manager); owner.actor != nullptr)
        owner.actor->actionQueue.clear();
    BaseScreen::close();
}
