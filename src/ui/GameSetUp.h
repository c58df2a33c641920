#pragma once
// What the top of the program gives the game before it starts: the systems of the layers above the
// data layer, the front end's backdrop, and a factory for every screen this build has.

class Game;
class SystemFactoryTable;

// Before the first Manager::instance: the registration builds only installed systems. Also hands the
// key bindings every finished mod load.
void installGameSystems(SystemFactoryTable& table);
void installScreens(Game& game);
