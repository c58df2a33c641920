/*
 * Keeps the screens in a vector in which each screen's index is its position.
 */
#include "Kelvane/app/ScreenList.h"

#include <stdexcept>

#include "Kelvane/app/IGameScreen.h"

namespace Kelvane {

void ScreenList::addScreen(IGameScreen* screen)
{
    // The size before the append is the position push_back will use; a build that added another
    // screen would give both the same index.
    screen->index = size();
    screen->owner = owner;
    screen->build();
    screens.push_back(screen);
}

void ScreenList::destroyAll()
{
    for (IGameScreen* screen : screens)
        screen->destroy();
    screens.clear();
    currentIndex = -1;
}

IGameScreen* ScreenList::getScreen(int index) const
{
    if (index < 0 || index >= size())
        throw std::out_of_range("invalid vector subscript");
    return screens[static_cast<std::size_t>(index)];
}

} // namespace Kelvane
