/*
 * Runs the start-up work in small steps while showing a progress bar, then hands over to the main
 * menu. `step` drives it all: update runs the step of that number and raises it, and drawProgress
 * turns it into the bar's width and the message. Update and draw also depend on each other, since
 * no step runs before the first draw, and each draw opens a new time budget for the updates that
 * follow. The step runner and the service starter are passed in, so both can be replaced.
 */
#include "core/LoadingScreen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "core/FrontEndBackdrop.h"
#include "core/LoadingSteps.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "core/StartUpServices.h"
#include "data/assets/AssetRegistry.h"

namespace {

constexpr int maskImage = 1;
constexpr int plainImage = 1;
constexpr int textColorType = 6;
constexpr int loadingMusic = 3;

// Used for nothing but the messages, so their order repeats from run to run.
std::mt19937_64& messageEngine()
{
    static std::mt19937_64 engine(1);
    return engine;
}

} // namespace

const std::vector<std::string>& loadingMessageTexts()
{
    static const std::vector<std::string> texts = {
        "Washing blood...",
        "Loading moving pixels...",
        "Loading fancy arts...",
        "Defining magic rules...",
        "Splitting god's soul...",
        "Performing rain dance...",
        "Roasting elves...",
        "Searching for fun...",
        "Designing architecture...",
        "Naming things...",
        "Digging holes...",
        "Chasing rabbits...",
        "Raising temperature...",
        "Planting trees...",
        "Crying a river...",
        "Torturing future evil lords...",
        "Assembling Revengers...",
        "Discovering knowledge...",
        "Leveling up...",
        "Amplifying the fun...",
        "Waiting for new features...",
        "Fulfilling potential...",
        "Searching for meaning...",
        "Shaping faces in clay...",
        "Discovering language...",
        "Achieving nirvana...",
        "Burning trees...",
        "Digging way too deep...",
        "Flying to towards the sun...",
        "Simulating beard growth...",
        "Raining gold bars...",
        "Animating scarecrows...",
        "Shrooming with the dwarves...",
    };
    return texts;
}

// The leading :: is needed: inside the class, plain startServices would mean the member that is
// being set up.
LoadingScreen::LoadingScreen() : LoadingScreen(runLoadingStep, ::startServices)
{
}

LoadingScreen::LoadingScreen(StepRunner runStep, ServiceStarter startServices)
    : runStep(std::move(runStep)), startServices(std::move(startServices))
{
}

void LoadingScreen::destroy()
{
    releaseRenderer(renderer);
}

void LoadingScreen::onEntry()
{
    const glm::vec2 size = GlobalSettings::instance().resolutionSize();
    camera.init(Kelvane::Rect(0.0f, 0.0f, size.x, size.y));
    camera.centerOn(size / 2.0f);
    camera.updateMatrix();

    AssetRegistry& assets = AssetRegistry::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    renderer.initShaders();
    renderer.initSpriteBatch();
    // The batch exists only after initSpriteBatch, so the mask is set afterwards.
    renderer.spriteBatch->defaultMask = assets.getUiImage(maskImage).id;
    renderer.loadFont(0, assets.getFontPath("basic"), settings.mainFontSizeUi);

    // Seeds the shared random numbers by the time, so runs differ; the messages draw from their
    // own engine and are not affected.
    Kelvane::seedRandom(static_cast<std::uint64_t>(std::time(nullptr)));
    assets.playMusic(loadingMusic, settings.getMusicVolume(), false);
    fillLoadingMessages();
}

void LoadingScreen::fillLoadingMessages()
{
    // Starts again from the full list on every entry. The loop's size() - 1 relies on the list not
    // being empty, as 0 would wrap round to a huge index.
    loadingMessages = loadingMessageTexts();
    // Fisher-Yates with the engine's own bounded draws, so the order is the same on every library.
    for (std::size_t i = loadingMessages.size() - 1; i > 0; --i)
        std::swap(loadingMessages[i], loadingMessages[Kelvane::randomUpTo(messageEngine(), i)]);
}

void LoadingScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game || !pollEvents(*game))
        return;
    frontEndBackdrop().handleFooterInput(game->input);
}

void LoadingScreen::update(float milliseconds)
{
    // Advanced ahead of the returns below, so the backdrop keeps moving even in updates that run
    // no step.
    frontEndBackdrop().advanceClock(milliseconds);
    pollStore(milliseconds);
    // Waits for one drawn frame, so the player sees the screen before the first long step holds up
    // the loop.
    if (!drawnOnce)
        return;
    // Once, not on every step. The user folders were prepared before the window was made.
    if (!servicesStarted) {
        servicesStarted = true;
        startServices();
    }
    // Steps run back to back until a frame's time is spent: one step per update left the frame loop
    // sleeping out the rest of every frame after a quick step, about half of the start-up.
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration<float, std::milli>(Kelvane::IMainGame::FIXED_STEP_MS);
    // The start time lasts until the next draw clears it, so several updates between two draws
    // share one budget. If a frame were 16 ms, steps of 5, 5 and 9 ms would run together and end
    // at 19; another update before the draw would then return at once.
    if (!frameStepsBegan)
        frameStepsBegan = Clock::now();
    else if (Clock::now() - *frameStepsBegan >= frame)
        return;
    // The time is checked after a step, so each pass that gets here runs at least one, however
    // long it takes; a step is not broken off midway.
    do {
        if (step < LoadingSteps::addScreens) {
            runStep(step);
            ++step;
        } else {
            if (step == LoadingSteps::addScreens) {
                // Moved on before the screens are added and switched, so this branch is taken
                // once. The object is kept through a restart, and with step at done a later update
                // adds nothing again.
                step = LoadingSteps::done;
                Kelvane::IMainGame* game = getOwner();
                game->addScreens();
                game->switchScreen(ScreenId::MainMenu);
            }
            return;
        }
    } while (Clock::now() - *frameStepsBegan < frame);
}

void LoadingScreen::draw()
{
    clearFrame();
    renderer.begin(camera.cameraMatrix, camera.view);
    drawProgress();
    renderer.end();
}

void LoadingScreen::drawProgress()
{
    Kelvane::IMainGame* game = getOwner();
    if (game)
        frontEndBackdrop().draw(renderer, camera, game->input, false);
    // Lets update begin its steps, and clearing the start time gives the next update a fresh
    // budget.
    drawnOnce = true;
    frameStepsBegan.reset();

    const GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    // A whole number of at least 2, so edges stay on whole pixels: an interface scale of 1 gives
    // 2, and 5 gives 3.
    const float s = std::max(2.0f, std::ceil(settings.getUiScale() / 2.0f));
    const glm::vec2 size = GlobalSettings::instance().resolutionSize();

    const float h = std::floor(22.0f * s);
    const float w = std::floor(184.0f * s);
    const float top = std::floor(0.2f * size.y);
    // Centres the bar: with s at 2 it is 368 wide, so in a 1280 wide window it starts at 640 - 184
    // = 456.
    const float left = std::floor(0.5f * size.x - 0.5f * w);
    const Kelvane::Texture& plain = assets.getUiImage(plainImage);
    renderer.drawTexture(Kelvane::Rect(left, top, w, h), plain, 5.2f, Kelvane::Color(11, 11, 11, 255));

    const float fillLeft = std::floor(left + s);
    const float fillBottom = std::floor(top + s);
    const float fillHeight = std::floor(h - 2.0f * s);
    // The inner width is the bar less a border of s on either side, 364 when s is 2, so halfway
    // through it fills 182. The cast keeps the division from dropping its fraction, which would
    // show an empty bar until the last step.
    const float fillWidth = std::floor((w - 2.0f * s) * static_cast<float>(step) / LoadingSteps::done);
    renderer.drawTexture(Kelvane::Rect(fillLeft, fillBottom, fillWidth, fillHeight), plain, 5.3f,
                         Kelvane::Color(40, 110, 180, 255));

    // Each step shows the message at its own index, and a step beyond the list shows the bar
    // without text.
    if (step < 0 || static_cast<std::size_t>(step) >= loadingMessages.size())
        return;
    const auto color = assets.colors.find(textColorType);
    // Falls back to light grey when the colour table has no entry for this type.
    Kelvane::TextLabel label(
        loadingMessages[static_cast<std::size_t>(step)],
        color != assets.colors.end() ? color->second : Kelvane::Color(200, 200, 200, 255), 1);
    const glm::vec2 measured = renderer.measureText(label);
    const float x = std::floor(left + 0.5f * w);
    // Half the text's measured height is taken off the bar's middle, which centres the line
    // vertically.
    const float y = std::floor(fillBottom + fillHeight / 2.0f - measured.y / 2.0f);
    renderer.drawText(label, {x, y}, 5.6f);
}
