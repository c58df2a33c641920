#pragma once
// Hands the item rules to spawning: an entity built from its definition gets its item numbers rebuilt,
// the items of its equipment lists go into its backpack with stacking, and worn items grant their
// abilities; a skill's passive that widens the backpack widens it. Call once at start-up, before the
// services start.

void installItemServices();
