// The stock panel: each good the settlement holds at least one unit of, its amount and the price of a
// unit here, or at the chosen destination coloured by which pays more. A click picks a good for the
// pending caravan; nothing here changes the stock.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/ItemSlots.h"
#include "ui/menu/MenuSound.h"
#include "ui/settlement/SettlementScreen.h"
#include "ui/tooltips/DefinitionTooltip.h"

namespace {

constexpr int kStockClickSound = 33;
constexpr int kStockPickImage = 1;
constexpr int kStockPickColour = 18;
constexpr int kStockDearerThereColour = 2;
constexpr int kStockCheaperThereColour = 4;
constexpr int kEmptyStockMessage = 754;
constexpr int kStashedApartMessage = 833;
const Kelvane::Color kStockPickFallback(66, 95, 56, 100);

// The price box's colour: green where the destination pays more, red where it pays less.
Kelvane::Color stockPriceColour(std::int64_t here, std::int64_t shown)
{
    AssetRegistry& assets = AssetRegistry::instance();
    // Equal prices give 0 and stay white. That is also the case without a destination, because
    // drawStock then passes the same price twice.
    const int type = here < shown ? kStockDearerThereColour : (here > shown ? kStockCheaperThereColour : 0);
    if (type == 0)
        return Kelvane::WHITE;
    // Colour 1 stands in when the registry has no entry for the wanted one.
    return assets.getColor(assets.colors.count(type) != 0 ? type : 1);
}

} // namespace

void SettlementScreen::drawStock(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const SettlementPanel& area = panel(SettlementPanelId::Stock);
    const Kelvane::Rect& outer = area.outer;
    const Kelvane::Rect& inner = area.inner;
    Kelvane::Scroll& scroll = panelScroll(SettlementPanelId::Stock);
    // Slots grow in whole steps of 32 pixels. At scale 2, h3 is 2, a slot is 64 wide and m, the
    // slot with its gap, is 72.
    const float h3 = std::ceil(s / 1.5f);
    const float g = std::floor(32.0f * h3);
    const float m = 4.0f * s + g;
    // At least one column, as k is divided by this number below. At scale 2, a panel 376 wide
    // holds (376 - 22) / 72, so 4 columns, and the 88 pixels left over are split into two margins
    // of 44.
    const int columns = std::max(1, static_cast<int>(std::floor((outer.width - 11.0f * s) / m)));
    const float margin = (outer.width - m * static_cast<float>(columns)) / 2.0f;
    const float lh = static_cast<float>(renderer.getFontHeight());
    const float priceLine = std::floor(lh + 2.0f * s);
    const float p = std::floor(scroll.getOffset());
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    // Without an input manager live is false, and over with it, so the key query further down
    // never goes through a null pointer.
    const bool live = panelsTakeInput() && input != nullptr;

    // Prices read the settlements' statistics: they are taken under the registry's lock.
    struct StockEntry
    {
        std::string good;
        double amount = 0.0;
        std::int64_t here = 0;
        std::int64_t shown = 0;
    };
    // Filled under the lock and drawn after it is released, so images and tooltips do not keep the
    // registry locked.
    std::vector<StockEntry> entries;
    // Gold and crafted things are kept apart from the stock: with some of them the stock is not empty for
    // want of a chest, and the note must not ask for one.
    bool stashedApart = false;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        const Faction& settlement = std::as_const(factions).getSettlement(shownSettlement());
        // The iterator and the settlement reference are valid only while the guard holds; what is
        // needed later goes into entries.
        const auto destination = factions.settlements.find(chooser.chosen);
        const bool hasDestination = chooser.chosen > 0 && destination != factions.settlements.end();
        stashedApart = settlement.playerFounded && (settlement.wealth > 0 || !settlement.items.empty());
        for (const auto& [good, amount] : settlement.resources) {
            // Amounts are printed without decimals, so 0.9 would otherwise appear as a full unit.
            if (amount < 1.0)
                continue;
            // Prices come in hundredths and are rounded up: 250 gives 349 / 100 = 3, and 300 stays
            // 3. The destination's price is rounded the same way, so the two can be compared.
            const std::int64_t here = (caravanPriceAt(settlement, good, 1) + 99) / 100;
            entries.push_back({good, amount, here,
                               hasDestination ? (caravanPriceAt(destination->second, good, 1) + 99) / 100 : here});
        }
    }
    if (entries.empty())
        drawPanelNote(renderer, SettlementPanelId::Stock, stashedApart ? kStashedApartMessage : kEmptyStockMessage);
    EntityDatabase& entities = EntityDatabase::instance();
    int k = 0;
    for (const StockEntry& entry : entries) {
        const std::string& good = entry.good;
        // Goods fill the rows from the left: with 4 columns, the sixth good (k = 5) lands in
        // column 1 of row 1.
        const float column = static_cast<float>(k % columns), row = static_cast<float>(k / columns);
        ++k;
        // Rows run downward from the top edge, each priceLine + m below the one before, and a
        // larger scroll offset lifts them all. The 2 scaled pixels at the side are half the gap
        // between slots.
        const Kelvane::Rect slot(std::floor(column * m + inner.x() + margin + 2.0f * s),
                                 std::floor(p + outer.y() + outer.height - 8.0f * s - (priceLine + m) * (row + 1.0f)), g, g);
        const std::int64_t here = entry.here, shown = entry.shown;
        // The pointer must also be inside the list, so the part of a slot that is scrolled out of
        // the panel does not react.
        const bool over = live && slot.contains(pointer) && inner.contains(pointer);
        if (over && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            // A second click on the same good takes the pick back. This happens before the
            // highlight is drawn, so the change shows in the same frame.
            pickedStockItem = pickedStockItem == good ? std::string() : good;
            playMenuSound(kStockClickSound);
        }
        const nlohmann::json& definition = entities.getDefinitionJson(good);
        drawItemImage(definition, renderer, slot, 20.5f, Kelvane::WHITE, inner);
        if (pickedStockItem == good)
            renderer.drawTexture(slot, assets.getUiImage(kStockPickImage), 20.4f,
                                 assets.colors.count(kStockPickColour) != 0 ? assets.getColor(kStockPickColour)
                                                                            : kStockPickFallback,
                                 Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, inner);
        Kelvane::TextLabel count(fmt::format("{:.0f}", entry.amount), Kelvane::WHITE, 2);
        renderer.drawTextAt(count, {std::floor(slot.x() + g - h3), std::floor(slot.y())}, inner, 20.8f);
        drawItemSlot(renderer, slot, inner, 20.3f, over, true, 0, false);
        // The box covers the slot and the price line beneath it, and is wider by h3 on either
        // side.
        const Kelvane::Rect priceBox(std::floor(slot.x() - h3), std::floor(slot.y() - priceLine), std::floor(g + 2.0f * h3),
                                     std::floor(priceLine + g));
        // The price has 64 bits and the box takes an int, so it is limited before the cast; the
        // colour still compares the full values.
        drawIconValueBox(renderer, priceBox, inner, 20.6f, static_cast<int>(std::clamp<std::int64_t>(shown, INT32_MIN, INT32_MAX)),
                         stockPriceColour(here, shown));
        if (over)
            drawDefinitionTooltip(definition, slot, renderer, {});
    }
    // k is now the number of goods. At scale 2 with a price line of 20, 21 goods in 4 columns make
    // 6 rows: 6 * 92 + 20, less 8 and a list height of 380, leaves 184 to scroll.
    const float rows = std::floor(static_cast<float>(k) / static_cast<float>(columns)) + 1.0f;
    settleScrollRange(scroll, std::floor((priceLine + m) * rows + 10.0f * s - (4.0f * s + inner.height)));
}
