#include <random>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/util/Random.h"
#include "components/Equipment.h"
#include "components/Stackable.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/EntityTestSupport.h"

namespace {

class EquipmentReaderTest : public EntityWorld
{
  protected:
    EquipmentReaderTest() { load({"equipment.json"}); }

    // A person re-defined to a role giving `equipment`; what the re-definition logged.
    std::string redefine(int person, const nlohmann::json& equipment)
    {
        database().putDefinition({{"id", "eq_role"},
                                  {"name", "Role"},
                                  {"components", {"name", "equipment"}},
                                  {"equipment", equipment}});
        LogCapture errors;
        database().applyDefinition(manager, person, "eq_role");
        return errors.text();
    }

    int person()
    {
        database().putDefinition(
            {{"id", "eq_person"}, {"name", "Person"}, {"components", {"name", "position_2d"}}});
        return spawn("eq_person");
    }

    std::string definitionOf(std::uint32_t item)
    {
        const int id = static_cast<int>(item);
        return id != 0 && has<Name>(id) ? get<Name>(id).definitionId : "";
    }

    std::string slotItem(int wearer, EquipmentSlot slot)
    {
        return definitionOf(get<Equipment>(wearer).slot(slot));
    }

    std::vector<int> backpackItems(int wearer)
    {
        std::vector<int> items;
        for (std::uint32_t item : get<Equipment>(wearer).backpack) {
            if (item != 0)
                items.push_back(static_cast<int>(item));
        }
        return items;
    }

    // The first draw of the global generator after seedRandom(seed), as a fraction.
    static double firstDraw(std::uint64_t seed)
    {
        std::mt19937_64 engine(seed);
        return static_cast<double>(engine()) * 0x1p-64;
    }
};

TEST_F(EquipmentReaderTest, WearerGetsItsSlotItemsAndBackpack)
{
    const int knight = spawn("eq_knight");
    ASSERT_NE(knight, 0);

    EXPECT_EQ(slotItem(knight, EquipmentSlot::RightHand), "eq_wand");
    EXPECT_EQ(slotItem(knight, EquipmentSlot::LeftHand), "eq_pack");
    EXPECT_EQ(slotItem(knight, EquipmentSlot::Ring1), "eq_sword");
    // An unknown item leaves the slot empty.
    EXPECT_EQ(get<Equipment>(knight).slot(EquipmentSlot::Belt), 0u);
    // The second coin entry is not spawned: the knight carries a coin already. A chance of 0 never is.
    const std::vector<int> backpack = backpackItems(knight);
    ASSERT_EQ(backpack.size(), 1u);
    EXPECT_EQ(definitionOf(backpack[0]), "eq_coin");
    EXPECT_EQ(get<Stackable>(backpack[0]).count, 5);
    EXPECT_EQ(EntityTemplates::instance().getDisabledSlots("eq_knight"), std::vector<int>{5});

    // The pack wears and carries items of its own.
    const int pack = static_cast<int>(get<Equipment>(knight).slot(EquipmentSlot::LeftHand));
    EXPECT_EQ(slotItem(pack, EquipmentSlot::RightHand), "eq_club");
    EXPECT_EQ(backpackItems(pack).size(), 1u);
}

TEST_F(EquipmentReaderTest, UsableItemsGrantTheirAbilitiesToTheWearer)
{
    const int knight = spawn("eq_knight");
    const auto slot = [&](EquipmentSlot s) { return static_cast<int>(get<Equipment>(knight).slot(s)); };
    const int coin = backpackItems(knight).at(0);
    std::vector<int> granted;
    for (const auto& [wearer, item] : log.grants) {
        if (wearer == knight)
            granted.push_back(item);
    }
    // The reader grants usable slot items and usable stacks; the completion then every worn item and
    // every stack, in slot order.
    EXPECT_EQ(granted, (std::vector<int>{slot(EquipmentSlot::RightHand), coin, slot(EquipmentSlot::LeftHand),
                                         slot(EquipmentSlot::RightHand), slot(EquipmentSlot::Ring1), coin}));
}

TEST_F(EquipmentReaderTest, OneDrawIsSharedByTheEntriesOfASlot)
{
    for (std::uint64_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
        SCOPED_TRACE(seed);
        const double draw = firstDraw(seed);
        Kelvane::seedRandom(seed);
        EXPECT_EQ(slotItem(spawn("eq_shares"), EquipmentSlot::RightHand),
                  draw < 0.5 ? "eq_sword" : "eq_club");
        Kelvane::seedRandom(seed);
        const std::string expected = draw < 0.3 ? "eq_sword" : draw < 0.6 ? "eq_club" : "";
        EXPECT_EQ(slotItem(spawn("eq_maybe"), EquipmentSlot::RightHand), expected);
    }
}

// A bad value fails only once the reader reaches it, and what came before it stays given: a slot reads
// the chances up to the entry drawn and that entry's id, the backpack each entry's chance and id before
// its draw, a stack is read only for an item that stacks, and a worn slot's list is not read at all.
TEST_F(EquipmentReaderTest, ABadValueFailsOnlyWhereTheReaderReachesIt)
{
    using nlohmann::json;
    const json sword{{"id", "eq_sword"}, {"chance", 1}};
    const json often{{"id", "eq_club"}, {"chance", "often"}};
    struct Case
    {
        const char* what;
        json equipment;
        // Empty when nothing fails.
        std::string failure;
        std::string rightHand;
        std::size_t carried = 0;
    };
    const std::vector<Case> cases{
        {"a bad chance after the entry drawn", {{"right_hand", {sword, often}}}, "", "eq_sword"},
        {"a bad chance before it",
         {{"boots", {often, sword}}, {"right_hand", {sword}}},
         "equipment.boots.[0].chance",
         "eq_sword"},
        {"a bad id not drawn", {{"right_hand", {{{"id", true}, {"chance", 0}}, sword}}}, "", "eq_sword"},
        {"a bad id drawn", {{"right_hand", {{{"id", true}, {"chance", 1}}}}}, "equipment.right_hand.[0].id", ""},
        {"a list that is none",
         {{"right_hand", {sword}}, {"boots", "eq_sword"}},
         "equipment.boots: expected an array",
         "eq_sword"},
        {"a bad stack of an item that does not stack",
         {{"right_hand", {{{"id", "eq_sword"}, {"chance", 1}, {"stack", "x"}}}}},
         "",
         "eq_sword"},
        {"a bad stack of one that does",
         {{"right_hand", {{{"id", "eq_coin"}, {"chance", 1}, {"stack", "x"}}}}},
         "equipment.right_hand.[0].stack",
         "eq_coin"},
        {"a bad id in the backpack, never drawn",
         {{"right_hand", {sword}},
          {"backpack", {{{"id", "eq_coin"}, {"chance", 1}}, {{"id", true}, {"chance", 0}}}}},
         "equipment.backpack[1].id",
         "eq_sword",
         1},
        {"a bad stack in the backpack",
         {{"backpack", {{{"id", "eq_coin"}, {"chance", 1}, {"stack", "many"}}}}},
         "equipment.backpack[0].stack",
         ""},
        {"a backpack that is none",
         {{"right_hand", {sword}}, {"backpack", {{"id", "eq_coin"}}}},
         "equipment.backpack",
         "eq_sword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int wearer = person();
        const std::string logged = redefine(wearer, c.equipment);
        if (c.failure.empty())
            EXPECT_EQ(logged, "");
        else
            EXPECT_NE(logged.find("eq_role to entity " + std::to_string(wearer) + ": " + c.failure),
                      std::string::npos)
                << logged;
        EXPECT_EQ(slotItem(wearer, EquipmentSlot::RightHand), c.rightHand);
        EXPECT_EQ(backpackItems(wearer).size(), c.carried);
    }

    const int armed = person();
    ASSERT_EQ(redefine(armed, {{"right_hand", {sword}}}), "");
    database().applyDefinition(manager, armed, "eq_person");
    EXPECT_EQ(redefine(armed, {{"right_hand", "eq_club"}}), "") << "the hand is not empty";
    EXPECT_EQ(slotItem(armed, EquipmentSlot::RightHand), "eq_sword");
}

TEST_F(EquipmentReaderTest, EquipmentWithoutDataIsEmpty)
{
    const int bare = spawn("eq_bare");
    EXPECT_EQ(get<Equipment>(bare), Equipment{});
}

// Every knight's nested spawns add Equipment components (the pack's), so the storage of the knight's
// own Equipment moves while it is being filled; the sanitizer catches a reference kept across.
TEST_F(EquipmentReaderTest, WearerEquipmentIsLookedUpAgainAfterEveryNestedSpawn)
{
    std::vector<int> knights;
    for (int i = 0; i < 64; ++i)
        knights.push_back(spawn("eq_knight"));
    for (int knight : knights) {
        EXPECT_EQ(slotItem(knight, EquipmentSlot::Ring1), "eq_sword");
        EXPECT_EQ(slotItem(knight, EquipmentSlot::LeftHand), "eq_pack");
    }
}

} // namespace
