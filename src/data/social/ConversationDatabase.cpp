#include "data/social/ConversationDatabase.h"

#include <algorithm>

ConversationDatabase& ConversationDatabase::instance()
{
    static ConversationDatabase database;
    return database;
}

void ConversationDatabase::addConversation(const std::shared_ptr<Conversation>& conversation)
{
    byId[conversation->id] = conversation;
    std::vector<std::shared_ptr<Conversation>>& list = byType[conversation->type];
    auto same = std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<Conversation>& held) {
        return held->id == conversation->id;
    });
    if (same != list.end())
        *same = conversation;
    else
        list.push_back(conversation);
}
