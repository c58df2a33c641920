/*
 * Spawns entities from spawn.json and bad.json and checks the components they end up with, how ids
 * are given out, and what remains after a failure. A spawn takes a definition id, a place, a
 * region and a gender, builds the entity in the test's registry and returns its id, or 0 if
 * nothing was built. Ids come from the game's own registry even though the entity is stored in
 * another one. Expected times and dates rest on the fixture's clock, which stands at minute 600.5
 * of day 12 in year 300. The last test spawns from several threads into one registry.
 */
#include <atomic>
#include <set>
#include <thread>

#include "Kelvane/log/LogCapture.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/BlockLight.h"
#include "components/Bounty.h"
#include "components/Collidable.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Crafter.h"
#include "components/DamageApplier.h"
#include "components/Dialogue.h"
#include "components/Durability.h"
#include "components/ExperienceGainer.h"
#include "components/Fighter.h"
#include "components/Food.h"
#include "components/Fuel.h"
#include "components/GlyphTop.h"
#include "components/Height.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/LocationObjective.h"
#include "components/MapConnector.h"
#include "components/Moveable.h"
#include "components/OverlayZone.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Relations.h"
#include "components/RestingPlace.h"
#include "components/Resurrector.h"
#include "components/Seen.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "components/Tags.h"
#include "components/Temporary.h"
#include "components/Tool.h"
#include "components/TransformLiquid.h"
#include "components/Usable.h"
#include "components/Water.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/EntityTestSupport.h"
#include "data/json/JsonRead.h"

namespace {

class EntityFactoryTest : public EntityWorld
{
  protected:
    EntityFactoryTest()
    {
        EntityTemplates::instance().start();
        // The tag has to be known before the creature that carries it is spawned, as the unique
        // entities reported to the log are checked.
        CharacterDatabase::instance().addTag("unique_tag", "Unique", {5});
        // The entries of bad.json tried below get past loading and fail only when they are
        // spawned.
        load({"spawn.json", "bad.json"});
    }
};

TEST_F(EntityFactoryTest, CreatureGetsEveryListedComponentFromItsData)
{
    const int e = spawn("test_creature", {4, 7, 2}, 6);
    ASSERT_NE(e, 0);

    EXPECT_EQ(get<Name>(e), Name("test_creature", "Marsh Strider", "", "", ""));
    EXPECT_EQ(get<Position2D>(e).grid(), Kelvane::GridPosition(4, 7, 2));
    EXPECT_EQ(get<Position2D>(e).region, 6);
    EXPECT_EQ(get<Position2D>(e).lastValue, -1);
    // The actor starts at the present minute of the clock, not at 0.
    EXPECT_EQ(get<Actor>(e).time, 600.5f);
    EXPECT_TRUE(has<Collidable>(e) && has<Seen>(e) && has<BlockLight>(e));
    EXPECT_EQ(get<Sight>(e).range, 9);
    EXPECT_TRUE(get<Sight>(e).infravision && get<Sight>(e).threesixty);
    EXPECT_FALSE(get<Sight>(e).ignoreInfraPenalty);
    EXPECT_EQ(get<Moveable>(e).speed, 1.5f);
    EXPECT_EQ(get<Moveable>(e).x, -10000000);
    EXPECT_GE(get<Persona>(e).birthDay, 1);
    EXPECT_LE(get<Persona>(e).birthDay, 99);
    // The birth year is drawn for an age of 18 to 50 in year 300, which gives 250 to 282.
    EXPECT_GE(get<Persona>(e).birthYear, 300 - 50);
    EXPECT_LE(get<Persona>(e).birthYear, 300 - 18);
    EXPECT_EQ(get<Persona>(e).occupation, "???");
    EXPECT_EQ(get<Fighter>(e).attackNames, (std::vector<std::string>{"Peck", "Kick"}));
    EXPECT_EQ(get<Stamina>(e), Stamina(80.0f, 120.0f, 2.5f));
    EXPECT_EQ(get<ExperienceGainer>(e).level, 3);
    EXPECT_EQ(get<ExperienceGainer>(e).experience, 40);
    EXPECT_EQ(get<Tags>(e).tags, std::vector<std::string>{"unique_tag"});
    // Spawning a creature with the unique tag reports its definition id.
    EXPECT_EQ(log.uniqueEntities, std::vector<std::string>{"test_creature"});
    EXPECT_TRUE(has<Relations>(e) && has<Consumer>(e) && has<Crafter>(e) && has<Bounty>(e));
    EXPECT_EQ(get<ArtificialIntelligence>(e).allies, std::vector<std::string>{"birds"});
    EXPECT_EQ(get<ArtificialIntelligence>(e).enemies, (std::vector<std::string>{"foxes", "12"}));
    EXPECT_EQ(get<ArtificialIntelligence>(e).behaviors, (std::set<int>{2, 5}));
    EXPECT_EQ(get<Dialogue>(e).dialogueIds, std::vector<std::string>{"greet"});
    EXPECT_EQ(get<Height>(e).value, 2);
    // Keys no component comes from add nothing.
    EXPECT_FALSE(has<Player>(e));
}

TEST_F(EntityFactoryTest, GlyphComesFromItsTemplateWithTheOverlayDrawnFromItsData)
{
    const int e = spawn("test_creature");
    // Ends the test if there is no frame, since the next lines read the first one.
    ASSERT_EQ(get<Glyph>(e).frames.size(), 1u);
    EXPECT_EQ(get<Glyph>(e).frames[0].cell, 64);
    EXPECT_EQ(get<Glyph>(e).frames[0].color, Kelvane::Color(10, 20, 30, 255));
    const GlyphTop& top = get<GlyphTop>(e);
    EXPECT_TRUE(top.wind);
    ASSERT_EQ(top.layers.size(), 2u);
    // Both layers are compared with one value, so the order in which they were made does not
    // matter.
    for (const GlyphTopLayer& layer : top.layers)
        EXPECT_EQ(layer, (GlyphTopLayer{7, Kelvane::Color(200, 100, 50, 180), 0.0f, 0.0f, ""}));
}

TEST_F(EntityFactoryTest, ItemGetsItsTemplatesAndData)
{
    const int e = spawn("test_item");
    ASSERT_NE(e, 0);

    EXPECT_EQ(get<Item>(e).itemType, 5);
    EXPECT_EQ(get<Item>(e).image, 73);
    EXPECT_EQ(get<Item>(e).rarity, 2);
    // Whole components are compared where they can be, so fields the definition leaves out are
    // checked as well.
    EXPECT_EQ(get<LightSource>(e), LightSource(4, 0.5f, {}, -1));
    EXPECT_EQ(get<Container>(e).kind, 1);
    EXPECT_EQ(get<Container>(e).capacity, 20);
    EXPECT_EQ(get<Food>(e), Food(12, ""));
    EXPECT_EQ(get<Fuel>(e).burnTime, 300);
    EXPECT_EQ(get<Value>(e).price, 40);
    EXPECT_EQ(get<Weight>(e).weight, 2.5f);
    EXPECT_EQ(get<Weight>(e).extraWeight, 10.0f);
    EXPECT_EQ(get<Armor>(e), Armor(0, 0, 0, 3, 0, 0, 0, 0, 0, 1));
    const Weapon& weapon = get<Weapon>(e);
    EXPECT_EQ(weapon.damage, (std::vector<WeaponDamage>{{2, 4, 1}, {1, 1, 0}}));
    EXPECT_EQ(weapon.weaponType, 3);
    EXPECT_EQ(weapon.attackSpeed, 1.25f);
    EXPECT_EQ(weapon.hitBonus, 3);
    EXPECT_EQ(get<Usable>(e), Usable("shine", "", ""));
    // A new item starts at full durability: current and maximum both come from the one number in
    // the data.
    EXPECT_EQ(get<Durability>(e).current, 25);
    EXPECT_EQ(get<Durability>(e).maximum, 25);
    EXPECT_EQ(get<Durability>(e).damagePerLostDurability, 0);
    EXPECT_FALSE(get<Durability>(e).unchangeableMaximum);
    EXPECT_EQ(get<Stackable>(e).count, 1);
    EXPECT_EQ(get<Resource>(e).affix, "coppery");
    EXPECT_FALSE(get<Water>(e).swimming);
    EXPECT_FALSE(has<Position2D>(e));
}

TEST_F(EntityFactoryTest, PlaceGetsItsTemplatesAndData)
{
    const int e = spawn("test_place", {4, 7, 2});
    ASSERT_NE(e, 0);

    EXPECT_EQ(get<LiquidSource>(e), LiquidSource(2, -1));
    EXPECT_EQ(get<RestingPlace>(e).value, 80);
    const Openable& openable = get<Openable>(e);
    EXPECT_FALSE(openable.open);
    EXPECT_EQ(openable.description, "The lid is off.");
    EXPECT_EQ(openable.height, 0);
    ASSERT_EQ(openable.glyph.frames.size(), 1u);
    EXPECT_EQ(openable.glyph.frames[0].cell, 9);
    // The data gives a duration and the component stores an end time: 30.5 + 600.5 = 631.
    EXPECT_EQ(get<Temporary>(e).endTime, 30.5f + 600.5f);
    // Only the low byte of a channel is kept, so an opacity of 300 becomes 300 - 256 = 44.
    EXPECT_EQ(get<OverlayZone>(e).color, Kelvane::Color(10, 20, 30, 300 & 0xFF));
    EXPECT_EQ(get<DamageApplier>(e), DamageApplier(3, 6, 2, 10.0f, 2.0f, "splash", true));
    EXPECT_EQ(get<TransformLiquid>(e), TransformLiquid("full_well", 15));
    EXPECT_EQ(get<Resurrector>(e).position, Kelvane::noPosition);
    EXPECT_EQ(get<Resurrector>(e).healthRestore, 0.75f);
    EXPECT_EQ(get<Producer>(e).time, 60.0f);
    EXPECT_EQ(get<Producer>(e).delayOnUse, 5.0f);
    // Nothing is in progress on a producer that was just spawned.
    EXPECT_TRUE(get<Producer>(e).progress.empty());
    const RandomResource& spot = get<RandomResource>(e);
    EXPECT_EQ(spot.entities, std::vector<std::string>{"frog"});
    EXPECT_EQ(spot.spawnAt, std::vector<std::string>{"mud"});
    EXPECT_TRUE(spot.multiplySame);
    // "delay_spawn": the first spawn waits a whole period from now.
    EXPECT_EQ(spot.lastSpawnMinute, 600.5f);
    // The day and year are stored with the minute, because the minute alone would not tell one day
    // from the next.
    EXPECT_EQ(spot.lastSpawnDay, 12);
    EXPECT_EQ(spot.lastSpawnYear, 300);
    EXPECT_TRUE(has<LocationObjective>(e));
    EXPECT_EQ(get<Background>(e).color, Kelvane::Color(40, 60, 80, 255));
    EXPECT_EQ(get<Background>(e).movementPenalty, 0.5f);
}

TEST_F(EntityFactoryTest, KeyOrderAndFormsDecideTheComponent)
{
    // Two kind keys in one definition share a single Tool: quality 2 for kind 9 and quality 3 for
    // kind 13.
    EXPECT_EQ(get<Tool>(spawn("miner_woodcutter")).qualities, (std::map<int, int>{{9, 2}, {13, 3}}));
    // A "tool" list keeps the first quality of a kind; a kind key after it joins the same Tool.
    EXPECT_EQ(get<Tool>(spawn("tool_then_miner")).qualities, (std::map<int, int>{{4, 1}, {6, 2}, {9, 2}}));
    // A "tool" list after a kind key joins that key's Tool, which keeps its quality.
    EXPECT_EQ(get<Tool>(spawn("miner_then_tool")).qualities, (std::map<int, int>{{4, 1}, {9, 2}}));

    // The object form can set the damage per lost point and fix the maximum. The plain number form
    // of test_item leaves these at 0 and false.
    const Durability& object = get<Durability>(spawn("durability_object"));
    EXPECT_EQ(object.maximum, 40);
    EXPECT_EQ(object.damagePerLostDurability, 2);
    EXPECT_TRUE(object.unchangeableMaximum);

    // A connector's target is worked out from where it is spawned: from level 2, the stairs lead
    // to level 1 and the ladder below to level 3.
    EXPECT_EQ(get<MapConnector>(spawn("stairs_down", {4, 7, 2})).target, Kelvane::GridPosition(4, 7, 1));
    const MapConnector& ladder = get<MapConnector>(spawn("stairs_object", {4, 7, 2}));
    EXPECT_EQ(ladder.target, Kelvane::GridPosition(4, 7, 3));
    EXPECT_EQ(ladder.oppositeConnector, "stairs_down");

    // Stamina without values of its own starts full at 100 of 100 and does not regenerate.
    EXPECT_EQ(get<Stamina>(spawn("tired")), Stamina(100.0f, 100.0f, 0.0f));
}

TEST_F(EntityFactoryTest, EmptyComponentListGivesARegisteredEntityWithoutComponents)
{
    // The counter is taken from the game's registry, because new ids come from there and not from
    // the registry being filled.
    const int before = Manager::instance().entityCounter;
    const int e = spawn("empty");
    EXPECT_GT(e, before);
    EXPECT_TRUE(manager.entities.contains(e));
    // Component types are numbered from 1 up to and including the count.
    for (int type = 1; type <= kComponentTypeCount; ++type)
        EXPECT_FALSE(manager.hasComponent(e, type));
}

TEST_F(EntityFactoryTest, IdsComeFromTheGameRegistryWhateverTheTarget)
{
    const int first = spawn("empty");
    const int second = spawn("empty");
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Manager::instance().entityCounter, second);
    // The target's own counter is brought up to the id it received, so the two registries agree on
    // the last id used.
    EXPECT_EQ(manager.entityCounter, second);
}

TEST_F(EntityFactoryTest, UnknownDefinitionBuildsNothing)
{
    const int counter = Manager::instance().entityCounter;
    EXPECT_EQ(spawn("no_such_thing"), 0);
    // A failed lookup uses up no id, and nothing is registered.
    EXPECT_EQ(Manager::instance().entityCounter, counter);
    EXPECT_EQ(manager.entities.size(), 0u);
}

TEST_F(EntityFactoryTest, GenderOfTheDefinitionWinsOverTheArgument)
{
    // The hermit's definition fixes gender 1, so the argument 2 is ignored. "anyone" fixes none
    // and takes the argument.
    EXPECT_EQ(get<Humanoid>(spawn("hermit", {0, 0, 0}, -1, 2)).gender, 1);
    EXPECT_EQ(get<Humanoid>(spawn("anyone", {0, 0, 0}, -1, 2)).gender, 2);
    std::set<int> drawn;
    // Without an argument the gender is drawn. With an even draw, the chance that 40 spawns show
    // only one of the two is 2 in 2^40.
    for (int i = 0; i < 40; ++i)
        drawn.insert(get<Humanoid>(spawn("anyone")).gender);
    EXPECT_EQ(drawn, (std::set<int>{1, 2}));
}

TEST_F(EntityFactoryTest, PeopleGetARaceNameSubraceAndPortrait)
{
    Race folk;
    folk.id = "folk";
    folk.maleNamesFile = "folk_male.txt";
    folk.femaleNamesFile = "folk_female.txt";
    folk.subraces = {{"hill", {"hill", "Hill"}}, {"vale", {"vale", "Vale"}}};
    CharacterDatabase::instance().setRace(folk);
    // Only the female list is set, and with a single name, so the drawn name is certain.
    database().nameLists().setList("folk_female.txt", {"Ysolde"});

    const int woman = spawn("villager", {0, 0, 0}, -1, 2);
    EXPECT_EQ(get<Name>(woman).name, "Ysolde");
    EXPECT_EQ(get<Humanoid>(woman).race, "folk");
    // The subrace is drawn, so either may come up. The portrait check below uses the one that was
    // chosen.
    EXPECT_TRUE(get<Humanoid>(woman).subrace == "hill" || get<Humanoid>(woman).subrace == "vale");
    ASSERT_EQ(log.portraits.size(), 1u);
    // The log entry is definition, race, subrace and gender, joined by slashes.
    EXPECT_EQ(log.portraits[0], "villager/folk/" + get<Humanoid>(woman).subrace + "/2");
    EXPECT_EQ(get<Glyph>(woman).layers, (std::vector<PortraitLayer>{PortraitLayer{4, "face", {}, 1}}));

    // No male list: the definition's name stays.
    EXPECT_EQ(get<Name>(spawn("villager", {0, 0, 0}, -1, 1)).name, "Villager");
}

TEST_F(EntityFactoryTest, PlayerRebuiltFromItsDefinitionKeepsItsNameAndPortrait)
{
    Race folk;
    folk.id = "folk";
    folk.maleNamesFile = "folk_male.txt";
    CharacterDatabase::instance().setRace(folk);
    // A list with a name is there on purpose: if the player's name were drawn, it would become
    // "Bram".
    database().nameLists().setList("folk_male.txt", {"Bram"});
    // The id is picked and registered before the entity is built, and is then passed in, so the
    // factory fills this entity and takes no new id.
    log.player = Manager::instance().entityCounter + 1;
    manager.registerEntity(log.player);

    const int player = database().createEntity("villager", {0, 0, 0}, manager, log.player, -1, 1);
    EXPECT_EQ(player, log.player);
    EXPECT_EQ(get<Name>(player).name, "Villager");
    EXPECT_TRUE(log.portraits.empty());
}

TEST_F(EntityFactoryTest, BadValueSpawnsNothingAndNamesDefinitionAndKey)
{
    // The cases are a missing value, a component named twice, a range whose low end is above its
    // high end, and an empty list of colours to draw from.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"bad_sight", "sight.range: missing"},
        {"twice_named", "name: Entity"},
        {"bad_range", "statistics.strength: low 9 is above high 5"},
        {"bare_flowers", "glyph.random_top.colors: needs at least one colour"},
    };
    for (const auto& [id, reason] : cases) {
        SCOPED_TRACE(id);
        // Made anew for each case, so a message from an earlier one cannot satisfy the check.
        LogCapture errors;
        EXPECT_EQ(spawn(id), 0);
        EXPECT_NE(
            errors.text().find("Unable to spawn entity " + id + ": entity definition " + id + ": " + reason),
            std::string::npos)
            << errors.text();
        // The lock is free again and nothing of the half-built entity is left.
        EXPECT_TRUE(manager.mutex.try_lock());
        // The successful try_lock took the lock, so it is given back before the next case spawns.
        manager.mutex.unlock();
        EXPECT_EQ(manager.entities.size(), 0u);
    }
}

TEST_F(EntityFactoryTest, BadValueIsLoggedOncePerLoad)
{
    LogCapture errors;
    spawn("bad_sight");
    spawn("bad_sight");
    const std::string text = errors.text();
    // The first mention of the id is the one followed by ": entity". A second message would put
    // another such match further on, and the two positions would differ.
    EXPECT_EQ(text.find("bad_sight"), text.rfind("bad_sight: entity"));
}

TEST_F(EntityFactoryTest, SpawnIntoAGivenIdThatFailsKeepsTheIdWithoutComponents)
{
    // Lies well beyond the counter, so it cannot be an id that was already given out.
    const int id = Manager::instance().entityCounter + 100;
    manager.registerEntity(id);
    // Called directly, this throws the read error, where spawn logs it and returns 0.
    EXPECT_THROW(database().spawnFromDefinition(manager, database().getDefinitionJson("bad_sight"), {0, 0, 0},
                                                -1, id, 0, {}),
                 DataReadError);
    // The caller registered this id, so the failure removes what was built on it but not the id
    // itself.
    EXPECT_TRUE(manager.entities.contains(id));
    EXPECT_FALSE(has<Name>(id));
}

TEST_F(EntityFactoryTest, TasksSpawnIntoOneRegistryAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 150;
    // Sized before the threads start. Each thread appends only to its own list, so the lists need
    // no lock.
    std::vector<std::vector<int>> spawned(kThreads);
    std::vector<std::thread> threads;
    // The thread number is captured by value, because the loop changes it while threads are
    // starting.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                spawned[t].push_back(spawn(i % 2 ? "test_creature" : "test_item"));
        });
    // All threads must have ended before their lists are read.
    for (std::thread& thread : threads)
        thread.join();

    std::set<int> ids;
    for (const std::vector<int>& list : spawned)
        ids.insert(list.begin(), list.end());
    // A set drops repeats, so 4 * 150 = 600 ids are left only if no two spawns received the same
    // one.
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kThreads * kEach));
    // 0 would mean that one of the spawns failed.
    EXPECT_FALSE(ids.count(0));
    for (int id : ids)
        EXPECT_TRUE(has<Name>(id));
}

} // namespace
