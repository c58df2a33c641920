/*
 * Lays out the row of icons above the ability bar from left to right on every draw, and handles
 * the clicks on them in the same pass. The squares are cleared and filled again each time, so the
 * icons that apply at the moment close up without gaps. A click changes the state and menu tab in
 * the player's component, which other systems can act on. Update runs apart from this and moves
 * just the bounce of the tutorial icon, which drawing adds to that icon's height.
 */
#include "ui/hud/DrawActionIcons.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "components/Health.h"
#include "components/Player.h"
#include "components/Stamina.h"
#include "core/Tutorial.h"
#include "core/WorldClock.h"
#include "core/drawing/RevealAllTiles.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/DrawActionBar.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"
#include "ui/tooltips/HintTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kIconsSheet = 3;
constexpr int kIconsSundialSheet = 17;
constexpr int kIconsFrameImage = 4;
constexpr int kIconsHoverImage = 13;
constexpr int kIconsSundialSculptureImage = 46;
constexpr int kIconsBadgeImage = 93;
constexpr int kIconsKeyFont = 1;
constexpr float kIconsBounceRestSeconds = 10.0f;
constexpr float kIconsFirstBounce = 20.0f;
const Kelvane::Color kIconsBadgeCountColour(228, 206, 107, 255);

constexpr int kIconsTutorialState = 18;
constexpr int kIconsRestState = 13;
constexpr int kIconsRestUntilHealedState = 14;
constexpr int kIconsSleepState = 15;
constexpr int kIconsSleepTillMorningState = 29;
constexpr int kIconsSleepTillEveningState = 30;

// What a click on the icon asks for: the input state, the menu tab to open in it (-1 where the
// state has no tab) and the action whose key is written on the icon.
struct RowIcon
{
    int state;
    int tab;
    GameplayKey key;
    // What the play scripts click it by.
    const char* name;
};

// The menu's four tabs, the building menu and the tutorials, before the sundial.
constexpr RowIcon kIconsLeadingIcons[] = {
    {PlayerState::WorldMapView, 3, 12, "icon_crafting"},  {PlayerState::WorldMapView, 0, 11, "icon_map"},
    {PlayerState::WorldMapView, 1, 10, "icon_inventory"}, {PlayerState::WorldMapView, 2, 13, "icon_skills"},
    {PlayerState::BuildingMenu, -1, 14, "icon_building"}, {kIconsTutorialState, -1, 15, "icon_tutorials"},
};

// Gives the icon's cell in the sheet. The tab matters for the world map state alone; a state or
// tab not listed gets cell 37.
int iconCell(int state, int tab)
{
    switch (state) {
    case PlayerState::BuildingMenu:
        return 20;
    case kIconsRestState:
        return 18;
    case kIconsRestUntilHealedState:
        return 15;
    case kIconsSleepState:
        return 26;
    case kIconsTutorialState:
        return 19;
    case kIconsSleepTillMorningState:
        return 48;
    case kIconsSleepTillEveningState:
        return 49;
    case PlayerState::WorldMapView:
        switch (tab) {
        case 0:
            return 21;
        case 1:
            return 36;
        case 2:
            return 25;
        case 3:
            return 27;
        default:
            return 37;
        }
    default:
        return 37;
    }
}

// The sleep-until icon of the day phase: till early morning by night, till evening by day.
int sleepUntilState(int phase)
{
    if ((phase >= 0 && phase <= 2) || (phase >= 9 && phase <= 11))
        return kIconsSleepTillMorningState;
    if (phase >= 3 && phase <= 8)
        return kIconsSleepTillEveningState;
    // A phase outside 0 to 11 has no such icon, and drawUI takes the 0 as a sign to leave it out.
    return 0;
}

struct KeyPlaceholder
{
    const char* text;
    GameplayKey key;
};

// The ids must agree with those used for the icons: crafting is 12 here and in the leading icons,
// and 18 to 20 are passed directly in drawUI. Changing one place alone would make a hint name
// another key than its icon.
constexpr KeyPlaceholder kIconsKeyPlaceholders[] = {
    {"::shoot_key", 16}, {"::crafting_key", 12},    {"::backpack_key", 10},
    {"::map_key", 11},   {"::build_key", 14},       {"::skills_key", 13},
    {"::drink_key", 35}, {"::rest_key", 18},        {"::rest_until_healed_key", 19},
    {"::sleep_key", 20}, {"::move_up_down_key", 7}, {"::tutorial_key", 15},
    {"::clean_key", 40}, {"::drag_key", 38},        {"::open_close_key", 39},
};

// The hovered tile is cleared before the flag goes up, and only by the first claimant; the order
// matters because the flag is what tells whether somebody was first.
void claimPointer(const Manager& manager, const Kelvane::Rect& area)
{
    RegionMap& map = RegionMap::instance();
    if (!map.mouseOverInterface)
        map.mouseTile = Kelvane::noPosition;
    map.mouseOverInterface = true;
    coverInterfaceArea(manager, area);
}

// Returns null when there is no player id, when the entity is gone or when it has no Player
// component. The callers ask again each time instead of keeping the pointer.
Player* iconsOwner(Manager& manager)
{
    const int player = playerEntityId;
    if (player == 0 || !manager.entities.contains(player) || !manager.has<Player>(player))
        return nullptr;
    return &manager.getComponent<Player>(player);
}

bool iconsHidden(int state)
{
    return state == PlayerState::WorldMapView || state == PlayerState::DeathMessage;
}

} // namespace

std::string boundKeyName(GameplayKey id)
{
    // An id the bindings do not know throws out_of_range, which becomes an empty name here, so
    // drawing goes on and the icon simply has no key label.
    try {
        return KeyBindings::instance().keyName(id);
    } catch (const std::out_of_range&) {
        return {};
    }
}

std::string fillKeyPlaceholder(std::string text)
{
    // Only one placeholder a text: the table's order decides which one a text naming several gets.
    for (const KeyPlaceholder& placeholder : kIconsKeyPlaceholders) {
        const std::string_view name(placeholder.text);
        if (const std::size_t at = text.find(name); at != std::string::npos) {
            // With the map bound to M, "Open with ::map_key" becomes "Open with M". An action
            // without a key leaves nothing in the placeholder's place.
            text.replace(at, name.size(), boundKeyName(placeholder.key));
            return text;
        }
    }
    return text;
}

// Compares with the state before the change, so a caller must ask for the sound before it writes
// the new state. Switching from one screen to another, or closing one, is silent here. Among the
// menu's tabs, 0 plays sound 14 and 3 plays 16; the building menu and the resting states leave the
// sound at 0 and play nothing.
void playMenuOpenSound(int currentState, int tab, int state)
{
    if (currentState != PlayerState::Normal)
        return;
    int sound = 0;
    if (state == kIconsTutorialState)
        sound = 12;
    else if (state == PlayerState::WorldMapView) {
        constexpr int kTabSounds[] = {14, 10, 12, 16};
        if (tab >= 0 && tab < 4)
            sound = kTabSounds[tab];
    }
    if (sound != 0)
        interfaceSoundPlayer()(sound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128));
}

DrawActionIcons::DrawActionIcons(Manager& manager) : System(manager)
{
    // The ability bar's own layout, which the row stands on.
    const float s = std::ceil(GlobalSettings::instance().getUiScale() / 1.5f);
    const float windowWidth = GlobalSettings::instance().resolutionSize().x;
    const float width = 400.0f * s;
    // At scale 2 the width is 800, so a 1920 window starts the bar at 560. The figures must match
    // those of DrawActionBar, or the row would no longer stand on the bar.
    const float x = windowWidth < 1800.0f ? windowWidth - width : (windowWidth - width) / 2.0f;
    bar = Kelvane::Rect(x, 0.0f, width, 47.0f * s);
}

int DrawActionIcons::update(float elapsedMs)
{
    const Player* player = iconsOwner(*manager);
    if (player == nullptr || iconsHidden(player->state))
        return 0;
    if (!Tutorial::instance().activeSubjects().empty()) {
        // The timer counts in seconds while the elapsed time comes in milliseconds. It runs only
        // while subjects wait, but a bounce already begun is finished below even if the last
        // subject goes.
        bounceTimer -= elapsedMs / 1000.0f;
        if (bounceTimer <= 0.0f) {
            bounceTimer = kIconsBounceRestSeconds;
            bounceDirection = 1.0f;
            bounceHeight = kIconsFirstBounce;
            bounceOffset = 0.0f;
        }
    }
    if (bounceDirection == 0.0f)
        return 1;
    // The lower the bounce, the slower the icon. At height 20 the divisor is 5, so 16 ms move it
    // by 3.2; at height 5 it is 20 and the same time moves it by 0.8. Heights stay at 20 or below,
    // which keeps the divisor at 5 or more.
    bounceOffset += bounceDirection * elapsedMs / (25.0f - bounceHeight);
    // The height drops by 5 at the peak, before the fall, so the peaks are 20, 15, 10 and 5 and
    // each fall already runs at the next bounce's speed.
    if (bounceDirection == 1.0f && bounceOffset >= bounceHeight) {
        bounceOffset = bounceHeight;
        bounceDirection = -1.0f;
        bounceHeight -= 5.0f;
    } else if (bounceOffset <= 0.0f) {
        bounceOffset = 0.0f;
        bounceDirection = 1.0f;
    }
    // After the peak at 5 the height is 0, and the landing that follows ends the run. It must be
    // tested after the landing has set the offset to exactly 0. The whole run takes roughly 1.25
    // seconds, well within the ten of the timer, which is wound up again here so that the rest is
    // counted from the landing.
    if (bounceHeight <= 0.0f && bounceOffset == 0.0f) {
        bounceDirection = 0.0f;
        bounceTimer = kIconsBounceRestSeconds;
    }
    return 1;
}

void DrawActionIcons::drawUI(Kelvane::Renderer& renderer)
{
    // Cleared before the early return, so a hidden row leaves no squares behind from the last
    // frame, and neither does an icon that no longer applies.
    for (Kelvane::Rect& square : iconSquares)
        square = Kelvane::Rect();
    sundialPanel = Kelvane::Rect();
    Player* player = iconsOwner(*manager);
    if (player == nullptr || GlobalSettings::instance().gameEnded || iconsHidden(player->state) ||
        buildingInOwnSettlement(*manager))
        return;
    const int playerId = playerEntityId;
    const float u = GlobalSettings::instance().getUiScale();
    // Icons and sundial are sized by this rounded scale, the gaps between them by the plain
    // interface scale. With an interface scale of 2 an icon is 40 wide and the gap is 4.
    const float s = std::ceil(u / 1.5f);
    const float n = std::floor(20.0f * s);
    const float barTop = bar.y() + bar.height;
    const float rowY = std::floor(barTop + 3.0f * u);
    // Without an input manager the pointer is put at (-1, -1), below the row, so no icon counts as
    // hovered.
    const glm::vec2 pointer =
        manager->inputManager != nullptr ? interfacePointer(*manager->inputManager) : glm::vec2(-1.0f, -1.0f);
    Kelvane::TextLabel keyLabel("", Kelvane::WHITE, 2);

    float x = std::floor(bar.x() + 16.0f * u);
    int place = 0;
    // Each call takes the next free square and moves x on by the icon and its gap, so the order of
    // the calls is the order on screen. Six leading icons and at most four after the sundial fill
    // the ten squares exactly; one more icon would need a larger array.
    auto drawNext = [&](int state, int tab, const std::string& key, float y, const char* name) {
        keyLabel.text = cardText(key);
        const Kelvane::Rect square(x, y, n, n);
        iconSquares[place++] = square;
        publishHudArea(name, square);
        drawActionIcon(renderer, square, pointer, state, tab, keyLabel);
        x = std::floor(x + n + 2.0f * u);
    };
    for (const RowIcon& icon : kIconsLeadingIcons)
        drawNext(icon.state, icon.tab, boundKeyName(icon.key),
                 icon.state == kIconsTutorialState ? rowY + bounceOffset : rowY, icon.name);

    // Place 5 belongs to the tutorials because they come last in kIconsLeadingIcons. Reordering
    // that table would move the badge to another icon and shift the sundial.
    const Kelvane::Rect& tutorialIcon = iconSquares[5];
    const std::size_t waiting = Tutorial::instance().activeSubjects().size();
    if (waiting > 0) {
        const float side = std::floor(7.0f * u);
        // Placed from the icon's square as drawn, bounce included, so the badge moves up and down
        // with the icon.
        const Kelvane::Rect badge(tutorialIcon.x() + std::floor((n - 7.0f) / 2.0f), tutorialIcon.y() + n,
                                  side, side);
        renderer.drawTexture(badge, AssetRegistry::instance().getUiImage(kIconsBadgeImage), 5.1f,
                             Kelvane::WHITE);
        Kelvane::TextLabel count(std::to_string(waiting), kIconsBadgeCountColour, 0);
        const float w = renderer.measureText(count).x;
        renderer.drawText(
            count, {std::round(badge.x() + side / 2.0f - std::floor(w / 2.0f)), std::round(badge.y() + 1.0f)},
            10.0f, 0.0f, -100.0f, {-1.0f, -1.0f});
    }

    sundialPanel = Kelvane::Rect(std::floor(tutorialIcon.x() + n + 2.0f * u), barTop, 83.0f * s, 39.0f * s);
    // The dial is drawn at depth 5.1 and the sculpture at 5.2, so the sculpture lies over it.
    drawSundial(renderer, sundialPanel, pointer);
    renderer.drawTexture(sundialPanel, AssetRegistry::instance().getUiImage(kIconsSundialSculptureImage),
                         5.2f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    coverInterfaceArea(*manager, sundialPanel);

    // The row starts again to the right of the sundial, since the panel was placed without
    // drawNext and x did not move past it.
    x = std::floor(sundialPanel.x() + 83.0f * s + 2.0f * u);
    drawNext(kIconsRestState, -1, boundKeyName(18), rowY, "icon_rest");
    // An icon left out here takes no room: the next one moves into its place. Healing is offered
    // only below full health, and sleep only with some fatigue.
    if (manager->has<Health>(playerId)) {
        const Health& health = manager->getComponent<Health>(playerId);
        if (health.maximum > health.current)
            drawNext(kIconsRestUntilHealedState, -1, boundKeyName(19), rowY, "icon_rest_until_healed");
    }
    if (manager->has<Stamina>(playerId) && manager->getComponent<Stamina>(playerId).fatigue > 0.0f)
        drawNext(kIconsSleepState, -1, boundKeyName(20), rowY, "icon_sleep");
    // No key is passed for this icon, so it is drawn without a label.
    if (const int sleepUntil = sleepUntilState(WorldClock::instance().phase); sleepUntil != 0)
        drawNext(sleepUntil, -1, std::string(), rowY, "icon_sleep_until");
}

void DrawActionIcons::drawActionIcon(Kelvane::Renderer& renderer, const Kelvane::Rect& square,
                                     glm::vec2 pointer, int state, int tab, Kelvane::TextLabel& keyLabel)
{
    const float s = std::ceil(GlobalSettings::instance().getUiScale() / 1.5f);
    // The frame reaches one scaled pixel beyond the square on each side: at scale 2 a square of 40
    // gets a frame of 44. Hovering is tested on the square, but the area claimed is the whole
    // frame.
    const Kelvane::Rect frame(square.x() - s, square.y() - s, std::floor(square.width + 2.0f * s),
                              std::floor(square.height + 2.0f * s));
    const bool hovered = square.contains(pointer);
    const AssetRegistry& assets = AssetRegistry::instance();
    if (hovered) {
        const auto [title, description] = MessageDatabase::instance().getInputState(state, tab);
        drawHintTooltip(renderer, square, title, fillKeyPlaceholder(description), false);
        Kelvane::InputManager* input = manager->inputManager;
        Player* player = iconsOwner(*manager);
        // The click is taken while drawing, so an icon that is not drawn cannot be clicked.
        if (input != nullptr && player != nullptr && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            playMenuOpenSound(player->state, tab, state);
            // A click on the icon of the state already active goes back to normal play. The sound
            // above has to come first, because it looks at the state this line overwrites.
            player->state = player->state == state ? PlayerState::Normal : state;
            // For icons without a tab this stores -1.
            player->worldMapMode = tab;
            player->chosenProduction.clear();
            playInterfaceClick();
            revealAllTiles = false;
        }
        claimPointer(*manager, frame);
    }
    coverInterfaceArea(*manager, frame);
    renderer.drawTile(square, assets.getTileSheet(kIconsSheet), iconCell(state, tab), 5.1f, s,
                      Kelvane::WHITE);
    if (hovered)
        renderer.drawTexture(square, assets.getUiImage(kIconsHoverImage), 5.2f, Kelvane::WHITE,
                             Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    renderer.drawTexture(frame, assets.getUiImage(kIconsFrameImage), 5.3f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    if (keyLabel.text.empty())
        return;
    // The current font belongs to the renderer and outlives this call. Without putting it back,
    // whatever text is drawn next would come out in the key font.
    const int rememberedFont = renderer.currentFont;
    renderer.setCurrentFont(kIconsKeyFont);
    // A long key name is cut at the frame rather than running over the next icon.
    drawCardText(renderer, keyLabel,
                 {std::floor(frame.x() + frame.width - 2.0f * s), std::floor(frame.y() + s)}, 5.3f, frame);
    renderer.setCurrentFont(rememberedFont);
}

void DrawActionIcons::drawSundial(Kelvane::Renderer& renderer, const Kelvane::Rect& panel, glm::vec2 pointer)
{
    const float s = std::ceil(GlobalSettings::instance().getUiScale() / 1.5f);
    const float side = std::floor(35.0f * s);
    const Kelvane::Rect dial(std::floor(panel.x() + 24.0f * s), std::floor(panel.y() + s), side, side);
    const int phase = WorldClock::instance().phase;
    // The day phase is used directly as the cell number in the sundial's sheet.
    renderer.drawTile(dial, AssetRegistry::instance().getTileSheet(kIconsSundialSheet), phase, 5.1f, 1.0f,
                      Kelvane::WHITE);
    const Player* player = iconsOwner(*manager);
    // The name of the day part shows in normal play only, so it does not cover an open screen.
    if (dial.contains(pointer) && player != nullptr && player->state == PlayerState::Normal)
        drawTooltipBox(renderer, dial, MessageDatabase::instance().getDayPart(phase).text);
}
