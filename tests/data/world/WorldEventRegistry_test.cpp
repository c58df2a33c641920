/*
 * Covers merging world events into a registry, where incoming events get new keys if others are
 * already held, and storing dialogues by id. The helper keys returns the held keys in ascending
 * order and also checks that each event's own id was renumbered with its key.
 */
#include <gtest/gtest.h>

#include "data/world/DialogueDatabase.h"
#include "data/world/WorldEventRegistry.h"

namespace {

std::map<int, WorldEvent> eventsWithIds(std::initializer_list<int> ids)
{
    std::map<int, WorldEvent> events;
    for (int id : ids) {
        WorldEvent event;
        event.id = id;
        event.messageText = "event " + std::to_string(id);
        events.emplace(id, event);
    }
    return events;
}

std::vector<int> keys(const std::map<int, WorldEvent>& events)
{
    std::vector<int> held;
    for (const auto& [key, event] : events) {
        held.push_back(key);
        EXPECT_EQ(event.id, key);
    }
    return held;
}

TEST(WorldEventRegistry, MergedEventsAreNumberedInTheBlockAboveTheHighestKey)
{
    struct Case
    {
        std::initializer_list<int> held;
        std::initializer_list<int> added;
        std::vector<int> expected;
    };
    // An empty registry keeps the incoming ids. Otherwise the highest key is rounded up to a
    // multiple of 10000 and the new events are counted from 1 above it, in id order: for 7 the
    // block is 10000, so 2 and 5 become 10001 and 10002. A highest key of 10000 still gives 10001,
    // but 10001 leads to 20001.
    const Case cases[] = {
        {{}, {3, 1}, {1, 3}},
        {{7}, {5, 2}, {7, 10001, 10002}},
        {{3, 10000}, {1}, {3, 10000, 10001}},
        {{10001}, {1, 2}, {10001, 20001, 20002}},
        {{5, 20002}, {9}, {5, 20002, 30001}},
    };
    for (const Case& c : cases) {
        WorldEventRegistry registry;
        registry.mergeEvents(eventsWithIds(c.held), false);
        registry.mergeEvents(eventsWithIds(c.added), false);
        EXPECT_EQ(keys(registry.events), c.expected);
    }

    WorldEventRegistry registry;
    registry.mergeEvents(eventsWithIds({7}), false);
    registry.mergeEvents(eventsWithIds({2}), false);
    EXPECT_EQ(registry.events.at(10001).messageText, "event 2");
    // With true the held events are dropped first, so the id 4 is kept as it came.
    registry.mergeEvents(eventsWithIds({4}), true);
    EXPECT_EQ(keys(registry.events), std::vector<int>{4});
}

TEST(DialogueDatabase, DialoguesAreReplacedWholeById)
{
    DialogueDatabase database;
    DialogueDefinition greeting;
    greeting.id = "greet";
    greeting.name = "Greeting";
    greeting.monologue = {{"Hello"}};
    database.setDialogue(greeting);
    DialogueDefinition shorter;
    shorter.id = "greet";
    shorter.name = "Hi";
    database.setDialogue(shorter);

    EXPECT_EQ(database.getDialogue("greet").name, "Hi");
    EXPECT_TRUE(database.getDialogue("greet").monologue.empty());
    // Comparing addresses shows that an unknown id returns the shared default object itself, not a
    // copy.
    EXPECT_EQ(&database.getDialogue("farewell"), &database.defaultDialogue);
    EXPECT_EQ(database.listDialogues(), (std::map<std::string, std::string>{{"greet", "Hi"}}));
}

} // namespace
