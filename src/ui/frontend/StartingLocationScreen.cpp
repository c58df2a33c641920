/*
 * Lets the player pick a home settlement and, if wanted, a family there, over five panels with a
 * map. onEntry fills the settlement list from raceId and takes its first entry; the family list,
 * the map position and the details then follow chosenSettlement and chosenFamily. layout must run
 * before draw, since the drawing methods work from its rectangles. Row clicks are taken while the
 * rows are drawn, and onExit makes the chosen family known to the player. Registry data is read
 * under the registries' locks, mostly copied out before it is drawn.
 */
#include "ui/frontend/StartingLocationScreen.h"
#include "ui/frontend/PageLayout.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <shared_mutex>
#include <utility>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/KnownByPlayer.h"
#include "components/Name.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementQueries.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/RegisteredComponents.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/tooltips/BuildingTooltip.h"
#include "ui/tooltips/TooltipBox.h"
#include "worldgen/SettlementRoom.h"

namespace {

constexpr Kelvane::Color locationWhite(255, 255, 255, 255);
constexpr int locationPanelImage = 143;
constexpr int locationBorderImage = 2;
constexpr int locationTerrainSheet = 20;
constexpr int locationTransitionSheet = 15;
constexpr int locationOverlaySheet = 21;
constexpr int locationBuildingsSheet = 23;
constexpr int locationBuildingBorders = 24;
constexpr int locationHelpSheet = 65;
constexpr int locationClickSound = 33;

void playLocationClick()
{
    AssetRegistry::instance().playSoundAtVolume(
        locationClickSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

// Looks the colour up with find, so a type missing from the loaded colours falls back on the
// caller's value.
Kelvane::Color locationTextColour(int type, Kelvane::Color fallback)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const auto found = assets.colors.find(type);
    return found == assets.colors.end() ? fallback : found->second;
}

// The start of a startsAtTop scroll is offset equal to range, so setting 0 there would show the
// list's end.
void rewindLocationScroll(Kelvane::Scroll& scroll)
{
    scroll.offset = scroll.startsAtTop ? scroll.range : 0.0f;
    if (scroll.range > 0.0f)
        scroll.updateHandle();
}

// Distance from the list's start, which the drawing methods add to y to lift the rows: range 120
// with offset 90 gives 30.
float scrolledBy(const Kelvane::Scroll& scroll)
{
    return scroll.startsAtTop ? scroll.range - scroll.offset : scroll.offset;
}


} // namespace

StartingLocationScreen::StartingLocationScreen()
    : settlementScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      familyScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      familyDetailsScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true)
{
}

void StartingLocationScreen::onEntry()
{
    // The order matters: the choice comes from this list, and buildFamilyList reads the choice.
    // With an empty list the earlier choice is left as it was.
    buildSettlementList();
    if (!settlementIds.empty()) {
        chosenSettlement = settlementIds.front();
        // A family belongs to its settlement: a new choice of settlement forgets it.
        chosenFamily = -1;
    }
    buildFamilyList();
}

// Marks the members of the chosen family as known to the player. Nothing happens without a family,
// for which chosenFamily is -1.
void StartingLocationScreen::onExit()
{
    if (chosenFamily <= 0)
        return;
    // The ids are copied so that the factions lock is released before components are added to the
    // manager.
    std::set<unsigned> members;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        const IdSet<unsigned>& chosen = std::as_const(factions).getFamily(chosenFamily).members;
        members = std::set<unsigned>(chosen.begin(), chosen.end());
    }
    Manager& manager = Manager::instance();
    for (unsigned member : members) {
        const int entity = static_cast<int>(member);
        // Id 0 and members without a Name are passed over, and the last test keeps a second exit
        // from adding the component again.
        if (entity != 0 && manager.has<Name>(entity) && !manager.has<KnownByPlayer>(entity))
            manager.addComponent(entity, KnownByPlayer{});
    }
}

// Serves just the scroll bars. Clicks on rows are taken by drawSettlementList and drawFamilyList,
// which know where the rows are.
void StartingLocationScreen::input()
{
    if (!game)
        return;
    Kelvane::InputManager& input = game->input;
    const glm::vec2 pointer = interfacePointer(input);
    for (Kelvane::Scroll* scroll : {&settlementScroll, &familyScroll, &familyDetailsScroll})
        scroll->handleInput(input, pointer, playLocationClick);
}

// Collects the settlements of level 1 or more whose centre fits their region, once for the chosen
// race and once for any race.
void StartingLocationScreen::buildSettlementList()
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    // Needed for the biome read below. It is taken after the factions lock, the same order as in
    // drawSettlementDetails; opposite orders on two threads could leave them waiting for each
    // other.
    WorldReadLock regionGuard(regionListLock());
    std::vector<int> ofRace;
    std::vector<int> all;
    const WorldRegions& world = RegionMap::instance().worldRegions;
    // A settlement whose region index lies outside the region list skips the centre test and stays
    // in the list.
    for (const auto& [id, settlement] : factions.settlements) {
        if (settlement.level < 1)
            continue;
        // A home whose centre building could never be laid out would leave the new character outside it.
        if (settlement.region >= 0 && settlement.region < static_cast<int>(world.regions.size()) &&
            !settlementCentreFits(settlement.race, world.getRegion(settlement.region).biome))
            continue;
        all.push_back(id);
        // An empty raceId matches any settlement, so both lists come out the same.
        if (raceId.empty() || settlement.race == raceId)
            ofRace.push_back(id);
    }
    // When the race has no settlement of its own, the full list is offered, so the player still
    // has somewhere to start.
    settlementIds = ofRace.empty() ? all : ofRace;
}

void StartingLocationScreen::buildFamilyList()
{
    // Without a chosen settlement the old list is left untouched.
    if (chosenSettlement <= 0)
        return;
    // The first row is -1, the choice of having no family; drawFamilyList gives it the text from
    // noFamilyText.
    familyIds = {-1};
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    const Faction& settlement = std::as_const(factions).getSettlement(chosenSettlement);
    // In a settlement of another race, reachable through the fallback in buildSettlementList, the
    // no-family row is the sole choice. An empty race on either side counts as a match.
    if (!settlement.race.empty() && !raceId.empty() && settlement.race != raceId)
        return;
    for (int family : factions.getSettlementFamilyIds(chosenSettlement))
        familyIds.push_back(family);
}

// Changes the settlement together with what hangs on it. The id is set first because
// buildFamilyList and centreMap both read it. Picking the same settlement again also drops the
// chosen family.
void StartingLocationScreen::chooseSettlement(int settlementId)
{
    chosenSettlement = settlementId;
    chosenFamily = -1;
    // The new list may be shorter than the old one, so it is shown from its first row.
    rewindLocationScroll(familyScroll);
    buildFamilyList();
    centreMap();
}

void StartingLocationScreen::centreMap()
{
    const float s = GlobalSettings::instance().getUiScale();
    // The cell is a whole multiple of 16, so scale 2 gives 16 and scale 3 gives 32. drawMap works
    // out the same size, and the two must stay equal or the offset would point elsewhere.
    const float cell = 16.0f * std::ceil(s / 2.0f);
    const int n = RegionMap::instance().worldRegions.size;
    if (n <= 0 || chosenSettlement <= 0)
        return;
    int region = 0;
    {
        // The lock is held just long enough to copy the region index.
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        region = std::as_const(factions).getSettlement(chosenSettlement).region;
    }
    // A region index is row times n plus column: with n at 100, region 250 is column 50, row 2. A
    // view 320 wide with cells of 32 shows ten, so column 12 gives an offset of (12 - 5) * 32 =
    // 224. Near the edge the result can be negative, as column 2 gives -96; drawMap clamps it.
    mapOffset = {(static_cast<float>(region % n) - std::floor(mapViewRect.width / cell * 0.5f)) * cell,
                 (static_cast<float>(region / n) - std::floor(mapViewRect.height / cell * 0.5f)) * cell};
}

// Takes the factions lock itself, so the drawing methods call it after letting go of their own
// guard. An id of 0 or below gives an empty title.
std::string StartingLocationScreen::settlementTitle(int settlementId) const
{
    if (settlementId <= 0)
        return std::string();
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    const Faction& settlement = std::as_const(factions).getSettlement(settlementId);
    const std::string& format = LocationDatabase::instance().findSettlement(settlement.race, settlement.level).fullName;
    // Without a format for this race and level the bare name is shown. The name is escaped so that
    // its characters are not read as markup; callers must not escape the result again.
    return Kelvane::safeFormat(format.empty() ? std::string("{}") : format, Kelvane::escapeMarkup(settlement.name));
}

std::string StartingLocationScreen::noFamilyText() const
{
    return Kelvane::safeFormat("{}, {}", MessageDatabase::instance().getMessage(494).text,
                               Kelvane::escapeMarkup(CharacterDatabase::instance().getRaceById(raceId).orphanSurname));
}

void StartingLocationScreen::layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer)
{
    // An unchanged rectangle ends here, which also keeps centreMap from resetting the map's offset
    // on each call.
    if (sameLayoutRect(content, lastContent))
        return;
    lastContent = content;
    const float s = GlobalSettings::instance().getUiScale();
    const float x = content.x();
    const float y = content.y();
    const float w = content.width;
    const float h = content.height;
    const float f = static_cast<float>(renderer.getFontHeight());
    // Height kept free under the panels, the larger of a tile-based and a text-based size: at
    // scale 2 with a font height of 20 these are 28 and 32, so 32 is used.
    const float d = std::max(std::floor(16.0f * std::ceil(s / 2.0f) + 6.0f * s), std::floor(f + 6.0f * s));
    // For content of 1000 by 600 at the origin, with d at 32, the columns are 233, 337 and 337
    // wide and start at 40, 283 and 630. The panels are 264 high; the lower row starts at 50 and
    // the upper at 314, so the rows just meet. The right column has an upper panel alone.
    const float gw = std::floor(w / 3.95f - 0.02f * w);
    const float cw = std::floor(w / 2.8f - 0.02f * w);
    const float ph = std::floor(0.44f * h);
    const float upper = std::floor(0.47f * h + y + d);
    const float lower = std::floor(0.03f * h + y + d);
    const float left = std::floor(0.04f * w + x);
    const float middle = std::floor(0.01f * w + left + gw);
    const float right = std::floor(0.01f * w + middle + cw);
    settlementListRect = Kelvane::Rect(left, upper, gw, ph);
    familyListRect = Kelvane::Rect(left, lower, gw, ph);
    mapRect = Kelvane::Rect(middle, upper, cw, ph);
    familyDetailsRect = Kelvane::Rect(middle, lower, cw, ph);
    settlementDetailsRect = Kelvane::Rect(right, upper, cw, ph);
    titleDrop = panelTitleDrop(renderer, s);
    // Keeps the map inside the frame: 4 units in from the sides, 6 from the bottom, and 12 plus
    // the title's drop from the top.
    mapViewRect = Kelvane::Rect(std::floor(4.0f * s + middle), std::floor(6.0f * s + upper), cw - 8.0f * s,
                                ph - 18.0f * s - titleDrop);
    const AssetRegistry& assets = AssetRegistry::instance();
    // The scrolls are changed in place instead of being replaced, so their offsets and ranges
    // outlast a new layout.
    for (auto [scroll, panel] : {std::pair{&settlementScroll, &settlementListRect}, std::pair{&familyScroll, &familyListRect},
                                 std::pair{&familyDetailsScroll, &familyDetailsRect}}) {
        scroll->bounds = Kelvane::Rect(std::floor(panel->x() - 2.0f * s), std::floor(panel->y() + 5.0f * s),
                                       std::floor(5.0f * s), panel->height - 16.0f * s);
        scroll->setPosition({scroll->bounds.x(), scroll->bounds.y()});
        scroll->wheelArea = *panel;
        scroll->setStyle(assets.getUiImage(155), assets.getUiImage(156), assets.getUiImage(157), s,
                         std::floor(2.0f * s), std::floor(3.0f * s));
    }
    // Has to come last, as it centres within the mapViewRect set above.
    centreMap();
}

// Depths decide what covers what, with the panels at 20.2 under the rest. The scroll bars come
// after the contents because the lists settle their ranges while drawing.
void StartingLocationScreen::draw(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    // The previous font is put back after each title, since the later code measures its rows with
    // whichever font is current.
    const auto title = [&](const Kelvane::Rect& panel, const std::string& text) {
        Kelvane::TextLabel label(text, assets.getColor(1), 0);
        const int previous = renderer.currentFont;
        renderer.setCurrentFont(2);
        renderer.drawText(label, panelTitleAt(panel, static_cast<float>(renderer.getFontHeight()), s), 20.3f);
        renderer.setCurrentFont(previous);
    };
    for (const Kelvane::Rect* panel :
         {&settlementListRect, &familyListRect, &mapRect, &familyDetailsRect, &settlementDetailsRect})
        renderer.drawTexture(*panel, assets.getUiImage(locationPanelImage), 20.2f, locationWhite);
    title(settlementListRect, messages.getMessage(429).text);
    title(mapRect, messages.getMessage(430).text);
    title(settlementDetailsRect, settlementTitle(chosenSettlement));
    title(familyListRect, messages.getMessage(431).text);
    std::string familyTitle = noFamilyText();
    // The guard lasts for this block alone, so that the drawing methods called below can take the
    // same lock themselves.
    if (chosenFamily > 0) {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        familyTitle = Kelvane::safeFormat("{} {}", messages.getMessage(449).text,
                                          Kelvane::escapeMarkup(std::as_const(factions).getFamily(chosenFamily).name));
    }
    title(familyDetailsRect, familyTitle);
    const float helpSide = 12.0f * std::ceil(s / 2.0f);
    const Kelvane::Rect help(familyListRect.x() + familyListRect.width - 13.0f * s,
                             familyListRect.y() + familyListRect.height - 10.0f * s - helpSide, helpSide, helpSide);
    // Without a game there is no pointer, and a point outside the window stands in so that nothing
    // counts as hovered.
    const glm::vec2 pointer = game ? interfacePointer(game->input) : glm::vec2(-1.0f, -1.0f);
    const bool overHelp = help.contains(pointer);
    renderer.drawTile(help, assets.getTileSheet(locationHelpSheet), overHelp ? 1 : 0, 20.3f, s, locationWhite);
    if (overHelp)
        drawTooltipBox(renderer, help, messages.getMessage(621).text);
    drawSettlementList(renderer);
    drawMap(renderer);
    drawFamilyList(renderer);
    drawSettlementDetails(renderer);
    drawFamilyDetails(renderer);
    for (Kelvane::Scroll* scroll : {&settlementScroll, &familyScroll, &familyDetailsScroll})
        scroll->draw(renderer, 20.3f, s, locationWhite, Kelvane::Rect());
}

void StartingLocationScreen::drawSettlementList(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const float f = static_cast<float>(renderer.getFontHeight());
    // Icon scale in whole steps and at least 1: scale 3 gives 1, scale 4 gives 2.
    const float c = std::max(1.0f, std::floor(s / 2.0f));
    const int previous = renderer.currentFont;
    renderer.setCurrentFont(1);
    // Leaves room for the text or the icon, whichever is taller: at scale 2 with a font height of
    // 20 that is 4 + max(28, 34) = 38, and the icon is 35 high.
    const float rowHeight = 2.0f * s + std::max(std::floor(f + 4.0f * s), 34.0f * c);
    // The part of the panel below the title. It serves both to clip the rows and to test the
    // pointer.
    const Kelvane::Rect area(settlementListRect.x() + std::floor(7.0f * s), std::floor(settlementListRect.y() + 6.0f * s),
                             settlementListRect.width - 2.0f * std::floor(7.0f * s),
                             std::floor(settlementListRect.height - 18.0f * s - titleDrop));
    const float top = area.y() + area.height;
    Kelvane::InputManager* input = game ? &game->input : nullptr;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f, -1.0f);
    const std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    // A click is remembered and acted on after the loop, so that the choice does not change
    // between one row and the next and the font and range are settled first.
    int clickedId = 0;
    for (std::size_t k = 0; k < settlementIds.size(); ++k) {
        const int id = settlementIds[k];
        // Rows run down from the top and scrolling lifts them. With top at 400 and rows of 38, row
        // 0 sits at 362 and row 2 at 286; scrolled by 50, row 0 would be at 412, above the area,
        // and is skipped.
        const Kelvane::Rect row(area.x(), std::floor(scrolledBy(settlementScroll) + top - static_cast<float>(k + 1) * rowHeight),
                                area.width, rowHeight);
        if (row.y() + row.height < area.y() || row.y() > top)
            continue;
        // A row cut off by the edge reaches outside the area, so the pointer must be in both, or a
        // click on the title could pick a row.
        const bool hovered = row.contains(pointer) && area.contains(pointer);
        Kelvane::Color tint(119, 104, 101, 255);
        Kelvane::Color text = locationTextColour(10, assets.getColor(1));
        // The chosen row keeps its own colours even under the pointer.
        if (id == chosenSettlement) {
            tint = Kelvane::Color(130, 116, 101, 255);
            text = locationTextColour(12, Kelvane::Color(207, 192, 178, 100));
        } else if (hovered) {
            tint = Kelvane::Color(144, 130, 114, 255);
            text = locationTextColour(11, Kelvane::Color(66, 95, 56, 100));
        }
        std::string race;
        int level = 0;
        int region = 0;
        {
            // Copied out in a block of its own, because settlementTitle below takes the same lock
            // again.
            FactionRegistry& factions = FactionRegistry::instance();
            WorldReadLock guard(factions.lock);
            const Faction& settlement = std::as_const(factions).getSettlement(id);
            race = settlement.race;
            level = settlement.level;
            region = settlement.region;
        }
        // The picture is 6 wider and 3 higher than its 32-unit square, as on the map, and centred
        // in the row's height.
        const Kelvane::Rect icon(row.x(), row.y() + (rowHeight - (std::floor(32.0f * c) + 3.0f * c)) / 2.0f,
                                 std::floor(32.0f * c) + 6.0f * c, std::floor(32.0f * c) + 3.0f * c);
        // A region index outside the list leaves out the terrain and the settlement picture; the
        // border and the name are still drawn.
        if (region >= 0 && static_cast<std::size_t>(region) < regions.size()) {
            const WorldRegion& place = regions[static_cast<std::size_t>(region)];
            renderer.drawTile(icon, assets.getTileSheet(locationTerrainSheet), place.tileVariant, 20.3f, s, locationWhite, area);
            renderer.drawTile(icon, assets.getSettlementTileSheet(race, level), place.siteTile, 20.5f, s, locationWhite,
                              area);
        }
        renderer.drawTexture(icon, assets.getUiImage(locationBorderImage), 20.4f, tint,
                             Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, area);
        Kelvane::TextLabel label(settlementTitle(id), text, 0);
        renderer.drawTextAt(label, {icon.x() + icon.width + 2.0f * s, row.y() + (rowHeight - f) / 2.0f}, area, 20.3f);
        if (hovered && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            // Consumed so that nothing drawn later in the frame answers the same click.
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            clickedId = id;
        }
    }
    renderer.setCurrentFont(previous);
    // The range is the content's height beyond the visible area: five rows of 38 at scale 2 in an
    // area of 150 give 190 + 6 - 150 = 46. It falls below zero when the rows fit with room to
    // spare.
    settleScrollRange(settlementScroll,
                        std::ceil(static_cast<float>(settlementIds.size()) * rowHeight + 3.0f * s - area.height));
    if (clickedId != 0) {
        chooseSettlement(clickedId);
        playLocationClick();
    }
}

void StartingLocationScreen::drawMap(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const WorldRegions& world = RegionMap::instance().worldRegions;
    const int n = world.size;
    if (n <= 0)
        return;
    const float cell = 16.0f * std::ceil(s / 2.0f);
    const float side = static_cast<float>(n) * cell;
    // Brings in the offsets centreMap leaves outside the map. Fifty cells of 16 make 800, so a
    // view of 300 allows 0 to 500. The inner max keeps the upper limit from dropping below the
    // lower when the map is smaller than the view.
    mapOffset.x = std::clamp(mapOffset.x, 0.0f, std::max(0.0f, side - mapViewRect.width));
    mapOffset.y = std::clamp(mapOffset.y, 0.0f, std::max(0.0f, side - mapViewRect.height));
    FactionRegistry& factions = FactionRegistry::instance();
    // Held through the whole loop, since the settlement records are read while drawing. Calling
    // settlementTitle in here would take the same lock again.
    WorldReadLock guard(factions.lock);
    for (int index = 0; index < n * n; ++index) {
        const float x = mapViewRect.x() + static_cast<float>(index % n) * cell - mapOffset.x;
        const float y = mapViewRect.y() + static_cast<float>(index / n) * cell - mapOffset.y;
        // Squares wholly outside the view are left out before their region is looked up; those
        // across the edge are cut by the clip rectangle.
        if (x + cell < mapViewRect.x() || x > mapViewRect.x() + mapViewRect.width || y + cell < mapViewRect.y() ||
            y > mapViewRect.y() + mapViewRect.height)
            continue;
        const WorldRegion& region = world.getRegion(index);
        const Kelvane::Rect square(x, y, cell, cell);
        // Overlays and sites spill 3 pixels to either side and 3 above their square, so they are
        // given depths over the ground layers of neighbouring squares.
        const Kelvane::Rect tall(x - 3.0f, y, cell + 6.0f, cell + 3.0f);
        renderer.drawTile(square, assets.getTileSheet(locationTerrainSheet), region.tileVariant, 20.3f, 1.0f,
                          locationWhite, mapViewRect);
        // The layers rise in steps of 0.1: terrain 20.3, transitions 20.4, river 20.5, overlay
        // 20.6 and site 20.7. A negative variant means the region has no such layer.
        for (const RegionTransition& transition : region.transitions)
            renderer.drawTile(square, assets.getTileSheet(locationTransitionSheet), transition.tile, 20.4f, 1.0f,
                              transition.color, mapViewRect);
        if (region.riverTileVariant >= 0)
            renderer.drawTile(square, assets.getTileSheet(locationTerrainSheet), region.riverTileVariant, 20.5f, 1.0f,
                              locationWhite, mapViewRect);
        if (region.thirdTileVariant >= 0)
            renderer.drawTile(tall, assets.getTileSheet(locationOverlaySheet), region.thirdTileVariant, 20.6f, 1.0f,
                              locationWhite, mapViewRect);
        // A special location stays hidden until the player knows of it.
        if (!region.specialLocation.empty() && region.specialLocationState == 0)
            continue;
        // The same siteTile number is looked up in different sheets: with a settlement it belongs
        // to the sheet for that race and level, otherwise to the overlay sheet.
        if (region.settlementId >= 1) {
            const Faction& settlement = std::as_const(factions).getSettlement(region.settlementId);
            renderer.drawTile(tall, assets.getSettlementTileSheet(settlement.race, settlement.level), region.siteTile,
                              20.7f, 1.0f, locationWhite, mapViewRect);
        } else if (region.siteTile >= 0) {
            renderer.drawTile(tall, assets.getTileSheet(locationOverlaySheet), region.siteTile, 20.7f, 1.0f,
                              locationWhite, mapViewRect);
        }
    }
}

void StartingLocationScreen::drawFamilyList(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const int previous = renderer.currentFont;
    // Set before measuring, so that the row height comes from the font the names are drawn in.
    renderer.setCurrentFont(1);
    const float f = static_cast<float>(renderer.getFontHeight());
    const float rowHeight = 2.0f * s + f;
    const Kelvane::Rect area(familyListRect.x() + 7.0f * s, std::floor(familyListRect.y() + 6.0f * s),
                             familyListRect.width - 14.0f * s,
                             std::floor(familyListRect.height - 18.0f * s - titleDrop));
    const float top = area.y() + area.height;
    Kelvane::InputManager* input = game ? &game->input : nullptr;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f, -1.0f);
    for (std::size_t k = 0; k < familyIds.size(); ++k) {
        const int id = familyIds[k];
        const Kelvane::Rect row(area.x(), std::floor(scrolledBy(familyScroll) + top - static_cast<float>(k + 1) * rowHeight),
                                area.width, rowHeight);
        if (row.y() + row.height < area.y() || row.y() > top)
            continue;
        const bool hovered = row.contains(pointer) && area.contains(pointer);
        Kelvane::Color colour = locationTextColour(10, assets.getColor(1));
        if (id == chosenFamily)
            colour = locationTextColour(12, Kelvane::Color(207, 192, 178, 100));
        else if (hovered)
            colour = locationTextColour(11, Kelvane::Color(66, 95, 56, 100));
        // Stands for the -1 row. Real ids replace it below, and the lock is taken for those alone.
        std::string text = noFamilyText();
        if (id > 0) {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldReadLock guard(factions.lock);
            text = Kelvane::escapeMarkup(std::as_const(factions).getFamily(id).name);
        }
        Kelvane::TextLabel label(text, colour, 0);
        renderer.drawTextAt(label, {row.x() + 2.0f * s, row.y() + (rowHeight - f) / 2.0f}, area, 20.3f);
        if (hovered && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            // Can be set inside the loop, as this leaves familyIds unchanged. drawFamilyDetails
            // runs later in the same draw and already shows the new family.
            chosenFamily = id;
            playLocationClick();
        }
    }
    renderer.setCurrentFont(previous);
    settleScrollRange(familyScroll, std::ceil(static_cast<float>(familyIds.size()) * rowHeight + 3.0f * s - area.height));
}

// Gathers the settlement's facts under the locks, then builds and draws one wrapped text after
// they are released.
void StartingLocationScreen::drawSettlementDetails(Kelvane::Renderer& renderer)
{
    if (chosenSettlement <= 0)
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    std::string culture;
    int population = 0;
    std::string state;
    unsigned leader = 0;
    std::string products;
    {
        // In rank order; the company finder asks for its registry's lock held exclusively.
        WorldWriteLock companies(CompanyRegistry::instance().lock);
        FactionRegistry& factions = FactionRegistry::instance();
        // Four locks are nested here: companies, factions, region list, buildings. New code that
        // needs several of them should keep this order, which buildSettlementList and
        // drawFamilyDetails follow for the ones they take.
        WorldReadLock guard(factions.lock);
        const Faction& settlement = std::as_const(factions).getSettlement(chosenSettlement);
        culture = LocationDatabase::instance().getCultureName(settlement.race);
        population = settlementAdults(std::as_const(factions).getSettlementStatistics(chosenSettlement));
        state = std::as_const(factions).getState(settlement.parentId).name;
        // Just the id is taken here; the name comes from the manager once the locks are gone.
        leader = settlement.leader;
        WorldReadLock regions(regionListLock());
        WorldReadLock buildings(BuildingRegistry::instance().lock);
        products = joinSettlementEntityNames(settlement, RegionMap::instance().worldRegions.regions);
    }
    Manager& manager = Manager::instance();
    const int ruler = static_cast<int>(leader);
    // A settlement with leader 0, or with a leader that has no Name, shows message 448 instead.
    const std::string rulerName = ruler != 0 && manager.has<Name>(ruler) ? manager.getComponent<Name>(ruler).getFullName()
                                                                       : messages.getMessage(448).text;
    // Message 413 receives its values in this order: title, culture, population, state, ruler,
    // products. settlementTitle locks the factions itself, hence its place after the block, and it
    // has already escaped the name.
    Kelvane::TextLabel text(Kelvane::safeFormat(messages.getMessage(413).text, settlementTitle(chosenSettlement),
                                                Kelvane::escapeMarkup(culture), population, Kelvane::escapeMarkup(state),
                                                Kelvane::escapeMarkup(rulerName), Kelvane::escapeMarkup(products)),
                            assets.getColor(1), 0);
    // Ten units are left free on either side, matching the text's x below.
    text.wrapWidth = static_cast<int>(settlementDetailsRect.width - 20.0f * s);
    const float f = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(text,
                      {settlementDetailsRect.x() + 10.0f * s,
                       settlementDetailsRect.y() + settlementDetailsRect.height - 15.0f * s - titleDrop - f},
                      20.3f);
}

void StartingLocationScreen::drawFamilyDetails(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const float f = static_cast<float>(renderer.getFontHeight());
    const Kelvane::Rect& panel = familyDetailsRect;
    const float panelTop = panel.y() + panel.height - titleDrop;
    // Without a family a single explanatory text fills the panel and the lists below are skipped.
    if (chosenFamily <= 0) {
        Kelvane::TextLabel text(messages.getMessage(495).text, assets.getColor(1), 0);
        text.wrapWidth = static_cast<int>(panel.width - 14.0f * s);
        renderer.drawText(text, {panel.x() + 7.0f * s, panelTop - 14.0f * s - f}, 20.3f);
        return;
    }
    // Copies of the members and building records let the drawing go on without the locks. The
    // ordered set also keeps the members in rising id order, so the icons hold their places from
    // frame to frame.
    std::set<unsigned> members;
    unsigned head = 0;
    std::vector<BuildingDefinition> buildings;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        const Faction& family = std::as_const(factions).getFamily(chosenFamily);
        members = std::set<unsigned>(family.members.begin(), family.members.end());
        head = family.leader;
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock buildingGuard(registry.lock);
        // Building ids without a record in the registry are left out.
        for (unsigned building : family.buildings)
            if (const auto record = registry.buildings.find(building); record != registry.buildings.end())
                buildings.push_back(record->second);
    }
    const Kelvane::Rect clip(panel.x(), panel.y() + 6.0f * s, panel.width, panel.height - 18.0f * s - titleDrop);
    const float e = std::floor(52.0f * std::ceil(s / 3.0f));
    // At scale 2 an icon is 52 and its gap 8, so a panel 337 wide holds 309 / 60, rounded down to
    // 5. At least one column is kept because the count is a divisor below.
    const int columns = std::max(1, static_cast<int>((panel.width - 14.0f * s) / (4.0f * s + e)));
    const glm::vec2 pointer = game ? interfacePointer(game->input) : glm::vec2(-1.0f, -1.0f);
    Manager& manager = Manager::instance();
    // y is a cursor that moves down as headings and icon rows are placed; both lambdas change it
    // through their capture, so the order of the calls is the order on screen.
    float y = panelTop - 14.0f * s - f + scrolledBy(familyDetailsScroll);
    // Includes the scrolled distance just as y does, so their difference at the end is the plain
    // content height.
    const float startY = y;
    const auto heading = [&](int message) {
        Kelvane::TextLabel text(messages.getMessage(message).text, assets.getColor(1), 0);
        renderer.drawTextAt(text, {panel.x() + 7.0f * s, y}, clip, 20.3f);
        y -= 2.0f * s;
    };
    // Draws the icons in rows of the given column count. The entities passed in must have a Name,
    // since the tooltip reads it unchecked; the callers below filter for that. A Glyph is
    // optional.
    const auto grid = [&](const std::vector<int>& entities) {
        for (std::size_t i = 0; i < entities.size(); ++i) {
            // A new row begins at index 0 and at each multiple of the column count: seven entities
            // in five columns move y down at 0 and at 5.
            if (i % static_cast<std::size_t>(columns) == 0)
                y -= e + 2.0f * s;
            const float x = panel.x() + 7.0f * s + static_cast<float>(i % static_cast<std::size_t>(columns)) * (4.0f * s + e);
            const Kelvane::Rect icon(x, y, e, e);
            const int entity = entities[i];
            if (manager.has<Glyph>(entity))
                drawGlyphLayers(renderer, manager.getComponent<Glyph>(entity), icon, 20.4f,
                                entityMarkerColour(manager, entity));
            if (icon.contains(pointer) && clip.contains(pointer))
                drawTooltipBox(renderer, icon, Kelvane::escapeMarkup(manager.getComponent<Name>(entity).getFullName()));
        }
        // Room for the next heading, left even when the list was empty.
        y -= f + 4.0f * s;
    };
    heading(450);
    std::vector<int> headList;
    if (head != 0 && manager.has<Name>(static_cast<int>(head)))
        headList.push_back(static_cast<int>(head));
    grid(headList);
    heading(451);
    std::vector<int> others;
    // The head has a section of its own above and is kept out here, so it does not show twice.
    for (unsigned member : members)
        if (member != 0 && member != head && manager.has<Name>(static_cast<int>(member)))
            others.push_back(static_cast<int>(member));
    grid(others);
    heading(365);
    // Follows the same steps as grid, but for building records, which are not entities and have
    // their own picture and border tiles.
    for (std::size_t i = 0; i < buildings.size(); ++i) {
        if (i % static_cast<std::size_t>(columns) == 0)
            y -= e + 2.0f * s;
        const float x = panel.x() + 7.0f * s + static_cast<float>(i % static_cast<std::size_t>(columns)) * (4.0f * s + e);
        const Kelvane::Rect icon(x, y, e, e);
        renderer.drawTile(icon, assets.getTileSheet(locationBuildingsSheet), buildings[i].image, 20.4f, s, locationWhite,
                          clip);
        renderer.drawTile(icon, assets.getTileSheet(locationBuildingBorders), 0, 20.5f, s, locationWhite, clip);
        if (icon.contains(pointer) && clip.contains(pointer))
            drawBuildingTooltip(renderer, buildings[i], icon, {}, false);
    }
    // The scrolled distance cancels out. At scale 2, font height 20 and five columns, a head,
    // seven others and three buildings take 88 + 144 + 60 = 292, so a clip 220 high leaves a range
    // of 72.
    settleScrollRange(familyDetailsScroll, (startY - y) - clip.height);
}
