#pragma once
// The world's timed events in whole 50 ms steps: weather starting by chance, running out, applying its
// abilities to the creatures out in it and showing its animation over the view; and the wind swaying
// the top glyphs near the player.

#include <glm/vec2.hpp>

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"

class SystemFactoryTable;
struct WeatherDefinition;

class ProgressEvents : public System
{
  public:
    explicit ProgressEvents(Manager& manager) : System(manager) {}

    // 0 always. Nothing advances while the world map's link view is shown; that time is dropped.
    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;
    void foldClock(float minutes) override { nextWeatherCheck -= minutes; }

    void progressWeather(float stepMs);
    void progressWind(float stepMs);
    // The running weather's animation over every tile of a view of `viewPixels`, around the player, into
    // the queue that plays even while a blocking animation runs; only once its tick has come round.
    void queueWeatherAnimation(glm::vec2 viewPixels);

    // Milliseconds not yet stepped.
    float accumulator = 0.0f;
    // Clock minute; at most one trigger check a minute however often the frames come.
    float nextWeatherCheck = 0.0f;
    // Milliseconds until the weather's animation is shown again.
    float weatherAnimationTimer = 0.0f;
    // The wind noise's time axis.
    int windStep = 0;

  private:
    void applyWeatherAbilities(const WeatherDefinition& weather, const Kelvane::GridPosition& player);
};

// The strength a top glyph sways with after a step of `stepMs`, from the wind noise at its tile (0 to 1)
// and the strength it had.
float windStrengthAfter(double noise, float strength, float stepMs);

void installEventSystems(SystemFactoryTable& table);
