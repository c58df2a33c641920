#include "ui/hud/InterfaceClick.h"

#include <algorithm>

#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"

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
