/*
 * Fixes the save text of AbilityUser and what a copy or a move carries along. The text holds the
 * slots, ability copies, queue, last-use times and known amplifiers in that order, each list led
 * by its count. Reading rebuilds an ability from its id through the installed definition source,
 * then puts the saved item and amplifiers on it. That source is global and outlives a test, so the
 * fixture clears it after each one.
 */
#include "components/AbilityUser.h"

#include <string>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/AbilityCopyText.h"
#include "components/SaveText.h"
#include "Kelvane/ecs/ECStorage.h"

namespace {

class AbilityUserTest : public ::testing::Test
{
  protected:
    // Also runs after a failed assertion, so a source installed by one test cannot change the bare
    // records another expects.
    void TearDown() override { setAbilityDefinitionSource(nullptr); }

    static void defineFireball()
    {
        // Any id but fireball gets a default Ability with an empty id, which plays the part of a
        // definition that no longer exists.
        setAbilityDefinitionSource([](const std::string& id) {
            Ability ability;
            if (id == "fireball") {
                ability.id = "fireball", ability.name = "Fireball", ability.cooldown = 5.0f;
                ability.effects = {{EffectKind::Burn, EffectValue::ofInt(3)}};
            }
            return ability;
        });
    }
};

// Ends in a separator, so callers append the count of abilities directly.
std::string emptySlots()
{
    std::string text = "24|";
    for (int i = 0; i < 24; ++i)
        text += "-1|";
    return text;
}

TEST_F(AbilityUserTest, FreshUserWritesEmptySlotsAndNoLists)
{
    // The four zeros are the counts of abilities, queued entries, last uses and known amplifiers.
    EXPECT_EQ(AbilityUser{}.serialize(), emptySlots() + "0|0|0|0");
}

TEST_F(AbilityUserTest, AbilityCopiesWriteIdItemAndAmplifiersOnly)
{
    Ability plain;
    plain.id = "fireball", plain.name = "not written", plain.range = 7;
    Ability amplified = plain;
    amplified.amplifiers = {"a", "b"};
    amplified.itemEntity = 42;
    EXPECT_EQ(writeAbilityCopy(plain).str(), "fireball*0*0");
    EXPECT_EQ(writeAbilityCopy(amplified).str(), "fireball*42*2*a*b");
}

TEST_F(AbilityUserTest, ReadingRebuildsEachCopyFromItsDefinition)
{
    // Must come before the read, since the copies are filled from the source while the text is
    // being read.
    defineFireball();
    const auto user = readText<AbilityUser>(emptySlots() + "2|fireball*12*1*hot|gone*0*0|0|0|0");
    ASSERT_EQ(user.abilities.size(), 2u);
    const Ability& fireball = user.abilities[0];
    EXPECT_EQ(fireball.name, "Fireball");
    EXPECT_EQ(fireball.cooldown, 5.0f);
    EXPECT_TRUE(fireball.hasEffect(EffectKind::Burn));
    EXPECT_EQ(fireball.itemEntity, 12);
    EXPECT_EQ(fireball.amplifiers, (std::vector<std::string>{"hot"}));
    // A definition that is gone leaves a bare record that still carries its id, so saving again
    // keeps it for when the definition returns.
    EXPECT_EQ(user.abilities[1].id, "gone");
    EXPECT_TRUE(user.abilities[1].name.empty());
    EXPECT_EQ(user.serialize(), emptySlots() + "2|fireball*12*1*hot|gone*0*0|0|0|0");
}

TEST_F(AbilityUserTest, ReadingAddsToWhatIsHeldAndKeepsTailsTheTextLacks)
{
    AbilityUser user;
    user.abilities.push_back(abilityDefinitionCopy("old"));
    user.lastUse["old"] = 10.5f;
    user.knownAmplifiers = {"sharp"};
    user.queued = {9, 9};
    // Two slots, 4 and 5, then one copy, then one queued entry, 7, and the text ends. The copy
    // goes behind the one held, the queue is replaced, and the last uses and known amplifiers stay
    // as they were.
    user.deserialize("2|4|5|1|new*0*0|1|7");
    EXPECT_EQ(user.slots[0], 4);
    EXPECT_EQ(user.slots[1], 5);
    EXPECT_EQ(user.slots[2], -1);
    ASSERT_EQ(user.abilities.size(), 2u);
    EXPECT_EQ(user.abilities[1].id, "new");
    EXPECT_EQ(user.queued, (std::deque<int>{7}));
    EXPECT_EQ(user.lastUse.at("old"), 10.5f);
    EXPECT_EQ(user.knownAmplifiers, (std::set<std::string>{"sharp"}));
}

TEST_F(AbilityUserTest, SlotsBeyondTheActionBarAreReadButNotStored)
{
    // Slots 24 to 29 have no place to go but must still be consumed. If reading stopped after 24
    // of them, the slot value 24 would be taken for the count of abilities.
    std::string text = "30|";
    for (int i = 0; i < 30; ++i)
        text += std::to_string(i) + "|";
    const auto user = readText<AbilityUser>(text + "0|0|1|zap*3.25|0");
    EXPECT_EQ(user.slots[23], 23);
    EXPECT_EQ(user.lastUse.at("zap"), 3.25f);
}

TEST_F(AbilityUserTest, CooldownIsTheLastUseOrZero)
{
    AbilityUser user;
    Ability zap;
    zap.id = "zap";
    EXPECT_EQ(user.getCooldown(zap), 0.0f);
    user.lastUse["zap"] = 1440.25f;
    // The stored time comes back unchanged; nothing is subtracted from it.
    EXPECT_EQ(user.getCooldown(zap), 1440.25f);
}

TEST_F(AbilityUserTest, CopiesStartWithNoAbilityInUse)
{
    AbilityUser user;
    user.defaultAbility = abilityDefinitionCopy("zap");
    user.usedSlot = 3;
    user.targetEntity = 9;
    user.targetPositions = {{1, 2, 0}};
    user.animationQueued = true;
    user.queued = {1};
    user.slots[3] = 0;
    const AbilityUser copy(user);
    EXPECT_EQ(copy.defaultAbility, Ability{});
    EXPECT_EQ(copy.usedSlot, -1);
    EXPECT_EQ(copy.targetEntity, 0);
    EXPECT_TRUE(copy.targetPositions.empty());
    EXPECT_FALSE(copy.animationQueued);
    EXPECT_EQ(copy.queued, user.queued);
    EXPECT_EQ(copy.slots, user.slots);
    AbilityUser assigned;
    // Gives the target an ability of its own, so assignment has to clear it and not merely leave
    // it out of the copying.
    assigned.defaultAbility = abilityDefinitionCopy("other");
    assigned = user;
    EXPECT_EQ(assigned.defaultAbility, Ability{});
    EXPECT_EQ(assigned.usedSlot, -1);
    EXPECT_EQ(assigned.slots[3], 0);
}

// A creature's use in progress survives other creatures getting the component: the list grows by moving.
TEST_F(AbilityUserTest, AGrowingComponentListKeepsEachUseInProgress)
{
    Kelvane::ECStorage<AbilityUser> storage;
    AbilityUser casting;
    casting.usedSlot = 2;
    casting.targetEntity = 7;
    casting.animationQueued = true;
    storage.add(1, std::move(casting));
    for (int id = 2; id < 100; ++id)
        storage.add(id, AbilityUser{});
    // Fetched after the last add, because growth can move the elements and leave an earlier
    // reference dangling. Had growth copied them, usedSlot would be back at -1.
    const AbilityUser& kept = storage.components.front();
    EXPECT_EQ(kept.usedSlot, 2);
    EXPECT_EQ(kept.targetEntity, 7);
    EXPECT_TRUE(kept.animationQueued);
}

} // namespace
