#pragma once
// The wanderer's state between its ticks and the limits its waits share (PlayWander.cpp for the play
// itself, PlayWanderMoves.cpp for its walks, PlayWanderDeeds.cpp for its work, PlayWanderFights.cpp for
// its fights and abilities, PlayWanderNeeds.cpp for eating, drinking, rest and sleep, PlayWanderTalk.cpp
// for its talks, PlayWanderDeals.cpp for its trades, crafts and buildings, PlayWanderScreens.cpp for the screens it
// opens and PlayWanderJudge.cpp for how it judges what an action did).

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/util/GridPosition.h"
#include "ui/play/PlayDriver.h"

// Frames the game has after an action to take the player's input again.
inline constexpr int wanderSettleFrames = 300;
// Frames a walk of several tiles, a journey or a reload may take before it is judged.
inline constexpr int wanderLongFrames = 1800;
// A sleep is judged by the game's clock, not by frames: from deep fatigue, on the ground, with little
// willpower and enemies about, it lasts until the fatigue is gone, a minute of clock a step. A hungry,
// thirsty sleeper's willpower falls to 1, a fiftieth of fatigue a minute: days of sleep, at the rules'
// pace. It goes on while the clock moves and the fatigue falls; one whose clock stands still this many
// frames, whose fatigue stands these minutes, or that outlasts a day once rested, is stuck.
inline constexpr int wanderSleepFrames = 7200;
inline constexpr double wanderSleepStallMinutes = 120.0;
inline constexpr double wanderLongestSleepMinutes = 24.0 * 60.0;
// "{} eats {}.": the eater and the food.
inline constexpr int wanderEatsMessage = 98;
// "You were killed by {}.": the killer.
inline constexpr int wanderKilledMessage = 57;
// How far from the player the wanderer clicks about.
inline constexpr int wanderNear = 8;
// How far it looks for somebody to talk to, trade with or strike, work or water, walking there first:
// about as far as the window shows.
inline constexpr int wanderFar = 20;

// The player's states of the help pages, which their own key closes, and of an ability chosen on the
// bar waiting for its target.
inline constexpr int wanderTutorialState = 18;
inline constexpr int wanderChoosingSlotTarget = 2;
// The player's state while the window of the things lying on a tile is open.
inline constexpr int wanderPickupState = 35;

enum class WanderKind {
    Walk,
    ToEdge,
    Travel,
    Click,
    Talk,
    Trade,
    Craft,
    Build,
    Produce,
    Rest,
    Sleep,
    Attack,
    Ability,
    Eat,
    Drink,
    Menu,
    Screen
};

// Where the message log stood: how many lines had been added to it.
struct WanderLogMark
{
    std::size_t added = 0;
};

// What the player had and where it stood before an action, to judge the action by.
struct WanderSnapshot
{
    Kelvane::GridPosition tile = Kelvane::noPosition;
    int region = -1;
    int state = -1;
    float health = 0.0f;
    float stamina = 0.0f;
    float fatigue = 0.0f;
    float food = 0.0f;
    float water = 0.0f;
    int hungerStage = 0;
    int thirstStage = 0;
    float minute = 0.0f;
    int day = 0;
    int year = 0;
    // The way the player faces, or turns to face.
    glm::ivec2 facing{0, 0};
    // What the backpack and the worn slots hold: definition id -> count.
    std::map<std::string, int> pack;
    WanderLogMark log;
};

// The last tile the player was seen on in a region, and where it was first seen after it crossed into
// another by walking over an edge.
struct WanderCrossing
{
    int fromRegion = -1;
    Kelvane::GridPosition from = Kelvane::noPosition;
    int toRegion = -1;
    Kelvane::GridPosition arrival = Kelvane::noPosition;
    // Frames the arrival read the tile left.
    int frames = 0;
};

struct PlayDriver::Wander
{
    Wander(int actions, std::uint64_t seed) : engine(seed), seed(seed), total(actions) {}

    std::mt19937_64 engine;
    std::uint64_t seed;
    int total;
    // Actions finished.
    int done = 0;
    std::string action;
    // The kinds of the actions to come, dealt in order (every fiftieth action is the reload instead).
    std::vector<WanderKind> deck;
    std::size_t dealt = 0;
    // Frames the check after the action gives the game to take the player's input again.
    int settleLimit = wanderSettleFrames;
    std::deque<std::string> recent;
    std::size_t errorOffset = 0;
    std::string worldName;
    int region = -1;
    // The region the last check found the player in, so the log tells each crossing.
    int checkedRegion = -1;
    Kelvane::GridPosition from = Kelvane::noPosition;
    int hops = 0;
    // Clicks in a row that took the player nowhere.
    int misses = 0;
    glm::ivec2 heading{0, 0};
    std::uint32_t actionStarted = 0;
    int actionFrame = 0;
    // Frames the player's tile has shown only the ground since the last action ended.
    int hiddenFrames = 0;
    // Frames a creature in sight has shown only the ground, by creature.
    std::map<int, int> hiddenCreatures;
    // Times the check after the action closed what the action left open.
    int tidies = 0;
    // The last action lightened an overloaded pack.
    bool unloaded = false;

    // The player before the action (or the step of it being judged).
    WanderSnapshot before;
    // What the check after the action asks of its result: empty when the action did what it is for,
    // else what was expected and what happened. Unset for an action judged on its way.
    std::function<std::string()> purpose;
    // The check `purpose` makes, as failures name it.
    std::string purposeCheck;
    // Where the player was last seen, to tell which edge a walk crossed.
    int seenRegion = -1;
    Kelvane::GridPosition seenTile = Kelvane::noPosition;
    // The game's clock when the tile was seen (minutes since its start).
    double seenClock = 0.0;
    std::vector<WanderCrossing> crossings;
    // What the player was doing frame by frame since the step judged began: its state and queue, each
    // change once, for the report of a walk that went nowhere.
    std::deque<std::string> doing;
    // Set by a sleep seen under way during the action.
    bool slept = false;
    // The creature struck stood beside the player when the strike was chosen.
    bool beside = false;
    // Purposes failed so far, with TOLVREN_WANDER_GO_ON set, and whether the last one's picture is
    // still to be taken.
    int failedPurposes = 0;
    bool pictureDue = false;
};

// SDL's key code of a key's name ("m", "Escape").
std::uint32_t wanderKey(const char* name);
// The player's state (PlayerState); -1 while there is no player.
int wanderPlayerState();
// A menu, overlay or choice over the game that takes the player's input: the in-game menu, the building
// menu, the trading overlay, the exit menu, the help pages, a target waited for.
bool wanderOverlayOpen();
WanderLogMark wanderLogMark();
// The message log's lines added since the mark, their mark-up taken out.
std::vector<std::string> wanderLinesSince(const WanderLogMark& mark);
// What the player did since the step judged began, for a report.
std::string wanderDoing(const std::deque<std::string>& doing);
// The lines, quoted and joined for a report; "no line" for none.
std::string wanderQuoted(const std::vector<std::string>& lines);
// Whether a line is the message of that format, its "{}" standing for any text.
bool wanderLineIs(const std::string& line, const std::string& format);
WanderSnapshot wanderSnapshot();
// The tile is one the player would walk to on a plain click: no door, person or thing to act on, and
// a way leads there from where the player stands.
bool wanderPlainWalk(int player, const Kelvane::GridPosition& from, const Kelvane::GridPosition& to);
int wanderChebyshev(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b);
// The lines that are not the deed's own report of itself (the messages of those ids, as the log words
// them, with or without a name before): those tell why the deed went as it did.
std::vector<std::string> wanderReasons(const std::vector<std::string>& lines,
                                       std::initializer_list<int> reports);
// The full name of an entity, "?" for none.
std::string wanderName(int entity);
// Whether anyone but the player goes for the target (an action of theirs aimed at it, or set against it
// beside it) or wears it down (a harm over time of theirs on it): a fall of its health may then be theirs.
bool wanderHarmedByOthers(Manager& manager, int target, int player);
// The game's minutes since the snapshot was taken.
float wanderMinutesSince(const WanderSnapshot& was);
// How many times the log told since the mark that the eater ate the food (display names).
int wanderEatenSince(const WanderLogMark& mark, const std::string& eater, const std::string& food);
// How many of a definition the log told since the mark the player ate: a hungry player eats at once
// what a load, a trade or a gather just put in its pack.
int wanderPlayerAteSince(const WanderLogMark& mark, const std::string& definition);
// Whether the log told the player's death since the mark.
bool wanderDiedSince(const WanderLogMark& mark);
// A sleep watched frame by frame by the game's clock (minutes since the clock's start).
class WanderSleepWatch
{
  public:
    // Called each frame the player sleeps: empty while the sleep goes on, else why it is stuck.
    std::string asleep(int frame, double clockMinutes, float fatigue);
    // The player is awake: the next sleep is a new one.
    void awake() { began_ = -1.0; }

  private:
    double began_ = -1.0;
    double lastMinutes_ = 0.0;
    int movedFrame_ = 0;
    // The least fatigue seen so far, and the clock when it was first seen.
    float leastFatigue_ = 0.0f;
    double leastSince_ = 0.0;
};
// The wait after an action for the game to take the player's input again, frame by frame (frames
// asleep left out). A walk that keeps reaching new tiles is not stuck, though a stamina-short one rests
// before each step; one that stands still past the limit is, and so is one that walks on past the
// limit and the long wait besides.
class WanderSettleWatch
{
  public:
    // Empty while the wait goes on, else how long it waited; `limit` frames of standing still.
    std::string waiting(int frame, int limit, int region, Kelvane::GridPosition tile);

  private:
    int began_ = -1;
    int movedFrame_ = 0;
    int region_ = -1;
    Kelvane::GridPosition tile_ = Kelvane::noPosition;
};
double wanderClockMinutes();
// A walk judged: it moved the player, or the log says why not; empty when it did, else
// what was expected and what happened. `what` names the walk.
// A turn counts only when `turning` (a key's first press in a new direction turns the player).
std::string wanderStepJudged(const WanderSnapshot& was, const std::string& what, bool turning);
// A placing judged: paid for, it stands on its tile; paying nothing, the log says why. A player killed
// meanwhile wakes elsewhere, away from the tile. Empty when it did, else what was expected.
std::string wanderPlacingJudged(const WanderSnapshot& was, const std::string& definition,
                                const Kelvane::GridPosition& at, bool paidFor, bool stands);
// The things lying on the tiles within a step of any of `around`: definition id -> count.
std::map<std::string, int> wanderGroundNear(const std::vector<Kelvane::GridPosition>& around);
// What `after` holds more of than `before`, as "2 core_2_Acorn, 1 ..."; empty when nothing.
std::string wanderGained(const std::map<std::string, int>& before, const std::map<std::string, int>& after);
