#include "ai/AIHooks.h"

#include "Kelvane/settings/GlobalSettings.h"
#include "core/Tutorial.h"
#include "data/assets/AssetRegistry.h"

namespace {

AIHooks defaultAIHooks()
{
    AIHooks hooks;
    hooks.playCombatMusic = [] {
        AssetRegistry::instance().playCombatMusic(GlobalSettings::instance().getMusicVolume());
    };
    hooks.activateTutorialSubject = [](int subject) { Tutorial::instance().activateSubject(subject, false); };
    return hooks;
}

} // namespace

AIHooks& aiHooks()
{
    static AIHooks hooks = defaultAIHooks();
    return hooks;
}

void resetAIHooks()
{
    aiHooks() = defaultAIHooks();
}
