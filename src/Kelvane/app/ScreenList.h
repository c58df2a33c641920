#pragma once
// The application's screens in insertion order. The list does not own them: screens live until the
// process ends.

#include <vector>

namespace Kelvane {

class IGameScreen;
class IMainGame;

class ScreenList
{
  public:
    explicit ScreenList(IMainGame* owner) : owner(owner) {}

    // Gives the screen its index and owner, builds it, then appends it.
    void addScreen(IGameScreen* screen);
    // Destroys every screen in list order and empties the list.
    void destroyAll();

    // Throws std::out_of_range for an index outside the list.
    IGameScreen* getScreen(int index) const;
    int size() const { return static_cast<int>(screens.size()); }

    int getCurrentIndex() const { return currentIndex; }
    void setCurrentIndex(int index) { currentIndex = index; }

  private:
    IMainGame* owner;
    std::vector<IGameScreen*> screens;
    int currentIndex = -1;
};

} // namespace Kelvane
