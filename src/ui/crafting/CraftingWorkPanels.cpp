// The upper right panel of the crafting tab chooses what it shows: the item just made until it is
// dismissed, the work in hand with its progress and the player's stamina, or the recipe's slots with
// the craft or upgrade button.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Stamina.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/crafting/Recipes.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/crafting/RecipeSlotMarks.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/EntityTooltip.h"
#include "ui/tooltips/RecipeTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// Draws the panel for both crafting and upgrading, handling hover and clicks in the same pass. The
// two entry methods paint the background, ask crafter() whose Crafter component counts, and take
// the first match among a finished item, work in hand and the recipe slots. That component is the
// shared state: drawWorkPanel reads its plan and can queue the action that carries on, and
// drawResultPanel clears lastItem, which lets the next draw reach the later choices. The rectangle
// helpers derive positions from slotsPanel and the UI scale.
constexpr int kSidePanelImage = 143;
constexpr int kWorkBarBorderImage = 164;
constexpr int kWorkBarFillImage = 165;
constexpr int kWorkBarBlankImage = 1;
constexpr int kProgressWord = 391;
constexpr int kStaminaWord = 17;
constexpr int kResumeCaption = 106;
constexpr int kDismissCaption = 179;
const Kelvane::Rect kWholePanelImage(0.0f, 0.0f, 1.0f, 1.0f);

// Any one of the three is enough. Both callers test lastItem first, so a finished item is shown
// even when another plan is already set.
bool busyCrafter(const Crafter& craft)
{
    return !craft.plannedItem.empty() || craft.plannedUpgrade != 0 || craft.progress != 0.0f;
}

// A part of a bar of `length` that a share of its maximum fills; a maximum of 0 fills nothing.
float barShare(float value, float maximum, float length)
{
    // The negated comparison catches a NaN maximum as well as zero and negative ones, before the
    // division.
    if (!(maximum > 0.0f))
        return 0.0f;
    // Clamping comes first, so a value past the maximum fills the bar and a negative one leaves it
    // empty. With 37.5 of 100 and a length of 140, the floor turns 52.5 into 52.
    return std::floor(std::clamp(value / maximum, 0.0f, 1.0f) * length);
}

} // namespace

// The slot lies 2 units inside a 160 by 36 block centred in slotsPanel; the rest of the width is
// room for the bars. At a UI scale of 3 the factor is 2, so the block is 320 wide and the slot 64
// square. In a panel at x 0 and 600 wide the block starts at 140 and the slot at 144.
Kelvane::Rect CraftingScreen::workSlot() const
{
    const float v = std::ceil(GlobalSettings::instance().getUiScale() / 2.0f);
    const float W = std::floor(160.0f * v), H = std::floor(36.0f * v);
    const float x0 = std::floor(slotsPanel.x() + slotsPanel.width / 2.0f - W / 2.0f);
    const float y0 = std::floor(slotsPanel.y() + slotsPanel.height / 2.0f - H / 2.0f);
    return Kelvane::Rect(std::floor(x0 + 2.0f * v), std::floor(y0 + 2.0f * v), std::floor(32.0f * v), std::floor(32.0f * v));
}

// Repeats the block arithmetic of workSlot(), rounding included, so that the button is centred on
// the same block. The height grows with the font, plus a margin of 6 scaled units.
Kelvane::Rect CraftingScreen::resumeButton(Kelvane::Renderer& renderer) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float v = std::ceil(s / 2.0f);
    const float W = std::floor(160.0f * v);
    const float x0 = std::floor(slotsPanel.x() + slotsPanel.width / 2.0f - W / 2.0f);
    const float bw = std::floor(60.0f * s);
    const float bh = std::floor(static_cast<float>(renderer.getFontHeight()) + 6.0f * s);
    return Kelvane::Rect(std::floor(x0 + W / 2.0f - bw / 2.0f), std::floor(slotsPanel.y() + 10.0f * s), bw, bh);
}

// Centred on the 36 unit box that drawResultPanel() draws. The box's size and x are worked out
// here a second time, so the two formulas must stay in step.
Kelvane::Rect CraftingScreen::resultButton(Kelvane::Renderer& renderer) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float g = std::floor(36.0f * std::ceil(s / 2.0f));
    const float boxX = std::floor(slotsPanel.x() + slotsPanel.width / 2.0f - g / 2.0f);
    const float bw = std::floor(60.0f * s);
    const float bh = std::floor(static_cast<float>(renderer.getFontHeight()) + 6.0f * s);
    return Kelvane::Rect(std::floor(boxX + g / 2.0f - bw / 2.0f), std::floor(slotsPanel.y() + 10.0f * s), bw, bh);
}

void CraftingScreen::drawCraftingSide(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const float s = GlobalSettings::instance().getUiScale();
    renderer.drawTexture(slotsPanel, AssetRegistry::instance().getUiImage(kSidePanelImage), 20.2f, Kelvane::WHITE,
                         kWholePanelImage, s);
    const int who = crafter();
    // The background is already drawn, so without a crafter the panel stays empty instead of
    // vanishing.
    if (who == 0 || !manager->has<Crafter>(who))
        return;
    const Crafter& craft = manager->getComponent<Crafter>(who);
    if (craft.lastItem != 0) {
        drawResultPanel(renderer, pointer, who);
        return;
    }
    // Work in hand is shown here for the player alone; when another crafter is chosen, the slots
    // stay on screen even while that crafter is busy.
    if (who == playerEntityId && busyCrafter(craft)) {
        drawWorkPanel(renderer, pointer, who);
        return;
    }
    drawSlotRows(renderer, pointer);
    drawResult(renderer, pointer);
    drawCraftButton(renderer, pointer, who, craftingFee(who));
    drawAmountSlider(renderer);
    if (!selectedRecipeId.empty())
        drawCostHints(renderer);
}

// Follows the order of drawCraftingSide(), but a busy crafter brings up the work panel whoever it
// is, there is no amount slider, and the cost hints depend on a selected item instead of a recipe.
void CraftingScreen::drawUpgradingSide(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const float s = GlobalSettings::instance().getUiScale();
    renderer.drawTexture(slotsPanel, AssetRegistry::instance().getUiImage(kSidePanelImage), 20.2f, Kelvane::WHITE,
                         kWholePanelImage, s);
    const int who = crafter();
    if (who == 0 || !manager->has<Crafter>(who))
        return;
    const Crafter& craft = manager->getComponent<Crafter>(who);
    if (craft.lastItem != 0) {
        drawResultPanel(renderer, pointer, who);
        return;
    }
    if (busyCrafter(craft)) {
        drawWorkPanel(renderer, pointer, who);
        return;
    }
    drawSlotRows(renderer, pointer);
    drawResult(renderer, pointer);
    drawUpgradeButton(renderer, pointer, who, upgradeFee(who));
    if (selectedItem != 0)
        drawCostHints(renderer);
}

void CraftingScreen::drawWorkPanel(Kelvane::Renderer& renderer, glm::vec2 pointer, int who)
{
    const Crafter& craft = manager->getComponent<Crafter>(who);
    // Past this point at least one plan is set, which the choice between crafting and upgrading at
    // the end relies on.
    if (craft.plannedItem.empty() && craft.plannedUpgrade == 0)
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const Kelvane::Rect slot = workSlot();
    const float c = slot.width;
    std::string definitionId = craft.plannedItem;
    const auto target = static_cast<int>(craft.plannedUpgrade);
    // An upgrade plan holds an entity, not a definition, so the id comes from that entity's Name.
    // If both plans are set the planned item wins, here and at the button below.
    if (definitionId.empty() && target != 0 && manager->has<Name>(target))
        definitionId = manager->getComponent<Name>(target).definitionId;
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(definitionId);
    drawItemImage(definition, renderer, slot, 20.7f, Kelvane::WHITE);
    const bool hovered = slot.contains(pointer);
    std::vector<int> missing;
    // Without both components the search is skipped and the list stays empty.
    if (manager->has<Equipment>(who) && manager->has<Position2D>(who))
        missing = findMissingTools(*manager, who, RegionMap::instance(), definition, manager->getComponent<Equipment>(who),
                                   manager->getComponent<Position2D>(who));
    drawRecipeSlotMarks(*manager, renderer, slot, definition, slotsPanel, who, true, missing);
    if (hovered && manager->has<Equipment>(playerEntityId) && manager->has<Position2D>(playerEntityId)) {
        const float minutes = craftingTime(*manager, RegionMap::instance(), playerEntityId, definition,
                                           manager->getComponent<Equipment>(playerEntityId),
                                           manager->getComponent<Position2D>(playerEntityId));
        drawRecipeTooltip(renderer, slot, definition, missing, minutes, CrafterEntry{});
    }
    drawSelectionFrame(renderer, slot, slotsPanel, hovered, false);

    // Both bars share this size and x. Progress covers 4 to 8 units past the slot's middle and
    // stamina the same span before it, so 8 units stay free between them.
    const float L = std::floor(70.0f * s), B = std::floor(4.0f * s);
    const float xb = std::floor(slot.x() + slot.width + 6.0f * s);
    const Kelvane::Rect progressBorder(xb, std::floor(slot.y() + c / 2.0f + 4.0f * s), L, B);
    renderer.drawTexture(progressBorder, assets.getUiImage(kWorkBarBorderImage), 20.2f, Kelvane::WHITE, kWholePanelImage, s);
    const float filled = barShare(craft.progress, 100.0f, 70.0f * s);
    renderer.drawTexture(Kelvane::Rect(std::floor(xb + s), std::floor(progressBorder.y() + s), filled, std::floor(B - 2.0f * s)),
                         assets.getUiImage(kWorkBarFillImage), 20.4f, Kelvane::WHITE, kWholePanelImage, s);
    if (progressBorder.contains(pointer))
        drawTooltipBox(renderer, progressBorder,
                       fmt::format("{}: {:.0f}%", messages.getMessage(kProgressWord).text, craft.progress));

    // The stamina field counts what has been spent, so the remainder is maxStamina minus it. With
    // a maximum of 200, 50 spent and 20 fatigue, the tooltip reads 150 / 180, as fatigue lowers
    // the second figure.
    if (manager->has<Stamina>(playerEntityId)) {
        const Stamina& stamina = manager->getComponent<Stamina>(playerEntityId);
        const Kelvane::Rect border(xb, std::floor(slot.y() + c / 2.0f - 8.0f * s), L, B);
        renderer.drawTexture(border, assets.getUiImage(kWorkBarBorderImage), 20.2f, Kelvane::WHITE, kWholePanelImage, s);
        const Kelvane::Texture& blank = assets.getUiImage(kWorkBarBlankImage);
        const float inner = std::floor(B - 2.0f * s), y = std::floor(border.y() + s);
        renderer.drawTexture(Kelvane::Rect(std::floor(xb + s), y, std::floor(68.0f * s), inner), blank, 20.3f,
                             Kelvane::Color(172, 153, 133, 255));
        renderer.drawTexture(Kelvane::Rect(std::floor(xb + s), y,
                                           barShare(stamina.maxStamina - stamina.stamina, stamina.maxStamina, 70.0f * s),
                                           inner),
                             blank, 20.4f, Kelvane::Color(192, 176, 27, 255));
        // Fatigue has its own maximum and grows from the far end, so its start moves back by its
        // length. At a scale of 2 with xb at 100, L is 140 and a length of 14 runs from 224 to
        // 238, one scaled unit inside the border.
        const float fatigue = barShare(stamina.fatigue, stamina.maxFatigue, 70.0f * s);
        renderer.drawTexture(Kelvane::Rect(std::floor(xb + L - s - fatigue), y, fatigue, inner), blank, 20.5f,
                             Kelvane::Color(176, 101, 43, 255));
        if (border.contains(pointer))
            drawTooltipBox(renderer, border,
                           fmt::format("{}: {} / {}", messages.getMessage(kStaminaWord).text,
                                       static_cast<long long>(stamina.maxStamina - stamina.stamina),
                                       static_cast<long long>(stamina.maxStamina - stamina.fatigue)));
    }

    // The button is for a player whose plan is set but whose action queue is empty. Once it has
    // queued an action, it stays away until the queue is empty again.
    if (playerEntityId == 0 || !manager->has<Actor>(playerEntityId) ||
        !manager->getComponent<Actor>(playerEntityId).actionQueue.empty() || who != playerEntityId)
        return;
    const Kelvane::Rect button = resumeButton(renderer);
    const bool inside = button.contains(pointer);
    drawWorkButton(renderer, button, inside ? 0 : 1, kResumeCaption);
    if (inside && leftClick()) {
        clickSound();
        consumeLeft();
        // The action is given no target: the plan stays in the Crafter component, and this choice
        // settles just the kind of work.
        manager->getComponent<Actor>(playerEntityId)
            .actionQueue.push_back(craft.plannedItem.empty()
                                       ? Action(ActionType::Upgrading, "Upgrading", 0, Kelvane::noPosition)
                                       : Action(ActionType::Creating, "Crafting", 0, Kelvane::noPosition));
    }
}

void CraftingScreen::drawResultPanel(Kelvane::Renderer& renderer, glm::vec2 pointer, int who)
{
    Crafter& craft = manager->getComponent<Crafter>(who);
    const auto item = static_cast<int>(craft.lastItem);
    const float s = GlobalSettings::instance().getUiScale();
    const float v = std::ceil(s / 2.0f);
    const float g = std::floor(36.0f * v);
    const Kelvane::Rect box(std::floor(slotsPanel.x() + slotsPanel.width / 2.0f - g / 2.0f),
                            std::floor(slotsPanel.y() + slotsPanel.height / 2.0f - g / 2.0f), g, g);
    const bool present = manager->has<Item>(item);
    if (present) {
        // Hovering counts on the inner 32 units, not on the rim: at a factor of 2 that is 64 of
        // 72, inset by 4.
        const Kelvane::Rect hoverArea(std::floor(box.x() + 2.0f * v), std::floor(box.y() + 2.0f * v), std::floor(32.0f * v),
                                      std::floor(32.0f * v));
        const bool hovered = hoverArea.contains(pointer);
        if (hovered) {
            const std::string race =
                manager->has<Humanoid>(playerEntityId) ? manager->getComponent<Humanoid>(playerEntityId).race : std::string();
            drawEntityTooltip(*manager, item, box, renderer, race, false, true);
        }
        drawItemSlot(renderer, box, slotsPanel, 20.3f, hovered, true, manager->getComponent<Item>(item).rarity, false);
        drawItemInSlot(*manager, static_cast<std::uint32_t>(item), renderer, box, slotsPanel, 20.4f, false, 0, false);
    }
    // A product already gone (used up, sold) can still be dismissed: the panel never stays stuck.
    const Kelvane::Rect button = resultButton(renderer);
    const bool inside = button.contains(pointer);
    drawWorkButton(renderer, button, inside ? 0 : 1, kDismissCaption);
    if (inside && leftClick()) {
        clickSound();
        consumeLeft();
        // Clearing lastItem releases the panel. The slots are settled before they are refilled
        // from the selected item, and the refill is skipped if that entity no longer has a Name.
        craft.lastItem = 0;
        settleSlots();
        if (selectedItem != 0 && manager->has<Name>(selectedItem))
            fillSlotsFromItem(*manager, selectedItem, slots);
    }
}
