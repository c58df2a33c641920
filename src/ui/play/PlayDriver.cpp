/*
 * Plays a script against the running game by sending SDL events and looking at what the game then
 * draws and holds. startStep() turns a step into a queue of small functions, the ticks; onFrame()
 * runs at most one of them a frame through takeTick(), and an empty queue ends the step. A tick
 * that returns Again is repeated in the next frame, and an exception ends the run through
 * finish(). install() has to be called before the first frame that is to count. Ticks share the
 * frame counter, the clock and the captions of the last frame, all renewed before the tick runs.
 */
#include "ui/play/PlayDriver.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fmt/format.h>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/io/UserFolders.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/Markup.h"
#include "components/AbilityUser.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Health.h"
#include "components/MoveAnimation.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/Game.h"
#include "core/GameScreen.h"
#include "core/ScreenId.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageLog.h"
#include "systems/combat/BaseAttack.h"
#include "ui/frontend/WorldGenerationScreen.h"
#include "ui/hud/DrawMinimap.h"
#include "ui/hud/FloatingOverlays.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayMenuSteps.h"
#include "ui/play/PlayWorldChecks.h"
#include "worldgen/WorldEntry.h"

namespace {

// Real seconds, measured with SDL_GetTicks and not with the script's own frame clock.
constexpr std::uint32_t playDefaultSeconds = 120;
constexpr std::uint32_t playLeftShift = SDLK_LSHIFT;
// Frames a key is held for a step before the next key is tried.
constexpr int playStepSettleFrames = 30;
// Frames the game is given after a click before the turn is judged.
constexpr int playTurnSettleFrames = 10;
// Path search nodes for a tile a few steps away.
constexpr int playSpawnPathLimit = 1000;
// Creatures placed again when others felled the one to fight before it answered.
constexpr int playRespawns = 3;
// The last lines of the message log a failure shows when no fight is on.
constexpr std::size_t playFailureMessages = 12;

// The number of moves between two tiles when diagonal ones count as one: (2, 5) and (4, 1) are
// max(2, 4) = 4 apart. The level is ignored, so callers compare z themselves where it matters.
int playChebyshev(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

std::string playLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::uint32_t playKey(const std::string& name)
{
    // A name SDL does not know gives SDLK_UNKNOWN, which is 0; nothing fails here.
    return static_cast<std::uint32_t>(SDL_GetKeyFromName(name.c_str()));
}

struct WanderPlan
{
    int actions = 0;
    std::uint64_t seed = 0;
};

// A wander step's actions and seed; TOLVREN_WANDER="<actions> <seed>" walks longer or another way
// without editing the script.
WanderPlan wanderPlan(const PlayStep& step)
{
    WanderPlan plan{static_cast<int>(step.numbers[0]), static_cast<std::uint64_t>(step.numbers[1])};
    if (const char* chosen = std::getenv("TOLVREN_WANDER")) {
        long long wanted = 0;
        unsigned long long wantedSeed = 0;
        // Both numbers have to be read and the count has to be positive, otherwise the script's
        // own values stand. "200 7" gives 200 actions with seed 7, while "200" alone changes
        // nothing.
        if (std::sscanf(chosen, "%lld %llu", &wanted, &wantedSeed) == 2 && wanted > 0) {
            plan.actions = static_cast<int>(wanted);
            plan.seed = wantedSeed;
        }
    }
    return plan;
}

// The offset turned into the player's level, whose size the region's map gives.
Kelvane::GridPosition inwardOf(const Kelvane::GridPosition& at, const Kelvane::GridPosition& offset)
{
    const LocalMap* level = RegionMap::instance().levelAt(at.z);
    if (level == nullptr)
        playFail("the player stands on no level");
    return playInwardOffset(at, offset, level->dimensions());
}

} // namespace

PlayDriver::PlayDriver(Game& game, PlayScript script, std::string pictureFolder)
    : game(game), script(std::move(script)), pictureFolder(std::move(pictureFolder))
{
}

PlayDriver::~PlayDriver()
{
    // The observer set by install() captures this driver, so it is replaced by an empty one before
    // the driver goes away.
    Kelvane::Renderer::observeTexts({});
}

// Connects the driver to the game: captions are collected while a frame is drawn, onFrame() is
// called by the frame hook, and the game's time comes from the driver's clock. The seed for
// entering the world is fixed here too, before any step has run.
void PlayDriver::install()
{
    Kelvane::Renderer::observeTexts(
        [this](const std::string& text, const Kelvane::Rect& area) { drawing.push_back({text, area}); });
    game.setFrameHook([this] { onFrame(); });
    game.setFrameClock(clock);
    // The wanderer's character follows from its seed too: a seed that failed in CI meets the same
    // character, family and start when played again. Every other script enters its world the same way
    // each run, so a step that passed once does not meet a villager standing on its tile the next time.
    constexpr std::uint64_t kScriptEntrySeed = 20261217;
    const auto wander = std::find_if(script.steps.begin(), script.steps.end(),
                                     [](const PlayStep& step) { return step.verb == "wander"; });
    // wanderPlan() also reads the environment variable, so a seed given there changes the
    // character and the start along with the walk. Only the first wander step of a script counts.
    fixWorldEntrySeed(wander != script.steps.end() ? wanderPlan(*wander).seed : kScriptEntrySeed);
    resumeAfterRestart();
}

// "play/resume" holds the next step and the pictures taken so far, left by the run a restart ended.
void PlayDriver::resumeAfterRestart()
{
    const std::string path = pictureFolder + "/resume";
    std::ifstream in(path);
    if (!in)
        return;
    std::size_t next = 0;
    int taken = 0;
    // The place is taken over only when both numbers can be read and the step lies within the
    // script. An index equal to the number of steps is allowed: nothing is left to do then and the
    // run passes on its first tick.
    if (in >> next >> taken && next <= script.steps.size()) {
        nextStep = next;
        pictures = taken;
        std::printf("play: the run goes on at step %zu after a restart\n", next);
    }
    // Closed before it is removed, as some systems refuse to remove an open file. It is removed
    // even when its content was not usable, so that a later run does not go on from it.
    in.close();
    std::error_code error;
    std::filesystem::remove(path, error);
}

// nextStep was already moved past the restart step when that step began, so the new run starts
// with the step after it. The picture count goes along so that the numbering of the files
// continues.
void PlayDriver::restartHere()
{
    std::error_code error;
    std::filesystem::create_directories(pictureFolder, error);
    std::ofstream out(pictureFolder + "/resume", std::ios::trunc);
    out << nextStep << ' ' << pictures << '\n';
    // Closing flushes the stream, so the test below also sees a write that failed late.
    out.close();
    if (!out)
        playFail("the place to go on from after the restart cannot be written");
    std::puts("play: restarting");
    std::fflush(stdout);
    // Stops takeTick() for the frames the game still makes while it shuts down.
    done = true;
    ticks.clear();
    // As a player quits: the game screen saves on its way out.
    game.exitGame();
}

// The order is fixed: counter and clock move on first, then the captions are exchanged, then the
// tick runs, and last the next frame is chosen. A tick therefore sees the captions of the frame
// just made.
void PlayDriver::onFrame()
{
    ++frame;
    clock.advance();
    // `drawn` now holds what the last frame wrote, and `drawing` starts empty for the next one.
    // Pointers into `drawn`, such as those findText() returns, are good only until this happens
    // again.
    drawn.swap(drawing);
    drawing.clear();
    pixelsRead = false;
    if (!done)
        takeTick();
    // The next frame is asked to be drawn when a tick needs its pixels or when the run is over.
    // The wish is cleared only after it has been passed on.
    frames.chooseNext(done || drawNext, SDL_GetTicks());
    Kelvane::Renderer::sendPasses(frames.drawn());
    drawNext = false;
    endHudAreaFrame();
}

// Runs at most one tick. A new step is started and has its first tick in the same frame; the step
// after it begins a frame after the last tick.
void PlayDriver::takeTick()
{
    tellScreenChange();
    try {
        if (!step) {
            // With no step running and none left, the script has passed.
            if (nextStep == script.steps.size()) {
                finish(true, "play: passed");
                return;
            }
            // Counted on at once, so nextStep points past the running step; restartHere() depends
            // on that.
            startStep(script.steps[nextStep++]);
        }
        // Looked at between ticks only, so a tick already running is not cut short. The message
        // works the limit back out of the deadline, since it differs from step to step.
        if (SDL_GetTicks() > deadline)
            playFail(fmt::format("\"{}\" timed out after {} s", step->verb, (deadline - stepStarted) / 1000));
        if (!ticks.empty()) {
            // Taken out of the queue before it is called: a tick may put others in front through
            // addAhead() or clear the whole queue without destroying the function that is running.
            TickFn tick = std::move(ticks.front());
            ticks.pop_front();
            // Stays Again when the tick throws PlayFrameUndrawn. The same tick then runs once more
            // on a drawn frame, so a tick that reads pixels must do so before anything that should
            // not happen twice.
            Tick result = Tick::Again;
            try {
                result = tick();
            } catch (const PlayFrameUndrawn&) {
                drawNext = true;
            }
            // A tick that looks again looks at a drawn frame.
            drawNext = drawNext || (result == Tick::Again && pixelsRead);
            if (result == Tick::Again)
                ticks.push_front(std::move(tick));
        }
        // Also true for a step that queued nothing, such as a wheel step of 0 notches, which ends
        // in the frame it began.
        if (ticks.empty()) {
            std::printf("play: line %d %s took %.1f s\n", step->line, step->verb.c_str(),
                        static_cast<double>(SDL_GetTicks() - stepStarted) / 1000.0);
            std::fflush(stdout);
            step = nullptr;
        }
    } catch (const std::exception& e) {
        // startStep() sets the step before anything else, so an exception thrown while it fills
        // the queue is still reported with the right line. A step without a file of its own is
        // reported under the script's name.
        const int line = step ? step->line : 0;
        const std::string& file = step && !step->file.empty() ? step->file : script.fileName;
        finish(false, "play: failed: " + playStepPlace(file, line) + e.what());
    }
}

// Ends the run and asks the game to exit. On a failure it first gathers what helps to mend the
// script: a picture, the captions with their places, the player's state and the latest messages.
// The message is printed before those details, so it is out even if one of them goes wrong.
void PlayDriver::finish(bool passed, const std::string& message)
{
    done = true;
    failure = !passed;
    if (!passed) {
        // The report matters more than the picture: a picture that cannot be taken is only told.
        try {
            if (!frameReadable()) {
                // The frame was left undrawn: drawn now, as it stands when the step failed.
                frames.drawNow();
                Kelvane::Renderer::sendPasses(true);
                Kelvane::IGameScreen* screen = game.getCurrentScreen();
                // A screen that is not running is not drawn; the picture then shows whatever the
                // buffer holds.
                if (screen && screen->getState() == Kelvane::ScreenState::Running)
                    screen->draw();
            }
            savePicture("failed");
        } catch (const std::exception& e) {
            std::printf("play: no picture of the failure: %s\n", e.what());
        }
    }
    std::puts(message.c_str());
    std::fflush(stdout);
    if (!passed) {
        // What a script may click on, to mend the script by.
        std::string captions;
        // The places are given as a click step takes them, in window pixels with y downward. A
        // caption with its lower edge at 100 and a height of 20 in a window 720 high is listed at
        // y 610. Long captions are cut to 40 bytes.
        for (const DrawnText& text : drawn)
            captions += fmt::format(" \"{}\" ({}, {})", text.text.substr(0, 40),
                                    static_cast<int>(text.area.x() + text.area.width / 2.0f),
                                    static_cast<int>(static_cast<float>(game.window.height) -
                                                     (text.area.y() + text.area.height / 2.0f)));
        std::printf("play: captions on screen:%s\n", captions.c_str());
        Manager& manager = Manager::instance();
        const int p = playerEntityId;
        // The run may fail before there is a player, or after it is gone, so its state is told
        // only when the entity and the component exist.
        if (p != 0 && manager.entities.contains(p) && manager.has<Player>(p)) {
            const int queued = manager.has<Actor>(p) ? static_cast<int>(manager.getComponent<Actor>(p).actionQueue.size()) : 0;
            const Player& state = manager.getComponent<Player>(p);
            std::printf("play: the player's state is %d with %d actions queued, on screen %d, dealing with %d, "
                        "highlighting %d\n",
                        state.state, queued, currentScreen(), state.interactionTarget, state.highlightedEntity);
            if (manager.has<MoveAnimation>(p)) {
                const MoveAnimation& move = manager.getComponent<MoveAnimation>(p);
                std::printf("play: the player's move animation is of kind %d, %.2f through %.0f ms\n", move.kind,
                            move.progress, move.duration);
            }
            if (manager.has<AbilityUser>(p) && manager.getComponent<AbilityUser>(p).inUse())
                std::printf("play: the player is using an ability\n");
            std::printf("play: %zu animations wait their turn\n", manager.animationQueue.size());
        }
        // In a fight the messages start at the line noted when it began. Otherwise the largest
        // possible index is passed, which makes messagesSince() fall back to the last lines of the
        // log.
        if (fighting)
            std::printf("play: the fight's messages:\n%s", messagesSince(logLines).c_str());
        else
            std::printf("play: the last messages:\n%s",
                        messagesSince(std::numeric_limits<std::size_t>::max()).c_str());
        // Repeated on the error stream, as the details above have pushed the first one up.
        std::fputs((message + "\n").c_str(), stderr);
        std::fflush(stderr);
    }
    ticks.clear();
    game.exitGame();
}

void PlayDriver::savePicture(const std::string& name)
{
    savePicture(name, readFrame());
}

bool PlayDriver::frameReadable() const
{
    return frames.readableByTicks() && Kelvane::Renderer::sendingPasses();
}

// Returns a buffer that belongs to the driver and is overwritten by the next call, so a caller
// that compares two frames has to copy the first.
const PlayDriver::Frame& PlayDriver::readFrame() const
{
    const int width = game.window.width;
    const int height = game.window.height;
    if (!game.window.window || width <= 0 || height <= 0)
        playFail("there is no window to take a picture of");
    // No failure: takeTick() catches this, has the next frame drawn and calls the tick again.
    if (!frameReadable())
        throw PlayFrameUndrawn{};
    pixelsRead = true;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    Frame& frame = readBack;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(row * static_cast<std::size_t>(height));
    // OpenGL pads rows to 4 bytes by default. A window 1366 wide has rows of 4098 bytes, which
    // would be written as 4100 and run past the buffer sized here.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer holds the frame only until the buffers are swapped, so this has to run
    // before that.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, frame.pixels.data());
    // The frame is read bottom row first; turned over in place, as the wanderer reads one every action.
    // Whole rows are copied: a byte-by-byte swap of every frame was a hundredth of a wanderer's time.
    unsigned char* pixels = frame.pixels.data();
    spareRow.resize(row);
    // Rows are exchanged in pairs from both ends. With 5 rows these are 0 with 4 and 1 with 3, and
    // the middle row stays where it is.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* upper = pixels + static_cast<std::size_t>(top) * row;
        unsigned char* lower = pixels + static_cast<std::size_t>(bottom) * row;
        std::memcpy(spareRow.data(), upper, row);
        std::memcpy(upper, lower, row);
        std::memcpy(lower, spareRow.data(), row);
    }
    return frame;
}

std::string PlayDriver::savePicture(const std::string& name, const Frame& frame)
{
    std::error_code error;
    // The error is not looked at: if the folder is missing, writing the picture fails below and
    // tells it.
    std::filesystem::create_directories(pictureFolder, error);
    // The surface writes straight from the frame's rows: no cleared copy of a whole window per picture.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(frame.pixels.data()), frame.width,
                                           frame.height, 24, frame.width * 3, SDL_PIXELFORMAT_RGB24);
    // The surface only borrows the pixels, so the frame has to live until it is freed, and freeing
    // it leaves the frame alone.
    if (!surface)
        playFail(fmt::format("no picture surface: {}", SDL_GetError()));
    // The running number keeps the files in the order they were taken: with two pictures so far,
    // "menu" becomes "03-menu.png". The number is used up even if writing fails.
    const std::string path = fmt::format("{}/{:02}-{}.png", pictureFolder, ++pictures, name);
    const int saved = IMG_SavePNG(surface, path.c_str());
    // Freed before the result is judged, so that a failed write does not leak the surface when
    // playFail() throws.
    SDL_FreeSurface(surface);
    if (saved != 0)
        playFail(fmt::format("the picture {} could not be written: {}", path, SDL_GetError()));
    return path;
}

// Puts the key into SDL's event queue, where the game finds it as it would a real one. The
// scancode is looked up from the key, so code that goes by either of them sees the same key.
void PlayDriver::pushKey(std::uint32_t key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDL_Keycode>(key);
    event.key.keysym.scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(key));
    if (SDL_PushEvent(&event) < 0)
        playFail(fmt::format("an event could not be queued: {}", SDL_GetError()));
}

// buttonState: 0 a move, 1 the left button down, 2 up.
void PlayDriver::pushPointer(glm::vec2 at, int buttonState, int button)
{
    // `at` is in window pixels with y downward and is cut to whole pixels. The fields not set here
    // stay zero.
    SDL_Event event{};
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    if (buttonState == 0) {
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.type = buttonState == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = static_cast<Uint8>(button);
        event.button.state = buttonState == 1 ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    if (SDL_PushEvent(&event) < 0)
        playFail(fmt::format("an event could not be queued: {}", SDL_GetError()));
}

// Pressing and releasing are separate ticks, so the game has a frame in which it sees the key
// held.
void PlayDriver::addKeyPress(std::uint32_t key)
{
    ticks.push_back([this, key] {
        pushKey(key, true);
        return Tick::Next;
    });
    ticks.push_back([this, key] {
        pushKey(key, false);
        return Tick::Next;
    });
}

// Moves, presses and releases in three frames, so that the screen can notice the pointer before
// the button goes down. `where` is asked once, in the first of them; the press and the release use
// that same place even if the target moves meanwhile.
void PlayDriver::addClick(const std::function<glm::vec2()>& where, int button)
{
    // Shared because the ticks run long after this function has returned and have to see one
    // another's value. The other helpers keep their state the same way.
    auto at = std::make_shared<glm::vec2>();
    ticks.push_back([this, at, where] {
        *at = where();
        pushPointer(*at, 0);
        return Tick::Next;
    });
    ticks.push_back([this, at, button] {
        pushPointer(*at, 1, button);
        return Tick::Next;
    });
    ticks.push_back([this, at, button] {
        pushPointer(*at, 2, button);
        return Tick::Next;
    });
}

// Both ends are worked out in the first tick, `from` before `to`; the drag_tile step relies on
// that order.
void PlayDriver::addDrag(const std::function<glm::vec2()>& from, const std::function<glm::vec2()>& to)
{
    // The pointer moves once a frame for as long as a player's short drag lasts, so the screens see
    // the button held across frames and the time it was held.
    constexpr std::uint32_t kDragMilliseconds = 200;
    auto start = std::make_shared<glm::vec2>();
    auto end = std::make_shared<glm::vec2>();
    auto started = std::make_shared<std::uint32_t>(0);
    ticks.push_back([this, start, end, from, to] {
        *start = from();
        *end = to();
        pushPointer(*start, 0);
        return Tick::Next;
    });
    ticks.push_back([this, start, started] {
        pushPointer(*start, 1);
        *started = clock.ticks();
        return Tick::Next;
    });
    ticks.push_back([this, start, end, started] {
        // Goes by the script's clock, 50 ms a frame. The held time is thus 50, 100, 150 and 200,
        // and the pointer moves to a quarter, a half, three quarters and the end before the button
        // is let go.
        const std::uint32_t held = clock.ticks() - *started;
        const float t = std::min(1.0f, static_cast<float>(held) / static_cast<float>(kDragMilliseconds));
        pushPointer(*start + (*end - *start) * t, 0);
        return held >= kDragMilliseconds ? Tick::Next : Tick::Again;
    });
    ticks.push_back([this, end] {
        pushPointer(*end, 2);
        return Tick::Next;
    });
}

// Asks once a frame until the answer is true, and uses up one frame even if it is true at once. It
// has no time limit of its own; the step's deadline ends a wait that is never met.
void PlayDriver::addWait(std::function<bool()> until)
{
    ticks.push_back([until = std::move(until)] { return until() ? Tick::Next : Tick::Again; });
}

void PlayDriver::addPause(int frames)
{
    // Filled in by the first call, so the pause counts from when its turn comes and not from when
    // it was queued. A pause of 10 that starts in frame 100 ends in frame 110.
    auto started = std::make_shared<int>(-1);
    addWait([this, started, frames] {
        if (*started < 0)
            *started = frame;
        return frame - *started >= frames;
    });
}

// Lets a running tick insert further ticks before those already waiting. With C and D in the
// queue, an `add` that queues A and B leaves A, B, C, D. The usual helpers can be used inside
// `add`, since they find an empty queue.
void PlayDriver::addAhead(const std::function<void()>& add)
{
    std::deque<TickFn> rest;
    rest.swap(ticks);
    add();
    ticks.insert(ticks.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
}

// Sets the time limit and fills the queue; the acting is left to the ticks, so that places and
// states are looked up when their turn comes. It reads words and numbers by position and relies on
// the step having those its verb needs.
void PlayDriver::startStep(const PlayStep& next)
{
    // Points into the script's own list, and some ticks keep a reference to the step, so the list
    // must not change while the script runs.
    step = &next;
    stepStarted = SDL_GetTicks();
    std::uint32_t seconds = playDefaultSeconds;
    const std::vector<std::string>& w = next.words;
    const std::string& verb = next.verb;
    const auto firstWord = w.empty() ? std::string() : w[0];
    // For these waits the last number is the limit in seconds. Waiting for frames is left out,
    // because its number is a count of frames.
    if (verb == "wait" &&
        (firstWord == "screen" || firstWord == "idle" || firstWord == "text" || firstWord == "gone" ||
         firstWord == "layer_name" || firstWord == "history" || firstWord == "region" || firstWord == "order") &&
        !next.numbers.empty())
        seconds = static_cast<std::uint32_t>(next.numbers.back());
    // Half a minute for each turn allowed: 10 turns give 300 seconds.
    if (verb == "fight")
        seconds = static_cast<std::uint32_t>(next.numbers[0]) * 30;
    // Up to three partners, each clicked until a talk begins or its tries run out: on two loaded cores
    // that has taken close to a minute. The step's own tries are the real limit.
    if (verb == "talk")
        seconds = 180;
    // A walk to the region's edge, perhaps set off again a few times.
    if (verb == "leave_region")
        seconds = 240;
    // The work, and any fight that breaks it off.
    if (verb == "finish_placed")
        seconds = 300;
    deadline = stepStarted + seconds * 1000;

    if (verb == "key") {
        addKeyPress(playKey(w[0]));
    } else if (verb == "keydown" || verb == "keyup") {
        const std::uint32_t key = playKey(w[0]);
        const bool down = verb == "keydown";
        ticks.push_back([this, key, down] {
            pushKey(key, down);
            return Tick::Next;
        });
    } else if (verb == "type") {
        addTyping(w[0]);
    } else if (verb == "move") {
        const glm::vec2 at(next.numbers[0], next.numbers[1]);
        ticks.push_back([this, at] {
            pushPointer(at, 0);
            return Tick::Next;
        });
    } else if (verb == "click") {
        const glm::vec2 at(next.numbers[0], next.numbers[1]);
        addClick([at] { return at; });
    } else if (verb == "drag") {
        const glm::vec2 from(next.numbers[0], next.numbers[1]);
        const glm::vec2 to(next.numbers[2], next.numbers[3]);
        addDrag([from] { return from; }, [to] { return to; });
    } else if (verb == "wheel") {
        // One event a notch, each in its own frame: -3 sends three events of -1.
        const int notches = static_cast<int>(next.numbers[0]);
        for (int i = 0; i < std::abs(notches); ++i)
            ticks.push_back([notches] {
                SDL_Event event{};
                event.type = SDL_MOUSEWHEEL;
                event.wheel.y = notches > 0 ? 1 : -1;
                if (SDL_PushEvent(&event) < 0)
                    playFail(fmt::format("an event could not be queued: {}", SDL_GetError()));
                return Tick::Next;
            });
    } else if (verb == "point_tile") {
        const Kelvane::GridPosition offset{static_cast<int>(next.numbers[0]), static_cast<int>(next.numbers[1]), 0};
        const bool inward = w[0] == "inward";
        // Where a tile lies in the window depends on the camera, so the place is worked out only
        // after the camera has settled. The other steps that aim at tiles do the same.
        addCameraSettle();
        ticks.push_back([this, offset, inward] {
            const Kelvane::GridPosition at = playerTile();
            pushPointer(tileOnWindow(at + (inward ? inwardOf(at, offset) : offset)), 0);
            return Tick::Next;
        });
    } else if (verb == "click_tile") {
        const Kelvane::GridPosition offset{static_cast<int>(next.numbers[0]), static_cast<int>(next.numbers[1]), 0};
        const bool inward = w[0] == "inward";
        addCameraSettle();
        addClick(
            [this, offset, inward] {
                const Kelvane::GridPosition at = playerTile();
                return tileOnWindow(at + (inward ? inwardOf(at, offset) : offset));
            },
            w.back() == "right" ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
    } else if (verb == "drag_tile") {
        const Kelvane::GridPosition from{static_cast<int>(next.numbers[0]), static_cast<int>(next.numbers[1]), 0};
        const Kelvane::GridPosition to{static_cast<int>(next.numbers[2]), static_cast<int>(next.numbers[3]), 0};
        const bool inward = w[0] == "inward";
        // Both ends from where the player stood as the drag began.
        auto origin = std::make_shared<Kelvane::GridPosition>();
        addCameraSettle();
        addDrag(
            [this, origin, from, inward] {
                *origin = playerTile();
                return tileOnWindow(*origin + (inward ? inwardOf(*origin, from) : from));
            },
            [this, origin, to, inward] {
                return tileOnWindow(*origin + (inward ? inwardOf(*origin, to) : to));
            });
    } else if (verb == "menu_tab" || verb == "click_region") {
        const bool tab = verb == "menu_tab";
        const bool noted = !tab && w[0] == "noted";
        // A click on the noted region carries no numbers, so none are read for it.
        const int a = noted ? 0 : static_cast<int>(next.numbers[0]);
        const int b = tab || noted ? 0 : static_cast<int>(next.numbers[1]);
        const auto where = [this, tab, noted, a, b] {
            if (noted)
                return playWorldMapRegionPoint(notedRegion);
            return tab ? playMenuTabPoint(a) : playWorldMapRegionPoint(a, b);
        };
        // The place is looked up twice: once to wait for it and again when the click begins, a
        // frame later, when it may have moved or gone. The click steps below follow the same
        // pattern.
        addWait([where] { return where().has_value(); });
        addClick([this, where] {
            const std::optional<glm::vec2> at = where();
            if (!at)
                playFail("the menu no longer shows where to click");
            // The menu lays itself out with y upward from the window's bottom.
            return onWindow(*at);
        });
    } else if (verb == "click_map_button") {
        const int key = static_cast<int>(next.numbers[0]);
        addWait([key] { return playWorldMapButtonPoint(key).has_value(); });
        addClick([this, key] {
            const std::optional<glm::vec2> at = playWorldMapButtonPoint(key);
            if (!at)
                playFail("the world map no longer shows that button");
            return onWindow(*at);
        });
    } else if (verb == "click_recipe") {
        const std::string recipe = w[0];
        addWait([recipe] { return playRecipeCellPoint(recipe).has_value(); });
        addClick([this, recipe] {
            const std::optional<glm::vec2> at = playRecipeCellPoint(recipe);
            if (!at)
                playFail("the crafting tab no longer shows the recipe " + recipe);
            return onWindow(*at);
        });
    } else if (verb == "click_picker") {
        // The definition is the last word. A word "buy" in front of it asks for the cell offered
        // for sale.
        const bool buy = w.size() > 1 && w[0] == "buy";
        const std::string definition = w.back();
        addWait([definition, buy] { return playPickerCellPoint(definition, buy).has_value(); });
        addClick([this, definition, buy] {
            const std::optional<glm::vec2> at = playPickerCellPoint(definition, buy);
            if (!at)
                playFail(fmt::format("the ingredient picker no longer offers {}{}", definition, buy ? " for sale" : ""));
            return onWindow(*at);
        });
    } else if (verb == "click_craft") {
        addWait([] { return playCraftButtonPoint().has_value(); });
        addClick([this] {
            const std::optional<glm::vec2> at = playCraftButtonPoint();
            if (!at)
                playFail("the crafting tab no longer shows its craft button");
            return onWindow(*at);
        });
    } else if (verb == "click_cancel_order") {
        const int row = static_cast<int>(next.numbers[0]);
        addWait([row] { return playOrderCancelPoint(row).has_value(); });
        addClick([this, row] {
            const std::optional<glm::vec2> at = playOrderCancelPoint(row);
            if (!at)
                playFail("the crafting tab no longer shows that order's cancel button");
            return onWindow(*at);
        });
    } else if (verb == "click_row" && w[0] == "partner") {
        // Tested before the general click on a row, which would read a number this form goes
        // without.
        addPartnerLookUp();
    } else if (verb == "click_row") {
        const int row = static_cast<int>(next.numbers[0]);
        addWait([row] { return playKnowledgeRowPoint(row).has_value(); });
        addClick([this, row] {
            const std::optional<glm::vec2> at = playKnowledgeRowPoint(row);
            if (!at)
                playFail("the knowledge tab no longer shows that row");
            return onWindow(*at);
        });
    } else if (verb == "click_link") {
        addWait([] { return playKnowledgeLinkPoint().has_value(); });
        addClick([this] {
            const std::optional<glm::vec2> at = playKnowledgeLinkPoint();
            if (!at)
                playFail("the knowledge tab no longer shows a link");
            return onWindow(*at);
        });
    } else if (verb == "click_text") {
        const std::string caption = w[0];
        // Two numbers shift the click away from the caption's centre. They are added after the
        // change to window pixels, so (0, 20) is 20 pixels below it.
        const glm::vec2 offset = next.numbers.size() == 2 ? glm::vec2(next.numbers[0], next.numbers[1])
                                                           : glm::vec2(0.0f);
        addWait([this, caption] { return findText(caption) != nullptr; });
        addClick([this, caption, offset] {
            const DrawnText* text = findText(caption);
            if (!text)
                playFail(fmt::format("\"{}\" is no longer drawn", caption));
            const Kelvane::Rect& area = text->area;
            // Captions are placed with y upward from the window's bottom.
            return onWindow(area.center()) + offset;
        });
    } else if (verb == "wait") {
        if (w[0] == "screen") {
            const int id = playScreenId(w[1]);
            addWait([this, id] { return currentScreen() == id; });
        } else if (w[0] == "frames") {
            // Worked out as the step starts: in frame 100 a wait for 5 frames ends in frame 105.
            const int until = frame + static_cast<int>(next.numbers[0]);
            addWait([this, until] { return frame >= until; });
        } else if (w[0] == "idle") {
            addWait([this] { return playerIdle(); });
        } else if (w[0] == "gone") {
            addWait([this] {
                // The player's death is looked at first, as the creature might then never fall and
                // the step would only time out. healthOf() gives -1 for an entity that was
                // removed, so dead and removed both end the wait.
                if (healthOf(player()) <= 0.0f)
                    playFail("the player died: " + describeDeath());
                return healthOf(spawned) <= 0.0f;
            });
        } else if (w[0] == "history") {
            // The click that starts a run is taken a frame or two later: a run not seen yet is given
            // that long to start before the screen counts as done.
            const int from = frame;
            auto seen = std::make_shared<bool>(false);
            addWait([this, from, seen] {
                const auto* screen = dynamic_cast<const WorldGenerationScreen*>(
                    game.getScreenList().getScreen(ScreenId::WorldGeneration));
                if (screen == nullptr || currentScreen() != ScreenId::WorldGeneration)
                    playFail("the world screen is not showing");
                if (screen->runGoing()) {
                    *seen = true;
                    return false;
                }
                // Ends as soon as a run that was seen has stopped, or after 30 frames in which
                // none was seen.
                return *seen || frame - from >= playStepSettleFrames;
            });
        } else if (w[0] == "region") {
            addWait([] { return RegionMap::instance().regionIndex >= 0; });
        } else if (w[0] == "order") {
            addOrderSleep();
        } else if (w[0] == "layer_name") {
            addWait([this] {
                // Passes when the topmost named layer under the pointer has its name drawn on the
                // screen, so both the pointing and the display are tested.
                const std::string name = pointedLayerName();
                if (name.empty() || findText(name) == nullptr)
                    return false;
                std::printf("play: the pointed tile shows \"%s\"\n", name.c_str());
                return true;
            });
        } else {
            const std::string caption = w[1];
            addWait([this, caption] { return findText(caption) != nullptr; });
        }
    } else if (verb == "wander") {
        const auto [actions, seed] = wanderPlan(next);
        // Each action has its own time-outs; the step's is a guard against a wanderer that never ends.
        deadline = stepStarted + static_cast<std::uint32_t>(actions) * 60000u;
        addWander(actions, seed);
    } else if (verb == "keep") {
        const std::string name = w[1];
        ticks.push_back([this, name] {
            // A quiet moment: nothing is being saved while the script waits between steps.
            const std::filesystem::path to = std::filesystem::path(pictureFolder) / "worlds" / name;
            std::error_code error;
            // Cleared first, so that files of an earlier copy under the same name do not mix with
            // the new ones.
            std::filesystem::remove_all(to, error);
            std::filesystem::create_directories(to, error);
            // The whole per-user folder: the worlds, and what the player has set and read beside them.
            std::filesystem::copy(std::filesystem::path(getSavesFolderPath()).parent_path(), to,
                                  std::filesystem::copy_options::recursive, error);
            if (error)
                playFail(fmt::format("the worlds cannot be kept in {}: {}", to.string(), error.message()));
            std::printf("play: the worlds are kept as \"%s\"\n", name.c_str());
            return Tick::Next;
        });
    } else if (verb == "restart") {
        ticks.push_back([this] {
            restartHere();
            return Tick::Next;
        });
    } else if (verb == "check" && w[0] == "picture") {
        const std::string name = w[1];
        const std::vector<std::string> masks(w.begin() + 2, w.end());
        // Puts the pulsing marks back to their start, so that they do not make the picture differ
        // from the one it is compared with.
        addStillMarks();
        ticks.push_back([this, name, masks] {
            checkPicture(name, masks);
            return Tick::Next;
        });
    } else if (verb == "check" && w[0] == "history_reload") {
        ticks.push_back([this] {
            checkHistoryReload();
            return Tick::Next;
        });
    } else if (verb == "check" && isPlayWorldCheck(w[0])) {
        // The named checks are tested before the general one below, which takes every other word
        // except "cemetery".
        ticks.push_back([this, &next] {
            if (const std::optional<std::string> failure = playWorldCheckFailure(Manager::instance(), player(), next))
                playFail(*failure);
            return Tick::Next;
        });
    } else if (verb == "check" && w[0] != "cemetery") {
        ticks.push_back([this, &next] {
            const std::vector<std::string>& words = next.words;
            if (words[0] == "position") {
                const Kelvane::GridPosition at = playerTile();
                // Given numbers are compared on the player's own level, so only x and y count. A
                // noted position has its own level and has to match in all three.
                const Kelvane::GridPosition want =
                    words[1] == "noted" ? noted
                                        : Kelvane::GridPosition{static_cast<int>(next.numbers[0]),
                                                                static_cast<int>(next.numbers[1]), at.z};
                if (want == Kelvane::noPosition)
                    playFail("no position was noted");
                if (at.x != want.x || at.y != want.y || at.z != want.z)
                    playFail(fmt::format("the player stands at ({}, {}, {}), not at ({}, {}, {})", at.x, at.y,
                                         at.z, want.x, want.y, want.z));
            } else if (words[0] == "health") {
                const float health = healthOf(player());
                // Both limits belong to the range.
                if (health < next.numbers[0] || health > next.numbers[1])
                    playFail(fmt::format("the player's health is {}, not between {} and {}", health,
                                         next.numbers[0], next.numbers[1]));
            } else if (words[0] == "log") {
                if (!logHolds(words[1]))
                    playFail(fmt::format("no line of the log holds \"{}\"", words[1]));
            } else {
                // The name typed on the creation page, not merely a part of the full name with the
                // family's.
                Manager& manager = Manager::instance();
                const int p = player();
                const bool named = manager.has<Name>(p);
                if (!named || manager.getComponent<Name>(p).name != words[1])
                    playFail(fmt::format("the player is called \"{}\", not \"{}\"",
                                         named ? manager.getComponent<Name>(p).getFullName() : "", words[1]));
            }
            return Tick::Next;
        });
    } else if (verb == "note" && w[0] != "free") {
        const bool region = w[0] == "region";
        ticks.push_back([this, region] {
            if (region) {
                Manager& manager = Manager::instance();
                notedRegion = player() != 0 && manager.has<Position2D>(player())
                                  ? manager.getComponent<Position2D>(player()).region
                                  : -1;
                std::printf("play: the player is in region %d\n", notedRegion);
                return Tick::Next;
            }
            noted = playerTile();
            std::printf("play: the player stands at (%d, %d, %d)\n", noted.x, noted.y, noted.z);
            return Tick::Next;
        });
    } else if (verb == "step") {
        // The words are keys to be tried in turn until one of them moves the player.
        std::vector<std::uint32_t> keys;
        for (const std::string& name : w)
            keys.push_back(playKey(name));
        addStep(next, keys);
    } else if (verb == "spawn") {
        const std::string definition = w[0];
        const int distance = static_cast<int>(next.numbers[0]);
        ticks.push_back([this, definition, distance] {
            spawnedDefinition = definition;
            spawnedDistance = distance;
            // A new spawn step gets the full number of replacements again; spawnHostile() itself
            // does not reset it, as the fight calls it too.
            respawns = 0;
            spawnHostile();
            return Tick::Next;
        });
    } else if (verb == "point_spawned" || verb == "click_spawned") {
        // At the spawned creature wherever it stands now: aiming at it, or choosing it as a target.
        const auto at = [this] {
            Manager& manager = Manager::instance();
            if (spawned == 0 || !manager.entities.contains(spawned) || !manager.has<Position2D>(spawned))
                playFail("no spawned creature stands on the map");
            return tileOnWindow(manager.getComponent<Position2D>(spawned).grid());
        };
        // The creature's tile is looked up when the pointer is sent, after the camera has settled,
        // and not when the step starts.
        addCameraSettle();
        if (verb == "click_spawned")
            addClick(at);
        else
            ticks.push_back([this, at] {
                pushPointer(at(), 0);
                return Tick::Next;
            });
    } else if (verb == "talk") {
        addTalk(!w.empty() && w[0] == "crafter", w.size() > 1 ? w[1] : std::string());
    } else if (verb == "finish_placed") {
        addFinishPlaced(0, w.empty() ? 0 : playKey(w[0]));
    } else if (verb == "fight") {
        ticks.push_back([this] {
            if (spawned == 0)
                playFail("nothing was spawned to fight");
            // The state before the first blow. Each turn compares the player's health with this
            // value and reads the log from this line on to see whether the creature answered.
            playerHealth = healthOf(player());
            logLines = MessageLog::instance().lines.size();
            fighting = true;
            fightAnswered = false;
            return Tick::Next;
        });
        // A second word makes the fight go on until the creature is dead; without it one exchange
        // of blows is enough.
        addFightTurn(1, static_cast<int>(next.numbers[0]), w.size() > 1);
    } else if (verb == "drag_hud") {
        // The panels place their elements with y upward from the window's bottom.
        const auto centreOf = [this](const std::string& name) {
            const std::optional<Kelvane::Rect> area = publishedHudArea(name);
            // Thrown inside a tick and caught by takeTick(), so it ends the run like any other
            // failure.
            if (!area)
                throw std::runtime_error(fmt::format("\"{}\" is no longer drawn", name));
            return onWindow(area->center());
        };
        const std::string from = w[0], to = w[1];
        addWait([from, to] { return publishedHudArea(from).has_value() && publishedHudArea(to).has_value(); });
        addDrag([centreOf, from] { return centreOf(from); }, [centreOf, to] { return centreOf(to); });
    } else if (verb == "click_hud" || verb == "place" || verb == "recruit" || verb == "discover" ||
               verb == "hurt" || verb == "learn" || verb == "give" || verb == "own" || verb == "gold" ||
               verb == "unlock" || verb == "click_placed" || verb == "setting" || verb == "note") {
        // Of the notes only "free" gets this far, since the others were taken above.
        startHudStep(next);
    } else if (verb == "ending" || (verb == "check" && w[0] == "cemetery")) {
        startEndingStep(next);
    } else if (verb == "cross") {
        const std::string& way = w[0];
        // The map's y grows up the screen, as the world's rows do.
        const glm::ivec2 heading = way == "north"   ? glm::ivec2{0, 1}
                                   : way == "south" ? glm::ivec2{0, -1}
                                   : way == "east"  ? glm::ivec2{1, 0}
                                                    : glm::ivec2{-1, 0};
        // Each walk has its own time-outs, as a wanderer's actions do; a region is long to cross.
        deadline = stepStarted + (w.size() > 1 ? 2u : 1u) * 600000u;
        addCross(heading, w.size() > 1);
    } else if (verb == "shot") {
        const std::string name = w[0];
        addStillMarks();
        ticks.push_back([this, name] {
            savePicture(name);
            return Tick::Next;
        });
    } else if (verb == "leave_region") {
        addLeaveRegion();
    } else if (verb == "click_free_region") {
        addFreeRegionClick(static_cast<int>(next.numbers[0]));
    }
}

// The facing marks pulse with the real clock, a picture a fifth of a second: started over, the next
// frame draws their first picture, so that two pictures of one view show them alike.
void PlayDriver::addStillMarks()
{
    ticks.push_back([this] {
        // The picture is usually taken by the very next tick. If its frame were left undrawn, that
        // tick would have to wait for another one, and the marks would have moved on by then.
        drawNext = true;
        for (const auto& system : Manager::instance().systems)
            if (auto* marks = dynamic_cast<DrawAnimatedDirectionMark*>(system.get()))
                marks->animationTime = 0.0f;
            else if (auto* minimap = dynamic_cast<DrawMinimap*>(system.get()))
                minimap->buttonClock = 0.0f; // the blink of the unspent points' button
        return Tick::Next;
    });
}

// One key of a step: pressed, then given time to move the player; a key that does not leads to the
// next one, since a wall or a tree may stand in the way.
void PlayDriver::addStep(const PlayStep& next, const std::vector<std::uint32_t>& keys, bool again)
{
    // Queues the whole life of one key: wait until the player is idle, note tile and doors, press,
    // hold until the game reacts, release, wait for the end, judge. If the player has not moved,
    // the last tick queues another round in front of the rest. `again` tells that the same key is
    // being tried a second time after a door.
    auto from = std::make_shared<Kelvane::GridPosition>();
    auto pressed = std::make_shared<int>(0);
    auto taken = std::make_shared<bool>(false);
    auto closedDoors = std::make_shared<std::vector<int>>();
    // A move still under way would otherwise make the noted tile wrong.
    addWait([this] { return playerIdle(); });
    ticks.push_back([this, from, closedDoors] {
        *from = playerTile();
        *closedDoors = closedDoorsAround(*from);
        return Tick::Next;
    });
    const std::uint32_t key = keys.front();
    ticks.push_back([this, pressed, key] {
        pushKey(key, true);
        *pressed = frame;
        return Tick::Next;
    });
    // Held as a player holds it: the game takes a step only once its repeat delay has run out, and
    // let go as soon as the step is under way, so that it stays one step.
    addWait([this, from, pressed, taken] {
        Manager& manager = Manager::instance();
        const int p = player();
        *taken = manager.has<Actor>(p) && !manager.getComponent<Actor>(p).actionQueue.empty();
        // Lets go when the player has moved, when the game has queued an action, or after 30
        // frames without either.
        return playerTile() != *from || *taken || frame - *pressed >= playStepSettleFrames;
    });
    ticks.push_back([this, key] {
        pushKey(key, false);
        return Tick::Next;
    });
    // A key the game took is done with once the player is idle again, moved or not (a wall, a turn);
    // one it never took has had its repeat delay's time.
    addWait([this, from, pressed, taken] {
        // Moving is enough. Without it, the player has to be idle, and either the game took the
        // key or its time is up.
        return playerTile() != *from || (playerIdle() && (*taken || frame - *pressed >= playStepSettleFrames));
    });
    ticks.push_back([this, &next, keys, from, closedDoors, again] {
        const Kelvane::GridPosition at = playerTile();
        // Standing still has three outcomes: a door was opened and the same key is tried again,
        // another key is left and comes next, or the step fails. With the keys Up and Right and a
        // wall above, Up does nothing and Right is tried.
        if (at == *from) {
            // Walking into a closed door opens it and takes the turn; the same key then goes through.
            const bool opened = !again && closedDoorsAround(at) != *closedDoors;
            if (keys.size() == 1 && !opened)
                playFail("no key of the step moved the player from " + describeNeighbours(at));
            addAhead([&] {
                if (opened)
                    addStep(next, keys, true);
                else
                    addStep(next, std::vector<std::uint32_t>(keys.begin() + 1, keys.end()));
            });
            return Tick::Next;
        }
        // A step has to end on a neighbouring tile, diagonal ones included.
        if (playChebyshev(at, *from) != 1)
            playFail(fmt::format("a step took the player from ({}, {}) to ({}, {})", from->x, from->y, at.x, at.y));
        return Tick::Next;
    });
}

// Looks at the tiles at exactly the wanted distance, takes the one with the cheapest path and
// places the creature there. Also called in the middle of a fight to replace a fallen creature, so
// it renews the id, the health and the name the fight goes by.
void PlayDriver::spawnHostile()
{
    const std::string& definition = spawnedDefinition;
    const int distance = spawnedDistance;
    Manager& manager = Manager::instance();
    RegionMap& map = RegionMap::instance();
    const Kelvane::GridPosition from = playerTile();
    // Where the player reaches it soonest, so the fight is not spent walking round walls or
    // opening doors; row by row among equals, so the same map gives the same tile.
    Kelvane::GridPosition best = Kelvane::noPosition;
    std::size_t bestSteps = std::numeric_limits<std::size_t>::max();
    // Walks the whole square but keeps only its border: at distance 3 that is 24 of 49 tiles.
    for (int y = from.y - distance; y <= from.y + distance; ++y)
        for (int x = from.x - distance; x <= from.x + distance; ++x) {
            const Kelvane::GridPosition at{x, y, from.z};
            // The simple tests come before the path search, which costs far more.
            if (playChebyshev(at, from) != distance || !map.isInBounds(at) ||
                !map.isPassable(manager, at, true, false) || !map.isReachable(from, at))
                continue;
            const std::vector<Kelvane::GridPosition> path =
                map.findPath(manager, from, at, playSpawnPathLimit, false, true, octileDistance, false);
            // No path was found within the search limit, so the tile does not count.
            if (path.empty())
                continue;
            // Opening a door costs a turn of its own.
            std::size_t steps = path.size();
            // A reach of 0 looks at the tile itself only. A path of 6 entries with one closed door
            // on it costs 7.
            for (const Kelvane::GridPosition& tile : path)
                steps += closedDoorsAround(tile, 0).size();
            // Strictly less, so the first of several equal tiles stays chosen.
            if (steps < bestSteps) {
                best = at;
                bestSteps = steps;
            }
        }
    if (best == Kelvane::noPosition)
        playFail(fmt::format("no free tile lies {} tiles from the player", distance));
    try {
        // Seen at once where the player sees its tile: a fight may begin before the player looks again.
        spawned = playMakeOnMap(manager, definition, best);
    } catch (const std::runtime_error& e) {
        playFail(e.what());
    }
    std::printf("play: the creature stands at (%d, %d), %zu steps away\n", best.x, best.y, bestSteps);
    // A creature that does not fight the player would only make the later fight time out, so it is
    // refused here.
    if (!isHostileTo(manager, spawned, player()))
        playFail(fmt::format("\"{}\" is not hostile to the player", definition));
    // The full health at placing; the fight counts the creature as hurt when it falls below this.
    spawnedHealth = healthOf(spawned);
    // In lower case, because the log lines are brought to lower case before they are searched for
    // it.
    spawnedName =
        manager.has<Name>(spawned) ? playLower(manager.getComponent<Name>(spawned).getFullName()) : "";
    std::printf("play: hostile to the player near (%d, %d):%s\n", from.x, from.y,
                describeHostiles(from).c_str());
}

// Queues a single turn: wait for the player, click the creature, let the turn play out, then judge
// it. The judging tick queues the next turn itself, as the number of turns needed is not known
// beforehand.
void PlayDriver::addFightTurn(int turn, int turns, bool through)
{
    auto clicked = std::make_shared<int>(0);
    // A dead player is never idle again: told at once rather than at the time-out.
    const auto idleAndAlive = [this] {
        if (healthOf(player()) <= 0.0f)
            playFail("the player died in the fight: " + describeDeath());
        return playerIdle();
    };
    addWait(idleAndAlive);
    addClick([this] {
        Manager& manager = Manager::instance();
        // The creature may have been removed while the player was still acting; there is nothing
        // left to click then.
        if (!manager.entities.contains(spawned) || !manager.has<Position2D>(spawned))
            playFail("the creature is gone before it answered");
        return tileOnWindow(manager.getComponent<Position2D>(spawned).grid());
    });
    ticks.push_back([this, clicked] {
        *clicked = frame;
        return Tick::Next;
    });
    // Being idle is not enough on its own: just after the click the player still looks idle,
    // because the game has not yet taken it. The 10 frames bridge that gap.
    addWait([this, clicked, idleAndAlive] { return idleAndAlive() && frame - *clicked >= playTurnSettleFrames; });
    ticks.push_back([this, turn, turns, through] {
        Manager& manager = Manager::instance();
        const int p = player();
        const float health = healthOf(p);
        if (health <= 0.0f)
            playFail("the player died in the fight: " + describeDeath());
        // Gone (-1) or dead, the creature was hurt all the same; whether it answered first is in the log.
        const float creature = healthOf(spawned);
        // Lost health or a recorded blow by this creature counts as an answer. A blow that did no
        // damage shows only in the log, which is searched next.
        bool answered = health < playerHealth || manager.getComponent<Health>(p).killer == spawned;
        if (!answered && !spawnedName.empty()) {
            // Its blow, landed or not: "<it> hits ...", "...<it>'s blow is parried..." or "...from <it>'s blow."
            const std::vector<Kelvane::TextLabel>& lines = MessageLog::instance().lines;
            // The start is held to the log's length, in case the log has become shorter since the
            // fight began.
            for (std::size_t i = std::min(logLines, lines.size()); i < lines.size() && !answered; ++i) {
                std::string line = lines[i].text;
                Kelvane::ColorRanges colours;
                std::vector<Kelvane::TextLink> links;
                // Takes the markup out of the line, which would otherwise stand between the line's
                // start and the name.
                Kelvane::parseMarkup(line, Kelvane::Color(), colours, links);
                line = playLower(line);
                answered = line.starts_with(spawnedName) || line.starts_with("the " + spawnedName) ||
                           line.find(spawnedName + "'s blow") != std::string::npos;
            }
        }
        // Kept over the turns: the answer and the wound need not fall in the same one.
        fightAnswered = fightAnswered || answered;
        // Three things end the fight well: the creature is hurt, it has answered at some time, and
        // it is dead if the fight is to go through. A creature down from 20 to 12 that has struck
        // back passes without `through` and is fought on with it.
        if (creature < spawnedHealth && fightAnswered && (!through || creature <= 0.0f)) {
            std::printf("play: after %d turns the creature has %.1f health and the player %.1f\n", turn,
                        static_cast<double>(std::max(creature, 0.0f)), static_cast<double>(health));
            fighting = false;
            return Tick::Next;
        }
        if (creature <= 0.0f) {
            // The settlement's guards fight what comes near, and may fell it first: another one then.
            if (++respawns > playRespawns)
                playFail("the creature fell before it answered");
            std::printf("play: the creature fell before it answered; another is placed\n");
            spawnHostile();
            // The new creature may bear the same name, so the old one's lines must not count as
            // its answer. Health is noted anew for the same reason.
            logLines = MessageLog::instance().lines.size();
            playerHealth = health;
        }
        // Judged after the checks above, so the last turn allowed can still succeed. Turns spent
        // on a creature that was replaced are not given back.
        if (turn >= turns)
            playFail(fmt::format("after {} turns the creature has {} of {} health and the player {} of {}", turn,
                                 creature, spawnedHealth, health, playerHealth));
        addAhead([&] { addFightTurn(turn + 1, turns, through); });
        return Tick::Next;
    });
}

int PlayDriver::currentScreen() const
{
    return game.getScreenList().getCurrentIndex();
}

// Fails instead of returning 0, so callers can use the id without testing it.
int PlayDriver::player() const
{
    const int p = playerEntityId;
    if (p == 0 || !Manager::instance().entities.contains(p))
        playFail("there is no player");
    return p;
}

Kelvane::GridPosition PlayDriver::playerTile() const
{
    Manager& manager = Manager::instance();
    const int p = player();
    if (!manager.has<Position2D>(p))
        playFail("the player has no position");
    return manager.getComponent<Position2D>(p).grid();
}

// Idle means that no action is queued and no move animation is playing. On any screen but the
// game's the answer is false before the player is asked for, as player() would fail there when
// none exists.
bool PlayDriver::playerIdle() const
{
    if (currentScreen() != ScreenId::Game)
        return false;
    Manager& manager = Manager::instance();
    const int p = player();
    if (manager.has<Actor>(p) && !manager.getComponent<Actor>(p).actionQueue.empty())
        return false;
    return !manager.has<MoveAnimation>(p) || manager.getComponent<MoveAnimation>(p).kind == 0;
}

bool PlayDriver::cameraStill() const
{
    const auto* screen = dynamic_cast<const GameScreen*>(game.getScreenList().getScreen(ScreenId::Game));
    // Without a game screen the camera does not count as still.
    return screen != nullptr && screen->worldCamera.movePath.empty();
}

void PlayDriver::addCameraSettle()
{
    auto started = std::make_shared<int>(-1);
    addWait([this, started] {
        if (*started < 0)
            *started = frame;
        // Waits 60 frames at the most and then goes on without failing, so a camera that keeps
        // moving does not stop the script.
        return cameraStill() || frame - *started >= 60;
    });
}

bool PlayDriver::playerAsleep() const
{
    Manager& manager = Manager::instance();
    // Asked while the game is left and loaded again too, when there may be no player.
    const int p = playerEntityId;
    if (p == 0 || !manager.entities.contains(p) || !manager.has<Actor>(p) ||
        manager.getComponent<Actor>(p).actionQueue.empty())
        return false;
    // Only the action at the front, the one being carried out, counts; a sleep queued behind
    // another does not.
    return ActionType::isSleep(manager.getComponent<Actor>(p).actionQueue.front().type);
}

// Gives -1 when the entity or its Health is missing. A test for 0 or less therefore covers the
// dead and the removed alike, while a failure message can still tell them apart.
float PlayDriver::healthOf(int entity) const
{
    Manager& manager = Manager::instance();
    if (!manager.entities.contains(entity) || !manager.has<Health>(entity))
        return -1.0f;
    return manager.getComponent<Health>(entity).current;
}

// Searches the whole log, not just what the last step added. The raw text is compared, so case
// counts and markup inside a line can keep a phrase from being found.
bool PlayDriver::logHolds(const std::string& text) const
{
    const std::vector<Kelvane::TextLabel>& lines = MessageLog::instance().lines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const Kelvane::TextLabel& line) { return line.text.find(text) != std::string::npos; });
}

// Works a byte at a time, so each character has to be a single byte. A capital takes four frames,
// "A" being shift down, a down, a up and shift up; a small letter takes two.
void PlayDriver::addTyping(const std::string& typed)
{
    for (char c : typed) {
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        const auto key = static_cast<std::uint32_t>(std::tolower(static_cast<unsigned char>(c)));
        if (upper)
            ticks.push_back([this] {
                pushKey(playLeftShift, true);
                return Tick::Next;
            });
        // The window sends the character as text along with its key.
        ticks.push_back([this, key, c] {
            pushKey(key, true);
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            // The rest of the event is zero, which ends the text after this one character.
            text.text.text[0] = c;
            if (SDL_PushEvent(&text) < 0)
                playFail(fmt::format("an event could not be queued: {}", SDL_GetError()));
            return Tick::Next;
        });
        ticks.push_back([this, key] {
            pushKey(key, false);
            return Tick::Next;
        });
        if (upper)
            ticks.push_back([this] {
                pushKey(playLeftShift, false);
                return Tick::Next;
            });
    }
}

// The result points into the captions of the last frame and must be used within the same tick.
// Null means that no caption with its centre inside the window matches.
const PlayDriver::DrawnText* PlayDriver::findText(const std::string& caption) const
{
    // A caption scrolled out of the window is drawn but clipped away: no player could click it.
    const auto onWindow = [this](const DrawnText& t) {
        const float x = t.area.x() + t.area.width / 2.0f;
        const float y = t.area.y() + t.area.height / 2.0f;
        return x >= 0.0f && y >= 0.0f && x < static_cast<float>(game.window.width) &&
               y < static_cast<float>(game.window.height);
    };
    // A full match wins over a partial one, whatever was drawn first: "Save" finds the caption
    // "Save" even after "Save and quit".
    const auto exact = std::find_if(drawn.begin(), drawn.end(),
                                    [&](const DrawnText& t) { return t.text == caption && onWindow(t); });
    if (exact != drawn.end())
        return &*exact;
    const auto within = std::find_if(drawn.begin(), drawn.end(), [&](const DrawnText& t) {
        return t.text.find(caption) != std::string::npos && onWindow(t);
    });
    return within != drawn.end() ? &*within : nullptr;
}

// Goes through the layers from the top down and returns the first visible one that has a name.
// Empty when the pointer is on no tile or no layer qualifies.
std::string PlayDriver::pointedLayerName() const
{
    const RegionMap& map = RegionMap::instance();
    if (map.mouseTile == Kelvane::noPosition)
        return {};
    const LayerStack& layers = map.tileAt(map.mouseTile);
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        if (!layer->visible)
            continue;
        const std::string name = EntityDatabase::instance().getName(*layer, Manager::instance()).getFullName();
        if (!name.empty())
            return name;
    }
    return {};
}

glm::vec2 PlayDriver::tileOnWindow(const Kelvane::GridPosition& tile) const
{
    auto* screen = dynamic_cast<GameScreen*>(game.getScreenList().getScreen(ScreenId::Game));
    if (!screen)
        playFail("the game screen is not there");
    return screen->windowPointOfTile(tile);
}

// Interface places count y from the window's bottom and SDL counts it from the top: at a height of
// 720 the point (50, 100) becomes (50, 620).
glm::vec2 PlayDriver::onWindow(glm::vec2 interfacePoint) const
{
    return {interfacePoint.x, static_cast<float>(game.window.height) - interfacePoint.y};
}

// A line for every screen entered, with what differs from run to run: the days the world's history ran
// and where the player starts.
void PlayDriver::tellScreenChange()
{
    const int screen = currentScreen();
    if (screen == shownScreen)
        return;
    const int left = shownScreen;
    // Noted before anything is printed, so each change is told once.
    shownScreen = screen;
    if (left == ScreenId::WorldGeneration) {
        const WorldClock& clock = WorldClock::instance();
        std::printf("play: the world's clock stands at year %d, day %d\n", clock.year, clock.day);
    }
    // The player may not exist yet when the screen changes, so this is tested before playerTile(),
    // which would fail the run.
    if (screen == ScreenId::Game && playerEntityId != 0 && Manager::instance().entities.contains(playerEntityId) &&
        Manager::instance().has<Position2D>(playerEntityId)) {
        const Kelvane::GridPosition at = playerTile();
        std::printf("play: the game starts in region %d at (%d, %d, %d)\n", RegionMap::instance().regionIndex, at.x,
                    at.y, at.z);
    }
    std::fflush(stdout);
}

// Text for a step that failed: the player's tile and facing, then the eight tiles around it row by
// row. Each entry gives the offset, the layer names joined by "+", and whether the tile is
// blocked, as in "[1 0: wall, blocked]".
std::string PlayDriver::describeNeighbours(const Kelvane::GridPosition& at) const
{
    Manager& manager = Manager::instance();
    const RegionMap& map = RegionMap::instance();
    std::string text = fmt::format("({}, {}, {})", at.x, at.y, at.z);
    const int p = player();
    if (manager.has<Sight>(p)) {
        const Sight& sight = manager.getComponent<Sight>(p);
        text += fmt::format(" facing ({}, {}) towards ({}, {})", sight.facing.x, sight.facing.y,
                            sight.desiredFacing.x, sight.desiredFacing.y);
    }
    text += " among";
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            const Kelvane::GridPosition next{at.x + dx, at.y + dy, at.z};
            std::string names;
            for (const TileLayer& layer : map.tileAt(next))
                names += (names.empty() ? "" : "+") + layer.name.str();
            text += fmt::format(" [{} {}: {}{}]", dx, dy, names.empty() ? "nothing" : names,
                                map.isPassable(manager, next, true, false) ? "" : ", blocked");
        }
    return text;
}

// What decides how the tile is drawn: its layers from the bottom, its light and cover, and the camera.
std::string PlayDriver::describeTileDrawing(const Kelvane::GridPosition& at) const
{
    const RegionMap& map = RegionMap::instance();
    std::string text = "layers from the bottom:";
    for (const TileLayer& layer : map.tileAt(at))
        text += fmt::format(" {}{} (fade {}{})", layer.name,
                            layer.entityId != 0 && layer.entityId == player() ? ", the player" : "",
                            layer.fade, layer.visible ? ", seen" : "");
    if (const LocalMap* level = map.levelAt(at.z); level != nullptr && level->isInside(at)) {
        // Tiles are stored row by row: (3, 2) on a level 50 wide is entry 103. Light and cover are
        // tested against their own lengths, so a shorter list is left out and not read past its
        // end.
        const std::size_t index =
            static_cast<std::size_t>(at.x) + static_cast<std::size_t>(at.y) * level->width();
        if (index < level->light.size())
            text += fmt::format("; light {:.2f}", level->light[index]);
        if (index < level->covered.size())
            text += level->covered[index] ? "; covered from above" : "; open above";
    }
    if (const auto* screen =
            dynamic_cast<const GameScreen*>(game.getScreenList().getScreen(ScreenId::Game))) {
        const glm::vec2 place = screen->windowPointOfTile(at);
        text += fmt::format("; drawn at ({:.0f}, {:.0f}) of the window, the camera {} moving", place.x,
                            place.y, screen->worldCamera.movePath.empty() ? "not" : "still");
    }
    return text;
}

std::string PlayDriver::describeHostiles(const Kelvane::GridPosition& around) const
{
    constexpr int playHostileRange = 15;
    Manager& manager = Manager::instance();
    const int p = player();
    std::string text;
    for (const int e : manager.view<Position2D, ArtificialIntelligence>()) {
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(e).grid();
        // Leaves out the player, other levels, anything more than 15 tiles away, the dead, and
        // whoever is not hostile.
        if (e == p || at.z != around.z || playChebyshev(at, around) > playHostileRange || healthOf(e) <= 0.0f ||
            !isHostileTo(manager, e, p))
            continue;
        text += fmt::format(" {} at ({}, {}) {} tiles away with {} health;",
                            manager.has<Name>(e) ? manager.getComponent<Name>(e).getFullName() : "?", at.x, at.y,
                            playChebyshev(at, around), healthOf(e));
    }
    return text.empty() ? " none" : text;
}

// Names the last killer noted on the player and says whether it was the creature the script
// placed, which tells a lost fight from an attack by something else.
std::string PlayDriver::describeDeath() const
{
    Manager& manager = Manager::instance();
    const int p = player();
    const int killer = manager.getComponent<Health>(p).killer;
    std::string by = "nobody known";
    // A killer that has since been removed stays "nobody known", as its name can no longer be
    // looked up.
    if (killer != 0 && manager.entities.contains(killer))
        by = manager.has<Name>(killer) ? manager.getComponent<Name>(killer).getFullName() : "an unnamed one";
    return fmt::format("struck last by {} ({}); hostile near:{}", by,
                       killer == spawned ? "the placed creature" : "not the placed creature",
                       describeHostiles(playerTile()));
}

// The message log's lines since the fight began, one "play: |" line each.
std::string PlayDriver::messagesSince(std::size_t first) const
{
    const std::vector<Kelvane::TextLabel>& lines = MessageLog::instance().lines;
    std::string story;
    // An index at or past the end asks for the last 12 lines: with 40 lines it starts at 28, with
    // 5 at 0. A fight that has written nothing yet gets the same.
    if (first >= lines.size())
        first = lines.size() < playFailureMessages ? 0 : lines.size() - playFailureMessages;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string line = lines[i].text;
        Kelvane::ColorRanges colours;
        std::vector<Kelvane::TextLink> links;
        Kelvane::parseMarkup(line, Kelvane::Color(), colours, links);
        story += "play: | " + line + "\n";
    }
    return story;
}

// The closed doors on a tile and up to `reach` tiles from it, in a fixed order.
std::vector<int> PlayDriver::closedDoorsAround(const Kelvane::GridPosition& at, int reach) const
{
    Manager& manager = Manager::instance();
    const RegionMap& map = RegionMap::instance();
    std::vector<int> doors;
    // Row by row, so two lists of the same surroundings can be compared directly; addStep() does
    // that to notice an opened door. A reach of 1 covers nine tiles, a reach of 0 only the one
    // given.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            for (const TileLayer& layer : map.tileAt({at.x + dx, at.y + dy, at.z}))
                if (layer.entityId != 0 && manager.has<Openable>(layer.entityId) &&
                    !manager.getComponent<Openable>(layer.entityId).open)
                    doors.push_back(layer.entityId);
    return doors;
}
