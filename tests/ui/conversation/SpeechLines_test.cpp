/*
 * Checks how dialogue events and direct speak calls become timed speech lines, and how those lines
 * are drawn over their speakers and written to the message logs. The fixture empties the shared
 * dialogue database and gives the player and one creature a name and a Dialogue; each test then
 * adds just the texts it needs. Events travel through Dialogue::pending and Talking::update, while
 * the remaining tests call a speak method or fill talking.lines by hand and look at the list, the
 * recording renderer or the logs. The database is a singleton, so SetUp keeps its contents and
 * TearDown puts them back.
 */
#include "systems/society/Talking.h"

#include "Kelvane/text/Markup.h"
#include "components/Dialogue.h"
#include "components/Humanoid.h"
#include "components/Name.h"
#include "data/world/DialogueDatabase.h"
#include "ui/hud/HudTestSupport.h"

namespace {

struct Timing
{
    std::string text;
    float duration;
    // Time before the line starts. In a chain it is the sum of the durations ahead of it: 1000 +
    // 2000 = 3000 for the third shout below.
    float delay;
    bool shake;

    bool operator==(const Timing&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Timing.
// A failed comparison then prints "Grr.. 1000/0" instead of raw bytes.
void PrintTo(const Timing& timing, std::ostream* out)
{
    *out << timing.text << " " << timing.duration << "/" << timing.delay << (timing.shake ? " shaking" : "");
}

class SpeechLinesTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        savedDialogues = dialogues.dialogues;
        dialogues.dialogues.clear();
        Name name;
        name.name = "Ada";
        manager.addComponent(player, name);
        manager.addComponent(player, Dialogue{});
        // Tests that hide or show the speaker switch the tile stack at these same coordinates.
        speaker = addCreature({14, 10, 0}, 10.0f, 10.0f);
        Name own;
        own.definitionId = "wolf";
        own.name = "Grey";
        manager.addComponent(speaker, own);
        Dialogue talk;
        talk.dialogueIds = {"howl"};
        manager.addComponent(speaker, talk);
    }

    void TearDown() override
    {
        dialogues.dialogues = savedDialogues;
        HudTest::TearDown();
    }

    void define(DialogueDefinition definition)
    {
        dialogues.setDialogue(definition);
    }

    // Only queues the event; nothing is said until Talking::update reads pending. The tests pair
    // kind with the trigger of a definition.
    void event(int entity, int kind, const std::string& text = "")
    {
        manager.getComponent<Dialogue>(entity).pending.push_back(DialogueEntry{kind, 0, text});
    }

    static bool drewText(const TextRecordingRenderer& drawn, const std::string& text)
    {
        return std::any_of(drawn.texts.begin(), drawn.texts.end(),
                           [&](const auto& entry) { return entry.text == text; });
    }

    // Keeps the order of talking.lines, so comparing the result checks the sequence as well as the
    // times.
    static std::vector<Timing> timings(const Talking& talking)
    {
        std::vector<Timing> found;
        for (const SpeechLine& line : talking.lines)
            found.push_back({line.text, line.duration, line.delay, line.shake});
        return found;
    }

    DialogueDatabase& dialogues = DialogueDatabase::instance();
    std::map<std::string, DialogueDefinition> savedDialogues;
    int speaker = 0;
};

TEST_F(SpeechLinesTest, LinesLastByTheirLengthAndFollowOneAnother)
{
    Talking talking(manager);
    DialogueDefinition howl;
    howl.id = "howl";
    howl.trigger = 2;
    // A full chance keeps the test from hanging on a random draw.
    howl.chance = 1.0f;
    howl.monologue = {{"Grr..", "I smell ::short_name here"}};
    define(howl);
    event(speaker, 2);
    // No time passes, so durations and delays still have their starting values when compared.
    talking.update(0.0f);
    // The key of the other party is empty when there is none.
    EXPECT_EQ(timings(talking), (std::vector<Timing>{{"Grr..", 1000.0f, 0.0f, false},
                                                      {"I smell  here", 2000.0f, 1000.0f, false}}));
    EXPECT_TRUE(manager.getComponent<Dialogue>(speaker).pending.empty());

    // The player's reactions take longer texts before reaching their longest.
    DialogueDefinition hurt;
    hurt.id = "ouch";
    hurt.trigger = 7;
    hurt.monologue = {{std::string(45, 'a'), std::string(35, 'b')}};
    define(hurt);
    talking.lines.clear();
    // The player's Dialogue lists no ids, unlike the speaker's; the reaction is found all the
    // same.
    event(player, 7);
    talking.update(0.0f);
    EXPECT_EQ(timings(talking), (std::vector<Timing>{{std::string(45, 'a'), 5000.0f, 0.0f, false},
                                                      {std::string(35, 'b'), 4000.0f, 5000.0f, false}}));
}

// Both conditions are needed to shake: "Hello there!" ends in an exclamation mark but is too long,
// and "Hi." is short but has none.
TEST_F(SpeechLinesTest, ShortShoutsToThePlayerShake)
{
    Talking talking(manager);
    DialogueDefinition shout;
    shout.playerDialogue = {{"Hey!", "Hello there!", "Hi."}};
    talking.speakPlayerDialogue(speaker, shout, manager.getComponent<Position2D>(speaker));
    EXPECT_EQ(timings(talking), (std::vector<Timing>{{"Hey!", 1000.0f, 0.0f, true},
                                                      {"Hello there!", 2000.0f, 1000.0f, false},
                                                      {"Hi.", 1000.0f, 3000.0f, false}}));
}

TEST_F(SpeechLinesTest, EmotesAreOnlySaidWhereThePlayerSees)
{
    DialogueDefinition grin;
    grin.monologue = {{"*grins*", "Well."}};
    for (bool seen : {false, true}) {
        Talking talking(manager);
        map.levelAt(0)->stackAt({14, 10, 0}).front().visible = seen;
        talking.speakMonologue(speaker, grin, manager.getComponent<Position2D>(speaker));
        // An unseen emote leaves no gap behind: "Well." then starts at 0 instead of waiting out
        // the 2000 of the emote.
        std::vector<Timing> expected{{"Well.", 1000.0f, seen ? 2000.0f : 0.0f, false}};
        if (seen)
            expected.insert(expected.begin(), Timing{"*grins*", 2000.0f, 0.0f, false});
        EXPECT_EQ(timings(talking), expected) << seen;
    }
}

TEST_F(SpeechLinesTest, AlliesFurtherThanTenTilesAreNotTalkedTo)
{
    DialogueDefinition chat;
    chat.allyDialogue = {{"You there?", "Yes."}};
    // Eleven tiles from the speaker at x 14, one beyond the limit.
    const int far = addCreature({25, 10, 0}, 10.0f, 10.0f);
    manager.getComponent<ArtificialIntelligence>(speaker).visibleFriends = {static_cast<std::uint32_t>(far)};
    Talking talking(manager);
    EXPECT_FALSE(talking.speakAllyDialogue(speaker, chat, manager.getComponent<Position2D>(speaker)));
    EXPECT_TRUE(talking.lines.empty());

    // Of two at the same distance the lower id answers.
    const int first = addCreature({17, 10, 0}, 10.0f, 10.0f);
    // x 17 and x 11 both lie three tiles from the speaker, so distance alone cannot decide.
    const int second = addCreature({11, 10, 0}, 10.0f, 10.0f);
    manager.getComponent<ArtificialIntelligence>(speaker).visibleFriends = {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second),
                           static_cast<std::uint32_t>(far)};
    ASSERT_TRUE(talking.speakAllyDialogue(speaker, chat, manager.getComponent<Position2D>(speaker)));
    ASSERT_EQ(talking.lines.size(), 2u);
    EXPECT_EQ(talking.lines[0].entity, speaker);
    EXPECT_EQ(talking.lines[1].entity, std::min(first, second));
}

TEST_F(SpeechLinesTest, ASpeakerWithALineQueuedLetsNewEventsGo)
{
    DialogueDefinition howl;
    howl.id = "howl";
    howl.trigger = 2;
    howl.chance = 1.0f;
    howl.monologue = {{"Grr.."}};
    define(howl);
    Talking talking(manager);
    event(speaker, 2);
    talking.update(0.0f);
    event(speaker, 2);
    // Only 10 of the line's 1000 are gone, so the speaker is still busy and the second event is
    // dropped, not kept for later.
    talking.update(10.0f);
    EXPECT_EQ(talking.lines.size(), 1u);
    EXPECT_TRUE(manager.getComponent<Dialogue>(speaker).pending.empty());
    // The line runs out after its time and the next event is heard again.
    talking.update(1000.0f);
    EXPECT_TRUE(talking.lines.empty());
}

// A speaker out of the player's sight is neither drawn nor written into the logs; coming into sight
// while its line lasts, it is both, once.
TEST_F(SpeechLinesTest, WhatIsSaidOutOfSightIsNotWritten)
{
    Talking talking(manager);
    // Pushed straight into the list with no delay, so drawing can be tested without running
    // update.
    talking.lines.push_back(SpeechLine{"Help!", speaker, 1000.0f, 0.0f, false, false});
    talking.lines.push_back(SpeechLine{"Hm.", player, 1000.0f, 0.0f, false, false});
    map.levelAt(0)->stackAt({14, 10, 0}).front().visible = false;
    talking.drawWorld(renderer, camera);
    ASSERT_EQ(MessageLog::instance().lines.size(), 1u);
    EXPECT_EQ(MessageLog::instance().lines[0].text, "Ada: Hm.");
    EXPECT_FALSE(drewText(renderer, "Help!"));

    map.levelAt(0)->stackAt({14, 10, 0}).front().visible = true;
    talking.drawWorld(renderer, camera);
    talking.drawWorld(renderer, camera);
    for (const MessageLog* log : {&MessageLog::instance(), &MessageLog::secondaryInstance()}) {
        ASSERT_EQ(log->lines.size(), 2u);
        EXPECT_EQ(log->lines[1].text, "Grey: Help!");
    }
}

TEST_F(SpeechLinesTest, LinesStackOverTheSpeakerAndReachBothLogsOnceAsPlainText)
{
    const std::string name = "[link=webLink@http://example.org]x";
    manager.getComponent<Name>(speaker).name = name;
    Talking talking(manager);
    for (const char* text : {"one", "two", "three"})
        talking.lines.push_back(SpeechLine{text, speaker, 1000.0f, 0.0f, false, false});
    talking.drawWorld(renderer, camera);
    // The second draw doubles the drawn texts to six, but each log must stay at three lines.
    talking.drawWorld(renderer, camera);

    std::vector<float> heights;
    // The depth sets the lines over the speaker apart from other drawn texts.
    for (const auto& drawn : renderer.texts)
        if (drawn.depth == 190.0f)
            heights.push_back(drawn.position.y);
    ASSERT_EQ(heights.size(), 6u);
    EXPECT_EQ(heights[1] - heights[0], 32.0f);
    EXPECT_EQ(heights[2] - heights[1], 32.0f);
    for (const MessageLog* log : {&MessageLog::instance(), &MessageLog::secondaryInstance()}) {
        ASSERT_EQ(log->lines.size(), 3u);
        // A copy, because parseMarkup rewrites the string it is given. A name stored as live
        // markup would produce a link here and lose its brackets.
        std::string shown = log->lines[0].text;
        Kelvane::ColorRanges colours;
        std::vector<Kelvane::TextLink> links;
        Kelvane::parseMarkup(shown, Kelvane::Color(255, 255, 255, 255), colours, links);
        EXPECT_EQ(shown, name + ": one");
        EXPECT_TRUE(links.empty());
    }
}

} // namespace
