#pragma once
// The services the loading screen brings up: the singletons every later screen relies on, the HTTP
// library, the toast list and the text-link listeners. Main thread only.

class WorldMapListener;

// Starts every service once; later calls change nothing.
void startServices();

// The hooks through which the lower layers reach the world and the player: the clock, the region map,
// the player's entity and the portraits below. Part of startServices.
void startServiceHooks();

// The region map, with spawning's hooks for unique entities, the current region, a region's natural
// resources and laying layers routed to it, and the mod load's clearing of the world changes kept
// beside it.
void startRegionMap();

// Spawned characters get a portrait drawn from the portrait parts of their race.
void startPortraits();

// Spawning, the layers it makes, the region map's moves and the derived statistics know the player as
// the player's entity (playerEntityId); the statistics measure timed effects on the world clock.
void startPlayerEntity();

// The loading screen's last service step: the HTTP library, the toast list, the game Manager (with the
// system factories installed before) and the link listeners.
void finishStartUpServices();

// Registers the "worldMap" and "webLink" listeners once; later calls change nothing.
void registerLinkListeners();
// Null until registerLinkListeners ran.
WorldMapListener* worldMapListener();

// libcurl's global set-up. Once, before the first transfer can start; later calls do nothing.
void initialiseHttp();
// After the thread pool was joined, so no transfer is running; does nothing unless initialised.
void cleanUpHttp();

// No mod besides the game's own content is loaded: the run may earn achievements and leaderboard places.
bool onlyCoreContentLoaded();
