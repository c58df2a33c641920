// The upper right panel of the crafting tab: the chosen recipe's ingredient row and magic row, its
// result, how many to make, and picking ingredients up into the slots.

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Resource.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/crafting/RecipeSlotMarks.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/tooltips/EntityTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kSlotBackgroundImage = 5;
constexpr int kSlotLightBackgroundImage = 6;
constexpr int kAmountBoxImage = 102;
// drawResourceTypeSlot uses the resource type itself as the tile index in this sheet, so the order
// of its tiles and the type numbers have to change together.
constexpr int kResourceTypeSheet = 37;
constexpr int kMagicSlotTile = 0;
constexpr int kSpareSlotTile = 12;
constexpr int kAnyMaterialMessage = 415;
constexpr int kSameKindMessage = 597;

const Kelvane::Rect kWholeSlotImage(0.0f, 0.0f, 1.0f, 1.0f);

// Half the interface scale, rounded up so that slots grow in whole steps: scales 1 and 2 give 1,
// scale 3 gives 2.
float slotScale()
{
    return std::ceil(GlobalSettings::instance().getUiScale() / 2.0f);
}

void drawSlotBackground(Kelvane::Renderer& renderer, const Kelvane::Rect& slot, const Kelvane::Rect& clip, bool lit,
                        Kelvane::Color colour = Kelvane::WHITE)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTexture(slot, assets.getUiImage(lit ? kSlotLightBackgroundImage : kSlotBackgroundImage), 20.3f,
                         colour, kWholeSlotImage, slotScale(), clip);
}

// Passed to drawItemSlot where placed entities pass their Item rarity, so a slot that shows only a
// definition is framed by its template's quality.
int resourceQualityOf(const std::string& definition)
{
    return EntityTemplates::instance().getResource(definition).quality;
}

} // namespace

// Measured up from the panel's lower edge. At interface scale 2 the edge e is 32, so slot 0 starts
// 24 to the right of the panel's left side, slot 1 at 68, and both start 70 above its bottom.
// Drawing and handleSlotMouse both use this rectangle, so what is seen and what takes a drop stay
// the same area.
Kelvane::Rect CraftingScreen::ingredientSlot(int index) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float e = std::floor(32.0f * slotScale());
    const float top = slotsPanel.y() + slotsPanel.height;
    return Kelvane::Rect(std::floor((6.0f * s + e) * static_cast<float>(index) + 10.0f * s + slotsPanel.x() + 2.0f * s),
                         std::floor(top - 13.0f * s - 2.0f * s - (4.0f * s + e)), e, e);
}

// Uses the same columns as ingredientSlot, one row higher. At interface scale 2 the row starts 118
// above the panel's bottom against 70 for the ingredients, which leaves a gap of 16 between the
// 32-high slots.
Kelvane::Rect CraftingScreen::magicSlot(int index) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float e = std::floor(32.0f * slotScale());
    const float top = slotsPanel.y() + slotsPanel.height;
    return Kelvane::Rect(std::floor(10.0f * s + slotsPanel.x() + 2.0f * s + (6.0f * s + e) * static_cast<float>(index)),
                         std::floor(top - 13.0f * s - 6.0f * s - 2.0f * (4.0f * s + e)), e, e);
}

// Stands in the column after the fifth slot, pushed a little further right, and about halfway
// between the two rows in height. At interface scale 2 it starts 252 from the panel's left side
// and 92 above its bottom.
Kelvane::Rect CraftingScreen::resultSlot() const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float e = std::floor(32.0f * slotScale());
    const float top = slotsPanel.y() + slotsPanel.height;
    return Kelvane::Rect(std::floor(10.0f * s + slotsPanel.x() + 6.0f * s + (6.0f * s + e) * 5.0f),
                         std::floor(top - 13.0f * s - 2.0f * s - (1.5f * e + 7.0f * s)), e, e);
}

// Draws both rows and, through the slot functions, also handles the clicks on them. In upgrading
// mode the selected item decides whether there is anything to show, otherwise the selected recipe
// does.
void CraftingScreen::drawSlotRows(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const bool upgrading = mode == kUpgradingMode;
    if (upgrading ? (selectedItem == 0 || !manager->has<Name>(selectedItem)) : getSelectedRecipe().is_null())
        return;
    if (!upgrading && !getSelectedRecipe().contains("craftable"))
        return;
    const CraftingSlotNeeds needs = currentSlotNeeds();
    // i runs on through definitions, types and spare slots without a reset, which gives the
    // numbering fitsIngredientSlot expects. It indexes five-entry lists directly, so the needs
    // must already be cut to five.
    int i = 0;
    for (const std::string& definition : needs.definitions) {
        const bool preFilled = upgrading && !slots.upgradeIngredients[static_cast<std::size_t>(i)].empty();
        drawResourceSlot(renderer, pointer, definition, i++, preFilled);
    }
    for (int type : needs.types) {
        const std::string builtIn = upgrading ? slots.upgradeIngredients[static_cast<std::size_t>(i)] : std::string();
        drawResourceTypeSlot(renderer, pointer, type, i++, builtIn);
    }
    for (; i < static_cast<int>(kCraftingSlotCount); ++i)
        drawSpareSlot(renderer, ingredientSlot(i));
    int j = 0;
    // Magic slots have their own count from 0. They carry no wanted definition or type, so only a
    // built-in ingredient is passed along.
    for (; j < needs.magicSlots; ++j)
        drawMagicSlot(renderer, pointer, j, upgrading ? slots.upgradeMagic[static_cast<std::size_t>(j)] : std::string());
    for (; j < static_cast<int>(kCraftingSlotCount); ++j)
        drawSpareSlot(renderer, magicSlot(j));
}

void CraftingScreen::drawResourceSlot(Kelvane::Renderer& renderer, glm::vec2 pointer, const std::string& definition,
                                      int index, bool preFilled)
{
    // The hovered entity may have lost its Name since it was stored. Clearing it here keeps the
    // getComponent call below from asking for a component that is not there.
    if (hoveredEntity != 0 && !manager->has<Name>(hoveredEntity))
        hoveredEntity = 0;
    const int placed = slots.ingredients[static_cast<std::size_t>(index)];
    // Lit when the slot is filled, by a placement or a built-in ingredient, or when the hovered
    // entity is what it asks for.
    const bool lit = (hoveredEntity != 0 && manager->getComponent<Name>(hoveredEntity).definitionId == definition) ||
                     placed != 0 || preFilled;
    const Kelvane::Rect slot = ingredientSlot(index);
    const bool hovered = slot.contains(pointer);
    const nlohmann::json& recipe = EntityDatabase::instance().getDefinitionJson(definition);
    // The wanted definition's image also serves for a placed entity, because only an entity with
    // that same definition id fits here. An open slot shows it half transparent.
    drawItemImage(recipe, renderer, slot, 20.5f,
                  placed != 0 || preFilled ? Kelvane::WHITE : Kelvane::Color(255, 255, 255, 175));
    drawItemSlot(renderer, slot, slotsPanel, 20.4f, hovered, lit, resourceQualityOf(definition), false);
    drawSlotBackground(renderer, slot, slotsPanel, lit);
    if (!hovered)
        return;
    drawDefinitionTooltip(recipe, slot, renderer, {});
    // Takes out the placed entity only. In upgrading mode the item's built-in ingredient stays in
    // upgradeIngredients and shows again.
    if (rightClick()) {
        slots.ingredients[static_cast<std::size_t>(index)] = 0;
        consumeRight();
    }
    if (leftClick())
        togglePickerResource(definition);
}

// Shows one of three states: a placed entity, an open slot with the type's tile, or the item's
// built-in ingredient. Each branch returns when the pointer is elsewhere, so the left click at the
// end is reached only while this slot is hovered.
void CraftingScreen::drawResourceTypeSlot(Kelvane::Renderer& renderer, glm::vec2 pointer, int type, int index,
                                          const std::string& builtIn)
{
    // A hovered resource overrides the picker's choice. With the picker on type 3 and the pointer
    // on a resource of type 5, the type 5 slots light up and the type 3 slots do not.
    int shownType = pickerResourceType;
    if (hoveredEntity != 0 && manager->has<Resource>(hoveredEntity))
        shownType = manager->getComponent<Resource>(hoveredEntity).type;
    const bool lit = type == shownType;
    const Kelvane::Rect slot = ingredientSlot(index);
    const bool hovered = slot.contains(pointer);
    const int placed = slots.ingredients[static_cast<std::size_t>(index)];
    const AssetRegistry& assets = AssetRegistry::instance();
    // A placed entity without a Name is not drawn; the slot then falls back to its built-in or
    // open look.
    if (placed != 0 && manager->has<Name>(placed)) {
        drawItemInSlot(*manager, static_cast<std::uint32_t>(placed), renderer, slot, slotsPanel, 20.4f, false, 0, true);
        const int rarity = manager->has<Item>(placed) ? manager->getComponent<Item>(placed).rarity : 0;
        drawItemSlot(renderer, slot, slotsPanel, 20.3f, hovered, lit, rarity, false);
        if (!hovered)
            return;
        drawEntityTooltip(*manager, placed, slot, renderer, "", false, false);
        if (rightClick()) {
            slots.ingredients[static_cast<std::size_t>(index)] = 0;
            consumeRight();
        }
    } else if (builtIn.empty()) {
        drawSelectionFrame(renderer, slot, slotsPanel, hovered, lit);
        drawSlotBackground(renderer, slot, slotsPanel, lit);
        renderer.drawTile(slot, assets.getTileSheet(kResourceTypeSheet), type, 20.4f, GlobalSettings::instance().getUiScale(),
                          Kelvane::Color(255, 255, 255, 175), slotsPanel);
        if (!hovered)
            return;
        // The type's name is plain text here, so it is escaped to keep any markup characters in it
        // from being read as formatting.
        drawTooltipBox(renderer, slot, Kelvane::escapeMarkup(MessageDatabase::instance().getResourceType(type)));
    } else {
        const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(builtIn);
        drawItemImage(definition, renderer, slot, 20.4f, Kelvane::WHITE);
        drawItemSlot(renderer, slot, slotsPanel, 20.3f, hovered, lit, resourceQualityOf(builtIn), false);
        drawSlotBackground(renderer, slot, slotsPanel, lit);
        if (!hovered)
            return;
        drawDefinitionTooltip(definition, slot, renderer, {});
    }
    if (leftClick())
        togglePickerType(type);
}

// A placed entity is shown before a built-in ingredient, and that before the open slot. The left
// click is handled after all three branches, so it opens or closes the magic picker whatever the
// slot holds.
void CraftingScreen::drawMagicSlot(Kelvane::Renderer& renderer, glm::vec2 pointer, int index,
                                   const std::string& builtIn)
{
    // The hovered entity is held to the same test as in fitsMagicSlot, so a slot lights up for
    // exactly the resources it would accept.
    const bool lit = pickerResourceType == kMagicPickerType ||
                     (hoveredEntity != 0 && manager->has<Resource>(hoveredEntity) &&
                      manager->getComponent<Resource>(hoveredEntity).magicIngredient > 0);
    const Kelvane::Rect slot = magicSlot(index);
    const bool hovered = slot.contains(pointer);
    const int placed = slots.magic[static_cast<std::size_t>(index)];
    if (placed != 0) {
        drawItemInSlot(*manager, static_cast<std::uint32_t>(placed), renderer, slot, slotsPanel, 20.4f, false, 0, true);
        const int rarity = manager->has<Item>(placed) ? manager->getComponent<Item>(placed).rarity : 0;
        drawItemSlot(renderer, slot, slotsPanel, 20.3f, hovered, lit, rarity, false);
        if (hovered) {
            drawEntityTooltip(*manager, placed, slot, renderer, "", false, false);
            if (rightClick()) {
                slots.magic[static_cast<std::size_t>(index)] = 0;
                consumeRight();
            }
        }
    } else if (!builtIn.empty()) {
        const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(builtIn);
        drawItemImage(definition, renderer, slot, 20.4f, Kelvane::WHITE);
        drawSelectionFrame(renderer, slot, slotsPanel, hovered, lit);
        drawSlotBackground(renderer, slot, slotsPanel, lit);
        if (hovered)
            drawDefinitionTooltip(definition, slot, renderer, {});
    } else {
        drawSelectionFrame(renderer, slot, slotsPanel, hovered, lit);
        drawSlotBackground(renderer, slot, slotsPanel, lit);
        renderer.drawTile(slot, AssetRegistry::instance().getTileSheet(kResourceTypeSheet), kMagicSlotTile, 20.4f, 1.0f,
                          Kelvane::WHITE, slotsPanel);
        if (hovered) {
            const MessageDatabase& messages = MessageDatabase::instance();
            drawTooltipBox(renderer, slot,
                           fmt::format("{}\n({})", messages.getMessage(kAnyMaterialMessage).text,
                                       messages.getMessage(kSameKindMessage).text));
        }
    }
    if (hovered && leftClick())
        togglePickerType(kMagicPickerType);
}

// Fills the places up to five that the recipe does not use. It takes no pointer, so a spare slot
// has no hover look, tooltip or click.
void CraftingScreen::drawSpareSlot(Kelvane::Renderer& renderer, const Kelvane::Rect& slot)
{
    drawSelectionFrame(renderer, slot, slotsPanel, false, false);
    drawSlotBackground(renderer, slot, slotsPanel, false, Kelvane::Color(150, 150, 150, 255));
    renderer.drawTile(slot, AssetRegistry::instance().getTileSheet(kResourceTypeSheet), kSpareSlotTile, 20.4f, 1.0f,
                      Kelvane::WHITE, slotsPanel);
}

// The tooltip receives the names of the chosen ingredients, so it follows the slots as they are
// filled. When upgrading, those names include built-in ingredients that no placement has replaced.
void CraftingScreen::drawResult(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const Kelvane::Rect slot = resultSlot();
    const bool hovered = slot.contains(pointer);
    if (mode == kCraftingMode) {
        const nlohmann::json& recipe = getSelectedRecipe();
        if (recipe.is_null())
            return;
        drawItemSlot(renderer, slot, slotsPanel, 20.3f, hovered, true, 0, false);
        drawItemImage(recipe, renderer, slot, 20.4f, Kelvane::WHITE);
        if (hovered)
            drawDefinitionTooltip(recipe, slot, renderer, chosenIngredientNames(*manager, slots));
        return;
    }
    if (selectedItem == 0 || !manager->has<Name>(selectedItem))
        return;
    drawItemSlot(renderer, slot, slotsPanel, 20.3f, hovered, true, 0, false);
    // Draws the item entity itself, while the tooltip below is built from its definition and the
    // chosen ingredients.
    drawItemInSlot(*manager, static_cast<std::uint32_t>(selectedItem), renderer, slot, slotsPanel, 20.4f, false, 0,
                   false);
    if (hovered)
        drawDefinitionTooltip(
            EntityDatabase::instance().getDefinitionJson(manager->getComponent<Name>(selectedItem).definitionId), slot,
            renderer, chosenIngredientNames(*manager, slots));
}

void CraftingScreen::drawAmountSlider(Kelvane::Renderer& renderer)
{
    // With a maximum below 2 there is no amount to choose, so neither slider nor number box
    // appears.
    if (getSelectedRecipe().is_null() || amountSlider.maximum < 2)
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const float F = static_cast<float>(renderer.getFontHeight());
    const float bh = std::floor(F + 6.0f * s);
    // The common centre line of slider and box. At interface scale 2 with a font height of 16, bh
    // is 28 and the line lies 14 + 20 = 34 below the panel's top.
    const float yc = bh / 2.0f + std::floor(10.0f * s + slotsPanel.y());
    const float height = amountSlider.trackHeight * s;
    amountSlider.draw(renderer, {std::floor(75.0f * s + slotsPanel.x()), std::floor(yc - height / 2.0f)}, 20.5f, s,
                      Kelvane::Rect());
    const float side = std::floor(12.0f * s);
    // The box is 12 scaled units high and starts 6 above the centre line, which centres it beside
    // the track.
    const Kelvane::Rect box(std::floor(2.0f * s + amountSlider.track.x() + amountSlider.track.width),
                            std::floor(yc - 6.0f * s), side, side);
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTexture(box, assets.getUiImage(kAmountBoxImage), 20.3f, Kelvane::WHITE, kWholeSlotImage, s);
    Kelvane::TextLabel value(std::to_string(amountSlider.value), assets.getColor(1), 1);
    renderer.drawText(value, {std::floor(side / 2.0f + box.x()), std::floor(side / 2.0f + box.y() - F / 2.0f)}, 20.4f,
                      0.0f, -100.0f);
}

// The image appears only after the button has been held for kItemDragShownAfterMs, so a short
// click does not flash it under the pointer.
void CraftingScreen::drawDraggedItem(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    if (!dragging || heldEntity == 0 || heldTime < kItemDragShownAfterMs || !manager->has<Name>(heldEntity))
        return;
    const float e = std::floor(32.0f * slotScale());
    const AssetRegistry& assets = AssetRegistry::instance();
    // Centred on the pointer and, unlike the slots, drawn without the panel as clip, so it can be
    // followed from outside the panel.
    renderer.drawTile(Kelvane::Rect(pointer.x - e / 2.0f, pointer.y - e / 2.0f, e, e),
                      assets.getItemTileSheet(manager->getComponent<Name>(heldEntity).definitionId),
                      itemTileOf(*manager, heldEntity), 20.7f, 1.0f, Kelvane::Color(255, 255, 255, 150));
}

// Turns the left button and heldEntity into a placement. A press starts a drag, a held button
// changes nothing, and the release drops the entity into the slot under the pointer or, when
// crafting, into the first free one that fits.
void CraftingScreen::handleSlotMouse(glm::vec2 pointer)
{
    Kelvane::InputManager& input = *inputs();
    const bool upgrading = mode == kUpgradingMode;
    if (upgrading ? (selectedItem == 0 || !manager->has<Name>(selectedItem)) : selectedRecipeId.empty())
        return;
    if (!input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
        // Still held since an earlier frame: wait for the release. A captured keyboard does not
        // wait here, so a running drag is ended below.
        if (!input.keyboardCaptured && input.isKeyDown(Kelvane::LEFT_MOUSE_BUTTON))
            return;
        if (!dragging)
            return;
    }
    if (input.keyboardCaptured) {
        dragging = false;
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        heldTime = 0.0f;
    } else {
        // Reached on a press or on the release that ends a drag; whether the button is down tells
        // the two apart.
        dragging = input.isKeyDown(Kelvane::LEFT_MOUSE_BUTTON);
        if (!dragging) {
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            heldTime = 0.0f;
        }
    }
    const CraftingSlotNeeds needs = currentSlotNeeds();
    // Clearing heldEntity is what ends the search: fitsIngredientSlot refuses entity 0 for the
    // remaining ingredient slots, and the magic loop tests for it. It also keeps the code at the
    // end from placing the same entity a second time.
    const auto dropped = [&] {
        clickSound();
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        heldTime = 0.0f;
        heldEntity = 0;
        dragging = false;
    };
    // dropIntoSlot replaces what the slot held, whereas placeInFirstFreeSlot below fills only
    // empty ones. Pointing at a filled slot is therefore the way to swap an ingredient.
    if (heldEntity != 0) {
        for (int k = 0; k < static_cast<int>(kCraftingSlotCount); ++k)
            if (ingredientSlot(k).contains(pointer) && dropIntoSlot(*manager, needs, false, k, heldEntity, slots))
                dropped();
        for (int m = 0; m < std::min(needs.magicSlots, static_cast<int>(kCraftingSlotCount)) && heldEntity != 0; ++m)
            if (magicSlot(m).contains(pointer) && dropIntoSlot(*manager, needs, true, m, heldEntity, slots))
                dropped();
    }
    // The drag has only begun or found no slot yet, so heldEntity is kept for the release.
    if (dragging)
        return;
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    // Upgrading takes an ingredient only where it is dropped.
    if (!upgrading && heldEntity != 0)
        placeInFirstFreeSlot(*manager, needs, heldEntity, slots);
    // Whether or not a slot took the entity, the drag state is cleared so that the next press
    // starts fresh.
    dragging = false;
    heldTime = 0.0f;
    heldEntity = 0;
}
