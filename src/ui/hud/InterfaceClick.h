#pragma once
// The click of the HUD's buttons and slots. It goes through a player that tests may replace, so a
// headless run can hear which sounds a click made.

#include <functional>

using InterfaceSoundPlayer = std::function<void(int type, int volume)>;

// By default plays through the asset registry.
InterfaceSoundPlayer& interfaceSoundPlayer();
// Sound type 33 at the effects volume, kept within 0..128.
void playInterfaceClick();
