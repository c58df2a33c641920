#pragma once
// Runs a play script inside the real program: once a frame, after the screen has drawn, it reads the
// frame back when a picture is due and takes the script one tick further. Events go through SDL's own
// queue, one a frame, so the screens meet them as they meet a player's; every wait has a time-out. A
// failed step is reported with its script line, its frame kept as a picture, and the game is ended.
// Frames whose pixels no step reads are left undrawn but for one now and then; their texts are read
// from every frame all the same. The run goes by its own clock (PlayClock).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/util/GridPosition.h"
#include "ui/play/PlayClock.h"
#include "ui/play/PlayScript.h"

class Game;
class Manager;

// A creature of a family the world knows, and who begins conversations: one a player can trade with.
bool playOffersTrade(Manager& manager, int entity);

class PlayDriver
{
  public:
    // Pictures go to `pictureFolder`, relative to the working folder.
    PlayDriver(Game& game, PlayScript script, std::string pictureFolder = "play");
    ~PlayDriver();
    PlayDriver(const PlayDriver&) = delete;
    PlayDriver& operator=(const PlayDriver&) = delete;

    // Installs the frame hook and starts watching the drawn captions. A run that a "restart" step ended
    // goes on from the step after it.
    void install();
    bool finished() const { return done; }

    // A frame's pixels, rows top first, three bytes a pixel, borrowed.
    struct FrameView
    {
        int width = 0;
        int height = 0;
        const unsigned char* pixels = nullptr;
    };
    bool failed() const { return failure; }

  private:
    enum class Tick { Again, Next };
    using TickFn = std::function<Tick()>;

    struct DrawnText
    {
        std::string text;
        Kelvane::Rect area;
    };

    // The wanderer's state, kept between its ticks (PlayWander.cpp).
    struct Wander;
    // A frame read back, rows top first, three bytes a pixel.
    struct Frame
    {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> pixels;
    };

    void onFrame();
    void takeTick();
    void startStep(const PlayStep& step);
    // The steps that reach into the game screen's HUD and world (PlayHudSteps.cpp).
    void startHudStep(const PlayStep& step);
    void startEndingStep(const PlayStep& step);
    // PlayHistoryCheck.cpp: the chosen world's history files load and save again unchanged.
    void checkHistoryReload();
    void finish(bool passed, const std::string& message);
    void savePicture(const std::string& name);
    // Throws PlayFrameUndrawn when the frame was not drawn.
    // The last frame read; the next read writes over it.
    const Frame& readFrame() const;
    std::string savePicture(const std::string& name, const Frame& frame);
    // Where the next run of the program goes on after a restart; -1 without one.
    void resumeAfterRestart();
    void restartHere();

    // PlayPictures.cpp: the frame against an earlier picture of the run, masked parts left out.
    void checkPicture(const std::string& name, const std::vector<std::string>& masks);
    std::vector<Kelvane::Rect> maskRects(const std::vector<std::string>& masks) const;
    // Whether the player's tile shows the player and not the ground under it.
    bool playerDrawn(const Frame& frame, std::string& why) const;

    // PlayWander.cpp.
    void addWander(int actions, std::uint64_t seed);
    void addWanderAction(const std::shared_ptr<Wander>& wander);
    void addWanderWalk(const std::shared_ptr<Wander>& wander);
    void addWanderToEdge(const std::shared_ptr<Wander>& wander, glm::ivec2 heading);
    void addWanderHop(const std::shared_ptr<Wander>& wander);
    void addWanderClick(const std::shared_ptr<Wander>& wander);
    // `trade`: the row that opens the trading overlay rather than one picked at random.
    void addWanderTalk(const std::shared_ptr<Wander>& wander, bool trade);
    void addWanderTalkClick(const std::shared_ptr<Wander>& wander, int other, int clicks);
    // The rows the conversation drew last frame; `trade`: only those that open the trading overlay.
    std::vector<const DrawnText*> conversationRows(bool trade) const;
    // PlayWanderScreens.cpp: a screen of the game opened, clicked about in and closed again; a
    // journey over the world map into a neighbouring region; the trading overlay's clicks.
    void addWanderScreen(const std::shared_ptr<Wander>& wander);
    void addWanderTravel(const std::shared_ptr<Wander>& wander);
    void addWanderTrading(const std::shared_ptr<Wander>& wander, std::uint64_t choice);
    void addWanderLeave(const std::shared_ptr<Wander>& wander);
    void addWanderJourney(const std::shared_ptr<Wander>& wander);
    void addWanderEnterRegion(const std::shared_ptr<Wander>& wander);
    // `key` pressed, again each time `shown` has not come true within a second of frames, a few times.
    void addWanderKeyUntil(const std::shared_ptr<Wander>& wander, std::uint32_t key, const std::string& what,
                           const std::function<bool()>& shown, int presses = 0);
    // Escape pressed until the menus and overlays over the game are shut, as a player leaves them;
    // `pressed` of its presses are made.
    void addWanderEscape(const std::shared_ptr<Wander>& wander, const std::string& what, int pressed);
    // Work a click began that takes long (crafting, a site, a field) left, as a player walks away.
    void addWanderWalkAway(const std::shared_ptr<Wander>& wander);
    void addWanderProduce(const std::shared_ptr<Wander>& wander);
    void addWanderAttack(const std::shared_ptr<Wander>& wander);
    void addWanderMenu(const std::shared_ptr<Wander>& wander);
    // A click on somebody who talks opens a conversation, which a player leaves again.
    void addWanderLeaveConversation();
    void addStillMarks();
    void addWanderReload(const std::shared_ptr<Wander>& wander);
    void addWanderCheck(const std::shared_ptr<Wander>& wander);
    // Fails the wanderer when `until` has not come true after `frames` frames.
    void addWanderWait(const std::shared_ptr<Wander>& wander, const std::string& what, int frames,
                       std::function<bool()> until);
    [[noreturn]] void wanderFail(const Wander& wander, const std::string& what);
    std::string newErrorLines(std::size_t& offset) const;
    std::vector<int> creaturesNear(int reach, bool talkers) const;
    bool takesPlayerInput() const;

    void pushKey(std::uint32_t key, bool down);
    // `button` is SDL's number of the mouse button pressed or released.
    void pushPointer(glm::vec2 at, int buttonState, int button = 1);
    void addKeyPress(std::uint32_t key);
    void addClick(const std::function<glm::vec2()>& where, int button = 1);
    // The left button pressed at `from`, the pointer moved to `to` over 200 ms of frames, released there;
    // both ends are found as the drag begins.
    void addDrag(const std::function<glm::vec2()>& from, const std::function<glm::vec2()>& to);
    void addWait(std::function<bool()> until);
    // `frames` frames from when the pause is reached, as a player waits to see what a press did.
    void addPause(int frames);
    // What `add` lays out runs ahead of the ticks still waiting.
    void addAhead(const std::function<void()>& add);
    // `again`: the first key is tried a second time, after it opened a door.
    void addStep(const PlayStep& step, const std::vector<std::uint32_t>& keys, bool again = false);
    void addFightTurn(int turn, int turns);
    // Places the creature of the last spawn step at its distance from the player.
    void spawnHostile();
    // One key press per character, capitals with the shift key held.
    void addTyping(const std::string& typed);
    // Walks beside the nearest creature offering trade and clicks it until the conversation opens.
    void addTalk(bool crafterOnly, const std::string& recipe);
    // In the knowledge tab: the last talk partner's name typed into the search box and its row clicked.
    void addPartnerLookUp();
    // Presses the world map's travel button, opening the map again, until the player has left the region.
    void addLeaveRegion();
    // Clicks the free region `distance` regions off over land (PlayMenuSteps).
    void addFreeRegionClick(int distance);
    // Over one edge of the region by a way the player can walk and, with `back`, back into the region it
    // began in (PlayTravel.cpp).
    void addCross(glm::ivec2 heading, bool back);

    int currentScreen() const;
    int player() const;
    Kelvane::GridPosition playerTile() const;
    bool playerIdle() const;
    // The player's first action is a sleep.
    bool playerAsleep() const;
    // The map's camera has no glide under way: a tile is where the picture shows it.
    bool cameraStill() const;
    // Before a click on a tile: the camera's glide ended, as a player aims at a still picture, or 60
    // frames went by.
    void addCameraSettle();
    float healthOf(int entity) const;
    bool logHolds(const std::string& text) const;
    const DrawnText* findText(const std::string& caption) const;
    glm::vec2 tileOnWindow(const Kelvane::GridPosition& tile) const;
    // The interface counts up from the window's foot, the window's events down from its top.
    glm::vec2 onWindow(glm::vec2 interfacePoint) const;
    // The name of the top layer in view on the tile under the pointer; empty when there is none.
    std::string pointedLayerName() const;
    // What a failed run is judged by: printed, since it differs from run to run.
    void tellScreenChange();
    std::string describeNeighbours(const Kelvane::GridPosition& at) const;
    std::string describeTileDrawing(const Kelvane::GridPosition& at) const;
    std::string describeHostiles(const Kelvane::GridPosition& around) const;
    std::string describeDeath() const;
    // The message log's lines from `first` on; past its end, its last few lines.
    std::string messagesSince(std::size_t first) const;
    std::vector<int> closedDoorsAround(const Kelvane::GridPosition& at, int reach = 1) const;

    Game& game;
    PlayClock clock;
    PlayScript script;
    std::string pictureFolder;
    std::size_t nextStep = 0;
    const PlayStep* step = nullptr;
    std::uint32_t stepStarted = 0;
    std::uint32_t deadline = 0;
    std::deque<TickFn> ticks;
    int frame = 0;
    int shownScreen = -1;
    int pictures = 0;
    std::string pendingPicture;
    std::vector<DrawnText> drawing;
    std::vector<DrawnText> drawn;
    Kelvane::GridPosition noted = Kelvane::noPosition;
    int notedRegion = -1;
    // Where the last place step laid its thing; "click_hud placed" clicks it.
    Kelvane::GridPosition placedTile = Kelvane::noPosition;
    int spawned = 0;
    float spawnedHealth = 0.0f;
    // Lower case, as the log lines are compared.
    std::string spawnedName;
    std::string spawnedDefinition;
    int spawnedDistance = 0;
    int respawns = 0;
    // The full name of the one the last talk step walked to.
    std::string talkPartner;
    float playerHealth = 0.0f;
    std::size_t logLines = 0;
    // From the fight's start to the placed creature's answer.
    bool fighting = false;
    bool done = false;
    bool failure = false;
    // The next frame is drawn: a tick is about to read its pixels.
    bool drawNext = false;
    // When the last frame was sent to the window, by the real clock.
    std::uint32_t lastShown = 0;
    mutable bool pixelsRead = false;
    // Kept between reads: a window's worth of bytes is neither allocated nor cleared each time.
    mutable Frame readBack;
};
