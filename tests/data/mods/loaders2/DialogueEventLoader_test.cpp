/*
 * Runs loadDialogues and loadEvents on fixture mods and short JSON texts and compares the
 * DialogueDatabase and WorldEventRegistry singletons with what should be left. In both steps a
 * broken entry is dropped alone and logged with its place in the file, while text that does not
 * parse changes nothing. They differ on ids that are already taken: a later mod's dialogue
 * replaces the earlier one, but a later mod's events are renumbered unless the mod overwrites.
 * Several tests seed the registry before the load, so that kept and replaced values can be told
 * apart.
 */
#include "data/mods/loaders2/Loaders2TestSupport.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

namespace {

class DialogueLoader : public Loaders2Test
{
  protected:
    DialogueDatabase& dialogues = DialogueDatabase::instance();
};

TEST_F(DialogueLoader, TheFirstDialogueOfAnIdCountsAndABrokenOneIsSkippedAlone)
{
    loader.loadDialogues("folk", loaders2Mod("folk"));
    ASSERT_EQ(dialogues.dialogues.size(), 2u);
    const DialogueDefinition& greeting = dialogues.getDialogue("12");
    EXPECT_EQ(greeting.name, "Greeting");
    EXPECT_FLOAT_EQ(greeting.chance, 0.5f);
    EXPECT_EQ(greeting.level, 0);
    // A monologue is a list of groups and each group a list of lines; here it is one group of two
    // lines.
    EXPECT_THAT(greeting.monologue, ElementsAre(ElementsAre("Fine reeds today.", "The water is high.")));
    ASSERT_EQ(greeting.multiDialogues.size(), 1u);
    EXPECT_EQ(greeting.multiDialogues[0].entity, "loaders2_Elder");
    EXPECT_THAT(greeting.multiDialogues[0].dialogues, ElementsAre("Hush now."));
    // The third lacks "trigger"; the one after it is still read.
    EXPECT_THAT(log.text(), HasSubstr("[2].trigger: missing"));
    EXPECT_EQ(dialogues.getDialogue("farewell").entity, "loaders2_Elder");
    EXPECT_EQ(linesWith("Loaded 2 dialogues."), 1);
}

TEST_F(DialogueLoader, ALaterModReplacesADialogueWholeAndAnUnparsableFileChangesNothing)
{
    loader.loadDialogues("folk", loaders2Mod("folk"));
    loader.loadDialogues("later",
                         writeMod("dialogues.json", R"({"b": {"id": "12", "name": "Other", "trigger": 5,
        "chance": 1}})"));
    // The file is an object this time, and its outer key "b" plays no part: the inner "id" decides
    // which dialogue is replaced.
    EXPECT_EQ(dialogues.getDialogue("12").name, "Other");
    // The new definition has no "monologue". Had the two been merged, the lines of the first mod
    // would still be here.
    EXPECT_TRUE(dialogues.getDialogue("12").monologue.empty());

    loader.loadDialogues("broken", loaders2Mod("broken"));
    EXPECT_EQ(dialogues.dialogues.count("ok"), 0u);
    // Still "12" and "farewell", as before the file that could not be read.
    EXPECT_EQ(dialogues.dialogues.size(), 2u);
}

TEST_F(DialogueLoader, LineGroupsOfTheWrongShapeFailTheDialogue)
{
    // Only a list of lists of texts is accepted, so a bare text, a flat list and a number in place
    // of a line each fail.
    for (const char* monologue : {R"("one line")", R"(["one line"])", R"([[1]])"}) {
        SCOPED_TRACE(monologue);
        loader.loadDialogues("shape", writeMod("dialogues.json", std::string(R"([{"id": "d", "name": "D",
            "trigger": 1, "chance": 1, "monologue": )") + monologue + "}]"));
        EXPECT_EQ(dialogues.dialogues.count("d"), 0u);
    }
    // The log is not emptied between the rounds, so the three cases add up to three messages.
    EXPECT_EQ(linesWith("Unable to load dialogues from file"), 3);
}

class EventLoader : public Loaders2Test
{
  protected:
    WorldEventRegistry& registry = WorldEventRegistry::instance();
};

TEST_F(EventLoader, ReadsEventsSpawnsRangeAndEnding)
{
    loader.loadEvents("folk", loaders2Mod("folk"), false);
    EXPECT_EQ(registry.howOftenMin, 2);
    EXPECT_EQ(registry.howOftenMax, 4);
    ASSERT_EQ(registry.events.size(), 2u);
    const WorldEvent& mist = registry.events.at(1);
    EXPECT_EQ(mist.minLevel, 3);
    EXPECT_EQ(mist.triggerTurnFirst, 10);
    EXPECT_EQ(mist.triggerTurnLast, 20);
    EXPECT_TRUE(mist.messagePersists);
    EXPECT_THAT(mist.disabledEvents, ElementsAre(2));
    const WorldEvent& other = registry.events.at(2);
    EXPECT_EQ(other.minLevel, 1);
    // INT_MAX is the largest int, so no turn number lies above this limit.
    EXPECT_EQ(other.triggerTurnLast, INT_MAX);
    ASSERT_EQ(other.spawns.size(), 2u);
    EXPECT_EQ(other.spawns[0].entity, -1);
    EXPECT_EQ(other.spawns[0].maxRangeFromPlayer, INT_MAX);
    EXPECT_EQ(other.spawns[1].count, 2);
    // A turn range of one number fails its event only.
    EXPECT_THAT(log.text(), HasSubstr("events[2].trigger_turn_between: expected at least 2 numbers"));
    EXPECT_THAT(registry.flowTargets, ElementsAre(glm::ivec3(5, 6, 0), glm::ivec3(5, 6, 7)));
    EXPECT_FLOAT_EQ(registry.flowSpeedMs, 80.0f);
    // The older sound name form reaches the mod's own file.
    EXPECT_EQ(assets.eventSounds.count(2), 1u);
    EXPECT_EQ(linesWith("Loaded 2 world events."), 1);
}

TEST_F(EventLoader, ALaterModsEventsAreNumberedInABlockOfTheirOwnUnlessItOverwrites)
{
    // Ids 1 to 40 are taken, so the file's ids 1, 2 and 3 would clash if they were stored as
    // written.
    for (int id = 1; id <= 40; ++id)
        registry.events[id].id = id;
    const std::string mod = writeMod("events.json", R"({"events": [{"id": 3}, {"id": 1}, {"id": 2}]})");
    loader.loadEvents("second", mod, false);
    // 40 seeded events and 3 new ones. The new ones get ids above 10000, and the stored event's
    // own id is changed along with its key.
    EXPECT_EQ(registry.events.size(), 43u);
    EXPECT_EQ(registry.events.at(10001).id, 10001);
    EXPECT_EQ(registry.events.count(10003), 1u);

    // With the overwrite flag the 43 events are removed first. Nothing is left to clash with, so
    // id 3 is stored as written.
    loader.loadEvents("second", mod, true);
    EXPECT_EQ(registry.events.size(), 3u);
    EXPECT_EQ(registry.events.count(3), 1u);
}

TEST_F(EventLoader, BrokenEventsAreSkippedAndBrokenSettingsKeepTheirValues)
{
    // Neither value equals what the reset leaves (0 and an empty list), so a load that wrote
    // defaults over them would be noticed.
    registry.howOftenMin = 9;
    registry.flowTargets = {glm::ivec3(1, 1, 1)};
    loader.loadEvents("broken", loaders2Mod("broken"), false);
    EXPECT_EQ(registry.howOftenMin, 9);
    EXPECT_THAT(registry.flowTargets, ElementsAre(glm::ivec3(1, 1, 1)));
    // Spawns name entities by number; a text entity fails that event.
    EXPECT_THAT(registry.events, ElementsAre(Pair(6, testing::_)));
    EXPECT_THAT(log.text(), HasSubstr("events[0].id: missing"));
    EXPECT_THAT(log.text(), HasSubstr("events[1].spawns[0].entity"));
    EXPECT_THAT(log.text(), HasSubstr("ending.flow_map.targets: missing"));

    // A file that does not parse removes nothing, even for a mod that overwrites.
    loader.loadEvents("torn", writeMod("events.json", R"({"events": [)"), true);
    EXPECT_EQ(registry.events.size(), 1u);
}

TEST_F(EventLoader, AnIdThatHasASoundKeepsIt)
{
    // The folk mod has a sound for event 2. Channel 7 marks the seeded entry, so that it can be
    // recognised after the load.
    assets.eventSounds[2] = Kelvane::SoundEffect();
    assets.eventSounds[2].channel = 7;
    loader.loadEvents("folk", loaders2Mod("folk"), false);
    EXPECT_EQ(assets.eventSounds.at(2).channel, 7);
}

} // namespace
