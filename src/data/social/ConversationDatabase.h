#pragma once
// The conversation steps of all mods, by id and by type. Records are shared: the conversation screen
// keeps the current one alive through its own reference.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/social/Conversation.h"

class ConversationDatabase
{
  public:
    static ConversationDatabase& instance();

    // Stored under its id, replacing the record of that id; in its type's list it takes the place of
    // the first record with the same id, else it is appended.
    void addConversation(const std::shared_ptr<Conversation>& conversation);

    std::map<std::string, std::shared_ptr<Conversation>> byId;
    // Records in the order they were added.
    std::map<int, std::vector<std::shared_ptr<Conversation>>> byType;

    ConversationDatabase() = default;
    ConversationDatabase(const ConversationDatabase&) = delete;
    ConversationDatabase& operator=(const ConversationDatabase&) = delete;
};
