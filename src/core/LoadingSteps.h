#pragma once
// The start-up load of the core mod, one piece per step, as the loading screen runs it: step 0 clears
// the mod data, step 1 reads "mod.json", steps 2 to 26 run one loader each and step 27 finishes the
// services. Building groups, ability stackers and race name files are left to the full mod load, and
// nothing staged is handed over here.

namespace LoadingSteps {

inline constexpr int finishServices = 27;
inline constexpr int addScreens = 28;
// The step after the last: the loading screen has handed over to the main menu.
inline constexpr int done = 29;

inline constexpr const char* coreMod = "core_2";
inline constexpr const char* coreModFolder = "data/mods/core_2";

} // namespace LoadingSteps

// Runs one step from 0 to 27; any other number does nothing.
void runLoadingStep(int step);
