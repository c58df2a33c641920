// The building menu's areas, in a settlement of the player's: the bar of building categories and the
// list of building types at the bottom of the window, the panel telling what a dragged area holds,
// the areas drawn over the map, and the dragging that marks or resizes one.

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/drawing/BuildingViewActive.h"
#include "core/drawing/HighlightMarker.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/hud/building/BuildingPreview.h"
#include "ui/hud/building/DrawBuildingMenu.h"
#include "ui/tooltips/BuildingTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// Images, sheets and colours are looked up in AssetRegistry by these numbers and texts in
// MessageDatabase, so they have to agree with the loaded data.
constexpr int kBarImage = 170;
constexpr int kZonePanelImage = 171;
constexpr int kLockShadeImage = 172;
constexpr int kLockImage = 173;
constexpr int kCountBoxImage = 162;
constexpr int kBorderSheet = 10;
constexpr int kBuildingSheet = 23;
constexpr int kBuildingFrameSheet = 24;
constexpr int kCategorySheet = 69;
constexpr int kCategoryFrameSheet = 70;
constexpr int kAreaMetColour = 3;
constexpr int kAreaShortColour = 4;
constexpr int kAreaUnknownMessage = 100;
constexpr int kNewAreaMessage = 673;
constexpr int kAreaSizeMessage = 676;
constexpr int kAreaOfMessage = 679;
constexpr int kAreaOverlapMessage = 680;
constexpr int kCompanyNameMessage = 691;
constexpr int kLockedMessage = 692;

// All four edges count as inside, so a point on an edge shared by two rectangles is in both.
bool areaPointIn(const Kelvane::Rect& r, glm::vec2 p)
{
    return p.x >= r.x() && p.x <= r.x() + r.width && p.y >= r.y() && p.y <= r.y() + r.height;
}

// The interface scale and two reduced ones, rounded up to whole numbers. At a scale of 3 both d
// and h are 2; at 4, d is 3 and h is 2.
struct AreaScale
{
    float s;
    float d;
    float h;
};

AreaScale areaScale()
{
    const float s = GlobalSettings::instance().getUiScale();
    return {s, std::ceil(s / 1.5f), std::ceil(s / 2.0f)};
}

// The types the list shows for a category: what the player may build on this land, with how many the
// settlement has of each and how many it may have.
struct ZoneType
{
    BuildingDefinition definition;
    int count = 0;
    int limit = 0;
};

// Collects the list in two stages so that the region lock is not held together with the others:
// the land's features are copied out first, then the faction and building locks are taken, in that
// order. A region that isn't known leaves the features empty, and the limits are then worked out
// from none.
std::vector<ZoneType> zoneTypes(const std::string& category, int settlementId, int region)
{
    NamedCountList features;
    {
        WorldReadLock regionGuard(regionListLock());
        const WorldRegions& world = RegionMap::instance().worldRegions;
        if (world.containsRegion(region))
            features = world.getRegion(region).features;
    }
    std::vector<ZoneType> types;
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldReadLock factionGuard(factions.lock);
    WorldReadLock buildingGuard(buildings.lock);
    // The reference points into the registry, so it may be used only while factionGuard lives. The
    // const view picks the reading overload, in keeping with a read lock.
    const Faction& settlement = std::as_const(factions).getSettlement(settlementId);
    for (const std::string& id : buildings.playerBuildingsOfGroup(category, features.names())) {
        ZoneType type;
        type.definition = buildings.getBuildingDefinition(id);
        type.limit = BuildingRegistry::playerAreaLimit(type.definition, features);
        // A type this land allows none of is left out altogether, unlike a locked or full one,
        // which is still listed.
        if (type.limit < 1)
            continue;
        // The settlement keeps building ids, not types, so each is looked up; an id without a
        // record adds nothing.
        for (unsigned building : settlement.buildings)
            if (auto found = buildings.buildings.find(building);
                found != buildings.buildings.end() && found->second.id == id)
                ++type.count;
        types.push_back(type);
    }
    return types;
}

// An entity without a name text gets a general message instead, so a requirement line never has a
// gap.
std::string areaDisplayName(const std::string& id)
{
    if (std::optional<std::string> name = EntityTemplates::instance().getNameText(id))
        return *name;
    return MessageDatabase::instance().getMessage(kAreaUnknownMessage).text;
}

} // namespace

// Forgets the open category, the choice and any drag at once. The three drag values belong
// together: counts or an overlap left from an old drag would be shown and judged as if they were
// the next one's.
void DrawBuildingMenu::clearZones()
{
    zoneCategory.clear();
    zoneBuilding.clear();
    selectedZone = 0;
    dragStart = dragEnd = Kelvane::noPosition;
    areaOverlaps = false;
    areaCounts = {};
}

// Tells which type a drag would mark. A type chosen in the list comes before the selected area's
// own; the result is empty when neither is set or the selected building no longer has a record. It
// takes the building lock itself, and the methods here call it while they hold none.
std::string DrawBuildingMenu::zoneType() const
{
    if (!zoneBuilding.empty())
        return zoneBuilding;
    if (selectedZone == 0)
        return {};
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldReadLock guard(buildings.lock);
    const auto found = buildings.buildings.find(selectedZone);
    return found != buildings.buildings.end() ? found->second.id : std::string();
}

// Lays out the bar and the open list afresh at each draw and records a ZoneEntry for every icon,
// which zoneClicks() later tests. Clearing the rectangles and entries before the first return
// matters: outside the player's own settlement nothing may stay clickable from an earlier draw.
void DrawBuildingMenu::drawCategoryBar(Kelvane::Renderer& renderer)
{
    categoryBarRect = Kelvane::Rect();
    zonePanelRect = Kelvane::Rect();
    zoneEntries.clear();
    const PlayerRegionFacts facts = playerRegionFacts(*manager, playerEntityId);
    // A new hamlet lays out its first buildings too: its level-1 buildings (tier 0) open at once.
    if (!facts.ownSettlement || facts.settlementLevel < 1)
        return;
    const AreaScale k = areaScale();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    const float barWidth = 400.0f * k.d;
    const float barHeight = 47.0f * k.d;
    // A narrow window pushes the bar to the right edge, a wide one centres it. With a bar of 800,
    // a window of 1600 gives x 800 and one of 1920 gives x 560.
    const float barX = window.x < 1800.0f ? window.x - barWidth : (window.x - barWidth) / 2.0f;
    categoryBarRect = Kelvane::Rect(barX, 0.0f, barWidth, barHeight);
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTexture(categoryBarRect, assets.getUiImage(kBarImage), 25.1f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), k.s);
    coverInterfaceArea(*manager, categoryBarRect);
    // The groups are copied out under the lock, which is released before the drawing starts.
    const std::vector<BuildingGroup> groups = [] {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldReadLock guard(buildings.lock);
        return buildings.getBuildingGroups();
    }();
    const float side = std::floor(24.0f * k.d);
    const float pitch = 4.0f * k.s + side;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Centres the whole row on the bar. At a scale of 2 an icon is 48 wide and the pitch 56,
        // so five groups take 280 and the first begins 140 left of the middle.
        const Kelvane::Rect icon(
            std::floor(barWidth / 2.0f + barX - static_cast<float>(groups.size()) * pitch / 2.0f + static_cast<float>(i) * pitch),
            std::floor(barHeight / 2.0f - side / 2.0f), side, side);
        const bool hovered = areaPointIn(icon, pointer);
        renderer.drawTile(icon, assets.getTileSheet(kCategorySheet), groups[i].icon, 25.2f, 1.0f, Kelvane::WHITE);
        // Frame cell 0 marks the chosen icon, 1 the one under the pointer, 2 the rest; the list
        // below uses the same order.
        renderer.drawTile(icon, assets.getTileSheet(kCategoryFrameSheet),
                          groups[i].id == zoneCategory ? 0 : (hovered ? 1 : 2), 25.3f, k.d, Kelvane::WHITE);
        publishHudArea("building_category_" + groups[i].id, icon);
        // Only the category is filled in. zoneClicks() tells the two kinds of entry apart by that
        // field being empty or not.
        ZoneEntry entry;
        entry.icon = icon;
        entry.category = groups[i].id;
        zoneEntries.push_back(entry);
        if (hovered)
            drawTooltipBox(renderer, icon, groups[i].name);
    }
    if (zoneCategory.empty())
        return;

    const std::vector<ZoneType> types = zoneTypes(zoneCategory, facts.settlementId, facts.region);
    const Kelvane::TileSheet& sheet = assets.getTileSheet(kBuildingSheet);
    const float cellW = static_cast<float>(sheet.tileWidth);
    const float cellH = static_cast<float>(sheet.tileHeight);
    const float listWidth = std::floor(0.8f * barWidth);
    // The columns that fit beside a margin of 10 scaled pixels. For cells 32 wide at a scale of 2
    // and a list of 640, it is 620 / 70, cut to 8. The inner limit prevents a division by zero,
    // and the outer one keeps perRow usable as a divisor below.
    const int perRow = std::max(1, static_cast<int>((listWidth - 10.0f * k.s) / std::max(1.0f, std::floor((cellW + 3.0f) * k.s))));
    const float listHeight =
        std::floor((cellH + 8.0f) * k.s * static_cast<float>(static_cast<int>(types.size()) / perRow + 1));
    zonePanelRect = Kelvane::Rect(barWidth / 2.0f + barX - listWidth / 2.0f, barHeight, listWidth, listHeight);
    renderer.drawTexture(zonePanelRect, assets.getUiImage(kZonePanelImage), 25.1f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), k.s);
    coverInterfaceArea(*manager, zonePanelRect);
    // The y axis grows upwards here: the bar lies at 0 and the list stands on top of it. The rows
    // are therefore counted down from this upper edge.
    const float panelTop = zonePanelRect.y() + zonePanelRect.height;
    const MessageDatabase& messages = MessageDatabase::instance();
    int shown = 0;
    for (const ZoneType& type : types) {
        const int limit = type.limit;
        // With 8 to a row, the tenth type (shown is 9) lands in column 1 of the second row from
        // the top.
        const Kelvane::Rect icon(
            std::floor(5.0f * k.s + zonePanelRect.x() + (cellW + 3.0f) * k.s * static_cast<float>(shown % perRow)),
            std::floor(panelTop - k.s - (cellH + 3.0f) * k.s * static_cast<float>(shown / perRow + 1)),
            std::floor(cellW * k.s), std::floor(cellH * k.s));
        ++shown;
        const Kelvane::TileSheet& frames = assets.getTileSheet(kBuildingFrameSheet);
        const Kelvane::Rect frame(icon.x() - k.s, icon.y() - k.s, static_cast<float>(frames.tileWidth) * k.s,
                                  static_cast<float>(frames.tileHeight) * k.s);
        const bool hovered = areaPointIn(frame, pointer);
        // Tiers count from 0 and levels from 1, so a level must exceed the tier. A tier 2 type
        // stays locked at level 2, and its tooltip asks for level 3.
        const bool locked = facts.settlementLevel <= type.definition.tier;
        const bool full = type.count >= limit;
        ZoneEntry entry;
        // The frame, not the smaller icon, is the clickable area, matching the hover test. Locked
        // and full types are recorded too, so that a click on them is caught here rather than
        // reaching the map.
        entry.icon = frame;
        entry.id = type.definition.id;
        entry.locked = locked;
        entry.full = full;
        zoneEntries.push_back(entry);
        publishHudArea("building_type_" + type.definition.id, frame);
        renderer.drawTile(icon, sheet, type.definition.image, 25.4f, k.s, Kelvane::WHITE);
        if (locked) {
            // The depths order the layers of a cell: icon 25.4, frame 25.5, count box 25.6, then
            // the shade or the count at 25.7 and the lock at 25.8.
            renderer.drawTexture(icon, assets.getUiImage(kLockShadeImage), 25.7f, Kelvane::Color(255, 255, 255, 180));
            renderer.drawTexture(icon, assets.getUiImage(kLockImage), 25.8f, Kelvane::WHITE);
            if (hovered)
                drawTooltipBox(renderer, frame,
                               Kelvane::safeFormat(messages.getMessage(kLockedMessage).text, type.definition.name,
                                                   type.definition.tier + 1));
        } else {
            const float line = static_cast<float>(renderer.getFontHeight());
            // Sits on the lower right corner of the icon and reaches one scaled pixel past its
            // right side.
            const Kelvane::Rect box(std::floor(icon.x() + icon.width - 14.0f * k.s), std::floor(icon.y() - k.s),
                                    std::floor(15.0f * k.s), std::floor(line + k.s));
            renderer.drawTexture(box, assets.getUiImage(kCountBoxImage), 25.6f, Kelvane::WHITE,
                                 Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), k.s);
            Kelvane::TextLabel count(fmt::format("{}/{}", type.count, limit), Kelvane::WHITE, 1);
            renderer.drawText(count, {std::floor(box.x() + box.width / 2.0f), std::floor(box.y())}, 25.7f);
            if (hovered)
                drawBuildingTooltip(renderer, type.definition, frame, {}, false);
        }
        renderer.drawTile(frame, frames, type.definition.id == zoneBuilding ? 0 : (hovered ? 1 : 2), 25.5f, k.s,
                          Kelvane::WHITE);
    }
}

// Handles a left click on the icons recorded by the last drawCategoryBar() and returns true if one
// took it. The first entry under the pointer wins. A locked or full type still plays the sound and
// uses up the click, but the choice stays as it was.
bool DrawBuildingMenu::zoneClicks()
{
    Kelvane::InputManager& input = *manager->inputManager;
    if (!input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return false;
    for (const ZoneEntry& entry : zoneEntries) {
        if (!areaPointIn(entry.icon, pointer))
            continue;
        if (!entry.category.empty()) {
            // Clicking the open category closes it. Either way the chosen type is dropped, since
            // it belongs to the list that was showing.
            zoneCategory = zoneCategory == entry.category ? std::string() : entry.category;
            zoneBuilding.clear();
        } else if (!entry.locked && !entry.full) {
            zoneBuilding = zoneBuilding == entry.id ? std::string() : entry.id;
            // A new choice has to let go of the selected area: areaInput() passes selectedZone on
            // as the existing building, so a leftover id would turn the new area into a change of
            // the old one.
            selectedZone = 0;
            selectedBuilding.clear();
        }
        playInterfaceClick();
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        return true;
    }
    return false;
}

// Lists what the chosen type asks for against what the dragged area holds. It counts nothing
// itself: areaCounts and areaOverlaps are what areaInput() last stored, so before a drag the
// counts are zero.
void DrawBuildingMenu::drawAreaPanel(Kelvane::Renderer& renderer)
{
    areaPanelRect = Kelvane::Rect();
    const std::string type = zoneType();
    if (type.empty())
        return;
    // Copied out under the lock, so the rest of the panel is built and drawn without holding it.
    BuildingDefinition building;
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldReadLock guard(buildings.lock);
        building = buildings.getBuildingDefinition(type);
    }
    const MessageDatabase& messages = MessageDatabase::instance();
    const AssetRegistry& assets = AssetRegistry::instance();
    std::vector<Kelvane::TextLabel> lines;
    const auto message = [&](int id, const std::string& tail) {
        const Kelvane::TextLabel& text = messages.getMessage(id);
        lines.emplace_back(tail.empty() ? text.text : fmt::format("{} {}", text.text, tail), text.color, 0);
    };
    // Present only when an existing area is being resized; a new one starts with the next line.
    if (selectedZone != 0)
        message(kAreaOfMessage, building.name);
    message(kNewAreaMessage, "");
    // The alternatives in a group add up to a single count. If a group asks for 3 and the area
    // holds 2 of one entity and 1 of another, the line reads 3/3 and takes the colour for met.
    for (const BuildingRequirement& group : building.requirements) {
        int count = 0;
        std::string names;
        for (const std::string& name : group.entities) {
            if (auto found = areaCounts.layers.find(name); found != areaCounts.layers.end())
                count += found->second;
            names += (names.empty() ? "" : ", ") + areaDisplayName(name);
        }
        // Component 0 means that the group names no component. Any other is added to the same
        // count and to the same list of names.
        if (group.component != 0) {
            if (auto found = areaCounts.components.find(group.component); found != areaCounts.components.end())
                count += found->second;
            const auto typeName = messages.componentTypeNames.find(group.component);
            std::string text = typeName != messages.componentTypeNames.end()
                                   ? typeName->second
                                   : messages.getMessage(kAreaUnknownMessage).text;
            names += (names.empty() ? "" : ", ") + text;
        }
        lines.emplace_back(fmt::format("{}/{} - {}", count, group.count, names),
                           assets.getColor(count >= group.count ? kAreaMetColour : kAreaShortColour), 0);
    }
    message(kAreaSizeMessage, "");
    const AreaRect area = rectBetween(dragStart, dragEnd);
    const RegionMap& map = RegionMap::instance();
    // Without a drag, or with an end off the map, the rectangle means nothing, so the size is
    // given as 0.
    const bool dragged = dragStart != Kelvane::noPosition && map.isInBounds(dragStart) && map.isInBounds(dragEnd);
    const int size = dragged ? area.width * area.height : 0;
    lines.emplace_back(fmt::format("{}/{}", size, building.minArea),
                       assets.getColor(size >= building.minArea ? kAreaMetColour : kAreaShortColour), 0);
    if (areaOverlaps) {
        const Kelvane::TextLabel& text = messages.getMessage(kAreaOverlapMessage);
        lines.emplace_back(text.text, assets.getColor(kAreaShortColour), 0);
    }
    const AreaScale k = areaScale();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    const float width = std::floor(200.0f * k.h);
    const float line = static_cast<float>(renderer.getFontHeight());
    // The 8 scaled pixels are split evenly: the first line starts 4 below the top edge, and 4
    // remain under the last.
    const float height = std::floor(8.0f * k.s + line * static_cast<float>(lines.size()));
    const Kelvane::Rect panel(window.x - width, std::floor(window.y / 2.0f - height / 2.0f), width, height);
    areaPanelRect = panel;
    renderer.drawTexture(panel, assets.getUiImage(kZonePanelImage), 20.6f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), k.s);
    coverInterfaceArea(*manager, panel);
    float y = panel.y() + panel.height - line - 4.0f * k.s;
    for (Kelvane::TextLabel& text : lines) {
        text.wrapWidth = static_cast<int>(width - 10.0f * k.s);
        renderer.drawText(text, {5.0f * k.s + panel.x(), y}, 20.7f);
        y -= line;
    }
}

// Draws in two independent parts: the areas already marked, while a category is open, and then the
// rectangle being dragged, whenever a type is known. It also switches the building view on through
// the shared buildingViewActive flag, even if neither part has anything to draw.
void DrawBuildingMenu::drawAreas(Kelvane::Renderer& renderer)
{
    const PlayerRegionFacts facts = playerRegionFacts(*manager, playerEntityId);
    if (!facts.ownSettlement || !manager->has<Position2D>(playerEntityId))
        return;
    buildingViewActive = true;
    // The level looked at, which may differ from the one the player stands on. Only areas on this
    // level are drawn.
    const int viewed = manager->getComponent<Position2D>(playerEntityId).z +
                       manager->getComponent<Player>(playerEntityId).viewedLevelOffset;
    const glm::ivec2 tile = GlobalSettings::instance().tileDimensions;
    const float scale = tile.x >= 32 ? 1.0f : 2.0f;
    // Each level is 50 apart in depth, so level 0 gives 151.1. Frames and pictures add 0.1 and 0.2
    // to stay above their own borders.
    const float depth = static_cast<float>(viewed + 1) * 50.0f + 1.1f + 100.0f;
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::TileSheet& border = assets.getTileSheet(kBorderSheet);
    const auto tileRect = [&](int x, int y) {
        return Kelvane::Rect(static_cast<float>(x * tile.x), static_cast<float>(y * tile.y), static_cast<float>(tile.x),
                             static_cast<float>(tile.y));
    };
    // Goes tile by tile, with borderCell() choosing the piece for each place in the area. right()
    // and bottom() are the first column and row outside it.
    const auto drawBorder = [&](const AreaRect& area, Kelvane::Color colour) {
        for (int x = area.left; x < area.right(); ++x)
            for (int y = area.top; y < area.bottom(); ++y)
                renderer.drawTile(tileRect(x, y), border, borderCell(x, y, area), depth, scale, colour);
    };
    if (!zoneCategory.empty()) {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        struct ShownArea
        {
            AreaRect area;
            Kelvane::Color colour;
            std::string type;
            int image = -1;
        };
        // What the drawing needs is gathered under the lock and drawn after its release, so no
        // reference into the registry outlives the guard.
        std::vector<ShownArea> areas;
        {
            WorldReadLock guard(buildings.lock);
            for (const auto& [id, placed] : buildings.getBuildingsAt(facts.region)) {
                const auto record = buildings.buildings.find(id);
                if (placed.position.z != viewed || record == buildings.buildings.end() || !record->second.allowPlayer)
                    continue;
                Kelvane::Color colour = Kelvane::WHITE;
                if (auto group = buildings.groups.find(record->second.group); group != buildings.groups.end())
                    colour = group->second.color;
                // The selected area pulses through its alpha: 100 at pulse 0, 177 at 500 and 255
                // at 1000. A pulse outside 0 to 1000 could leave the range of a byte.
                if (id == selectedZone)
                    colour.a = static_cast<std::uint8_t>(100 - static_cast<int>(-155.0f * pulse / 1000.0f));
                areas.push_back({AreaRect{placed.footprint.x(), placed.footprint.y(), placed.footprint.width,
                                          placed.footprint.height},
                                 colour, record->second.id, record->second.image});
            }
        }
        // The building's picture in the middle of its area, framed.
        const float iconScale = tile.x >= 32 ? 3.0f : 2.0f;
        const Kelvane::TileSheet& frames = assets.getTileSheet(kBuildingFrameSheet);
        for (const ShownArea& shown : areas) {
            drawBorder(shown.area, shown.colour);
            const Kelvane::TileSheet& sheet = assets.getBuildingTileSheet(shown.type);
            const float w = std::floor(static_cast<float>(sheet.tileWidth) * iconScale);
            const float h = std::floor(static_cast<float>(sheet.tileHeight) * iconScale);
            // Centred in map pixels. An area 5 tiles wide from column 10, at 32 pixels a tile, has
            // its middle at 80 + 320 = 400, and half the picture's width is taken off that.
            const Kelvane::Rect icon(
                std::floor(static_cast<float>(shown.area.width * tile.x) / 2.0f + static_cast<float>(shown.area.left * tile.x) - w / 2.0f),
                std::floor(static_cast<float>(shown.area.height * tile.y) / 2.0f + static_cast<float>(shown.area.top * tile.y) - h / 2.0f),
                w, h);
            // A negative image number means no picture; the frame is drawn all the same.
            if (shown.image >= 0)
                renderer.drawTile(icon, sheet, shown.image, depth + 0.2f, iconScale, Kelvane::WHITE);
            renderer.drawTile(Kelvane::Rect(icon.x() - iconScale, icon.y() - iconScale,
                                            static_cast<float>(frames.tileWidth) * iconScale,
                                            static_cast<float>(frames.tileHeight) * iconScale),
                              frames, 0, depth + 0.1f, iconScale, Kelvane::WHITE);
        }
    }
    const std::string type = zoneType();
    if (type.empty() || dragStart == Kelvane::noPosition)
        return;
    const RegionMap& map = RegionMap::instance();
    if (!map.isInBounds(dragStart) || !map.isInBounds(dragEnd))
        return;
    BuildingDefinition building;
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldReadLock guard(buildings.lock);
        building = buildings.getBuildingDefinition(type);
    }
    const AreaRect area = rectBetween(dragStart, dragEnd);
    // Uses the same check as the release in areaInput(), so a white border shows that the area
    // would pass it. The bounds were tested above, hence the plain true.
    drawBorder(area, isAreaValid(building, area, true, areaCounts, areaOverlaps) ? Kelvane::WHITE
                                                                                : Kelvane::Color(200, 0, 0, 255));
}

// Runs the drag over several calls, with dragStart as its state: noPosition means none is running.
// A press selects an existing area or sets the start, holding moves dragEnd and recounts, and the
// release tries to mark the area and resets everything. Selecting and resizing therefore take two
// presses: the first picks the area, the next begins the new rectangle.
void DrawBuildingMenu::areaInput()
{
    if (zoneCategory.empty() && zoneType().empty())
        return;
    Kelvane::InputManager& input = *manager->inputManager;
    const PlayerRegionFacts facts = playerRegionFacts(*manager, playerEntityId);
    if (!facts.ownSettlement)
        return;
    const Kelvane::GridPosition pointed = RegionMap::instance().mouseTile;
    // A press over the menu or off the map starts nothing, so clicks on the panels don't mark land
    // beneath them.
    const bool pressed = input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON) && !isMouseOverMenu() &&
                         pointed != Kelvane::noPosition;
    if (pressed && !zoneCategory.empty() && dragStart == Kelvane::noPosition) {
        // A click on another area of the level selects it for resizing.
        BuildingRegistry& buildings = BuildingRegistry::instance();
        unsigned hit = 0;
        {
            WorldReadLock guard(buildings.lock);
            for (const auto& [id, placed] : buildings.getBuildingsAt(facts.region))
                if (id != selectedZone && placed.position.z == pointed.z &&
                    AreaRect{placed.footprint.x(), placed.footprint.y(), placed.footprint.width, placed.footprint.height}
                        .contains(pointed.x, pointed.y))
                    hit = id;
        }
        if (hit != 0) {
            selectedZone = hit;
            // With the list choice gone, zoneType() answers with the type of the selected area.
            zoneBuilding.clear();
            // This press is used up by selecting; returning as well keeps it from setting
            // dragStart below.
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            return;
        }
    }
    if (zoneType().empty())
        return;
    if (pressed) {
        // Not consumed: a consumed button reads as up, and the drag lives while it is held.
        dragStart = pointed;
        dragEnd = pointed;
    }
    if (dragStart == Kelvane::noPosition)
        return;
    const std::string type = zoneType();
    const bool held = input.isKeyDown(Kelvane::LEFT_MOUSE_BUTTON);
    if (held) {
        // The tiles are counted again only when the pointer reaches a different one, not on every
        // call. While it is off the map, the last end stays in force.
        if (pointed != Kelvane::noPosition && pointed != dragEnd) {
            dragEnd = pointed;
            BuildingDefinition building;
            {
                BuildingRegistry& buildings = BuildingRegistry::instance();
                WorldReadLock guard(buildings.lock);
                building = buildings.getBuildingDefinition(type);
            }
            const AreaRect area = rectBetween(dragStart, dragEnd);
            areaCounts = countArea(*manager, area, dragStart.z, requiredComponentTypes(building));
            // The leading colons reach the free function, which the member of the same name would
            // otherwise hide. The level is the one where the drag began.
            areaOverlaps = ::areaOverlaps(facts.region, area, dragStart.z, selectedZone);
        }
        return;
    }
    // Released: on the start tile nothing is made.
    if (dragEnd != dragStart) {
        BuildingDefinition building;
        {
            BuildingRegistry& buildings = BuildingRegistry::instance();
            WorldReadLock guard(buildings.lock);
            building = buildings.getBuildingDefinition(type);
        }
        const AreaRect area = rectBetween(dragStart, dragEnd);
        const RegionMap& map = RegionMap::instance();
        const bool inside = map.isInBounds(dragStart) && map.isInBounds(dragEnd);
        // Judged by the counts stored at the last change of tile; nothing is counted again on
        // release.
        if (isAreaValid(building, area, inside, areaCounts, areaOverlaps)) {
            AreaOrder order;
            order.definitionId = type;
            // 0 when a type from the list is being placed, otherwise the id of the area to resize.
            order.existing = selectedZone;
            order.area = area;
            order.z = dragStart.z;
            order.region = facts.region;
            order.settlementId = facts.settlementId;
            order.companyPrefix = MessageDatabase::instance().getMessage(kCompanyNameMessage).text;
            // A result of 0 means that nothing was marked. The choice is then kept, so the player
            // can drag again at once.
            if (markBuildingArea(order) != 0) {
                playInterfaceClick();
                zoneBuilding.clear();
                selectedZone = 0;
            }
        }
    }
    // Done after every release, marked or not. If dragStart kept its value, the next call would
    // take the button being up for another release and try to mark the same area again.
    dragStart = dragEnd = Kelvane::noPosition;
    areaOverlaps = false;
    areaCounts = {};
}
