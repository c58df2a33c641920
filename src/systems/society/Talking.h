#pragma once
// The short lines creatures and the player say: dialogue events matched against the dialogue
// definitions become timed lines that float over the speaker and reach the message logs once.

#include <random>
#include <string>
#include <vector>

#include "data/manager/System.h"

struct DialogueDefinition;
struct DialogueEntry;
struct Position2D;

struct SpeechLine
{
    std::string text;
    int entity = 0;
    // Milliseconds shown once started, and before starting.
    float duration = 0.0f;
    float delay = 0.0f;
    bool shake = false;
    bool logged = false;
};

class Talking : public System
{
  public:
    explicit Talking(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;

    // Replaces the first "::his_her", "::him_her", "::player_name" and "::short_name".
    void substituteSpeechKeys(std::string& text, int speaker, int other);
    bool speakPlayerReaction(const DialogueEntry& event, const Position2D& position);
    void speakMonologue(int entity, const DialogueDefinition& dialogue, const Position2D& position);
    bool speakAllyDialogue(int entity, const DialogueDefinition& dialogue, const Position2D& position);
    void speakPlayerDialogue(int entity, const DialogueDefinition& dialogue, const Position2D& position);
    void speakMultiDialogue(int entity, const DialogueDefinition& dialogue, const Position2D& position);

    std::vector<SpeechLine> lines;

  private:
    enum class LineKind { PlayerReaction, Monologue, PlayerDialogue };
    struct Said
    {
        std::string text;
        int speaker;
        int other;
    };
    // Queues the texts one after another; emotes out of the player's sight are left out.
    void queueLines(const std::vector<Said>& texts, int owner, LineKind kind, bool shakeShort);
    bool hasLine(int entity) const;

    // Drawing shakes on an engine of its own, so the frame rate never moves the game's rolls.
    std::mt19937_64 jitter{1};
};
