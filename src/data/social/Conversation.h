#pragma once
// One step of a conversation from "conversations.json": the player's line that leads to it, the
// partner's answer, the steps offered next and who may have it when.

#include <string>
#include <string_view>
#include <vector>

enum class ConversationType {
    Plain = 0,
    BeginConversation = 1,
    Rumour = 2,
    Trade = 3,
    Directions = 5,
    BackToMain = 6,
    Exit = 7,
    Order = 8,
    SpecialLocations = 9,
    Train = 10,
    AskTrainers = 11,
    HireToParty = 12,
    Sail = 13,
    Migrate = 14,
};

struct Conversation
{
    std::string id;
    // A ConversationType value.
    int type = 0;
    // Entity definition ids of the partners it is meant for; empty: any partner.
    std::vector<std::string> entities;
    // Sex codes; 0: any.
    int npcSex = 0;
    int playerSex = 0;
    // Day phases 0 to 11; empty: any time.
    std::vector<int> times;
    // Race ids the player must have; empty: any race.
    std::vector<std::string> playerRaces;
    std::string text;
    std::string answerPositive;
    std::string answerNegative;
    // Ids of the steps offered next, in this order.
    std::vector<std::string> options;
};

// 0 for a name that is not a conversation type; whole text, case-sensitive.
int conversationTypeFromName(std::string_view name);
// The day phase of each name ("midnight" 0 ... "late_night" 11), in order; other names are left out.
std::vector<int> timesOfDayFromNames(const std::vector<std::string>& names);
