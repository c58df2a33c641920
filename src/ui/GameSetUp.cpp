#include "ui/GameSetUp.h"

#include <memory>

#include "ai/AISystems.h"
#include "core/FrontEndBackdrop.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/save/SaveGameIO.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/ModLoader.h"
#include "systems/animation/AbilityAnimationProcessor.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/Equip.h"
#include "systems/items/ItemServices.h"
#include "systems/movement/MovementSystems.h"
#include "systems/sound/SoundSystems.h"
#include "ui/GameSoundWorld.h"
#include "ui/frontend/MainMenuScreen.h"
#include "ui/frontend/MenuBackground.h"
#include "worldgen/RegionActors.h"

void installGameSystems(SystemFactoryTable& table)
{
    installSoundSystems(table, GameSoundWorld::instance(), AssetRegistry::instance());
    installItemSystems(table);
    installItemServices();
    installAnimationSystems(table);
    SaveGameIO::instance().placeRegionActors = placeRegionActors;
    installMovementSystems(table);
    installAISystems(table);
    // Production keys come from the mods loaded; the bindings are made on first use, not here.
    ModLoader::instance().setLoadFinishedHook([] { KeyBindings::instance().installDefaults(); });
}

void installScreens(Game& game)
{
    installFrontEndBackdrop(MenuBackground::instance());
    game.setScreenFactory(ScreenId::MainMenu, [](Game&) { return std::make_unique<MainMenuScreen>(); });
}
