#pragma once
// The summary of a finished character's life, drawn every frame inside its owner's rectangle (the death
// screen, the ending). Its first draw closes the run: the cemetery record is written and, with only the
// game's own content loaded, the score goes to the store's leaderboard.

#include <functional>
#include <string>

#include "Kelvane/render/Rect.h"
#include "platform/Leaderboards.h"

class Manager;
namespace Kelvane {
class Renderer;
class TextLabel;
} // namespace Kelvane

class GameEndSummary
{
  public:
    // Outcome messages.
    static constexpr int victory = 312;
    static constexpr int death = 130;

    GameEndSummary();

    void draw(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& area, int outcome);
    void drawBackdrop(Kelvane::Renderer& renderer, float depth) const;
    // The summary's text as the next draw shows it.
    Kelvane::TextLabel text(Manager& manager, int width);

    // Set once the run is closed; the owner clears it for the next character.
    bool done = false;
    // Milliseconds, advanced and held at 5000 by the owner.
    float fade = 0.0f;
    std::string killedBy;
    LeaderboardNameTable leaderboards;

  private:
    void closeRun(Manager& manager, int outcome);
};

// The folder records go to; tests point it elsewhere.
std::function<std::string()>& cemeteryFolder();
