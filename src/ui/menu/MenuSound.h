#pragma once
// The menu's sounds, each played once at the effects volume. Tests listen through the hook.

#include <functional>

void playMenuSound(int type);
// Replaces the player of menu sounds; an empty function restores the sound board.
void setMenuSoundHook(std::function<void(int)> hook);
