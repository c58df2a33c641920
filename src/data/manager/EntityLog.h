#pragma once
// The per-entity debug log: a system that starts work on an actor selects that actor's log, and its
// later debug lines (getLogger with an empty name) go there. Only while debug logging is switched on
// ("debug" "enabled" in the settings, off by default); otherwise nothing is opened or selected.

#include <string>

namespace Kelvane {
class Manager;
}

// The file name under the logger's "logs/" folder: "logs/entity_<id>_<name>.log" with the entity's
// full name cleaned of every character a file name must not hold, so a name from a mod or the player
// never leaves the folder.
std::string entityLogName(Kelvane::Manager& manager, int entity);

// Whether debug lines are wanted at all; systems skip them otherwise, so that they never land in
// whichever log an error selected last. Inline on the settings' own flag, found once: the creatures'
// plans ask it tens of thousands of times a turn.
const bool& debugLoggingFlag();
inline bool debugLogging()
{
    static const bool& enabled = debugLoggingFlag();
    return enabled;
}

// Selects the entity's log while debug logging is on; returns whether it did.
bool selectEntityLog(Kelvane::Manager& manager, int entity);
