/*
 * Runs the making of a character as three pages in one screen: difficulty (0), character (1) and
 * starting place (2). Each frame, input goes to the current page first, which decides whether Next
 * is open, and then to the two buttons; drawing lays out the same page again and draws it. onNext
 * and onBack move the page number and call the pages' entry and exit work. Next on the last page
 * builds the player through createPlayerCharacter, which also switches to the game screen.
 */
#include "ui/frontend/PlayerCreationScreen.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/Name.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "core/drawing/RevealAllTiles.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/DrawGlyph.h"

namespace {

constexpr Kelvane::Color creationWhite(255, 255, 255, 255);
constexpr int creationBackground = 142;
constexpr int creationButtonSheet = 31;
constexpr int creationNextMessage = 427;
constexpr int creationBackMessage = 496;
constexpr int creationClickSound = 33;
constexpr int creationMusic = 4;
// Next on the character page opens at exactly this number of chosen skills, neither fewer nor
// more.
constexpr std::size_t creationSkillCount = 3;
constexpr int creationSkillsMissingMessage = 741;
constexpr int creationSettlementMissingMessage = 742;
constexpr int creationNotMadeMessage = 813;

void playCreationClick()
{
    // A volume setting outside 0 to 128 is brought to the nearer end, so 200 plays as 128.
    AssetRegistry::instance().playSoundAtVolume(
        creationClickSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

} // namespace

PlayerCreationScreen::PlayerCreationScreen() = default;

void PlayerCreationScreen::build()
{
    PreGameScreen::build();
    difficultyPage.setGame(getOwner());
    characterPage.setGame(getOwner());
    locationPage.setGame(getOwner());
}

void PlayerCreationScreen::destroy()
{
    releaseRenderer(renderer);
}

// Starts again at page 0 whatever page was shown last, and hands the pages their owner once more.
// The layout must come before buildButtons, which takes the buttons' rectangles from it.
void PlayerCreationScreen::onEntry()
{
    PreGameScreen::onEntry();
    // Display flags a previous game may have left on; the screen is built once, before any game.
    DrawGlyph::cameraTarget() = 0;
    revealAllTiles = false;
    GlobalSettings::instance().videoMode = false;
    difficultyPage.setGame(getOwner());
    characterPage.setGame(getOwner());
    locationPage.setGame(getOwner());
    page = 0;
    difficultyPage.onEntry();
    const int player = playerEntityId;
    Manager& manager = Manager::instance();
    // An existing player entity with a Name means this world already has its character, so the
    // game is sent to world generation. The rest of the entry still runs.
    if (player != 0 && manager.entities.contains(player) && manager.has<Name>(player) && getOwner())
        getOwner()->switchScreen(ScreenId::WorldGeneration);
    const float s = GlobalSettings::instance().getUiScale();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    panel = Kelvane::Rect(std::floor(4.0f * s), std::floor(4.0f * s), window.x - std::floor(7.0f * s),
                          window.y - std::floor(8.0f * s));
    // Emptied so that layoutContent takes the full-window branch even on page 0; the next pass
    // narrows that rectangle.
    contentRect = Kelvane::Rect();
    layoutContent();
    buildButtons();
}

// Page 0 gets a narrower rectangle centred in the current one, the other pages nearly the whole
// window. The buttons are then placed from the right end of the result, so they move with it.
void PlayerCreationScreen::layoutContent()
{
    const float s = GlobalSettings::instance().getUiScale();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    if (page == 0 && contentRect.width > 0.0f) {
        // At scale 2 this is 780 * 1 + 140 = 920. In a window 1920 wide the full rectangle starts
        // at 8 and is 1906 wide, so the page starts at 493 + 8 = 501. The next frame finds a width
        // of 920 and an offset of 0, so repeated calls at the same scale do not shift it.
        const float w0 = std::floor(780.0f * std::ceil(s / 3.0f) + 70.0f * s);
        contentRect = Kelvane::Rect(std::floor((contentRect.width - w0) * 0.5f) + contentRect.x(), contentRect.y(), w0,
                                    contentRect.height);
    } else {
        contentRect = Kelvane::Rect(std::floor(4.0f * s), std::floor(4.0f * s), window.x - std::floor(7.0f * s),
                                    window.y - std::floor(25.0f * s));
    }
    const float buttonWidth = std::floor(80.0f * s);
    const float y = std::floor(11.0f * s + contentRect.y());
    const float nextX = std::floor(contentRect.x() + contentRect.width - buttonWidth - 16.0f * s);
    nextButton.bounds = Kelvane::Rect(nextX, y, buttonWidth, std::floor(15.0f * s));
    backButton.bounds = Kelvane::Rect(std::floor(nextX - buttonWidth - 4.0f * s), y, buttonWidth, std::floor(15.0f * s));
    nextButton.overlayRect = nextButton.bounds;
    backButton.overlayRect = backButton.bounds;
}

void PlayerCreationScreen::buildButtons()
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    // Each button is replaced as a whole below, which would lose this flag and the click handlers;
    // the flag is put back and the handlers are set after the loop.
    const bool nextDisabled = nextButton.disabled;
    for (auto [button, message] : {std::pair{&nextButton, creationNextMessage}, std::pair{&backButton, creationBackMessage}}) {
        const Kelvane::Rect rect = button->bounds;
        *button = Kelvane::Button(rect, rect, assets.getTileSheet(creationButtonSheet), 0, 1, 2, 4, Kelvane::TileSheet(), -1);
        button->label = Kelvane::TextLabel(messages.getMessage(message).text, assets.getColor(1), 1);
    }
    nextButton.disabled = nextDisabled;
    nextButton.onClick = [this] { onNext(); };
    backButton.onClick = [this] { onBack(); };
}

void PlayerCreationScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game || !pollEvents(*game))
        return;
    processInput();
}

// Separate from input(), which polls the events first. The page handles its input before the Next
// button is checked, so a choice made in this frame already counts for a click on Next.
void PlayerCreationScreen::processInput()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game)
        return;
    Kelvane::InputManager& input = game->input;
    if (page == 0) {
        difficultyPage.input();
    } else if (page == 1) {
        characterPage.input();
        nextButton.disabled = characterPage.chosenSkills.size() != creationSkillCount;
    } else {
        locationPage.input();
        // Settlement ids start at 1 here, so both 0 and -1 keep Next closed.
        nextButton.disabled = locationPage.chosenSettlement < 1;
    }
    const glm::vec2 pointer = interfacePointer(input);
    // A press on Next while it cannot go on says what is missing.
    if (nextButton.disabled && nextButton.bounds.contains(pointer) && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
        // Taken here so that nothing later in this frame reacts to the same press.
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        const MessageDatabase& messages = MessageDatabase::instance();
        // The skills message is filled in with the number chosen so far; the settlement message
        // takes no value.
        Kelvane::ToastList::instance().add(
            page == 1 ? Kelvane::safeFormat(messages.getMessage(creationSkillsMissingMessage).text,
                                            characterPage.chosenSkills.size())
                      : messages.getMessage(creationSettlementMissingMessage).text);
    }
    // One click runs one button: after Next the page has changed under Back.
    for (Kelvane::Button* button : {&nextButton, &backButton}) {
        // A disabled button never counts as hovered, and only a hovered one can run its onClick
        // below.
        button->hovered = !button->disabled && button->bounds.contains(pointer);
        if (button->hovered && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            button->onClick();
            break;
        }
    }
    // The page number is read again, since a click above may have changed it: the frame that
    // leaves page 0 already goes to the music branch, which starts this screen's music only if the
    // menu's is not playing.
    if (page == 0) {
        MenuBackground::instance().handleFooterInput(input);
    } else if (!MenuBackground::instance().isMusicPlaying()) {
        AssetRegistry::instance().playMusic(creationMusic, GlobalSettings::instance().getMusicVolume(), true);
    }
}

void PlayerCreationScreen::update(float milliseconds)
{
    PreGameScreen::update(milliseconds);
    if (page == 1)
        characterPage.update(milliseconds);
}

void PlayerCreationScreen::drawContent()
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& background = assets.getUiImage(creationBackground);
    // Repeated every frame before the page is laid out, because a page change alters the rectangle
    // the page and the buttons use.
    layoutContent();
    if (page == 0) {
        difficultyPage.layout(contentRect);
        difficultyPage.draw(renderer);
    } else if (page == 1) {
        characterPage.layout(contentRect, renderer);
        characterPage.drawPanels(renderer);
        characterPage.drawPortraitPreview(renderer);
        characterPage.drawRaceGrid(renderer);
        characterPage.drawAppearanceList(renderer);
        characterPage.drawNameAndSex(renderer);
        characterPage.drawSkillList(renderer);
        characterPage.drawStartingGear(renderer);
        characterPage.drawScrollBars(renderer);
        characterPage.drawRandomNameButton(renderer);
    } else {
        locationPage.layout(contentRect, renderer);
        locationPage.draw(renderer);
    }
    renderer.drawTexture(contentRect, background, 20.1f, creationWhite);
    nextButton.draw(renderer, 20.2f, s, Kelvane::Rect());
    backButton.draw(renderer, 20.2f, s, Kelvane::Rect());
    if (getOwner())
        MenuBackground::instance().draw(renderer, camera, getOwner()->input, false);
}

// Moves one page on, or makes the character from the last page. The failure path returns early,
// before the exits and before the messages are cleared, so its own message stays visible and the
// player can change the choices and try again.
void PlayerCreationScreen::onNext()
{
    if (page >= 2) {
        try {
            createPlayerCharacter();
        } catch (const std::exception& failure) {
            // The mods cannot make a player: stay on the page, the world untouched.
            Kelvane::getLogger("errors.log")->error("The character could not be made: {}", failure.what());
            Kelvane::ToastList::instance().add(MessageDatabase::instance().getMessage(creationNotMadeMessage).text);
            playCreationClick();
            return;
        }
        characterPage.onExit();
        locationPage.onExit();
    } else {
        ++page;
        // Only coming from page 0 gives a random appearance; Back from page 2 merely sets the page
        // number, so the look chosen before is kept.
        if (page == 1) {
            characterPage.refreshRaceThumbnails();
            characterPage.selectCurrentParts();
            characterPage.randomiseAppearance();
        } else if (page == 2) {
            // The race is handed over before onEntry, so the location page starts with the current
            // choice even if the race was changed after an earlier visit.
            locationPage.raceId = characterPage.raceId;
            locationPage.onEntry();
        }
    }
    // A page's refusals are about that page's choices: they end with it.
    Kelvane::ToastList::instance().clear();
    playCreationClick();
}

void PlayerCreationScreen::onBack()
{
    // Page 0 never sets this flag itself, so a Next closed on a later page would stay closed
    // there. Page 1 works it out again on its next input.
    nextButton.disabled = false;
    Kelvane::ToastList::instance().clear();
    if (page == 0) {
        if (getOwner())
            getOwner()->switchScreen(ScreenId::WorldGeneration);
    } else if (page == 1) {
        // The page left behind gets its onExit here. Going forward from the character page does
        // not call it; that waits until the character is made.
        page = 0;
        characterPage.onExit();
    } else {
        page = 1;
        locationPage.onExit();
    }
    playCreationClick();
}
