#include "editors/ProgramComposition.h"

#include "editors/EditorScreens.h"
#include "ui/GameSetUp.h"

void composeProgram(Game& game, SystemFactoryTable& systems)
{
    installGameSystems(systems);
    installScreens(game);
    installEditorScreens(game);
}
