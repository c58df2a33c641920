#include "core/Tutorial.h"

#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"

namespace {
constexpr int kTutorialNoticeSound = 33;
}

Tutorial& Tutorial::instance()
{
    static Tutorial tutorial;
    return tutorial;
}

bool Tutorial::activateSubject(int subject, bool silent)
{
    if (read.count(subject) != 0 || !active.insert(subject).second)
        return false;
    if (!silent)
        AssetRegistry::instance().playSoundAtVolume(kTutorialNoticeSound,
                                                    GlobalSettings::instance().getEffectsVolume(), 0);
    return true;
}
