/*
 * Draws the party as numbered rows of portrait, name and bars, and lets the player pick which
 * member takes the next order. members() gives the list that both input() and drawUI() count
 * through, so key 3 and the third row mean the same creature. The pick is held in the Player
 * component's orderedEntity, 0 meaning nobody: a key or a click writes it, update() runs the
 * animation clock while it is set, and drawUI() turns that clock into a border cell. Without a
 * valid player entity there is nothing to do.
 */
#include "ui/hud/DrawParty.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_keycode.h>
#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Stamina.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/EffectIcons.h"
#include "ui/hud/HudBars.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"
#include "ui/tooltips/TileTooltipSections.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kPartyBorderSheet = 64;
constexpr int kPartyNameFont = 3;
constexpr int kPartyBarFont = 5;
constexpr int kPartyFiguresColour = 6;
constexpr int kPartyNumberMessage = 619;
constexpr float kBorderCellMs = 140.0f;
// Five cells of kBorderCellMs. A change to either value has to go along with the highest cell, 4,
// in drawUI().
constexpr float kBorderCycleMs = 700.0f;
// One for each digit key from 1 to 9; members past the ninth can still be picked with a click.
constexpr int kMostNumberedMembers = 9;

// Null when the player's id is 0, is no longer among the entities or has no Player component, so
// callers test the result before using it.
Player* panelOwner(Manager& manager)
{
    const int player = playerEntityId;
    if (player == 0 || !manager.entities.contains(player) || !manager.has<Player>(player))
        return nullptr;
    return &manager.getComponent<Player>(player);
}

// Asked by input() as well as drawUI(), so that a number key cannot pick a member while the panel
// is out of sight.
bool panelHidden(const Player& player)
{
    return player.state == PlayerState::WorldMapView || player.state == PlayerState::BuildingMenu;
}

// A maximum of zero or less gives an empty bar instead of a division by zero. The share is not
// capped at 1 here.
float shareOf(float amount, float maximum)
{
    return maximum > 0.0f ? amount / maximum : 0.0f;
}

} // namespace

// The position in this list plus one is the member's number. The list is built afresh on each
// call, so numbers shift when a member joins, leaves or loses one of the needed components.
std::vector<int> DrawParty::members() const
{
    std::vector<int> shown;
    for (int member : manager->getEntities(Kelvane::componentTypeId<Party>))
        if (manager->has<Glyph>(member) && manager->has<Name>(member) && manager->has<Health>(member))
            shown.push_back(member);
    return shown;
}

// The clock stands still while nobody is picked. Wrapping subtracts the cycle instead of resetting
// to 0, which keeps the remainder: 690 + 30 gives 720, then 20.
int DrawParty::update(float elapsedMs)
{
    const Player* player = panelOwner(*manager);
    if (player != nullptr && player->orderedEntity != 0) {
        animationTime += elapsedMs;
        if (animationTime >= kBorderCycleMs)
            animationTime -= kBorderCycleMs;
    }
    return 1;
}

void DrawParty::input()
{
    Player* player = panelOwner(*manager);
    Kelvane::InputManager* input = manager->inputManager;
    // Digits count only with Left Alt held, and not while text is being typed or the keyboard is
    // captured, where they belong to something else.
    if (player == nullptr || input == nullptr || panelHidden(*player) || input->textEntryActive ||
        input->keyboardCaptured || !input->isKeyDown(SDLK_LALT))
        return;
    const std::vector<int> shown = members();
    const int numbered = std::min(static_cast<int>(shown.size()), kMostNumberedMembers);
    for (int i = 0; i < numbered; ++i) {
        // Digit characters follow one another, so i = 0 gives '1' and i = 8 gives '9'; the cap on
        // numbered keeps the sum from running past '9'.
        const auto key = static_cast<std::uint32_t>('1' + i);
        if (!input->isKeyPressed(key))
            continue;
        const int member = shown[static_cast<std::size_t>(i)];
        // Pressing the number of the member already picked clears the pick, which leaves the next
        // order to the player.
        player->orderedEntity = player->orderedEntity == member ? 0 : member;
        input->consumeKey(key);
        return;
    }
}

void DrawParty::drawUI(Kelvane::Renderer& renderer)
{
    Player* player = panelOwner(*manager);
    if (player == nullptr || panelHidden(*player))
        return;
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    // Margins and box sizes follow the interface scale in whole steps: scale 2 gives h = 1 and k =
    // 1, so a portrait of 52 and a bar of 160 x 16; scale 4 gives h = 2 and k = 2 and doubles
    // them.
    const float h = std::ceil(s / 2.0f);
    const float k = std::ceil(s / 3.0f);
    const float portraitSide = std::floor(52.0f * k);
    const float barHeight = std::floor(16.0f * k);
    const float barWidth = std::floor(160.0f * k);
    const float windowHeight = settings.resolutionSize().y;
    Kelvane::InputManager* input = manager->inputManager;
    // Without an input manager the pointer is put at (-1, -1), which no drawn border contains,
    // since the fit test below keeps border.y at 0 or more.
    const glm::vec2 pointer = input != nullptr ? interfacePointer(*input) : glm::vec2(-1.0f, -1.0f);
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Color figures = assets.getColor(kPartyFiguresColour);

    int number = 0;
    for (int member : members()) {
        ++number;
        // Measured with the font in force on entry, before the name and bar fonts are chosen, so
        // that the rows are evenly spaced.
        const auto fontHeight = static_cast<float>(renderer.getFontHeight());
        // Each number moves the row one step closer to y = 0. With scale 2, a font height of 16
        // and a window 1080 high, a step is 16 + 8 + 52 = 76, so member 1 lies at 1080 - 214 - 76
        // = 790 and member 2 at 714.
        const Kelvane::Rect portrait(std::floor(7.0f * s),
                                     std::floor(windowHeight - std::floor(107.0f * s) -
                                                (fontHeight + 4.0f * s + portraitSide) * static_cast<float>(number)),
                                     portraitSide, portraitSide);
        const float borderSide = std::floor(2.0f * h + portraitSide);
        const Kelvane::Rect border(std::floor(portrait.x() - h), std::floor(portrait.y() - h), borderSide, borderSide);
        // The box leaves 2k around the bar on each side, hence the 4k added to both sizes. With k
        // = 1 it is 164 x 20 and starts 20 past the portrait's y.
        const Kelvane::Rect healthBox(std::floor(portrait.x() + portrait.width + 3.0f * k),
                                      std::floor(portrait.y() + portrait.height - 16.0f * k - barHeight),
                                      std::floor(barWidth + 4.0f * k), std::floor(barHeight + 4.0f * k));
        const bool hasStamina = manager->has<Stamina>(member);
        // The box nearest y = 0: stamina's if the member has any, else health's. The fit test, the
        // covered area and the effect icons all go by it. At scale 2 the two boxes touch, the
        // offset of 4 + 16 being the box's height of 20.
        const Kelvane::Rect last = hasStamina ? Kelvane::Rect(healthBox.x(), std::floor(healthBox.y() - 2.0f * s - barHeight),
                                                              healthBox.width, healthBox.height)
                                              : healthBox;
        // A party too large for the window lists the members that fit, effect icons included; the others
        // keep their numbers.
        if (std::min(border.y(), std::floor(last.y() - s) - h) < 0.0f)
            break;
        drawCreaturePicture(renderer, manager->getComponent<Glyph>(member),
                            manager->getComponent<Name>(member).definitionId, portrait, 5.0f, Kelvane::WHITE, true);

        const bool hovered = border.contains(pointer);
        if (hovered) {
            RegionMap& map = RegionMap::instance();
            // Clearing the hovered tile keeps the map from reacting to a pointer that rests on a
            // portrait. If the interface had already claimed the pointer, the tile is left as it
            // was set.
            if (!map.mouseOverInterface)
                map.mouseTile = Kelvane::noPosition;
            map.mouseOverInterface = true;
            if (input != nullptr && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                player->orderedEntity = player->orderedEntity == member ? 0 : member;
                input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            }
            drawTooltipBox(renderer, border, formatCardMessage(kPartyNumberMessage, number));
        }
        int cell = hovered ? 0 : 1;
        // Comes after the click was handled, so a new pick shows in the same frame, and takes
        // precedence over the hover cell. At 300 ms the cell is 2. The cap of 4 matters after a
        // long frame, because update() subtracts only one cycle: 900 ms left over would give cell
        // 6.
        if (player->orderedEntity == member)
            cell = std::min(static_cast<int>(animationTime / kBorderCellMs), 4);
        renderer.drawTile(border, assets.getTileSheet(kPartyBorderSheet), cell, 10.0f, h, Kelvane::WHITE);

        // Put back at the end of the row; otherwise the next member's fontHeight would be that of
        // the bar font and its row would be misplaced.
        const int rememberedFont = renderer.currentFont;
        renderer.setCurrentFont(kPartyNameFont);
        Kelvane::TextLabel name(cardText(manager->getComponent<Name>(member).getFullName()), {220, 220, 220, 255}, 0);
        const float top = healthBox.y() + healthBox.height;
        drawCardText(renderer, name, {healthBox.x() + s, top}, 5.2f,
                     Kelvane::Rect(healthBox.x(), healthBox.y(), healthBox.width, healthBox.height + 4.0f * fontHeight));
        renderer.setCurrentFont(kPartyBarFont);

        const Health& health = manager->getComponent<Health>(member);
        const Kelvane::Rect healthBar(std::floor(healthBox.x() + 2.0f * k), std::floor(healthBox.y() + 2.0f * k), barWidth,
                                      barHeight);
        // The second share, in the same colour at lower opacity, comes from the earlier health.
        // With 30 of 60 now and 45 before, the shares are 0.5 and 0.75.
        drawTrailBar(renderer, healthBar,
                     {shareOf(health.current, health.maximum), shareOf(health.previousCurrent, health.maximum),
                      {176, 57, 48, 255}, {176, 57, 48, 125}},
                     h);
        drawBarBacking(renderer, healthBox, k);
        // Rounded up so that a member with 0.4 health left reads 1 and not 0.
        drawBarFigures(renderer, healthBox,
                       fmt::format("{} / {}", static_cast<int>(std::ceil(health.current)), static_cast<int>(health.maximum)),
                       figures);
        if (hasStamina) {
            // What is left is maxStamina minus stamina, so the stored value grows as stamina is
            // spent: 30 of 100 fills 0.7 of the bar.
            const Stamina& stamina = manager->getComponent<Stamina>(member);
            const Kelvane::Rect staminaBar(std::floor(last.x() + 2.0f * k), std::floor(last.y() + 2.0f * k), barWidth,
                                           barHeight);
            drawTrailBar(renderer, staminaBar,
                         {shareOf(stamina.maxStamina - stamina.stamina, stamina.maxStamina),
                          shareOf(stamina.maxStamina - stamina.previousStamina, stamina.maxStamina),
                          {192, 176, 27, 255}, {212, 196, 47, 125}},
                         k);
            drawBarBacking(renderer, last, k);
            // Fatigue lowers the printed maximum but not the bar's scale. With maxStamina 100,
            // stamina 30 and fatigue 20 the text reads 70 / 80 while the bar still stands at 0.7.
            drawBarFigures(renderer, last,
                           fmt::format("{} / {}", static_cast<int>(stamina.maxStamina - stamina.stamina),
                                       static_cast<int>(stamina.maxStamina - stamina.fatigue)),
                           figures);
            drawFatigueBar(renderer, staminaBar, shareOf(stamina.fatigue, stamina.maxFatigue), k);
        }
        renderer.setCurrentFont(rememberedFont);
        coverInterfaceArea(*manager, border);
        // Reaches from the last box over the health box to the end of the name's line. With last.y
        // 80, top 120, a font height of 16 and scale 2, the height is 120 + 16 + 2 - 80 = 58.
        coverInterfaceArea(*manager, Kelvane::Rect(healthBox.x(), last.y(), healthBox.width,
                                                   top + fontHeight + s - last.y()));
        drawEffectIcons(*manager, renderer,
                        {std::floor(last.x() + last.width + 3.0f * s), std::floor(last.y() - s)}, member);
        if (settings.debugEnabled) {
            Kelvane::TextLabel action("", Kelvane::WHITE, 0);
            appendCurrentActionLine(*manager, member, action, false);
            renderer.drawText(action, {std::floor(last.x() + s), std::floor(last.y() - s)}, 5.4f, 0.0f, -100.0f,
                              {-1.0f, -1.0f});
        }
    }
}
