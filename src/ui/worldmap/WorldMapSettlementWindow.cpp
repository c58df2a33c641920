// The small window of the world map in which the player founds a settlement on the selected region,
// paying its cost in gold, or gives up one of their own settlements while no family lives in it.

#include <cmath>
#include <exception>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/util/TextUtils.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/Equipment.h"
#include "core/PlayerSettlement.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuDrawing.h"
#include "ui/menu/MenuSound.h"
#include "ui/worldmap/WorldMapScreen.h"

namespace {

constexpr int kWindowBackground = 9;
constexpr int kWindowButtonSheet = 31;
constexpr int kWindowCloseSheet = 2;
constexpr int kFoundingCostSheet = 25;
constexpr int kWindowClickSound = 33;
constexpr int kFoundTitle = 350;
constexpr int kAbandonTitle = 641;
constexpr int kAbandonText = 642;
constexpr int kNameLabel = 282;
constexpr int kCostLabel = 464;
constexpr int kFoundLabel = 262;
constexpr int kWindowBasicColour = 1;
constexpr int kWindowGoodColour = 3;
constexpr int kWindowErrorColour = 4;
constexpr int kFoundingCostMessage = 746;
constexpr int kFoundingNameMessage = 747;

// A tile number the sheet does not have draws nothing.
void drawWindowTile(Kelvane::Renderer& renderer, const Kelvane::Rect& rect, int sheetId, int tile, float depth)
{
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(sheetId);
    if (sheet.hasTile(tile))
        renderer.drawTexture(rect, sheet.texture, depth, Kelvane::WHITE, sheet.tileUv(tile));
}

} // namespace

// Draws the window and handles its presses in the same pass, so it has to be called each frame
// while the window is open. Whether the selected region holds a settlement founded by the player
// decides between the abandoning and the founding form; both share the frame, the main button and
// the close button.
void WorldMapScreen::drawSettlementWindow(Kelvane::Renderer& renderer)
{
    if (!settlementWindowOpen || selectedRegion < 0)
        return;
    WorldRegions& world = RegionMap::instance().worldRegions;
    // Region data is indexed by the selection below, so one outside the present world ends the
    // call here.
    if (!world.containsRegion(selectedRegion))
        return;
    const float s = GlobalSettings::instance().getUiScale();
    AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    Kelvane::InputManager* input = manager->inputManager;
    // Without input the pointer is put at (-1, -1), and the presses below are also guarded by the
    // null test.
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    const Kelvane::Rect& R = settlementWindowRect;
    const Kelvane::Color basic = assets.getColor(kWindowBasicColour);
    const float line = static_cast<float>(renderer.getFontHeight());

    int settlementId = 0;
    bool own = false;
    {
        // Both locks are held just long enough to copy out the id and the ownership flag, and are
        // released before any drawing, founding or abandoning. Factions are locked before regions;
        // code that takes both should keep that order, as opposite orders can deadlock.
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock factionGuard(factions.lock);
        WorldReadLock regionGuard(regionListLock());
        settlementId = world.getRegion(selectedRegion).settlementId;
        // An id of 0 or less means no settlement, so the lookup is skipped. The const view selects
        // the read-only overload, in keeping with a read lock.
        own = settlementId > 0 && std::as_const(factions).getSettlement(settlementId).playerFounded;
    }

    renderer.drawTexture(R, assets.getUiImage(kWindowBackground), 200.1f, Kelvane::WHITE);
    // The title is placed from this divider, and so is the abandoning text.
    const Kelvane::Rect D = drawDivider(renderer, {R.x(), std::floor(R.y() + R.height - 10.0f * s - line)}, R, 200.0f);
    Kelvane::TextLabel title = messages.getMessage(own ? kAbandonTitle : kFoundTitle);
    title.color = basic;
    title.alignment = 1;
    renderer.drawText(title, {std::floor(D.x() + D.width / 2.0f), std::floor(D.y() + D.height + 4.0f * s)}, 200.2f);

    const float w = std::floor(82.0f * s);
    const Kelvane::Rect B(std::floor(R.x() + R.width / 2.0f - w / 2.0f), std::floor(R.y() + 7.0f * s), w,
                          std::floor(14.0f * s));
    const bool overButton = B.contains(pointer);
    const bool clicked = input && overButton && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
    // The key, like the click, counts only while the pointer is over the button.
    const bool entered = input && overButton && input->isKeyPressed(13);
    // Takes away just the presses that counted, so they are not acted on again elsewhere. It is
    // called only where a press is acted on.
    const auto consumePress = [&] {
        if (clicked)
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        if (entered)
            input->consumeKey(13);
    };
    int buttonTile = overButton ? 1 : 0;
    int buttonLabel = kFoundLabel;

    if (own) {
        Kelvane::TextLabel text = messages.getMessage(kAbandonText);
        text.color = basic;
        text.wrapWidth = static_cast<int>(R.width - 10.0f * s);
        renderer.drawText(text, {D.x() + D.width / 2.0f, std::floor(D.y() - 10.0f * s - line / 2.0f)}, 200.3f);
        buttonLabel = kAbandonTitle;
        if (clicked || entered) {
            playMenuSound(kWindowClickSound);
            consumePress();
            abandonPlayerSettlement(world, selectedRegion);
            // The window closes after this one press, and the map button is refreshed afterwards
            // because the region's settlement may have changed.
            settlementWindowOpen = false;
            refreshRegionButton();
        }
    } else {
        const SettlementDefinition& definition =
            LocationDatabase::instance().findSettlement(FactionRegistry::instance().playerFactionName, 1);
        const std::int64_t cost = definition.cost;
        // Null when there is no player or the player has no Equipment. Gold then reads as 0,
        // neither founding branch can run and the button shows tile 4.
        Equipment* purse =
            playerEntityId != 0 && manager->has<Equipment>(playerEntityId) ? &manager->getComponent<Equipment>(playerEntityId) : nullptr;
        const std::int64_t gold = purse ? purse->gold : 0;
        const Kelvane::Rect& box = settlementNameBox.bounds;
        Kelvane::TextLabel name = messages.getMessage(kNameLabel);
        name.color = basic;
        renderer.drawText(name, {box.x() - 30.0f * s, std::floor(box.y() + box.height / 2.0f - line / 2.0f)}, 200.3f);
        settlementNameBox.draw(renderer, 200.3f, s, basic, Kelvane::Rect());
        const float iconSide = std::floor(10.0f * s);
        const Kelvane::Rect icon(std::floor(box.x() + 16.0f * s), std::floor(box.y() - 20.0f * s), iconSide, iconSide);
        drawWindowTile(renderer, icon, kFoundingCostSheet, 2, 200.7f);
        const float costY = std::floor(icon.y() + icon.height / 2.0f - line / 2.0f);
        // Having exactly the cost is enough: 500 gold against a cost of 500 gets the good colour,
        // 499 the error colour.
        Kelvane::TextLabel costText(std::to_string(cost),
                                    assets.getColor(gold < cost ? kWindowErrorColour : kWindowGoodColour), 2);
        renderer.drawText(costText, {std::floor(icon.x() - 2.0f * s), costY}, 200.8f);
        Kelvane::TextLabel costLabel = messages.getMessage(kCostLabel);
        costLabel.text = Kelvane::toTitleCase(costLabel.text);
        costLabel.color = basic;
        renderer.drawText(costLabel, {box.x() - 30.0f * s, costY}, 200.3f);
        // On a region that already has someone else's settlement both branches below are skipped,
        // and the press is left unconsumed.
        const bool free = settlementId <= 0;
        if ((clicked || entered) && purse != nullptr && free &&
            (gold < cost || !isAcceptableSettlementName(settlementNameBox.text))) {
            // Refused: the window stays open for the player to put right what the notice names.
            consumePress();
            // Missing gold is named first, even if the name is unacceptable too. With a cost of
            // 500 and 300 gold, the message is filled with 500 and 300 in that order.
            Kelvane::ToastList::instance().add(
                gold < cost ? Kelvane::safeFormat(messages.getMessage(kFoundingCostMessage).text, cost, gold)
                            : messages.getMessage(kFoundingNameMessage).text);
        } else if ((clicked || entered) && purse != nullptr && gold >= cost && free) {
            playMenuSound(kWindowClickSound);
            consumePress();
            try {
                // Gold is taken and experience awarded only for a result above 0, so a founding
                // that returns 0 or throws costs the player nothing.
                if (foundPlayerSettlement(world, selectedRegion, settlementNameBox.text,
                                          static_cast<unsigned>(playerEntityId)) > 0) {
                    purse->gold -= cost;
                    SkillDatabase::instance().awardExperience(*manager, playerEntityId, ExpSourceKind::Settle,
                                                              kAnyWeaponType, "", "", 1);
                }
            } catch (const std::exception& error) {
                // An exception is logged and goes no further, so the rest of the window is still
                // drawn this frame.
                Kelvane::getLogger("errors.log")->error("No settlement could be founded: {}", error.what());
            }
            // Reached after success, a result of 0 and an exception alike; only the refusals above
            // keep the window open.
            settlementWindowOpen = false;
            refreshRegionButton();
        }
        // Reads the purse again instead of the earlier copy, so a founding made in this frame
        // counts: 800 gold less 500 leaves 300, which no longer covers the cost. Tile 4 also
        // overrides the hover tile.
        if (purse == nullptr || purse->gold < cost)
            buttonTile = 4;
    }

    // Drawn after the two forms because they settle its tile and label.
    drawWindowTile(renderer, B, kWindowButtonSheet, buttonTile, 200.3f);
    Kelvane::TextLabel label = messages.getMessage(buttonLabel);
    label.color = basic;
    label.alignment = 1;
    renderer.drawText(label, {std::floor(B.x() + B.width / 2.0f), std::floor(B.y() + B.height / 2.0f - line / 2.0f)},
                      200.4f);

    // The side is a whole multiple of 16: scale 1 gives 16, while scales 2 and 3 both give 32.
    const float e = std::floor(std::ceil(s / 1.5f) * 16.0f);
    const Kelvane::Rect close(R.x() + R.width - e, R.y() + R.height - e, e, e);
    int closeTile = 0;
    if (close.contains(pointer)) {
        closeTile = 3;
        if (input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            playMenuSound(kWindowClickSound);
            // The window is still drawn to the end of this call, with tile 2 showing the press;
            // the test at the top stops it from the next call on.
            settlementWindowOpen = false;
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            closeTile = 2;
        }
    }
    drawWindowTile(renderer, close, kWindowCloseSheet, closeTile, 200.5f);
}
