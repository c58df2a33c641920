/*
 * Checks the screen shown to a dead player: what its cause card says, how its button answers, how
 * the world is saved on the way to the main menu, and how one record is left per death. The
 * fixture touches shared state (the write switch, the difficulty, the toast list, the save
 * writer), so SetUp stores or clears it and TearDown puts it back. A frame must be drawn before
 * the button can be clicked, because drawing lays it out. Failures are staged either by replacing
 * the whole save writer or by refusing one file write beneath it.
 */
#include "ui/hud/DrawDeathMessage.h"

#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "ActionBarTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/widgets/ToastList.h"
#include "core/save/SampleWorld.h"
#include "core/save/SaveGameIO.h"
#include "core/save/SaveTransaction.h"
#include "data/character/GameDifficulty.h"

namespace {

constexpr int kButtonSheet = 53;

// A dead player at interface scale 3: the panel is 1182 x 819, its button 300 x 42.
class DrawDeathMessageTest : public ActionBarTest
{
  protected:
    void SetUp() override
    {
        ActionBarTest::SetUp();
        assets.uiImages[166] = namedTexture(hudImage(166), 32, 32);
        assets.tileSheets[kButtonSheet] =
            Kelvane::TileSheet(namedTexture(hudSheet(kButtonSheet), 64, 16), 4, 1);
        // The highest index used below is 705, so the table needs at least 706 entries; taking the
        // maximum keeps a table that is already longer from being cut.
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 706));
        messages.messages[127] = Kelvane::TextLabel("You Died", Kelvane::WHITE, 0);
        messages.messages[128] = Kelvane::TextLabel("Cause of death", Kelvane::WHITE, 0);
        messages.messages[193] = Kelvane::TextLabel("Main Menu", Kelvane::WHITE, 1);
        messages.messages[705] = Kelvane::TextLabel("Not saved", Kelvane::WHITE, 0);
        messages.deathCauses[1] = "Starved";
        // deathSaveWriter() hands out a reference to a shared function object, so this copy is
        // what lets TearDown undo a test's replacement.
        savedWriter = deathSaveWriter();
        savedDifficulty = gameDifficulty;
        savedSuppressed = io.worldWritesSuppressed;
        // With difficulty 1 the click writes the world, while the test that sets 2 expects no
        // write at all. Writes start out barred, as after a death, so a test can see the save lift
        // the bar and set it again.
        gameDifficulty = 1;
        io.worldWritesSuppressed = true;
        Kelvane::ToastList::instance().clear();
        playerState().state = PlayerState::DeathMessage;
        Health& health = manager.getComponent<Health>(player);
        // A baseline with nothing to tell: with no killer, damage type 8 and cause 0 the card's
        // body stays empty until a test changes one of them.
        health.killer = 0;
        health.killingDamageType = 8;
        health.deathCause = 0;
    }

    void TearDown() override
    {
        deathSaveWriter() = savedWriter;
        gameDifficulty = savedDifficulty;
        io.worldWritesSuppressed = savedSuppressed;
        Kelvane::ToastList::instance().clear();
        messages.deathCauses.erase(1);
        assets.uiImages.erase(166);
        assets.tileSheets.erase(kButtonSheet);
        ActionBarTest::TearDown();
    }

    void drawFrame()
    {
        nextFrame();
        screen.drawUI(renderer);
    }

    // The texts of the cause card's body, drawn below its heading.
    std::vector<std::string> causeBody() const
    {
        // Body and heading share the depth 300.3, so the heading is told apart by its text alone.
        // If SetUp words it differently, this comparison has to follow, or the heading counts as
        // body.
        std::vector<std::string> found;
        for (const auto& text : renderer.texts)
            if (text.depth == 300.3f && text.text != "Cause of death")
                found.push_back(text.text);
        return found;
    }

    // Clicks five pixels inside the button's top left corner, then lets the screen handle it.
    // drawFrame() has to come first to fill in the rectangle; with the button at (810, 241) the
    // click lands on (815, 246).
    void clickButton()
    {
        click(Kelvane::LEFT_MOUSE_BUTTON, {screen.button.x() + 5.0f, screen.button.y() + 5.0f});
        screen.input();
    }

    SaveGameIO& io = SaveGameIO::instance();
    std::function<bool(Manager&)> savedWriter;
    int savedDifficulty = 1;
    bool savedSuppressed = false;
    DrawDeathMessage screen{manager};
};

// Draws one frame per row, changing just the three health fields in between, and reads the answer
// back from the texts the renderer collected.
TEST_F(DrawDeathMessageTest, TheCardTellsTheKillerTheDamageOrTheCauseAndNothingUnknown)
{
    const int killer = addCreature({11, 10, 0}, 10.0f, 10.0f);
    Name named;
    named.name = "Grell";
    manager.addComponent(killer, named);
    const int twice = addCreature({12, 10, 0}, 10.0f, 10.0f);
    Name prefixed;
    prefixed.name = "Ossa";
    prefixed.prefix = "Old";
    manager.addComponent(twice, prefixed);
    const int nameless = addCreature({13, 10, 0}, 10.0f, 10.0f);
    struct CauseCase
    {
        const char* why;
        int killer;
        int damageType;
        int cause;
        std::vector<std::string> shows;
    };
    for (const CauseCase& row : std::vector<CauseCase>{
             {"a nameless killer, no damage, no cause", nameless, 8, 0, {}},
             {"a killer whose name is plain", killer, 8, 0, {"Grell"}},
             {"a killer with a title", twice, 8, 0, {"Old Ossa"}},
             {"a cause the texts do not know", 0, 8, 77, {}},
             {"a known cause", 0, 8, 1, {"Starved"}},
         }) {
        Health& health = manager.getComponent<Health>(player);
        health.killer = row.killer;
        health.killingDamageType = row.damageType;
        health.deathCause = row.cause;
        drawFrame();
        const std::vector<std::string> body = causeBody();
        // A row expects one body text or none. A mismatch has to end the test here, since body[0]
        // is read next and does not exist in an empty vector.
        ASSERT_EQ(body.size(), row.shows.empty() ? 0u : 1u) << row.why;
        for (const std::string& part : row.shows)
            EXPECT_EQ(body[0].find(part), 0u) << row.why << ": " << body[0];
        // The search starts at index 1 to pass over the match at the start, so a second "Grell"
        // further on would be found.
        if (row.killer == killer)
            EXPECT_EQ(body[0].find("Grell", 1), std::string::npos) << "shown once";
        // In "Old Ossa" the name starts at index 4, so a search from 5 misses it and can succeed
        // only on a second "Ossa" after it.
        if (row.killer == twice)
            EXPECT_NE(body[0].find("Ossa", 5), std::string::npos) << "the plain name follows";
    }
}

TEST_F(DrawDeathMessageTest, TheButtonLightsUnderThePointerAndAClickBeforeItIsLaidOutDoesNothing)
{
    // No frame has been drawn yet, so the button has no place on the screen; the click must leave
    // both the state and the player's id alone.
    click(Kelvane::LEFT_MOUSE_BUTTON, {960.0f, 200.0f});
    screen.input();
    EXPECT_EQ(playerState().state, PlayerState::DeathMessage);
    EXPECT_EQ(playerEntityId, player);

    drawFrame();
    // Across, the button is centred: (1920 - 300) / 2 = 810. Down, 540 - 409.5 + 60 = 190.5 is
    // floored to 190, and 51 more gives 241.
    EXPECT_TRUE(rectNear(screen.button, 810.0f, std::floor(1080.0f / 2.0f - 819.0f / 2.0f + 60.0f) + 51.0f,
                         300.0f, 42.0f));
    const Kelvane::TileSheet& sheet = assets.tileSheets.at(kButtonSheet);
    // Gives 1 only when exactly one quad of the button sheet was drawn and it shows cell 1, the
    // lit one; no quad, several quads or another cell all give 0.
    auto cellShown = [&] {
        const auto quads = quadsOf(renderer, hudSheet(kButtonSheet));
        return quads.size() == 1 && rectNear(quads[0].uv, sheet.tileUv(1).x(), sheet.tileUv(1).y(),
                                             sheet.tileUv(1).width, sheet.tileUv(1).height)
                   ? 1
                   : 0;
    };
    EXPECT_EQ(cellShown(), 0);
    // The pointer sits exactly on the top left corner, so a hit check that left the border out
    // would fail here.
    pointAt({screen.button.x(), screen.button.y()});
    drawFrame();
    EXPECT_EQ(cellShown(), 1) << "the edge counts, in the same frame";
}

TEST_F(DrawDeathMessageTest, TheClickSavesOnceWithoutThePlayerAndWritesStayBarredAfterwards)
{
    drawFrame();
    int calls = 0;
    // The expectations inside the writer look at the shared state at the moment of the save, which
    // can no longer be seen once input() has returned.
    deathSaveWriter() = [&](Manager&) {
        ++calls;
        EXPECT_FALSE(io.worldWritesSuppressed) << "lifted for the save";
        EXPECT_EQ(playerEntityId, 0) << "the dead character is not saved";
        EXPECT_EQ(playerState().state, PlayerState::DeathMessage) << "the state changes only after the save";
        return true;
    };
    clickButton();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(io.worldWritesSuppressed);
    EXPECT_EQ(playerState().state, PlayerState::MainMenu);
    EXPECT_EQ(clicksHeard(), 1);
    EXPECT_TRUE(Kelvane::ToastList::instance().texts.empty());
    EXPECT_EQ(musicOutput().started.size(), 1u) << "the title music";

    // The frame after the click finds no player and reads nothing of entity 0.
    EXPECT_EQ(screen.update(16.0f), 0);
    drawFrame();
    EXPECT_TRUE(renderer.queuedQuads().empty());
    // Handling input again without a player must not reach the writer a second time, so the count
    // stays at 1.
    screen.input();
    EXPECT_EQ(calls, 1);
}

// A false result and an exception must end alike: writes barred, one toast, the main menu reached.
// The exception has to be caught within input(), otherwise it would leave the test body.
TEST_F(DrawDeathMessageTest, AFailedSaveIsToldAndBarsWritesAgainOnEveryPath)
{
    struct FailureCase
    {
        const char* why;
        std::function<bool(Manager&)> writer;
    };
    for (const FailureCase& row : std::vector<FailureCase>{
             {"a file that could not be written", [](Manager&) { return false; }},
             {"a writer that threw", [](Manager&) -> bool { throw std::runtime_error("disk gone"); }},
         }) {
        // The click of the row before left the main menu state and no player behind, so each row
        // first sets up the moment of death again.
        playerEntityId = player;
        playerState().state = PlayerState::DeathMessage;
        io.worldWritesSuppressed = true;
        Kelvane::ToastList::instance().clear();
        deathSaveWriter() = row.writer;
        drawFrame();
        // The second row finds the left button still held from the first; letting it go makes the
        // next click a new press.
        input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
        clickButton();
        EXPECT_TRUE(io.worldWritesSuppressed) << row.why;
        EXPECT_EQ(Kelvane::ToastList::instance().texts, std::vector<std::string>{"Not saved"}) << row.why;
        EXPECT_EQ(playerState().state, PlayerState::MainMenu) << row.why << ": the game still leaves";
    }
}

// The writer would report success if it were called, so the count is what proves that difficulty 2
// skips it. The state and the bar on writes end up the same as after a save.
TEST_F(DrawDeathMessageTest, AWorldDeathTookWithItIsNotWrittenAgain)
{
    gameDifficulty = 2;
    int calls = 0;
    deathSaveWriter() = [&](Manager&) { return ++calls > 0; };
    drawFrame();
    clickButton();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(io.worldWritesSuppressed);
    EXPECT_TRUE(Kelvane::ToastList::instance().texts.empty());
    EXPECT_EQ(playerState().state, PlayerState::MainMenu);
}

// update() returns 1 while the death message is up and 0 otherwise. It adds the passed
// milliseconds to fadeTime up to a ceiling: 3000 + 3000 would be 6000 but stops at 5000.
TEST_F(DrawDeathMessageTest, TheBackdropFadesInOverFiveSecondsOnlyWhileDead)
{
    EXPECT_EQ(screen.update(3000.0f), 1);
    screen.update(3000.0f);
    EXPECT_FLOAT_EQ(screen.fadeTime, 5000.0f);
    // Set by hand to stand for a summary already worked out; input() clears it once the state is
    // no longer the death message.
    screen.summary.done = true;
    playerState().state = PlayerState::Normal;
    EXPECT_EQ(screen.update(100.0f), 0);
    screen.input();
    EXPECT_FALSE(screen.summary.done) << "a later death figures its summary again";
    drawFrame();
    EXPECT_TRUE(renderer.queuedQuads().empty());
}

// The save itself, on a world folder: each file of the occasion failing in turn leaves the folder as
// the death left it, bars the world's writes again and tells the player; written whole, it holds the
// world without the dead character's file.
TEST(DeathScreenSave, EachFileFailingLeavesTheFolderAsDeathLeftIt)
{
    SaveGameIO& io = SaveGameIO::instance();
    TempWorkFolder temp;
    const std::string savedFolder = io.savesFolder;
    const bool savedSuppressed = io.worldWritesSuppressed;
    const int savedDifficulty = gameDifficulty;
    io.savesFolder = (temp.root() / "saves").string();
    const std::filesystem::path world = temp.root() / "saves" / sampleworld::kFolder;
    std::filesystem::create_directories(world / "regions");
    {
        // The inner block ends the sample world's scope before the saved settings are put back.
        sampleworld::SampleWorldScope scope;
        sampleworld::buildSampleWorld(0, 1);
        ASSERT_TRUE(sampleworld::saveSampleWorld(io));
        // As the death of a "Fair" character leaves it: the player's file gone, writes barred.
        std::filesystem::remove(world / "player.sav");
        gameDifficulty = 1;
        io.worldWritesSuppressed = true;
        // Taken after player.sav is gone, so the comparisons in the loop would also notice that
        // file coming back.
        const auto asDeathLeftIt = sampleworld::savedFiles(world);
        Manager& manager = Manager::instance();

        int writes = 0;
        // The answer is true each time, since the count is at least 1 after the increment; this
        // lets every write pass and merely counts them.
        SaveTransaction::occasionWriteSeam() = [&](const std::string&) { return ++writes > 0; };
        {
            // Counted on a copy, so that the folder under test is not touched.
            const auto counted = temp.root() / "counted";
            std::filesystem::copy(temp.root() / "saves", counted, std::filesystem::copy_options::recursive);
            io.savesFolder = counted.string();
            ASSERT_TRUE(saveWorldAfterDeath(manager));
            io.savesFolder = (temp.root() / "saves").string();
            io.worldWritesSuppressed = true;
        }
        // With too few writes the loop below would have next to nothing to fail, so the test stops
        // here instead of passing on little.
        ASSERT_GT(writes, 3);
        // The entities the save took off the map come back; the sample world brings its own difficulty.
        sampleworld::buildSampleWorld(0, 1);
        gameDifficulty = 1;
        io.worldWritesSuppressed = true;
        for (int failing = 0; failing < writes; ++failing) {
            SCOPED_TRACE(failing);
            int written = 0;
            // Refuses one write per run: with failing at 2, the calls numbered 0 and 1 pass and
            // the third is refused. Going from 0 to writes - 1 puts the failure at each position
            // once.
            SaveTransaction::occasionWriteSeam() = [&](const std::string&) { return written++ != failing; };
            Kelvane::ToastList::instance().clear();
            EXPECT_FALSE(saveWorldAfterDeath(manager));
            EXPECT_TRUE(io.worldWritesSuppressed);
            EXPECT_EQ(Kelvane::ToastList::instance().texts.size(), 1u);
            EXPECT_EQ(sampleworld::savedFiles(world), asDeathLeftIt);
        }
        // Takes the seam out before the last save. The lambda from the loop refers to a counter
        // that ended with its iteration, so it must not be called any more.
        SaveTransaction::occasionWriteSeam() = nullptr;
        EXPECT_TRUE(saveWorldAfterDeath(manager));
        EXPECT_TRUE(io.worldWritesSuppressed);
        EXPECT_FALSE(std::filesystem::exists(world / "player.sav"));
        EXPECT_TRUE(std::filesystem::exists(world / worldManifestName));
    }
    Kelvane::ToastList::instance().clear();
    gameDifficulty = savedDifficulty;
    io.worldWritesSuppressed = savedSuppressed;
    io.savesFolder = savedFolder;
}

} // namespace

namespace {

TEST_F(DrawDeathMessageTest, TheSummaryLeavesOneWholeRecordPerDeath)
{
    // cemeteryFolder() yields something callable that gives the path, hence the two pairs of
    // brackets. The folder is emptied first because the test counts its files.
    const std::filesystem::path folder = cemeteryFolder()();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // Reads the folder afresh on each call. A folder that does not exist counts as no records, and
    // parse() throws on incomplete JSON, so a half written record fails the test.
    const auto records = [&] {
        std::vector<nlohmann::json> found;
        if (std::filesystem::is_directory(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                found.push_back(nlohmann::json::parse(readTestFile(entry.path())));
        return found;
    };
    manager.getComponent<Health>(player).killingDamageType = 1;
    drawFrame();
    drawFrame();
    ASSERT_EQ(records().size(), 1u) << "every frame draws the summary, one record closes the run";
    EXPECT_EQ(records()[0].size(), 35u);
    EXPECT_FALSE(records()[0]["victory"].get<bool>());
    EXPECT_TRUE(screen.summary.done);

    // One input() outside the death message clears the summary's done flag; without this step the
    // second death would find the summary done and leave no record of its own.
    playerState().state = PlayerState::Normal;
    screen.input();
    playerState().state = PlayerState::DeathMessage;
    drawFrame();
    EXPECT_EQ(records().size(), 2u) << "the next death writes its own";
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
