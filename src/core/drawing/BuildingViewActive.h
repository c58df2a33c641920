#pragma once
// Set while the building menu is open in the player's own settlement: the level drawing then shows the
// settlement as the builder sees it. Whatever closes the menu clears it. Main thread.

inline bool buildingViewActive = false;
