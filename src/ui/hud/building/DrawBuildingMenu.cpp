/*
 * Runs the building menu: its catalogue and search, the pick and its slots, the work and dig
 * modes, and the preview over the map. input() saves the pointer and passes a press from the panel
 * to the modes, the areas and last to placement; a handler that uses a press consumes it, so the
 * later ones do not act on it too. update() refreshes the catalogue and advances construction,
 * which goes on while the menu is closed. placementClick() and drawWorld() put the same question
 * to checkPlacement, so a click follows the same rules as the preview.
 */
#include "ui/hud/building/DrawBuildingMenu.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "components/Crafter.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/drawing/BuildingViewActive.h"
#include "core/drawing/HighlightMarker.h"
#include "core/drawing/TileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "data/world/WorldDatabase.h"
#include "systems/building/BuildingPlacement.h"
#include "systems/building/ConstructionWork.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/ItemHelper.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/building/BuildingPreview.h"
#include "worldgen/LevelMaps.h"
#include "worldgen/LocalMapGenerator.h"
#include "data/texts/MessageLog.h"

namespace {

constexpr GameplayKey kOpenBuildingKey = 14;
constexpr std::uint32_t kBuildingRightButton = 3;
constexpr int kMenuOpenSound = 12;
constexpr int kPlacedSound = 70;
constexpr int kDugSound = 52;
constexpr int kWorkSound = 59;
constexpr int kSearchBoxImage = 1;
constexpr int kSearchTextColour = 1;
constexpr Kelvane::Color kBuildingSearchTint(30, 28, 36, 160);
constexpr int kScrollTrackImage = 81;
constexpr int kBuildingMenuScrollHandleImage = 82;
constexpr int kBuildingMenuScrollHoverImage = 83;
constexpr int kMenuUnknownMessage = 100;
constexpr int kPartyFullMessage = 614;
constexpr int kMissingToolMessage = 293;
constexpr int kDugMessage = 694;
constexpr int kCannotDigMessage = 695;
constexpr int kNothingToWorkOnMessage = 801;
constexpr float kPreviewAlpha = 200.0f;
constexpr float kPreviewDepth = 3.2f;

// States in which other screens own the keyboard and the pointer; the menu leaves them alone.
bool buildingMenuGated(int state)
{
    static constexpr int gated[] = {17, 18, 31, 32, 33, 36, 37};
    return std::find(std::begin(gated), std::end(gated), state) != std::end(gated);
}

// Null while there is no player entity or it lacks a Player component, for instance before a world
// is loaded; callers must test for it before they read the state.
Player* buildingMenuPlayer(Manager& manager)
{
    const int player = playerEntityId;
    if (player == 0 || !manager.entities.contains(player) || !manager.has<Player>(player))
        return nullptr;
    return &manager.getComponent<Player>(player);
}

std::set<std::string> buildingKnownRecipes(Manager& manager)
{
    const int player = playerEntityId;
    if (player == 0 || !manager.has<Crafter>(player))
        return {};
    return manager.getComponent<Crafter>(player).knownRecipes;
}

void playBuildingEffect(int type, bool loop = false)
{
    AssetRegistry::instance().playSoundAtVolume(type, GlobalSettings::instance().getEffectsVolume(), loop ? -1 : 0);
}

// A message of the log followed by a text of ours, in the message's colour.
void postBuildingMessage(int id, const std::string& detail)
{
    const Kelvane::TextLabel& message = MessageDatabase::instance().getMessage(id);
    MessageLog::instance().add(Kelvane::TextLabel(message.text + detail, message.color, message.alignment));
}

// Stairs down reach a level of the region's biome, made as its caves are: from the settings the region
// was made with, or else one of its biome's chosen by the world's seed, so the level follows from the
// world and not from the moment. Without settings for the biome none can be made.
bool makeBuildingUnderground(Manager& manager, int z)
{
    const PlayerRegionFacts facts = playerRegionFacts(manager, playerEntityId);
    const WorldDatabase& worlds = WorldDatabase::instance();
    const std::vector<ProceduralMapSettings>& settings = worlds.getBiomeMapSettings(facts.biome);
    // Returning here also guards the random choice below, where size() - 1 would wrap round on an
    // empty list.
    if (settings.empty()) {
        const MessageDatabase& messages = MessageDatabase::instance();
        const auto name = messages.biomes.find(facts.biome);
        Kelvane::getLogger("errors.log")->error("Unable to load settings for biome {}",
                                                name != messages.biomes.end() ? name->second : std::to_string(facts.biome));
        return false;
    }
    RegionMap& map = RegionMap::instance();
    int madeWith = 0;
    {
        // The lock covers only the copying of one id and is released before the level is made. The
        // region index may be -1, so it is checked before the cast; madeWith then stays 0.
        WorldReadLock guard(regionListLock());
        const std::vector<WorldRegion>& regions = map.worldRegions.regions;
        if (facts.region >= 0 && static_cast<std::size_t>(facts.region) < regions.size())
            madeWith = regions[static_cast<std::size_t>(facts.region)].proceduralSettingsId;
    }
    const auto same = std::find_if(settings.begin(), settings.end(),
                                   [&](const ProceduralMapSettings& entry) { return entry.id == madeWith; });
    // The level's depth is added to the region's seed, so levels below one another draw
    // differently: z = -1 adds 1 and z = -2 adds 2. The same world, region and z give the same
    // engine state each time.
    std::mt19937_64 engine(localMapSeed(map.worldSeed, facts.region) + static_cast<std::uint64_t>(-z));
    const ProceduralMapSettings& chosen =
        same != settings.end() ? *same
                               : settings[static_cast<std::size_t>(Kelvane::randomUpTo(engine, settings.size() - 1))];
    createLevelMap(manager, chosen, z, facts.region);
    // Success is judged by whether the level is now in the map, as createLevelMap's call gives
    // nothing to test here.
    return map.levelAt(z) != nullptr;
}

// Called twice in a frame, for the builders and for the party, on one shared sound.
// workSoundChange is told whether that sound is playing already, so the second call sees what the
// first one started or stopped.
void playBuildingWorkSounds(const ConstructionFrame& frame, bool loop)
{
    AssetRegistry& assets = AssetRegistry::instance();
    switch (workSoundChange(frame, assets.isSoundPlaying(kWorkSound))) {
    case WorkSoundChange::Stop:
        assets.stopSound(kWorkSound);
        return;
    case WorkSoundChange::Start: {
        const bool player =
            std::find(frame.working.begin(), frame.working.end(), playerEntityId) != frame.working.end();
        const int volume = GlobalSettings::instance().getEffectsVolume();
        // Work the player has no part in is heard at a third of the volume: 100 becomes 33 by
        // integer division.
        assets.playSoundAtVolume(kWorkSound, player ? volume : volume / 3, loop ? -1 : 0);
        return;
    }
    case WorkSoundChange::None:
        return;
    }
}

} // namespace

DrawBuildingMenu::DrawBuildingMenu(Manager& manager)
    : System(manager), catalogueScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float h = std::ceil(s / 2.0f);
    // Lowered where its usual place would cross the window's top (3440 x 1440 at scale 5).
    const float height = std::floor(200.0f * s);
    const float windowHeight = GlobalSettings::instance().resolutionSize().y;
    // At scale 5 in a window 1440 high, h is 3 and the height 1000. The usual top of 450 would end
    // at 1450, so 1440 - 1000 = 440 is taken instead. The outer max keeps the top at 0 when the
    // panel is taller than the window.
    panelRect = Kelvane::Rect(std::floor(12.0f * h), std::max(0.0f, std::min(std::floor(90.0f * s), windowHeight - height)),
                              std::floor(246.0f * h), height);
    const AssetRegistry& assets = AssetRegistry::instance();
    catalogueScroll.setStyle(assets.getUiImage(kScrollTrackImage), assets.getUiImage(kBuildingMenuScrollHandleImage),
                             assets.getUiImage(kBuildingMenuScrollHoverImage), h, 0.0f, 0.0f);
    // The track lies inside the panel, so panelRect must be set first. With h = 3 and the panel at
    // (36, 440), 1000 high, it starts at (39, 602) and is 1000 - 258 = 742 high, ending 96 above
    // the panel's bottom.
    catalogueScroll.bounds = Kelvane::Rect(std::floor(h + panelRect.x()), std::floor(54.0f * h + panelRect.y()),
                                           std::floor(5.0f * h), panelRect.height - std::floor(86.0f * h));
    catalogueScroll.setPosition({catalogueScroll.bounds.x(), catalogueScroll.bounds.y()});
    // The wheel area is the whole panel and not just the narrow track, so the list can scroll with
    // the pointer over its rows.
    catalogueScroll.wheelArea = panelRect;
    searchBox.frameTexture = assets.getUiImage(kSearchBoxImage);
    // The plain picture is white: tinted dark, as the other search fields are, the light text reads on it.
    searchBox.frameColor = kBuildingSearchTint;
    searchBox.cursorLabel.color = assets.getColor(kSearchTextColour);
    searchBox.singleLine = true;
    choices.clear();
}

// Uses the pointer input() saved last, so drawing and clicks judge the same position. A rectangle
// without width or height is passed over; otherwise an unused one at (0, 0) would catch the
// pointer in the window's corner, since the edges count as inside.
bool DrawBuildingMenu::isMouseOverMenu() const
{
    const auto inside = [this](const Kelvane::Rect& r) {
        return r.width > 0.0f && r.height > 0.0f && pointer.x >= r.x() && pointer.x <= r.x() + r.width &&
               pointer.y >= r.y() && pointer.y <= r.y() + r.height;
    };
    return inside(panelRect) || inside(categoryBarRect) || inside(zonePanelRect) || inside(choiceRect);
}

// Called each frame while the menu is open, so it returns early unless the search text or the
// known recipes differ from those of the last query. A null catalogue is also queried once there
// are recipes; an empty array is a finished search without results and is not asked for again.
void DrawBuildingMenu::refreshCatalogue(bool keepSelection)
{
    const std::set<std::string> recipes = buildingKnownRecipes(*manager);
    const bool searchChanged = searchBox.text != lastSearch;
    const bool recipesChanged = recipes != searchedRecipes;
    const bool empty = catalogue.is_null() || (catalogue.is_array() && catalogue.empty());
    if (!searchChanged && !recipesChanged && !(empty && !recipes.empty() && catalogue.is_null()))
        return;
    if (searchChanged) {
        // Back to the first row.
        catalogueScroll.offset = catalogueScroll.startsAtTop ? catalogueScroll.range : 0.0f;
        catalogueScroll.updateHandle();
        lastSearch = searchBox.text;
    }
    searchedRecipes = recipes;
    // Replaces the array that selectedDefinition() points into, so a pointer taken before this
    // call must not be used after it.
    catalogue = EntityDatabase::instance().craftableStructuresIn(lastSearch, recipes);
    if (!keepSelection || searchChanged) {
        selectedBuilding.clear();
        selectedSlot = -1;
    }
    // Dropped even when the pick is kept. A kept building that has slots then counts as unfilled
    // until they are filled again.
    choices.clear();
}

void DrawBuildingMenu::resetSearchBox()
{
    // A box left while typed in ends its typing: the game's keys are not text once the menu is gone.
    if (searchBox.focused && manager->inputManager != nullptr)
        manager->inputManager->textEntryActive = false;
    searchBox.text.clear();
    searchBox.focused = false;
    searchBox.caret = -1;
    searchBox.textIndex = 0;
    // The capture is lifted only if this search box took it. input() calls this in each frame
    // spent outside the menu, and without the test it would take the keyboard from another screen
    // that holds it.
    if (searchHeldKeyboard && manager->inputManager != nullptr)
        manager->inputManager->keyboardCaptured = false;
    searchHeldKeyboard = false;
}

// Any state other than Normal goes back to Normal, so the key closes other states as well as the
// menu, apart from the gated ones, which input() stops before it gets here.
void DrawBuildingMenu::openOrClose(int& state)
{
    if (state != PlayerState::Normal) {
        buildingViewActive = false;
        state = PlayerState::Normal;
    } else {
        state = PlayerState::BuildingMenu;
        playBuildingEffect(kMenuOpenSound);
    }
    // Closing and opening share this reset. The search box and lastSearch are both emptied, so the
    // refresh below sees no changed search, and the cleared recipes make it query again if the
    // player knows any.
    resetSearchBox();
    clearZones();
    lastSearch.clear();
    catalogue = nullptr;
    searchedRecipes.clear();
    selectedBuilding.clear();
    selectedSlot = -1;
    choices.clear();
    if (state == PlayerState::BuildingMenu)
        refreshCatalogue(false);
}

// The result points into `catalogue` and is null when nothing is picked, when the catalogue has
// not been queried, or when a new search no longer lists the pick.
const nlohmann::json* DrawBuildingMenu::selectedDefinition() const
{
    if (selectedBuilding.empty() || !catalogue.is_array())
        return nullptr;
    for (const nlohmann::json& entry : catalogue)
        if (entry.is_object() && entry.value("id", std::string()) == selectedBuilding)
            return &entry;
    return nullptr;
}

std::vector<ResourceSlot> DrawBuildingMenu::selectedSlots() const
{
    const nlohmann::json* definition = selectedDefinition();
    return definition != nullptr ? resourceSlotsOf(*definition) : std::vector<ResourceSlot>{};
}

void DrawBuildingMenu::pickBuilding(const nlohmann::json& definition)
{
    const std::string id = definition.is_object() ? definition.value("id", std::string()) : std::string();
    // Picking the selected building again drops it. A definition without an id gives an empty
    // string, which also means no pick.
    selectedBuilding = id == selectedBuilding ? std::string() : id;
    selectedSlot = -1;
    choices.clear();
    if (selectedBuilding.empty())
        return;
    // Read before the registry is locked, because playerRegionFacts takes the world's locks
    // itself. The guard below then stays until the slots are filled, as `settlement` points into
    // the registry.
    const PlayerRegionFacts facts = playerRegionFacts(*manager, playerEntityId);
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    const Faction* settlement =
        facts.settlementId > 0 ? &std::as_const(factions).getSettlement(facts.settlementId) : nullptr;
    fillSlotsAutomatically(*manager, playerEntityId, choices, resourceSlotsOf(definition), settlement);
}

int DrawBuildingMenu::update(float elapsedMs)
{
    Player* player = buildingMenuPlayer(*manager);
    if (player != nullptr && player->state == PlayerState::BuildingMenu) {
        refreshCatalogue(true);
        HighlightMarker::instance().update(*manager, elapsedMs, RegionMap::instance().mouseTile);
    }
    // The pulse swings between 0 and 1000 at 2 per millisecond, so one way takes 500 ms. A 16 ms
    // frame moves it by 32, and a long frame is cut off at the end it reaches before the direction
    // turns.
    pulse += (pulseRising ? 2.0f : -2.0f) * elapsedMs;
    if (pulse > 1000.0f) {
        pulse = 1000.0f;
        pulseRising = false;
    } else if (pulse < 0.0f) {
        pulse = 0.0f;
        pulseRising = true;
    }
    // Outside the menu's state check, so building goes on after the menu is closed. Both work
    // calls get the same maker, called with the z of a level that has to be made.
    const UndergroundMaker maker = [this](int z) { return makeBuildingUnderground(*manager, z); };
    playBuildingWorkSounds(workBuilders(*manager, elapsedMs, buildTimer, maker), true);
    playBuildingWorkSounds(workParty(*manager, maker), false);
    return 1;
}

void DrawBuildingMenu::input()
{
    Player* player = buildingMenuPlayer(*manager);
    Kelvane::InputManager* input = manager->inputManager;
    if (player == nullptr || input == nullptr)
        return;
    if (player->state != PlayerState::BuildingMenu)
        resetSearchBox();
    // Tested before the pointer is read and before the open key, so the menu neither opens nor
    // closes under those screens. The search box has been reset by then, which gives back a
    // keyboard it still held.
    if (buildingMenuGated(player->state))
        return;
    pointer = interfacePointer(*input);
    if (player->state == PlayerState::BuildingMenu) {
        searchBox.setInputManager(input);
        const bool before = input->keyboardCaptured;
        searchBox.handleInput(pointer, [](const std::string&) {});
        // Compares the capture before and after the box's own input, so a capture that was there
        // already is not put down to the box. It is given back below as soon as the box loses
        // focus.
        if (!before && input->keyboardCaptured)
            searchHeldKeyboard = true;
        if (searchHeldKeyboard && !searchBox.focused) {
            input->keyboardCaptured = false;
            searchHeldKeyboard = false;
        }
    }
    if (KeyBindings::instance().isPressed(kOpenBuildingKey, *input)) {
        openOrClose(player->state);
        return;
    }
    if (player->state != PlayerState::BuildingMenu)
        return;
    catalogueScroll.handleInput(*input, pointer, [] {});
    // A press on the panel or a zone ends the frame's input here, so it cannot also dig, order
    // work or place a building on the map behind.
    if (panelClicks() || zoneClicks())
        return;
    if (workMode && !isMouseOverMenu())
        workModeInput();
    if (digMode && !isMouseOverMenu())
        digInput();
    areaInput();
    // Comes after the two modes: a right press that ended one of them has been consumed, so it
    // does not drop the selected zone as well.
    if (selectedZone != 0 && input->isKeyPressed(kBuildingRightButton)) {
        selectedZone = 0;
        input->consumeKey(kBuildingRightButton);
    }
    placementClick();
}

void DrawBuildingMenu::workModeInput()
{
    Kelvane::InputManager& input = *manager->inputManager;
    if (input.isKeyPressed(kBuildingRightButton)) {
        workMode = false;
        input.consumeKey(kBuildingRightButton);
        return;
    }
    if (!input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return;
    RegionMap& map = RegionMap::instance();
    const Kelvane::GridPosition tile = map.mouseTile;
    // The order matters: the position must be real and its level and layers present before
    // bottomLayerAt may read the tile. The press is not consumed on this return and passes on to
    // the later handlers.
    if (tile == Kelvane::noPosition || map.levelAt(tile.z) == nullptr || map.layerCount(tile) == 0 ||
        !map.bottomLayerAt(tile).visible)
        return;
    // Work is only for a construction under way beside the player. Any other press is no work order: a
    // picked building is placed there as its preview shows, and with none picked the player is told.
    if (map.usableEntityAt(tile) != 0 && queueBuildingWork(*manager, playerEntityId, tile)) {
        workMode = false;
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        return;
    }
    if (selectedBuilding.empty()) {
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        ItemHelper::postMessage(kNothingToWorkOnMessage);
    }
}

void DrawBuildingMenu::digInput()
{
    Kelvane::InputManager& input = *manager->inputManager;
    if (input.isKeyPressed(kBuildingRightButton)) {
        digMode = false;
        input.consumeKey(kBuildingRightButton);
        return;
    }
    if (!input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return;
    // Consumed before the attempt, so a failed dig uses up the press too. The mode stays on after
    // either result, and the player can go on to the next tile until a right press ends it.
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    std::string dug;
    if (digFloor(*manager, playerEntityId, RegionMap::instance().mouseTile, dug) != DigResult::Dug) {
        ItemHelper::postMessage(kCannotDigMessage);
        return;
    }
    // digFloor writes the id of what was dug into `dug`. Where the templates have no name for it,
    // the text of the unknown message stands in.
    const std::string name = EntityTemplates::instance().getNameText(dug).value_or(
        MessageDatabase::instance().getMessage(kMenuUnknownMessage).text);
    postBuildingMessage(kDugMessage, name);
    playBuildingEffect(kDugSound);
}

void DrawBuildingMenu::placementClick()
{
    Kelvane::InputManager& input = *manager->inputManager;
    if (selectedBuilding.empty() || digMode)
        return;
    const PlayerRegionFacts facts = playerRegionFacts(*manager, playerEntityId);
    const PlacementAsk ask{playerEntityId, selectedBuilding, RegionMap::instance().mouseTile,
                           slotsFilled(choices, selectedSlots()), goldCost, isMouseOverMenu()};
    const PlacementCheck check = checkPlacement(*manager, ask, facts);
    // Tested before the mouse button, so it takes effect in the first frame after the pick.
    // Dropping the pick also keeps the message from being posted again in the next frame.
    if (check.partyFull) {
        ItemHelper::postMessage(kPartyFullMessage);
        selectedBuilding.clear();
        return;
    }
    if (!input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return;
    if (check.refusal != 0) {
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        // The tool text names the tool in its own words; the others list what would do after them.
        if (check.refusal == kMissingToolMessage)
            ItemHelper::postMessage(check.refusal, check.refusalDetail);
        else
            postBuildingMessage(check.refusal, check.refusalDetail);
        return;
    }
    // No refusal does not mean the tile is good: with unfilled slots, for example, the check is
    // not shown and there is nothing to say. The press is then left unconsumed.
    if (!check.shown || !check.allowed)
        return;
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    // Places at check.at, the position the check settled on and the preview is drawn at, and not
    // at the raw tile under the pointer.
    const PlacementOrder order{playerEntityId, selectedBuilding, check.at, facts.settlementId};
    int constructed = 0;
    const PlacementResult result = placeBuilding(*manager, order, choices, FactionRegistry::instance(),
                                                 EntityDatabase::instance().getValueTable(), constructed);
    if (result == PlacementResult::LaidTerrain || result == PlacementResult::Constructed)
        playBuildingEffect(kPlacedSound);
}

void DrawBuildingMenu::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    Player* player = buildingMenuPlayer(*manager);
    if (player == nullptr || player->state != PlayerState::BuildingMenu)
        return;
    drawAreas(renderer);
    RegionMap& map = RegionMap::instance();
    const PlayerRegionFacts facts = playerRegionFacts(*manager, playerEntityId);
    const PlacementAsk ask{playerEntityId, selectedBuilding, map.mouseTile, slotsFilled(choices, selectedSlots()),
                           goldCost, isMouseOverMenu()};
    const PlacementCheck check = checkPlacement(*manager, ask, facts);
    HighlightMarker& marker = HighlightMarker::instance();
    if (check.shown) {
        marker.drawAtTile(*manager, renderer, camera.view, check.at, check.allowed);
        const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(selectedBuilding);
        // The at() calls throw when a key or an index is missing and get() when a value has the
        // wrong type. The marker is drawn before this block, so such a definition still shows
        // where it would go.
        try {
            const nlohmann::json& frame = definition.at("glyph").at("frames").at(0);
            const nlohmann::json& colour = frame.at("color");
            const Kelvane::Color tint(colour.at(0).get<int>(), colour.at(1).get<int>(), colour.at(2).get<int>(),
                                      static_cast<int>(kPreviewAlpha));
            const glm::ivec2 tile = GlobalSettings::instance().tileDimensions;
            const Kelvane::Rect rect(static_cast<float>(check.at.x * tile.x), static_cast<float>(check.at.y * tile.y),
                                     static_cast<float>(tile.x), static_cast<float>(tile.y));
            // Each level spans 50 units of depth: the preview lies at 53.2 on level 0 and at 3.2
            // on level -1.
            const float depth = static_cast<float>(check.at.z + 1) * 50.0f + kPreviewDepth;
            // Raised as the map will draw the building, so the preview stands where it will stand.
            drawGlyphTile(renderer, rect, check.height, tint, viewPlace(visibleRect(camera), rect),
                          AssetRegistry::instance().getGlyphTileSheet(selectedBuilding), frame.at("index").get<int>(),
                          depth, 0);
        } catch (const nlohmann::json::exception&) {
            // A definition without a readable glyph is placed unseen; the marker still shows the tile.
        }
        return;
    }
    const Kelvane::GridPosition tile = map.mouseTile;
    if (tile == Kelvane::noPosition || map.levelAt(tile.z) == nullptr)
        return;
    // A tile with layers that the player does not remember gets no marker, while one without
    // layers is still marked, as not valid.
    if (map.layerCount(tile) > 0 && !map.bottomLayerAt(tile).remembered)
        return;
    bool valid = false;
    // Outside work mode the marker is drawn as not valid. In it the tile must be next to the
    // player and hold a usable entity; the layer count is tested first, so usableEntityAt is not
    // asked about an empty tile.
    if (workMode && manager->has<Position2D>(playerEntityId))
        valid = isNextTo(manager->getComponent<Position2D>(playerEntityId).grid(), tile) &&
                map.layerCount(tile) > 0 && map.usableEntityAt(tile) != 0;
    marker.drawAtTile(*manager, renderer, camera.view, tile, valid);
}
