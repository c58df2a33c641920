#pragma once
// Where a new character is made for a world without one: the difficulty, the character and the home
// settlement, each a page held here, with Next and Back below them. Next on the last page makes the
// character, saves the world and starts the game.

#include <string>
#include <utility>
#include <vector>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Button.h"
#include "ui/frontend/CharacterBasicInfoScreen.h"
#include "ui/frontend/DifficultySelectionScreen.h"
#include "ui/frontend/PreGameScreen.h"
#include "ui/frontend/StartingLocationScreen.h"

class PlayerCreationScreen : public PreGameScreen
{
  public:
    PlayerCreationScreen();

    void build() override;
    // Lets go of the drawing objects while the window's context is there; the screen outlives it.
    void destroy() override;
    void onEntry() override;
    void input() override;
    void update(float milliseconds) override;
    void drawContent() override;

    // One frame's input once the events are in.
    void processInput();
    void onNext();
    void onBack();

    // The character from the pages' choices, placed in its home region; the world saved; the game
    // screen next. Nothing without a chosen settlement. Throws, making nothing, when the mods mark no
    // tag as the player's.
    void createPlayerCharacter();
    // Gold and the starting items into the player's equipment; items that find no free cell are
    // returned, to be laid at the player's feet once the player stands in its region.
    std::vector<int> giveStartingItems(int player);

    int page = 0;
    Kelvane::Rect contentRect;
    DifficultySelectionScreen difficultyPage;
    CharacterBasicInfoScreen characterPage;
    StartingLocationScreen locationPage;
    Kelvane::Button nextButton;
    Kelvane::Button backButton;

  private:
    void layoutContent();
    void buildButtons();
};
