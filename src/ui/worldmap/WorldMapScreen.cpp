/*
 * Keeps a scrolling, zooming view of the world grid and steers what happens on it: panning, map
 * clicks, journeys and the catching up of the world's history. The rest hangs on layout(), which
 * fixes the viewport that centring, focusing and dragging measure against. input() turns wheel,
 * keys and presses into changes of zoom, viewOffset and the pending click. update() advances the
 * journey first and then aims the history runner at the calendar. drawUI() paints the tab and
 * carries out a requested route plan between drawing the map and drawing the route.
 */
#include "ui/worldmap/WorldMapScreen.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_mouse.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Consumer.h"
#include "components/Health.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "history/HistorySimulationRunner.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuDrawing.h"
#include "ui/menu/MenuSound.h"

namespace {

constexpr float kMapHistoryInterval = 250.0f;
constexpr int kNameBoxImage = 102;
constexpr int kSettlementNameLength = 18;
constexpr float kMapTileBase = 16.0f;
constexpr int kMapScrollKeyUp = 1;
constexpr int kMapScrollKeyDown = 2;
constexpr int kMapScrollKeyLeft = 3;
constexpr int kMapScrollKeyRight = 4;
// Interface pixels a left press may stray and still count as a click; a distance of exactly 4 is
// not yet a drag.
constexpr float kDragSlop = 4.0f;
// Pixels for each call of input(), not scaled by elapsed time, so the scroll speed follows the
// frame rate.
constexpr float kMapKeyScroll = 5.0f;
// Tile side at zoom 2 (2 x kMapTileBase = 32). The focus code in input() sets that zoom itself, so
// the two must change together.
constexpr float kFocusTile = 32.0f;
constexpr int kMapClickSound = 33;
constexpr float kOverMapFrame = 20.3f;
constexpr int kCatchUpBarImage = 1;
const Kelvane::Color kCatchUpBarColour(83, 79, 93, 255);
const Kelvane::Color kCatchUpTrackColour(83, 79, 93, 80);

// Whole days from one date to a later one; negative when the first is later.
int mapDaysBetween(int fromYear, int fromDay, int toYear, int toDay, int daysPerYear)
{
    // With 360 days to a year, from year 3 day 350 to year 4 day 10 is 1 x 360 + 10 - 350 = 20
    // days.
    return (toYear - fromYear) * daysPerYear + toDay - fromDay;
}

} // namespace

WorldMapScreen::WorldMapScreen(Manager& manager)
    : WorldMapScreen(manager, std::make_unique<HistorySimulationRunner>(kMapHistoryInterval))
{
}

// Takes ownership of the runner, which must not be null: the body and update() both dereference it
// unchecked.
WorldMapScreen::WorldMapScreen(Manager& manager, std::unique_ptr<HistorySimulationRunner> runner)
    : MenuTabScreen(manager), historyRunner(std::move(runner))
{
    // A long stay inside regions, or an older world, leaves the history many days behind: it catches up
    // a day a frame rather than in one frozen frame.
    historyRunner->maxDaysPerRun = 1;
}

// Defined here because the header only forward-declares HistorySimulationRunner, and unique_ptr
// needs the complete type to destroy it.
WorldMapScreen::~WorldMapScreen() = default;

int WorldMapScreen::playerRegion() const
{
    // Entity id 0 stands for no player. Callers must test for -1 before using the result as an
    // index.
    if (playerEntityId == 0 || !manager->has<Position2D>(playerEntityId))
        return -1;
    return manager->getComponent<Position2D>(playerEntityId).region;
}

int WorldMapScreen::historyDaysBehind() const
{
    const WorldClock& clock = WorldClock::instance();
    // A history that is level with or ahead of the calendar gives 0, so callers can take a
    // positive result as days still owed.
    return std::max(0, mapDaysBetween(clock.lastSimulatedYear, clock.lastSimulatedDay, clock.year, clock.day,
                                      clock.daysPerYear));
}

void WorldMapScreen::layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float s)
{
    // The same content rectangle leaves everything as it is. Without this early return, repeated
    // calls would recentre the view and undo the player's scrolling.
    if (content.x() == contentRect.x() && content.y() == contentRect.y() && content.width == contentRect.width &&
        content.height == contentRect.height)
        return;
    contentRect = content;
    const float x0 = content.x(), y0 = content.y(), w = content.width, h = content.height;
    // With a content width of 1200 the map frame starts at 300 and is 1200 - 320 = 880 wide, which
    // leaves a margin of 20 on the right.
    mapArea = Kelvane::Rect(std::floor(x0 + 0.25f * w), std::floor(y0 + 0.03f * h), std::floor(w - w / 3.75f),
                            std::floor(0.92f * h));
    // The part inside the frame's border: 4 scaled pixels off the left and right, 6 at the low y
    // edge and 12 at the high one. The F10 branch of input() repeats this formula and has to stay
    // in step with it.
    mapViewport = Kelvane::Rect(std::floor(mapArea.x() + 4.0f * s), std::floor(mapArea.y() + 6.0f * s),
                                mapArea.width - 8.0f * s, mapArea.height - 18.0f * s);
    sidePanel = Kelvane::Rect(std::floor(x0 + 0.02f * w), mapArea.y(), std::floor(w / 3.95f) - 0.02f * w,
                              mapArea.height);
    placeScrollBar(sidePanelScroll, sidePanel);
    createButtons();
    // Has to come after mapViewport is set, since centring counts how many tiles fit in it.
    centreOnPlayerRegion();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    const float ww = std::floor(160.0f * s), wh = std::floor(90.0f * s);
    settlementWindowRect =
        Kelvane::Rect(std::round(window.x / 2.0f - ww / 2.0f), std::round(window.y / 2.0f - wh / 2.0f), ww, wh);
    const float b = std::floor(static_cast<float>(renderer.getFontHeight()) + 4.0f * s);
    // The assignment below replaces the whole widget, so text already typed is held here and put
    // back at the end; otherwise resizing the window would wipe a half-written name.
    const std::string typed = settlementNameBox.text;
    settlementNameBox = Kelvane::InputBox(
        Kelvane::Rect(std::floor(settlementWindowRect.x() + 40.0f * s),
                      std::floor(settlementWindowRect.y() + settlementWindowRect.height - b - 30.0f * s),
                      std::floor(settlementWindowRect.width / 2.0f), b),
        AssetRegistry::instance().getUiImage(kNameBoxImage), Kelvane::Color(200, 200, 200, 255));
    settlementNameBox.singleLine = true;
    settlementNameBox.maxLength = kSettlementNameLength;
    settlementNameBox.text = typed;
}

void WorldMapScreen::centreOnPlayerRegion()
{
    // A closer zoom is kept, and the minimum applies even when there is no player to centre on; in
    // that case the offset stays untouched.
    zoom = std::max(zoom, 2.0f);
    const int side = RegionMap::instance().worldRegions.size;
    const int region = playerRegion();
    // A world without regions has side 0, which would make the remainder and division below divide
    // by zero.
    if (side <= 0 || region < 0)
        return;
    const float c = std::floor(zoom * kMapTileBase);
    const float column = static_cast<float>(region % side);
    const float row = static_cast<float>(region / side);
    // Half the visible tiles are rounded down so that the view starts on a tile edge. Region 2345
    // in a world of side 100 is column 45, row 23; at zoom 2 a tile is 32, so a viewport of 640 x
    // 480 gives x = (45 - 10) x 32 = 1120 and y = (23 - 7) x 32 = 512.
    viewOffset = {(column - std::floor(mapViewport.width / c / 2.0f)) * c,
                  (row - std::floor(mapViewport.height / c / 2.0f)) * c};
}

void WorldMapScreen::reset()
{
    selectedRegion = -1;
    sidePanelScroll.offset = 0.0f;
    sidePanelScroll.updateHandle();
    viewOffset = {0.0f, 0.0f};
    dragAnchor = {0.0f, 0.0f};
    // Not the final value: centreOnPlayerRegion() below raises it to 2.
    zoom = 1.0f;
    dragging = false;
    leftPressOnMap = false;
    mapClicked = false;
    // Follows the clearing of selectedRegion, as the button's state depends on the selection.
    refreshRegionButton();
    centreOnPlayerRegion();
    // The keyboard is given back only if the name box held it, so another widget's capture
    // survives. The test needs the focus flag, which is therefore cleared afterwards.
    if (settlementNameBox.focused && manager->inputManager)
        manager->inputManager->keyboardCaptured = false;
    settlementNameBox.focused = false;
}

int WorldMapScreen::update(float elapsedMs)
{
    // Travel moves the calendar, so it runs before the clock is read for the history below; the
    // days just travelled are then counted in the same frame.
    advanceTravel(elapsedMs);
    updateNotices(elapsedMs);
    if (selectedRegion >= 0)
        advanceDiscoveries(elapsedMs);
    if (route.size() >= 2 && playerEntityId != 0 && manager->has<Consumer>(playerEntityId) && needsLimitTravel()) {
        const Consumer& needs = manager->getComponent<Consumer>(playerEntityId);
        // Either need is enough to halt the journey, but it must have both a stage of 8 or more
        // and a store of 51 or less: hunger stage 8 with 60 food travels on.
        if ((needs.hungerStage >= 8 && needs.food <= 51.0f) || (needs.thirstStage >= 8 && needs.water <= 51.0f))
            stopTravelAhead();
    }
    // The history runs with the journey: each travelled day is one waited run, and a long frame
    // catches up a day a frame.
    if (playerEntityId == 0 || !manager->has<Health>(playerEntityId))
        return 0;
    WorldClock& clock = WorldClock::instance();
    HistorySimulationRunner& runner = *historyRunner;
    // Set afresh on each update because the calendar moves on while the player travels.
    runner.targetYear = clock.year;
    runner.targetDay = clock.day;
    const int behind = historyDaysBehind();
    if (behind > 0) {
        runner.stopped = false;
        // Keeps the largest gap of this catch-up as the full length of the bar. Going from 40 days
        // behind to 39 and 38 leaves it at 40, while a journey that pushes the backlog to 45
        // lengthens it.
        catchUpGap = std::max(catchUpGap, behind);
    } else {
        catchUpGap = 0;
    }
    runner.update(elapsedMs, clock, true);
    return 0;
}

void WorldMapScreen::drawUI(Kelvane::Renderer& renderer)
{
    Kelvane::InputManager* input = manager->inputManager;
    // Stands in when the manager has no input, since the dial takes a reference and cannot be
    // given null.
    static const Kelvane::InputManager noInput;
    // The dial and the date hang over the top of the map's frame: they are drawn above it.
    const Kelvane::Rect dial = drawDayPhaseDial(renderer, contentRect, input ? *input : noInput, kOverMapFrame);
    drawDateLabel(renderer, dial);
    drawMap(renderer);
    if (pendingPlan != 0) {
        const bool start = pendingPlan == 2;
        // Cleared before planning, so one click yields one plan. Planning here, ahead of
        // drawRoute(), lets the new route appear in the same frame.
        pendingPlan = 0;
        refreshRegionButton();
        planRoute(start, false);
    }
    drawRoute(renderer);
    drawRegionPanel(renderer);
    drawButtons(renderer);
    drawButtonTooltips(renderer);
    drawTravelButtonLabel(renderer);
    drawNotices(renderer);
    drawNeeds(renderer);
    drawSettlementWindow(renderer);
}

void WorldMapScreen::drawDateLabel(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor)
{
    const float s = GlobalSettings::instance().getUiScale();
    const WorldClock& clock = WorldClock::instance();
    const int behind = historyDaysBehind();
    // While the history catches up, the date it has reached stands over a bar filling towards the calendar.
    const bool catchingUp = behind > 0 && catchUpGap > 1;
    const int year = catchingUp ? clock.lastSimulatedYear : clock.year;
    const int day = catchingUp ? clock.lastSimulatedDay : clock.day;
    const Kelvane::Rect date = drawMenuDate(renderer, anchor, year, day, kOverMapFrame);
    if (catchingUp) {
        // With a gap of 40 and 10 days left, 1 - 10 / 40 fills 0.75 of the bar. The divisor is at
        // least 2 here, because catchingUp requires it.
        const float done = 1.0f - static_cast<float>(behind) / static_cast<float>(catchUpGap);
        const Kelvane::Rect track(date.x(), std::floor(date.y() - 2.0f * s), date.width, std::floor(s));
        const Kelvane::Texture& bar = AssetRegistry::instance().getUiImage(kCatchUpBarImage);
        renderer.drawTexture(track, bar, 20.2f + kOverMapFrame, kCatchUpTrackColour);
        renderer.drawTexture(Kelvane::Rect(track.x(), track.y(), std::floor(date.width * done), track.height), bar,
                             20.25f + kOverMapFrame, kCatchUpBarColour);
    }
}

void WorldMapScreen::input()
{
    Kelvane::InputManager* input = manager->inputManager;
    // Also covers handleZoom() and handleDrag(), which dereference the input manager without a
    // test of their own.
    if (input == nullptr)
        return;
    handleZoom();
    handleDrag();
    KeyBindings& keys = KeyBindings::instance();
    // Opposite keys do not cancel: up wins over down, and right over left. The two axes are tested
    // apart, so diagonal scrolling works.
    if (keys.isHeld(kMapScrollKeyUp, *input))
        viewOffset.y += kMapKeyScroll;
    else if (keys.isHeld(kMapScrollKeyDown, *input))
        viewOffset.y -= kMapKeyScroll;
    if (keys.isHeld(kMapScrollKeyRight, *input))
        viewOffset.x += kMapKeyScroll;
    else if (keys.isHeld(kMapScrollKeyLeft, *input))
        viewOffset.x -= kMapKeyScroll;
    // Needs a region ahead, hence at least two entries in the route. The press is consumed here,
    // after handleDrag() has already looked at the button for panning.
    if (route.size() >= 2 && !input->keyboardCaptured && input->isKeyPressed(SDL_BUTTON_RIGHT)) {
        stopTravelAhead();
        input->consumeKey(SDL_BUTTON_RIGHT);
    }

    // A link asked for a tile: it waits for the first layout, which gives the viewport its size.
    if (mapViewport.width >= 1.0f && mapViewport.height >= 1.0f && playerEntityId != 0 &&
        manager->has<Player>(playerEntityId)) {
        Player& player = manager->getComponent<Player>(playerEntityId);
        if (player.minimapViewX != Player::kNoWorldMapFocus || player.minimapViewY != Player::kNoWorldMapFocus) {
            const int fx = player.minimapViewX, fy = player.minimapViewY;
            zoom = 2.0f;
            // For column 50 in a viewport 640 wide, 10 tiles fit in the left half, so the offset
            // is (50 - 10) x 32 = 1280.
            viewOffset = {(static_cast<float>(fx) - std::floor(mapViewport.width / kFocusTile * 0.5f)) * kFocusTile,
                          (static_cast<float>(fy) - std::floor(mapViewport.height / kFocusTile * 0.5f)) * kFocusTile};
            const int side = RegionMap::instance().worldRegions.size;
            // Each axis is checked by itself: in a world of side 100, column 100 of row 3 would
            // otherwise become index 400, the first region of row 4. Column 12 of row 3 gives 312,
            // and a tile outside the world selects nothing.
            selectedRegion = fx >= 0 && fy >= 0 && fx < side && fy < side ? fy * side + fx : -1;
            // Both coordinates go back to the marker so that the request is served once and the
            // player can then scroll away.
            player.minimapViewX = Player::kNoWorldMapFocus;
            player.minimapViewY = Player::kNoWorldMapFocus;
        }
    }

    const glm::vec2 pointer = interfacePointer(*input);
    for (auto& [key, button] : buttons) {
        button.hovered = button.bounds.contains(pointer);
        // While the settlement window is open only button 3 still answers, the one that belongs to
        // it.
        if (button.hovered && !button.disabled && (!settlementWindowOpen || key == 3) &&
            input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            // Consumed before the action runs, so neither a later button nor the map press test
            // below sees the same click.
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            button.onClick();
        }
    }
    // After the buttons, which take their own presses.
    if (!settlementWindowOpen && !leftPressOnMap && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON) &&
        mapViewport.contains(pointer)) {
        // Judged from the next call onwards. If handleDrag() ran after this, it would take the
        // fresh press for a second one and end it at once as a click.
        leftPressOnMap = true;
        leftPressAt = pointer;
    }
    if (settlementWindowOpen) {
        settlementNameBox.setInputManager(input);
        settlementNameBox.handleInputNoCallback(pointer);
    }

    const GlobalSettings& settings = GlobalSettings::instance();
    if (settings.debugEnabled && input->isKeyPressed(SDLK_F10)) {
        input->consumeKey(SDLK_F10);
        fullWindowMap = !fullWindowMap;
        const float s = settings.getUiScale();
        if (fullWindowMap) {
            const glm::vec2 window = settings.resolutionSize();
            mapViewport = Kelvane::Rect(0.0f, 0.0f, window.x, window.y);
        } else {
            // Back to the insets that layout() uses; mapArea was left alone while the map filled
            // the window, so it can still be measured from.
            mapViewport = Kelvane::Rect(std::floor(mapArea.x() + 4.0f * s), std::floor(mapArea.y() + 6.0f * s),
                                        mapArea.width - 8.0f * s, mapArea.height - 18.0f * s);
        }
    }
    sidePanelScroll.handleInput(*input, interfacePointer(*input), [] { playMenuSound(kMapClickSound); });
}

void WorldMapScreen::handleZoom()
{
    Kelvane::InputManager& input = *manager->inputManager;
    const glm::vec2 m = interfacePointer(input);
    if (!mapArea.contains(m))
        return;
    const float h = mapArea.width * 0.5f;
    const float t = zoom * kMapTileBase;
    // The tile in the middle of the view, kept in place through the zoom. With a map width of 880,
    // h is 440; at zoom 2 and offset 1120, (440 + 1120) / 32 gives column 48.
    const float cx = std::floor((h + viewOffset.x) / t);
    const float cy = std::floor((h + viewOffset.y) / t);
    const bool control = input.isKeyDown(SDLK_LCTRL, true);
    const float before = zoom;
    if (input.isKeyPressed(Kelvane::WHEEL_DOWN) ||
        (!control && (input.isKeyPressed(SDLK_MINUS) || input.isKeyPressed(SDLK_KP_MINUS)))) {
        // Whole steps above 1 and fifths from 1 downwards: 3, 2, 1, 0.8, 0.6, 0.4. The test
        // includes 1 here but not in the zooming-in branch, so that 1 goes down to 0.8 and up to
        // 2.
        zoom = std::max(0.4f, zoom <= 1.0f ? zoom - 0.2f : zoom - 1.0f);
        input.consumeKey(Kelvane::WHEEL_DOWN);
    } else if (input.isKeyPressed(Kelvane::WHEEL_UP) ||
               (!control && (input.isKeyPressed(SDLK_PLUS) || input.isKeyPressed(SDLK_KP_PLUS)))) {
        zoom = std::min(13.0f, zoom < 1.0f ? zoom + 0.2f : zoom + 1.0f);
        input.consumeKey(Kelvane::WHEEL_UP);
    }
    // Steps of 0.2 drift in floating point: the ladder keeps tenths.
    zoom = std::round(zoom * 10.0f) / 10.0f;
    // At either end of the range the zoom does not change, and the offset must then stay too, or
    // the view would jump to a tile edge. Column 48 going to zoom 3 gets 48 x 48 - 440 = 1864.
    if (zoom != before) {
        const float t2 = zoom * kMapTileBase;
        viewOffset = {cx * t2 - h, cy * t2 - h};
    }
}

void WorldMapScreen::handleDrag()
{
    Kelvane::InputManager& input = *manager->inputManager;
    const glm::vec2 m = interfacePointer(input);
    const bool rightHeld = !input.keyboardCaptured && input.isKeyDown(SDL_BUTTON_RIGHT);
    // Let go, or pressed afresh between two frames: the press before has ended.
    if (leftPressOnMap &&
        (!input.isKeyDown(Kelvane::LEFT_MOUSE_BUTTON, true) || input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))) {
        leftPressOnMap = false;
        // Read before dragging is cleared further down: a press that turned into a pan leaves no
        // click behind.
        mapClicked = !dragging;
    }
    // A hand is never quite still: a press pans only once the pointer has left the spot it went down on.
    const bool leftDrag = leftPressOnMap && glm::length(m - leftPressAt) > kDragSlop;
    // Once a pan is under way the distance no longer matters, so bringing the pointer back to
    // where it started does not break it off.
    const bool held = rightHeld || (leftPressOnMap && (dragging || leftDrag));
    if (!dragging) {
        if ((rightHeld && mapViewport.contains(m)) || leftDrag) {
            dragging = true;
            // A left drag starts from the spot of the press, so the few pixels of slop are made up
            // in the first step and the map does not lag behind the hand.
            dragAnchor = rightHeld ? m : leftPressAt;
            Kelvane::getLogger("errors.log")->info("Started dragging map");
        }
    } else if (!held) {
        dragging = false;
        Kelvane::getLogger("errors.log")->info("Stopped dragging map");
    }
    if (dragging) {
        // The offset moves against the pointer, which makes the map follow it: 6 pixels to the
        // right take 6 off viewOffset.x. The anchor then moves along, so each call adds just the
        // newest movement.
        viewOffset += dragAnchor - m;
        dragAnchor = m;
    }
}
