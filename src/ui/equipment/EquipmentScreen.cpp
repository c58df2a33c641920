/*
 * Holds the frame of the equipment tab: which entity is shown, the cleaning of its entries, the
 * placing of the panels and the order in which they are drawn. update settles the shown entity and
 * removes bad entries, layout computes the rectangles the panels use, and drawUI runs open popups
 * before the panels. The methods share shownEntity and selection, where 0 to 19 is a worn slot and
 * 20 upwards a backpack entry. The shown entity can vanish between calls, so the methods that need
 * it ask shownEntityOrPlayer again instead of keeping it.
 */
#include "ui/equipment/EquipmentScreen.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/crimes/Crimes.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/CardTexts.h"

namespace {

constexpr float kScrollDepth = 20.3f;
constexpr int kScrollRailImage = 155;
constexpr int kScrollHandleImage = 156;
constexpr int kScrollHoverImage = 157;

} // namespace

// Both bars begin with the same rectangle. layout passes each to placeScrollBar together with its
// panel, so the sizes given here are only a start.
EquipmentScreen::EquipmentScreen(Manager& manager)
    : MenuTabScreen(manager), statsScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      backpackScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true)
{
}

// Writes the fallback into shownEntity as well as returning it. The player is not tested in turn,
// so callers still have to check for 0 and for a missing Equipment.
int EquipmentScreen::shownEntityOrPlayer()
{
    // A companion that left, died or cannot wear anything gives the page back to the player.
    if (shownEntity == 0 || !manager->entities.contains(shownEntity) || !manager->has<Equipment>(shownEntity))
        shownEntity = playerEntityId;
    return shownEntity;
}

int EquipmentScreen::update(float elapsedMs)
{
    shownEntityOrPlayer();
    validateEntries();
    updateColumnHover(elapsedMs);
    // Adds up only while the button is held; the party strip compares this time with its threshold
    // to tell a drag from a click.
    if (mouseHeld)
        heldTime += elapsedMs;
    return 0;
}

// Writes zeros into the entity's real Equipment, not into a copy for display, but leaves the item
// entities themselves alone.
void EquipmentScreen::validateEntries()
{
    const int owner = shownEntityOrPlayer();
    if (owner == 0 || !manager->has<Equipment>(owner))
        return;
    Equipment& equipment = manager->getComponent<Equipment>(owner);
    dropStaleSelection(equipment);
    const int slotCount = static_cast<int>(kWornSlotCount);
    // Treats slots and backpack as one row of places: with 20 slots, place 22 is backpack entry 2.
    // Neither array changes size below, so the places stay valid.
    const auto entryAt = [&](int place) -> std::uint32_t& {
        return place < slotCount ? equipment.slots[static_cast<std::size_t>(place)]
                                 : equipment.backpack[static_cast<std::size_t>(place - slotCount)];
    };

    seenEntries.clear();
    const int places = slotCount + static_cast<int>(equipment.backpack.size());
    for (int place = 0; place < places; ++place) {
        std::uint32_t& item = entryAt(place);
        if (item == 0)
            continue;
        // An item entity without a Name is taken as gone, and its place becomes empty.
        if (!manager->has<Name>(static_cast<int>(item)))
            item = 0;
        else
            seenEntries.emplace_back(item, place);
    }
    // Sorted by item, then place: within a run of one item the first place keeps it.
    std::sort(seenEntries.begin(), seenEntries.end());
    // Equal items are neighbours after the sort, so comparing with the one before is enough, even
    // for three copies. Item 7 at places 3 and 22 gives (7, 3) and (7, 22): the slot keeps it and
    // the backpack entry is emptied. Worn slots have the lower places, so they win over the
    // backpack.
    for (std::size_t k = 1; k < seenEntries.size(); ++k) {
        if (seenEntries[k].first != seenEntries[k - 1].first)
            continue;
        entryAt(seenEntries[k].second) = 0;
        // The key names both owner and item, so an item that is put back twice on each step does
        // not fill the log.
        const std::string key = "equipment repeat " + std::to_string(owner) + " " +
                                std::to_string(seenEntries[k].first);
        if (firstReport(key))
            Kelvane::getLogger("errors.log")
                ->error("EquipmentScreen: item {} of entity {} was held twice; the copy at place {} is hidden",
                        seenEntries[k].first, owner, seenEntries[k].second);
    }
}

void EquipmentScreen::layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float scale)
{
    const float s = scale;
    // Cells grow in whole steps: a scale of 2 or 3 gives u as 2 and cells of 64, a scale of 4
    // gives 3 and cells of 96.
    const float u = std::ceil(s / 1.5f);
    const int owner = shownEntityOrPlayer();
    const unsigned companions = owner == 0 ? 0u : passiveCompanionBonus(*manager, playerEntityId);
    const Kelvane::Rect& K = content;
    if (laidOut && K.x() == contentRect.x() && K.y() == contentRect.y() && K.width == contentRect.width &&
        K.height == contentRect.height && companions == layoutCompanionCount)
        return;
    laidOut = true;
    cellSize = glm::vec2(32.0f * u, 32.0f * u);
    contentRect = K;

    const float fh = static_cast<float>(renderer.getFontHeight());
    const float titleH = std::max(std::floor(16.0f * u + 6.0f * s), std::floor(fh + 6.0f * s));
    // Without companions the strip takes no height and the statistics panel is as tall as the
    // equipment panel. At scale 3 the strip takes 52 + 84 = 136.
    const float partyH = companions > 0 ? std::ceil(s / 3.0f) * 52.0f + 28.0f * s : 0.0f;
    const float panelH = std::floor(0.92f * K.height - titleH);
    const float statsH = std::floor(panelH - partyH);
    // The three panels fill the width with outer margins of 2% and gaps of 1%. A content 1800 wide
    // gives panels of 564 at 36, 618 and 1200, leaving 36 on the right.
    const float panelW = std::floor(K.width / 3.0f) - 0.02f * K.width;
    const float bottom = std::floor(0.03f * K.height + K.y() + titleH);

    statsPanelRect = Kelvane::Rect(std::floor(0.02f * K.width + K.x()), bottom, panelW, statsH);
    statsContentRect = Kelvane::Rect(statsPanelRect.x(), std::floor(bottom + 5.0f * s), panelW,
                                     std::floor(statsH - 17.0f * s));
    equipmentPanelRect =
        Kelvane::Rect(std::floor(0.01f * K.width + statsPanelRect.x() + statsPanelRect.width), bottom, panelW, panelH);
    // Raised by 25 units and shortened by as much, so its top lines up with the equipment panel
    // while the gold and weight boxes have room below.
    backpackPanelRect = Kelvane::Rect(std::floor(0.01f * K.width + equipmentPanelRect.x() + equipmentPanelRect.width),
                                      std::floor(bottom + 25.0f * s), panelW, std::floor(panelH - 25.0f * s));
    backpackContentRect = Kelvane::Rect(backpackPanelRect.x(), std::floor(backpackPanelRect.y() + 5.0f * s), panelW,
                                        std::floor(backpackPanelRect.height - 17.0f * s));
    // The strip sits above the statistics, as y points up. The gap of 4 units comes out of its own
    // height: at scale 3, with 800 in all, the statistics take 664 and the strip runs from 676 to
    // 800.
    partyPanelRect = Kelvane::Rect(statsPanelRect.x(), std::floor(statsPanelRect.y() + statsPanelRect.height + 4.0f * s),
                                   std::floor(panelW), std::floor(partyH - 4.0f * s));
    partyContentRect = Kelvane::Rect(partyPanelRect.x(), std::floor(partyPanelRect.y() + 5.0f * s), std::floor(panelW),
                                     std::floor(partyPanelRect.height - 17.0f * s));
    layoutCompanionCount = companions;
    placeScrollBar(statsScroll, statsPanelRect);
    placeScrollBar(backpackScroll, backpackPanelRect);
}

void EquipmentScreen::drawUI(Kelvane::Renderer& renderer)
{
    const int owner = shownEntityOrPlayer();
    if (owner == 0 || manager->inputManager == nullptr || !manager->has<Equipment>(owner))
        return;
    dropStaleSelection(manager->getComponent<Equipment>(owner));
    // Once one popup reports that it is done, the ones after it are not drawn in this pass. Any
    // such report clears the selection.
    bool closed = splitStackPopup.draw(renderer, *manager);
    if (!closed && salvageConfirmEntity != 0)
        closed = drawSalvageConfirm(renderer);
    if (!closed && dismissCompanionEntity != 0)
        closed = drawCompanionDismissal(renderer);
    if (closed)
        selection = -1;
    drawPartyStrip(renderer);
    drawStatisticsPanel(renderer);
    drawEquipmentSlots(renderer);
    drawBackpack(renderer);
    drawDraggedItem(renderer);
    // The selection is read only now because a click in the party strip may have cleared it. The
    // bounds test guards against a backpack with fewer entries than the selection asks for;
    // selection 25 needs at least six.
    const Equipment& equipment = manager->getComponent<Equipment>(owner);
    if (selection >= 0 && selection < 20)
        drawItemActions(owner, static_cast<int>(equipment.slots[static_cast<std::size_t>(selection)]), renderer,
                        contentRect);
    else if (selection >= 20 && static_cast<std::size_t>(selection - 20) < equipment.backpack.size())
        drawItemActions(owner, static_cast<int>(equipment.backpack[static_cast<std::size_t>(selection - 20)]),
                        renderer, backpackPanelRect);
    drawScrollBars(renderer);
}

void EquipmentScreen::drawScrollBars(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    for (Kelvane::Scroll* scroll : {&statsScroll, &backpackScroll}) {
        // Style and scale are handed over on each draw, so a new interface scale reaches the bars
        // without a new layout.
        scroll->setStyle(assets.getUiImage(kScrollRailImage), assets.getUiImage(kScrollHandleImage),
                         assets.getUiImage(kScrollHoverImage), s, std::floor(2.0f * s), std::floor(3.0f * s));
        scroll->draw(renderer, kScrollDepth, s, Kelvane::WHITE, Kelvane::Rect());
    }
}

// True means the key was used up by an open question, which closes with nothing queued and nobody
// dismissed. False leaves Escape to the menu.
bool EquipmentScreen::takeEscape()
{
    if (salvageConfirmEntity == 0 && dismissCompanionEntity == 0)
        return false;
    salvageConfirmEntity = 0;
    salvageConfirmOwner = 0;
    dismissCompanionEntity = 0;
    return true;
}
