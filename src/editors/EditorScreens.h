#pragma once
// The content editors' screens and the ways into them. The top of the program installs them; the mods
// screen opens a mod for editing through openModForEditing.

#include <string>

class Game;
namespace Kelvane {
class IMainGame;
}

// Gives the game the factories of the editor screens this build has.
void installEditorScreens(Game& game);

// Makes the mod the one the editors save into and shows the map editor. False, nothing changed, for a
// mod that cannot be edited or when the map editor is not built.
bool openModForEditing(Game& game, const std::string& modName);

// The entity editor with a definition open (a new entity for the empty id). Does nothing while the
// entity editor is not built.
void openEntityEditor(Kelvane::IMainGame& game, const std::string& definitionId);
