/*
 * Asks the player to confirm before an order placed with a crafter is called off, and undoes the
 * order once confirmed. Opening copies the chosen order and prepares the window's texts. Drawing
 * only records the press in the confirmed flag; a later input call acts on it, cancels and closes,
 * so both have to keep running while the window is shown. Cancelling first removes the live record
 * from the shared registry under its lock, then works from a copy of it to return the item and
 * ingredients and to clear the crafter's state.
 */
#include "ui/crafting/CancelOrderConfirm.h"

#include <cmath>
#include <mutex>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Actor.h"
#include "components/Craftable.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/PopupButtons.h"
#include "ui/frontend/MenuBackground.h"

namespace {

constexpr int kCancelBoxImage = 34;
constexpr int kCancelButtonSheet = 54;
constexpr int kCancelQuestion = 624;
constexpr int kCancelTitle = 625;
constexpr int kCancelHeadingStyle = 617;
constexpr int kCancelTextStyle = 618;
constexpr int kCancelConfirmCaption = 179;
constexpr int kCancelCaptionColour = 6;
constexpr int kEscapeKey = 27;

// Into the player's pack, else onto the player's tile.
void handToPlayer(Manager& manager, int player, int item)
{
    Equipment& equipment = manager.getComponent<Equipment>(player);
    if (ItemHelper::putInContainer(manager, item, equipment, true, true))
        return;
    if (manager.has<Position2D>(player))
        ItemHelper::layItemAt(manager, item, manager.getComponent<Position2D>(player).grid());
}

// Takes the order out of the registry when it is still open; what it held then, or nothing.
bool takeOpenOrder(int id, unsigned customer, CraftingOrder& taken)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // Exclusive, because the list is changed. Finding, testing and erasing under one lock keeps
    // another holder of the lock from changing the order in between.
    std::unique_lock guard(buildings.lock);
    for (auto& [workplace, list] : buildings.orders)
        for (auto order = list.begin(); order != list.end(); ++order) {
            if (order->id != id)
                continue;
            // The id decides the match, so a finished order or another customer's ends the search
            // instead of moving on to the next entry.
            if (order->done || order->customer != customer)
                return false;
            // Copied before the erase, which invalidates the iterator; returning at once also
            // keeps the loop from stepping it.
            taken = *order;
            list.erase(order);
            return true;
        }
    return false;
}

} // namespace

void CancelOrderConfirm::open(const CraftingOrder& offered, Manager& manager)
{
    order = offered;
    shown = true;
    const MessageDatabase& messages = MessageDatabase::instance();
    const std::string& question = messages.getMessage(kCancelQuestion).text;
    // Orders for a new piece name a definition in item; orders to improve something leave it empty
    // and carry the entity in result. Names are escaped because the text they are put into is read
    // as markup.
    if (!order.item.empty()) {
        const nlohmann::json& name = memberOrNull(EntityDatabase::instance().getDefinitionJson(order.item), "name");
        message = Kelvane::safeFormat(question, Kelvane::escapeMarkup(name.is_string() ? name.get<std::string>() : order.item));
    } else if (order.result != 0) {
        const auto item = static_cast<int>(order.result);
        message = Kelvane::safeFormat(
            question, manager.has<Name>(item) ? Kelvane::escapeMarkup(manager.getComponent<Name>(item).getFullName())
                                              : std::string("???"));
    }
    title = messages.getMessage(kCancelTitle).text;
}

// Clearing confirmed matters as much as hiding: a flag left set would make the next input call try
// to cancel whatever order is then held.
void CancelOrderConfirm::close()
{
    order = CraftingOrder{};
    shown = false;
    confirmed = false;
}

bool CancelOrderConfirm::input(Manager& manager)
{
    Kelvane::InputManager* keys = manager.inputManager;
    // Escape is handled before the confirmed flag, and close clears that flag, so Escape wins over
    // a confirmation still waiting from the last draw.
    if (shown && keys != nullptr && keys->isKeyPressed(kEscapeKey, false)) {
        close();
        keys->consumeKey(kEscapeKey);
    }
    if (confirmed) {
        cancelOrder(manager);
        close();
        return true;
    }
    const auto item = static_cast<int>(order.result);
    if (order.done && (item == 0 || !manager.has<Name>(item)))
        close();
    return false;
}

bool CancelOrderConfirm::cancelOrder(Manager& manager)
{
    const int player = playerEntityId;
    // Equipment is required before the registry is touched: once the order is taken out, the
    // refund needs a pack to go to.
    if (player == 0 || order.done || order.customer != static_cast<unsigned>(player) ||
        !manager.has<Equipment>(player))
        return false;
    // The live record decides: an order finished since the list was read has been delivered.
    CraftingOrder live;
    if (!takeOpenOrder(order.id, static_cast<unsigned>(player), live))
        return false;

    // What one piece takes, times the pieces ordered: all of it was handed over at once.
    std::map<std::string, long long> refund;
    // With 3 bars a piece and 5 pieces this gives 15. A quantity below one counts as one, and the
    // wide type keeps the product from overflowing.
    for (const auto& [id, amount] : live.ingredients)
        refund[id] = static_cast<long long>(amount) * std::max(1, live.quantity);
    const int crafter = static_cast<int>(live.crafter);
    const auto item = static_cast<int>(live.result);
    if (item != 0 && manager.has<Name>(item)) {
        // A new piece already holds some of the ingredients: they come back inside it. An item sent
        // to be improved holds only what it was first made of, none of what was handed over.
        if (live.kind == 1 && manager.has<Craftable>(item))
            for (const auto& [id, amount] : manager.getComponent<Craftable>(item).ingredients)
                if (auto left = refund.find(id); left != refund.end())
                    left->second = std::max(0LL, left->second - amount);
        if (crafter != 0 && manager.has<Crafter>(crafter) &&
            manager.getComponent<Crafter>(crafter).plannedUpgrade == live.result)
            manager.getComponent<Crafter>(crafter).plannedUpgrade = 0;
        // Detached before it is handed over, so it does not stay with its holder as well.
        ItemHelper::takeFromHolders(manager, item);
        handToPlayer(manager, player, item);
    }
    for (const auto& [id, count] : refund) {
        if (count <= 0)
            continue;
        // The refund is made of new entities. The first one also shows whether this kind stacks,
        // which picks the path below.
        const int first = EntityDatabase::instance().createEntity(id, Kelvane::noPosition, manager);
        if (first == 0)
            continue;
        if (manager.has<Stackable>(first)) {
            manager.getComponent<Stackable>(first).count = static_cast<int>(std::min<long long>(count, 1 << 30));
            handToPlayer(manager, player, first);
            continue;
        }
        handToPlayer(manager, player, first);
        // Starts at one because the first piece is already handed over: a count of 4 creates 3
        // more.
        for (long long more = 1; more < count; ++more)
            if (const int next = EntityDatabase::instance().createEntity(id, Kelvane::noPosition, manager); next != 0)
                handToPlayer(manager, player, next);
    }
    ItemHelper::recomputeCarriedWeight(manager, manager.getComponent<Equipment>(player));

    // Only the work on this order stops; the crafter's other orders wait as they were.
    if (crafter != 0 && manager.has<Crafter>(crafter) && manager.getComponent<Crafter>(crafter).orderId == live.id) {
        // The queue goes together with the plan below, or the crafter would carry on with an
        // action whose order is gone.
        if (manager.has<Actor>(crafter))
            manager.getComponent<Actor>(crafter).actionQueue.clear();
        Crafter& craft = manager.getComponent<Crafter>(crafter);
        craft.plannedItem.clear();
        craft.batchCount = 1;
        craft.orderId = 0;
        craft.progress = 0.0f;
        // Given back above: the ingredients are no longer the crafter's to use.
        craft.ingredients.clear();
        // Covers a result without a Name, for which the block above, with its own clearing, was
        // skipped.
        if (craft.plannedUpgrade == live.result)
            craft.plannedUpgrade = 0;
        craft.upgradeScore = 0;
    }
    return true;
}

bool CancelOrderConfirm::draw(Kelvane::Renderer& renderer, Manager& manager)
{
    if (!shown || manager.inputManager == nullptr)
        return false;
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const float F = static_cast<float>(renderer.getFontHeight());
    AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::InputManager& keys = *manager.inputManager;
    const glm::vec2 pointer = interfacePointer(keys);
    const Kelvane::Texture& image = assets.getUiImage(kCancelBoxImage);
    const float w = std::floor(static_cast<float>(image.width) * s), h = std::floor(static_cast<float>(image.height) * s);
    // Centred, then rounded to whole pixels: a box 400 wide on a screen 1920 wide starts at 760.
    const Kelvane::Rect box(std::round(static_cast<float>(settings.resolution.x) / 2.0f - w / 2.0f),
                            std::round(static_cast<float>(settings.resolution.y) / 2.0f - h / 2.0f), w, h);
    renderer.drawTexture(box, image, 200.1f, Kelvane::WHITE);
    // Heights grow upward here, so text is placed by subtracting from the top edge and the button
    // by adding to box.y().
    const float top = box.y() + box.height;
    const float centre = std::floor(w / 2.0f + box.x());
    const MessageDatabase& messages = MessageDatabase::instance();
    Kelvane::TextLabel heading = messages.getMessage(kCancelHeadingStyle);
    heading.text = title;
    renderer.drawText(heading, {centre, std::floor(top - F - 6.0f * s)}, 200.2f);
    Kelvane::TextLabel text = messages.getMessage(kCancelTextStyle);
    text.text = message;
    text.wrapWidth = static_cast<int>(w - 60.0f);
    renderer.drawText(text, {centre, std::floor(top - 2.0f * F - 12.0f * s)}, 200.2f);

    PopupButton confirm;
    const float buttonW = std::floor(82.0f * s);
    confirm.rect = Kelvane::Rect(std::round(w / 2.0f + box.x() - buttonW / 2.0f), std::floor(8.0f * s + box.y()), buttonW,
                                 std::floor(14.0f * s));
    confirm.sheet = kCancelButtonSheet;
    confirm.depth = 200.3f;
    confirm.captionMessage = kCancelConfirmCaption;
    confirm.captionColour = assets.getColor(kCancelCaptionColour);
    if (drawPopupConfirmButton(renderer, keys, pointer, confirm))
        confirmed = true;
    // Comes after the confirm button: close clears the flag, so draw then returns false.
    if (drawPopupCloseButton(renderer, keys, pointer, box, std::floor(10.0f * s), 200.5f))
        close();
    return confirmed;
}
