// The ingredient picker under the slot rows: what the player carries that could go into a slot, and,
// when ordering from a partner, what the partner's family and settlement sell, with the player's own
// settlement's stock free of charge. A carried item is picked up by a press; a stock cell buys one unit.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Resource.h"
#include "components/Stackable.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/FactionRegistry.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/items/ItemHelper.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/hud/building/BuildingPreview.h"
#include "ui/items/ItemSlots.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/tooltips/EntityTooltip.h"

namespace {

// Lists what could fill a crafting slot, lays it out as a scrolling grid and acts on presses.
// drawPicker rebuilds the list through pickerEntries on each call, places the cells with
// pickerCell, and then either changes heldEntity for a carried item or calls buyIngredient for a
// stock cell. The pickerTakes methods apply the current filter, held in pickerResource and
// pickerResourceType. Faction stocks are read under a read lock that ends with pickerEntries, so
// buyIngredient takes the write lock and checks the stock again before it changes anything.
constexpr int kPickerFrameImage = 143;
constexpr int kPickerClickSound = 33;
constexpr int kTradeSound = 58;
// A family sells a little cheaper than its settlement's market.
constexpr double kFamilyMarkup = 1.1;
constexpr double kSettlementMarkup = 1.2;

// Used for carried items and stock definitions alike, so a type added here shows up in both.
bool pickerItemType(int type)
{
    return type == 16 || type == 17 || type == 20 || type == 24;
}

// A definition that can serve as an ingredient: it is a resource, or its item is a material.
bool ingredientDefinition(const std::string& definition)
{
    const nlohmann::json& data = EntityDatabase::instance().getDefinitionJson(definition);
    if (!data.is_object())
        return false;
    if (data.contains("resource"))
        return true;
    const nlohmann::json& type = memberOrNull(memberOrNull(data, "item"), "type");
    // The integer test comes before the conversion, so a null or a text value is refused instead
    // of making get throw.
    return type.is_number_integer() && type.get<int>() == 16;
}

// One unit of a stock: an amount of 0.5 is no unit.
bool stockHoldsUnit(const Faction& stock, const std::string& definition)
{
    const auto held = stock.resources.find(definition);
    return held != stock.resources.end() && held->second >= 1.0;
}

} // namespace

// Turns hundredths of gold into whole gold, rounding up: 200 gives 2, 201 and 250 give 3, and zero
// or less gives 0. Adding the remainder's share after the division avoids the overflow that adding
// 99 beforehand could cause near the top of the range.
std::int64_t wholeGoldCeil(std::int64_t hundredths)
{
    if (hundredths <= 0)
        return 0;
    return hundredths / 100 + (hundredths % 100 != 0 ? 1 : 0);
}

// An empty pickerResource and a pickerResourceType of -1 mean no restriction. Once a resource type
// is asked for, the wider list of item types no longer counts and the definition must be an
// ingredient of that type.
bool CraftingScreen::pickerTakesDefinition(const std::string& definition) const
{
    if (!pickerResource.empty() && definition != pickerResource)
        return false;
    const bool ingredient = ingredientDefinition(definition);
    if (pickerResourceType != -1)
        return ingredient && EntityTemplates::instance().getResource(definition).type == pickerResourceType;
    return ingredient || pickerItemType(EntityTemplates::instance().getItemType(definition));
}

// The same filter for an entity, read from its components. Item and Name are required up front
// because pickerEntries() and drawPicker() read them from accepted items without another check.
bool CraftingScreen::pickerTakesItem(int item) const
{
    if (!manager->has<Item>(item) || !manager->has<Name>(item))
        return false;
    const bool resource = manager->has<Resource>(item);
    if (!resource && !pickerItemType(manager->getComponent<Item>(item).itemType))
        return false;
    if (pickerResourceType != -1 && (!resource || manager->getComponent<Resource>(item).type != pickerResourceType))
        return false;
    return pickerResource.empty() || manager->getComponent<Name>(item).definitionId == pickerResource;
}

std::vector<PickerEntry> CraftingScreen::pickerEntries() const
{
    std::vector<PickerEntry> entries;
    if (playerEntityId == 0 || !manager->has<Equipment>(playerEntityId))
        return entries;
    const std::map<int, int> placed = countPlacedEntities(slots);
    for (const std::uint32_t carried : manager->getComponent<Equipment>(playerEntityId).backpack) {
        const int item = static_cast<int>(carried);
        if (item == 0 || !pickerTakesItem(item))
            continue;
        const auto found = placed.find(item);
        const int holding = found == placed.end() ? 0 : found->second;
        const int units = manager->has<Stackable>(item) ? manager->getComponent<Stackable>(item).count : 1;
        // An item stays listed while some of its units are not yet in a slot. A stack of 5 with 3
        // placed is listed with 3 as its placed count; with 5 placed it drops out, as does a
        // single item once placed.
        if (holding < units)
            entries.push_back({PickerSource::Carried, item, manager->getComponent<Name>(item).definitionId, 0, 0, holding});
    }

    // Stays 0 when there is no order partner, the partner is gone or it has no Member component,
    // and 0 keeps both partner stocks out of the list.
    int familyId = 0;
    if (manager->has<Player>(playerEntityId)) {
        const int partner = manager->getComponent<Player>(playerEntityId).orderPartner;
        if (partner != 0 && manager->entities.contains(partner) && manager->has<Member>(partner))
            familyId = manager->getComponent<Member>(partner).family;
    }
    const PlayerRegionFacts facts = playerRegionFacts(*manager, playerEntityId);
    const std::map<std::string, int>& values = EntityDatabase::instance().getValueTable();
    // A definition missing from the value table counts as worth 0.
    const auto baseValue = [&](const std::string& definition) {
        const auto value = values.find(definition);
        return value == values.end() ? 0 : value->second;
    };

    const FactionRegistry& factions = FactionRegistry::instance();
    // Held until the method returns, because the loops below walk the stocks by reference.
    WorldReadLock guard(FactionRegistry::instance().lock);
    // A partner whose family has no record sells nothing: there is nobody to pay.
    const auto family = factions.families.find(familyId);
    if (familyId > 0 && family != factions.families.end()) {
        const int settlementId = factions.getFamilySettlementId(familyId);
        const Faction& market = factions.getSettlement(settlementId);
        // The family's goods are priced by its settlement's market, with the lower markup. The
        // hundredths are rounded up to whole gold, so a price of 250 is listed as 3.
        for (const auto& [definition, amount] : family->second.resources)
            if (amount >= 1.0 && pickerTakesDefinition(definition))
                entries.push_back({PickerSource::PartnerFamily, 0, definition,
                                   wholeGoldCeil(market.priceOf(baseValue(definition), 1, definition, kFamilyMarkup)),
                                   familyId, 0});
        // The settlement's stock is listed only if its id is in the same map that buyIngredient()
        // searches for the seller. Goods found in the family's stock are left out here, so one
        // good is not offered at two prices.
        if (factions.settlements.contains(settlementId))
            for (const auto& [definition, amount] : market.resources)
                if (amount >= 1.0 && !family->second.resources.contains(definition) &&
                    pickerTakesDefinition(definition))
                    entries.push_back(
                        {PickerSource::PartnerSettlement, 0, definition,
                         wholeGoldCeil(market.priceOf(baseValue(definition), 1, definition, kSettlementMarkup)),
                         settlementId, 0});
    }
    const auto own = factions.settlements.find(facts.settlementId);
    if (facts.settlementId > 0 && own != factions.settlements.end() && own->second.playerFounded)
        for (const auto& [definition, amount] : own->second.resources)
            if (amount >= 1.0 && pickerTakesDefinition(definition))
                entries.push_back({PickerSource::OwnSettlement, 0, definition, 0, facts.settlementId, 0});
    return entries;
}

bool CraftingScreen::buyIngredient(const std::string& definition, std::int64_t price, PickerSource source,
                                   int sellerId)
{
    if (source == PickerSource::Carried || playerEntityId == 0 || !manager->has<Equipment>(playerEntityId))
        return false;
    FactionRegistry& factions = FactionRegistry::instance();
    // The list was built under a lock since released, so the seller and its stock are looked up
    // again here, and the lock is kept until the stock has been reduced.
    WorldWriteLock guard(factions.lock);
    // Both settlement sources share one map, so the source is needed to tell a family id from a
    // settlement id.
    std::map<int, Faction>& records = source == PickerSource::PartnerFamily ? factions.families : factions.settlements;
    const auto seller = records.find(sellerId);
    if (sellerId <= 0 || seller == records.end() || !stockHoldsUnit(seller->second, definition))
        return false;
    {
        const Equipment& equipment = manager->getComponent<Equipment>(playerEntityId);
        const float capacity = ItemHelper::carryCapacity(*manager, playerEntityId, getStrength(*manager, playerEntityId));
        const float load = EntityTemplates::instance().getWeight(definition).weight + equipment.carriedWeight;
        // Gold equal to the price is enough, but the load must stay below the capacity: a unit of
        // 5 on top of 95 is refused at a capacity of 100. The equipment reference ends with this
        // block and is fetched anew after the entity is created.
        if (equipment.gold < price || load >= capacity)
            return false;
    }
    const int region = manager->has<Position2D>(playerEntityId) ? manager->getComponent<Position2D>(playerEntityId).region : -1;
    const int unit = EntityDatabase::instance().createEntity(definition, Kelvane::noPosition, *manager, 0, region);
    if (unit == 0)
        return false;
    // The unit goes into the pack first: with no room nobody pays and nothing leaves the stock.
    Equipment& equipment = manager->getComponent<Equipment>(playerEntityId);
    if (!ItemHelper::putInContainer(*manager, unit, equipment, false, true)) {
        manager->destroyEntity(unit);
        return false;
    }
    Faction& record = seller->second;
    equipment.gold -= price;
    // Stops at the largest value instead of overflowing. The comparison subtracts the price from
    // the limit, so the test itself cannot overflow for the prices listed here, which are zero or
    // more.
    record.wealth = record.wealth > std::numeric_limits<std::int64_t>::max() - price
                        ? std::numeric_limits<std::int64_t>::max()
                        : record.wealth + price;
    ++record.consumed[definition];
    // The check for a whole unit above keeps this from going below zero. A stock of 1.5 becomes
    // 0.5 and is no longer offered.
    record.resources[definition] -= 1.0;
    ItemHelper::recomputeCarriedWeight(*manager, equipment);
    playMenuSound(kTradeSound);
    return true;
}

// At a UI scale of 2 a cell is 32 and its pitch 40, so a panel 400 wide gives (400 - 22) / 40, or
// 9 columns. The minimum of 1 matters because pickerCell() and pickerScrollRange() divide by the
// result.
int CraftingScreen::pickerColumns() const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float c = std::floor(32.0f * std::ceil(s / 2.0f));
    return std::max(1, static_cast<int>(std::floor((pickerPanel.width - 11.0f * s) / (4.0f * s + c))));
}

// Entries fill a row before moving to the next, and rows run from the y + height edge towards
// smaller y. With 9 columns, index 10 is row 1, column 1. The width left over is halved to centre
// the grid: 400 less 360 gives 20 on either side, before the 2 unit shift.
Kelvane::Rect CraftingScreen::pickerCell(int index) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float c = std::floor(32.0f * std::ceil(s / 2.0f));
    const float p = 4.0f * s + c;
    const int m = pickerColumns();
    const float g = (pickerPanel.width - p * static_cast<float>(m)) / 2.0f;
    const float row = static_cast<float>(index / m);
    const float column = static_cast<float>(index % m);
    const float top = pickerPanel.y() + pickerPanel.height;
    return Kelvane::Rect(std::floor(column * p + g + pickerPanel.x() + 2.0f * s),
                         std::floor(top - 12.0f * s - 2.0f * s - (row + 1.0f) * p + std::floor(pickerScroll.getOffset())),
                         c, c);
}

float CraftingScreen::pickerScrollRange(int entries) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float p = 4.0f * s + std::floor(32.0f * std::ceil(s / 2.0f));
    // The extra row covers a partly filled last one: 20 entries in 9 columns count as 3 rows. At a
    // scale of 2 with a clip height of 100 the range is then 148 - 108, or 40.
    const float rows = static_cast<float>(entries / pickerColumns()) + 1.0f;
    return std::max(0.0f, std::floor(rows * p + 2.0f * s + 12.0f * s - (4.0f * s + pickerClip.height)));
}

void CraftingScreen::drawPicker(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const std::vector<PickerEntry> entries = pickerEntries();
    const bool pointerInClip = pickerClip.contains(pointer);
    // Read once before the loop, so consuming the click at a stock cell does not change the value
    // during this pass.
    const bool pressed = leftClick();
    Kelvane::InputManager* input = inputs();
    hoveredEntity = 0;
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const PickerEntry& entry = entries[n];
        const Kelvane::Rect cell = pickerCell(static_cast<int>(n));
        if (cell.y() > pickerClip.y() + pickerClip.height || cell.y() + cell.height < pickerClip.y())
            continue;
        // Requiring the pointer inside the clip keeps the hidden part of a cut-off cell from
        // reacting.
        const bool hovered = pointerInClip && cell.contains(pointer);
        if (entry.source == PickerSource::Carried) {
            if (hovered && pressed) {
                const bool upgradeChosen = selectedItem != 0 && manager->has<Name>(selectedItem);
                // Pressing the held item lets go of it. Another item is taken up only when a
                // recipe or an item to upgrade is chosen, since otherwise there is nothing to
                // place it in.
                if (entry.item == heldEntity)
                    heldEntity = 0;
                else if (!selectedRecipeId.empty() || upgradeChosen)
                    heldEntity = entry.item;
                dragging = input != nullptr && !input->keyboardCaptured && input->isKeyDown(Kelvane::LEFT_MOUSE_BUTTON);
                playMenuSound(kPickerClickSound);
            }
            const bool dimmed = heldTime > kItemDragShownAfterMs && dragging && entry.item == heldEntity;
            const std::uint32_t item = static_cast<std::uint32_t>(entry.item);
            drawItemInSlot(*manager, item, renderer, cell, pickerClip, 20.4f, dimmed, entry.placed, false);
            drawItemSlot(renderer, cell, pickerClip, 20.3f, hovered, true, manager->getComponent<Item>(entry.item).rarity,
                         false);
            if (hovered) {
                drawEntityTooltip(*manager, entry.item, cell, renderer, "", false, false);
                hoveredEntity = entry.item;
            } else if (dimmed) {
                // An item being dragged still counts as hovered after the pointer has left its
                // cell.
                hoveredEntity = entry.item;
            }
            continue;
        }
        if (hovered && pressed) {
            buyIngredient(entry.definition, entry.price, entry.source, entry.sellerId);
            consumeLeft();
            if (entry.source != PickerSource::PartnerFamily)
                playMenuSound(kPickerClickSound);
        }
        const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(entry.definition);
        drawItemImage(definition, renderer, cell, 20.4f, Kelvane::WHITE, pickerClip);
        drawItemSlot(renderer, cell, pickerClip, 20.3f, hovered, true, 0, false);
        // The box takes an int, so the shown figure is capped; the purchase above uses the full
        // price.
        const std::int64_t shown = std::min<std::int64_t>(entry.price, std::numeric_limits<int>::max());
        drawIconValueBox(renderer, cell, pickerClip, 20.5f, static_cast<int>(shown), Kelvane::WHITE);
        if (hovered)
            drawDefinitionTooltip(definition, cell, renderer, {});
    }
    // Set after the cells are placed, from the same list. An item bought in this pass is not in
    // that list and is counted on the next draw.
    setScrollRange(pickerScroll, pickerScrollRange(static_cast<int>(entries.size())));
    const float s = GlobalSettings::instance().getUiScale();
    renderer.drawTexture(pickerPanel, AssetRegistry::instance().getUiImage(kPickerFrameImage), 20.2f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
}
