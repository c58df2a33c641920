/*
 * Exercises the rolling of prefixes, suffixes and artifacts onto items, from the tier weights
 * through the choice of an entry to the changes it makes to components. The rules are read from
 * the shared ArtifactData instance, and chance comes from the item engine and the library's own
 * generator, so a test sets the data and, where the outcome depends on chance, the seeds before it
 * generates. The fixture seeds both generators before each test and empties the data after it. The
 * last test checks the name tables on their own, without the fixture.
 */
#include "data/artifacts/ArtifactGenerator.h"

#include <random>

#include <gtest/gtest.h>

#include "components/Armor.h"
#include "components/Craftable.h"
#include "components/Durability.h"
#include "components/Item.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "components/Statistics.h"
#include "components/Tool.h"
#include "components/Usable.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "data/artifacts/ArtifactData.h"
#include "data/artifacts/ArtifactEntry.h"
#include "data/artifacts/ItemTypeNames.h"

using nlohmann::json;

namespace {

// Tier weights (0.5, 0.2, 0.05, 0.01) at every level, one named entry per list.
const json tieredData = json::parse(R"({
    "rarity_roll": [{"prefix": {"base": 0.5, "per_level": 0}}, {"prefix": {"base": 0.2, "per_level": 0}},
                    {"prefix": {"base": 0.05, "per_level": 0}}, {"artifact": {"base": 0.01, "per_level": 0}}],
    "prefixes": {"1": [{"name": "Fine"}], "2": [{"name": "Sturdy", "statistics": {"strength": 2}}],
                 "3": [{"name": "Mighty"}]},
    "suffixes": {"1": [{"name": "of Dust"}], "2": [{"name": "of Stone"}], "3": [{"name": "of Stars"}]},
    "artifacts": [{"name": "Dawnbreaker", "image": 300, "resistances": {"all": 1}}]
})");

// Every roll gives tier 1.
json alwaysTierOne(json prefixes, json suffixes)
{
    // A weight of 1.0 covers the whole range of a draw, so the prefix roll and the suffix roll
    // both land in tier 1 at every level. Tests that use this data can therefore read a missing
    // name as a refusal and not as bad luck.
    return {{"rarity_roll", json::array({{{"prefix", {{"base", 1.0}, {"per_level", 0.0}}}}})},
            {"prefixes", {{"1", std::move(prefixes)}}},
            {"suffixes", {{"1", std::move(suffixes)}}}};
}

// GoogleTest builds a new fixture for each test, so the manager and its entities start empty every
// time. The artifact data and the random engines live outside the fixture and have to be put into
// a known state by hand.
class ArtifactGeneratorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The types are registered before an item is built, including those that only an artifact
        // entry will add, such as Sight or Usable.
        manager.registerComponentType<Armor>();
        manager.registerComponentType<Craftable>();
        manager.registerComponentType<Durability>();
        manager.registerComponentType<Item>();
        manager.registerComponentType<Moveable>();
        manager.registerComponentType<Name>();
        manager.registerComponentType<Sight>();
        manager.registerComponentType<Stackable>();
        manager.registerComponentType<Statistics>();
        manager.registerComponentType<Tool>();
        manager.registerComponentType<Usable>();
        manager.registerComponentType<Weapon>();
        manager.registerComponentType<Weight>();
        // Two separate generators are seeded. Tests that compare with std::mt19937_64(1) rely on
        // the item engine starting from exactly this seed.
        itemRandomEngine().seed(1);
        Kelvane::seedRandom(1);
    }
    // The data belongs to a single shared instance, so without this the rules of one test would
    // still apply in the next.
    void TearDown() override { ArtifactData::instance().data = nullptr; }

    // Builds an item whose full name is "Sword", with empty prefix and suffix, so that a rolled
    // part shows up at once in getFullName. A negative weaponType means that no Weapon component
    // is added; 0 is a real type and does add one.
    int makeItem(int itemType, int weaponType = -1)
    {
        const int item = manager.createEntity();
        manager.addComponent(item, Item(itemType, 7));
        manager.addComponent(item, Name("sword", "Sword", "", "", ""));
        if (weaponType >= 0) {
            Weapon weapon;
            weapon.weaponType = weaponType;
            manager.addComponent(item, weapon);
        }
        return item;
    }

    // Returns a reference into the manager, so assigning through it changes the item itself.
    template <class T> T& get(int item) { return manager.getComponent<T>(item); }
    template <class T> bool has(int item) { return manager.hasComponent(item, Kelvane::componentTypeId<T>); }

    Kelvane::Manager manager;
};

// Shares are handed out from the last tier to the first, and each tier gets at most what the later
// ones have left of 1. With 0.7 and 0.5, the last tier takes 0.5 and the first is cut from 0.7 to
// the remaining 0.5.
TEST_F(ArtifactGeneratorTest, RarestTiersTakeTheirShareFirst)
{
    struct Case
    {
        std::string roll;
        int level;
        std::vector<double> weights;
    };
    // The second case is base plus level times per_level: 0.2 + 3 * 0.1 = 0.5. In the third, 0.1 -
    // 0.2 stays at -0.1 and is not raised to 0. In the fourth, one entry holds two keys and gives
    // two weights, with the artifact first because the JSON library sorts object keys by name.
    const Case cases[] = {
        {R"([{"prefix": {"base": 0.7, "per_level": 0}}, {"prefix": {"base": 0.5, "per_level": 0}}])",
         0,
         {0.5, 0.5}},
        {R"([{"prefix": {"base": 0.2, "per_level": 0.1}}, {"artifact": {"base": 0.1, "per_level": 0}}])",
         3,
         {0.5, 0.1}},
        {R"([{"prefix": {"base": 0.3, "per_level": 0}}, {"prefix": {"base": 0.1, "per_level": -0.2}}])",
         1,
         {0.3, -0.1}},
        {R"([{"prefix": {"base": 0.6, "per_level": 0}, "artifact": {"base": 0.1, "per_level": 0}}])",
         0,
         {0.1, 0.6}},
        {"[]", 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        ArtifactData::instance().data = {{"rarity_roll", json::parse(c.roll)}};
        const std::vector<double> weights = rarityWeights(c.level);
        // Stops the test on a wrong count, since the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(weights.size(), c.weights.size());
        for (std::size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], c.weights[i], 1e-12) << i;
    }
}

// The tier of a draw u: [0, 0.5) 1, [0.5, 0.7) 2, [0.7, 0.75) 3, [0.75, 0.76) an artifact, else none.
TEST_F(ArtifactGeneratorTest, TheTwoDrawsPickPrefixAndSuffixTiers)
{
    ArtifactData::instance().data = tieredData;
    // The bounds are running sums of the tier weights: 0.5, then 0.5 + 0.2 = 0.7, then 0.75, then
    // 0.76. A draw of 0.72 is thus tier 3 and a draw of 0.9 gives nothing.
    const auto tierOf = [](double u) { return u < 0.5 ? 1 : u < 0.7 ? 2 : u < 0.75 ? 3 : u < 0.76 ? 4 : 0; };
    const char* prefixes[] = {"", "Fine", "Sturdy", "Mighty"};
    const char* suffixes[] = {"", "of Dust", "of Stone", "of Stars"};
    int artifacts = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        // A second engine with the same seed predicts the rolls. Multiplying by 2 to the power of
        // -64 maps a 64-bit output to the range from 0 to 1. The prefix must be read before the
        // suffix, and the generator has to make these two draws before it takes any other number
        // from the item engine, or the prediction no longer matches.
        std::mt19937_64 reference(seed);
        const int prefixTier = tierOf(static_cast<double>(reference()) * 0x1p-64);
        const int suffixTier = tierOf(static_cast<double>(reference()) * 0x1p-64);
        itemRandomEngine().seed(seed);
        const int item = makeItem(13, 1);
        generateArtifact(manager, item, 0);
        SCOPED_TRACE(seed);
        // One artifact draw out of the two is enough: it replaces the base name, leaves both parts
        // empty and sets rarity 4, whatever the other draw was.
        if (prefixTier == 4 || suffixTier == 4) {
            ++artifacts;
            EXPECT_EQ(get<Name>(item).name, "Dawnbreaker");
            EXPECT_EQ(get<Item>(item).rarity, 4);
            EXPECT_EQ(get<Item>(item).image, 300);
            // The item had no Armor before; the artifact's "all": 1 adds the component and counts
            // towards fire.
            EXPECT_EQ(get<Armor>(item).fire, 1);
            EXPECT_TRUE(get<Name>(item).prefix.empty() && get<Name>(item).suffix.empty());
            continue;
        }
        EXPECT_EQ(get<Name>(item).prefix, prefixes[prefixTier]);
        EXPECT_EQ(get<Name>(item).suffix, suffixes[suffixTier]);
        // Rarity follows the higher of the two tiers, so a tier 3 prefix with a tier 1 suffix
        // gives 3, and two empty draws leave 0.
        EXPECT_EQ(get<Item>(item).rarity, std::max(prefixTier, suffixTier));
        // Of the named parts only "Sturdy", the tier 2 prefix, carries statistics, so the
        // component must appear with it and with no other.
        EXPECT_EQ(has<Statistics>(item), prefixTier == 2);
    }
    // Guards against the artifact branch never running. The chance per seed is 1 - 0.99 * 0.99,
    // about 0.02, so around 8 of the 400 seeds should reach it.
    EXPECT_GT(artifacts, 0);
}

TEST_F(ArtifactGeneratorTest, ASeedGivesTheSameItemOnEveryRun)
{
    ArtifactData::instance().data = tieredData;
    // Tier 1 gets several prefixes so that the choice within a tier depends on chance too, and two
    // of them are limited to certain item types.
    ArtifactData::instance().data["prefixes"]["1"] =
        json::parse(R"([{"name": "A"}, {"name": "B"}, {"name": "C"},
        {"name": "D", "only": ["head"]}, {"name": "E", "only": ["torso"]}])");
    const auto roll = [this] {
        // Both generators are reset inside the lambda, so each call starts from the same state.
        // The second call works on new entities in the same manager, which means that entity ids
        // must not influence the result.
        itemRandomEngine().seed(77);
        Kelvane::seedRandom(99);
        std::vector<std::string> names;
        for (int i = 0; i < 30; ++i) {
            const int item = makeItem(i % 2 == 0 ? 1 : 13, 1);
            generateArtifact(manager, item, 0);
            names.push_back(get<Name>(item).getFullName());
        }
        return names;
    };
    EXPECT_EQ(roll(), roll());
}

// Items of types 17 and 15, a stack, an item that already has both parts and an entity without a
// Name are passed over. Since the data gives tier 1 on every roll, an item that wrongly got
// through would be renamed.
TEST_F(ArtifactGeneratorTest, ItemsThatDoNotQualifyAreLeftAloneAndDrawNothing)
{
    ArtifactData::instance().data =
        alwaysTierOne(json::parse(R"([{"name": "Fine"}])"), json::parse(R"([{"name": "of Dust"}])"));
    std::vector<int> items;
    items.push_back(makeItem(17));
    items.push_back(makeItem(15));
    const int stack = makeItem(4);
    manager.addComponent(stack, Stackable{});
    items.push_back(stack);
    const int named = makeItem(4);
    get<Name>(named).prefix = "Old", get<Name>(named).suffix = "of Old";
    items.push_back(named);
    const int nameless = manager.createEntity();
    manager.addComponent(nameless, Item(4, 0));
    items.push_back(nameless);

    for (int item : items)
        generateArtifact(manager, item, 10);
    EXPECT_EQ(get<Name>(items[0]).getFullName(), "Sword");
    EXPECT_EQ(get<Name>(named).getFullName(), "Old Sword of Old");
    // The engine still gives the first number of seed 1, which shows that none of the five items
    // used up a draw. Refusal has to come before the roll, or a skipped item would shift the
    // results of later ones.
    EXPECT_EQ(itemRandomEngine()(), std::mt19937_64(1)());

    // A single part does not protect an item: with only the prefix set, both parts are rolled and
    // "Old" is replaced by "Fine".
    const int half = makeItem(22);
    get<Name>(half).prefix = "Old";
    generateArtifact(manager, half, 0);
    EXPECT_EQ(get<Name>(half).getFullName(), "Fine Sword of Dust");
    EXPECT_EQ(get<Item>(half).rarity, 1);
}

// An entry fits through item kinds, weapon kinds and component names, and the two lists treat
// component names differently. In "only", "weight" alone does not admit the helmet although it has
// a Weight; in "except", "durability" is enough to rule it out.
TEST_F(ArtifactGeneratorTest, OnlyAndExceptDecideWhichEntriesFit)
{
    const int sword = makeItem(13, 1);
    const int axe = makeItem(13, 0);
    const int club = makeItem(13, 9);
    const int helmet = makeItem(1);
    manager.addComponent(helmet, Durability{});
    manager.addComponent(helmet, Weight{});
    struct Case
    {
        std::string entry;
        int item;
        int itemType;
        int weaponType;
        bool fits;
    };
    // "weapon" admits the axe of type 0 as well as the club of type 9, while "sword" admits type 1
    // and turns the axe away. The helmet has no Weapon and is passed with type 9. An empty
    // "except" excludes nothing.
    const Case cases[] = {
        {R"({"only": ["sword"]})", sword, 13, 1, true},
        {R"({"only": ["sword"]})", axe, 13, 0, false},
        {R"({"only": ["weapon"]})", axe, 13, 0, true},
        {R"({"only": ["weapon"]})", club, 13, 9, true},
        {R"({"only": ["weight"]})", helmet, 1, 9, false},
        {R"({"only": ["head_armor", "weight"]})", helmet, 1, 9, true},
        {R"({"only": ["head_armor", "durability"]})", sword, 13, 1, false},
        {R"({"except": ["durability"]})", helmet, 1, 9, false},
        {R"({"except": ["durability"]})", sword, 13, 1, true},
        {R"({"except": ["sword"]})", sword, 13, 1, false},
        {R"({"except": ["ring", "amulet"]})", sword, 13, 1, true},
        {R"({"except": []})", sword, 13, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // With a single entry in the list, the result depends on the fit alone and not on which
        // entry chance would choose.
        const json list = json::array({json::parse(c.entry)});
        const json picked = pickArtifactEntry(manager, c.item, c.itemType, list, c.weaponType);
        EXPECT_EQ(picked.is_null(), !c.fits);
    }
    // An empty list and a null one both give null, so a caller can pass on a tier that has no
    // entries.
    EXPECT_TRUE(pickArtifactEntry(manager, sword, 13, json::array(), 1).is_null());
    EXPECT_TRUE(pickArtifactEntry(manager, sword, 13, nullptr, 1).is_null());
}

TEST_F(ArtifactGeneratorTest, EntriesChangeTheComponentsTheyName)
{
    const int item = makeItem(13, 1);
    // Each damage is a minimum, a maximum and a type, where 0 is physical and 1 is fire.
    get<Weapon>(item).damage = {{2, 4, 0}, {1, 1, 2}};
    Durability durability;
    durability.maximum = durability.current = 10;
    manager.addComponent(item, durability);
    Weight weight;
    weight.weight = 4.0f;
    manager.addComponent(item, weight);
    Tool tool;
    // Tool qualities are keyed by tool type: type 9 has quality 3 and type 4 has quality 1.
    tool.qualities = {{9, 3}, {4, 1}};
    manager.addComponent(item, tool);

    applyArtifactEntry(manager, item, json::parse(R"({
        "statistics": {"strength": 2, "willpower": -1},
        "durability": 1.55, "weight": 0.5,
        "resistances": {"fire": 3, "all": 2},
        "change_physical": "fire",
        "damage": {"physical": [1, 1], "fire": [1, 2]},
        "attack_speed": 0.25, "movement_speed": 0.5,
        "sight": {"sight": 2, "threesixty": true},
        "tools": [{"tool_type": 9, "quality": 2}, {"tool_type": 4, "quality": 2}, {"tool_type": 6, "quality": 1}],
        "ability": "flame_strike"
    })"));
    EXPECT_EQ(get<Statistics>(item).strength, 2);
    EXPECT_EQ(get<Statistics>(item).willpower, -1);
    // 10 * 1.55 = 15.5 is cut down to 15, not rounded up, for the maximum and the current value
    // alike.
    EXPECT_EQ(get<Durability>(item).maximum, 15);
    EXPECT_EQ(get<Durability>(item).current, 15);
    EXPECT_EQ(get<Weight>(item).weight, 2.0f);
    // Fire gets its own 3 plus the 2 from "all". Acid gets only the 2, and parry stays 0 because
    // "all" does not reach it.
    EXPECT_EQ(get<Armor>(item).fire, 5);
    EXPECT_EQ(get<Armor>(item).acid, 2);
    EXPECT_EQ(get<Armor>(item).parry, 0);
    // The physical damage turns into fire before the new damage is added. So 2 to 4 becomes fire
    // and grows by 1 to 2 into 3 to 6, and the added physical 1 to 1 finds no physical entry left
    // and goes to the end. In the other order it would have been merged into the first entry.
    EXPECT_EQ(get<Weapon>(item).damage, (std::vector<WeaponDamage>{{3, 6, 1}, {1, 1, 2}, {1, 1, 0}}));
    EXPECT_EQ(get<Weapon>(item).attackSpeed, 0.25f);
    EXPECT_EQ(get<Moveable>(item).speed, 0.5f);
    EXPECT_EQ(get<Moveable>(item).x, -10000000);
    EXPECT_EQ(get<Sight>(item).range, 2);
    EXPECT_TRUE(get<Sight>(item).threesixty);
    // Against an existing Tool the better quality wins: type 9 keeps 3 over 2, type 4 rises from 1
    // to 2, and type 6 is new.
    EXPECT_EQ(get<Tool>(item).qualities, (std::map<int, int>{{4, 2}, {6, 1}, {9, 3}}));
    EXPECT_EQ(get<Usable>(item).ability, "flame_strike");
}

// What an entry does on an item without the component depends on the key: "attack_speed" brings a
// Weapon and "tools" a Tool, but "weight" is ignored where there is no Weight.
TEST_F(ArtifactGeneratorTest, EntriesOnBareItemsAddWhatTheyNeed)
{
    const int ring = makeItem(12);
    Durability fixed;
    fixed.unchangeableMaximum = true;
    manager.addComponent(ring, fixed);
    applyArtifactEntry(manager, ring, json::parse(R"({"durability": 3, "weight": 2, "attack_speed": 1.5,
        "tools": [{"tool_type": 9, "quality": 2}, {"tool_type": 9, "quality": 5}]})"));
    // A factor of 3 would give 30, but unchangeableMaximum keeps the maximum at 10.
    EXPECT_EQ(get<Durability>(ring).maximum, 10);
    EXPECT_FALSE(has<Weight>(ring));
    // The added Weapon gets type 9, the number that weaponTypeFromName also gives for "weapon" and
    // "natural", and a single damage entry of zeros.
    EXPECT_EQ(get<Weapon>(ring).weaponType, 9);
    EXPECT_EQ(get<Weapon>(ring).attackSpeed, 1.5f);
    EXPECT_EQ(get<Weapon>(ring).damage, (std::vector<WeaponDamage>{{0, 0, 0}}));
    // When the Tool is new, the first of two entries for the same type stays, so 2 is kept and the
    // later 5 is dropped.
    EXPECT_EQ(get<Tool>(ring).qualities, (std::map<int, int>{{9, 2}}));
}

// A crafted item keeps, in the order rolled, what its parts did to the numbers its rebuild resets,
// and which of those components they added; durability, tools and ability outlast the rebuild.
TEST_F(ArtifactGeneratorTest, ACraftedItemKeepsWhatItsPartsDidToItsNumbers)
{
    ArtifactData::instance().data =
        alwaysTierOne(json::array({{{"name", "Keen"}, {"weight", 0.5}, {"durability", 2.0}, {"tools", json::array()}}}),
                      json::array({{{"name", "of Sight"}, {"sight", {{"sight", 2}}}, {"ability", "blink"}}}));
    const int crafted = makeItem(13, 1);
    // The Weight is there before the roll so that halving it counts as a change to an existing
    // component and not as an added one.
    manager.addComponent(crafted, Weight{});
    manager.addComponent(crafted, Craftable{});
    const int found = makeItem(13, 1);
    generateArtifact(manager, crafted, 0);
    generateArtifact(manager, found, 0);

    const Craftable& kept = get<Craftable>(crafted);
    ASSERT_EQ(kept.rolledParts.size(), 2u);
    // The parts are stored as JSON text and parsed here, so spacing does not matter. Of the prefix
    // only the weight remains; name, durability and tools are filtered out.
    EXPECT_EQ(json::parse(kept.rolledParts[0]), json({{"weight", 0.5}}));
    EXPECT_EQ(json::parse(kept.rolledParts[1]), json({{"sight", {{"sight", 2}}}}));
    // Sight is the one component among the recorded keys that the item did not have, so its flag
    // stands alone.
    EXPECT_EQ(kept.partsAdded, PartAdded::sight) << "the weapon was there before";
    EXPECT_FALSE(has<Craftable>(found)) << "an item that is never rebuilt keeps nothing";
    EXPECT_EQ(get<Name>(found).suffix, "of Sight");
}

// The prefix name is set before its statistics are applied. The bad strength then ends the whole
// generation, which is why "Odd" stays on the item and the suffix is not rolled onto it.
TEST_F(ArtifactGeneratorTest, MalformedArtifactDataIsLoggedNotThrown)
{
    ArtifactData::instance().data =
        alwaysTierOne(json::parse(R"([{"name": "Odd", "statistics": {"strength": "x"}}])"),
                      json::parse(R"([{"name": "of Dust"}])"));
    const int item = makeItem(4);
    EXPECT_NO_THROW(generateArtifact(manager, item, 1));
    EXPECT_EQ(get<Name>(item).prefix, "Odd");
    EXPECT_TRUE(get<Name>(item).suffix.empty());

    // Here the fault sits in the weights themselves, where text stands in place of base and
    // per_level. The empty object further down has no rarity_roll at all and leaves the item as it
    // was.
    ArtifactData::instance().data = {{"rarity_roll", json::array({{{"prefix", "lots"}}})}};
    EXPECT_NO_THROW(generateArtifact(manager, makeItem(4), 1));
    ArtifactData::instance().data = json::object();
    const int untouched = makeItem(4);
    generateArtifact(manager, untouched, 1);
    EXPECT_EQ(get<Name>(untouched).getFullName(), "Sword");
}

// A weapon name such as "crossbow" maps to the general item type 13, and an unknown name such as
// "hat" to 0. "head" and "legs" cover two types each and may give either, so they are asked
// repeatedly and each answer must be one of the pair.
TEST(ItemTypeNames, KindNamesMapToTheirNumbers)
{
    EXPECT_EQ(itemTypeFromName("crossbow"), 13);
    EXPECT_EQ(itemTypeFromName("shield"), 14);
    EXPECT_EQ(itemTypeFromName("seed"), 24);
    EXPECT_EQ(itemTypeFromName("hat"), 0);
    for (int i = 0; i < 20; ++i) {
        const int head = itemTypeFromName("head");
        EXPECT_TRUE(head == 1 || head == 2);
        const int legs = itemTypeFromName("legs");
        EXPECT_TRUE(legs == 7 || legs == 8);
    }
    EXPECT_EQ(weaponTypeFromName("axe"), 0);
    EXPECT_EQ(weaponTypeFromName("throw"), 11);
    EXPECT_EQ(weaponTypeFromName("weapon"), 9);
    EXPECT_EQ(weaponTypeFromName("natural"), 9);
}

} // namespace
