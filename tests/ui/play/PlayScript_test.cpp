/*
 * Checks how the text of a play script becomes a list of steps, and how bad text is refused. Most
 * tests hand a string and a file name to parsePlayScript and compare the verb, words, numbers,
 * file and line of the steps that come back; refusals arrive as PlayScriptError, whose message
 * carries the place and the reason. readPlayScript goes through the same checks from a file on
 * disk. A few tests call the small helpers a step relies on when it is played: the picker entry to
 * click, the inward offset and the screen name lookup. No step is carried out here, so a passing
 * test says a script can be read, not that it plays through.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Kelvane/io/TempWorkFolder.h"
#include "SourceTree.h"
#include "core/ScreenId.h"
#include "ui/play/PlayMenuSteps.h"
#include "ui/play/PlayScript.h"
#include "ui/play/PlayWorldChecks.h"

namespace {

TEST(PlayScript, ReadsEachStepWithItsLineAndWords)
{
    const PlayScript script = parsePlayScript("# the road\n"
                                              "\n"
                                              "key Return\n"
                                              "type \"Ada Lind\"\n"
                                              "click_text \"To Adventure!\" 4 -2.5\n"
                                              "wait screen game 600\n"
                                              "check position noted\n"
                                              "step Up Right\n"
                                              "shot main_menu\n"
                                              "point_tile 1 -1\n"
                                              "click_tile 1 0 right\n"
                                              "drag 700 300 612.5 280\n",
                                              "road.play");
    // ASSERT rather than EXPECT: the lines below index into the steps, and reading past the end of
    // a shorter list would be undefined instead of a plain failure.
    ASSERT_EQ(script.steps.size(), 10u);
    EXPECT_EQ(script.steps[0].line, 3);
    EXPECT_EQ(script.steps[0].verb, "key");
    // Quotes keep a text with a space together as one word, and are themselves dropped.
    EXPECT_EQ(script.steps[1].words, std::vector<std::string>{"Ada Lind"});
    EXPECT_EQ(script.steps[2].words[0], "To Adventure!");
    // Offsets in a text click may be fractions, unlike tile offsets, which must be whole. The
    // parentheses around the vector are needed because the macro would otherwise split its
    // arguments at the comma between the braces.
    EXPECT_EQ(script.steps[2].numbers, (std::vector<double>{4.0, -2.5}));
    EXPECT_EQ(script.steps[3].numbers, std::vector<double>{600.0});
    EXPECT_EQ(script.steps[4].words, (std::vector<std::string>{"position", "noted"}));
    EXPECT_EQ(script.steps[5].words, (std::vector<std::string>{"Up", "Right"}));
    EXPECT_EQ(script.steps[6].line, 9);
    EXPECT_EQ(script.steps[7].numbers, (std::vector<double>{1.0, -1.0}));
    EXPECT_EQ(script.steps[8].numbers, (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(script.steps[8].words.back(), "right");
    // Positions for a drag are fractional too; the four numbers keep the order written, start
    // before end.
    EXPECT_EQ(script.steps[9].numbers, (std::vector<double>{700.0, 300.0, 612.5, 280.0}));
}

// Steps are checked out of script order here, so an index is the place in the text counted from 0:
// "menu_tab 0" is 0 and "click_row partner" is 11.
TEST(PlayScript, TheMenuStepsNameATabAndARegion)
{
    const PlayScript script = parsePlayScript(
        "menu_tab 0\nclick_region -1 2\nwheel -3\nclick_map_button 4\ngold 500\nwait region 20\nclick_link\n"
        "click_row 2\nsetting debug.hidden_d true\nleave_region\nclick_free_region 2\nclick_row partner\n",
        "map.play");
    ASSERT_EQ(script.steps.size(), 12u);
    // A row is picked either by number or by the word "partner". The word leaves the numbers
    // empty, which is how the two forms can be told apart; "click_row 2" above gives the number 2.
    EXPECT_EQ(script.steps[11].words, std::vector<std::string>{"partner"});
    EXPECT_TRUE(script.steps[11].numbers.empty());
    EXPECT_EQ(script.steps[9].verb, "leave_region");
    EXPECT_EQ(script.steps[10].numbers, std::vector<double>{2.0});
    EXPECT_EQ(script.steps[6].verb, "click_link");
    EXPECT_EQ(script.steps[7].numbers, std::vector<double>{2.0});
    // The setting's name is looked up while parsing: this one is accepted, while "debug.hidden" is
    // refused further down with "no setting". Renaming a setting can therefore break scripts, and
    // this test, before anything is played.
    EXPECT_EQ(script.steps[8].words, (std::vector<std::string>{"debug.hidden_d", "true"}));
    EXPECT_EQ(script.steps[2].numbers, std::vector<double>{-3.0});
    EXPECT_EQ(script.steps[3].numbers, std::vector<double>{4.0});
    EXPECT_EQ(script.steps[4].numbers, std::vector<double>{500.0});
    // The limit of a wait stays among the words as text, so code that reads the words of such a
    // step must expect the trailing "20".
    EXPECT_EQ(script.steps[5].words, (std::vector<std::string>{"region", "20"}));
    EXPECT_EQ(script.steps[0].numbers, std::vector<double>{0.0});
    EXPECT_EQ(script.steps[1].numbers, (std::vector<double>{-1.0, 2.0}));
}

// A unit bought from the picker is carried and listed first: a second buy of the same good clicked that
// carried unit, which buys nothing, where a player clicks the stock's cell again.
TEST(PlayScript, ABuyFromThePickerTakesAStocksCellNotOneCarried)
{
    const PlayScript script = parsePlayScript("click_picker buy core_2_Iron_Ore\nclick_picker core_2_Iron_Ore\n", "buy.play");
    ASSERT_EQ(script.steps.size(), 2u);
    // "buy" is an optional word in front of the definition, so the definition is the last word in
    // both forms, not the word at a fixed index.
    EXPECT_EQ(script.steps[0].words, (std::vector<std::string>{"buy", "core_2_Iron_Ore"}));
    EXPECT_EQ(script.steps[1].words, std::vector<std::string>{"core_2_Iron_Ore"});

    // Only the source and the definition are set, since the choice under test is expected to rest
    // on these two; the other members keep their defaults.
    const auto entry = [](PickerSource source, const char* definition) {
        PickerEntry e;
        e.source = source;
        e.definition = definition;
        return e;
    };
    // The carried entries come first, as after a purchase. Buying ore must pass over index 0 and
    // take the settlement's at 3, and buying log must pass over 1 and take the family's at 2, so
    // both kinds of partner stock count as something to buy from.
    const std::vector<PickerEntry> afterABuy = {entry(PickerSource::Carried, "ore"), entry(PickerSource::Carried, "log"),
                                                entry(PickerSource::PartnerFamily, "log"),
                                                entry(PickerSource::PartnerSettlement, "ore")};
    struct Case
    {
        const char* definition;
        bool buy;
        // The index expected in the list, or nothing when no entry fits.
        std::optional<std::size_t> taken;
    };
    // Without "buy" the first entry of the definition wins, carried or not: ore gives 0. A good
    // that is not listed gives no index rather than a neighbouring one.
    const Case cases[] = {{"ore", true, 3}, {"ore", false, 0}, {"log", true, 2}, {"gem", true, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(playPickerEntryIndex(afterABuy, c.definition, c.buy), c.taken) << c.definition << " buy " << c.buy;
    // When the stock has run out and only the carried unit is left, a buy finds nothing; falling
    // back to the carried entry would click a cell that buys nothing.
    EXPECT_EQ(playPickerEntryIndex({entry(PickerSource::Carried, "ore")}, "ore", true), std::nullopt);
}

// A tile to check is a tile: both of its numbers are read, not the first taken for "noted".
TEST(PlayScript, APositionToCheckIsATileOrTheNotedOne)
{
    const PlayScript script = parsePlayScript("check position 12 -3\ncheck position noted\n", "road.play");
    ASSERT_EQ(script.steps.size(), 2u);
    EXPECT_EQ(script.steps[0].numbers, (std::vector<double>{12.0, -3.0}));
    EXPECT_EQ(script.steps[1].words, (std::vector<std::string>{"position", "noted"}));
    // One number alone is neither a tile nor "noted", so it is refused instead of being filled up
    // with a default.
    EXPECT_THROW(parsePlayScript("check position 12\n", "road.play"), PlayScriptError);
}

// What a loop's script checks in the world, and the region it comes back to.
TEST(PlayScript, TheWorldChecksNameWhatTheyCountAndARegionIsNotedForTheWayBack)
{
    const PlayScript script = parsePlayScript("check gold 40\ncheck carries core_2_Pine_Log 2\ncheck stash gold 100\n"
                                              "check built core_2_Storage_Chest 1\nnote region\nclick_region noted\n"
                                              "drag_hud stash_gold_knob stash_gold_all\n",
                                              "loop.play");
    ASSERT_EQ(script.steps.size(), 7u);
    EXPECT_EQ(script.steps[0].numbers, std::vector<double>{40.0});
    // The count is kept twice, as the last word and as a number, so a reader of the words must not
    // take the last one for part of the name.
    EXPECT_EQ(script.steps[1].words, (std::vector<std::string>{"carries", "core_2_Pine_Log", "2"}));
    EXPECT_EQ(script.steps[1].numbers, std::vector<double>{2.0});
    EXPECT_EQ(script.steps[2].words[1], "gold");
    EXPECT_EQ(script.steps[3].numbers, std::vector<double>{1.0});
    EXPECT_EQ(script.steps[4].words, std::vector<std::string>{"region"});
    // "noted" stands in for both offsets of the region. The empty numbers matter: code that reads
    // two numbers from this step without looking at the word first would read past the end.
    EXPECT_EQ(script.steps[5].words, std::vector<std::string>{"noted"});
    EXPECT_TRUE(script.steps[5].numbers.empty());
    EXPECT_EQ(script.steps[6].words, (std::vector<std::string>{"stash_gold_knob", "stash_gold_all"}));
}

// A script arriving over an edge it cannot know in advance builds into the region: "inward" offsets
// point away from whichever edge the player stands at, and keep their numbers as read; a free tile
// beside the player can be noted to build on.
TEST(PlayScript, InwardOffsetsPointIntoTheLevelFromEitherHalf)
{
    const PlayScript script =
        parsePlayScript("click_tile inward 1 0 right\ndrag_tile inward 1 2 6 6\nnote free\n", "in.play");
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_EQ(script.steps[2].words, std::vector<std::string>{"free"});
    EXPECT_EQ(script.steps[0].words.front(), "inward");
    EXPECT_EQ(script.steps[0].words.back(), "right");
    // The parser cannot turn the offsets, since the player's place is known only in play. It keeps
    // 1 and 0 as written with "inward" in front, and playInwardOffset does the turning from a
    // position and the level's size.
    EXPECT_EQ(script.steps[0].numbers, (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(script.steps[1].numbers, (std::vector<double>{1.0, 2.0, 6.0, 6.0}));

    struct Case
    {
        const char* where;
        Kelvane::GridPosition at;
        Kelvane::GridPosition wanted;
    };
    // The level is 200 by 120, so the halves part at x 100 and y 60. From x 199 the offset 3 turns
    // to -3 and lands on 196, where unturned it would reach 202, outside the level. Each axis
    // turns on its own: the low east edge flips x only, the corner flips both. The middle column,
    // x 100, already counts as the far half and turns as well.
    const Case cases[] = {
        {"at the west edge, low", {1, 10, 0}, {3, 2, 0}},
        {"at the east edge, low", {199, 10, 0}, {-3, 2, 0}},
        {"at the north-east corner", {199, 119, 0}, {-3, -2, 0}},
        {"on the middle column", {100, 10, 0}, {-3, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const Kelvane::GridPosition turned = playInwardOffset(c.at, {3, 2, 0}, {200, 120});
        EXPECT_EQ(turned, c.wanted);
        const Kelvane::GridPosition target = c.at + turned;
        // Checks the purpose apart from the table: a wrong expected value that led off the level
        // would fail here even if the function agreed with it.
        EXPECT_TRUE(target.x >= 0 && target.x < 200 && target.y >= 0 && target.y < 120);
    }
}

// Every refusal names the file and the line, so a broken script is found before a long run.
TEST(PlayScript, RefusesBadStepsNamingFileAndLine)
{
    struct Case
    {
        const char* line;
        // A part of the message, not the whole of it. Rewording a refusal in the parser means
        // changing the rows that quote it.
        const char* reason;
    };
    // Rows mostly pair a step with one way of getting it wrong: too few words give "lacks", extra
    // ones "a word too many", and a word in a number's place "is not a number". Range and
    // whole-number faults have their own reasons; "wait frames 0" and "wait frames 2.5" share one,
    // so there the whole number must also be at least 1. Names for pictures and includes that
    // climb out of their folder with "../" are refused too. A new step should get a row for each
    // rule it brings.
    const Case cases[] = {
        {"jump 3", "is not a step"},
        {"key NoSuchKey", "is not a key name"},
        {"click 10 x2", "is not a number"},
        {"click 10", "lacks"},
        {"wait frames 2.5", "whole number"},
        {"wait frames 0", "whole number"},
        {"wait screen graveyard", "is not a screen name"},
        {"ending 27", "25 or 26"},
        {"ending", "lacks"},
        {"check cemetery -1", "whole number"},
        {"check history_reload buildings.sav", "a word too many"},
        {"wait idle -1", "more than 0"},
        {"fight 30 forever", "only \"through\""},
        {"wait forever", "is not a step"},
        {"check health 5", "lacks"},
        {"check mood 3", "is not a step"},
        {"check gold", "lacks"},
        {"check carries core_2_Pine_Log -1", "whole number"},
        {"check stash gold", "lacks"},
        {"drag_hud stash_gold_knob", "lacks"},
        {"click_region noted 2", "a word too many"},
        {"shot ../escape", "picture name"},
        {"spawn wolf three", "is not a number"},
        {"fight 0", "whole number"},
        {"type \"open", "not closed"},
        {"key Return Escape", "a word too many"},
        {"note health", "only a position"},
        {"point_tile 1.5 0", "whole number"},
        {"point_tile 1", "lacks"},
        {"click_tile 1 0 middle", "\"right\""},
        {"click_tile 0 0.5", "whole number"},
        {"talk smith", "\"crafter\""},
        {"talk crafter core_2_Iron_Bar now", "a word too many"},
        {"click_picker", "lacks"},
        {"click_craft twice", "a word too many"},
        {"click_cancel_order 0", "whole number"},
        {"click_tile 1 0 right right", "a word too many"},
        {"menu_tab 7", "0 to 6"},
        {"click_region 1", "lacks"},
        {"click_region 0.5 1", "whole number"},
        {"click_map_button 5", "0 to 4"},
        {"click_map_button", "lacks"},
        {"click_link now", "a word too many"},
        {"click_row", "lacks"},
        {"click_row friend", "is not a number"},
        {"click_row partner 2", "a word too many"},
        {"gold -1", "whole number"},
        {"setting debug.hidden true", "no setting"},
        {"setting debug.enabled yes", "\"true\" or \"false\""},
        {"setting debug.enabled", "lacks"},
        {"wait region later", "is not a number"},
        {"wait layer_name 0", "more than 0"},
        {"wait history soon", "is not a number"},
        {"wait order soon", "is not a number"},
        {"wander 0 5", "whole number"},
        {"wander 10", "lacks"},
        {"check picture before blur", "is not a mask"},
        {"include ../secret.play", "plain name"},
        {"include steps.txt", "plain name"},
        {"restart now", "a word too many"},
        {"click_hud minimap_leave middle", "\"right\""},
        {"place core_2_Acorns 0", "whole number"},
        {"recruit", "lacks"},
        {"discover", "lacks"},
        {"leave_region now", "a word too many"},
        {"click_free_region 0", "whole number"},
        {"click_free_region", "lacks"},
        {"hurt badly", "a word too many"},
        {"click_placed right", "a word too many"},
        {"finish_placed NoSuchKey", "is not a key name"},
        {"finish_placed f f", "a word too many"},
        {"drag 10 20 30", "lacks"},
        {"drag 10 20 30 forty", "is not a number"},
        {"drag 10 20 30 40 50", "a word too many"},
        {"learn", "lacks"},
        {"learn core_2_Campfire core_2_Bed", "a word too many"},
        {"give core_2_Firewood", "lacks"},
        {"give core_2_Firewood 0", "whole number"},
        {"own house", "only the settlement"},
        {"unlock", "lacks"},
        {"drag_tile 1 0 2", "lacks"},
        {"drag_tile 1 0 2 0.5", "whole number"},
        {"wheel 0", "other than 0"},
        {"wheel 1.5", "whole number"},
        {"wheel down", "is not a number"},
        {"cross", "lacks"},
        {"cross up", "is no way"},
        {"cross north again", "\"back\""},
        {"cross north back again", "a word too many"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            parsePlayScript(std::string("key Return\n\n") + c.line + "\n", "tests/road.play");
            ADD_FAILURE() << "accepted";
        } catch (const PlayScriptError& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the start, so this asks that
            // the message begins with the place, file first, then line.
            EXPECT_EQ(message.rfind("tests/road.play:3: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

// Shared steps live in the folder "prefix" beside the script; a step read from one is told by its own
// file and line.
TEST(PlayScript, IncludedStepsComeFromThePrefixFolderWithTheirOwnPlaces)
{
    TempWorkFolder temp;
    std::filesystem::create_directories(temp.root() / "play" / "prefix");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the parser opens the file. Binary mode keeps the "\r\n" of inner.play as written on
    // any platform.
    const auto write = [&](const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    // An included file may include another. Its name is looked up in the same prefix folder, not
    // in a further "prefix" below it.
    write(temp.root() / "play" / "prefix" / "open.play", "wait screen main_menu\ninclude inner.play\n");
    write(temp.root() / "play" / "prefix" / "inner.play", "key Return\r\n");
    // Includes itself, to show that a circle ends in an error and not in endless reading.
    write(temp.root() / "play" / "prefix" / "loop.play", "include loop.play\n");
    // This file is never written: the text is passed in directly, and the path serves to find the
    // prefix folder and to name the steps' place.
    const std::string script = (temp.root() / "play" / "walk.play").string();

    const PlayScript read = parsePlayScript("include open.play\nwander 150 7\ncheck picture before messages animated\n"
                                            "restart\n",
                                            script);
    // An include leaves no step of its own. Two steps come from open.play and the inner.play it
    // includes, and three from the script itself.
    ASSERT_EQ(read.steps.size(), 5u);
    EXPECT_EQ(read.steps[0].verb, "wait");
    EXPECT_EQ(read.steps[0].file, (temp.root() / "play" / "prefix" / "open.play").string());
    EXPECT_EQ(read.steps[1].verb, "key");
    EXPECT_EQ(read.steps[1].words, std::vector<std::string>{"Return"}) << "a Windows line end is no part of a word";
    EXPECT_EQ(read.steps[1].file, (temp.root() / "play" / "prefix" / "inner.play").string());
    EXPECT_EQ(read.steps[2].numbers, (std::vector<double>{150.0, 7.0}));
    EXPECT_EQ(read.steps[2].file, script);
    EXPECT_EQ(read.steps[2].line, 2);
    EXPECT_EQ(read.steps[3].words, (std::vector<std::string>{"picture", "before", "messages", "animated"}));
    EXPECT_EQ(read.steps[4].verb, "restart");

    for (const char* bad : {"include missing.play\n", "include loop.play\n"}) {
        SCOPED_TRACE(bad);
        try {
            parsePlayScript(bad, script);
            ADD_FAILURE() << "accepted";
        } catch (const PlayScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(".play:1: "), std::string::npos) << e.what();
        }
    }
}

// A file that cannot be opened must raise the same PlayScriptError as a bad step, so a caller
// needs one handler; another exception type would escape the catch and fail the test.
TEST(PlayScript, AnUnreadableFileIsRefusedByName)
{
    try {
        readPlayScript("/nonexistent/road.play");
        ADD_FAILURE() << "accepted";
    } catch (const PlayScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/road.play"), std::string::npos);
    }
}

TEST(PlayScript, ScreenNamesMatchTheScreenIds)
{
    EXPECT_EQ(playScreenId("main_menu"), ScreenId::MainMenu);
    EXPECT_EQ(playScreenId("world_generation"), ScreenId::WorldGeneration);
    EXPECT_EQ(playScreenId("player_creation"), ScreenId::PlayerCreation);
    EXPECT_EQ(playScreenId("game"), ScreenId::Game);
    // Names are matched by case, and an unknown one gives -1, which callers have to test for
    // before using the result as a screen.
    EXPECT_EQ(playScreenId("Game"), -1);
}

// Every script the test command plays must stay readable, with the steps it includes.
TEST(PlayScript, TheProjectsScriptsAreAccepted)
{
    int scripts = 0;
    // The iterator does not go down into subfolders, so the shared steps in "prefix" are read here
    // only through the scripts that include them; one that no script includes goes unchecked.
    for (const auto& entry : std::filesystem::directory_iterator(sourceRoot() / "tests" / "play"))
        if (entry.path().extension() == ".play") {
            SCOPED_TRACE(entry.path().filename().string());
            EXPECT_NO_THROW(readPlayScript(entry.path().string()));
            ++scripts;
        }
    // Without this the test would pass having read nothing, for instance if the scripts were moved
    // or given another extension.
    EXPECT_GT(scripts, 0);
}

} // namespace
