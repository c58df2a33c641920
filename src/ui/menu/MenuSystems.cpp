#include "ui/menu/MenuSystems.h"

#include <spdlog/spdlog.h>

#include "data/manager/SystemFactoryTable.h"
#include "ui/menu/GameMenuSystem.h"

void installMenuSystems(SystemFactoryTable& table)
{
    table.install<GameMenuSystem>("GameMenuSystem");
    // Said once at start-up, so the empty pages are never taken for a fault of the menu.
    static const bool told = [] {
        spdlog::warn("The in-game menu has no screen yet for its knowledge tab: it shows an empty page");
        return true;
    }();
    (void)told;
}
