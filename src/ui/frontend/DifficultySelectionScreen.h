#pragma once
// The first page of the player creation: three cards, one per difficulty, with the chosen one's
// description below. The choice becomes the game's difficulty at once.

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/widgets/Scroll.h"

namespace Kelvane {
class IMainGame;
}

class DifficultySelectionScreen : public Kelvane::IGameScreen
{
  public:
    DifficultySelectionScreen();

    void build() override {}
    void destroy() override {}
    void onEntry() override;
    void onExit() override {}
    void input() override;
    void update(float) override {}
    void draw() override {}

    void setGame(Kelvane::IMainGame* owner) { game = owner; }
    void layout(const Kelvane::Rect& content);
    void draw(Kelvane::Renderer& renderer);
    // The choice and the game's difficulty; the description starts again from its top.
    void choose(int difficulty);

    int hovered = -1;
    Kelvane::Rect cardRects[3];
    Kelvane::Rect descriptionRect;
    Kelvane::Rect textRect;
    Kelvane::Scroll descriptionScroll;
    int choice = 1;
    Kelvane::Rect lastContent;

  private:
    void rewindDescription();

    Kelvane::IMainGame* game = nullptr;
};
