// The company panel: each building of the settlement's company with its worker places, then the
// members without a workplace. People are picked here or in the families panel and put into places; a
// right click on a worker sends the worker out.

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/Member.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"
#include "ui/settlement/SettlementEdits.h"
#include "ui/settlement/SettlementScreen.h"
#include "ui/tooltips/BuildingTooltip.h"
#include "ui/tooltips/SkillsTooltip.h"

namespace {

// Copies the company's buildings and members under shared locks, then lays out and draws the panel
// from those copies. Selection is one value on the screen, pickedPerson, which both the worker
// places and the list of members read and change. Clicks that alter the world are queued as small
// functions and run after everything is drawn, so the loops work on unchanged data. The scroll
// range is settled last, from the heights added up on the way.
constexpr int kCompanyClickSound = 33;
constexpr int kCompanyBuildingSheet = 23;
constexpr int kCompanyBorderSheet = 24;
constexpr int kCompanySlotSheet = 30;
constexpr int kMembersHeadingFont = 3;
constexpr int kMembersHeadingMessage = 678;
const Kelvane::Color kMembersHeadingColour(83, 79, 93, 255);

// Tiles of the slot sheet. The picked tile marks the selected person, and also the free place
// under the pointer while someone is selected; pickedAround marks the other free places at that
// time.
struct CompanySlotTiles
{
    static constexpr int normal = 10;
    static constexpr int block = 11;
    static constexpr int hovered = 12;
    static constexpr int pickedAround = 16;
    static constexpr int picked = 19;
};

// A building's registry id with a copy of its record, so that drawing does not need the registry
// lock.
struct CompanyBuildingView
{
    unsigned id = 0;
    BuildingDefinition record;
};

} // namespace

void SettlementScreen::drawCompanies(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& inner = panel(SettlementPanelId::Companies).inner;
    Kelvane::Scroll& scroll = panelScroll(SettlementPanelId::Companies);
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    const bool live = panelsTakeInput() && input != nullptr;
    const Kelvane::TileSheet& pictures = assets.getTileSheet(kCompanyBuildingSheet);
    const Kelvane::TileSheet& borders = assets.getTileSheet(kCompanyBorderSheet);
    const Kelvane::TileSheet& slots = assets.getTileSheet(kCompanySlotSheet);
    // Building pictures are enlarged at least three times, even when the interface scale is
    // smaller.
    const float o = std::max(3.0f, s);
    const float bw = static_cast<float>(pictures.tileWidth), bh = static_cast<float>(pictures.tileHeight);
    const float pw = std::floor(bw * o), ph = std::floor(bh * o);
    // Person slots grow in steps of three scales: a scale of 2 gives 52 and a scale of 4 gives
    // 104.
    const float a = std::floor(52.0f * std::ceil(s / 3.0f));
    const float pitch = 4.0f * s + a;
    // Worker places in one line beside the picture. With a scale of 2, a picture 40 wide and an
    // inner width of 400, 298 is left for a pitch of 60, which makes 4. At least 1 is kept because
    // c is used as a divisor below.
    const int c = std::max(1, static_cast<int>(std::floor((inner.width - 11.0f * s - bw * s) / pitch)));
    const float p = std::floor(scroll.getOffset());
    const float top = inner.y() + inner.height;
    const float lh = static_cast<float>(renderer.getFontHeight());
    // Height used beyond the regular building rows: further lines of worker places, and later the
    // heading. Everything placed after such an addition moves by it.
    float extra = 2.0f * s;

    std::vector<CompanyBuildingView> buildings;
    std::vector<int> members;
    {
        CompanyRegistry& companies = CompanyRegistry::instance();
        BuildingRegistry& registry = BuildingRegistry::instance();
        // Both locks are held only inside this block. The company is a reference into the
        // registry, so it must not be used after the block ends.
        WorldLockSet locks{{companies.lock, LockMode::Shared}, {registry.lock, LockMode::Shared}};
        const Company& company = std::as_const(companies).findCompanyOfSettlement(shownSettlement());
        for (const unsigned id : company.buildings) {
            const auto found = registry.buildings.find(id);
            // A building without a record is logged and left out, and the row count below skips it
            // too, so no gap appears.
            if (found == registry.buildings.end()) {
                Kelvane::getLogger("errors.log")
                    ->warn("SettlementScreen: company {} lists building {}, which has no record; it is not shown",
                           company.id, id);
                continue;
            }
            buildings.push_back({id, found->second});
        }
        for (const unsigned member : company.members)
            members.push_back(static_cast<int>(member));
    }

    const auto hovered = [&](const Kelvane::Rect& area) {
        return live && area.contains(pointer) && inner.contains(pointer);
    };
    const auto take = [&](std::uint32_t key) {
        input->consumeKey(key);
        playMenuSound(kCompanyClickSound);
    };
    const auto frameOf = [&](const Kelvane::Rect& slot) {
        return Kelvane::Rect(std::floor(slot.x() - s), std::floor(slot.y() - s), std::floor(a + 2.0f * s),
                             std::floor(a + 2.0f * s));
    };
    // Reads the Glyph without checking for it, so callers must make sure the person has one.
    const auto drawPerson = [&](int person, const Kelvane::Rect& slot, int tile) {
        drawGlyphLayersClipped(renderer, manager->getComponent<Glyph>(person), slot, inner, 20.4f, Kelvane::WHITE);
        renderer.drawTile(frameOf(slot), slots, tile, 20.5f, s, Kelvane::WHITE, inner);
    };
    // World edits asked for in this frame. Each captures its ids by value, because the loop
    // variables are gone by the time it runs.
    std::vector<std::function<void()>> edits;
    float buildingsHeight = 0.0f;
    int k = 0;
    for (const CompanyBuildingView& view : buildings) {
        ++k;
        const BuildingDefinition& building = view.record;
        // The registry id, which the edits need. building.id is a different value that selects the
        // picture sheet.
        const unsigned buildingId = view.id;
        buildingsHeight += 6.0f * s + bh * o;
        // k starts at 1, so the first building already lies one row from the edge. extra holds the
        // additional lines of the buildings before this one, as its own are added at the end of
        // the loop.
        const Kelvane::Rect picture(std::floor(inner.x() + 8.0f * s),
                                    std::floor(p + top - extra - static_cast<float>(k) * (6.0f * s + bh * o)), pw, ph);
        const Kelvane::Rect border(picture.x() - s, picture.y() - s, static_cast<float>(borders.tileWidth) * o,
                                   static_cast<float>(borders.tileHeight) * o);
        renderer.drawTile(picture, assets.getBuildingTileSheet(building.id), building.image, 20.4f, s, Kelvane::WHITE,
                          inner);
        const bool overBorder = hovered(border);
        renderer.drawTile(border, borders, overBorder ? 1 : 0, 20.5f, s, Kelvane::WHITE, inner);
        if (overBorder)
            drawBuildingTooltip(renderer, building, border, {}, true);

        // Fills a line of c places, then goes on one pitch towards smaller y. With c = 4, place 5
        // is the second in the second line.
        const auto slotAt = [&](int i) {
            return Kelvane::Rect(std::floor(static_cast<float>(i % c) * pitch + border.x() + border.width + 6.0f * s),
                                 std::floor(border.y() + border.height / 2.0f - a / 2.0f - static_cast<float>(i / c) * pitch),
                                 a, a);
        };
        // The selection as it was before this building's workers are handled, so a click on one of
        // them does not change how the rest are compared.
        const int picked = pickedPerson;
        int i = 0;
        // Set once an edit is queued for this building, so that no second one follows from the
        // same pass. The remaining workers are then not drawn in this frame.
        bool stop = false;
        for (const unsigned id : building.workerIds) {
            const int worker = static_cast<int>(id);
            // An entry of 0 or a worker without a Glyph cannot be drawn. It is removed from the
            // building by an edit and takes no slot.
            if (worker == 0 || !manager->has<Glyph>(worker)) {
                edits.push_back([buildingId, worker] { dropBuildingWorker(buildingId, worker); });
                continue;
            }
            // The slot is counted before stop is looked at, so the free places still begin after
            // all workers.
            const Kelvane::Rect slot = slotAt(i++);
            if (stop)
                continue;
            const bool over = hovered(frameOf(slot));
            drawPerson(worker, slot,
                       worker == picked ? CompanySlotTiles::picked
                                        : (over ? CompanySlotTiles::hovered : CompanySlotTiles::normal));
            if (!over)
                continue;
            drawSkillsTooltip(renderer, *manager, worker, frameOf(slot));
            if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                if (picked != 0 && picked != worker) {
                    // The worker leaves before the picked person is assigned, so the place is free
                    // by then. The edit keeps its own copy of picked, as the selection is cleared
                    // right away.
                    edits.push_back([&manager = *manager, buildingId, worker, picked] {
                        ::unassignWorker(manager, buildingId, worker);
                        ::assignWorker(manager, picked, buildingId);
                    });
                    pickedPerson = 0;
                    input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                    stop = true;
                } else {
                    // A click on the selected worker clears the selection; a click on another
                    // worker selects that one when nobody was picked.
                    pickedPerson = worker == picked ? 0 : worker;
                    take(Kelvane::LEFT_MOUSE_BUTTON);
                }
            } else if (input->isKeyPressed(kSettlementRightButton)) {
                edits.push_back([&manager = *manager, buildingId, worker] { ::unassignWorker(manager, buildingId, worker); });
                // Someone sent out does not stay selected. A different selected person is kept.
                if (worker == picked)
                    pickedPerson = 0;
                take(kSettlementRightButton);
                stop = true;
            }
        }
        // The number of places comes from the second entry of workers; a negative one counts as
        // none. If there are already more workers than places, no free place is drawn.
        const int places = std::max(0, building.workers[1]);
        const int drawn = i;
        for (; i < places; ++i) {
            const Kelvane::Rect slot = slotAt(i);
            // Reads pickedPerson afresh, so a worker selected just above already lights up the
            // free places in this frame.
            const bool over = pickedPerson != 0 && live && frameOf(slot).contains(pointer);
            int tile = pickedPerson != 0 ? CompanySlotTiles::pickedAround : CompanySlotTiles::normal;
            if (over) {
                tile = CompanySlotTiles::picked;
                if (!stop && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                    // The id is copied into the edit here, because pickedPerson is set to 0 on the
                    // next step.
                    edits.push_back([&manager = *manager, picked = pickedPerson, buildingId] {
                        ::assignWorker(manager, picked, buildingId);
                    });
                    pickedPerson = 0;
                    take(Kelvane::LEFT_MOUSE_BUTTON);
                    stop = true;
                }
            }
            renderer.drawTile(frameOf(slot), slots, tile, 20.5f, s, Kelvane::WHITE, inner);
        }
        // The backing must reach the last slot drawn, whether worker or free place. With 3
        // workers, 6 places and c = 4 the last index is 5, which gives 2 lines; with no places at
        // all it is still 1 line.
        const int last = std::max(0, std::max(drawn, places) - 1);
        const float rows = static_cast<float>(last / c + 1);
        renderer.drawTile(Kelvane::Rect(std::floor(inner.x() + 6.0f * s),
                                        std::floor(border.y() + border.height / 2.0f - a / 2.0f - 2.0f * s - (rows - 1.0f) * pitch),
                                        std::floor(static_cast<float>(std::min(c, std::max(places, 1))) * pitch + 7.0f * s +
                                                   border.width),
                                        std::floor(rows * pitch)),
                          slots, CompanySlotTiles::block, 20.2f, s, Kelvane::WHITE, inner);
        // Places that wrap push the following buildings away: 6 places with c = 4 add one pitch.
        if (places > c)
            extra += std::floor(static_cast<float>(places / c)) * pitch;
    }

    // The members without a workplace.
    const float B = (bh * o + 6.0f * s) * static_cast<float>(buildings.size() + 1);
    // The current font is state of the renderer shared by all drawing, so it is put back after the
    // heading.
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kMembersHeadingFont);
    Kelvane::TextLabel heading(MessageDatabase::instance().getMessage(kMembersHeadingMessage).text, kMembersHeadingColour, 0);
    renderer.drawTextAt(heading, {std::floor(inner.x() + 7.0f * s), std::floor(std::floor(p + top - B - extra) + 3.0f * s)},
                        inner, 20.5f);
    renderer.setCurrentFont(previousFont);
    extra += std::floor(lh + 3.0f * s);
    // These lines have no picture beside them, so more slots may fit than in a building's line.
    const int d = std::max(1, static_cast<int>(std::floor((inner.width - 11.0f * s) / pitch)));
    int j = 0;
    for (const int person : members) {
        // Both components are needed: Member is read just below and Glyph by drawPerson.
        if (!manager->has<Member>(person) || !manager->has<Glyph>(person))
            continue;
        const Member& member = manager->getComponent<Member>(person);
        // The person's own Member decides: anyone with a workplace, or whose company there is 0,
        // is left out even though the company lists them.
        if (member.workplace != Member::noneId || member.company == 0)
            continue;
        const Kelvane::Rect slot(std::floor(static_cast<float>(j % d) * pitch + inner.x() + 7.0f * s),
                                 std::floor(std::floor(p + top - B - extra - 6.0f * s) -
                                            std::floor(static_cast<float>(j / d)) * (3.0f * s + a)),
                                 a, a);
        // Counts only the people shown, so those left out leave no holes in the grid, and the
        // scroll range uses the same number.
        ++j;
        const bool over = hovered(frameOf(slot));
        drawPerson(person, slot,
                   person == pickedPerson ? CompanySlotTiles::picked
                                          : (over ? CompanySlotTiles::hovered : CompanySlotTiles::normal));
        if (!over)
            continue;
        drawSkillsTooltip(renderer, *manager, person, frameOf(slot));
        if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            // The buildings were drawn earlier in this frame, so their free places light up for
            // this selection in the next one.
            pickedPerson = person == pickedPerson ? 0 : person;
            take(Kelvane::LEFT_MOUSE_BUTTON);
        }
    }
    // The loops are finished and the registry locks from the copying are released, so the edits
    // can change workers and members now.
    for (const auto& edit : edits)
        edit();
    // A right click that no worker slot took clears the selection. Sending a worker out consumes
    // the press, so it does not also end up here.
    if (pickedPerson != 0 && live && input->isKeyPressed(kSettlementRightButton)) {
        pickedPerson = 0;
        take(kSettlementRightButton);
    }
    // Adds the building rows, the extra lines with the heading and the lines of members, then
    // takes off the visible height. It has to come after both loops, since extra, j and
    // buildingsHeight are complete only then.
    settleScrollRange(scroll, extra + std::floor(static_cast<float>(j / d)) * (3.0f * s + a) + std::floor(7.0f * s + a) -
                                  std::floor(inner.height - 6.0f * s) + buildingsHeight);
}
