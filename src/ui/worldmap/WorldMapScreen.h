#pragma once
// The world map tab of the in-game menu: the world as a square grid of regions that can be scrolled,
// dragged and zoomed, a selected region described in a side panel, and the place where the world's
// history catches up with the calendar while the tab is shown.
//
// Region index = row x side + column, row 0 at the bottom. The map is drawn only where it shows: the
// rows and columns overlapping the viewport are visited, the player's marker on its own.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Button.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "data/manager/WorldMapNotice.h"
#include "ui/menu/MenuTabScreen.h"

#include <cstdint>

class HistorySimulationRunner;
struct Faction;
struct FactionStatistics;

// A settlement's wealth as the panel shows it: "999", "1000K", "1.0M".
std::string settlementWealthText(std::int64_t wealth);

class WorldMapScreen : public MenuTabScreen
{
  public:
    explicit WorldMapScreen(Manager& manager);
    // With a runner of the caller's (tests).
    WorldMapScreen(Manager& manager, std::unique_ptr<HistorySimulationRunner> runner);
    ~WorldMapScreen() override;

    void layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float scale) override;
    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;
    void reset() override;

    void handleZoom();
    void handleDrag();
    void drawMap(Kelvane::Renderer& renderer);
    void drawPlayerMarker(Kelvane::Renderer& renderer, int playerRegion, int region, const Kelvane::Rect& tile);
    void drawRegionPanel(Kelvane::Renderer& renderer);
    // Zoom at least 2, the player's region in the middle of the viewport.
    void centreOnPlayerRegion();

    // Where a region's tile stands in the viewport as the view is now (interface pixels); the grid is
    // clamped and centred as drawMap does.
    Kelvane::Rect regionTile(int region) const;
    // The region the player is on; -1 none.
    int playerRegion() const;
    // Whole days the history is behind the calendar; 0 when up to date.
    int historyDaysBehind() const;

    // Travel (WorldMapTravel.cpp). A plan goes to the selected region over land (a paid passage over
    // the sea, "ocean_travel" over both), shortened to what the carried food and water allow; start
    // sets off at once, retarget moves the selection to the end of a shortened route.
    void planRoute(bool start, bool retarget);
    // Trims a route in search order (destination first) to the supplies; strict: a passage or a sea
    // route, dropped whole rather than cut short when it crosses the sea. `supplyShortfall` tells why
    // it was cut, or none.
    void limitRouteBySupplies(std::vector<int>& found, bool strict);
    enum class SupplyShortfall { None, Starving, Parched, Food, Water };
    SupplyShortfall supplyShortfall = SupplyShortfall::None;
    // A toast naming the need that cut the journey to `reached` of the `wanted` regions, or that
    // refused it; nothing when the supplies sufficed.
    void tellSupplyShortfall(int reached, int wanted) const;
    // Every 25 ms of real time is 108 minutes of the calendar and 0.15 of a region.
    void advanceTravel(float elapsedMs);
    // The journey ends at the region ahead (a right click, starvation); standing on a region, at once.
    void stopTravelAhead();
    // Whether hunger and thirst limit the player's travel.
    bool needsLimitTravel() const;
    void onTravelButton();
    void drawTravelButtonLabel(Kelvane::Renderer& renderer);

    // Arrivals (WorldMapArrival.cpp): run for each region the travel step reaches.
    void discoverNearbyLocations();
    void refillWaterAtRegion(int region);
    void forageFoodAtRegion(int region);
    // Takes notices from the manager's queue, one region at a time; a notice lives two seconds.
    void updateNotices(float elapsedMs);
    void drawNotices(Kelvane::Renderer& renderer);

    // Buttons and gauges (WorldMapButtons.cpp).
    void createButtons();
    // Button 3 as the selected region (else the player's) allows: disabled on a foreign settlement, an
    // uncompleted special location or the sea; the own-settlement icon on the player's.
    void refreshRegionButton();
    void onZoomInButton();
    void onZoomOutButton();
    void onCentreButton();
    void onSettlementButton();
    void drawButtons(Kelvane::Renderer& renderer);
    void drawButtonTooltips(Kelvane::Renderer& renderer);
    void drawNeeds(Kelvane::Renderer& renderer);
    void drawRoute(Kelvane::Renderer& renderer);
    // Founding and abandoning (WorldMapSettlementWindow.cpp).
    void drawSettlementWindow(Kelvane::Renderer& renderer);
    // The food gauge's box as last drawn (interface pixels); empty when none was.
    Kelvane::Rect foodGaugeRect;
    Kelvane::Rect waterGaugeRect;

    int selectedRegion = -1;
    float zoom = 1.0f;
    bool dragging = false;
    bool fullWindowMap = false;
    std::unique_ptr<HistorySimulationRunner> historyRunner;
    glm::vec2 dragAnchor{0.0f};
    // A left press on the map waits to see what it is: moved away while held it drags the map, let go
    // near where it went down it is a click on the region under the pointer.
    bool leftPressOnMap = false;
    glm::vec2 leftPressAt{0.0f};
    bool mapClicked = false;
    Kelvane::Rect contentRect;
    Kelvane::Rect mapArea;
    Kelvane::Rect mapViewport;
    Kelvane::Rect sidePanel;
    glm::vec2 viewOffset{0.0f};
    bool settlementWindowOpen = false;
    Kelvane::Rect settlementWindowRect;
    Kelvane::InputBox settlementNameBox;
    // Keys 0 zoom in, 1 zoom out, 2 centre, 3 settlement window, 4 travel.
    std::map<int, Kelvane::Button> buttons;
    Kelvane::Rect travelButtonRect;
    std::vector<WorldMapNotice> notices;
    Kelvane::Scroll sidePanelScroll{Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), false};
    // The journey: the player's region first.
    std::vector<int> route;
    float routeProgress = 0.0f;
    float travelClock = 0.0f;
    bool travelling = false;
    // A click on the map asked for a plan, made once the map has let go of the world: 1 a preview, 2
    // setting off; 0 none.
    int pendingPlan = 0;
    // Regions whose tiles the last drawMap looked at, and the quads it queued for them.
    int visitedRegions = 0;
    // Off: every region is visited, as a full walk of the grid would.
    bool cullRegions = true;

  private:
    void drawDateLabel(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor);
    // The grid's offset inside the viewport when it is smaller than it: (cx, cy).
    glm::vec2 gridMargin() const;
    void clampView();
    void drawRegion(Kelvane::Renderer& renderer, int index, const Kelvane::Rect& tile, int playerAt, glm::vec2 pointer,
                    bool& hoverTaken);
    Kelvane::Rect drawStatisticBox(Kelvane::Renderer& renderer, const std::string& label, int index,
                                   const Kelvane::Rect& clip);
    Kelvane::Rect drawSettlementBuildings(Kelvane::Renderer& renderer, const Faction& settlement,
                                          const Kelvane::Rect& box, const Kelvane::Rect& clip);
    float drawResourceGrid(Kelvane::Renderer& renderer, const Kelvane::Rect& clip, float top);
    int drawStatusIcons(Kelvane::Renderer& renderer);
    // Runs the exploring animations of the selected region's resources; a finished one is discovered.
    void advanceDiscoveries(float elapsedMs);

    // The viewport cut to the world's own square: what overhangs the edge regions' tiles stops at the
    // world's edge, not in the margin of a world smaller than the view.
    Kelvane::Rect regionClip;
    // Exploring progress (0 to 1) of the selected region's resources by their place in its list; not
    // saved, as an animation lasts a second.
    std::map<int, float> discoveryProgress;
    // The gap of the catch-up under way, for the bar under the date; 0 when none runs.
    int catchUpGap = 0;
};
