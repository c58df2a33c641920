/*
 * Draws the message log panel in a corner of the window and handles its tabs and scrolling. The
 * constructor fixes the rectangles once. drawUI() paints the panel and the log of the active tab
 * and takes the scroll range from the height that log reports; input() moves the scroll, picks the
 * tab and claims the pointer for the interface. Both passes share activeTab, hoveredTab and the
 * scroll, so a tab chosen in input() shows with the next draw, and both stop while the player has
 * the world map open.
 */
#include "ui/hud/DrawMessageLog.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Player.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"

namespace {

constexpr int kLogBackgroundImage = 77;
constexpr int kTabNormalImage = 78;
constexpr int kTabHoverImage = 79;
constexpr int kTabChosenImage = 80;
constexpr int kLogRailImage = 81;
constexpr int kLogHandleImage = 82;
constexpr int kLogHandleHoverImage = 83;
constexpr int kLogFont = 8;
constexpr int kLogTextColour = 6;
constexpr int kFirstTabTitle = 194;
constexpr int kSecondTabTitle = 180;
constexpr int kLogClickSound = 33;
constexpr std::uint32_t kLeftButton = 1;

// Rounds up to a whole number, so the pictures are scaled by whole steps: interface scale 1 gives
// 1, 2 gives 2, 3 gives 2 and 4 gives 3.
float logUnit()
{
    return std::ceil(GlobalSettings::instance().getUiScale() / 1.5f);
}

// Without a player the log does not count as hidden.
bool logHidden(const Manager& manager)
{
    const int player = playerEntityId;
    return player != 0 && manager.has<Player>(player) &&
           manager.getComponent<Player>(player).state == PlayerState::WorldMapView;
}

// The tile under the pointer is cleared only by the first claim, so the flag has to be tested
// before it is set.
void markPointerOverInterface()
{
    RegionMap& map = RegionMap::instance();
    if (!map.mouseOverInterface)
        map.mouseTile = Kelvane::noPosition;
    map.mouseOverInterface = true;
}

// Centres on the height of the current font, so the caller must choose the font first.
void drawTabTitle(Kelvane::Renderer& renderer, const Kelvane::Rect& tab, int message)
{
    Kelvane::TextLabel title = MessageDatabase::instance().getMessage(message);
    const auto lineHeight = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(title, {std::floor(tab.x() + tab.width / 2.0f), std::floor(tab.y() + tab.height / 2.0f - lineHeight / 2.0f)},
                      5.4f);
}

} // namespace

DrawMessageLog::DrawMessageLog(Manager& manager) : System(manager)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const float a = logUnit();
    const auto windowWidth = static_cast<float>(settings.resolution.x);
    const float b = std::floor(249.0f * a);
    const float c = std::floor(10.0f * a);
    // The left edge of the centred action bar, which the panel must not reach.
    const float d = std::floor((windowWidth - 400.0f * a) / 2.0f);
    // At 1280 wide and unit 2 the full panel is 498 from x 20, and the bar starts at 240: 518
    // passes it, so the width becomes 498 - (518 - 230) = 210 and the panel ends at 230, 5 units
    // short of the bar. At 1920 the bar starts at 560 and the full width stays.
    float width = b;
    if (c + b > d)
        width = b - std::floor(c + b - (d - 5.0f * a));
    // A window too narrow for any panel keeps an empty one rather than a negative width.
    width = std::max(width, 0.0f);
    panel = Kelvane::Rect(c, 0.0f, width, std::floor(102.0f * a));
    firstTab = Kelvane::Rect(std::floor(panel.x() + 2.0f * a), panel.height, std::floor(54.0f * a), std::floor(14.0f * a));
    secondTab = Kelvane::Rect(std::floor(panel.x() + 57.0f * a), panel.height, firstTab.width, firstTab.height);

    const AssetRegistry& assets = AssetRegistry::instance();
    scroll.setStyle(assets.getUiImage(kLogRailImage), assets.getUiImage(kLogHandleImage),
                    assets.getUiImage(kLogHandleHoverImage), a, std::floor(2.0f * a), std::floor(3.0f * a));
    const Kelvane::Rect track(std::floor(panel.x() + 2.0f * a), std::floor(panel.y() + 8.0f * a), std::floor(5.0f * a),
                              panel.height - std::floor(14.0f * a));
    scroll.bounds = track;
    scroll.position = {-1.0f, -1.0f};
    scroll.setPosition({track.x(), track.y()});
    scroll.wheelArea = panel;
}

// The active tab is tested first because a click leaves hoveredTab and activeTab equal until the
// next input().
int DrawMessageLog::tabImage(int tab) const
{
    if (tab == activeTab)
        return kTabChosenImage;
    return tab == hoveredTab ? kTabHoverImage : kTabNormalImage;
}

const MessageLog& DrawMessageLog::shownLog() const
{
    return activeTab == 1 ? MessageLog::secondaryInstance() : MessageLog::instance();
}

void DrawMessageLog::drawUI(Kelvane::Renderer& renderer)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    if (settings.gameEnded || logHidden(*manager))
        return;
    const float u = settings.getUiScale();
    const float a = logUnit();
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTexture(panel, assets.getUiImage(kLogBackgroundImage), 5.0f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), a);
    renderer.drawTexture(firstTab, assets.getUiImage(tabImage(0)), 5.1f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), a);
    renderer.drawTexture(secondTab, assets.getUiImage(tabImage(1)), 5.1f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), a);
    for (const Kelvane::Rect* area : {&panel, &firstTab, &secondTab})
        coverInterfaceArea(*manager, *area);

    // The log's font must be set before anything is measured or written here, and the old one is
    // put back at the end for whatever draws next.
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kLogFont);
    drawTabTitle(renderer, firstTab, kFirstTabTitle);
    drawTabTitle(renderer, secondTab, kSecondTabTitle);

    const Kelvane::Rect textArea(std::floor(panel.x() + 6.0f * u), std::floor(panel.y() + 4.0f * u),
                                 std::max(0.0f, std::floor(panel.width - 10.0f * u)),
                                 std::floor(panel.height - 9.0f * u));
    const int offset = static_cast<int>(std::floor(scroll.offset));
    const float height = shownLog().draw(renderer, {textArea.x(), textArea.y()}, textArea, offset, 5.4f,
                                         assets.getColor(kLogTextColour));
    // The log's overflow plus a margin of 8 units, never below zero: a 300 high log in a 177 high
    // area at scale 3 gives 300 - 177 + 24 = 147, a 150 high one gives 0.
    const float range = std::max(0.0f, std::floor(height - textArea.height + 8.0f * u));
    // Every new line changes the range and so brings the view back to the newest line.
    if (range != scroll.range) {
        scroll.range = range;
        scroll.offset = 0.0f;
        scroll.updateHandle();
    }
    scroll.draw(renderer, 20.3f, a, Kelvane::WHITE, Kelvane::Rect());
    renderer.setCurrentFont(previousFont);
}

// The range still belongs to the log shown before; drawUI() corrects it once the new log has
// reported its height.
void DrawMessageLog::chooseTab(int tab)
{
    activeTab = tab;
    scroll.offset = 0.0f;
    if (scroll.range > 0.0f)
        scroll.updateHandle();
}

void DrawMessageLog::input()
{
    if (logHidden(*manager) || manager->inputManager == nullptr)
        return;
    Kelvane::InputManager& keys = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(keys);
    scroll.handleInput(keys, pointer, [] {
        AssetRegistry::instance().playSoundAtVolume(
            kLogClickSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
    });
    // Forgotten and found again in each pass, so a tab the pointer has left does not stay lit.
    hoveredTab = -1;
    const Kelvane::Rect* tabs[2] = {&firstTab, &secondTab};
    for (int tab = 0; tab < 2; ++tab) {
        if (!tabs[tab]->contains(pointer) || activeTab == tab)
            continue;
        hoveredTab = tab;
        if (keys.isKeyPressed(kLeftButton))
            chooseTab(tab);
        markPointerOverInterface();
        break;
    }
    if (panel.contains(pointer))
        markPointerOverInterface();
}
