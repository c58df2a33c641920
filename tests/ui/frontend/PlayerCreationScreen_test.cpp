// The creation screen's way through its pages: when Next may be pressed, what Back keeps, and that
// Escape does not leave.

#include "ui/frontend/PlayerCreationScreen.h"

#include <memory>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "FrontEndTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/widgets/ToastList.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "data/character/GameDifficulty.h"
#include "data/history/FactionRegistry.h"
#include "data/skills/SkillDatabase.h"
#include "ui/frontend/MenuBackground.h"

namespace {

class CreationPages : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        MenuBackground::instance().setMusicPlaying([] { return true; });
        for (int image : {142, 143, 155, 156, 157})
            assets.uiImages[image] = picture(static_cast<std::uint32_t>(1000 + image), 32, 32);
        for (const char* id : {"flowA", "flowB", "flowC"}) {
            Skill skill;
            skill.id = id;
            skill.name = id;
            SkillDatabase::instance().setSkill(skill);
        }
        {
            FactionRegistry& factions = FactionRegistry::instance();
            // The block releases the write lock before the screens are built below, so none of
            // their code runs while this thread still holds it.
            WorldWriteLock guard(factions.lock);
            factions.reset();
            // This settlement must be created first: the tests expect the location page to choose
            // `first` on entry.
            first = factions.createSettlement("Ashford", 0, 0, "").id;
            second = factions.createSettlement("Brindle", 1, 0, "").id;
            // The one family belongs to the second settlement. The first therefore has no family
            // to offer, which the Back test relies on.
            family = factions.createFamily({}, second, 0, "").id;
        }
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::WorldGeneration, [this](Game&) {
            auto made = std::make_unique<RecordingScreen>();
            worlds = made.get();
            return made;
        });
        game.setScreenFactory(ScreenId::MainMenu, [](Game&) { return std::make_unique<RecordingScreen>(); });
        // The game takes ownership of the screen; the raw pointer stays usable as long as `game`
        // keeps it.
        game.setScreenFactory(ScreenId::PlayerCreation, [this](Game&) {
            auto made = std::make_unique<PlayerCreationScreen>();
            screen = made.get();
            return made;
        });
        game.addLoadingScreen();
        game.addScreens();
        game.switchScreen(ScreenId::PlayerCreation);
    }

    void TearDown() override
    {
        {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldWriteLock guard(factions.lock);
            factions.reset();
        }
        SkillDatabase::instance().clear();
        for (int image : {142, 143, 155, 156, 157})
            assets.uiImages.erase(image);
        // The difficulty page writes this process-wide value, so it goes back to 1 for the tests
        // that follow.
        gameDifficulty = 1;
        FrontEndTest::TearDown();
    }

    // One frame's input with the pointer at `point` (y upward), optionally a key or click.
    void frame(glm::vec2 point, std::uint32_t key = 0)
    {
        // Lets go of a key still held from an earlier call, so that pressKey below is a new press.
        // The difficulty test sends the right arrow three times in a row and needs this.
        if (key != 0)
            game.input.releaseKey(key);
        game.input.beginFrame();
        // The pointer counts y downward from the top of a window 768 high: a point at y = 5
        // becomes 763.
        game.input.pointer = {point.x, 768.0f - point.y};
        // Mouse buttons take the same path as keys, which is why a click is passed in as `key`.
        if (key != 0)
            game.input.pressKey(key);
        screen->processInput();
    }

    glm::vec2 centreOf(const Kelvane::Rect& rect) const
    {
        return {rect.x() + rect.width / 2.0f, rect.y() + rect.height / 2.0f};
    }

    Game game;
    PlayerCreationScreen* screen = nullptr;
    RecordingScreen* worlds = nullptr;
    int first = 0;
    int second = 0;
    int family = 0;
};

TEST_F(CreationPages, NextIsDisabledAtTwoSkillsAndTheThirdEnablesItInTheSameFrame)
{
    screen->onNext();
    ASSERT_EQ(screen->page, 1);
    screen->characterPage.clickSkill("flowA");
    screen->characterPage.clickSkill("flowB");

    // The click lands in the middle of the button while two skills are chosen, so the page must
    // stay.
    frame(centreOf(screen->nextButton.bounds), Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_TRUE(screen->nextButton.disabled);
    EXPECT_EQ(screen->page, 1);

    // No frame runs between the third skill and the click. The one frame that follows has to
    // enable the button before it looks at the click, or the page would not change.
    screen->characterPage.clickSkill("flowC");
    frame(centreOf(screen->nextButton.bounds), Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_EQ(screen->page, 2);
    // Nobody chose a settlement here: entering the location page did.
    EXPECT_EQ(screen->locationPage.chosenSettlement, first);
}

// Every step the pages refuse says why, in a notice: a fourth skill, Next before three skills, Next with
// no settlement to start in.
TEST_F(CreationPages, ARefusedStepSaysWhy)
{
    // 743 entries make 742 the last valid index. The `{}` in a text is where the count or the
    // skill's name goes.
    messages.messages.resize(743);
    messages.messages[740] = Kelvane::TextLabel("Full: {}", Kelvane::WHITE, 0);
    messages.messages[741] = Kelvane::TextLabel("Skills: {}", Kelvane::WHITE, 0);
    messages.messages[742] = Kelvane::TextLabel("No home", Kelvane::WHITE, 0);
    Skill fourth;
    fourth.id = "flowD";
    fourth.name = "Flow D";
    SkillDatabase::instance().setSkill(fourth);
    // The list is shared by the whole process; clearing it here and at the end keeps other tests'
    // notices out of the exact comparisons.
    Kelvane::ToastList& notices = Kelvane::ToastList::instance();
    notices.clear();
    screen->onNext();
    screen->characterPage.clickSkill("flowA");
    // This frame merely points at the button and the next one clicks. One notice after both shows
    // that the refusal is not announced twice.
    frame(centreOf(screen->nextButton.bounds));
    frame(centreOf(screen->nextButton.bounds), Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_EQ(screen->page, 1);
    EXPECT_EQ(notices.texts, (std::vector<std::string>{"Skills: 1"}));

    // With flowA already chosen, flowB and flowC fill the three places, and flowD is the one
    // refused.
    for (const char* id : {"flowB", "flowC", "flowD"})
        screen->characterPage.clickSkill(id);
    EXPECT_EQ(screen->characterPage.chosenSkills.count("flowD"), 0u);
    EXPECT_EQ(notices.texts.back(), "Full: Flow D");

    frame(centreOf(screen->nextButton.bounds), Kelvane::LEFT_MOUSE_BUTTON);
    ASSERT_EQ(screen->page, 2);
    // The skill page's notices went with it: they stood over the next page and the game's first frames.
    EXPECT_TRUE(notices.texts.empty());
    // Entering the page chose a settlement, so the choice is taken away by hand; 0 stands for
    // none.
    screen->locationPage.chosenSettlement = 0;
    frame(centreOf(screen->nextButton.bounds));
    frame(centreOf(screen->nextButton.bounds), Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_EQ(screen->page, 2);
    EXPECT_EQ(notices.texts, std::vector<std::string>{"No home"});
    notices.clear();
}

TEST_F(CreationPages, BackFromTheLastPageKeepsTheChoiceAndNextChoosesTheFirstSettlementWithoutAFamilyAgain)
{
    screen->onNext();
    for (const char* id : {"flowA", "flowB", "flowC"})
        screen->characterPage.clickSkill(id);
    screen->onNext();
    ASSERT_EQ(screen->page, 2);
    screen->locationPage.chooseSettlement(second);
    screen->locationPage.chosenFamily = family;

    // Back changes the page and nothing else: the choices stay readable until the location page is
    // entered again.
    screen->onBack();
    EXPECT_EQ(screen->page, 1);
    EXPECT_EQ(screen->locationPage.chosenSettlement, second);
    EXPECT_EQ(screen->locationPage.chosenFamily, family);
    EXPECT_EQ(screen->characterPage.chosenSkills.size(), 3u);

    screen->onNext();
    EXPECT_EQ(screen->locationPage.chosenSettlement, first);
    // A family of the settlement left behind is not kept for the new one.
    EXPECT_EQ(screen->locationPage.chosenFamily, -1);
    // The single -1 is the entry for no family; a second entry would mean the list still showed
    // the other settlement.
    EXPECT_EQ(screen->locationPage.familyIds, (std::vector<int>{-1}));
}

TEST_F(CreationPages, BackFromTheCharacterForgetsItAndFromTheDifficultyLeavesForTheWorlds)
{
    // choose() sets both the page's choice and the global gameDifficulty; both are checked after
    // going back.
    screen->difficultyPage.choose(2);
    screen->onNext();
    screen->characterPage.nameBox.text = "Ysolde";
    screen->characterPage.clickSkill("flowA");

    screen->onBack();
    EXPECT_EQ(screen->page, 0);
    EXPECT_TRUE(screen->characterPage.nameBox.text.empty());
    EXPECT_TRUE(screen->characterPage.chosenSkills.empty());
    EXPECT_EQ(screen->difficultyPage.choice, 2);
    EXPECT_EQ(gameDifficulty.load(), 2);

    // On page 0 there is no earlier page, so the same call now leaves the screen.
    screen->onBack();
    EXPECT_EQ(game.getScreenList().getCurrentIndex(), ScreenId::WorldGeneration);
}

TEST_F(CreationPages, EscapeDoesNothingOnAnyPage)
{
    // Escape is pressed once on each page, with onNext in between, so `page` is also the page
    // number expected afterwards.
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        if (page > 0) {
            for (const char* id : {"flowA", "flowB", "flowC"})
                screen->characterPage.clickSkill(id);
            screen->onNext();
        }
        frame({5.0f, 5.0f}, SDLK_ESCAPE);
        EXPECT_EQ(game.getScreenList().getCurrentIndex(), ScreenId::PlayerCreation);
        EXPECT_EQ(screen->page, page);
    }
}

TEST_F(CreationPages, TheKeysStepTheDifficultyWithinItsBounds)
{
    screen->difficultyPage.choose(0);
    // From 0, three presses give 1, 2 and again 2: the third meets the upper bound and does not
    // wrap round to 0.
    for (int expected : {1, 2, 2}) {
        frame({0.0f, 0.0f}, SDLK_RIGHT);
        EXPECT_EQ(screen->difficultyPage.choice, expected);
    }
    frame({0.0f, 0.0f}, SDLK_LEFT);
    EXPECT_EQ(screen->difficultyPage.choice, 1);
    EXPECT_EQ(gameDifficulty.load(), 1);
}

// The game object outlives the graphics driver at the program's end: what the screen drew with must
// go when the screens are destroyed, not with the screen object.
TEST_F(CreationPages, DestroyingTheScreenLetsGoOfItsDrawingObjects)
{
    // Without this the checks after destroy() would also pass for a screen that had not created
    // anything.
    ASSERT_TRUE(screen->renderer.spriteBatch);
    // The screen object itself still belongs to `game` and remains readable, which lets the test
    // look at the emptied renderer.
    screen->destroy();
    EXPECT_FALSE(screen->renderer.spriteBatch);
    EXPECT_FALSE(screen->renderer.shaderProgram);
    EXPECT_TRUE(screen->renderer.fonts.empty());
}

} // namespace
