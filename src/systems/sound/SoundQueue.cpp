/*
 * Takes over the sounds, heard positions and sensed entities that other systems collect for the
 * player, and plays or shows them for a limited time. update runs the three timers and moves new
 * entries from the shared lists into this system's own; the draw methods read only those copies
 * and the timers. New entries wait in the shared lists until the current ones have had their time,
 * except that sensed entities also give way when the world clock moves on.
 */
#include "systems/sound/SoundQueue.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "core/DayNight.h"
#include "core/WorldClock.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "systems/sound/SoundWorld.h"

namespace {

constexpr double soundSpacingMs = 250.0;
constexpr double heardShownMs = 400.0;
constexpr double sensedShownMs = 1000.0;
constexpr int nightTutorialSubject = 7;
constexpr int heardSheet = 19;
constexpr float heardDepth = 100.0f;
constexpr float sensedDepth = 21.1f;
constexpr float layeredDepth = 19.0f;
const Kelvane::Color heardColor{216, 45, 15, 255};

Kelvane::Rect tileRect(int x, int y)
{
    const glm::ivec2 size = GlobalSettings::instance().tileDimensions;
    return Kelvane::Rect(static_cast<float>(x * size.x), static_cast<float>(y * size.y),
                         static_cast<float>(size.x), static_cast<float>(size.y));
}

// Per channel: the frame's share plus the background's share, each truncated.
Kelvane::Color fadeFromBackground(Kelvane::Color frame, double weight)
{
    const glm::u8vec4 background = GlobalSettings::instance().baseBackground;
    const auto mix = [weight](std::uint8_t front, std::uint8_t back) {
        // Truncating each share can lose one step: 201 over 51 at weight 0.5 gives 100 + 25 = 125,
        // not 126.
        return static_cast<int>(front * weight) + static_cast<int>(back * (1.0 - weight));
    };
    return {mix(frame.r, background.r), mix(frame.g, background.g), mix(frame.b, background.b), 255};
}

} // namespace

bool isNightForSounds(const SoundClockTime& time)
{
    // The one day rule of the world clock, on the sound world's copy of its fields.
    WorldClock clock;
    // The flags cross over: a clock held at night is one whose day is disabled, and the reverse.
    clock.minute = time.minutes;
    clock.minutesPerDay = time.minutesPerDay;
    clock.dayDisabled = time.heldAtNight;
    clock.nightDisabled = time.heldAtDay;
    return isNight(clock);
}

// The timer runs down from 1000, so the first branch is the fade-in and the second the fade-out.
// 950 gives 0.5, 500 gives 1 and 50 gives 0.5 again.
double sensedFadeWeight(double sensedTimer)
{
    const double f = sensedTimer / sensedShownMs;
    if (f > 0.9)
        return (1.0 - f) / 0.1;
    if (f < 0.1)
        return f / 0.1;
    return 1.0;
}

SoundQueue::SoundQueue(Manager& manager, SoundWorld& world, AssetRegistry& assets)
    : System(manager), world(world), assets(assets)
{
}

int SoundQueue::update(float elapsedMs)
{
    // The fields are references to the player's lists, so clearing them below empties the
    // originals.
    std::optional<PlayerSenses> senses = world.playerSenses();
    if (!senses)
        return 1;
    const SoundClockTime time = world.worldTime();

    if (soundDelay > 0.0)
        soundDelay -= elapsedMs;
    // At most one entry is taken per update. With steps of 16 ms the next follows after 16
    // updates, as 15 of them cover only 240 of the 250 ms.
    if (!senses->queuedSounds.empty() && soundDelay <= 0.0)
        playNext(senses->queuedSounds, time);

    if (heardTimer > 0.0)
        heardTimer -= elapsedMs;
    if (sensedTimer > 0.0)
        sensedTimer -= elapsedMs;

    // Timers are lowered before this point, so new markers start with their full 400 ms. An empty
    // list is copied too, which removes the old markers.
    if (heardTimer <= 0.0) {
        heardPositions = senses->heardPositions;
        if (!heardPositions.empty()) {
            heardTimer = heardShownMs;
            senses->heardPositions.clear();
        }
    }

    // Sensed entities stay until their time is up or the world has moved on (the player acted).
    if (sensedTimer > 0.0 && time.minutes <= senses->sensedTime)
        return 1;
    // Also runs with nothing new sensed, and then clears what was shown. The time is stored only
    // with a new set, and later clock times are compared with it.
    sensedEntities = senses->sensedEntities;
    if (!sensedEntities.empty()) {
        sensedTimer = sensedShownMs;
        senses->sensedEntities.clear();
        senses->sensedTime = time.minutes;
    }
    return 1;
}

void SoundQueue::playNext(std::deque<int>& queue, const SoundClockTime& time)
{
    const int type = queue.front();
    // A 0 plays nothing but still takes up the 250 ms spacing, which is what makes it a pause.
    if (type != 0)
        assets.playSoundAtVolume(type, GlobalSettings::instance().getEffectsVolume(), 0);
    soundDelay = soundSpacingMs;
    queue.pop_front();
    // Checked for each entry taken from the queue, pauses included.
    if (isNightForSounds(time))
        world.activateTutorialSubject(nightTutorialSubject);
}

void SoundQueue::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D&)
{
    if (sensedEntities.empty() && heardPositions.empty())
        return;
    drawHeard(renderer);
    const double weight = sensedFadeWeight(sensedTimer);
    for (int entity : sensedEntities)
        drawSensed(renderer, entity, weight);
}

// A fresh timer of 400 would give tile 4, so the clamp holds it at 3; 399 gives 3, 250 gives 2 and
// 99 gives 0.
void SoundQueue::drawHeard(Kelvane::Renderer& renderer)
{
    if (heardPositions.empty())
        return;
    const Kelvane::TileSheet& sheet = assets.getTileSheet(heardSheet);
    // Tiles 3, 2, 1, 0 in turn over the 400 ms.
    const int tile = std::clamp(static_cast<int>(heardTimer / 100.0), 0, 3);
    for (const Kelvane::GridPosition& position : heardPositions)
        renderer.drawTile(tileRect(position.x, position.y), sheet, tile, heardDepth, 1.0f, heardColor);
}

void SoundQueue::drawSensed(Kelvane::Renderer& renderer, int entity, double weight)
{
    // An entity destroyed since it was sensed has neither component any more.
    if (!manager->hasComponent(entity, Kelvane::componentTypeId<Glyph>) ||
        !manager->hasComponent(entity, Kelvane::componentTypeId<Position2D>))
        return;
    const Glyph& glyph = manager->getComponent<Glyph>(entity);
    const Position2D& position = manager->getComponent<Position2D>(entity);
    const Kelvane::Rect tile = tileRect(position.x, position.y);

    // Layered glyphs are drawn at full strength: the fade weight is not passed on.
    if (!glyph.layers.empty()) {
        world.drawGlyphLayers(renderer, glyph, tile, layeredDepth, world.entityMarkerColour(entity));
        return;
    }
    // A glyph without frames has no picture to fade in.
    if (glyph.frames.empty())
        return;
    const GlyphFrame& frame = glyph.getCurrentFrame();
    const std::string definitionId = manager->hasComponent(entity, Kelvane::componentTypeId<Name>)
                                         ? manager->getComponent<Name>(entity).definitionId
                                         : std::string();
    // Without a Name the sheet is looked up with an empty id; the tile test below then decides
    // whether anything is drawn.
    const Kelvane::TileSheet& sheet = assets.getGlyphTileSheet(definitionId);
    if (!sheet.hasTile(frame.cell))
        return;
    renderer.drawTextureById(tile, sheet.texture.id, sensedDepth, fadeFromBackground(frame.color, weight),
                             sheet.tileUv(frame.cell), 1.0f);
}
