#pragma once
// The death screen: "You Died", what killed the character, room for the run's summary, and the button
// back to the main menu. The button saves the world once more, without the dead character, before the
// game leaves; a world whose dead were meant to take it with them is left as death left it.

#include <functional>

#include "Kelvane/render/Rect.h"
#include "data/manager/System.h"
#include "ui/ending/GameEndSummary.h"

class DrawDeathMessage : public System
{
  public:
    explicit DrawDeathMessage(Manager& manager) : System(manager) {}

    // Fades the backdrop in over five seconds while the player is dead.
    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;

    void drawDeathCause(Kelvane::Renderer& renderer, const Kelvane::Rect& card);
    void drawDeathButton(Kelvane::Renderer& renderer);

    // Laid out by each draw; empty until the first one, so an earlier click finds nothing.
    Kelvane::Rect button;
    // The run's summary; it closes the run once per death, and leaving the screen readies it for the next.
    GameEndSummary summary;
    // Milliseconds, 0 to 5000.
    float fadeTime = 0.0f;
    // Where the summary goes, laid out with the panel.
    Kelvane::Rect summaryArea;
};

// The world's last save before the game goes back to the main menu: one occasion, with world writes
// allowed for it alone. False, logged and told to the player, when it could not be written; true when
// the difficulty leaves nothing to write.
bool saveWorldAfterDeath(Manager& manager);

// Replaced by tests that make the occasion fail; by default the project's save occasion for a death.
std::function<bool(Manager&)>& deathSaveWriter();
