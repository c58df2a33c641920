/*
 * Asks the player to confirm tearing down or taking back one building, and runs the answer. The
 * popup holds ids only, so each draw looks the names up again under shared locks and closes if the
 * building is gone. Drawing and input happen in the same pass: the window is placed, then the
 * confirm button is tested, then the close button. Closing clears the ids, so the action has to
 * run before it.
 */
#include "ui/settlement/BuildingActionPopup.h"

#include <cmath>
#include <string>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/texts/ColorText.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"
#include "ui/settlement/SettlementEdits.h"

namespace {

constexpr int kActionPopupClickSound = 33;
constexpr int kPopupWindowImage = 9;
constexpr int kPopupDimImage = 1;
constexpr int kConfirmButtonSheet = 54;
constexpr int kActionPopupCloseSheet = 2;
constexpr int kPopupTextColour = 1;
constexpr int kPopupNameColour = 10;
constexpr int kConfirmLabelColour = 6;
constexpr int kActionPopupConfirmMessage = 179;
constexpr int kTearDownTitle = 681;
constexpr int kTearDownBody = 682;
constexpr int kTakeBackTitle = 652;
constexpr int kTakeBackBody = 653;
constexpr std::uint32_t kPopupEnterKey = 13;
// Black at alpha 50 of 255, about a fifth opaque.
const Kelvane::Color kPopupDimming(0, 0, 0, 0x32);

std::string popupMessage(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

// The building's and the owner's names, escaped and coloured; false when the building has no record.
bool popupNames(const BuildingActionPopup& popup, std::string& building, std::string& owner)
{
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& registry = BuildingRegistry::instance();
    // Both registries are held shared while the records are read. The names leave as copies and
    // the locks end with this function, so draw does not hold them when it runs the action.
    WorldLockSet locks{{factions.lock, LockMode::Shared}, {registry.lock, LockMode::Shared}};
    const auto found = registry.buildings.find(popup.buildingId);
    // Both output strings stay as the caller passed them in this case.
    if (found == registry.buildings.end())
        return false;
    const BuildingDefinition& record = found->second;
    // A torn-down building of the settlement names the settlement: it has no family.
    const Faction& ownerRecord = popup.ownBuilding ? std::as_const(factions).getSettlement(popup.settlementId)
                                                   : std::as_const(factions).getFamily(popup.familyId);
    const std::uint32_t colour = AssetRegistry::instance().getColor(kPopupNameColour).packed();
    // The given name wins over the general one when there is one. Escaping comes before colouring:
    // the other way round, the colour's own markup would be escaped too.
    building = colorText(Kelvane::escapeMarkup(record.givenName.empty() ? record.name : record.givenName), colour);
    owner = colorText(Kelvane::escapeMarkup(ownerRecord.name), colour);
    return true;
}

} // namespace

// Replaces whatever question was open. A building id of 0 leaves the popup closed. The family
// matters only when own is false; the buildings panel passes 0 for it.
void BuildingActionPopup::openOn(int family, int settlement, bool own, unsigned building)
{
    familyId = family;
    settlementId = settlement;
    ownBuilding = own;
    buildingId = building;
}

// The settlement id stays, since the building id alone decides whether the popup is open. The
// empty rectangles keep the last position from being taken for a window still on screen.
void BuildingActionPopup::close()
{
    familyId = 0;
    ownBuilding = false;
    buildingId = 0;
    window = Kelvane::Rect();
    confirmButton = Kelvane::Rect();
}

bool BuildingActionPopup::draw(Kelvane::Renderer& renderer, Manager& manager)
{
    if (!open())
        return false;
    std::string buildingName, ownerName;
    // The record can go while the question is on screen, so this is tested on each draw, before
    // anything is drawn or any input is read.
    if (!popupNames(*this, buildingName, ownerName)) {
        Kelvane::getLogger("errors.log")
            ->warn("SettlementScreen: building {} has no record any more; its popup closes", buildingId);
        close();
        return false;
    }
    AssetRegistry& assets = AssetRegistry::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const glm::vec2 size = settings.resolutionSize();
    Kelvane::InputManager* input = manager.inputManager;
    // Without an input manager the pointer sits at -1, -1, outside the window, so nothing is
    // hovered.
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    const float line = static_cast<float>(renderer.getFontHeight());

    const float width = std::floor(160.0f * s), height = std::floor(80.0f * s);
    // Centred on the screen: at scale 2 on 1920 by 1080 the window is 320 by 160 and starts at
    // 800, 460.
    window = Kelvane::Rect(std::round(size.x / 2.0f - width / 2.0f), std::round(size.y / 2.0f - height / 2.0f), width,
                           height);
    const float centreX = std::floor(window.x() + width / 2.0f);
    // y grows upwards here, so the top edge is y plus height and the texts are placed by
    // subtracting from it.
    const float top = window.y() + height;
    Kelvane::TextLabel title(popupMessage(ownBuilding ? kTearDownTitle : kTakeBackTitle), assets.getColor(kPopupTextColour), 1);
    renderer.drawText(title, {centreX, std::floor(top - line - 6.0f * s)}, 200.2f);
    renderer.drawTexture(window, assets.getUiImage(kPopupWindowImage), 200.1f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    // Both questions get the same two arguments, building first and owner second, so their message
    // texts must expect that order.
    Kelvane::TextLabel body(
        Kelvane::safeFormat(popupMessage(ownBuilding ? kTearDownBody : kTakeBackBody), buildingName, ownerName),
        assets.getColor(kPopupTextColour), 1);
    body.wrapWidth = static_cast<int>(width - 60.0f);
    renderer.drawText(body, {centreX, std::floor(top - 2.0f * line - 12.0f * s)}, 200.2f);
    renderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, size.x, size.y), assets.getUiImage(kPopupDimImage), 199.9f,
                         kPopupDimming);

    const float buttonWidth = std::floor(82.0f * s), buttonHeight = std::floor(14.0f * s);
    // Centred, 8 units above the window's bottom edge. In the example at scale 2 it is 164 by 28
    // at 878, 476.
    confirmButton = Kelvane::Rect(std::round(window.x() + width / 2.0f - buttonWidth / 2.0f), std::floor(window.y() + 8.0f * s),
                                  buttonWidth, buttonHeight);
    const bool overButton = confirmButton.contains(pointer);
    renderer.drawTile(confirmButton, assets.getTileSheet(kConfirmButtonSheet), overButton ? 1 : 0, 200.3f, s,
                      Kelvane::WHITE);
    Kelvane::TextLabel confirm(popupMessage(kActionPopupConfirmMessage), assets.getColor(kConfirmLabelColour), 1);
    renderer.drawText(confirm,
                      {std::floor(confirmButton.x() + buttonWidth / 2.0f), std::floor(confirmButton.y() + buttonHeight / 2.0f - line / 2.0f)},
                      200.4f);

    if (overButton && input != nullptr) {
        // Enter confirms only while the pointer is over the button, like the mouse. The first
        // pressed key found ends the draw, so pressing both in one frame runs the action once.
        for (const std::uint32_t key : {Kelvane::LEFT_MOUSE_BUTTON, kPopupEnterKey}) {
            if (!input->isKeyPressed(key))
                continue;
            // Consumed before the action, so that code running later in the frame does not act on
            // the same press.
            input->consumeKey(key);
            playMenuSound(kActionPopupClickSound);
            if (ownBuilding)
                demolishBuilding(manager, settlementId, buildingId);
            else
                takeBuildingBack(manager, settlementId, familyId, buildingId);
            // Must follow the action, which still needs the building and family ids that this
            // clears.
            close();
            return true;
        }
    }
    // Reached only when nothing was confirmed. It may close the popup, and draw still returns
    // false because no action ran.
    drawCloseButton(renderer, manager, pointer, window);
    return false;
}

void BuildingActionPopup::drawCloseButton(Kelvane::Renderer& renderer, Manager& manager, glm::vec2 pointer,
                                          const Kelvane::Rect& frame)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float side = std::floor(10.0f * s);
    // Worked out before any close(): draw passes its own window member as frame, and close()
    // empties that member.
    const Kelvane::Rect button(frame.x() + frame.width - side, frame.y() + frame.height - side, side, side);
    int tile = 0;
    if (button.contains(pointer)) {
        tile = 3;
        Kelvane::InputManager* input = manager.inputManager;
        if (input != nullptr && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            tile = 2;
            playMenuSound(kActionPopupClickSound);
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            close();
        }
    }
    renderer.drawTile(button, AssetRegistry::instance().getTileSheet(kActionPopupCloseSheet), tile, 200.5f, s, Kelvane::WHITE);
}
