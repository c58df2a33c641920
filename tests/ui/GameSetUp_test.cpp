#include "ui/GameSetUp.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/mods/ModLoader.h"
#include "systems/abilities/UseAbility.h"
#include "systems/society/Talking.h"
#include "ui/conversation/Conversing.h"
#include "systems/input/KeyBindings.h"

// The game as main composes it: once a mod load has finished, the key bindings carry the production
// keys of the mods now loaded.
TEST(GameSetUp, FinishedModLoadHandsTheProductionKeysToTheKeyBindings)
{
    TempWorkFolder folder;
    ScopedEnv userFolder{"XDG_DATA_HOME", (folder.root() / "user").string().c_str()};
    CharacterDatabase& characters = CharacterDatabase::instance();
    const std::vector<ProductionAction> savedActions = characters.productionActions;
    SystemFactoryTable table;
    installGameSystems(table);
    KeyBindings& keys = KeyBindings::instance();

    ProductionAction fishing;
    fishing.id = "fish";
    fishing.name = "Fish";
    fishing.key = "f";
    fishing.actionKey = 'f';
    characters.productionActions = {fishing};
    ModLoader::instance().announceLoadFinished();

    EXPECT_EQ(keys.productionBindings,
              (std::map<std::string, KeyBinding>{{"fish", KeyBinding{"Fish", "f", 'f', false}}}));
    EXPECT_EQ(keys.keyName(8), ">");
    characters.productionActions = savedActions;
}

// Ability uses are carried out by the game as composed, among the attack systems.
TEST(GameSetUp, TheAbilityUseSystemIsInstalled)
{
    SystemFactoryTable table;
    installGameSystems(table);
    const SystemFactory* factory = table.find("UseAbility");
    ASSERT_NE(factory, nullptr);
    Manager manager;
    manager.registerComponents();
    EXPECT_NE(dynamic_cast<UseAbility*>((*factory)(manager).get()), nullptr);
}

// Talking to characters and the lines they say are part of the game as composed.
TEST(GameSetUp, TheGameTalks)
{
    SystemFactoryTable table;
    installGameSystems(table);
    Manager manager;
    ASSERT_NE(table.find("Conversing"), nullptr);
    ASSERT_NE(table.find("Talking"), nullptr);
    EXPECT_NE(dynamic_cast<Conversing*>((*table.find("Conversing"))(manager).get()), nullptr);
    EXPECT_NE(dynamic_cast<Talking*>((*table.find("Talking"))(manager).get()), nullptr);
}
