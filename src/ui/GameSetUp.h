#pragma once
// What the top of the program gives the game before it starts: the systems of the layers above the
// data layer, the front end's backdrop, and a factory for every screen this build has.

#include <memory>
#include <string>

class Game;
class PlayDriver;
class SystemFactoryTable;

// Before the first Manager::instance: the registration builds only installed systems. Also hands the
// key bindings every finished mod load.
void installGameSystems(SystemFactoryTable& table);
void installScreens(Game& game);

// A scripted run of the whole program (test builds): the script at `path` drives the game from its
// first frame. Null, with the reason on standard error, when the script is refused.
std::unique_ptr<PlayDriver> installPlayScript(Game& game, const std::string& path);
