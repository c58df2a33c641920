// The buildings panel: the settlement's own buildings that take workers, as a grid of pictures. A left
// click selects one (to hand it to a family), a right click asks whether to tear it down.

#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"
#include "ui/settlement/SettlementScreen.h"
#include "ui/tooltips/BuildingTooltip.h"

namespace {

constexpr int kBuildingsClickSound = 33;
constexpr int kBuildingPictureSheet = 23;
constexpr int kBuildingBorderSheet = 24;
constexpr int kNoBuildingMessage = 753;

} // namespace

// Draws the grid and handles its clicks in one pass under shared locks. Ids without a record are
// only collected there; logging them, dropping a lost selection and setting the scroll range wait
// until the locks are released. The right click that clears the selection comes last, so a click
// on a picture is served first.
void SettlementScreen::drawBuildingsPanel(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const SettlementPanel& area = panel(SettlementPanelId::Buildings);
    const Kelvane::Rect& inner = area.inner;
    Kelvane::Scroll& scroll = panelScroll(SettlementPanelId::Buildings);
    const Kelvane::TileSheet& pictures = assets.getTileSheet(kBuildingPictureSheet);
    const Kelvane::TileSheet& borders = assets.getTileSheet(kBuildingBorderSheet);
    const float cellW = static_cast<float>(pictures.tileWidth), cellH = static_cast<float>(pictures.tileHeight);
    // At least one column, because the count divides below. With pictures 40 wide, scale 1 and a
    // panel 200 wide, (200 - 12) / 44 gives 4 columns.
    const int columns = std::max(1, static_cast<int>(std::floor((area.outer.width - 12.0f * s) / ((cellW + 4.0f) * s))));
    const float pitch = (cellH + 4.0f) * s;
    const float shift = std::floor(scroll.getOffset());
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    const int shown = shownSettlement();

    int drawn = 0;
    // A set, so an id listed twice is reported once in a draw.
    std::set<unsigned> vanished;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldLockSet locks{{factions.lock, LockMode::Shared}, {registry.lock, LockMode::Shared}};
        // The reference points into the registry and is used only while the locks are held.
        const Faction& settlement = std::as_const(factions).getSettlement(shown);
        for (const unsigned id : settlement.buildings) {
            const auto found = registry.buildings.find(id);
            if (found == registry.buildings.end()) {
                vanished.insert(id);
                continue;
            }
            const BuildingDefinition& building = found->second;
            // Skipped without advancing the drawn count, so such a building leaves no gap in the
            // grid.
            if (building.workers[1] == 0)
                continue;
            // Counts the pictures drawn, not the ids passed: with 4 columns, the sixth picture has
            // drawn = 5 and goes to column 1 of row 1.
            const float column = static_cast<float>(drawn % columns), row = static_cast<float>(drawn / columns);
            // Row 0 is centred on the panel's height and later rows go down by one pitch. With
            // inner y 0 and height 100, pictures 40 high, scale 1 and no scrolling, row 0 is at 30
            // and row 1 at -14.
            const Kelvane::Rect picture(std::floor(column * (4.0f * s + cellW * s) + 6.0f * s + inner.x()),
                                        std::floor(0.5f * inner.height + inner.y() - 0.5f * cellH * s - row * pitch + shift),
                                        std::floor(cellW * s), std::floor(cellH * s));
            const Kelvane::Rect border(std::floor(picture.x() - s), std::floor(picture.y() - s),
                                       std::floor(static_cast<float>(borders.tileWidth) * s),
                                       std::floor(static_cast<float>(borders.tileHeight) * s));
            // Both areas must hold the pointer, so the part of a picture clipped by the panel's
            // edge does not react.
            const bool hovered = panelsTakeInput() && border.contains(pointer) && inner.contains(pointer);
            if (hovered) {
                drawBuildingTooltip(renderer, building, border, {}, true);
                if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                    selectedBuilding = id;
                    playMenuSound(kBuildingsClickSound);
                    input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                }
                if (input->isKeyPressed(kSettlementRightButton)) {
                    // Family 0, since the settlement itself owns the building.
                    popup.openOn(0, shown, true, id);
                    playMenuSound(kBuildingsClickSound);
                    // Without this the same press would stay visible to code that runs later in
                    // the frame.
                    input->consumeKey(kSettlementRightButton);
                }
            }
            renderer.drawTile(picture, assets.getBuildingTileSheet(building.id), building.image, 20.4f, s, Kelvane::WHITE,
                              inner);
            // Selection wins over hovering. The click was handled above, so a new selection shows
            // its border in the same frame.
            const int frame = id == selectedBuilding ? 2 : (hovered ? 1 : 0);
            renderer.drawTile(border, borders, frame, 20.5f, s, Kelvane::WHITE, inner);
            ++drawn;
        }
    }
    for (const unsigned id : vanished)
        Kelvane::getLogger("errors.log")
            ->warn("SettlementScreen: settlement {} lists building {}, which has no record; it is not shown", shown, id);
    // Otherwise the selection would point to a building that can no longer be drawn.
    if (vanished.count(selectedBuilding) != 0)
        selectedBuilding = 0;
    // Also shown when the settlement has buildings but none of them takes workers.
    if (drawn == 0)
        drawPanelNote(renderer, SettlementPanelId::Buildings, kNoBuildingMessage);

    // The rows times their pitch, less the visible height. One is added before rounding down: 5
    // pictures in 4 columns count as 2 rows, 8 as 3.
    const float range = std::floor(static_cast<float>(drawn) / static_cast<float>(columns) + 1.0f) * pitch -
                        std::floor(inner.height - 4.0f * s);
    settleScrollRange(scroll, range);

    // A right click that no picture took clears the selection. One that has just opened the popup
    // does not get here: it was consumed and the popup is open.
    if (selectedBuilding != 0 && input && !popup.open() && input->isKeyPressed(kSettlementRightButton)) {
        selectedBuilding = 0;
        input->consumeKey(kSettlementRightButton);
        playMenuSound(kBuildingsClickSound);
    }
}
