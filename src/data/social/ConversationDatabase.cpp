/*
 * Stores conversation steps and draws one that suits the partner, the player and the time of day.
 * Adding a step files the same shared record in a map by id and in a list by type. Picking filters
 * one type's list through conversationFits, then shuffles what is left with a private random
 * engine.
 */
#include "data/social/ConversationDatabase.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "Kelvane/util/Random.h"

namespace {

// The draws of the conversation steps have an engine of their own, so talking never moves the rolls
// of the rest of the game.
std::mt19937_64& conversationEngine()
{
    // The fixed seed gives the same sequence of draws in each run; the static engine carries its
    // state from call to call.
    static std::mt19937_64 engine(1);
    return engine;
}

bool listsText(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace

bool conversationFits(const Conversation& step, const std::string& entityId, int npcSex, int playerSex,
                      const std::string& playerRace, int dayPhase)
{
    // An empty list or a 0 in the step means no restriction. An empty playerRace also passes a
    // step that lists races; an empty entityId gets no such exemption.
    return (step.entities.empty() || listsText(step.entities, entityId)) &&
           (step.npcSex == 0 || step.npcSex == npcSex) && (step.playerSex == 0 || step.playerSex == playerSex) &&
           (playerRace.empty() || step.playerRaces.empty() || listsText(step.playerRaces, playerRace)) &&
           (step.times.empty() || std::find(step.times.begin(), step.times.end(), dayPhase) != step.times.end());
}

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
    // Overwriting in place keeps the step's position, and the position affects which step a given
    // draw selects.
    if (same != list.end())
        *same = conversation;
    else
        list.push_back(conversation);
}

std::shared_ptr<Conversation> ConversationDatabase::pickConversation(int type, const std::string& entityId,
                                                                     int npcSex, int playerSex,
                                                                     const std::string& playerRace, int dayPhase)
{
    // Uses find because operator[] would insert an empty list for an unknown type.
    const auto list = byType.find(type);
    if (list == byType.end())
        return nullptr;
    std::vector<std::shared_ptr<Conversation>> candidates;
    for (const std::shared_ptr<Conversation>& step : list->second)
        if (conversationFits(*step, entityId, npcSex, playerSex, playerRace, dayPhase))
            candidates.push_back(step);
    if (candidates.empty())
        return nullptr;
    std::mt19937_64& engine = conversationEngine();
    // A single candidate skips the loop and uses no draw. Otherwise the last swap settles which
    // step ends up at the back and is returned.
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        std::swap(candidates[i], candidates[static_cast<std::size_t>(Kelvane::randomUpTo(engine, i))]);
    }
    return candidates.back();
}

bool ConversationDatabase::hasBeginConversation(const std::string& entityId) const
{
    const auto list = byType.find(static_cast<int>(ConversationType::BeginConversation));
    if (list == byType.end())
        return false;
    return std::any_of(list->second.begin(), list->second.end(), [&](const std::shared_ptr<Conversation>& step) {
        return !step->entities.empty() && listsText(step->entities, entityId);
    });
}
