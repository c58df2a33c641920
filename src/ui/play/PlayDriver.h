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
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/util/GridPosition.h"
#include "ui/play/PlayClock.h"
#include "ui/play/PlayFrames.h"
#include "ui/play/PlayScript.h"

class Game;
class Manager;
struct Ability;
class WanderSleepWatch;

// A creature of a family the world knows, and who begins conversations: one a player can trade with.
bool playOffersTrade(Manager& manager, int entity);
// Whether the player's latest crafting order is made; nothing while it has none.
std::optional<bool> playLatestOrderDone(int player);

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
    // Whether this frame was drawn for a tick (PlayFrames); one drawn for the watcher is not.
    bool frameReadable() const;
    // Throws PlayFrameUndrawn when the frame was not drawn for a tick.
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
    // Whether the tile shows something standing on it, `cover` of it at least further than `contrast`
    // (under full light; `light` dims it) from the ground's colour; `who` names it in `why`.
    bool tileDrawn(const Frame& frame, const Kelvane::GridPosition& at, const std::string& who, double cover,
                   int contrast, float light, std::string& why) const;

    // PlayWander.cpp.
    void addWander(int actions, std::uint64_t seed);
    void addWanderAction(const std::shared_ptr<Wander>& wander);
    // PlayWanderMoves.cpp: walks by the movement keys and the keypad, by clicks and over an edge of
    // the region and back.
    void addWanderWalk(const std::shared_ptr<Wander>& wander);
    void addWanderKeypad(const std::shared_ptr<Wander>& wander);
    void addWanderToEdge(const std::shared_ptr<Wander>& wander, glm::ivec2 heading);
    // `leg` 0 over the edge, 1 back again.
    void addWanderLeg(const std::shared_ptr<Wander>& wander, int leg);
    void addWanderHop(const std::shared_ptr<Wander>& wander);
    void addWanderClick(const std::shared_ptr<Wander>& wander);
    // Walks beside the creature when it stands further than `reach`, as a player closes in.
    void addWanderCloseIn(const std::shared_ptr<Wander>& wander, int creature, int reach);
    // The same for the tile `where` gives as the walk begins: to the free tile beside it nearest the
    // player that a plain walk reaches.
    void addWanderBeside(const std::shared_ptr<Wander>& wander, const std::function<Kelvane::GridPosition()>& where,
                         int reach);
    // A click on `to` that walks there.
    void addWanderWalkTo(const std::shared_ptr<Wander>& wander, const Kelvane::GridPosition& to);
    // Towards the tile `where` gives, further off than the window shows: clicks along a way there, each
    // on its farthest tile the window shows that a plain walk answers, until the player is within
    // `near` of it or `hops` clicks were made.
    void addWanderApproach(const std::shared_ptr<Wander>& wander, const std::function<Kelvane::GridPosition()>& where,
                           int near, int hops);
    // One of `creatures` by `choice`, or the nearest; 0 for none.
    int wanderPick(const std::vector<int>& creatures, std::uint64_t choice, bool nearest) const;
    // The creature `pick` chooses among those on the window (`pick(false)`); with none, the nearest of
    // those further (`pick(true)`) is walked towards first and the choice made again. `then` lays out
    // what is done with the one chosen; with none the action is told `nobody`.
    void addWanderSeek(const std::shared_ptr<Wander>& wander, const std::function<int(bool)>& pick,
                       const std::function<void(int)>& then, const std::string& nobody, bool approached = false);
    // Whether a tile of the map is on the window and under no panel of the interface, with a tile's
    // width to spare: one a player can click.
    bool tileClickable(const Kelvane::GridPosition& tile) const;
    // The farthest tile of the player's way to `there` (on its level) that a click walks to; none when
    // no tile of the way shows clear of the interface. PlayWanderMoves.cpp.
    std::optional<Kelvane::GridPosition> clickableStepTowards(const Kelvane::GridPosition& there) const;
    // PlayWanderTalk.cpp.
    // `trade`: the row that opens the trading overlay rather than one picked at random.
    void addWanderTalk(const std::shared_ptr<Wander>& wander, bool trade);
    void addWanderTalkClick(const std::shared_ptr<Wander>& wander, int other, int clicks);
    void addWanderRow(const std::shared_ptr<Wander>& wander, bool trade, std::uint64_t choice);
    // After a passage's answer: the row that takes ship opens the world map when the fare is carried.
    void addWanderPassage(const std::shared_ptr<Wander>& wander, const std::string& said);
    // The rows the conversation drew last frame; `trade`: only those that open the trading overlay.
    std::vector<const DrawnText*> conversationRows(bool trade) const;
    // PlayWanderScreens.cpp: a screen of the game opened, clicked about in and closed again; a
    // journey over the world map into a neighbouring region.
    void addWanderScreen(const std::shared_ptr<Wander>& wander);
    void addWanderTravel(const std::shared_ptr<Wander>& wander);
    // PlayWanderDeals.cpp: one good traded in the overlay a trade talk opened; a known recipe crafted
    // from the pack; something the pack pays for placed from the building menu.
    void addWanderTrading(const std::shared_ptr<Wander>& wander, std::uint64_t choice);
    void addWanderCraft(const std::shared_ptr<Wander>& wander);
    void addWanderBuild(const std::shared_ptr<Wander>& wander);
    void addWanderLeave(const std::shared_ptr<Wander>& wander);
    void addWanderJourney(const std::shared_ptr<Wander>& wander);
    void addWanderEnterRegion(const std::shared_ptr<Wander>& wander);
    // `key` pressed, again each time `shown` has not come true within a second of frames, a few times.
    void addWanderKeyUntil(const std::shared_ptr<Wander>& wander, std::uint32_t key, const std::string& what,
                           const std::function<bool()>& shown, int presses = 0);
    // Escape pressed until the menus and overlays over the game are shut, as a player leaves them;
    // `pressed` of its presses are made.
    void addWanderEscape(const std::shared_ptr<Wander>& wander, const std::string& what, int pressed);
    // PlayWanderDeeds.cpp: work, and leaving what is under way.
    // Work a click began that takes long (crafting, a site, a field) left, as a player walks away.
    void addWanderWalkAway(const std::shared_ptr<Wander>& wander);
    void addWanderStopWork(const std::shared_ptr<Wander>& wander);
    // The player's action under way cancelled with Escape, and the exit menu the key opens shut again.
    void addWanderCancel(const std::shared_ptr<Wander>& wander);
    void addWanderProduce(const std::shared_ptr<Wander>& wander);
    // The key's work at the producer beside the player, judged by its yield.
    void addWanderWork(const std::shared_ptr<Wander>& wander, const std::string& key, int producer,
                       const Kelvane::GridPosition& tile, const std::string& work);
    // PlayWanderFights.cpp: fights and abilities.
    void addWanderAttack(const std::shared_ptr<Wander>& wander);
    // The action ring opened on the tile with a right click and the first of `types` it offers chosen;
    // `offered` is the name of the one chosen, empty when it offered none (the ring is shut again).
    void addWanderRing(const std::shared_ptr<Wander>& wander, const std::function<Kelvane::GridPosition()>& tile,
                       const std::vector<int>& types, const std::shared_ptr<std::string>& offered);
    // A click on the icon the ring offered; `offered` is emptied when the ring takes no click on it.
    // Right clicks on the open action ring until it is shut, a few at most; nothing when none is open.
    void addWanderShutRing(const std::shared_ptr<Wander>& wander, int tries);
    void addWanderRingChoice(const std::shared_ptr<Wander>& wander, const std::shared_ptr<std::string>& offered,
                             int tries);
    void addWanderRingStrike(const std::shared_ptr<Wander>& wander, int target);
    // The strike carried out, judged by its line; `health` is the target's before it, `others` whether
    // anyone else went for it since.
    void addWanderFight(const std::shared_ptr<Wander>& wander, int target, const std::shared_ptr<float>& health,
                        const std::shared_ptr<std::string>& offered, const std::shared_ptr<bool>& others);
    void addWanderAbility(const std::shared_ptr<Wander>& wander);
    // The ability of the bar's column used on the creature, closed in on to its reach first.
    void addWanderUse(const std::shared_ptr<Wander>& wander, int column, const Ability& ability, int target);
    // An ability of the player's dragged from the skills tab onto the action bar's first slot.
    void addWanderBarAbility(const std::shared_ptr<Wander>& wander);
    // PlayWanderNeeds.cpp.
    // The backpack's entry chosen in the equipment tab and the key pressed on it.
    void addWanderFromPack(const std::shared_ptr<Wander>& wander, int entry, const char* key);
    // Empty when eating (`food`) or drinking met the need or the log said why not.
    std::string wanderNeedJudged(const Wander& wander, bool food, const std::string& what) const;
    void addWanderEat(const std::shared_ptr<Wander>& wander);
    void addWanderDrink(const std::shared_ptr<Wander>& wander);
    void addWanderUnload(const std::shared_ptr<Wander>& wander);
    void addWanderRest(const std::shared_ptr<Wander>& wander);
    void addWanderSleep(const std::shared_ptr<Wander>& wander);
    // The player's next action after this one is judged against the player now.
    void addWanderSnapshot(const std::shared_ptr<Wander>& wander);
    void addWanderMenu(const std::shared_ptr<Wander>& wander);
    // A click on somebody who talks opens a conversation, which a player leaves again.
    void addWanderLeaveConversation(const std::shared_ptr<Wander>& wander);
    void addStillMarks();
    void addWanderReload(const std::shared_ptr<Wander>& wander);
    void addWanderCheck(const std::shared_ptr<Wander>& wander);
    // Whether the player sleeps on, a frame to let pass; fails the wanderer when the sleep is stuck.
    bool wanderSleepGoesOn(Wander& wander, WanderSleepWatch& sleep, const std::string& what);
    // Until no animation or text box holds the keyboard, as a player waits for a blow's picture to end
    // before the next key; then the key pressed.
    void addWanderKeyFree(const std::shared_ptr<Wander>& wander);
    void addWanderPress(const std::shared_ptr<Wander>& wander, std::uint32_t key);
    // Fails the wanderer when `until` has not come true after `frames` frames; notes where the player
    // stands each frame, for the crossings.
    void addWanderWait(const std::shared_ptr<Wander>& wander, const std::string& what, int frames,
                       std::function<bool()> until);
    [[noreturn]] void wanderFail(const Wander& wander, const std::string& what);
    // PlayWanderJudge.cpp. An action that did not do what it is for: the wanderer fails, or with
    // TOLVREN_WANDER_GO_ON set tells it, keeps a picture and goes on.
    // `check` names the kind of check, as the failure tells it.
    void wanderPurposeFailed(Wander& wander, const std::string& check, const std::string& what);
    // The picture of a failed purpose, "purpose-<action>".
    void wanderPicture(Wander& wander);
    // Notes where the player stands; a walk into another region is kept as a crossing.
    void wanderNoteTile(Wander& wander) const;
    // Each crossing noted since the last check placed the player on the far side of the edge it
    // crossed; empty when it did, else what went wrong.
    std::string wanderJudgeCrossings(Wander& wander) const;
    // Every creature on a tile the player sees is drawn there, with its own glyph; so is any that just
    // struck the player. Again while one shows only the ground for a blink.
    Tick wanderCheckCreatures(Wander& wander, const Frame& shown);
    std::string newErrorLines(std::size_t& offset) const;
    // Living creatures (`talkers`: those who talk) within `reach` that a walk reaches, on the window
    // unless `anywhere`; by id.
    std::vector<int> creaturesNear(int reach, bool talkers, bool anywhere = false) const;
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
    void addOrderSleep();
    // What `add` lays out runs ahead of the ticks still waiting.
    void addAhead(const std::function<void()>& add);
    // `again`: the first key is tried a second time, after it opened a door.
    void addStep(const PlayStep& step, const std::vector<std::uint32_t>& keys, bool again = false);
    // `through`: on after both sides took harm, until the creature falls.
    void addFightTurn(int turn, int turns, bool through);
    // Until the placed site's work is done: the player idle, a foe beside it fought, else the site clicked
    // again (PlaySiteWork.cpp).
    // produceKey 0: the placed building site; else the production that key starts on the placed thing.
    void addFinishPlaced(int round, std::uint32_t produceKey);
    // The nearest live creature hostile to the player within two tiles; 0 when none.
    int foeBesidePlayer() const;
    // Places the creature of the last spawn step at its distance from the player.
    void spawnHostile();
    // One key press per character, capitals with the shift key held.
    void addTyping(const std::string& typed);
    // Walks beside the nearest creature offering trade and clicks it until the conversation opens.
    void addTalk(bool crafterOnly, const std::string& recipe);
    // PlayStairs.cpp: the nearest stairs that lead to `level` walked to and taken, as a player clicks them;
    // `failed` is told why not. `clicks` made so far.
    void addStairsTo(int level, const std::function<void(const std::string&)>& failed, int clicks = 0);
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
    // What the last place step made there; 0 after a recruit.
    int placedThing = 0;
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
    // A fight through to the end: the placed creature has answered.
    bool fightAnswered = false;
    // The work on a placed site closed the building menu to take the work up again.
    bool siteMenuClosed = false;
    bool done = false;
    bool failure = false;
    // The next frame is drawn: a tick is about to read its pixels.
    bool drawNext = false;
    PlayFrames frames;
    mutable bool pixelsRead = false;
    // Kept between reads: a window's worth of bytes is neither allocated nor cleared each time.
    mutable Frame readBack;
    mutable std::vector<unsigned char> spareRow;
};

// Of the player's tile, the share that must stand out from the ground under it: a portrait fills most
// of the tile (a dark face on dark ground at night a quarter of it or more), a bare marker ring a fifth
// at most. A grey Grask face on grey-green marsh differs from it by 20 to 45 in a channel.
inline constexpr double playPlayerCover = 0.25;
inline constexpr int playPlayerContrast = 24;

// The share of the w x h block at (left, top) of the frame that stands out from the ground its top and
// bottom rows show most, by more than `contrast` in a channel under full light: a tile lit less shows
// every difference dimmed with it. -1 when the block is not on the frame.
double playStandingShare(const PlayDriver::FrameView& frame, int left, int top, int w, int h, int contrast,
                         float light);
