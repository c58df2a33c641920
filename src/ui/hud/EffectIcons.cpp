/*
 * Draws one left-to-right row of square icons from the entity's Effects component. Four passes
 * share one IconRow cursor: active abilities, amplifiers, wounds, then stacks. A pass draws at the
 * cursor, adds its numbers, opens a card when the pointer is inside the icon, and then moves the
 * cursor on. Entries with no image are skipped before the cursor moves, so they leave no gap. At
 * the end the width walked is reported as interface area, which keeps the map beneath from
 * reacting to the pointer there.
 */
#include "ui/hud/EffectIcons.h"

#include <cmath>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Effects.h"
#include "core/WorldClock.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/tooltips/AbilityDescription.h"
#include "ui/tooltips/AmplifierCard.h"
#include "ui/tooltips/InfoCards.h"

namespace {

constexpr int kIconFrameImage = 4;
constexpr int kWoundSheet = 14;
constexpr int kIconNumberFont = 6;
constexpr int kIconTitleColour = 8;
constexpr int kWoundDescriptionMessage = 242;

// The cursor of the row: `at` is the current icon's corner, and next() is what moves it. The frame
// sticks out by w on every side while the step is side + 4w, so neighbouring frames stay 2w apart.
// With u = 2, w is 1, side 24, the frame 26 wide and the step 28.
struct IconRow
{
    Kelvane::Renderer& renderer;
    float u;
    float w;
    float side;
    float step;
    glm::vec2 at;
    glm::vec2 pointer;

    Kelvane::Rect icon() const { return Kelvane::Rect(at.x, at.y, side, side); }
    Kelvane::Rect frame() const { return Kelvane::Rect(at.x - w, at.y - w, side + 2.0f * w, side + 2.0f * w); }
    void next() { at.x += step; }
    bool hovered() const { return icon().contains(pointer); }
};

void drawIconFrame(IconRow& row)
{
    row.renderer.drawTexture(row.frame(), AssetRegistry::instance().getUiImage(kIconFrameImage), 5.1f, Kelvane::WHITE,
                             Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), row.w);
}

void drawIconNumber(IconRow& row, const std::string& text, glm::vec2 at, int alignment, Kelvane::Color colour,
                    float depth)
{
    // The current font is state of the renderer, so it is put back afterwards; otherwise later
    // text would come out in the icon font.
    const int previousFont = row.renderer.currentFont;
    row.renderer.setCurrentFont(kIconNumberFont);
    Kelvane::TextLabel label(text, colour, alignment);
    row.renderer.drawText(label, glm::floor(at), depth, 0.0f, -100.0f, {-1.0f, -1.0f});
    row.renderer.setCurrentFont(previousFont);
}

std::string minutesLeft(float end, float now)
{
    // The cast cuts towards zero: an end at 12.9 seen at 10.0 gives 2, and the last minute reads
    // 0.
    return std::to_string(static_cast<int>(end - now));
}

Kelvane::TextLabel iconTitle(const std::string& text)
{
    return Kelvane::TextLabel(text, AssetRegistry::instance().getColor(kIconTitleColour), 0);
}

// Maps a wound type to its title message. -1 marks a type without one, for which the card opens
// with an empty title and description.
int woundTitleMessage(int type)
{
    switch (type) {
    case 0: return 46;
    case 1: return 36;
    case 2: return 101;
    case 5: return 27;
    default: return -1;
    }
}

} // namespace

void drawEffectIcons(Manager& manager, Kelvane::Renderer& renderer, glm::vec2 origin, int entity)
{
    if (!manager.has<Effects>(entity))
        return;
    const GlobalSettings& settings = GlobalSettings::instance();
    const float u = settings.getUiScale();
    // Rounding up keeps w whole, and with it the icon side a multiple of 24: a scale of 3 gives w
    // = 2 and a side of 48.
    const float w = std::ceil(u / 2.0f);
    const float side = std::floor(24.0f * w);
    // Without an input manager the pointer is put at (-1, -1), which hovers nothing in a row laid
    // out from non-negative coordinates.
    const glm::vec2 pointer = manager.inputManager != nullptr ? interfacePointer(*manager.inputManager)
                                                              : glm::vec2(-1.0f, -1.0f);
    IconRow row{renderer, u, w, side, std::floor(side + 4.0f * w), origin, pointer};
    const float now = WorldClock::instance().minute;
    const AssetRegistry& assets = AssetRegistry::instance();
    // A copy: the cards below may look the entity up again.
    const Effects effects = manager.getComponent<Effects>(entity);

    for (const ActiveEffect& active : effects.activeEffects) {
        if (active.ability.image == -1)
            continue;
        renderer.drawTile(row.icon(), assets.getAbilityTileSheet(active.ability.id), active.ability.image, 5.1f, 1.0f,
                          Kelvane::WHITE);
        drawIconFrame(row);
        // A negative end time means the effect has no timer: it gets no number here, and its card
        // is handed 0 as the time left.
        if (active.endTime >= 0.0f)
            drawIconNumber(row, minutesLeft(active.endTime, now), {row.at.x + side - u, row.at.y + u}, 2,
                           Kelvane::WHITE, 5.2f);
        if (row.hovered())
            drawActiveEffectTooltip(renderer, row.icon(), iconTitle(active.ability.name),
                                    buildAbilityDescription(manager, 0, active.ability, false),
                                    active.endTime < 0.0f ? 0.0f : active.endTime - now);
        row.next();
    }
    for (const ActiveAmplifier& amplifier : effects.activeAmplifiers) {
        // The image is looked up by name in the skill database, as the running amplifier itself is
        // only asked for its name and end time.
        const int image = SkillDatabase::instance().getAmplifier(amplifier.name).image;
        if (image == -1)
            continue;
        renderer.drawTile(row.icon(), assets.getAmplifierTileSheet(amplifier.name), image, 5.1f, 1.0f, Kelvane::WHITE);
        if (amplifier.endTime >= 0.0f)
            drawIconNumber(row, minutesLeft(amplifier.endTime, now), {row.at.x + side - 2.0f * u, row.at.y + 2.0f * u},
                           2, Kelvane::WHITE, 5.2f);
        if (row.hovered())
            drawAmplifierTooltip(renderer, row.icon(), amplifier.name);
        row.next();
    }
    const Kelvane::TileSheet& wounds = assets.getTileSheet(kWoundSheet);
    for (const auto& [type, wound] : effects.damageOverTime) {
        // With an empty sheet only the picture is left out. The number, the card and the step
        // still follow, so the wound keeps its place in the row.
        if (wounds.columns > 0 && wounds.rows > 0)
            renderer.drawTexture(row.icon(), wounds.texture, 5.1f, {200, 200, 200, 200}, wounds.tileUv(type));
        // Measured from the wound's last tick and not from the clock, so the number changes only
        // when the wound ticks: an end of 130 with a last tick at 120.5 shows 9.
        const float left = wound.endTime - wound.lastTick;
        drawIconNumber(row, std::to_string(static_cast<int>(left)), {row.at.x + side - 2.0f * u, row.at.y + 2.0f * u},
                       2, Kelvane::WHITE, 5.2f);
        if (row.hovered()) {
            MessageDatabase& texts = MessageDatabase::instance();
            const int titleMessage = woundTitleMessage(type);
            const std::string title = titleMessage < 0 ? "" : texts.getAbilityEffect(titleMessage);
            const std::string description =
                titleMessage < 0 ? ""
                                 : Kelvane::safeFormat(texts.getMessage(kWoundDescriptionMessage).text, title,
                                                       texts.getDamageType(type).text);
            drawActiveEffectTooltip(renderer, row.icon(), iconTitle(title), description, left);
        }
        row.next();
    }
    for (const auto& [name, count] : effects.stacks) {
        const AbilityStacker stacker = AbilityDatabase::instance().getEffect(name);
        if (stacker.image == -1)
            continue;
        renderer.drawTile(row.icon(), assets.getStackerTileSheet(name), stacker.image, 5.1f, 1.0f, Kelvane::WHITE);
        drawIconFrame(row);
        // End times sit in a map of their own under the same name; a stack without an entry there
        // hands its card 0 as the time left.
        const auto end = effects.stackEndTimes.find(name);
        if (end != effects.stackEndTimes.end()) {
            drawIconNumber(row, minutesLeft(end->second, now), {row.at.x + side - u, row.at.y + u}, 2, Kelvane::WHITE,
                           5.2f);
            drawIconNumber(row, std::to_string(count), {row.at.x + u, row.at.y + u}, 0, {255, 255, 60, 255}, 20.4f);
        }
        if (row.hovered())
            drawActiveEffectTooltip(renderer, row.icon(), iconTitle(fmt::format("{} x{}", stacker.name, count)),
                                    buildStackerDescription(manager, name),
                                    end != effects.stackEndTimes.end() ? end->second - now : 0.0f);
        row.next();
    }
    // If no icon was drawn the cursor still stands at the origin and nothing is covered. Otherwise
    // the area starts w before the first icon: two icons at w = 1 move the cursor by 56 and cover
    // a width of 58.
    if (row.at.x > origin.x)
        coverInterfaceArea(manager, Kelvane::Rect(origin.x - w, origin.y - w, row.at.x - origin.x + 2.0f * w,
                                                  side + 2.0f * w));
}
