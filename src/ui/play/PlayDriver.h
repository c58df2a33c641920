#pragma once
// Runs a play script inside the real program: once a frame, after the screen has drawn, it reads the
// frame back when a picture is due and takes the script one tick further. Events go through SDL's own
// queue, one a frame, so the screens meet them as they meet a player's; every wait has a time-out. A
// failed step is reported with its script line, its frame kept as a picture, and the game is ended.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/util/GridPosition.h"
#include "ui/play/PlayScript.h"

class Game;

class PlayDriver
{
  public:
    // Pictures go to `pictureFolder`, relative to the working folder.
    PlayDriver(Game& game, PlayScript script, std::string pictureFolder = "play");
    ~PlayDriver();
    PlayDriver(const PlayDriver&) = delete;
    PlayDriver& operator=(const PlayDriver&) = delete;

    // Installs the frame hook and starts watching the drawn captions.
    void install();
    bool finished() const { return done; }
    bool failed() const { return failure; }

  private:
    enum class Tick { Again, Next };
    using TickFn = std::function<Tick()>;

    struct DrawnText
    {
        std::string text;
        Kelvane::Rect area;
    };

    void onFrame();
    void startStep(const PlayStep& step);
    void finish(bool passed, const std::string& message);
    void savePicture(const std::string& name);

    void pushKey(std::uint32_t key, bool down);
    void pushPointer(glm::vec2 at, int buttonState);
    void addKeyPress(std::uint32_t key);
    void addClick(const std::function<glm::vec2()>& where);
    void addWait(std::function<bool()> until);
    // `again`: the first key is tried a second time, after it opened a door.
    void addStep(const PlayStep& step, const std::vector<std::uint32_t>& keys, bool again = false);
    void addFightTurn(int turn, int turns);

    int currentScreen() const;
    int player() const;
    Kelvane::GridPosition playerTile() const;
    bool playerIdle() const;
    float healthOf(int entity) const;
    bool logHolds(const std::string& text) const;
    const DrawnText* findText(const std::string& caption) const;
    glm::vec2 tileOnWindow(const Kelvane::GridPosition& tile) const;
    // The name of the top layer in view on the tile under the pointer; empty when there is none.
    std::string pointedLayerName() const;
    // What a failed run is judged by: printed, since it differs from run to run.
    void tellScreenChange();
    std::string describeNeighbours(const Kelvane::GridPosition& at) const;
    std::string describeHostiles(const Kelvane::GridPosition& around) const;
    std::string describeDeath() const;
    std::string fightStory() const;
    std::vector<int> closedDoorsAround(const Kelvane::GridPosition& at, int reach = 1) const;

    Game& game;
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
    int spawned = 0;
    float spawnedHealth = 0.0f;
    // Lower case, as the log lines are compared.
    std::string spawnedName;
    float playerHealth = 0.0f;
    std::size_t logLines = 0;
    // From the fight's start to the placed creature's answer.
    bool fighting = false;
    bool done = false;
    bool failure = false;
};
