/*
 * Checks what an entity gets from using an item that grants an ability, teaches a recipe or raises
 * a skill. The ability comes before the recipe, which has its turn once the ability's effect is
 * already on. A use is an action in the entity's queue, carried out by an update of UseItem; if it
 * succeeds, the item is listed in the user's Equipment as used up. The player's use moves the
 * world clock, while others must wait until the clock leaves room for theirs.
 */
#include "systems/actions/UseItem.h"

#include <gtest/gtest.h>

#include "components/Crafter.h"
#include "components/Effects.h"
#include "components/Skills.h"
#include "components/Usable.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/skills/Milestone.h"
#include "systems/actions/EverydayTestSupport.h"

namespace {

// Provides one ability, one skill with a single milestone, and a player who can craft and has lore
// at level 0 with a potential of 2.
class UsingItems : public EverydayWorld
{
  protected:
    void SetUp() override
    {
        // Has to come first: it sets up the player, who is given components at the end.
        EverydayWorld::SetUp();
        Ability glow;
        glow.id = glow.name = "glow";
        // With the clock at 100, the cast of 2 and this duration put the end of the effect at 122.
        glow.duration = 20.0f;
        glow.castTime = 2.0f;
        AbilityDatabase::instance().replaceAbilities({{"glow", glow}});
        SkillServices services;
        // Looks the player up when called, not now. It holds this, so it may be called only while
        // the fixture lives.
        services.playerEntity = [this] { return player; };
        services.maxSkillPotential = [] { return 5; };
        skills.setServices(services);
        Skill lore;
        lore.id = "lore";
        lore.name = "Lore";
        skills.setSkill(lore);
        Milestone milestone;
        milestone.id = "lore_4";
        milestone.skillId = "lore";
        // This milestone is what holds lore to a potential of 4.
        milestone.requiredLevel = 4;
        skills.setMilestone(milestone);
        give<Crafter>(player);
        giveLore(player, 2);
    }

    // levels holds what has been learned, maxLevels the potential.
    void giveLore(int entity, int potential)
    {
        Skills& known = give<Skills>(entity);
        known.levels["lore"] = 0;
        known.maxLevels["lore"] = potential;
    }

    // Usable takes the ability, the recipe and the skill, in that order.
    int usableItem(Usable usable)
    {
        const int item = spawn();
        give(item, usable);
        give(item, Item(3, 0));
        give(item, Name("scroll", "Scroll", "", "", ""));
        return item;
    }

    // Runs one update only, so an action that has to wait is still in the user's queue afterwards.
    void use(int user, int item)
    {
        queueOf(user).emplace_back(ActionType::Using, "Use", item);
        UseItem(manager).update(16.0f);
    }

    bool usedUp(int user, int item)
    {
        const auto& used = manager.getComponent<Equipment>(user).usedUpItems;
        // The list holds unsigned ids, while entities are plain ints here.
        return std::find(used.begin(), used.end(), static_cast<std::uint32_t>(item)) != used.end();
    }
};

// The first use costs a minute: the clock goes from 100 to 101 and the player's own time stands at
// 1. The effect lasts until 122, so it is still on for the second and third use.
TEST_F(UsingItems, AnItemGivesItsAbilityThenFallsBackToItsRecipe)
{
    const int scroll = usableItem(Usable("glow", "torch_recipe", "lore"));
    use(player, scroll);
    const Effects& effects = manager.getComponent<Effects>(player);
    ASSERT_EQ(effects.activeEffects.size(), 1u);
    EXPECT_FLOAT_EQ(effects.activeEffects[0].endTime, 122.0f);
    EXPECT_EQ(manager.animationQueue.size(), 1u);
    EXPECT_TRUE(manager.getComponent<Crafter>(player).knownRecipes.empty()) << "the ability was enough";
    EXPECT_TRUE(usedUp(player, scroll));
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 101.0f);
    EXPECT_FLOAT_EQ(manager.getComponent<Actor>(player).time, 1.0f);
    EXPECT_NE(lastMessage().find("uses"), std::string::npos);

    // The effect is still on: the same item teaches its recipe instead, and a known recipe still counts.
    use(player, scroll);
    EXPECT_EQ(manager.getComponent<Crafter>(player).knownRecipes, (std::set<std::string>{"torch_recipe"}));
    EXPECT_EQ(manager.getComponent<Effects>(player).activeEffects.size(), 1u);
    // The scroll is still listed from before; emptying the list shows that the third use enters it
    // again.
    manager.getComponent<Equipment>(player).usedUpItems.clear();
    use(player, scroll);
    EXPECT_TRUE(usedUp(player, scroll));
    EXPECT_TRUE(queueOf(player).empty());
}

// From a potential of 2, the book lifts the potential to 3 and the level from 0 to 1. At 4 and at
// 15 nothing changes and the book is not used up, yet the action still leaves the queue, so a book
// with nothing to teach does not block its reader.
TEST_F(UsingItems, ASkillPointRaisesTheUsersOwnPotentialUpToItsCaps)
{
    struct Case
    {
        int potential;
        bool used;
    };
    // The milestones cap lore at 4; a potential of 15 fills the whole cap of 5 + 10 for one skill.
    const Case cases[] = {{2, true}, {4, false}, {15, false}};
    for (const Case& c : cases) {
        const int reader = spawnBeing({8, 8, 0});
        give<Equipment>(reader);
        giveLore(reader, c.potential);
        // Ten minutes behind the clock, so the reader's turn has come.
        manager.getComponent<Actor>(reader).time = 90.0f;
        const int book = usableItem(Usable("", "", "lore"));
        use(reader, book);
        EXPECT_TRUE(queueOf(reader).empty()) << c.potential;
        EXPECT_EQ(usedUp(reader, book), c.used) << c.potential;
        EXPECT_EQ(manager.getComponent<Skills>(reader).maxLevels["lore"], c.potential + (c.used ? 1 : 0));
        if (c.used) {
            EXPECT_EQ(manager.getComponent<Skills>(reader).levels["lore"], 1) << "the reader learns, not the player";
            EXPECT_EQ(manager.getComponent<Skills>(player).levels["lore"], 0);
        }
    }
}

// A use takes a minute. At 99.5 it would end at 100.5, past the clock's 100, so it stays queued;
// at 98.5 it ends at 99.5 and goes ahead. The clock stays at 100, because this user is not the
// player.
TEST_F(UsingItems, OthersWaitForTheirTimeAndNothingUsableIsDropped)
{
    const int reader = spawnBeing({8, 8, 0});
    give<Equipment>(reader);
    give<Crafter>(reader);
    const int scroll = usableItem(Usable("", "torch_recipe", ""));
    manager.getComponent<Actor>(reader).time = 99.5f;
    use(reader, scroll);
    EXPECT_EQ(queueOf(reader).size(), 1u);
    manager.getComponent<Actor>(reader).time = 98.5f;
    UseItem(manager).update(16.0f);
    EXPECT_TRUE(queueOf(reader).empty());
    EXPECT_FLOAT_EQ(manager.getComponent<Actor>(reader).time, 99.5f);
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 100.0f);

    // Aimed at something without a use: dropped, so that it does not hold the queue for ever.
    const int stone = spawn();
    queueOf(player).emplace_back(ActionType::Using, "Use", stone);
    // A second action behind it shows that only the unusable one is dropped.
    queueOf(player).emplace_back(ActionType::Moving, "Move");
    UseItem(manager).update(16.0f);
    ASSERT_EQ(queueOf(player).size(), 1u);
    EXPECT_EQ(queueOf(player).front().type, ActionType::Moving);

    // Item abilities are forbidden in state 22.
    const int charm = usableItem(Usable("glow", "", ""));
    // The Moving left from above would stand ahead of the next use.
    queueOf(player).clear();
    playerState().state = 22;
    use(player, charm);
    EXPECT_FALSE(usedUp(player, charm));
    // The player may have no Effects at all, so that is asked before the component is read.
    EXPECT_FALSE(manager.has<Effects>(player) && !manager.getComponent<Effects>(player).activeEffects.empty());
}

} // namespace
