/*
 * Tests the cemetery screen from the writing of a record to the text shown about it. The fixture
 * points the shared folder function at the test's own folder, gives the screen its pictures and
 * messages, and sets up a game whose other screens only record. Records have to be on disk before
 * the screen is entered, since entering and drawing is what fills its lists. The tests then read
 * those lists and build the details text straight from the parsed records.
 */
#include "ui/frontend/CemeteryScreen.h"

#include <chrono>
#include <fstream>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrontEndTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "SourceTree.h"
#include "components/Achievements.h"
#include "core/Cemetery.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "ui/ending/GameEndSummary.h"
#include "ui/frontend/MenuBackground.h"

using testing::HasSubstr;
using testing::Not;

namespace {

CemeteryTime at(std::time_t seconds)
{
    return std::chrono::system_clock::from_time_t(seconds);
}

// The cemetery screen over a folder of its own, with the core mod's texts, entered from the main menu.
class CemeteryScreenTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        MenuBackground::instance().setMusicPlaying([] { return true; });
        // The folder function is shared by the whole program and its replacement captures this
        // fixture, so the old one is kept for TearDown to put back before the fixture is gone.
        savedFolder = cemeteryFolder();
        cemeteryFolder() = [this] { return (folder.root() / "cemetery").string(); };
        // Each picture's texture number follows from its index, so image 142 gets texture 3142 and
        // sheet 31 gets 3531.
        for (int image : {142, 143, 155, 156, 157})
            assets.uiImages[image] = picture(static_cast<std::uint32_t>(3000 + image), 8, 8);
        for (int sheet : {2, 31})
            assets.tileSheets[sheet] =
                Kelvane::TileSheet(picture(static_cast<std::uint32_t>(3500 + sheet), 64, 64), 4, 4);
        std::ifstream stream(sourceRoot() / "data/mods/core_2/messages.json");
        const nlohmann::json file = nlohmann::json::parse(stream);
        // A message is looked up by its place in the list, so the old ones go first and the file's
        // entries are added in their own order.
        messages.messages.clear();
        for (const nlohmann::json& entry : file.at("main"))
            messages.messages.emplace_back(entry.at("format").get<std::string>(), Kelvane::WHITE, 0);
        savedDifficulties = messages.difficulties;
        messages.difficulties = {{0, "Gentle"}, {2, "Harsh"}};
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::MainMenu, [](Game&) { return std::make_unique<RecordingScreen>(); });
        // The game owns the screen; the fixture keeps only a plain pointer, set when the factory
        // runs, to look into its lists.
        game.setScreenFactory(ScreenId::Cemetery, [this](Game&) {
            auto made = std::make_unique<CemeteryScreen>();
            screen = made.get();
            return made;
        });
        game.addLoadingScreen();
        game.addScreens();
    }

    void TearDown() override
    {
        cemeteryFolder() = savedFolder;
        messages.difficulties = savedDifficulties;
        for (int image : {142, 143, 155, 156, 157})
            assets.uiImages.erase(image);
        for (int sheet : {2, 31})
            assets.tileSheets.erase(sheet);
        FrontEndTest::TearDown();
    }

    // Writes one record through the game's own writer. The two kinds of kills add up to the 3
    // kills the details show, and difficulty 2 is the one named Harsh. A failed assertion here
    // leaves only this helper, not the test that called it.
    void bury(const std::string& name, std::time_t when, bool victory, const std::string& killer = "")
    {
        CemeteryEntry entry;
        entry.name = name;
        entry.race = "Hearthfolk";
        entry.score = 150;
        entry.day = 12;
        entry.age = 30;
        entry.victory = victory;
        entry.killedBy = killer;
        entry.difficulty = 2;
        Achievements run;
        run.killed = {{"core_2_Wild_Boar", 2}, {"core_2_Bog_Toad", 1}};
        ASSERT_TRUE(writeCemeteryRecord(cemeteryFolder()(), entry, run, at(when), "0.9").has_value());
    }

    void enterAndDraw()
    {
        game.switchScreen(ScreenId::Cemetery);
        ASSERT_EQ(game.getCurrentScreen(), screen);
        screen->draw();
    }

    // A row leads to a record in two steps: listed holds indexes into records, in the order shown.
    std::string shownName(std::size_t row) const { return screen->records.at(screen->listed.at(row)).at("name"); }

    Game game;
    CemeteryScreen* screen = nullptr;
    std::function<std::string()> savedFolder;
    std::map<int, std::string> savedDifficulties;
};

TEST_F(CemeteryScreenTest, ListsTheFallenAndTheWinnersLatestFirstAndTellsOfTheChosenOne)
{
    // The burial times are a day and a second apart across a turn of the year in UTC, so comparing
    // months alone would misplace them. The expected order is neither that of burial nor that of
    // the alphabet.
    bury("Ada Brookley", 1767225599, true);
    bury("Wend Fieldborn", 1767312000, false, "Brown Bear\n[color=143,211,194,255]A bear.[/color]");
    // Written before records carried their resurrections.
    writeTestFile(folder.root() / "cemetery/2024_01_02_3_4_5_Old_Tom_skills_3.json",
                  R"({"datetime":"2024-01-02 03:04:05","name":"Old Tom","race":"Grask","score":7,"victory":false})");
    enterAndDraw();

    ASSERT_EQ(screen->listed.size(), 3u);
    EXPECT_EQ(shownName(0), "Wend Fieldborn");
    EXPECT_EQ(shownName(1), "Ada Brookley");
    EXPECT_EQ(shownName(2), "Old Tom");
    ASSERT_EQ(screen->rows.size(), 3u);
    EXPECT_GT(screen->rows[0].y(), screen->rows[1].y()) << "the latest stands on top";

    const std::string dead = cemeteryDetailsText(screen->records.at(screen->listed[0]));
    EXPECT_THAT(dead, HasSubstr("Wend Fieldborn of the Hearthfolk"));
    EXPECT_THAT(dead, HasSubstr("Fell on day 12 at the age of 30, with a score of 150."));
    EXPECT_THAT(dead, HasSubstr("Killed by Brown Bear."));
    EXPECT_THAT(dead, Not(HasSubstr("A bear."))) << "only the killer's own line";
    EXPECT_THAT(dead, HasSubstr("3 kills"));
    EXPECT_THAT(dead, HasSubstr("on Harsh"));

    // A click on the second row chooses the winner.
    game.input.beginFrame();
    const glm::vec2 onRow = screen->rows[1].center();
    // Rectangles count y from the bottom and the pointer counts it from the top of the 768 high
    // window, so a row centred at 500 is clicked at 268.
    game.input.pointer = {onRow.x, 768.0f - onRow.y};
    game.input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    // The press is handled while drawing, so the selection changes only after this call.
    screen->draw();
    EXPECT_EQ(screen->selection, 1);
    const std::string winner = cemeteryDetailsText(screen->records.at(screen->listed[1]));
    EXPECT_THAT(winner, HasSubstr("Won the world on day 12"));
    EXPECT_THAT(winner, Not(HasSubstr("Killed by")));

    // This record has no kills at all, and the text must count 0 rather than fail on the absent
    // field.
    const std::string old = cemeteryDetailsText(screen->records.at(screen->listed[2]));
    EXPECT_THAT(old, HasSubstr("Old Tom of the Grask"));
    EXPECT_THAT(old, HasSubstr("0 kills"));
}

TEST_F(CemeteryScreenTest, AnEmptyCemeteryListsNoOneAndAnEndSinceTheLastVisitIsListedOnReturn)
{
    enterAndDraw();
    EXPECT_TRUE(screen->listed.empty());
    EXPECT_TRUE(screen->rows.empty());
    game.switchScreen(ScreenId::MainMenu);
    // Written while the main menu is current, so it is listed only if the screen reads the folder
    // again on entry.
    bury("Wend Fieldborn", 1767312000, false);
    enterAndDraw();
    ASSERT_EQ(screen->listed.size(), 1u);
    EXPECT_EQ(shownName(0), "Wend Fieldborn");
}

} // namespace
