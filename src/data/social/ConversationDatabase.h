#pragma once
// The conversation steps of all mods, by id and by type. Records are shared: the conversation screen
// keeps the current one alive through its own reference.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/social/Conversation.h"

// Whether the step is meant for this partner, these sexes, the player's race (empty: any) and the day
// phase: the conditions a step is picked by, and an option row is offered by.
bool conversationFits(const Conversation& step, const std::string& entityId, int npcSex, int playerSex,
                      const std::string& playerRace, int dayPhase);

class ConversationDatabase
{
  public:
    static ConversationDatabase& instance();

    // Stored under its id, replacing the record of that id; in its type's list it takes the place of
    // the first record with the same id, else it is appended.
    void addConversation(const std::shared_ptr<Conversation>& conversation);

    // A step of the type meant for the partner, the sexes, the player's race (empty: any) and the day
    // phase, drawn at random among the candidates; null when none fits.
    std::shared_ptr<Conversation> pickConversation(int type, const std::string& entityId, int npcSex,
                                                   int playerSex, const std::string& playerRace,
                                                   int dayPhase);
    // Whether an opening step names the partner; one meant for anyone does not count. False when no
    // mod has an opening step at all.
    bool hasBeginConversation(const std::string& entityId) const;

    std::map<std::string, std::shared_ptr<Conversation>> byId;
    // Records in the order they were added.
    std::map<int, std::vector<std::shared_ptr<Conversation>>> byType;

    ConversationDatabase() = default;
    ConversationDatabase(const ConversationDatabase&) = delete;
    ConversationDatabase& operator=(const ConversationDatabase&) = delete;
};
