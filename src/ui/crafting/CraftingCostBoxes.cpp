// What a piece of work costs and brings, and what the player has: the fee a partner asks, the
// experience the player's own crafting gives, the player's gold and carried weight, and the styling of
// the tab's three scroll bars.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Name.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/FactionRegistry.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/ItemHelper.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/items/ItemSlots.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// Works out and draws the small figures around the crafting tab. drawCostHints picks the fee for
// the current mode and passes it to drawFee, then passes the expected experience to
// drawExperienceHint. The fee is drawn only for a partner and the experience only for the player,
// so the two can share the place costIcon gives them. Gold and carried weight have their own
// boxes, placed relative to the picker panel. Sizes are recomputed from the interface scale on
// each call, so nothing here caches a layout.
constexpr int kCostIconSheet = 25;
constexpr int kCoinTile = 2;
constexpr int kExperienceTile = 16;
constexpr int kCostBoxSheet = 30;
constexpr int kCarriedWeightImage = 21;
constexpr int kCostTextColour = 1;
constexpr int kCostShortColour = 4;
constexpr int kCarriedWeightTooltip = 166;
constexpr int kExperienceTooltip = 628;
constexpr int kScrollRail = 155;
constexpr int kScrollHandle = 156;
constexpr int kScrollHandleHovered = 157;
constexpr double kCrafterMarkup = 1.2;

// Multiplies but stops at the largest 64-bit value instead of overflowing. Only a product of two
// positive numbers is capped; a zero or negative operand goes straight to the multiplication.
std::int64_t saturatingTimes(std::int64_t value, std::int64_t factor)
{
    // The test divides because signed overflow is undefined and could not be detected after
    // multiplying. With a value of 5e18 and a factor of 2 the limit is about 4.6e18, so the cap is
    // returned.
    if (value > 0 && factor > 0 && value > std::numeric_limits<std::int64_t>::max() / factor)
        return std::numeric_limits<std::int64_t>::max();
    return value * factor;
}

const Kelvane::Rect kWholeCostImage(0.0f, 0.0f, 1.0f, 1.0f);

} // namespace

// Gives the fee for a single piece; craftingFee multiplies it by the amount. Zero means no fee is
// due, which is the answer for no worker, the player, an empty definition or someone without a
// Member component.
std::int64_t CraftingScreen::workFee(int who, const std::string& definition, std::int64_t baseValue) const
{
    if (who == 0 || who == playerEntityId || definition.empty() || !manager->has<Member>(who))
        return 0;
    const int familyId = manager->getComponent<Member>(who).family;
    const FactionRegistry& factions = FactionRegistry::instance();
    // Taken before the first family lookup and held until return, because both the settlement and
    // its price are read from the shared registry.
    WorldReadLock guard(FactionRegistry::instance().lock);
    // Nobody could be paid: a partner without a family record asks nothing and takes nothing.
    if (!factions.families.contains(familyId))
        return 0;
    const Faction& settlement = factions.getSettlement(factions.getFamilySettlementId(familyId));
    return wholeGoldCeil(settlement.priceOf(baseValue, 1, definition, kCrafterMarkup));
}

// An absent recipe or one without a text id costs nothing. A value that is not a whole number
// counts as a base of 0, which is still passed through workFee.
std::int64_t CraftingScreen::craftingFee(int who) const
{
    const nlohmann::json& recipe = getSelectedRecipe();
    const nlohmann::json& id = memberOrNull(recipe, "id");
    if (!id.is_string())
        return 0;
    const nlohmann::json& value = memberOrNull(recipe, "value");
    const std::int64_t base = value.is_number_integer() ? value.get<std::int64_t>() : 0;
    // wholeGoldCeil has already been applied to the single piece, so a piece at 3 gold made 4
    // times costs exactly 12. The amount counts as at least 1, so a slider at 0 still shows the
    // price of one piece.
    return saturatingTimes(workFee(who, id.get<std::string>(), base), std::max(1, amountSlider.value));
}

std::int64_t CraftingScreen::upgradeFee(int who) const
{
    // An item without a Name has no definition to price, so it is treated like no selection.
    if (selectedItem == 0 || !manager->has<Name>(selectedItem))
        return 0;
    const std::string& definition = manager->getComponent<Name>(selectedItem).definitionId;
    return workFee(who, definition, EntityTemplates::instance().getValue(definition).price);
}

Kelvane::Rect CraftingScreen::costIcon(Kelvane::Renderer& renderer, float side) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float F = static_cast<float>(renderer.getFontHeight());
    // When more than one piece can be made, the icon moves 75 scaled units further along. At scale
    // 2 the offset is 20 without that shift and 170 with it.
    const float offset = amountSlider.maximum < 2 ? 10.0f * s : 10.0f * s + 75.0f * s;
    const float anchorX = std::floor(90.0f * s + slotsPanel.x() + offset);
    const float line = std::floor(F + 6.0f * s);
    const float anchorY = std::floor(10.0f * s + slotsPanel.y());
    // Centres the icon on a line one font height plus 6 scaled units high. At scale 2, font height
    // 16 and side 20, the line is 28 high and the icon starts 208 right of the slots panel's x and
    // 24 past its y.
    return Kelvane::Rect(std::floor(4.0f * s + anchorX), std::floor(line / 2.0f + anchorY - side / 2.0f), side, side);
}

void CraftingScreen::drawCostNumber(Kelvane::Renderer& renderer, const Kelvane::Rect& icon, const std::string& text,
                                    int colourType, float depth) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const float F = static_cast<float>(renderer.getFontHeight());
    Kelvane::TextLabel label(text, assets.getColor(colourType), 2);
    // The text is anchored 2 scaled units before the icon's x, and half a font height is taken off
    // the icon's middle to centre it.
    renderer.drawText(label, {std::floor(icon.x() - 2.0f * s), std::floor(icon.y() + icon.height / 2.0f - F / 2.0f)},
                      depth);
}

void CraftingScreen::drawFee(Kelvane::Renderer& renderer, int who, std::int64_t fee)
{
    if (who == playerEntityId || !manager->has<Member>(who) || fee == 0)
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Rect icon = costIcon(renderer, std::floor(10.0f * s));
    renderer.drawTile(icon, assets.getTileSheet(kCostIconSheet), kCoinTile, 24.1f, s, Kelvane::WHITE);
    // Gold equal to the fee is enough: 50 gold against a fee of 50 keeps the normal colour, while
    // a fee of 51 changes it. A player without Equipment is not marked as short.
    const bool shortOfGold = manager->has<Equipment>(playerEntityId) && manager->getComponent<Equipment>(playerEntityId).gold < fee;
    drawCostNumber(renderer, icon, std::to_string(fee),
                   shortOfGold ? kCostShortColour : kCostTextColour, 24.1f);
}

void CraftingScreen::drawExperienceHint(Kelvane::Renderer& renderer, int who, int experience)
{
    if (who != playerEntityId || experience == 0)
        return;
    // A selected recipe takes precedence over a selected item; the name is needed only to find the
    // skill shown in the tooltip.
    std::string name = selectedRecipeId;
    if (name.empty() && selectedItem != 0 && manager->has<Name>(selectedItem))
        name = manager->getComponent<Name>(selectedItem).definitionId;
    const SkillDatabase& skills = SkillDatabase::instance();
    const std::string skill = skills.findMilestoneSkill(name);
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    // The side grows in whole steps of 10, unlike the fee's icon: at scale 3 it is 20, where the
    // coin is 30.
    const Kelvane::Rect icon = costIcon(renderer, std::floor(10.0f * std::ceil(s / 2.0f)));
    renderer.drawTile(icon, assets.getTileSheet(kCostIconSheet), kExperienceTile, 24.1f, s, Kelvane::WHITE);
    drawCostNumber(renderer, icon, "+" + std::to_string(experience), kCostTextColour, 24.1f);
    Kelvane::InputManager* input = inputs();
    // The skill name is escaped because the message is read as markup, and characters in the name
    // must not be taken for tags.
    if (input != nullptr && icon.contains(interfacePointer(*input)))
        drawTooltipBox(renderer, icon,
                       Kelvane::safeFormat(MessageDatabase::instance().getMessage(kExperienceTooltip).text, experience,
                                           Kelvane::escapeMarkup(skills.getSkill(skill).name)));
}

// Ends 5% of the panel's width before its middle, mirroring carriedWeightBox. For a panel 400 wide
// at scale 2 it covers x offsets 20 to 180 and starts 32 before the panel's y, overlapping the
// panel by 4.
Kelvane::Rect CraftingScreen::goldBox() const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float W = pickerPanel.width;
    const float c = std::floor(18.0f * s);
    const float d = std::floor(0.4f * W);
    return Kelvane::Rect(std::floor(pickerPanel.x() + W / 2.0f - 0.05f * W - d), std::floor(pickerPanel.y() - c + 2.0f * s),
                         d, c);
}

Kelvane::Rect CraftingScreen::carriedWeightBox() const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float W = pickerPanel.width;
    const float c = std::floor(18.0f * s);
    // Keeps at least 60 scaled units of width. At scale 2 a panel 200 wide gives 120 rather than
    // 80, so the box then reaches past the panel's edge.
    const float d = std::floor(std::max(60.0f * s, 0.4f * W));
    return Kelvane::Rect(std::floor(pickerPanel.x() + W / 2.0f + 0.05f * W), std::floor(pickerPanel.y() - c + 2.0f * s),
                         d, c);
}

void CraftingScreen::drawGold(Kelvane::Renderer& renderer)
{
    if (playerEntityId == 0 || !manager->has<Equipment>(playerEntityId))
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Rect box = goldBox();
    renderer.drawTile(box, assets.getTileSheet(kCostBoxSheet), 1, 20.6f, s, Kelvane::WHITE);
    const float g = std::floor(10.0f * s);
    const Kelvane::Rect icon(std::floor(box.x() + 4.0f * s), std::floor(box.y() + box.height / 2.0f - g / 2.0f), g, g);
    renderer.drawTile(icon, assets.getTileSheet(kCostIconSheet), kCoinTile, 20.7f, s, Kelvane::WHITE);
    const float F = static_cast<float>(renderer.getFontHeight());
    Kelvane::TextLabel label(fmt::format("{}", manager->getComponent<Equipment>(playerEntityId).gold),
                             assets.getColor(kCostTextColour), 2);
    renderer.drawText(label, {std::floor(box.x() + box.width - 6.0f * s), std::floor(icon.y() + g / 2.0f - F / 2.0f)},
                      20.8f);
}

void CraftingScreen::drawCarriedWeight(Kelvane::Renderer& renderer)
{
    if (playerEntityId == 0 || !manager->has<Equipment>(playerEntityId))
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Rect box = carriedWeightBox();
    renderer.drawTile(box, assets.getTileSheet(kCostBoxSheet), 1, 20.6f, s, Kelvane::WHITE);
    const float g = std::floor(10.0f * s);
    // The box is 18 scaled units high and the icon 10, so a margin of 4 centres it, apart from
    // rounding.
    const Kelvane::Rect icon(std::floor(box.x() + 4.0f * s), std::floor(box.y() + 4.0f * s), g, g);
    renderer.drawTexture(icon, assets.getUiImage(kCarriedWeightImage), 20.7f, Kelvane::WHITE, kWholeCostImage, s);
    // Capacity is worked out anew on each draw, so a change in the player's attribute or equipment
    // needs no notification here.
    const float capacity = ItemHelper::carryCapacity(*manager, playerEntityId, getCarryAttribute(*manager, playerEntityId));
    const float F = static_cast<float>(renderer.getFontHeight());
    Kelvane::TextLabel label(
        fmt::format("{:.1f} / {:.1f}", manager->getComponent<Equipment>(playerEntityId).carriedWeight, capacity),
        assets.getColor(kCostTextColour), 2);
    renderer.drawText(label, {std::floor(box.x() + box.width - 6.0f * s), std::floor(icon.y() + g / 2.0f - F / 2.0f)},
                      20.8f);
    Kelvane::InputManager* input = inputs();
    if (input != nullptr && box.contains(interfacePointer(*input)))
        drawTooltipBox(renderer, box, MessageDatabase::instance().getMessage(kCarriedWeightTooltip).text);
}

void CraftingScreen::drawScrolls(Kelvane::Renderer& renderer)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    // The style is set before each draw because its margins depend on the current scale; setting
    // it once would leave old sizes after a scale change.
    for (Kelvane::Scroll* scroll : {&listScroll, &ordersScroll, &pickerScroll}) {
        scroll->setStyle(assets.getUiImage(kScrollRail), assets.getUiImage(kScrollHandle),
                         assets.getUiImage(kScrollHandleHovered), s, std::floor(2.0f * s), std::floor(3.0f * s));
        scroll->draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
    }
}

void CraftingScreen::drawCostHints(Kelvane::Renderer& renderer)
{
    // Read once so that the fee and the experience hint refer to the same worker.
    const int who = crafter();
    const std::int64_t fee = mode == kCraftingMode ? craftingFee(who) : upgradeFee(who);
    drawFee(renderer, who, fee);
    // Experience is the chosen ingredients' quality times the amount: quality 3 for 4 pieces shows
    // 12. With a quality of 0 the hint stays hidden.
    drawExperienceHint(renderer, who, chosenIngredientQuality(*manager, slots) * std::max(1, amountSlider.value));
}
