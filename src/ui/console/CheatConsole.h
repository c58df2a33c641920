#pragma once
// The cheat console: a one-line box opened by its key, whose commands change the game at once and
// report in the message log with a line starting "Cheat:". Installed last, so it takes the input and
// draws after every other system; while it is open the player's state is 37. Every line is outside
// input: it is read by the pure line reader, each number inside its command's range, and no line ends
// the game but "crash" while debugging is enabled.

#include <string>

#include "Kelvane/widgets/InputBox.h"
#include "data/manager/System.h"

class CheatConsole : public System
{
  public:
    explicit CheatConsole(Manager& manager);

    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;

    // Runs one command line; true when it did what it was asked.
    bool execute(const std::string& text);

    bool isOpen() const;
    Kelvane::InputBox commandBox;

  private:
    void open();
    // Back to the state the console was opened from when that was the game menu, else normal play.
    void close();
    void placeBox(float scale);

    // The state the console was opened from.
    int openedFrom = 0;
    bool boxStyled = false;
};

void installCheatConsole(class SystemFactoryTable& table);
