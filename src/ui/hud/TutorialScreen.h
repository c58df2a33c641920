#pragma once
// The in-game window of the tutorial: the subjects waiting or read on the left, the page of the chosen
// one on the right. Shown while the player's state is 18; "Open Tutorials" opens it, that key or "Exit
// Window" closes it.

#include <string>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Scroll.h"
#include "ui/BaseScreen.h"

class TutorialScreen : public BaseScreen
{
  public:
    explicit TutorialScreen(Manager& manager);

    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;
    void close() override;

    void drawContent(Kelvane::Renderer& renderer);
    void drawSubjectRow(Kelvane::Renderer& renderer, glm::vec2 pointer, int subject, int row, Kelvane::Color colour);
    // The player's name and race into the first "::name" and "::race".
    std::string fillPlaceholders(std::string text) const;

    Kelvane::Scroll listScroll;
    Kelvane::Scroll pageScroll;
    Kelvane::Rect window;
    Kelvane::Rect listPanel;
    // How much lower than the list panel's top its rows begin, below a tall title (panelTitleDrop).
    float titleDrop = 0.0f;
    Kelvane::Rect pagePanel;
    int currentSubject = 0;

  private:
    int playerState() const;
    void setPlayerState(int state);
    void rewindScrolls();
    // Hands the input back to play: normal play in a region, the world map off every region.
    void backToPlay();
};
