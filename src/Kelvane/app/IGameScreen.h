#pragma once
// Base of every screen the application object runs.

namespace Kelvane {

class IMainGame;

enum class ScreenState : int {
    Idle = 0,
    Running = 1,
    ExitRequested = 2, // ends the program at the next update
};

class IGameScreen
{
  public:
    virtual ~IGameScreen() = default;

    virtual void build() = 0;
    virtual void destroy() = 0;
    virtual void onEntry() = 0;
    virtual void onExit() = 0;
    // Polls the pending SDL events and hands each to the owner's handleEvent.
    virtual void input() = 0;
    virtual void update(float milliseconds) = 0;
    virtual void draw() = 0;

    ScreenState getState() const { return state; }
    void setState(ScreenState newState) { state = newState; }
    IMainGame* getOwner() const { return owner; }
    int getIndex() const { return index; }

  private:
    friend class ScreenList;

    ScreenState state = ScreenState::Idle;
    IMainGame* owner = nullptr; // set when added to a list
    int index = -1;
};

} // namespace Kelvane
