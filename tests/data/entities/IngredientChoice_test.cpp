/*
 * Checks which ingredients a craftable entity receives when it is spawned: those of its
 * definition, an override, a local resource, the cheapest one, or random picks by quality level.
 * Most tests arrange log.region and the global seed, spawn through the database and read the
 * Craftable component back. The last two call the pool and level functions directly, the final one
 * passing its draws in as plain numbers. Tests that count draws must seed before spawning, because
 * the count is taken from the seed onwards.
 */
#include <random>

#include "Kelvane/util/Random.h"
#include "components/Craftable.h"
#include "data/entities/EntityTestSupport.h"
#include "data/entities/IngredientChoice.h"
#include "data/locations/LocationDatabase.h"

namespace {

class IngredientChoiceTest : public EntityWorld
{
  protected:
    IngredientChoiceTest()
    {
        load({"resources.json"});
        // The two difficulties lie on either side of five: a region at "den" can still yield drawn
        // ingredients, while one at "lair" yields none.
        addPlace("den", 4);
        addPlace("lair", 6);
    }

    // The base destructor does not touch LocationDatabase, which is also a shared singleton, so
    // this class cleans up there itself.
    ~IngredientChoiceTest() override { LocationDatabase::instance().clearSettlements(); }

    static void addPlace(const std::string& id, int difficulty)
    {
        SpecialLocation place;
        place.id = id;
        place.difficulty = difficulty;
        LocationDatabase::instance().addSpecialLocation(place);
    }

    IngredientMap ingredientsOf(const std::string& id, int region, const IngredientMap& override = {})
    {
        const int item = database().createEntity(id, Kelvane::noPosition, manager, 0, region, 0, override);
        // The id must name a definition that gives its entity a Craftable component, since it is
        // read without a check.
        return get<Craftable>(item).ingredients;
    }

    // The draws spawning made since seedRandom(seed): the count of global draws taken so far.
    static int drawsTaken(std::uint64_t seed)
    {
        // Takes the next global value and looks for its position in a fresh engine with the same
        // seed. After two draws it equals the engine's third output, so the loop returns 2. The
        // scaling must match randomDouble exactly, because the values are compared with ==. This
        // call uses up a draw itself, so a second call would count one more; -1 means no match
        // within 64 outputs.
        const double next = Kelvane::randomDouble();
        std::mt19937_64 engine(seed);
        for (int taken = 0; taken < 64; ++taken) {
            if (static_cast<double>(engine()) * 0x1p-64 == next)
                return taken;
        }
        return -1;
    }
};

TEST_F(IngredientChoiceTest, RegionAndOverrideDecideWhereIngredientsComeFrom)
{
    EXPECT_EQ(ingredientsOf("cr_fixed", -1), (IngredientMap{{"res_wood", 2}}));
    EXPECT_EQ(ingredientsOf("cr_fixed", 0), IngredientMap{});
    // The override replaces the ingredients under both region 0 and region -1, so it is not merged
    // with what the definition asks for.
    EXPECT_EQ(ingredientsOf("cr_blade", 0, {{"res_wood", 7}}), (IngredientMap{{"res_wood", 7}}));
    EXPECT_EQ(ingredientsOf("cr_blade", -1, {{"res_wood", 7}}), (IngredientMap{{"res_wood", 7}}));
}

TEST_F(IngredientChoiceTest, FirstLocalResourceOfTheTypeTakesTheWholeAmount)
{
    // The order of this list matters: wood is passed over as another type, and the fine iron comes
    // before the epic, so it takes all three units.
    log.region = RegionResources{{"res_wood", "res_iron_fine", "res_iron_epic"}, ""};
    EXPECT_EQ(ingredientsOf("cr_blade", 0), (IngredientMap{{"res_iron_fine", 3}}));
}

TEST_F(IngredientChoiceTest, NonItemTakesTheCheapestResourceWithoutDrawing)
{
    Kelvane::seedRandom(17);
    // A tie of value goes to the resource met first (in id order).
    EXPECT_EQ(ingredientsOf("cr_hut", 0), (IngredientMap{{"res_copper", 4}}));
    // Zero means the first value of seed 17 was still unused after the spawn.
    EXPECT_EQ(drawsTaken(17), 0);
}

TEST_F(IngredientChoiceTest, UnitsWithoutAnyPricedResourceCountUnderTheEmptyId)
{
    EXPECT_EQ(ingredientsOf("cr_trinket", 0), (IngredientMap{{"", 2}}));
}

TEST_F(IngredientChoiceTest, DifficultyBeyondFiveDrawsButAddsNothing)
{
    log.region = RegionResources{{}, "lair"};
    Kelvane::seedRandom(23);
    EXPECT_EQ(ingredientsOf("cr_blade", 0), IngredientMap{});
    // Three units and one draw per magic slot.
    EXPECT_EQ(drawsTaken(23), 5);
}

TEST_F(IngredientChoiceTest, SameSeedGivesTheSameIngredients)
{
    // Wood is the only local resource and does not serve as the blade's metal, so the units have
    // to be drawn.
    log.region = RegionResources{{"res_wood"}, "den"};
    for (std::uint64_t seed : {3u, 99u, 1234u}) {
        Kelvane::seedRandom(seed);
        const IngredientMap first = ingredientsOf("cr_blade", 0);
        Kelvane::seedRandom(seed);
        EXPECT_EQ(ingredientsOf("cr_blade", 0), first) << seed;
        // Only the metal units are fixed at three. Gems may come on top, so they are checked by id
        // and left out of the sum.
        int units = 0;
        for (const auto& [id, count] : first) {
            if (id.rfind("res_iron", 0) == 0 || id == "res_copper")
                units += count;
            else
                EXPECT_TRUE(id == "res_gem" || id == "res_gem_great") << id;
        }
        EXPECT_EQ(units, 3);
    }
}

TEST_F(IngredientChoiceTest, PoolsHoldPricedResourcesByQuality)
{
    // Pool 4 includes copper as well as iron, so an id's prefix does not decide which pool a
    // resource belongs to.
    const QualityPools iron = buildQualityPools(4);
    EXPECT_EQ(iron.levels[0], (std::vector<std::string>{"res_copper", "res_iron_cheap"}));
    EXPECT_EQ(iron.levels[1], std::vector<std::string>{"res_iron_fine"});
    EXPECT_EQ(iron.levels[4], std::vector<std::string>{"res_iron_epic"});
    // A quality beyond the highest level counts as the highest, which is never drawn.
    EXPECT_EQ(iron.levels[5], std::vector<std::string>{"res_iron_odd"});
    EXPECT_EQ(iron.cheapest, "res_copper");
    const QualityPools none = buildQualityPools(3);
    EXPECT_TRUE(none.cheapest.empty());
    EXPECT_TRUE(none.levels[0].empty());
}

TEST_F(IngredientChoiceTest, DrawPicksTheHighestServedLevelItPasses)
{
    QualityPools full;
    // The choice of level depends on which levels have entries, so one placeholder id in each is
    // enough.
    for (auto& level : full.levels)
        level = {"x"};
    QualityPools gap = full;
    gap.levels[3].clear();
    gap.levels[2].clear();
    QualityPools empty;

    struct Case
    {
        int difficulty;
        double draw;
        const QualityPools* pools;
        int level;
    };
    // Higher difficulty lowers the draw needed: 0.6 stays at level 0 for difficulty 0, while 0.5
    // already gives level 1 for difficulty 2. With levels 2 and 3 empty, a draw of 0.81 at
    // difficulty 3 falls back from 3 to 1. Pools with no entries at all give -1.
    const std::vector<Case> cases{
        {0, 0.6, &full, 0},  {0, 0.61, &full, 1},  {0, 0.999999, &full, 4}, {1, 0.96, &full, 2},
        {2, 0.5, &full, 1},  {2, 0.995, &full, 3}, {3, 0.81, &full, 3},     {3, 0.25, &full, 0},
        {4, 0.11, &full, 1}, {5, 0.96, &full, 4},  {3, 0.81, &gap, 1},      {3, 0.1, &empty, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ingredientLevel(c.difficulty, c.draw, *c.pools), c.level) << c.difficulty << " " << c.draw;

    EXPECT_EQ(magicIngredientLevel(3, 0.96, full), 3);
    EXPECT_EQ(magicIngredientLevel(3, 0.34, full), 1);
    EXPECT_EQ(magicIngredientLevel(4, 0.5, full), 2);
    EXPECT_EQ(magicIngredientLevel(5, 0.05, empty), -1);
}

} // namespace
