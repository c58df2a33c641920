// The craft and upgrade buttons under the slot rows. The player's own work starts at once as a queued
// action; with a partner the press places an order with the partner's workplace: the fee goes to the
// partner's family, the chosen ingredients (and an item to improve) go to the partner, who takes the
// order at once when idle.

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/util/TextUtils.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Stackable.h"
#include "core/WorldClock.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/crafting/CraftingOrders.h"
#include "systems/crafting/Recipes.h"
#include "systems/items/ItemHelper.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kWorkButtonSheet = 31;
// Shown when the button cannot be used; a usable one takes tile 0 under the pointer and tile 1
// otherwise.
constexpr int kDisabledTile = 4;
constexpr int kOrderCaption = 479;
constexpr int kOwnCraftCaption = 106;
constexpr int kOwnImproveCaption = 501;
constexpr int kCannotActTooltip = 564;
constexpr int kMissingTooltip = 549;
constexpr int kStillNeededTooltip = 778;
constexpr int kCoolingDownTooltip = 627;
constexpr int kUnknownRecipeTooltip = 502;
constexpr int kOrderSound = 58;
constexpr int kButtonColour = 1;

bool holdsActor(Manager& manager, int entity)
{
    return entity != 0 && manager.has<Actor>(entity);
}

// Replaces whatever the entity was about to do, since the queue is emptied first. The entity must
// have an Actor; both callers make sure of it through holdsActor.
void queueWork(Manager& manager, int entity, int type, const char* name)
{
    std::deque<Action>& queue = manager.getComponent<Actor>(entity).actionQueue;
    queue.clear();
    queue.push_back(Action(type, name, 0, Kelvane::noPosition));
}

} // namespace

// One chosen entity that does not stack limits the batch to a single piece, because it cannot be
// used up several times over. Otherwise the slider decides, with at least one.
int CraftingScreen::batchAmount() const
{
    for (const auto& [entity, slotsHeld] : chosenIngredientEntities(slots))
        if (!manager->has<Stackable>(entity))
            return 1;
    return std::max(1, amountSlider.value);
}

// Compares each chosen entity with its own need rather than totals per kind. A stack filling 2
// slots in a batch of 3 must hold 6 units; an entity that does not stack counts as one unit. Each
// must also be in the player's backpack and not be listed as used up. Both commit methods rely on
// this before consuming anything.
bool CraftingScreen::holdsChosenIngredients(int times) const
{
    if (playerEntityId == 0 || !manager->has<Equipment>(playerEntityId))
        return false;
    const Equipment& equipment = manager->getComponent<Equipment>(playerEntityId);
    for (const auto& [entity, slotsHeld] : chosenIngredientEntities(slots)) {
        const auto id = static_cast<std::uint32_t>(entity);
        if (!manager->has<Name>(entity) ||
            std::find(equipment.backpack.begin(), equipment.backpack.end(), id) == equipment.backpack.end() ||
            std::find(equipment.usedUpItems.begin(), equipment.usedUpItems.end(), id) != equipment.usedUpItems.end())
            return false;
        const long long units = manager->has<Stackable>(entity) ? manager->getComponent<Stackable>(entity).count : 1;
        if (units < static_cast<long long>(slotsHeld) * times)
            return false;
    }
    return true;
}

// Brings the slots back in line with the pack after ingredients were consumed. Entities that are
// gone are zeroed first, so the trimming and validation that follow work on what the player still
// holds.
void CraftingScreen::settleSlots()
{
    const Equipment* equipment =
        playerEntityId != 0 && manager->has<Equipment>(playerEntityId) ? &manager->getComponent<Equipment>(playerEntityId) : nullptr;
    for (std::vector<int>* row : {&slots.ingredients, &slots.magic})
        for (int& entity : *row) {
            if (entity == 0)
                continue;
            const auto id = static_cast<std::uint32_t>(entity);
            // The order of the tests matters: the null check on equipment stands before its lists
            // are read. Without Equipment every filled slot is therefore emptied.
            const bool spent = !manager->has<Name>(entity) || equipment == nullptr ||
                               std::find(equipment->usedUpItems.begin(), equipment->usedUpItems.end(), id) !=
                                   equipment->usedUpItems.end() ||
                               std::find(equipment->backpack.begin(), equipment->backpack.end(), id) ==
                                   equipment->backpack.end() ||
                               (manager->has<Stackable>(entity) && manager->getComponent<Stackable>(entity).count <= 0);
            if (spent)
                entity = 0;
        }
    trimSlotsToStacks(*manager, slots);
    if (mode == kCraftingMode)
        validateSlots(*manager, currentSlotNeeds(), slots);
}

void CraftingScreen::refreshOrders()
{
    playerOrders.clear();
    if (playerEntityId == 0)
        return;
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // Reading needs only shared access, while cancelling locks exclusively to erase. The list can
    // go out of date once the guard is released, which is why cancelling looks the order up again.
    std::shared_lock guard(buildings.lock);
    playerOrders = buildings.getPlayerOrders(static_cast<unsigned>(playerEntityId.load()));
}

// Gathers what stands in the way of crafting, without starting anything. It does alter state,
// though: a cooldown found to be over is erased from the Crafter. The button uses one result for
// its click, tile and tooltip.
CraftingScreen::CraftChecks CraftingScreen::craftChecks(int who)
{
    CraftChecks checks;
    const nlohmann::json& recipe = getSelectedRecipe();
    if (recipe.is_null() || !holdsActor(*manager, playerEntityId) || who == 0 || !manager->has<Crafter>(who))
        return checks;
    Crafter& craft = manager->getComponent<Crafter>(who);
    checks.blocked = !hasEnoughIngredients(recipe, slots.ingredients);
    const nlohmann::json& id = memberOrNull(recipe, "id");
    const nlohmann::json& cooldown = memberOrNull(memberOrNull(recipe, "craftable"), "cooldown");
    if (id.is_string() && cooldown.is_number()) {
        const auto end = craft.cooldowns.find(id.get<std::string>());
        if (end != craft.cooldowns.end()) {
            const WorldClock& clock = WorldClock::instance();
            // Whole days are turned into minutes and the minute difference, which may be negative,
            // is added. With 1440 minutes a day, an end one day later but 30 minutes earlier in
            // the day leaves 1410.
            const double remaining =
                (static_cast<double>(end->second.year - clock.year) * clock.daysPerYear + (end->second.day - clock.day)) *
                    clock.minutesPerDay +
                std::trunc(static_cast<double>(end->second.minute - clock.minute));
            const double length = cooldown.get<double>();
            // The length is tested first, which keeps a zero out of the division. For a positive
            // length only the sign of the quotient counts: zero or less means the time has passed.
            if (length <= 0.0 || remaining / length <= 0.0)
                craft.cooldowns.erase(end);
            else
                checks.coolingDown = true;
        }
    }
    ++toolSearches;
    checks.missingTools = findMissingToolsWithWorkplace(*manager, who, recipe);
    // For a partner, tools the workplace can supply are struck off. The list becomes empty only if
    // every one is found there, and the button needs it empty to be enabled.
    if (who != playerEntityId)
        while (!checks.missingTools.empty() && findToolInWorkplace(*manager, who, checks.missingTools.back()).entity != 0)
            checks.missingTools.pop_back();
    return checks;
}

// Builds the list for the tooltip, for instance "Iron bar x2, Hammer". The result is empty when no
// recipe is selected or nothing can be named, and the button then falls back to a general line.
std::string CraftingScreen::missingForCraft(const CraftChecks& checks) const
{
    if (getSelectedRecipe().is_null())
        return {};
    const CraftingSlotNeeds needs = currentSlotNeeds();
    const MessageDatabase& messages = MessageDatabase::instance();
    // Names in slot order, each once with how many of its slots are empty.
    std::vector<std::pair<std::string, int>> lacking;
    // Searching a vector keeps the order of first mention, which a map would lose. Names are
    // merged by their text, so two slots that read alike become one entry.
    const auto note = [&lacking](const std::string& name) {
        const auto known = std::find_if(lacking.begin(), lacking.end(), [&](const auto& e) { return e.first == name; });
        if (known == lacking.end())
            lacking.emplace_back(name, 1);
        else
            ++known->second;
    };
    const int named = static_cast<int>(needs.definitions.size());
    for (int slot = 0; slot < needs.ingredientSlots() && slot < static_cast<int>(kCraftingSlotCount); ++slot) {
        if (slots.ingredients[static_cast<std::size_t>(slot)] != 0)
            continue;
        if (slot < named) {
            const std::string& id = needs.definitions[static_cast<std::size_t>(slot)];
            const nlohmann::json& name = memberOrNull(EntityDatabase::instance().getDefinitionJson(id), "name");
            note(name.is_string() ? name.get<std::string>() : id);
        } else {
            // Slots come in two runs, first exact definitions and then resource types. With 2
            // definitions, slot 3 is types[1].
            note(messages.getResourceType(needs.types[static_cast<std::size_t>(slot - named)]));
        }
    }
    for (int tool : checks.missingTools)
        note(messages.getToolType(tool));
    std::vector<std::string> parts;
    for (const auto& [name, count] : lacking)
        parts.push_back(count > 1 ? Kelvane::safeFormat("{} x{}", name, count) : name);
    return Kelvane::joinStrings(parts, ", ");
}

// Places the order and then hands the goods over. Refusals come before the first consumption, so a
// false result leaves ingredients and item with the player. The caller must already have confirmed
// through holdsChosenIngredients that the stacks cover the whole batch, since that is not tested
// here.
bool CraftingScreen::placeOrder(int who, CraftingOrder order, std::int64_t fee, int times)
{
    if (!manager->has<Equipment>(playerEntityId))
        return false;
    const bool upgrading = order.kind == 2;
    if (upgrading) {
        // The item goes straight into the crafter's pack: no room there, no order.
        if (!manager->has<Equipment>(who))
            return false;
        const std::vector<std::uint32_t>& pack = manager->getComponent<Equipment>(who).backpack;
        // A zero entry in the backpack is a free place.
        if (std::find(pack.begin(), pack.end(), 0u) == pack.end())
            return false;
    }
    if (placeCraftingOrder(*manager, playerEntityId, who, order, fee, FactionRegistry::instance(),
                           BuildingRegistry::instance()) != OrderRefusal::None)
        return false;
    Equipment& equipment = manager->getComponent<Equipment>(playerEntityId);
    std::map<int, int> handed = chosenIngredientEntities(slots);
    // Slots per entity become units for the whole batch: 2 slots and 3 pieces take 6.
    for (auto& [entity, amount] : handed)
        amount *= times;
    consumeResources(*manager, equipment, handed);
    if (upgrading) {
        const int item = static_cast<int>(order.result);
        // Taken from the player before it enters the crafter's pack, so that it is not held by
        // both. The free place was looked for before the order was placed.
        ItemHelper::takeFromHolders(*manager, item);
        ItemHelper::putInContainer(*manager, item, manager->getComponent<Equipment>(who), true, false);
        ItemHelper::recomputeCarriedWeight(*manager, manager->getComponent<Equipment>(who));
        ItemHelper::refreshInventoryState(*manager, playerEntityId);
    }
    ItemHelper::recomputeCarriedWeight(*manager, equipment);
    return true;
}

// Tests the components again because the code below fetches them without asking. Work by the
// player is planned on their own Crafter; for anyone else it becomes an order. Slots are settled
// only when one of the two succeeded.
bool CraftingScreen::commitCraft(int who, std::int64_t fee)
{
    const nlohmann::json& recipe = getSelectedRecipe();
    const nlohmann::json& id = memberOrNull(recipe, "id");
    if (!id.is_string() || !holdsActor(*manager, playerEntityId) || !manager->has<Equipment>(playerEntityId) ||
        who == 0 || !manager->has<Crafter>(who))
        return false;
    const int count = batchAmount();
    if (!holdsChosenIngredients(count))
        return false;
    bool done = false;
    if (who == playerEntityId) {
        Crafter& craft = manager->getComponent<Crafter>(who);
        // One piece of own work at a time: starting over a planned item or upgrade would overwrite
        // its ingredients and progress. Tested before queueWork, which would drop the queued
        // action.
        if (!craft.plannedItem.empty() || craft.plannedUpgrade != 0)
            return false;
        queueWork(*manager, playerEntityId, ActionType::Creating, "Crafting");
        craft.plannedItem = id.get<std::string>();
        craft.batchCount = count;
        craft.progress = 0.0f;
        craft.ingredients.clear();
        consumeIngredients(*manager, craft, manager->getComponent<Equipment>(playerEntityId),
                           chosenIngredientEntities(slots), count);
        done = true;
    } else {
        CraftingOrder order;
        order.kind = 1;
        order.item = id.get<std::string>();
        order.quantity = count;
        // Amounts are for one piece, with the batch in quantity; cancelling multiplies the two to
        // work out the refund.
        order.ingredients = chosenIngredientNames(*manager, slots);
        done = placeOrder(who, order, fee, count);
        if (done) {
            pickerResource.clear();
            pickerResourceType = -1;
            playMenuSound(kOrderSound);
            refreshOrders();
        }
    }
    if (done)
        settleSlots();
    return done;
}

bool CraftingScreen::commitUpgrade(int who, std::int64_t fee)
{
    const int item = selectedItem;
    if (item == 0 || !manager->has<Name>(item) || !holdsActor(*manager, playerEntityId) ||
        !manager->has<Equipment>(playerEntityId) || who == 0 || !manager->has<Crafter>(who) ||
        !holdsChosenIngredients(1))
        return false;
    if (who == playerEntityId) {
        Crafter& craft = manager->getComponent<Crafter>(who);
        if (!craft.plannedItem.empty() || craft.plannedUpgrade != 0)
            return false;
        queueWork(*manager, playerEntityId, ActionType::Upgrading, "Upgrading");
        // Names and quality are read while the chosen entities are still whole, since consuming
        // may use them up. They are stored only after that, replacing anything consumeIngredients
        // left in the Crafter's ingredients.
        std::map<std::string, int> names = chosenIngredientNames(*manager, slots);
        const int quality = chosenIngredientQuality(*manager, slots);
        craft.plannedUpgrade = static_cast<std::uint32_t>(item);
        craft.progress = 0.0f;
        consumeIngredients(*manager, craft, manager->getComponent<Equipment>(playerEntityId),
                           chosenIngredientEntities(slots), 1);
        craft.ingredients = std::move(names);
        craft.upgradeScore = quality;
        settleSlots();
        return true;
    }
    CraftingOrder order;
    order.kind = 2;
    order.quantity = 1;
    // The item field stays unset and result carries the entity, which is how the cancel window
    // tells an improvement from a new piece.
    order.result = static_cast<unsigned>(item);
    order.ingredients = chosenIngredientNames(*manager, slots);
    if (!placeOrder(who, order, fee, 1))
        return false;
    refreshOrders();
    // The item is now with the crafter, so selection and slots are cleared outright rather than
    // settled.
    selectedItem = 0;
    slots = CraftingSlots{};
    pickerResource.clear();
    pickerResourceType = -1;
    return true;
}

// Shared by both work buttons, which therefore occupy the same place. The height follows the font
// so that the caption fits: at scale 1 and a font height of 14 it is 60 by 20.
Kelvane::Rect CraftingScreen::craftButton(Kelvane::Renderer& renderer) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float F = static_cast<float>(renderer.getFontHeight());
    return Kelvane::Rect(std::floor(10.0f * s + slotsPanel.x()), std::floor(10.0f * s + slotsPanel.y()),
                         std::floor(60.0f * s), std::floor(F + 6.0f * s));
}

void CraftingScreen::drawWorkButton(Kelvane::Renderer& renderer, const Kelvane::Rect& button, int tile, int caption)
{
    shownWorkButton = button;
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTile(button, assets.getTileSheet(kWorkButtonSheet), tile, 20.3f, s, Kelvane::WHITE);
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(caption);
    label.color = assets.getColor(kButtonColour);
    label.alignment = 1;
    const float F = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(label,
                      {std::floor(button.width / 2.0f + button.x()), std::floor(button.height / 2.0f + button.y() - F / 2.0f)},
                      20.4f, 0.0f, -100.0f);
}

// The checks are made before the click is handled, and tile and tooltip use the same results, so a
// press that starts work shows its effect on the next draw.
void CraftingScreen::drawCraftButton(Kelvane::Renderer& renderer, glm::vec2 pointer, int who, std::int64_t fee)
{
    const Kelvane::Rect button = craftButton(renderer);
    const bool inside = button.contains(pointer);
    const bool hasActor = holdsActor(*manager, playerEntityId);
    const bool chosen = !getSelectedRecipe().is_null();
    const CraftChecks checks = craftChecks(who);
    const std::int64_t gold =
        manager->has<Equipment>(playerEntityId) ? manager->getComponent<Equipment>(playerEntityId).gold : 0;
    // Cooldown is left out: a cooling recipe keeps the normal tile, but the click starts nothing
    // and the tooltip gives the reason.
    const bool enabled = chosen && hasActor && !checks.blocked && checks.missingTools.empty() && gold >= fee;
    if (inside && leftClick() && chosen && hasActor) {
        clickSound();
        consumeLeft();
        if (enabled && !checks.coolingDown)
            commitCraft(who, fee);
    }
    drawWorkButton(renderer, button, !enabled ? kDisabledTile : (inside ? 0 : 1),
                   who == playerEntityId ? kOwnCraftCaption : kOrderCaption);
    if (!inside)
        return;
    const MessageDatabase& messages = MessageDatabase::instance();
    if (!hasActor)
        drawTooltipBox(renderer, button, messages.getMessage(kCannotActTooltip).text);
    else if (!enabled && (checks.blocked || !checks.missingTools.empty())) {
        // Naming what is lacking, where the one line for all left the player to guess.
        const std::string missing = missingForCraft(checks);
        // The list of names can be empty though the ingredients do not suffice, as when every slot
        // is filled; the general line stands in then.
        drawTooltipBox(renderer, button,
                       missing.empty() ? messages.getMessage(kMissingTooltip).text
                                       : Kelvane::safeFormat(messages.getMessage(kStillNeededTooltip).text, missing));
    }
    else if (checks.coolingDown)
        drawTooltipBox(renderer, button, messages.getMessage(kCoolingDownTooltip).text);
}

void CraftingScreen::drawUpgradeButton(Kelvane::Renderer& renderer, glm::vec2 pointer, int who, std::int64_t fee)
{
    const Kelvane::Rect button = craftButton(renderer);
    const bool inside = button.contains(pointer);
    const bool hasActor = holdsActor(*manager, playerEntityId);
    const bool filled = std::any_of(slots.ingredients.begin(), slots.ingredients.end(), [](int e) { return e != 0; }) ||
                        std::any_of(slots.magic.begin(), slots.magic.end(), [](int e) { return e != 0; });
    const bool named = selectedItem != 0 && manager->has<Name>(selectedItem);
    // The worker must know the recipe of the item's own definition. This is not part of enabled,
    // so an unknown recipe alone keeps the normal tile: the click is ignored and the tooltip
    // explains why.
    const bool known = named && who != 0 && manager->has<Crafter>(who) &&
                       manager->getComponent<Crafter>(who).knownRecipes.contains(
                           manager->getComponent<Name>(selectedItem).definitionId);
    const std::int64_t gold =
        manager->has<Equipment>(playerEntityId) ? manager->getComponent<Equipment>(playerEntityId).gold : 0;
    const bool enabled = selectedItem != 0 && filled && gold >= fee && hasActor;
    const MessageDatabase& messages = MessageDatabase::instance();
    // Keeps the tooltip from being drawn twice in the frame of a click without an actor.
    bool tooltipShown = false;
    if (named && inside && leftClick() && known && filled && gold >= fee) {
        if (!hasActor) {
            drawTooltipBox(renderer, button, messages.getMessage(kCannotActTooltip).text);
            tooltipShown = true;
        } else {
            clickSound();
            consumeLeft();
            // Placing an order clears selectedItem, so the code after this uses the flags computed
            // above and does not look the item up again.
            commitUpgrade(who, fee);
        }
    }
    drawWorkButton(renderer, button, !enabled ? kDisabledTile : (inside ? 0 : 1),
                   who == playerEntityId ? kOwnImproveCaption : kOrderCaption);
    if (!named || !inside || tooltipShown)
        return;
    if (!hasActor)
        drawTooltipBox(renderer, button, messages.getMessage(kCannotActTooltip).text);
    else if (!known)
        drawTooltipBox(renderer, button, messages.getMessage(kUnknownRecipeTooltip).text);
}
