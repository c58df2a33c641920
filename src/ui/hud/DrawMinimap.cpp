/*
 * Draws the minimap with its caption, markers and buttons in a top corner of the window, and acts
 * on clicks on them while drawing. Costly work is kept out of most frames: refresh() runs once the
 * game clock passes the minute noted in the player, has makePicture() colour one pixel for each
 * tile around the player, and has findMarkers() store the targets. drawUI() then places the stored
 * targets against the player's present position. It must set the frame before the side buttons and
 * the points button are drawn, since both are laid out from it.
 */
#include "ui/hud/DrawMinimap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/TextureLoader.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/LocationObjective.h"
#include "components/MapConnector.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Statistics.h"
#include "core/RegionTravel.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "data/world/WorldRegion.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/DrawActionIcons.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"
#include "ui/tooltips/HintTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kMinimapHalfSide = 39;
constexpr std::uint32_t kMinimapRightButton = 3;
constexpr int kMinimapFrameImage = 42;
constexpr int kMinimapButtonFrameImage = 4;
constexpr int kMinimapButtonHoverImage = 13;
constexpr int kMinimapButtonSheet = 3;
constexpr int kMinimapTargetSheet = 47;
constexpr int kMinimapPointsSheet = 54;
constexpr int kMinimapCaptionColour = 17;
constexpr int kMinimapPointsSound = 10;
constexpr int kMinimapWildernessMessage = 455;
constexpr int kMinimapPointsMessage = 352;
constexpr int kMinimapButtonKeyFont = 1;
// In state 2 or 3 the caption gives a special location's name; in state 3 its marker is no longer
// drawn.
constexpr int kMinimapKnownLocation = 2;
constexpr int kMinimapCompletedLocation = 3;
constexpr int kMinimapEquipmentTab = 1;
const Kelvane::Color kMinimapOpaqueBlack(0, 0, 0, 255);
const Kelvane::Rect kMinimapWhole(0.0f, 0.0f, 1.0f, 1.0f);

// A tile with nothing remembered, or a layer without a colour, shows as night, not as a hole.
Kelvane::Color shownColour(Kelvane::Color colour)
{
    return colour.a == 0 ? kMinimapOpaqueBlack : colour;
}

// One button beside the minimap: its cell in the button sheet, the two messages of its hint and
// the key named on it. The key only labels the button, which reacts here to the mouse; 0 means no
// label.
struct SideButton
{
    int cell;
    int firstHint;
    int secondHint;
    GameplayKey key;
    // What the play scripts click it by.
    const char* name;
};

// The order is fixed: drawSideButtons() picks both the action and the rectangle to fill by index,
// so the first entry sends the player to the nearest map edge, the second raises the viewed level
// and the third lowers it.
constexpr SideButton kMinimapSideButtons[] = {{62, 381, 354, 0, "minimap_leave"},
                                              {78, 687, 688, 73, "minimap_level_up"},
                                              {79, 689, 690, 74, "minimap_level_down"}};

// What the draw needs of the player's region, copied under the world's locks: the fields only, as a
// whole region's copy (its feature lists and transitions) each frame cost more than the minimap's draw.
struct RegionFacts
{
    std::int32_t biome = 0;
    std::int32_t settlementId = 0;
    std::int32_t siteTile = -1;
    std::string specialLocation;
    std::int32_t specialLocationState = 0;
    LocationRect specialLocationRect;
};

struct RegionView
{
    RegionFacts region;
    std::string settlementName;
    bool valid = false;
};

// Both read locks are held just for the copying and let go on return, so the caller works on its
// own copy without blocking a writer. An index outside the list, such as -1, gives a view that is
// not valid.
RegionView viewRegion(int index)
{
    RegionView view;
    FactionRegistry& factions = FactionRegistry::instance();
    // The faction lock comes first, then the region list's; taking the two in the opposite order
    // elsewhere could leave two threads waiting for each other.
    WorldReadLock factionGuard(factions.lock);
    WorldReadLock regionGuard(regionListLock());
    const WorldRegions& regions = RegionMap::instance().worldRegions;
    if (index < 0 || index >= regions.regionCount())
        return view;
    const WorldRegion& region = regions.getRegion(index);
    view.region = RegionFacts{region.biome,           region.settlementId,         region.siteTile,
                              region.specialLocation, region.specialLocationState, region.specialLocationRect};
    view.valid = true;
    if (view.region.settlementId > 0)
        view.settlementName = std::as_const(factions).getSettlement(view.region.settlementId).name;
    return view;
}

// A settlement outranks a special location, and that outranks the biome. A special location in any
// state other than known or completed shows the wilderness text, so its name is not given away.
// Expects a valid view.
std::string captionName(const RegionView& view)
{
    const RegionFacts& region = view.region;
    if (region.settlementId > 0)
        return cardText(view.settlementName);
    if (!region.specialLocation.empty()) {
        if (region.specialLocationState == kMinimapKnownLocation ||
            region.specialLocationState == kMinimapCompletedLocation)
            return cardText(LocationDatabase::instance().getSpecialLocation(region.specialLocation).name);
        return cardMessage(kMinimapWildernessMessage);
    }
    return biomeName(region.biome);
}

void claimMinimapPointer(const Manager& manager, const Kelvane::Rect& area)
{
    RegionMap& map = RegionMap::instance();
    if (!map.mouseOverInterface)
        map.mouseTile = Kelvane::noPosition;
    map.mouseOverInterface = true;
    coverInterfaceArea(manager, area);
}

float minimapSign(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

} // namespace

// Gives the place of a marker in a square picture centred on the player. A marker that fits whole
// stands at its tile; otherwise it moves to the edge in the tile's direction, in the size of
// edgeHalf. With a picture of 240 at the origin, 3 pixels a tile and a half size of 15, a target
// 10 tiles to the right lands at x 30 + 120 - 15 = 135. One 100 tiles to the right would start at
// 405, so with an edge half size of 10 it goes to x 230, y 115.
Kelvane::Rect minimapMarkerRect(const Kelvane::Rect& picture, const Kelvane::GridPosition& target,
                                const Kelvane::GridPosition& at, float tilePixels, glm::vec2 half,
                                glm::vec2 edgeHalf)
{
    const float h = picture.width;
    const Kelvane::Rect full(
        std::floor(static_cast<float>(target.x - at.x) * tilePixels + picture.x() + h / 2.0f - half.x),
        std::floor(static_cast<float>(target.y - at.y) * tilePixels + picture.y() + h / 2.0f - half.y),
        2.0f * half.x, 2.0f * half.y);
    if (full.x() >= picture.x() && full.y() >= picture.y() && full.x() + full.width <= picture.x() + h &&
        full.y() + full.height <= picture.y() + h)
        return full;
    const glm::vec2 centre(picture.x() + h / 2.0f, picture.y() + h / 2.0f);
    glm::vec2 direction(full.x() + half.x - centre.x, full.y() + half.y - centre.y);
    const float length = std::hypot(direction.x, direction.y);
    if (length > 0.0f)
        direction /= length;
    const float gx = std::floor(h - edgeHalf.x);
    const float gy = std::floor(h - edgeHalf.y);
    const float a = gx / 2.0f;
    const float b = gy / 2.0f;
    glm::vec2 corner;
    // The cross products tell which edge the direction meets first without dividing. Direction
    // (0.6, 0.8) with both reaches at 230 compares 184 with 138, so the marker goes to the top
    // edge at y 230 and to x 115 + 115 * 0.75 = 201, rounded down. The strict comparison also
    // means direction.y is not zero in this branch.
    if (std::abs(gx * direction.y) > std::abs(gy * direction.x))
        corner = {picture.x() + a + b * direction.x / std::abs(direction.y),
                  picture.y() + b + b * minimapSign(direction.y)};
    else
        corner = {picture.x() + a + a * minimapSign(direction.x),
                  picture.y() + b + a * direction.y / std::abs(direction.x)};
    return Kelvane::Rect(std::floor(corner.x), std::floor(corner.y), 2.0f * edgeHalf.x, 2.0f * edgeHalf.y);
}

DrawMinimap::DrawMinimap(Manager& manager) : System(manager)
{
    pixels.reserve(6400);
}

// The clocks count animation steps rather than time: 50 ms adds 0.5 to the marker's and 0.25 to
// the button's. Their whole part picks the sheet cell in the draw, and the wrap subtracts, which
// keeps the fraction.
int DrawMinimap::update(float elapsedMs)
{
    markerClock += elapsedMs / 100.0f;
    if (markerClock > 10.0f)
        markerClock -= 10.0f;
    buttonClock += elapsedMs / 200.0f;
    if (buttonClock > 4.0f)
        buttonClock -= 4.0f;
    return 1;
}

Kelvane::Color DrawMinimap::tileColour(const Kelvane::GridPosition& tile)
{
    return shownColour(RegionMap::instance().minimapColorAt(tile));
}

// When the renderer is not sending passes, a picture that already exists is left as it is and
// marked as pending, and drawUI() makes it up later. The very first one is made at once, as there
// would be nothing to show. The markers need no texture, so they are found anew either way.
void DrawMinimap::refresh(const Kelvane::GridPosition& centre)
{
    picturePending = !Kelvane::Renderer::sendingPasses() && texture.width != 0;
    if (!picturePending)
        makePicture(centre);
    findMarkers(centre);
}

void DrawMinimap::makePicture(const Kelvane::GridPosition& centre)
{
    const RegionMap& map = RegionMap::instance();
    const EntityTemplates& templates = EntityTemplates::instance();
    // The picture is sent to the driver again only when a pixel changed: while the player stands,
    // time passes over the same tiles.
    constexpr std::size_t kPixelCount = static_cast<std::size_t>(kSide) * kSide;
    // A buffer of another size or a texture not yet made forces the upload, even if all colours
    // should happen to match.
    bool changed = pixels.size() != kPixelCount || texture.width == 0;
    pixels.resize(kPixelCount);
    std::size_t at = 0;
    // Each call fills the next pixel, so every tile must call this exactly once, the player's
    // included; a skipped call would shift all the pixels after it.
    const auto show = [&](Kelvane::Color colour) {
        Kelvane::Color& pixel = pixels[at++];
        if (pixel != colour) {
            pixel = colour;
            changed = true;
        }
    };
    // Neighbouring tiles mostly show one of a few grounds: the colours of the last names looked up are
    // kept rather than searched for again in every tile, the one last shown asked first.
    struct Known
    {
        const std::string* name = nullptr;
        Kelvane::Color colour;
    };
    std::array<Known, 4> known{};
    std::size_t last = 0;
    std::size_t oldest = 0;
    // The cache holds pointers to names inside the level's layers, which is why it lives no longer
    // than this call. With grass, water, grass the first two miss and fill entries 0 and 1; the
    // third starts at 1, goes round and finds 0.
    const auto colourOf = [&](const std::string& name) {
        for (std::size_t k = 0; k < known.size(); ++k) {
            const std::size_t i = (last + k) % known.size();
            if (known[i].name != nullptr && (known[i].name == &name || *known[i].name == name)) {
                last = i;
                return known[i].colour;
            }
        }
        // A miss replaces the entry filled longest ago, not the one used longest ago. A name
        // without a stored colour is kept as transparent, so it is not searched for again while it
        // stays cached, and shownColour() turns it black.
        last = oldest;
        oldest = (oldest + 1) % known.size();
        known[last] = {&name, templates.storedMinimapColor(name).value_or(Kelvane::Color(0, 0, 0, 0))};
        return known[last].colour;
    };
    // Every tile shown lies on the player's level: it is found once, not for each tile.
    const LocalMap* level = map.levelAt(centre.z);
    // The rows go from the greatest y down: row 40 lies at centre.y + 1 and is written before row
    // 39, the player's own.
    for (int row = kSide; row >= 1; --row) {
        const int y = centre.y - kMinimapHalfSide + row;
        for (int column = 0; column < kSide; ++column) {
            if (row == kMinimapHalfSide && column == kMinimapHalfSide) {
                show(Kelvane::WHITE);
                continue;
            }
            const int x = centre.x - kMinimapHalfSide + column;
            const TileLayer* layer = nullptr;
            if (level != nullptr && x >= 0 && y >= 0 && x < level->width() && y < level->height())
                layer = RegionMap::minimapLayerOf(
                    level->tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]);
            show(shownColour(layer == nullptr ? Kelvane::Color(0, 0, 0, 0) : colourOf(layer->name)));
        }
    }
    if (changed)
        Kelvane::updateTextureFromColors(pixels, kSide, kSide, texture);
    ++refreshes;
}

// The markers' tiles change only with time too: the entrance search and the registry reads are made
// here rather than every frame.
void DrawMinimap::findMarkers(const Kelvane::GridPosition& centre)
{
    const int player = playerEntityId;
    Player& state = manager->getComponent<Player>(player);
    const RegionView view = viewRegion(manager->getComponent<Position2D>(player).region);
    // Emptied before the returns below, so that no target of the region just left stays on the
    // picture.
    locationTarget.reset();
    objectives.clear();
    buildingTarget.reset();
    buildingName.clear();
    if (!view.valid)
        return;
    const RegionFacts& region = view.region;
    if (!region.specialLocation.empty()) {
        const LocationRect& area = region.specialLocationRect;
        Kelvane::GridPosition target{area.x0 + area.width / 2, area.y0 + area.height / 2, 0};
        const SpecialLocation& location =
            LocationDatabase::instance().getSpecialLocation(region.specialLocation);
        // A cavern that starts below ground is marked at its entrance instead: the first tile of
        // its area on level 0 with a connector leading to level -1. If there is none, the middle
        // of the area stands. found ends the two outer loops, as the break leaves only the
        // innermost.
        if (location.algorithm.algorithm == static_cast<int>(LocationKind::Cavern) &&
            location.algorithm.startingZLevel < 0) {
            const RegionMap& map = RegionMap::instance();
            bool found = false;
            for (int x = area.x0; x <= area.x1 && !found; ++x)
                for (int y = area.y0; y <= area.y1 && !found; ++y)
                    for (const TileLayer& layer : map.tileAt({x, y, 0}))
                        if (layer.entityId != 0 && manager->has<MapConnector>(layer.entityId) &&
                            manager->getComponent<MapConnector>(layer.entityId).target.z == -1) {
                            target = {x, y, 0};
                            found = true;
                            break;
                        }
        }
        locationTarget = target;
        const RegionMap& map = RegionMap::instance();
        const std::vector<int> marked = manager->getEntities(Kelvane::componentTypeId<LocationObjective>);
        for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
            if (!manager->has<Position2D>(*it))
                continue;
            const Kelvane::GridPosition tile = manager->getComponent<Position2D>(*it).grid();
            // Only explored tiles on the player's own level count, so an objective is not given
            // away before its tile is known.
            if (tile.z == centre.z && map.isTileExplored(tile))
                objectives.push_back(tile);
        }
        return;
    }
    if (region.settlementId > 0 && state.destinationBuilding >= 0) {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        // Held to the end of the block, since both iterators and the building reference point into
        // the registry. The target and the name are copied out, so drawUI() needs no lock for
        // them.
        WorldReadLock guard(buildings.lock);
        const auto placed = buildings.instances.find(static_cast<unsigned>(state.destinationBuilding));
        const auto record = buildings.buildings.find(static_cast<unsigned>(state.destinationBuilding));
        if (placed == buildings.instances.end() || record == buildings.buildings.end()) {
            // A building that is gone is no longer followed.
            state.destinationBuilding = -1;
            return;
        }
        const BuildingInstance& building = placed->second;
        buildingTarget =
            Kelvane::GridPosition{building.position.x + building.footprint.width / 2,
                                  building.position.y + building.footprint.height / 2, building.position.z};
        buildingName = record->second.name;
    }
}

// Adds the drawn rectangle to markers, so right after the call markers.back() is this marker;
// drawUI() relies on that for the pointer test.
void DrawMinimap::drawMarker(Kelvane::Renderer& renderer, const Kelvane::GridPosition& target,
                             const Kelvane::GridPosition& at, int sheet, int cell, glm::vec2 half,
                             glm::vec2 edgeHalf, float tileScale)
{
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect placed = minimapMarkerRect(picture, target, at, s, half, edgeHalf);
    markers.push_back(placed);
    renderer.drawTile(placed, AssetRegistry::instance().getTileSheet(sheet), cell, 5.6f, tileScale,
                      Kelvane::WHITE);
}

void DrawMinimap::drawUI(Kelvane::Renderer& renderer)
{
    // Reset before the early returns, so a hidden minimap leaves no rectangles or markers from an
    // earlier frame.
    markers.clear();
    frame = picture = leaveButton = levelUpButton = levelDownButton = pointsButton = Kelvane::Rect();
    const GlobalSettings& settings = GlobalSettings::instance();
    const int player = playerEntityId;
    if (settings.videoMode || player == 0 || !manager->entities.contains(player) ||
        !manager->has<Player>(player) || !manager->has<Position2D>(player))
        return;
    Player& state = manager->getComponent<Player>(player);
    if (state.state == PlayerState::WorldMapView || state.state == PlayerState::DeathMessage)
        return;
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(player).grid();
    const float s = settings.getUiScale();
    const glm::vec2 window = settings.resolutionSize();
    const auto fontHeight = static_cast<float>(renderer.getFontHeight());
    const float h = std::floor(static_cast<float>(kSide) * s);
    // The frame is 25 units wider and 13 higher than the picture, which sits 13 units in from its
    // left and 5 above its bottom. That leaves 12 on the right and 8 above.
    const float fw = std::floor(25.0f * s + h);
    const float fhgt = std::floor(13.0f * s + h);
    frame = Kelvane::Rect(std::floor(window.x - fw - 5.0f * s),
                          std::floor(window.y - 4.0f * s - fhgt - fontHeight), fw, fhgt);
    picture = Kelvane::Rect(frame.x() + std::floor(13.0f * s), frame.y() + std::floor(5.0f * s), h, h);
    const AssetRegistry& assets = AssetRegistry::instance();
    const RegionView view = viewRegion(manager->getComponent<Position2D>(player).region);

    // The level in the caption includes the viewed offset: on level 0 with an offset of 1 it reads
    // [z: 1]. The picture stays on the player's own level.
    Kelvane::TextLabel caption(fmt::format("{} [z: {}]", view.valid ? captionName(view) : cardMessage(100),
                                           at.z + state.viewedLevelOffset),
                               assets.getColor(kMinimapCaptionColour), 1);
    renderer.drawTexture(frame, assets.getUiImage(kMinimapFrameImage), 5.1f, Kelvane::WHITE, kMinimapWhole,
                         std::ceil(s / 3.0f));
    // The caption is cut at the window rather than running past its right edge.
    const glm::vec2 captionAt(std::floor(fw / 2.0f + frame.x()), std::floor(2.0f * s + fhgt + frame.y()));
    drawCardText(renderer, caption, captionAt, 5.2f, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    coverInterfaceArea(*manager, frame);

    // The test is strictly greater, so one refresh serves the whole game minute; a missing texture
    // forces one. The minute is noted even when refresh() puts the picture off, which is why the
    // branch below has to make it up.
    if (WorldClock::instance().minute > state.minimapTime || texture.width == 0) {
        refresh(at);
        state.minimapTime = WorldClock::instance().minute;
    } else if (picturePending && Kelvane::Renderer::sendingPasses()) {
        makePicture(at);
        picturePending = false;
    }
    renderer.drawTexture(picture, texture, 5.2f, Kelvane::WHITE, kMinimapWhole, s);

    const glm::vec2 pointer =
        manager->inputManager != nullptr ? interfacePointer(*manager->inputManager) : glm::vec2(-1.0f, -1.0f);
    const float half = std::floor(10.0f * s) / 2.0f;
    const float edge = std::floor(10.0f * std::ceil(s / 2.0f)) / 2.0f;
    if (view.valid && !view.region.specialLocation.empty()) {
        const RegionFacts& region = view.region;
        // The location's marker belongs to level 0 and goes away once the location is completed.
        // Before it is known it carries the region's site picture rather than the location's own.
        if (locationTarget && region.specialLocationState != kMinimapCompletedLocation && at.z == 0) {
            const SpecialLocation& location =
                LocationDatabase::instance().getSpecialLocation(region.specialLocation);
            const float m = std::ceil(s / 3.0f);
            const int cell =
                region.specialLocationState == kMinimapKnownLocation ? location.image : region.siteTile;
            const glm::vec2 size(std::floor(22.0f * m), std::floor(19.0f * m));
            const Kelvane::Rect placed =
                minimapMarkerRect(picture, *locationTarget, at, s, size, size / 2.0f);
            markers.push_back(placed);
            renderer.drawTile(placed, assets.getLocationTileSheet(location.id), cell, 5.6f, m,
                              Kelvane::WHITE);
        }
        for (const Kelvane::GridPosition& objective : objectives)
            drawMarker(renderer, objective, at, kMinimapTargetSheet, static_cast<int>(markerClock),
                       {half, half}, {edge, edge}, std::ceil(s / 2.0f));
    } else if (view.valid && view.region.settlementId > 0) {
        Kelvane::InputManager* input = manager->inputManager;
        // A building that is followed comes before a marked entity. While its target has not been
        // found yet, which is left to findMarkers(), a marked entity is shown in its place.
        if (state.destinationBuilding >= 0 && buildingTarget) {
            drawMarker(renderer, *buildingTarget, at, kMinimapTargetSheet, static_cast<int>(markerClock),
                       {half, half}, {edge, edge}, std::ceil(s / 2.0f));
            if (markers.back().contains(pointer)) {
                drawTooltipBox(renderer, markers.back(), cardText(buildingName));
                // A right click stops the following. The target is dropped as well, since
                // findMarkers() would otherwise clear it only at the next refresh, and the key is
                // consumed so that later code does not act on the same press.
                if (input != nullptr && input->isKeyPressed(kMinimapRightButton)) {
                    state.destinationBuilding = -1;
                    buildingTarget.reset();
                    input->consumeKey(kMinimapRightButton);
                }
            }
        } else if (state.markedEntity != 0) {
            // The entity's position is read in each frame, so the marker moves with it; an entity
            // that is gone or has no position loses the mark.
            if (!manager->entities.contains(state.markedEntity) ||
                !manager->has<Position2D>(state.markedEntity)) {
                state.markedEntity = 0;
            } else {
                drawMarker(renderer, manager->getComponent<Position2D>(state.markedEntity).grid(), at,
                           kMinimapTargetSheet, static_cast<int>(markerClock), {half, half}, {edge, edge},
                           std::ceil(s / 2.0f));
                if (markers.back().contains(pointer)) {
                    const std::string name =
                        manager->has<Name>(state.markedEntity)
                            ? manager->getComponent<Name>(state.markedEntity).getFullName()
                            : std::string();
                    drawTooltipBox(renderer, markers.back(), cardText(name));
                    if (input != nullptr && input->isKeyPressed(kMinimapRightButton)) {
                        state.markedEntity = 0;
                        input->consumeKey(kMinimapRightButton);
                    }
                }
            }
        }
    }
    drawSideButtons(renderer, pointer);
    drawPointsButton(renderer, pointer);
}

void DrawMinimap::drawSideButtons(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float u = std::ceil(s / 1.5f);
    const float e = std::floor(20.0f * u);
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& texts = MessageDatabase::instance();
    Kelvane::Rect* placed[] = {&leaveButton, &levelUpButton, &levelDownButton};
    for (int k = 1; k <= 3; ++k) {
        const SideButton& button = kMinimapSideButtons[k - 1];
        // The buttons hang down from the level of the frame's top: at scale 3 the side is 40 and
        // the step 9 + 40 = 49, so their lower edges lie 49, 98 and 147 below it.
        const Kelvane::Rect icon(
            std::floor(frame.x() - 8.0f * s - e),
            std::floor(frame.y() + frame.height - static_cast<float>(k) * (3.0f * s + e)), e, e);
        *placed[k - 1] = icon;
        publishHudArea(button.name, icon);
        const Kelvane::Rect background(icon.x() - u, icon.y() - u, std::floor(2.0f * u + e),
                                       std::floor(2.0f * u + e));
        const bool hovered = icon.contains(pointer);
        if (hovered) {
            drawHintTooltip(renderer, icon, texts.getMessage(button.firstHint).text,
                            texts.getMessage(button.secondHint).text, false);
            Kelvane::InputManager* input = manager->inputManager;
            if (input != nullptr && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                Player& state = manager->getComponent<Player>(playerEntityId);
                if (k == 1)
                    moveToNearestMapEdge(*manager);
                else
                    state.viewedLevelOffset += k == 2 ? 1 : -1;
                playInterfaceClick();
            }
            claimMinimapPointer(*manager, background);
        }
        coverInterfaceArea(*manager, background);
        renderer.drawTile(icon, assets.getTileSheet(kMinimapButtonSheet), button.cell, 5.1f, u,
                          Kelvane::WHITE);
        if (hovered)
            renderer.drawTexture(icon, assets.getUiImage(kMinimapButtonHoverImage), 5.2f, Kelvane::WHITE,
                                 kMinimapWhole, u);
        renderer.drawTexture(background, assets.getUiImage(kMinimapButtonFrameImage), 5.3f, Kelvane::WHITE,
                             kMinimapWhole, u);
        if (button.key == 0)
            continue;
        Kelvane::TextLabel key(cardText(boundKeyName(button.key)), Kelvane::WHITE, 2);
        const int rememberedFont = renderer.currentFont;
        renderer.setCurrentFont(kMinimapButtonKeyFont);
        drawCardText(
            renderer, key,
            {std::floor(background.x() + background.width - 2.0f * u), std::floor(background.y() + u)}, 5.3f,
            background);
        renderer.setCurrentFont(rememberedFont);
    }
}

// Without statistics or unspent points nothing is drawn, and pointsButton stays the empty
// rectangle drawUI() gave it.
void DrawMinimap::drawPointsButton(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const int player = playerEntityId;
    if (!manager->has<Statistics>(player))
        return;
    const int points = manager->getComponent<Statistics>(player).unspentStatPoints;
    if (points == 0)
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const float d = std::ceil(s / 2.0f);
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(kMinimapPointsMessage);
    label.text = formatCardMessage(kMinimapPointsMessage, points);
    label.alignment = 1;
    label.wrapWidth = static_cast<int>(frame.width - 6.0f * s);
    // The text and the wrap width must be set before measuring, as the button's height follows
    // from the wrapped text; the button then grows downwards from 2 units below the frame.
    const float t = renderer.measureText(label).y + 4.0f * d;
    pointsButton = Kelvane::Rect(std::floor(3.0f * s + frame.x()), std::floor(frame.y() - t - 2.0f * s),
                                 std::floor(frame.width - 4.0f * s), t);
    const auto fontHeight = static_cast<float>(renderer.getFontHeight());
    const glm::vec2 textAt(std::floor(pointsButton.width / 2.0f + pointsButton.x()),
                           std::floor(pointsButton.y() + pointsButton.height - fontHeight - 2.0f * d));
    publishHudArea("minimap_points", pointsButton);
    // The idle cells start at 4 and follow the button clock; 1 is for hovering and 2 for the frame
    // of the click.
    int cell = 4 + static_cast<int>(buttonClock);
    if (pointsButton.contains(pointer)) {
        cell = 1;
        Kelvane::InputManager* input = manager->inputManager;
        if (input != nullptr && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            // The click opens the world map view, in which drawUI() returns early, so the minimap
            // goes with the next frame. The press is consumed so that the view just opened does
            // not take it too.
            Player& state = manager->getComponent<Player>(player);
            state.state = PlayerState::WorldMapView;
            state.worldMapMode = kMinimapEquipmentTab;
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            interfaceSoundPlayer()(kMinimapPointsSound,
                                   std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128));
            cell = 2;
        }
        claimMinimapPointer(*manager, pointsButton);
    }
    coverInterfaceArea(*manager, pointsButton);
    drawCardText(renderer, label, textAt, 5.1f, pointsButton);
    renderer.drawTile(pointsButton, AssetRegistry::instance().getTileSheet(kMinimapPointsSheet), cell, 5.0f,
                      d, Kelvane::WHITE);
}
