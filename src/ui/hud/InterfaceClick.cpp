#include "ui/hud/InterfaceClick.h"

#include <algorithm>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"

namespace {
constexpr int kInterfaceClickSound = 33;
} // namespace

InterfaceSoundPlayer& interfaceSoundPlayer()
{
    static InterfaceSoundPlayer player = [](int type, int volume) {
        AssetRegistry::instance().playSoundAtVolume(type, volume, 0);
    };
    return player;
}

void playInterfaceClick()
{
    interfaceSoundPlayer()(kInterfaceClickSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128));
}

void coverInterfaceArea(const Manager& manager, const Kelvane::Rect& area)
{
    if (manager.inputManager != nullptr)
        manager.inputManager->coverArea(area);
}
