/*
 * Connects the upper layers to the core and data layers, which reach them only through tables,
 * factories and hooks. Systems go into the factory table first, and the table is then asked which
 * names of its order nobody supplied. After that come the hooks for region actors, the world date
 * and finished mod loads. Screens are registered as factories on the Game, and a scripted run gets
 * a driver that its caller owns. Most of this only stores callbacks, so their bodies run later,
 * against the state of that moment.
 */
#include "ui/conversation/Conversing.h"
#include "ui/GameSetUp.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fmt/ranges.h>

#include "Kelvane/log/Logger.h"
#include "ai/AISystems.h"
#include "core/FrontEndBackdrop.h"
#include "core/Game.h"
#include "core/GameScreen.h"
#include "core/ScreenId.h"
#include "core/save/Preserver.h"
#include "core/save/SaveGameIO.h"
#include "core/WorldClock.h"
#include "data/character/AgeRules.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/mods/ModLoader.h"
#include "systems/actions/EverydaySystems.h"
#include "systems/animation/AbilityAnimationProcessor.h"
#include "systems/combat/CombatSystems.h"
#include "systems/crafting/CraftingSystems.h"
#include "systems/crafting/HistoryCraftingRules.h"
#include "systems/crimes/Crimes.h"
#include "systems/events/ProgressEvents.h"
#include "systems/timed/TimedSystems.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/Equip.h"
#include "systems/items/ItemServices.h"
#include "systems/living/LivingSystems.h"
#include "systems/movement/MovementSystems.h"
#include "systems/society/SocietySystems.h"
#include "systems/sound/SoundSystems.h"
#include "ui/GameSoundWorld.h"
#include "ui/console/CheatConsole.h"
#include "ui/frontend/MainMenuScreen.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/frontend/PlayerCreationScreen.h"
#include "ui/frontend/WorldGenerationScreen.h"
#include "ui/hud/HudSystems.h"
#include "ui/menu/MenuSystems.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayScript.h"
#include "ui/ending/EndingCredits.h"
#include "ui/frontend/CemeteryScreen.h"
#include "ui/frontend/CreditsScreen.h"
#include "ui/frontend/ModsScreen.h"
#include "ui/settings/OptionsScreen.h"
#include "ui/settings/SettingsScreen.h"
#include "ui/stashing/StashingScreen.h"
#include "ui/trading/TradingScreen.h"
#include "worldgen/RegionActors.h"
#include "worldgen/RegionCrossing.h"

void installGameSystems(SystemFactoryTable& table)
{
    // The sound systems see the game through the SoundWorld interface. The object passed is a
    // function-local static, so it stays valid after this function returns.
    installSoundSystems(table, GameSoundWorld::instance(), AssetRegistry::instance());
    installItemSystems(table);
    installItemServices();
    installHistoryItemRules();
    installHistoryPardon();
    installAnimationSystems(table);
    installEventSystems(table);
    installTimedSystems(table);
    // A walk off an edge goes on into the next region, unless the travel button sent the player to
    // the world map.
    installMovementSystems(table, walkOffRegionEdge);
    installCombatSystems(table);
    installCraftingSystems(table);
    installAISystems(table);
    // The manager is the one given at the call. The lambda captures nothing, so it can be
    // installed before any manager exists.
    installLivingSystems(table, [](Manager& manager, int region) { manager.enterRegion(region); });
    installSocietySystems(table);
    installEverydaySystems(table);
    installHudSystems(table);
    installMenuSystems(table);
    table.install<Conversing>("Conversing");
    table.install<TradingScreen>("TradingScreen");
    installStashingScreen(table);
    table.install<Preserver>("Preserver");
    table.install<EndingCredits>("EndingCredits");
    table.install<SettingsScreen>("SettingsScreen");
    // Installs belong above the check that follows. A system of the order installed after it would
    // be logged as left out although it is present.
    installCheatConsole(table);
    // A name of the order without its system is a gap in the game, not a choice: it fails the play tests.
    if (const std::vector<std::string> missing = table.missing(); !missing.empty())
        Kelvane::getLogger("errors.log")
            ->error("These systems are not built into the game and are left out: {}", fmt::join(missing, ", "));
    // The save code calls this through a plain hook, which spares it a dependency on world
    // generation.
    SaveGameIO::instance().placeRegionActors = placeRegionActors;
    // Ages, life stages and old-age penalties are measured on the world's own calendar.
    setWorldDateSource([] {
        // The clock is read at each call, not when the hook is set. If the clock stands at year
        // 340, day 12, the answer is that pair, and it changes as the clock moves on.
        const WorldClock& clock = WorldClock::instance();
        return WorldDate{clock.year, clock.day};
    });
    // Production keys come from the mods loaded; the bindings are made on first use, not here.
    ModLoader::instance().setLoadFinishedHook([] { KeyBindings::instance().installDefaults(); });
}

void installScreens(Game& game)
{
    installFrontEndBackdrop(MenuBackground::instance());
    // Each factory here builds a new screen per call and passes its ownership to the caller.
    // Nothing is constructed during registration, and no screen keeps its state in the factory
    // from one visit to the next.
    game.setScreenFactory(ScreenId::Game, [](Game&) { return std::make_unique<GameScreen>(); });
    game.setScreenFactory(ScreenId::Options, [](Game&) { return std::make_unique<OptionsScreen>(); });
    game.setScreenFactory(ScreenId::Mods, [](Game&) { return std::make_unique<ModsScreen>(); });
    game.setScreenFactory(ScreenId::Credits, [](Game&) { return std::make_unique<CreditsScreen>(); });
    game.setScreenFactory(ScreenId::Cemetery, [](Game&) { return std::make_unique<CemeteryScreen>(); });
    game.setScreenFactory(ScreenId::MainMenu, [](Game&) { return std::make_unique<MainMenuScreen>(); });
    game.setScreenFactory(ScreenId::WorldGeneration, [](Game&) { return std::make_unique<WorldGenerationScreen>(); });
    game.setScreenFactory(ScreenId::PlayerCreation, [](Game&) { return std::make_unique<PlayerCreationScreen>(); });
}

std::unique_ptr<PlayDriver> installPlayScript(Game& game, const std::string& path)
{
    // Only PlayScriptError counts as a refusal and becomes null; other exceptions go on to the
    // caller. Should install() throw it, the unique_ptr destroys the driver on the way out.
    try {
        // The script is read before the driver's constructor runs, so a script refused while
        // reading never gets a driver.
        auto driver = std::make_unique<PlayDriver>(game, readPlayScript(path));
        driver->install();
        return driver;
    } catch (const PlayScriptError& e) {
        // The refusal does not end the program here. The caller has to test the result for null
        // and decide.
        std::fprintf(stderr, "play: refused: %s\n", e.what());
        return nullptr;
    }
}
