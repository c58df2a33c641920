#pragma once
// Set while an editor or a full-view screen is open: the level drawing then shows every layer at full
// strength, whatever the player has seen. Entering a region clears it. Main thread.

inline bool revealAllTiles = false;
