// Spawning a stored definition reads it once into a plan kept until the definition is stored again. What
// comes out must be what reading the definition's data anew for each entity gives, draw for draw.

#include <array>
#include <string>
#include <vector>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/util/Random.h"
#include "components/Glyph.h"
#include "components/Height.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Resource.h"
#include "components/Value.h"
#include "components/Weight.h"
#include "data/entities/DefinitionTemplates.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/EntityTestSupport.h"
#include "data/manager/EntityBlocks.h"

namespace {

// Name, height and first cell vary so that the same id can be stored again with content that tells
// the versions apart. The second frame takes the next cell: 287 gives frames 287 and 288.
nlohmann::json wallDefinition(const std::string& name, int height, int cell)
{
    return {{"id", "rock_wall"},
            {"name", name},
            {"description", ""},
            {"components", {"name", "background", "glyph", "collidable", "block_light", "height"}},
            {"background", {{"color", {60, 58, 56}}}},
            {"glyph",
             {{"frames",
               {{{"color", {120, 116, 110}}, {"delay", 100}, {"index", cell}},
                {{"color", {90, 80, 70}}, {"delay", 100}, {"index", cell + 1}}}},
              {"random_frame_start", true}}},
            {"height", height}};
}

// Loads the fixture definitions and two more of its own before each test. The map is kept as a
// member so that a test can change an entry and load the whole set again, or copy one as the base
// of a bad definition.
class SpawnPlanTest : public EntityWorld
{
  protected:
    SpawnPlanTest()
    {
        EntityTemplates::instance().start();
        // The tag that tagged_bad_height carries. Its spawn shows up in log.uniqueEntities, which
        // is how the bad value test sees that the components before the bad one did their work.
        CharacterDatabase::instance().addTag("unique_tag", "Unique", {5});
        definitions = entityFixtures({"spawn.json", "equipment.json"});
        definitions["rock_wall"] = wallDefinition("Rock Wall", 2, 287);
        // A bad value after a component whose spawn tells the game something.
        definitions["tagged_bad_height"] = {{"id", "tagged_bad_height"},
                                            {"name", "Marker"},
                                            {"components", {"name", "tags", "height"}},
                                            {"tags", {"unique_tag"}},
                                            {"height", 1}};
        database().loadDefinitions(definitions);
    }

    // Every entity the run made in `into`, as the save files write them, ids included.
    static std::string savedText(const Manager& into, int from, int to)
    {
        // Both runs are written with the same made-up names, T1, T2 and so on, which is enough for
        // comparing their texts. Types count from 1 up to and including kComponentTypeCount.
        ComponentSaveNames names;
        for (int type = 1; type <= kComponentTypeCount; ++type)
            names.set(type, "T" + std::to_string(type));
        std::string text;
        // Both ends are included. The range comes from the id counter, so ids that this manager
        // does not hold are passed over.
        for (int id = from; id <= to; ++id)
            if (into.entities.contains(id))
                writeEntityBlock(text, into, id, names);
        return text;
    }

    std::map<std::string, nlohmann::json> definitions;
};

TEST_F(SpawnPlanTest, RunsOfOneDefinitionSpawnWhatReadingItsDataForEachEntitySpawns)
{
    // Starting 1000 past the current counter keeps the repeated ids away from those already handed
    // out.
    const int start = Manager::instance().entityCounter + 1000;
    for (const std::string id : {"rock_wall", "test_item", "test_creature", "test_place", "eq_knight"}) {
        SCOPED_TRACE(id);
        // Each run has a manager of its own, so the same ids can be made twice without meeting.
        // The id counter is not part of that: it belongs to Manager::instance() and has to be set
        // back by hand.
        struct Run
        {
            Manager into;
            std::vector<int> ids;
            std::uint64_t nextDraw = 0;
        };
        std::array<Run, 2> runs;
        // The index also chooses the route: run 0 reads the definition's JSON for each entity, run
        // 1 goes through createEntity and its plan.
        for (std::size_t planned = 0; planned < runs.size(); ++planned) {
            Run& run = runs[planned];
            run.into.registerComponents();
            // Ids are part of the saved text, so both runs must count from the same number, just
            // as they must draw from the same seed.
            Manager::instance().entityCounter = start;
            Kelvane::seedRandom(91);
            // Several entities in a row, since the first spawn may have to make the plan and the
            // later ones reuse it.
            for (int i = 0; i < 4; ++i) {
                const Kelvane::GridPosition at{i, 3, -1};
                run.ids.push_back(planned ? database().createEntity(id, at, run.into, 0, 5)
                                          : database().spawnFromDefinition(
                                                run.into, database().getDefinitionJson(id), at, 5, 0, 0, {}));
            }
            // One more draw after the spawns shows where the random sequence stands. A run that
            // drew once more or once less than the other would get a different number here, even
            // if its entities looked alike.
            run.nextDraw = Kelvane::randomUpTo(1u << 30);
        }
        EXPECT_NE(runs[0].ids.front(), 0);
        EXPECT_EQ(runs[1].ids, runs[0].ids);
        EXPECT_EQ(runs[1].nextDraw, runs[0].nextDraw) << "the same draws, as many";
        // The counter bounds the range rather than the last returned id, so that entities made
        // besides the returned ones would be compared too.
        const int last = Manager::instance().entityCounter;
        const std::string plain = savedText(runs[0].into, start, last);
        // Two empty texts would also be equal; finding the definition's id in the text shows that
        // something was written.
        EXPECT_NE(plain.find(";" + id + "\n"), std::string::npos) << plain;
        EXPECT_EQ(savedText(runs[1].into, start, last), plain);
    }
}

TEST_F(SpawnPlanTest, StoringOrReloadingADefinitionIsSeenByTheNextSpawn)
{
    const auto heightOf = [&](int e) { return get<Height>(e).value; };
    // This spawn has to come before the store: it makes the plan that the store must then put out
    // of use.
    const int first = spawn("rock_wall");
    EXPECT_EQ(get<Name>(first).name, "Rock Wall");
    EXPECT_EQ(heightOf(first), 2);

    // The entity editor's store: the definition, then its templates.
    nlohmann::json edited = wallDefinition("Granite Wall", 3, 300);
    database().putDefinition(edited);
    storeDefinitionTemplates("rock_wall", readDefinitionTemplates("rock_wall", edited),
                             EntityTemplates::instance());
    const int second = spawn("rock_wall");
    EXPECT_EQ(get<Name>(second).name, "Granite Wall");
    EXPECT_EQ(heightOf(second), 3);
    EXPECT_EQ(get<Glyph>(second).frames.at(0).cell, 300);

    // The second way in, loading the whole set. Height 4 and cell 310 differ from both earlier
    // versions, so a plan left over from either would show.
    definitions["rock_wall"] = wallDefinition("Basalt Wall", 4, 310);
    database().loadDefinitions(definitions);
    const int third = spawn("rock_wall");
    EXPECT_EQ(get<Name>(third).name, "Basalt Wall");
    EXPECT_EQ(heightOf(third), 4);
    EXPECT_EQ(get<Glyph>(third).frames.at(0).cell, 310);
}

// The plan keeps the templates' own entries: one stored again after the plan was made is what the
// next spawn gets.
TEST_F(SpawnPlanTest, TemplatesStoredAgainAreSeenByTheNextSpawn)
{
    EntityTemplates& templates = EntityTemplates::instance();
    const Value value = templates.getValue("test_item");
    const Weight weight = templates.getWeight("test_item");
    const Resource resource = templates.getResource("test_item");
    // Spawned before the templates change, so that a plan already exists when they are stored
    // again.
    const int first = spawn("test_item");
    EXPECT_EQ(get<Value>(first), value);
    EXPECT_EQ(get<Weight>(first), weight);
    // The item has no quality of its own to compare: its rarity is taken from the resource
    // template's quality.
    EXPECT_EQ(get<Item>(first).rarity, resource.quality);

    Value dearer = value;
    dearer.price += 15;
    Weight heavier = weight;
    heavier.weight += 4.0f;
    Resource finer = resource;
    finer.quality += 1;
    templates.setValue("test_item", dearer);
    templates.setWeight("test_item", heavier);
    templates.setResource("test_item", finer);
    const int second = spawn("test_item");
    EXPECT_EQ(get<Value>(second), dearer);
    EXPECT_EQ(get<Weight>(second), heavier);
    EXPECT_EQ(get<Item>(second).rarity, finer.quality);
    // EntityTemplates is one shared instance, so the old values go back for the tests that run
    // after this one.
    templates.setValue("test_item", value);
    templates.setWeight("test_item", weight);
    templates.setResource("test_item", resource);
}

// A bad value read into the plan fails each spawn where reading it would: after what the components
// before it did, with the same message, and leaving nothing behind.
TEST_F(SpawnPlanTest, ABadValueFailsEverySpawnAtItsOwnComponent)
{
    const std::vector<std::pair<std::string, nlohmann::json>> cases{
        {"height", "tall"},
        {"item", {{"type", "sword"}}},
        {"food", {{"nutrition", "lots"}}},
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        nlohmann::json bad = definitions["tagged_bad_height"];
        // The bad component goes last, so the tags have been handled by the time its value fails.
        // The key names both the component and the field holding its data.
        bad["components"] = {"name", "tags", key};
        bad[key] = value;
        database().putDefinition(bad);
        const std::string reason = "entity definition tagged_bad_height: " + key;
        // The second attempt shows that a failure is repeated in full, and that the first one did
        // not leave a plan that skips the bad value or the tags before it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            log.uniqueEntities.clear();
            try {
                // Reading the data directly lets the error out as an exception, while spawn below
                // reports the same failure by returning 0. The log is cleared between them so that
                // each route must record the tagged entity by itself.
                database().spawnFromDefinition(manager, database().getDefinitionJson("tagged_bad_height"),
                                               {0, 0, 0}, -1, 0, 0, {});
                ADD_FAILURE() << "spawned";
            } catch (const DataReadError& error) {
                // rfind from position 0 can match only at the start, so the message must begin
                // with the reason, such as "entity definition tagged_bad_height: height", and may
                // go on freely after it.
                EXPECT_EQ(std::string(error.what()).rfind(reason, 0), 0u) << error.what();
            }
            EXPECT_EQ(log.uniqueEntities, std::vector<std::string>{"tagged_bad_height"});
            log.uniqueEntities.clear();
            LogCapture errors;
            EXPECT_EQ(spawn("tagged_bad_height"), 0);
            EXPECT_EQ(log.uniqueEntities, std::vector<std::string>{"tagged_bad_height"});
            if (attempt == 0 && key == "height")
                EXPECT_NE(errors.text().find(reason), std::string::npos) << errors.text();
            // Counted after both routes: neither may leave its half-built entity in the manager.
            EXPECT_EQ(manager.entities.size(), 0u);
        }
    }
}

} // namespace
