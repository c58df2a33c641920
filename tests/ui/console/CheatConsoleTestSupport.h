/*
 * Builds the world that the console tests run in and puts back the shared tables they change.
 * SetUp gives the player the records the commands work on, saves the weathers, definitions and key
 * bindings, installs its own weather and entity definitions, and makes the console last. TearDown
 * drops the console first, restores the saved tables and then lets the menu's fixture finish.
 * Tests run lines on the console and read the results through the small helpers at the end of the
 * class.
 */
#pragma once
// The cheat console over the menu's hand-made world: the player (region 40) with every record the
// commands change, a skill, a weather, a craftable and a plain definition, a stackable item and a
// settlement (region 41) the player can be moved into.

#include <memory>
#include <string>
#include <vector>

#include "components/Achievements.h"
#include "components/Consumer.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Moveable.h"
#include "components/Persona.h"
#include "components/Sight.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageLog.h"
#include "data/world/WeatherDatabase.h"
#include "systems/input/KeyBindings.h"
#include "ui/console/CheatConsole.h"
#include "ui/console/CheatLine.h"
#include "ui/menu/MenuTestSupport.h"

class CheatConsoleTest : public MenuTest
{
  protected:
    // The ids are constants because the tests also write them out inside command lines, such as
    // "recipe 9101"; changing one here means changing those lines too.
    static constexpr const char* kSkill = "cc_sword";
    static constexpr const char* kCraftable = "9101";
    static constexpr const char* kPlain = "9102";
    static constexpr const char* kStackable = "9103";
    // Ids as the game's own content names them.
    static constexpr const char* kNamed = "cc_grey_stone";
    // Compared whole with a log line, so every character counts, including the spaces where the
    // pieces join.
    static constexpr const char* kInvalid = "Cheat: Invalid command. Example commands are: heal, exp, "
                                            "skill_p, teleport, spawn, set_stat, recipe, "
                                            "thirst, hunger, time. Check the modding documentation at "
                                            "[Tolvren 2 install dir]/data/docs/index.html for "
                                            "full list of commands.";

    void SetUp() override
    {
        MenuTest::SetUp();
        manager.addComponent(player, Achievements{});
        Equipment purse;
        // Starting amount behind the expected sums: "gold 250" must end at 350, and a refused line
        // must leave 100.
        purse.gold = 100;
        manager.addComponent(player, purse);
        manager.addComponent(player, Persona{});
        manager.addComponent(player, Statistics{});
        manager.addComponent(player, Skills{});
        manager.addComponent(player, Consumer{});
        manager.addComponent(player, Crafter{});
        manager.addComponent(player, Moveable{});
        manager.addComponent(player, Sight{});
        // Set low so that healing shows, and so that a refused "heal " can be told from one that
        // worked.
        manager.getComponent<Health>(player).current = 3.0f;

        Skill skill;
        skill.id = kSkill;
        SkillDatabase::instance().setSkill(skill);
        // Saved before the list is replaced below; TearDown writes both values back.
        savedWeathers = WeatherDatabase::instance().definitions;
        savedWeather = WeatherDatabase::instance().currentWeather;
        WeatherDefinition rain;
        rain.id = "cc_rain";
        rain.name = "Rain";
        // With a single weather in the list, Rain has index 0, which is what the weather cases
        // expect.
        WeatherDatabase::instance().definitions = {rain};
        // No weather is current at the start; 0 would already be Rain and would hide whether the
        // command did anything.
        WeatherDatabase::instance().currentWeather = -1;
        EntityDatabase& entities = EntityDatabase::instance();
        savedDefinitions = entities.definitions();
        // Starts from the definitions already loaded, because loadDefinitions is given the
        // complete map and not just the additions.
        std::map<std::string, nlohmann::json> all = savedDefinitions;
        all[kCraftable] = {{"id", kCraftable},
                           {"name", "Ironwood bow"},
                           {"description", ""},
                           {"components", {"name"}},
                           {"craftable",
                            {{"backgrounds", nlohmann::json::array()},
                             {"biomes", nlohmann::json::array()},
                             {"cooldown", 0},
                             {"magic_slots", 0},
                             {"resource_types", nlohmann::json::array()},
                             {"resources", nlohmann::json::array()},
                             {"time", 5},
                             {"tools", nlohmann::json::array()}}}};
        // Has neither an item nor a craftable part: stash refuses it, recipe remarks on it, and
        // spawn makes separate copies of it.
        all[kPlain] = {{"id", kPlain},
                       {"name", "Grey stone"},
                       {"description", ""},
                       {"components", {"name", "position_2d"}}};
        all[kNamed] = {{"id", kNamed},
                       {"name", "Grey stone"},
                       {"description", ""},
                       {"components", {"name", "position_2d"}}};
        // The stackable component is what makes "spawn 9103 3" one entity with a count of 3.
        all[kStackable] = {{"id", kStackable},
                           {"name", "Flint"},
                           {"description", ""},
                           {"components", {"name", "position_2d", "item", "stackable"}},
                           {"item", {{"image", 2}, {"type", 3}}}};
        entities.loadDefinitions(all);
        // The same type as in the item part of the definition above; the two have to agree.
        EntityTemplates::instance().setItemType(kStackable, 3);
        // The factory hands out the game registry's ids: it learns of those this fixture gave.
        Manager& global = Manager::instance();
        // The lock is held until SetUp returns, so the console is also constructed under it.
        std::unique_lock lock(global.mutex);
        // The maximum only ever raises the counter: with 5 here and 12 in the fixture it becomes
        // 12, while 40 would stay 40.
        global.entityCounter = std::max(global.entityCounter, manager.entityCounter);
        savedBindings = KeyBindings::instance().bindings;
        console = std::make_unique<CheatConsole>(manager);
    }

    void TearDown() override
    {
        // The console was built on the manager, so it goes before the base class tears its world
        // down.
        console.reset();
        EntityDatabase::instance().loadDefinitions(savedDefinitions);
        KeyBindings::instance().bindings = savedBindings;
        WeatherDatabase::instance().definitions = savedWeathers;
        WeatherDatabase::instance().currentWeather = savedWeather;
        // A test may end with the console still open, as after a failed command, so text entry is
        // switched off by hand.
        input.textEntryActive = false;
        input.keyboardCaptured = false;
        MenuTest::TearDown();
    }

    // Texts in the order they were logged, without their colours, ready to compare with a list.
    std::vector<std::string> logLines() const
    {
        std::vector<std::string> texts;
        for (const Kelvane::TextLabel& line : MessageLog::instance().lines)
            texts.push_back(line.text);
        return texts;
    }
    bool cheated() { return manager.getComponent<Achievements>(player).cheatUsed; }
    // Returns a reference, so assigning to it changes the player's record in place.
    template <typename T> T& part() { return manager.getComponent<T>(player); }
    // Changes only the region in the player's position. The tile and map.regionIndex stay as they
    // were, so a test that needs the map there too must set it itself.
    void moveIntoSettlement() { part<Position2D>().region = kSettlementRegion; }

    std::unique_ptr<CheatConsole> console;
    std::map<GameplayKey, KeyBinding> savedBindings;
    std::vector<WeatherDefinition> savedWeathers;
    std::map<std::string, nlohmann::json> savedDefinitions;
    int savedWeather = -1;
};
