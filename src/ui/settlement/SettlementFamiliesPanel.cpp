// The families panel: every family of the shown settlement with the buildings it runs, the people in
// each building's worker places and its idle adults. The building selected in the buildings panel is
// handed to a family by a click on its header; people are picked and put into, out of and between
// places. The world is read under shared locks; what a click changes runs once they are let go.

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/Persona.h"
#include "components/Member.h"
#include "components/Player.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"
#include "ui/settlement/SettlementEdits.h"
#include "ui/settlement/SettlementScreen.h"
#include "ui/tooltips/BuildingTooltip.h"
#include "ui/tooltips/SkillsTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// Lays every family of the shown settlement out from top to bottom in one pass per frame, and
// turns clicks into queued edits. A FamiliesPass carries the running depth d from header to
// buildings to idle adults, each part starting where the one before left off. Drawing only reads
// the registries, under shared locks; the queued edits run in order once those locks are gone,
// since the edit calls take the same locks exclusively. The picked person and the selected
// building live on the screen object, so a pick made in one frame can be used in a later one.
constexpr int kFamiliesClickSound = 33;
constexpr int kFamilyBuildingSheet = 23;
constexpr int kFamilyBorderSheet = 24;
constexpr int kPersonSlotSheet = 30;
constexpr int kFamilyFillImage = 1;
constexpr int kFamilyNameFont = 1;
constexpr int kIdleHeadingFont = 3;
constexpr int kHandBuildingMessage = 656;
constexpr int kIdleAdultsMessage = 675;
constexpr int kNoFamilyMessage = 752;
const Kelvane::Color kFamilyTextColour(0x53, 0x4f, 0x5d, 255);
const Kelvane::Color kFamilyHeaderFill(0x28, 0x28, 0x28, 0x28);

// Person slot frames of the buttons sheet.
struct SlotTiles
{
    static constexpr int normal = 10;
    static constexpr int block = 11;
    static constexpr int hovered = 12;
    static constexpr int familyOfPicked = 16;
    // Also drawn on a place under the pointer when the picked person belongs to that family, to
    // show that a click would put the person there.
    static constexpr int picked = 19;
};

// One frame of the panel: the sizes, the pointer and the edits noted while drawing.
class FamiliesPass
{
  public:
    // Sizes are worked out once per frame from the interface scale s, before any registry lock is
    // taken. The reference members are bound in declaration order, so assets has to stay declared
    // ahead of the three sheets fetched through it.
    FamiliesPass(SettlementScreen& screen, Manager& manager, Kelvane::Renderer& renderer)
        : screen(screen), manager(manager), renderer(renderer), assets(AssetRegistry::instance()),
          s(GlobalSettings::instance().getUiScale()), inner(screen.panel(SettlementPanelId::Families).inner),
          pictures(assets.getTileSheet(kFamilyBuildingSheet)), borders(assets.getTileSheet(kFamilyBorderSheet)),
          slots(assets.getTileSheet(kPersonSlotSheet))
    {
        B = std::max(s, 3.0f);
        // People grow in whole steps of 52 while s may be fractional: s = 3 gives 52, s = 4 gives
        // ceil(1.33) * 52 = 104.
        a = std::floor(std::ceil(s / 3.0f) * 52.0f);
        // The step from one place to the next. A frame reaches s beyond its slot on both sides, so
        // 4s leaves 2s between neighbouring frames and the pointer is never in two of them.
        p = 4.0f * s + a;
        cellW = static_cast<float>(pictures.tileWidth);
        cellH = static_cast<float>(pictures.tileHeight);
        // The workers' places start right of the picture drawn at scale B.
        c = std::max(1, static_cast<int>(std::floor((inner.width - 11.0f * s - cellW * B) / p)));
        h = std::floor(screen.panelScroll(SettlementPanelId::Families).getOffset());
        input = manager.inputManager;
        pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
        live = screen.panelsTakeInput() && input != nullptr;
        line = static_cast<float>(renderer.getFontHeight());
    }

    void drawFamily(const FactionRegistry& factions, const BuildingRegistry& registry, int familyId);
    // Reads input without a null check: call it only behind hovered() or live, which are both
    // false when there is no input manager.
    bool pressed(std::uint32_t key) const { return input->isKeyPressed(key); }
    // Consuming the key makes a press act once: places drawn later, and the closing right-click
    // check in drawFamiliesPanel, must not answer it again.
    void take(std::uint32_t key)
    {
        input->consumeKey(key);
        playMenuSound(kFamiliesClickSound);
    }

    SettlementScreen& screen;
    Manager& manager;
    Kelvane::Renderer& renderer;
    AssetRegistry& assets;
    const float s;
    const Kelvane::Rect inner;
    const Kelvane::TileSheet& pictures;
    const Kelvane::TileSheet& borders;
    const Kelvane::TileSheet& slots;
    float B = 3.0f, a = 52.0f, p = 56.0f, cellW = 32.0f, cellH = 32.0f, h = 0.0f, line = 14.0f;
    // Places per row, at least 1 because slot positions and row counts divide by it. With
    // inner.width 600, s = 3 and a picture 32 wide: (600 - 33 - 96) / 64 = 7.36, so 7.
    int c = 1;
    // Depth used so far, measured down from the top of the panel. As y grows upwards and a
    // rectangle's y is its lower edge, each part first adds its own height to d and then draws at
    // inner.y + inner.height - d + h, h being the scroll offset.
    float d = 0.0f;
    Kelvane::InputManager* input = nullptr;
    glm::vec2 pointer{-1.0f};
    bool live = false;
    // Changes noted while the shared locks are held. They capture ids by value, because the picks
    // on the screen are reset right after an edit is queued and the registry records may change
    // before it runs.
    std::vector<std::function<void()>> edits;

  private:
    void drawHeader(const Faction& family);
    void drawBuilding(const BuildingDefinition& building, unsigned buildingId, const Faction& family, bool& stop);
    void drawIdleAdults(const Faction& family);
    // The test against inner keeps parts that are scrolled out of view, and so clipped, from
    // answering the pointer.
    bool hovered(const Kelvane::Rect& frame) const { return live && frame.contains(pointer) && inner.contains(pointer); }
    // A picked person who has no Member component counts as belonging to no family.
    bool pickedOfFamily(int familyId) const
    {
        const int picked = screen.pickedPerson;
        return picked != 0 && manager.has<Member>(picked) && manager.getComponent<Member>(picked).family == familyId;
    }
    void drawPerson(int person, const Kelvane::Rect& slot, int tile)
    {
        if (manager.has<Glyph>(person))
            drawGlyphLayersClipped(renderer, manager.getComponent<Glyph>(person), slot, inner, 20.4f, Kelvane::WHITE);
        const Kelvane::Rect frame(std::floor(slot.x() - s), std::floor(slot.y() - s), std::floor(2.0f * s + a),
                                  std::floor(2.0f * s + a));
        renderer.drawTile(frame, slots, tile, 20.5f, s, Kelvane::WHITE, inner);
    }
    Kelvane::Rect frameOf(const Kelvane::Rect& slot) const
    {
        return Kelvane::Rect(std::floor(slot.x() - s), std::floor(slot.y() - s), std::floor(2.0f * s + a),
                             std::floor(2.0f * s + a));
    }
};

// Adds the family's name line and, while a building is selected, turns that line into the button
// that hands the building over.
void FamiliesPass::drawHeader(const Faction& family)
{
    d += line + 2.0f * s;
    const Kelvane::Rect header(std::floor(inner.x() + 6.0f * s), h + std::floor(inner.y() + inner.height - d),
                               std::floor(inner.width - 10.0f * s), line);
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kFamilyNameFont);
    Kelvane::TextLabel name(Kelvane::escapeMarkup(family.name), kFamilyTextColour, 0);
    renderer.drawTextAt(name, {header.x() + 3.0f, header.y()}, inner, 20.5f);
    renderer.setCurrentFont(previousFont);
    const Kelvane::Texture& fill = assets.getUiImage(kFamilyFillImage);
    renderer.drawTexture(header, fill, 20.3f, kFamilyHeaderFill, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, inner);
    if (screen.selectedBuilding == 0)
        return;
    // The highlight follows the screen's pulse until the pointer is on the header; then it holds
    // at 0x37, or 0x64 in the frame of the click.
    int alpha = static_cast<int>(screen.pulse);
    if (hovered(header)) {
        const bool click = pressed(Kelvane::LEFT_MOUSE_BUTTON);
        alpha = click ? 0x64 : 0x37;
        drawTooltipBox(renderer, header,
                       Kelvane::safeFormat(MessageDatabase::instance().getMessage(kHandBuildingMessage).text,
                                           Kelvane::escapeMarkup(family.name)));
        if (click) {
            edits.push_back([settlement = screen.shownSettlement(), familyId = family.id,
                             building = screen.selectedBuilding] { handBuildingToFamily(settlement, familyId, building); });
            // Cleared only after the edit has captured the id. Headers drawn later in this frame
            // then show no highlight and queue no second handover.
            screen.selectedBuilding = 0;
            take(Kelvane::LEFT_MOUSE_BUTTON);
        }
    }
    renderer.drawTexture(header, fill, 20.4f, Kelvane::Color(255, 255, 255, alpha), Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f),
                         1.0f, inner);
}

// Draws the picture with its border, then the people in the worker places, then the empty places,
// and the backing block last, at a lower depth value. A right click on the picture opens the popup
// and sets stop, which leaves out these places and the family's later buildings for this frame.
void FamiliesPass::drawBuilding(const BuildingDefinition& building, unsigned buildingId, const Faction& family,
                                bool& stop)
{
    const int slotCount = std::max(0, building.workers[1]);
    // Rounds up to whole rows and counts whichever is larger, places or listed workers, so surplus
    // workers still get room. With c = 3 and 7 workers: (7 + 2) / 3 = 3 rows.
    const int rows = std::max(1, (std::max(slotCount, static_cast<int>(building.workerIds.size())) + c - 1) / c);
    // The first row is as high as the taller of a place and the picture with its margin. At s = 3
    // and a picture 32 high that is max(64, 18 + 96) = 114.
    d += std::max(std::floor(p), 6.0f * s + cellH * B);
    const Kelvane::Rect picture(std::floor(inner.x() + 9.0f * s), std::floor(h + inner.y() + inner.height - d),
                                std::floor(cellW * B), std::floor(cellH * B));
    const Kelvane::Rect border(std::floor(picture.x() - s), std::floor(picture.y() - s),
                               std::floor(static_cast<float>(borders.tileWidth) * B),
                               std::floor(static_cast<float>(borders.tileHeight) * B));
    // Further rows of places hang below the picture: the next building starts under them.
    d += static_cast<float>(rows - 1) * p;
    const bool over = hovered(border);
    if (over) {
        drawBuildingTooltip(renderer, building, border, {}, true);
        if (pressed(kSettlementRightButton)) {
            screen.popup.openOn(family.id, screen.shownSettlement(), false, buildingId);
            take(kSettlementRightButton);
            stop = true;
        }
    }
    renderer.drawTile(picture, assets.getBuildingTileSheet(building.id), building.image, 20.4f, s, Kelvane::WHITE, inner);
    renderer.drawTile(border, borders, over ? 1 : 0, 20.5f, s, Kelvane::WHITE, inner);
    if (stop)
        return;

    const bool familyPick = pickedOfFamily(family.id);
    const int picked = screen.pickedPerson;
    // Place n fills rows from left to right, then downwards; the first row is centred on the
    // border's height. With c = 3, place 4 lies in column 1, row 1, one step p below the first
    // row.
    const auto slotAt = [&](int n) {
        return Kelvane::Rect(std::floor(static_cast<float>(n % c) * p + 6.0f * s + border.x() + border.width),
                             std::floor(0.5f * border.height + border.y() - 0.5f * a - static_cast<float>(n / c) * p), a, a);
    };
    // Counts the workers drawn, not the entries of the list, so a dropped id leaves no gap and the
    // empty places follow directly.
    int n = 0;
    for (const unsigned id : building.workerIds) {
        const int worker = static_cast<int>(id);
        if (worker == 0 || !manager.has<Glyph>(worker)) {
            edits.push_back([buildingId, worker] { dropBuildingWorker(buildingId, worker); });
            continue;
        }
        const Kelvane::Rect slot = slotAt(n);
        const bool overSlot = hovered(frameOf(slot));
        int tile = familyPick ? SlotTiles::familyOfPicked : SlotTiles::normal;
        if (worker == picked)
            tile = SlotTiles::picked;
        else if (overSlot)
            tile = familyPick ? SlotTiles::picked : SlotTiles::hovered;
        drawPerson(worker, slot, tile);
        ++n;
        if (!overSlot)
            continue;
        drawSkillsTooltip(renderer, manager, worker, frameOf(slot));
        if (pressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            // A click drops the pick when it hits the picked worker and makes a pick when there
            // was none. With someone of another family picked, the click does nothing here.
            if (worker == picked || picked == 0) {
                screen.pickedPerson = worker == picked ? 0 : worker;
                take(Kelvane::LEFT_MOUSE_BUTTON);
            } else if (familyPick) {
                // The two change places in this order so that the building does not hold both at
                // once. The worker taken out is left without a workplace.
                edits.push_back([&manager = manager, buildingId, worker, picked] {
                    unassignWorker(manager, buildingId, worker);
                    assignWorker(manager, picked, buildingId);
                });
                screen.pickedPerson = 0;
                take(Kelvane::LEFT_MOUSE_BUTTON);
                return;
            }
        } else if (pressed(kSettlementRightButton)) {
            edits.push_back([&manager = manager, buildingId, worker] { unassignWorker(manager, buildingId, worker); });
            if (worker == picked)
                screen.pickedPerson = 0;
            take(kSettlementRightButton);
            // The remaining places are left out for this frame. d was already moved past all rows,
            // so the next building still starts below them.
            return;
        }
    }
    for (; n < slotCount; ++n) {
        const Kelvane::Rect slot = slotAt(n);
        const bool overSlot = hovered(frameOf(slot));
        int tile = familyPick ? SlotTiles::familyOfPicked : SlotTiles::normal;
        if (overSlot)
            tile = familyPick ? SlotTiles::picked : SlotTiles::hovered;
        renderer.drawTile(frameOf(slot), slots, tile, 20.5f, s, Kelvane::WHITE, inner);
        // An empty place takes only a person of the family running the building; without such a
        // pick a click on it is left unconsumed.
        if (overSlot && familyPick && pressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            edits.push_back([&manager = manager, picked, buildingId] { assignWorker(manager, picked, buildingId); });
            screen.pickedPerson = 0;
            take(Kelvane::LEFT_MOUSE_BUTTON);
        }
    }
    // Index of the last place drawn, kept at 0 for a building with no places and no workers, so
    // the block still covers one row. With c = 3 and n = 7, last is 6 and the block is 6 / 3 + 1 =
    // 3 rows high.
    const int last = std::max(0, n - 1);
    const Kelvane::Rect block(std::floor(inner.x() + 6.0f * s),
                              std::floor(0.5f * border.height + border.y() - 0.5f * a - 2.0f * s -
                                         static_cast<float>(last / c) * p),
                              std::floor(static_cast<float>(std::min(c, std::max(slotCount, 1))) * p + 7.0f * s + border.width),
                              std::floor(static_cast<float>(last / c + 1) * p));
    renderer.drawTile(block, slots, SlotTiles::block, 20.2f, s, Kelvane::WHITE, inner);
    d += 2.0f * s;
}

// Lists the members who are free to be put to work: not the player, without workplace, caravan or
// company, and of age. A click here only picks or unpicks; the places in drawBuilding put the
// person to work.
void FamiliesPass::drawIdleAdults(const Faction& family)
{
    const float headerX = std::floor(inner.x() + 6.0f * s);
    // Depth of the heading's lower edge, with d already included. That is why d is assigned at the
    // end of this method and not added to.
    const float e = 2.0f * s + std::floor(line + 3.0f * s) + d + 2.0f * s;
    const float top = std::floor(h + inner.y() + inner.height - e);
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kIdleHeadingFont);
    Kelvane::TextLabel heading(MessageDatabase::instance().getMessage(kIdleAdultsMessage).text, kFamilyTextColour, 0);
    // In line with the family names above it: at the header's own x the first letter lies on the frame's
    // inner edge and merges with it.
    renderer.drawTextAt(heading, {headerX + 3.0f, top}, inner, 20.5f);
    renderer.setCurrentFont(previousFont);
    // Counts the people drawn, so members passed over leave no holes in the grid.
    int m = 0;
    for (const unsigned id : family.members) {
        const int person = static_cast<int>(id);
        if (!manager.has<Member>(person) || manager.has<Player>(person))
            continue;
        const Member& member = manager.getComponent<Member>(person);
        // Age is told by the persona and the race; someone without them is no adult to put to work.
        if (member.workplace != Member::noneId || member.caravan != 0 || member.company != 0 ||
            !manager.has<Persona>(person) || !manager.has<Humanoid>(person) || !manager.isOfAge(person))
            continue;
        const Kelvane::Rect slot(std::floor(static_cast<float>(m % c) * p + 7.0f * s + inner.x()),
                                 std::floor(top - std::floor(static_cast<float>(m / c + 1)) * (3.0f * s + a)), a, a);
        const bool overSlot = hovered(frameOf(slot));
        const int tile = person == screen.pickedPerson ? SlotTiles::picked : (overSlot ? SlotTiles::hovered : SlotTiles::normal);
        drawPerson(person, slot, tile);
        ++m;
        if (!overSlot)
            continue;
        drawSkillsTooltip(renderer, manager, person, frameOf(slot));
        if (pressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            screen.pickedPerson = person == screen.pickedPerson ? 0 : person;
            take(Kelvane::LEFT_MOUSE_BUTTON);
        }
    }
    // With nobody idle, m / c + 1 still keeps one row's height free under the heading.
    d = std::floor(static_cast<float>(m / c + 1)) * (3.0f * s + a) + e + 3.0f * s;
}

// The family and its buildings are used by reference, so the caller has to hold both registry
// locks for the whole call.
void FamiliesPass::drawFamily(const FactionRegistry& factions, const BuildingRegistry& registry, int familyId)
{
    const Faction& family = factions.getFamily(familyId);
    drawHeader(family);
    bool stop = false;
    for (const unsigned id : family.buildings) {
        const auto found = registry.buildings.find(id);
        if (found == registry.buildings.end()) {
            Kelvane::getLogger("errors.log")
                ->warn("SettlementScreen: family {} lists building {}, which has no record; it is dropped", familyId, id);
            edits.push_back([familyId, id = id] { dropFamilyBuilding(familyId, id); });
            continue;
        }
        // After a right click has set stop, the loop goes on only to find ids without a record.
        if (!stop)
            drawBuilding(found->second, id, family, stop);
    }
    drawIdleAdults(family);
}

} // namespace

void SettlementScreen::drawFamiliesPanel(Kelvane::Renderer& renderer)
{
    FamiliesPass pass(*this, *manager, renderer);
    bool none = true;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        BuildingRegistry& registry = BuildingRegistry::instance();
        // Both registries are locked together and held over all families, so the building ids in a
        // family and the building records come from the same state of the world.
        WorldLockSet locks{{factions.lock, LockMode::Shared}, {registry.lock, LockMode::Shared}};
        for (const int familyId : std::as_const(factions).getSettlementFamilyIds(shownSettlement())) {
            pass.drawFamily(std::as_const(factions), std::as_const(registry), familyId);
            none = false;
        }
    }
    if (none)
        drawPanelNote(renderer, SettlementPanelId::Families, kNoFamilyMessage);
    // Has to stay outside the block above: the edits take registry locks exclusively, which cannot
    // be granted while this thread still holds them shared.
    for (const auto& edit : pass.edits)
        edit();
    // A right click that no place or picture has used drops the pick, wherever the pointer is. It
    // comes after the drawing so that taking a worker out goes first.
    if (pickedPerson != 0 && pass.live && pass.pressed(kSettlementRightButton)) {
        pickedPerson = 0;
        pass.take(kSettlementRightButton);
    }
    const Kelvane::Rect& inner = panel(SettlementPanelId::Families).inner;
    // The part of the content that does not fit: d = 900 in a panel 600 high at s = 3 gives 900 -
    // 582 = 318. The value is negative when everything fits.
    settleScrollRange(panelScroll(SettlementPanelId::Families), pass.d - std::floor(inner.height - 6.0f * pass.s));
}
