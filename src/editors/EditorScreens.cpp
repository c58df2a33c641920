#include "editors/EditorScreens.h"

#include <memory>

#include "core/Game.h"
#include "core/ScreenId.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "editors/animator/AnimatorScreen.h"
#include "editors/entity/EntityMakerScreen.h"
#include "editors/map/MapMakerScreen.h"
#include "editors/procedural/ProceduralMapMakerScreen.h"
#include "editors/tables/DataTableScreen.h"
#include "ui/frontend/ModsScreen.h"

void installEditorScreens(Game& game)
{
    game.setScreenFactory(ScreenId::MapMaker, [](Game&) { return std::make_unique<MapMakerScreen>(); });
    ModsScreen::setEditorOpener(openModForEditing);
    game.setScreenFactory(ScreenId::EntityMaker, [](Game&) { return std::make_unique<EntityMakerScreen>(); });
    game.setScreenFactory(ScreenId::ProceduralMapMaker,
                          [](Game&) { return std::make_unique<ProceduralMapMakerScreen>(); });
    game.setScreenFactory(ScreenId::Animator, [](Game&) { return std::make_unique<AnimatorScreen>(); });
    game.setScreenFactory(ScreenId::DataTable, [](Game&) { return std::make_unique<DataTableScreen>(); });
}

bool openModForEditing(Game& game, const std::string& modName)
{
    if (!isEditableMod(modName) || !game.hasScreen(ScreenId::MapMaker))
        return false;
    ModLoader::instance().currentMod = modName;
    // A mod opened afresh starts with a new procedural setting, not the one of the last mod edited.
    if (game.hasScreen(ScreenId::ProceduralMapMaker))
        if (auto* procedural = dynamic_cast<ProceduralMapMakerScreen*>(game.getScreen(ScreenId::ProceduralMapMaker)))
            procedural->state = ProceduralEditState();
    game.switchScreen(ScreenId::MapMaker);
    return true;
}

void openEntityEditor(Kelvane::IMainGame& game, const std::string& definitionId)
{
    auto* owner = dynamic_cast<Game*>(&game);
    if (!owner || !owner->hasScreen(ScreenId::EntityMaker))
        return;
    if (auto* editor = dynamic_cast<EntityMakerScreen*>(owner->getScreen(ScreenId::EntityMaker)))
        editor->openDefinition(definitionId);
    owner->switchScreen(ScreenId::EntityMaker);
}
