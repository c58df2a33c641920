#pragma once
// What the creatures' systems ask of the game beyond the registry and the maps: the fight music and
// the tutorial. The game's defaults play through the asset registry (silent without a sound device)
// and raise the tutorial's subject; tests put recorders in their place.

#include <functional>

struct AIHooks
{
    std::function<void()> playCombatMusic;
    std::function<void(int subject)> activateTutorialSubject;
};

AIHooks& aiHooks();
// Back to the game's defaults.
void resetAIHooks();
