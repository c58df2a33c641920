#pragma once
// The operations of the world generation screen that concern a world as a whole: which mods a new world
// is made with, saving a new world under the name the player typed, the missing mods of a saved world,
// and removing a deleted world's settlement logs. Main thread only.

#include <string>
#include <vector>

class GlobalSettings;
struct NewWorld;

// The enabled mods that can be found; a missing one is logged and left out for this run but stays in
// the settings. With none left the core mod stands in, and the settings, enabling it, are written.
std::vector<std::string> collectWorldMods();
std::vector<std::string> collectWorldMods(GlobalSettings& settings);

// Writes the world in memory into its own folder: the one it was saved in before, or a new folder of
// the typed name's letters (the name itself goes into the world record). False, nothing written and
// the reason logged, for an empty name or one that cleans to nothing, a name whose folder exists
// (message 422 shown), a folder that cannot be made, a file that fails, or suppressed world writes.
bool saveNewWorld(NewWorld& world);

// Those of `names` that cannot be found, workshop items marked "[W] ".
std::vector<std::string> labelMissingMods(const std::vector<std::string>& names);

// Deletes the world's folders under "logs/settlements" and "logs/settlement_dumps"; a name that cleans to
// nothing deletes nothing. Never throws.
void clearSettlementLogs(const std::string& worldName);
