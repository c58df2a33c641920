#pragma once
// The ending of a won game, played inside the game screen: the camera flies over the world along the
// ending's route while the ending text rises in its box, then the summary of the character's life shows
// with a button back to the main menu. Escape skips the flight.

#include <optional>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "data/manager/System.h"
#include "ui/ending/EndingFlight.h"
#include "ui/ending/GameEndSummary.h"

class EndingCredits : public System
{
  public:
    // The player states that start the ending (two kinds of victory) and the one it runs in.
    static constexpr int conquestState = 25;
    static constexpr int journeyState = 26;
    static constexpr int runningState = 27;

    explicit EndingCredits(Manager& manager);
    ~EndingCredits() override;
    EndingCredits(const EndingCredits&) = delete;
    EndingCredits& operator=(const EndingCredits&) = delete;

    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;

    // The flight has reached its end, or was skipped, or had no route.
    bool flightOver() const { return over; }

    float elapsed = 0.0f;
    EndingFlight flight;
    std::optional<glm::vec2> position;
    GameEndSummary summary;
    // Laid out with the summary; empty until it shows.
    Kelvane::Rect summaryButton;
    bool summaryButtonHovered = false;
    Kelvane::Rect textBox;

  private:
    void begin(int state);
    void drawEndingText(Kelvane::Renderer& renderer);
    void drawSummary(Kelvane::Renderer& renderer);

    bool over = false;
};
