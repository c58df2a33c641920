#include "ui/GameSetUp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "SourceTree.h"
#include "components/AbilityUser.h"
#include "components/Craftable.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Skills.h"
#include "core/StartUpServices.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/AgeRules.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/portraits/PortraitDatabase.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageLog.h"
#include "data/manager/Manager.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/mods/ModLoader.h"
#include "systems/abilities/UseAbility.h"
#include "systems/actions/Chores.h"
#include "systems/actions/EatAndDrink.h"
#include "systems/actions/PlayerActionInput.h"
#include "systems/actions/RestAndSleep.h"
#include "systems/actions/UseItem.h"
#include "systems/input/KeyBindings.h"
#include "systems/society/Talking.h"
#include "ui/hud/DrawTargeting.h"
#include "ui/conversation/Conversing.h"
#include "ui/hud/DrawActionBar.h"
#include "ui/hud/DrawExitMenu.h"
#include "ui/hud/AnnouncementProcessor.h"
#include "ui/hud/DrawPlayerActionSelection.h"
#include "ui/hud/DrawProgressBar.h"
#include "ui/hud/DrawParty.h"
#include "ui/hud/building/DrawBuildingMenu.h"
#include "systems/movement/InputRangedAttack.h"
#include "ui/frontend/FrontEndTestSupport.h"
#include "ui/hud/DrawGlyph.h"
#include "ui/hud/HudTestSupport.h"
#include "worldgen/WorldgenTestSupport.h"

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

// Clicking the map to walk, to strike and to aim abilities is part of the game as composed.
TEST(GameSetUp, TheTargetingIsInstalled)
{
    SystemFactoryTable table;
    installGameSystems(table);
    const SystemFactory* factory = table.find("DrawTargeting");
    ASSERT_NE(factory, nullptr);
    Manager manager;
    manager.registerComponents();
    EXPECT_NE(dynamic_cast<DrawTargeting*>((*factory)(manager).get()), nullptr);
}

// The game screen's HUD as composed: every panel of the screen is built, none left out in silence.
TEST(GameSetUp, TheHudPanelsAreInstalled)
{
    SystemFactoryTable table;
    installGameSystems(table);
    const std::vector<std::string> missing = table.missing();
    for (const char* name : {"DrawPlayerActionSelection", "AnnouncementProcessor", "DrawActionIcons", "DrawProgressBar",
                             "DrawParty", "DrawDeathMessage", "DrawItemPickup", "DrawMinimap", "InputRangedAttack"}) {
        EXPECT_NE(table.find(name), nullptr) << name;
        EXPECT_EQ(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
    }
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

// The game as main composes it carries out the everyday deeds and reads the keys for them.
TEST(GameSetUp, TheEverydayDeedsAndTheirKeysAreInstalled)
{
    SystemFactoryTable table;
    installGameSystems(table);
    Manager manager;
    const auto builds = [&](const char* name, auto* typed) {
        const SystemFactory* factory = table.find(name);
        if (factory == nullptr)
            return false;
        std::unique_ptr<System> system = (*factory)(manager);
        return dynamic_cast<decltype(typed)>(system.get()) != nullptr;
    };
    EXPECT_TRUE(builds("Idling", static_cast<Idling*>(nullptr)));
    EXPECT_TRUE(builds("CleanUp", static_cast<CleanUp*>(nullptr)));
    EXPECT_TRUE(builds("FillContainer", static_cast<FillContainer*>(nullptr)));
    EXPECT_TRUE(builds("UseItem", static_cast<UseItem*>(nullptr)));
    EXPECT_TRUE(builds("Eat", static_cast<Eat*>(nullptr)));
    EXPECT_TRUE(builds("Drink", static_cast<Drink*>(nullptr)));
    EXPECT_TRUE(builds("Rest", static_cast<Rest*>(nullptr)));
    EXPECT_TRUE(builds("Sleeping", static_cast<Sleeping*>(nullptr)));
    EXPECT_TRUE(builds("InputRecoverStamina", static_cast<InputRecoverStamina*>(nullptr)));
    EXPECT_TRUE(builds("InputDrinking", static_cast<InputDrinking*>(nullptr)));
    EXPECT_TRUE(builds("InputActions", static_cast<InputActions*>(nullptr)));
}

// The game screen as composed has the ability bar and Escape's menu.
TEST(GameSetUp, TheActionBarAndTheExitMenuAreInstalled)
{
    SystemFactoryTable table;
    installGameSystems(table);
    Manager manager;
    manager.registerComponents();
    ASSERT_NE(table.find("DrawActionBar"), nullptr);
    ASSERT_NE(table.find("DrawExitMenu"), nullptr);
    EXPECT_NE(dynamic_cast<DrawActionBar*>((*table.find("DrawActionBar"))(manager).get()), nullptr);
    EXPECT_NE(dynamic_cast<DrawExitMenu*>((*table.find("DrawExitMenu"))(manager).get()), nullptr);
}

// The game screen as composed has the rest of its HUD: each name builds the system it stands for.
TEST(GameSetUp, TheRestOfTheHudIsInstalled)
{
    SystemFactoryTable table;
    installGameSystems(table);
    Manager manager;
    manager.registerComponents();
    const auto builds = [&](const char* name, auto* typed) {
        const SystemFactory* factory = table.find(name);
        if (factory == nullptr)
            return false;
        std::unique_ptr<System> system = (*factory)(manager);
        return dynamic_cast<decltype(typed)>(system.get()) != nullptr;
    };
    EXPECT_TRUE(builds("AnnouncementProcessor", static_cast<AnnouncementProcessor*>(nullptr)));
    EXPECT_TRUE(builds("DrawProgressBar", static_cast<DrawProgressBar*>(nullptr)));
    EXPECT_TRUE(builds("InputRangedAttack", static_cast<InputRangedAttack*>(nullptr)));
    EXPECT_TRUE(builds("DrawParty", static_cast<DrawParty*>(nullptr)));
    EXPECT_TRUE(builds("DrawBuildingMenu", static_cast<DrawBuildingMenu*>(nullptr)));
    EXPECT_TRUE(builds("DrawPlayerActionSelection", static_cast<DrawPlayerActionSelection*>(nullptr)));
}

// Without the composed game ages are read in year 0; composed, they follow the world clock: born on day
// 40 of year 100, a settler is 19 on day 39 of year 120 and 20 from day 40.
TEST(GameSetUp, AgesAreMeasuredOnTheWorldClock)
{
    WorldClock& clock = WorldClock::instance();
    const WorldClock saved = clock;
    SystemFactoryTable table;
    installGameSystems(table);
    Persona persona;
    persona.birthYear = 100;
    persona.birthDay = 40;
    struct Case
    {
        int year, day, age;
    };
    for (const Case& c : {Case{120, 39, 19}, Case{120, 40, 20}, Case{121, 1, 20}}) {
        clock.year = c.year;
        clock.day = c.day;
        EXPECT_EQ(ageInYears(persona, currentWorldDate()), c.age) << c.year << "/" << c.day;
    }
    clock = saved;
    setWorldDateSource({});
}

namespace {

// The core mod loaded as the loading screen loads it, on the recording backend.
class ComposedGame : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        std::filesystem::create_directories("data/mods");
        std::filesystem::create_directory_symlink(sourceRoot() / "data/mods/core_2", "data/mods/core_2");
        std::filesystem::create_directory_symlink(sourceRoot() / "data/Assets", "Assets");
        assets.setCursorLoader([](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        ModLoader::instance().loadMods({"core_2"});
    }
    void TearDown() override
    {
        EntityDatabase::instance().setServices(defaultEntityServices());
        // The registries the load filled are emptied for the tests that follow.
        unloadModsForTests();
        PortraitDatabase::instance().clear();
        FrontEndTest::TearDown();
    }

    ScopedEnv userFolder{"XDG_DATA_HOME", (folder.root() / "user").string().c_str()};
    QuietWorldLog quiet;
};

} // namespace

// The game as composed spawns with the world's own services: a settler of the core mod gets a portrait
// from its race's parts and the occupation its definition names, and a staff made where ashwood grows is
// made of that wood and named and coloured by it.
TEST_F(ComposedGame, SpawningDrawsOnThePortraitsTheRegionsAndTheMaterialsOfTheWorld)
{
    startRegionMap();
    startPortraits();
    SystemFactoryTable table;
    installGameSystems(table);

    RegionMap& map = RegionMap::instance();
    const WorldRegions savedWorld = map.worldRegions;
    map.worldRegions.size = 2;
    map.worldRegions.regions.assign(4, WorldRegion{});
    map.worldRegions.regions[1].features.entries = {NamedCount{"core_2_Ashwood_Log", 3}};
    Manager manager;
    manager.registerComponents();
    EntityDatabase& entities = EntityDatabase::instance();

    const int settler = entities.createEntity("core_2_Hearthfolk_Villager", Kelvane::noPosition, manager, 0, 1, 1);
    ASSERT_NE(settler, 0);
    EXPECT_FALSE(manager.getComponent<Glyph>(settler).layers.empty()) << "a portrait";
    EXPECT_EQ(manager.getComponent<Persona>(settler).occupation, "Villager");

    const int staff = entities.createEntity("core_2_Walking_Staff", Kelvane::noPosition, manager, 0, 1, 0);
    ASSERT_NE(staff, 0);
    EXPECT_EQ(manager.getComponent<Craftable>(staff).ingredients,
              (std::map<std::string, int>{{"core_2_Ashwood_Log", 1}}));
    EXPECT_EQ(manager.getComponent<Name>(staff).getFullName(), "Seasoned Walking Staff");
    EXPECT_EQ(manager.getComponent<Item>(staff).rarity, 2);

    map.worldRegions = savedWorld;
}

// The game as composed gives the player what its skills earn: a level gained is told in the log, and the
// first milestone of a skill brings its abilities. Neither happened while the skills knew no player.
TEST_F(ComposedGame, ThePlayersSkillsTellTheLevelGainedAndUnlockTheirMilestones)
{
    // As the registry starts: what earlier tests gave it is gone.
    SkillDatabase::instance().setServices(gameSkillServices());
    startPlayerEntity();
    SystemFactoryTable table;
    installGameSystems(table);
    Manager manager;
    manager.registerComponents();
    const int player = manager.createDefaultPlayer();
    MessageLog::instance().lines.clear();
    SkillDatabase& skills = SkillDatabase::instance();
    skills.buildExperienceTable();
    {
        Skills& own = manager.getComponent<Skills>(player);
        own.levels["core_2_Arcana"] = 0;
        own.maxLevels["core_2_Arcana"] = 10;
    }

    EXPECT_TRUE(skills.addExperience(manager, player, skills.experienceForLevel(1), "core_2_Arcana", -1));

    std::vector<std::string> owned;
    for (const Ability& ability : manager.getComponent<AbilityUser>(player).abilities)
        owned.push_back(ability.id);
    EXPECT_EQ(owned, (std::vector<std::string>{"core_2_Firebolt", "core_2_Mend"}));
    EXPECT_TRUE(manager.getComponent<Skills>(player).unlockedMilestones.contains("core_2_Arcana_Spark"));
    const auto& lines = MessageLog::instance().lines;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().text.find("Arcana"), std::string::npos) << lines.back().text;

    MessageLog::instance().lines.clear();
    skills.setServices(gameSkillServices());
    setDerivedStatisticsServices({});
    playerEntityId = 0;
}

// Every creature of the core mod is drawn on the map as its definition says: one of no people by its own
// glyph, the cell and colour its definition names, from the glyph sheet and with no portrait over it; one
// of a people by a portrait of its people's parts.
TEST_F(ComposedGame, EveryCreatureIsDrawnOnTheMapAsItsDefinitionSays)
{
    startPortraits();
    const glm::ivec2 savedTiles = settings.tileDimensions;
    settings.tileDimensions = {32, 32};
    HudWorld world;
    world.buildHudWorld();
    // The factory takes its ids from the game's manager.
    Manager& global = Manager::instance();
    global.entityCounter = std::max(global.entityCounter, world.manager.entityCounter);
    EntityDatabase& entities = EntityDatabase::instance();
    struct Placed
    {
        std::string id;
        Kelvane::GridPosition at;
        bool ofAPeople;
    };
    std::vector<Placed> placed;
    for (const auto& [id, definition] : entities.definitions()) {
        const nlohmann::json components = definition.value("components", nlohmann::json::array());
        if (std::find(components.begin(), components.end(), "actor") == components.end())
            continue;
        const int n = static_cast<int>(placed.size());
        const Kelvane::GridPosition at{2 + 2 * (n % 30), 14 + 2 * (n / 30), 0};
        const int entity = entities.createEntity(id, at, world.manager, 0, -1);
        ASSERT_NE(entity, 0) << id;
        TileLayer layer = makeTileEntry(world.manager, entity);
        layer.visible = true;
        layer.fade = 1000;
        world.map.pushLayer(layer, at);
        placed.push_back({id, at, world.manager.has<Humanoid>(entity) &&
                                      !world.manager.getComponent<Humanoid>(entity).race.empty()});
    }
    ASSERT_GT(placed.size(), 40u);

    TextRecordingRenderer renderer;
    renderer.initShaders();
    renderer.initSpriteBatch();
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 4096.0f, 4096.0f));
    // Wide enough to show the whole level round the player, whom the drawing centres.
    Kelvane::Camera2D camera;
    camera.init(Kelvane::Rect(0.0f, 0.0f, 4096.0f, 4096.0f));
    camera.centerOn({10 * 32 + 16, 10 * 32 + 16});
    DrawGlyph(world.manager).drawWorld(renderer, camera);
    const std::vector<Kelvane::QueuedQuad> quads = renderer.queuedQuads();

    const auto same = [](const Kelvane::Rect& a, const Kelvane::Rect& b) {
        return std::abs(a.x() - b.x()) < 1e-4f && std::abs(a.y() - b.y()) < 1e-4f &&
               std::abs(a.width - b.width) < 1e-4f && std::abs(a.height - b.height) < 1e-4f;
    };
    const std::uint32_t portraits = assets.getTileSheet(39).texture.id;
    int peoples = 0;
    for (const Placed& creature : placed) {
        SCOPED_TRACE(creature.id);
        const Kelvane::Rect tile(static_cast<float>(creature.at.x * 32), static_cast<float>(creature.at.y * 32), 32.0f,
                                 32.0f);
        std::vector<Kelvane::QueuedQuad> drawn;
        for (const Kelvane::QueuedQuad& quad : quads)
            if (same(quad.destination, tile))
                drawn.push_back(quad);
        const bool portrait = std::any_of(drawn.begin(), drawn.end(),
                                          [portraits](const auto& quad) { return quad.texture == portraits; });
        if (creature.ofAPeople) {
            ++peoples;
            EXPECT_TRUE(portrait) << "a person wears its portrait";
            continue;
        }
        EXPECT_FALSE(portrait) << "a creature of no people wears no face";
        const Kelvane::TileSheet& glyphs = assets.getGlyphTileSheet(creature.id);
        const nlohmann::json& frames = entities.definitions().at(creature.id).at("glyph").at("frames");
        const bool ownGlyph = std::any_of(drawn.begin(), drawn.end(), [&](const Kelvane::QueuedQuad& quad) {
            return std::any_of(frames.begin(), frames.end(), [&](const nlohmann::json& frame) {
                const nlohmann::json& c = frame.at("color");
                return quad.texture == glyphs.texture.id && same(quad.uv, glyphs.tileUv(frame.at("index").get<int>())) &&
                       quad.color == Kelvane::Color(c[0].get<int>(), c[1].get<int>(), c[2].get<int>(), 255);
            });
        });
        EXPECT_TRUE(ownGlyph) << "drawn by its own glyph, cell and colour";
    }
    EXPECT_GT(peoples, 20);
    renderer.end();
    world.clearHudWorld();
    settings.tileDimensions = savedTiles;
}
