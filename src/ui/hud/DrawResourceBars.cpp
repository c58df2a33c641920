/*
 * Draws the player's corner of the game screen: portrait, name and age, status bars, supplies, and
 * the effect and status icons. drawUI works out the sizes once as a BarLayout and then stacks the
 * rows upwards beside the portrait, moving one shared box before each row above the health row.
 * What follows the rows, such as the area taken from the pointer and the effect icons, is placed
 * from where that box ended, so the order of the steps matters. The rows are drawn in the status
 * bar font, and the font in use before them is put back afterwards. drawStatusIcons then adds the
 * icons above the portrait.
 */
#include "ui/hud/DrawResourceBars.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Consumer.h"
#include "components/Effects.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "core/drawing/EntityBars.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/AgeRules.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/GameDifficulty.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/NeedsAndWear.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/EffectIcons.h"
#include "ui/hud/HudBars.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// These number different things: interface images, tile sheets, a font, a colour and a message.
// The portrait frame and the aging sheet are both 60 without being related.
constexpr int kPortraitFrameImage = 60;
constexpr int kBaseBarImage = 63;
constexpr int kItemSlotImage = 4;
constexpr int kSupplyIconSheet = 25;
constexpr int kAgingSheet = 60;
constexpr int kStatusBarFont = 6;
constexpr int kBarTextColour = 6;
constexpr int kAgeWordMessage = 444;

// The panel's units for this frame.
struct BarLayout
{
    // The interface scale, used for the panel's placing and spacing; the bars themselves are
    // measured in h, half of it rounded up to a whole number. A scale of 3 gives an h of 2.
    float s;
    float h;
    float barHeight;
    float barWidth;
    // Set to -1, -1 when there is no input manager, a point off the window that hovers over
    // nothing.
    glm::vec2 pointer;
    // True only in the player's normal state; in the others the bars are drawn without their
    // tooltips.
    bool tooltips;
    Kelvane::Color textColour;
};

// One bar's content, already reduced to shares of the full width, so that drawBarRow need not know
// which need it shows.
struct BarRow
{
    float value;
    // The share of the earlier amount, drawn in the paler colour: health 30 of 50 that stood at 40
    // has a value of 0.6 and a trail of 0.8.
    float trail;
    Kelvane::Color fill;
    Kelvane::Color trailColour;
    std::string text;
    int tooltip;
    // Picks the tooltip's font: the one in use before the bars when set, font 0 otherwise.
    bool healthFont;
};

// The box is made 4 h larger than the bar both ways, so this inset of 2 h leaves an equal margin
// on all four sides.
Kelvane::Rect barOrigin(const BarLayout& l, const Kelvane::Rect& box)
{
    return Kelvane::Rect(std::floor(box.x() + 2.0f * l.h), std::floor(box.y() + 2.0f * l.h), l.barWidth, l.barHeight);
}

void drawHudImage(Kelvane::Renderer& renderer, int image, const Kelvane::Rect& where, float depth, Kelvane::Color tint,
                  float scale)
{
    renderer.drawTexture(where, AssetRegistry::instance().getUiImage(image), depth, tint,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), scale);
}

Kelvane::Color lighter(Kelvane::Color c)
{
    // Capped at 255, since a channel may already be near the top: 249, 144, 111 becomes 255, 164,
    // 131. The alpha is set to 125 whatever it was.
    return {std::min(c.r + 20, 255), std::min(c.g + 20, 255), std::min(c.b + 20, 255), 125};
}

// Expects the status bar font to be set by the caller, as the figures are drawn in it.
void drawBarRow(Kelvane::Renderer& renderer, const BarLayout& l, const Kelvane::Rect& box, const BarRow& row,
                int rememberedFont)
{
    drawTrailBar(renderer, barOrigin(l, box), {row.value, row.trail, row.fill, row.trailColour}, l.h);
    drawBarBacking(renderer, box, l.h);
    drawBarFigures(renderer, box, row.text, l.textColour);
    if (l.tooltips && box.contains(l.pointer)) {
        renderer.setCurrentFont(row.healthFont ? rememberedFont : 0);
        drawMessageTooltip(renderer, box, row.tooltip);
        // The tooltip changed the font, and the supply count and the rows above still need this
        // one.
        renderer.setCurrentFont(kStatusBarFont);
    }
}

// A full bar needs a maximum above the two units a meal never takes away: none draws empty.
float aboveTwo(float amount, float maximum)
{
    // With 6 of 10 the share is 4 of 8, a half. At 2 the bar is empty although the figures still
    // read 2 / 10.
    return maximum > 2.0f ? (amount - 2.0f) / (maximum - 2.0f) : 0.0f;
}

// Lies over the upper half of a need's bar and grows from its right end to the left, against the
// direction of the need itself.
void drawCounterBar(Kelvane::Renderer& renderer, const BarLayout& l, const Kelvane::Rect& box, int counter,
                    Kelvane::Color colour)
{
    // Ten steps span the whole bar, so a counter of 3 covers three tenths of it and 0 has no
    // width.
    const float width = l.barWidth * static_cast<float>(counter) / 10.0f;
    drawHudImage(renderer, kBaseBarImage,
                 Kelvane::Rect(std::floor(box.x() + box.width - 2.0f * l.h - width), barOrigin(l, box).y(), width,
                               std::floor(l.barHeight / 2.0f)),
                 5.3f, colour, l.h);
}

void drawSupplyBox(Kelvane::Renderer& renderer, const BarLayout& l, const Kelvane::Rect& box, bool food, int supply)
{
    // Joined to the right edge of the row's box. The width of 25 goes by the interface scale, not
    // by h, and drawUI adds the same 25 when it works out the area to cover; change both together.
    const Kelvane::Rect slot(box.x() + box.width, box.y(), std::floor(25.0f * l.s), box.height);
    drawBarBacking(renderer, slot, l.h);
    const float q = std::floor(10.0f * l.h);
    // The two icons share a sheet and a size but sit one unit apart.
    const float x = std::floor(slot.x() + (food ? 3.0f : 2.0f) * l.h);
    renderer.drawTile(Kelvane::Rect(x, std::floor(slot.y() + slot.height / 2.0f - q / 2.0f), q, q),
                      AssetRegistry::instance().getTileSheet(kSupplyIconSheet), food ? 7 : 8, 5.4f, 1.0f,
                      Kelvane::WHITE);
    Kelvane::TextLabel count(std::to_string(supply), Kelvane::WHITE, 2);
    const auto fontHeight = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(count,
                      {std::floor(slot.x() + slot.width - 3.0f * l.h), std::floor(slot.y() + slot.height / 2.0f - fontHeight / 2.0f)},
                      5.4f, 0.0f, -100.0f, {-1.0f, -1.0f});
}

std::string lowerCase(std::string text)
{
    // Goes byte by byte through unsigned char, because tolower is undefined for the negative
    // values a plain char can hold in text beyond ASCII.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// The order of the arguments is what the message text relies on; the shorter age texts in
// drawStatusIcons get the same leading ones.
std::string formatAgeTooltip(const std::string& format, const std::string& stage, const std::string& race,
                             int yearsBeyond, int halfPenalty, int penalty)
{
    return Kelvane::safeFormat(format, stage, race, yearsBeyond, halfPenalty, penalty);
}

void DrawResourceBars::drawUI(Kelvane::Renderer& renderer)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const int player = playerEntityId;
    // In video mode the whole panel is left out, status icons included, as they are drawn from
    // here.
    if (settings.videoMode || player == 0 || !manager->has<Player>(player))
        return;
    const int state = manager->getComponent<Player>(player).state;
    if (state == PlayerState::WorldMapView || state == PlayerState::DeathMessage)
        return;
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = settings.getUiScale();
    const float h = std::ceil(s / 2.0f);
    // Filled by position, so the values must stay in the order of BarLayout's fields.
    BarLayout l{s,
                h,
                std::floor(12.0f * h),
                std::floor(150.0f * h),
                manager->inputManager != nullptr ? interfacePointer(*manager->inputManager) : glm::vec2(-1.0f),
                state == PlayerState::Normal,
                assets.getColor(kBarTextColour)};
    const float windowHeight = settings.resolutionSize().y;

    const float portrait = std::floor(52.0f * s);
    // Anchored to the lower left corner. At a scale of 2 in a window 1080 high the frame starts at
    // 944, is 130 high and ends 6 pixels above the edge.
    const Kelvane::Rect frame(std::floor(7.0f * s), std::floor(windowHeight - portrait - 16.0f * s), std::floor(64.0f * s),
                              std::floor(65.0f * s));
    // The picture is 52 units square inside a frame of 64 by 65, hence the offsets of 6 and 7.
    if (manager->has<Glyph>(player))
        drawGlyphLayers(renderer, manager->getComponent<Glyph>(player),
                        Kelvane::Rect(std::floor(frame.x() + 6.0f * s), std::floor(frame.y() + 7.0f * s), portrait, portrait),
                        5.0f, Kelvane::WHITE, Kelvane::Rect(), true);
    drawHudImage(renderer, kPortraitFrameImage, frame, 10.0f, Kelvane::WHITE, s);

    // The lowest row, which belongs to health. Without a Health component it stays empty, since
    // the stamina row moves up regardless.
    Kelvane::Rect box(frame.x() + frame.width, std::floor(frame.y() + frame.height - 12.0f * s - l.barHeight),
                      std::floor(4.0f * h + l.barWidth), std::floor(4.0f * h + l.barHeight));
    // Called only once a row is known to be drawn, so a need the player lacks leaves no gap. Each
    // call goes up by a bar's height and 4 units: 20 pixels at a scale of 2.
    const auto nextBox = [&] {
        box = Kelvane::Rect(box.x(), std::floor(box.y() - 4.0f * s - l.barHeight), box.width, box.height);
    };

    // Has to come before the rows, as the line hangs under the lowest box and the box moves up
    // from here on.
    if (manager->has<Name>(player) && manager->has<Persona>(player)) {
        // The name is escaped so that characters which look like markup are printed and not
        // carried out.
        Kelvane::TextLabel nameLine(
            fmt::format("{}, {} {}", Kelvane::escapeMarkup(manager->getComponent<Name>(player).getFullName()),
                        lowerCase(MessageDatabase::instance().getMessage(kAgeWordMessage).text),
                        ageInYears(manager->getComponent<Persona>(player), {WorldClock::instance().year, WorldClock::instance().day})),
            {220, 220, 220, 255}, 0);
        renderer.drawText(nameLine, {box.x() + 2.0f * s, box.y() + box.height + s}, 5.2f, 0.0f, -100.0f,
                          {-1.0f, -1.0f});
    }
    // Taken before the switch to the status bar font; the health tooltip uses it, and it is set
    // again after the last row.
    const int rememberedFont = renderer.currentFont;
    renderer.setCurrentFont(kStatusBarFont);

    if (manager->has<Health>(player)) {
        const Health& health = manager->getComponent<Health>(player);
        const bool hidden = healthHidden(*manager, player);
        drawBarRow(renderer, l, box,
                   {hidden ? 1.0f : health.current / health.maximum, hidden ? 1.0f : health.previousCurrent / health.maximum,
                    {176, 57, 48, 255}, {176, 57, 48, 125},
                    fmt::format("{} / {}", hidden ? std::string("???") : std::to_string(static_cast<int>(std::ceil(health.current))),
                                static_cast<int>(health.maximum)),
                    122, true},
                   rememberedFont);
    }
    if (manager->has<Stamina>(player)) {
        nextBox();
        const Stamina& stamina = manager->getComponent<Stamina>(player);
        // Stands in for a maximum of zero or less, which could not be divided by.
        const float maximum = stamina.maxStamina > 0.0f ? stamina.maxStamina : 1.0f;
        // Stamina counts what has been spent, so the bar shows the rest. With a maximum of 100, 30
        // spent and 20 fatigue, it stands at 0.7 and reads 70 / 80: fatigue lowers the second
        // figure, not the bar's scale.
        drawBarRow(renderer, l, box,
                   {(stamina.maxStamina - stamina.stamina) / maximum, (stamina.maxStamina - stamina.previousStamina) / maximum,
                    {192, 176, 27, 255}, {212, 196, 47, 125},
                    fmt::format("{} / {}", static_cast<int>(stamina.maxStamina - stamina.stamina),
                                static_cast<int>(stamina.maxStamina - stamina.fatigue)),
                    123, false},
                   rememberedFont);
        // Drawn into the same bar as stamina, but measured against fatigue's own maximum.
        drawFatigueBar(renderer, barOrigin(l, box), stamina.maxFatigue > 0.0f ? stamina.fatigue / stamina.maxFatigue : 0.0f,
                       h);
    }
    std::string raceId;
    if (manager->has<Humanoid>(player))
        raceId = manager->getComponent<Humanoid>(player).race;
    const Race& race = CharacterDatabase::instance().getRaceById(raceId);
    if (manager->has<Consumer>(player)) {
        const Consumer& needs = manager->getComponent<Consumer>(player);
        // Passive effects decide which needs have a row. Effects 6 and 9 remove the food row, 18
        // and 20 the water row, and 22 removes both; the effects that remove one row recolour the
        // other.
        if (!race.hasPassiveEffect(6) && !race.hasPassiveEffect(9) && !race.hasPassiveEffect(22)) {
            nextBox();
            Kelvane::Color fill{53, 176, 43, 255};
            int tooltip = 124;
            // Should a race have both effects, 18 wins over 20 in colour and tooltip.
            if (race.hasPassiveEffect(18)) {
                fill = {123, 144, 149, 255};
                tooltip = 298;
            } else if (race.hasPassiveEffect(20)) {
                fill = {249, 144, 111, 255};
                tooltip = 304;
            }
            // The bar leaves out the last two units while the figures give the full amount, so the
            // two are not in proportion.
            drawBarRow(renderer, l, box,
                       {aboveTwo(needs.food, needs.maxFood), aboveTwo(needs.shownFood, needs.maxFood), fill, lighter(fill),
                        fmt::format("{} / {}", static_cast<int>(needs.food), static_cast<int>(needs.maxFood)), tooltip,
                        false},
                       rememberedFont);
            drawCounterBar(renderer, l, box, needs.hungerStage, {158, 27, 27, 255});
            drawSupplyBox(renderer, l, box, true, playerFoodSupply(*manager));
        }
        if (!race.hasPassiveEffect(18) && !race.hasPassiveEffect(20) && !race.hasPassiveEffect(22)) {
            nextBox();
            Kelvane::Color fill{43, 169, 176, 255};
            int tooltip = 125;
            // Here 6 wins over 9 in the same way.
            if (race.hasPassiveEffect(6)) {
                fill = {138, 7, 7, 255};
                tooltip = 126;
            } else if (race.hasPassiveEffect(9)) {
                fill = {142, 39, 194, 255};
                tooltip = 240;
            }
            drawBarRow(renderer, l, box,
                       {aboveTwo(needs.water, needs.maxWater), aboveTwo(needs.shownWater, needs.maxWater), fill,
                        lighter(fill),
                        fmt::format("{} / {}", static_cast<int>(needs.water), static_cast<int>(needs.maxWater)), tooltip,
                        false},
                       rememberedFont);
            // Effect 9 turns the bar purple, so its counter is dark grey in place of the usual
            // purple.
            drawCounterBar(renderer, l, box, needs.thirstStage,
                           race.hasPassiveEffect(9) ? Kelvane::Color(60, 60, 60, 255) : Kelvane::Color(143, 91, 170, 255));
            drawSupplyBox(renderer, l, box, false, playerWaterSupply(*manager));
        }
    }
    renderer.setCurrentFont(rememberedFont);
    // The portrait, the name line, the bars and their supply boxes take the pointer from the map.
    const float right = box.x() + box.width + std::floor(25.0f * s);
    // This is the frame's lower edge. The area covered below reaches from the uppermost row down
    // to it, which takes in the name line too.
    const float top = frame.y() + frame.height;
    coverInterfaceArea(*manager, frame);
    coverInterfaceArea(*manager, Kelvane::Rect(frame.x(), box.y(), right - frame.x(), top - box.y()));
    // Placed from the last box, so the effect icons move up and down with the number of rows.
    drawEffectIcons(*manager, renderer, {std::floor(box.x() + 3.0f * s), std::floor(box.y() - std::floor(28.0f * h))},
                    player);
    drawStatusIcons(renderer, frame);
}

// Relies on drawUI having checked the player and put the font back, as it does neither itself.
void DrawResourceBars::drawStatusIcons(Kelvane::Renderer& renderer, const Kelvane::Rect& frame)
{
    // Difficulty 0 leaves out both icons, the infravision one included.
    if (gameDifficulty == 0)
        return;
    const int player = playerEntityId;
    const float s = GlobalSettings::instance().getUiScale();
    const float h = std::ceil(s / 2.0f);
    const float q = std::floor(24.0f * h);
    const AssetRegistry& assets = AssetRegistry::instance();
    const glm::vec2 pointer =
        manager->inputManager != nullptr ? interfacePointer(*manager->inputManager) : glm::vec2(-1.0f);
    MessageDatabase& texts = MessageDatabase::instance();
    const int penalty = manager->oldAgePenalty(player);
    const int half = manager->halfOldAgePenalty(player);
    const int beyond = manager->ageBeyondThreshold(player);
    const int stage = manager->lifeStageOf(player);
    std::string raceId;
    if (manager->has<Humanoid>(player))
        raceId = manager->getComponent<Humanoid>(player).race;
    const std::string raceName = CharacterDatabase::instance().getRaceById(raceId).name;
    // Searched for and not indexed, so a stage without a name gives a tooltip lacking it and adds
    // no entry to the table.
    const auto stageName = texts.npcAges.find(stage);
    const std::string stageText = stageName != texts.npcAges.end() ? stageName->second : "";

    const Kelvane::Rect age(frame.x(), std::floor(frame.y() - q - 4.0f * s), q, q);
    // The slot is h wider than its icon on each side: an icon of 24 has a slot of 26.
    const auto slotOf = [h](const Kelvane::Rect& icon) {
        return Kelvane::Rect(icon.x() - h, icon.y() - h, icon.width + 2.0f * h, icon.height + 2.0f * h);
    };
    if (age.contains(pointer)) {
        std::string text;
        // Either penalty picks the full text; years beyond the threshold with no penalty yet pick
        // the one that gives only the years; otherwise just stage and race are named.
        if (penalty != 0 || half != 0)
            text = formatAgeTooltip(texts.getMessage(565).text, stageText, raceName, beyond, half, penalty);
        else if (beyond != 0)
            text = Kelvane::safeFormat(texts.getMessage(568).text, stageText, raceName, beyond);
        else
            text = Kelvane::safeFormat(texts.getMessage(566).text, stageText, raceName);
        drawTooltipBox(renderer, age, text);
    }
    // The same three cases as the tooltip's, and they must stay in step: 3 years beyond without a
    // penalty gives cell 1, any penalty cell 2.
    const int cell = penalty != 0 || half != 0 ? 2 : (beyond != 0 ? 1 : 0);
    renderer.drawTile(age, assets.getTileSheet(kAgingSheet), cell, 5.1f, 1.0f, Kelvane::WHITE);
    drawHudImage(renderer, kItemSlotImage, slotOf(age), 5.1f, Kelvane::WHITE, h);
    // The whole slot is taken from the map, though the tooltip answers only to the icon inside it.
    coverInterfaceArea(*manager, slotOf(age));

    // Ends the method for a player without infravision, so an icon that does not depend on it has
    // to be drawn above this point.
    if (!manager->has<Sight>(player) || !manager->getComponent<Sight>(player).infravision)
        return;
    const Kelvane::Rect ageSlot = slotOf(age);
    // Set off from the age icon's slot, not from the icon, so that the two borders do not touch.
    const Kelvane::Rect infravision(std::floor(ageSlot.x() + ageSlot.width + 3.0f * s), age.y(), q, q);
    if (infravision.contains(pointer))
        drawTooltipBox(renderer, infravision, Kelvane::safeFormat(texts.getMessage(578).text));
    // Cell 3 of the aging sheet, next to the three age cells.
    renderer.drawTile(infravision, assets.getTileSheet(kAgingSheet), 3, 5.1f, 1.0f, Kelvane::WHITE);
    drawHudImage(renderer, kItemSlotImage, slotOf(infravision), 5.1f, Kelvane::WHITE, h);
    coverInterfaceArea(*manager, slotOf(infravision));
}
