// The settlements page: one row per settlement with markers (the player here, wanted, birthplace,
// famine), and the chosen settlement's description with its history and wanted sub-pages.

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementQueries.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/social/Bounties.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/knowledge/KnowledgeScreen.h"
#include "ui/frontend/PageLayout.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// Draws the settlement list and the chosen settlement's page in a space where y grows upwards, so
// content is placed by subtracting from a panel's top edge. The list copies the visible rows out
// of the registries under shared locks, lets the locks go, then draws from the copies and handles
// clicks. The two halves meet in selectedSettlement: a click in the list changes the selection,
// and the page builds its text for it under locks of its own. Whatever height the description
// leaves goes to the history or wanted sub-page, and both of those scroll with rightScroll.
constexpr int kSettlementRowFont = 1;
constexpr int kWorldTileSheet = 20;
constexpr int kMarkerSheet = 25;
constexpr int kSettlementRowBorderImage = 2;
constexpr int kFaminePassiveWeapon = 9;
const Kelvane::Color kSettlementRowTint(119, 104, 101, 255);
const Kelvane::Color kSettlementRowHoverTint(144, 130, 114, 255);
const Kelvane::Color kSettlementRowSelectedTint(130, 116, 101, 255);

// What a row shows, read under the world's locks and drawn after.
struct SettlementRowData
{
    int id = 0;
    std::string name;
    std::string race;
    int level = 0;
    // -1 means none for the region and both tiles. A tile left at -1 is not drawn, and a row with
    // no name and no region is passed over.
    int region = -1;
    int terrainTile = -1;
    int siteTile = -1;
    int population = 0;
    std::uint32_t food = 0;
};

std::string settlementMessageText(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

} // namespace

// The order of the tests is the order on screen: the first marker pushed ends up furthest right,
// and one that does not apply leaves no gap.
std::vector<SettlementMarker> settlementMarkers(const SettlementMarkerFacts& facts)
{
    std::vector<SettlementMarker> markers;
    if (facts.playerHere)
        markers.push_back(SettlementMarker::PlayerHere);
    if (facts.wanted)
        markers.push_back(SettlementMarker::Wanted);
    if (facts.birthplace)
        markers.push_back(SettlementMarker::Birthplace);
    // The line is 100 stored food per head: 50 people need 5000, so 4999 marks famine and 5000
    // does not. The population is widened before the multiplication because an int product would
    // overflow above 21,474,836 people. The famine tooltip in drawSettlementList works out the
    // same product, so the two must change together.
    if (facts.famineSight && facts.storedFood < static_cast<long long>(facts.population) * 100)
        markers.push_back(SettlementMarker::Famine);
    return markers;
}

void KnowledgeScreen::drawSettlementList(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    // The picture scale grows in whole steps: a UI scale of 1 gives 1, while 2 and 3 both give 2.
    // F, the row height, is then the larger of the text's need and 17k, and P adds the gap between
    // rows.
    const float k = std::max(1.0f, std::ceil(s / 1.5f));
    const float F = std::max(std::floor(fh + 4.0f * s), 17.0f * k);
    const float P = 2.0f * s + F;
    // The rows start under the panel's title, as far down as the title's font needs.
    const float drop = panelTitleDrop(renderer, s);
    // With a panel 300 high, a scale of 1, a drop of 10 and P at 19, 262 / 19 gives 13 whole rows.
    // At least one row is kept, which also keeps the modulo by V below valid.
    const int V = std::max(1, static_cast<int>((leftPanel.height - 28.0f * s - drop) / P));
    // The range is counted in rows, not pixels: 30 settlements with V at 13 give 17. That is why
    // the offset can serve directly as the index of the first row.
    settleScrollRange(listScroll, static_cast<float>(settlements.size()) - static_cast<float>(V));
    const int first = static_cast<int>(listScroll.getOffset());
    const Kelvane::Rect clip(std::floor(leftPanel.x() + 2.0f * s), std::floor(leftPanel.y() + 5.0f * s),
                             std::floor(leftPanel.width - 6.0f * s), std::floor(leftPanel.height - 20.0f * s - drop));

    // The facts about the player are the same for all rows, so they are gathered once, before the
    // lock set below is taken.
    const std::set<int> wanted = settlementsWithPlayerBounty(*manager);
    bool famineSight = false;
    // Both stay at -1 when there is no player entity or it lacks the component.
    int birthplace = -1;
    int playerRegion = -1;
    if (playerEntityId != 0) {
        // An empty name in the returned passive is the sign that none was found.
        famineSight = !SkillDatabase::instance()
                           .findPassiveWithEffect(*manager, playerEntityId, PassivePropertyKind::FamineDisplay,
                                                  kFaminePassiveWeapon)
                           .name.empty();
        if (manager->has<Persona>(playerEntityId))
            birthplace = manager->getComponent<Persona>(playerEntityId).value1;
        if (manager->has<Position2D>(playerEntityId))
            playerRegion = manager->getComponent<Position2D>(playerEntityId).region;
    }
    std::vector<SettlementRowData> rows;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        // Held only while the rows are copied. The drawing, the tooltips and the click handling
        // below work from the copies after the locks are released.
        WorldLockSet locks{{factions.lock, LockMode::Shared}, {regionListLock(), LockMode::Shared}};
        const WorldRegions& world = RegionMap::instance().worldRegions;
        int index = 0;
        // The index also counts entries outside the window, since it has to match the scroll
        // offset: with first at 5 and V at 13, entries 5 to 17 are copied.
        for (const auto& [key, id] : settlements) {
            if (index >= first && index < first + V) {
                const auto found = factions.settlements.find(id);
                SettlementRowData row;
                row.id = id;
                if (found != factions.settlements.end()) {
                    row.name = found->second.name;
                    row.race = found->second.race;
                    row.level = found->second.level;
                    row.region = found->second.region;
                    // std::as_const restricts the call to a const member function, in keeping with
                    // the shared lock.
                    const FactionStatistics& statistics = std::as_const(factions).getSettlementStatistics(id);
                    row.population = statistics.population;
                    row.food = statistics.availableFood;
                    if (world.containsRegion(row.region)) {
                        // A negative variant becomes tile 0, so terrainTile remains -1 only when
                        // the region is not in the world.
                        row.terrainTile = std::max(world.getRegion(row.region).tileVariant, 0);
                        row.siteTile = world.getRegion(row.region).siteTile;
                    }
                }
                // Pushed even when the settlement was not found, because the position in rows
                // decides the slot on screen.
                rows.push_back(std::move(row));
            }
            ++index;
        }
    }
    Kelvane::InputManager* input = manager->inputManager;
    // Without an input manager the pointer is (-1, -1). The hover branch uses input with no null
    // test of its own, so it depends on that point lying outside the rows.
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kSettlementRowFont);
    const float rowFh = static_cast<float>(renderer.getFontHeight());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const SettlementRowData& data = rows[r];
        // A settlement gone since the list was made keeps its slot and shows nothing.
        if (data.name.empty() && data.region < 0)
            continue;
        const Kelvane::Rect row(std::floor(leftPanel.x() + 7.0f * s),
                                std::floor(leftPanel.y() + leftPanel.height - 14.0f * s - drop -
                                           static_cast<float>(static_cast<int>(r) % V + 1) * P),
                                std::floor(leftPanel.width - 14.0f * s), F);
        // Skipped slots add nothing here, so an index into drawnRows can be lower than the row's
        // slot in the list.
        drawnRows.push_back(row);
        Kelvane::Color colour = assets.getColor(10);
        Kelvane::Color tint = kSettlementRowTint;
        if (row.contains(pointer)) {
            colour = assets.getColor(11);
            tint = kSettlementRowHoverTint;
            if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                selectSettlement(data.id);
                input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                clickSound();
            }
        }
        // Tested after the hover so that the selected row keeps its own colours under the pointer.
        if (data.id == selectedSettlement) {
            colour = assets.getColor(12);
            tint = kSettlementRowSelectedTint;
        }
        // 22k by 19k, slightly taller than the minimum row of 17k. At a scale of 1 with F at 17
        // the picture sticks out by one pixel above and below, which fills the pitch of 19 exactly
        // without overlapping its neighbours.
        const Kelvane::Rect box(row.x(), 0.0f, std::floor(16.0f * k) + 6.0f * k, std::floor(16.0f * k) + 3.0f * k);
        const Kelvane::Rect picture(box.x(), std::floor(row.y() + F / 2.0f - box.height / 2.0f), box.width, box.height);
        if (data.terrainTile >= 0)
            renderer.drawTile(picture, assets.getTileSheet(kWorldTileSheet), data.terrainTile, 20.3f, 1.0f, Kelvane::WHITE);
        renderer.drawTexture(picture, assets.getUiImage(kSettlementRowBorderImage), 20.3f, tint);
        if (data.siteTile >= 0)
            renderer.drawTile(picture, assets.getSettlementTileSheet(data.race, data.level), data.siteTile, 20.4f, 1.0f,
                              Kelvane::WHITE);
        Kelvane::TextLabel label(data.name, colour, 0);
        // A settlement's name is plain text, so markup characters in it are shown as they are.
        label.parseMarkup = false;
        renderer.drawTextAt(label, {std::floor(picture.x() + picture.width + 2.0f * s),
                                    std::floor(picture.y() + picture.height / 2.0f - static_cast<float>(static_cast<int>(rowFh) / 2))},
                            clip, 20.3f);
        // Markers from the right end leftwards, only those that apply.
        const float side = std::floor(10.0f * s);
        // With a scale of 2 and the row ending at x 400, the markers start at 380, 358 and 336.
        // Each is 20 wide, which leaves 2 between them.
        float markerX = row.x() + row.width - 10.0f * s;
        const auto marker = [&](int tile, const std::string& tooltip) {
            const Kelvane::Rect at(markerX, std::floor(row.y() + s), side, side);
            renderer.drawTile(at, assets.getTileSheet(kMarkerSheet), tile, 20.3f, s, Kelvane::WHITE);
            if (pointer.x >= at.x() && pointer.x <= at.x() + at.width && pointer.y >= at.y() && pointer.y <= at.y() + at.height)
                drawTooltipBox(renderer, at, tooltip);
            markerX -= std::floor(11.0f * s);
        };
        SettlementMarkerFacts facts;
        // The test for 0 or more matters because -1 means none on both sides: without it a player
        // with no region would match a settlement with no region.
        facts.playerHere = playerRegion >= 0 && playerRegion == data.region;
        facts.wanted = wanted.count(data.id) != 0;
        facts.birthplace = data.id == birthplace;
        facts.famineSight = famineSight;
        facts.population = data.population;
        facts.storedFood = static_cast<long long>(data.food);
        // The enum values double as tile numbers on the marker sheet, so renumbering
        // SettlementMarker changes the pictures.
        for (const SettlementMarker kind : settlementMarkers(facts)) {
            switch (kind) {
            case SettlementMarker::PlayerHere:
                marker(static_cast<int>(kind), settlementMessageText(476));
                break;
            case SettlementMarker::Wanted:
                marker(static_cast<int>(kind), settlementMessageText(550));
                break;
            case SettlementMarker::Birthplace:
                marker(static_cast<int>(kind), settlementMessageText(477));
                break;
            case SettlementMarker::Famine:
                marker(static_cast<int>(kind), fmt::format("{}\nStored Food: {}\nRequired: {}", settlementMessageText(592),
                                                           data.food, static_cast<long long>(data.population) * 100));
                break;
            }
        }
    }
    renderer.setCurrentFont(previousFont);
}

// Returns marked-up text for the label in drawSettlementPage. Names taken from the world are
// escaped before they go in, so their characters cannot act as markup, while markup in the message
// itself still works.
std::string KnowledgeScreen::settlementDescription(int settlementId) const
{
    FactionRegistry& factions = FactionRegistry::instance();
    // Taken before the first lookup and held until the text is built, because settlement is a
    // reference into the registry and not a copy.
    WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared},
                       {factions.lock, LockMode::Shared},
                       {manager->mutex, LockMode::Shared},
                       {regionListLock(), LockMode::Shared},
                       {BuildingRegistry::instance().lock, LockMode::Shared}};
    const Faction& settlement = std::as_const(factions).getSettlement(settlementId);
    // A settlement without a race, or one of the player's own faction, gets a fixed message in
    // place of the description.
    if (settlement.race.empty() || settlement.race == factions.playerFactionName)
        return settlementMessageText(530);
    const LocationDatabase& locations = LocationDatabase::instance();
    const std::string& fullName = locations.findSettlement(settlement.race, settlement.level).fullName;
    // fullName is a pattern that the name is put into. If it is empty, the pattern "{}" leaves
    // just the name.
    const std::string title = Kelvane::safeFormat(fullName.empty() ? std::string("{}") : fullName,
                                                  Kelvane::escapeMarkup(settlement.name));
    const int stateId = settlement.parentId;
    const std::string state = stateId > 0 ? Kelvane::escapeMarkup(std::as_const(factions).getState(stateId).name)
                                          : std::string("Unknown");
    // This text stands unless there is a leader and that entity has a Name.
    std::string leader = settlementMessageText(448);
    if (settlement.leader != 0 && manager->has<Name>(static_cast<int>(settlement.leader)))
        leader = Kelvane::escapeMarkup(manager->getComponent<Name>(static_cast<int>(settlement.leader)).getFullName());
    const std::string known =
        Kelvane::escapeMarkup(joinSettlementEntityNames(settlement, RegionMap::instance().worldRegions.regions));
    // The argument order is a contract with the placeholders of message 413: title, culture,
    // adults, state, leader, known names.
    return Kelvane::safeFormat(settlementMessageText(413), title, locations.getCultureName(settlement.race),
                               settlementAdults(std::as_const(factions).getSettlementStatistics(settlementId)), state, leader,
                               known);
}

void KnowledgeScreen::drawSettlementPage(Kelvane::Renderer& renderer)
{
    if (selectedSettlement <= 0)
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    // Message 413 supplies the label's style here, and settlementDescription uses its text as the
    // pattern.
    Kelvane::TextLabel description = MessageDatabase::instance().getMessage(413);
    description.text = settlementDescription(selectedSettlement);
    description.color = assets.getColor(1);
    description.wrapWidth = static_cast<int>(rightPanel.width - 20.0f * s);
    const glm::vec2 labelAt(std::floor(rightPanel.x() + 10.0f * s),
                            std::floor(rightPanel.y() + rightPanel.height - 15.0f * s - fh - panelTitleDrop(renderer, s)));
    renderer.drawText(description, labelAt, 22.1f);
    // Measured after wrapWidth is set, since the buttons and the sub-page are placed by the
    // wrapped height.
    const float labelHeight = renderer.measureText(description).y;
    // labelAt is the position of the first line and further lines run down from it, so only the
    // height beyond one line is subtracted. With fh 12 and four lines measuring 48, the buttons
    // sit 5 + 36 + 16 = 57 below labelAt.
    const glm::vec2 buttons(std::floor(labelAt.x + 3.0f * s),
                            std::floor(labelAt.y - 5.0f - (labelHeight - fh) - (fh + 4.0f)));
    drawSubTabButton(renderer, static_cast<int>(KnowledgeSubTab::History), settlementMessageText(509), 0, buttons);
    const auto& names = MessageDatabase::instance().componentTypeNames;
    drawSubTabButton(renderer, static_cast<int>(KnowledgeSubTab::Wanted),
                     names.count(8) != 0 ? names.at(8) : settlementMessageText(100), 1, buttons);
    // H is the height of the lines after the first. A longer description lowers the sub-page's top
    // and shrinks AH by the same amount, so H cancels out in y and the bottom edge stays put apart
    // from rounding.
    const float H = labelHeight - fh;
    const float AH = (buttons.y - 8.0f * s) - (rightPanel.y() + 10.0f * s);
    const float x = std::floor(rightPanel.x() + 8.0f * s);
    const float y = std::floor(labelAt.y - 12.0f * s - H - AH);
    // A subTab belonging to a being's page matches neither branch, and then only the description
    // and the buttons are drawn.
    if (subTab == static_cast<int>(KnowledgeSubTab::History))
        drawHistoryList(renderer, Kelvane::Rect(x, y, std::floor(0.75f * (rightPanel.width - 20.0f * s)), AH), rightScroll);
    else if (subTab == static_cast<int>(KnowledgeSubTab::Wanted))
        drawWantedList(renderer, Kelvane::Rect(x, y, std::floor(rightPanel.width - 20.0f * s), AH));
}
