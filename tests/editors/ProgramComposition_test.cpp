// The program as main composes it, with nothing injected: every system of the registration order is
// built by its own class, every screen id holds its screen, every row of the history's simulators has its
// simulator, and every hook the lower layers reach the game through is the game's own, not the stand-in
// they start with. A gap anywhere here is a part of the game a player never meets.

#include "editors/ProgramComposition.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "core/FrontEndBackdrop.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/StartUpServices.h"
#include "core/WorldClock.h"
#include "core/save/SaveGameIO.h"
#include "data/character/AgeRules.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/HistoryItemRules.h"
#include "data/history/HistoryPardon.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/manager/SystemOrder.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "data/stats/DerivedStatistics.h"
#include "history/SimulatorTable.h"
#include "ui/frontend/MenuBackground.h"

namespace {

std::string className(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// True when `hook` holds something other than what `standIn` holds: each stand-in is a lambda of its
// own type, so the same target type means the stand-in is still there.
template <class Function> bool replaced(const Function& hook, const Function& standIn)
{
    return static_cast<bool>(hook) && hook.target_type() != standIn.target_type();
}

// Screens are built on the recording drawing backend, as headless tests build them.
class ProgramComposition : public RecordingGpuTest
{
  protected:
    void TearDown() override
    {
        EntityDatabase::instance().setServices(defaultEntityServices());
        setHistoryItemRules(defaultHistoryItemRules());
        setHistoryPardon({});
        setDerivedStatisticsServices({});
        setWorldDateSource({});
        SaveGameIO::instance().placeRegionActors = {};
    }

    Game game;
    SystemFactoryTable systems;
};

} // namespace

TEST_F(ProgramComposition, EverySystemOfTheOrderIsBuiltByItsOwnClass)
{
    composeProgram(game, systems);
    EXPECT_EQ(systems.missing(), std::vector<std::string>{});
    Manager manager;
    manager.registerComponents();
    for (const SystemOrderEntry& entry : systemOrder()) {
        const std::string name(entry.name);
        const SystemFactory* factory = systems.find(name);
        if (factory == nullptr) {
            ADD_FAILURE() << name << " has no factory";
            continue;
        }
        const std::unique_ptr<System> system = (*factory)(manager);
        ASSERT_NE(system, nullptr) << name;
        const System& built = *system;
        EXPECT_EQ(className(typeid(built)), name);
    }
}

// The cemetery keeps its records as files only: no screen of the game opens one, so its id stays free.
TEST_F(ProgramComposition, EveryScreenIdHoldsItsScreen)
{
    struct Expected
    {
        int id;
        const char* screen;
    };
    const Expected screens[] = {
        {ScreenId::Loading, "LoadingScreen"},
        {ScreenId::Game, "GameScreen"},
        {ScreenId::MapMaker, "MapMakerScreen"},
        {ScreenId::EntityMaker, "EntityMakerScreen"},
        {ScreenId::Options, "OptionsScreen"},
        {ScreenId::Credits, "CreditsScreen"},
        {ScreenId::Animator, "AnimatorScreen"},
        {ScreenId::Cemetery, "CemeteryScreen"},
        {ScreenId::Mods, "ModsScreen"},
        {ScreenId::DataTable, "DataTableScreen"},
        {ScreenId::WorldGeneration, "WorldGenerationScreen"},
        {ScreenId::ProceduralMapMaker, "ProceduralMapMakerScreen"},
        {ScreenId::PlayerCreation, "PlayerCreationScreen"},
        {ScreenId::MainMenu, "MainMenuScreen"},
    };
    composeProgram(game, systems);
    game.addLoadingScreen();
    game.addScreens();
    ASSERT_EQ(game.getScreenList().size(), ScreenId::count);
    for (const Expected& expected : screens) {
        EXPECT_TRUE(expected.id == ScreenId::Loading || game.hasScreen(expected.id)) << expected.screen;
        const Kelvane::IGameScreen* screen = game.getScreenList().getScreen(expected.id);
        ASSERT_NE(screen, nullptr) << expected.screen;
        EXPECT_EQ(className(typeid(*screen)), expected.screen);
    }
}

TEST_F(ProgramComposition, EveryRowOfTheHistoryHasItsSimulator)
{
    for (const SimulatorRow& row : simulatorTable) {
        if (row.make == nullptr) {
            ADD_FAILURE() << row.name << " has no simulator";
            continue;
        }
        const std::unique_ptr<SimulatorInterface> simulator = row.make();
        ASSERT_NE(simulator, nullptr) << row.name;
        const SimulatorInterface& made = *simulator;
        EXPECT_EQ(className(typeid(made)), row.name);
    }
}

// What start-up hands the lower layers: spawning's services, the history's item rules and pardons, the
// statistics' player and clock, the front end's backdrop, the region's actors on loading and the
// calendar ages are read on.
TEST_F(ProgramComposition, EveryServiceHookHasItsRealOwner)
{
    composeProgram(game, systems);
    startServiceHooks();

    const EntityServices services = EntityDatabase::instance().services();
    const EntityServices standIns = defaultEntityServices();
    EXPECT_TRUE(replaced(services.playerEntity, standIns.playerEntity)) << "playerEntity";
    EXPECT_TRUE(replaced(services.worldTime, standIns.worldTime)) << "worldTime";
    EXPECT_TRUE(replaced(services.currentRegion, standIns.currentRegion)) << "currentRegion";
    EXPECT_TRUE(replaced(services.regionResources, standIns.regionResources)) << "regionResources";
    EXPECT_TRUE(replaced(services.addUniqueEntity, standIns.addUniqueEntity)) << "addUniqueEntity";
    EXPECT_TRUE(replaced(services.grantItemAbility, standIns.grantItemAbility)) << "grantItemAbility";
    EXPECT_TRUE(replaced(services.putInBackpack, standIns.putInBackpack)) << "putInBackpack";
    EXPECT_TRUE(replaced(services.recomputeItemStats, standIns.recomputeItemStats)) << "recomputeItemStats";
    EXPECT_TRUE(replaced(services.applyIngredientMaterials, standIns.applyIngredientMaterials))
        << "applyIngredientMaterials";
    EXPECT_TRUE(replaced(services.randomPortrait, standIns.randomPortrait)) << "randomPortrait";
    EXPECT_TRUE(replaced(services.pushLayer, standIns.pushLayer)) << "pushLayer";

    const HistoryItemRules& rules = historyItemRules();
    const HistoryItemRules ruleStandIns = defaultHistoryItemRules();
    EXPECT_TRUE(replaced(rules.setCraftable, ruleStandIns.setCraftable)) << "setCraftable";
    EXPECT_TRUE(replaced(rules.equipSlotForItem, ruleStandIns.equipSlotForItem)) << "equipSlotForItem";
    EXPECT_TRUE(replaced(rules.recomputeCarriedWeight, ruleStandIns.recomputeCarriedWeight))
        << "recomputeCarriedWeight";
    EXPECT_TRUE(static_cast<bool>(historyPardon())) << "the history's pardon";

    // The statistics see the player the rest of the game sees: its health limit follows its endurance
    // (50 and 5 a point of the plain 10) and nobody else's does. Ages are read on the world's calendar.
    const int savedPlayer = playerEntityId;
    WorldClock& clock = WorldClock::instance();
    const WorldClock savedClock = clock;
    Manager manager;
    manager.registerComponents();
    for (const bool isPlayer : {true, false}) {
        const int body = manager.createEntity();
        manager.addComponent(body, Health{});
        manager.addComponent(body, Equipment{});
        playerEntityId = isPlayer ? body : 0;
        updateMaxHealth(manager, body);
        EXPECT_EQ(manager.getComponent<Health>(body).maximum, isPlayer ? 100.0f : 10.0f) << "player " << isPlayer;
    }
    clock.year = 130;
    clock.day = 7;
    EXPECT_EQ(currentWorldDate().year, 130);
    EXPECT_EQ(currentWorldDate().day, 7);
    playerEntityId = savedPlayer;
    clock = savedClock;

    EXPECT_EQ(&frontEndBackdrop(), static_cast<FrontEndBackdrop*>(&MenuBackground::instance()));
    EXPECT_TRUE(static_cast<bool>(SaveGameIO::instance().placeRegionActors)) << "the region's actors";
}
