/*
 * Turns the textual conversation types and day phases of a step into numbers by searching two
 * constant tables. The type table pairs each name with its enumerator, while a day phase is simply
 * its name's position. Unknown names raise no error: a type falls back to Plain, a day phase is
 * dropped.
 */
#include "data/social/Conversation.h"

#include <array>
#include <utility>

namespace {

// Plain has no row because it is the fallback; a new row also needs the array size raised.
constexpr std::array<std::pair<std::string_view, ConversationType>, 13> typeNames{{
    {"begin_conversation", ConversationType::BeginConversation},
    {"rumour", ConversationType::Rumour},
    {"trade", ConversationType::Trade},
    {"directions", ConversationType::Directions},
    {"back_to_main", ConversationType::BackToMain},
    {"exit", ConversationType::Exit},
    {"order", ConversationType::Order},
    {"special_locations", ConversationType::SpecialLocations},
    {"train", ConversationType::Train},
    {"ask_trainers", ConversationType::AskTrainers},
    {"hire_to_party", ConversationType::HireToParty},
    {"sail", ConversationType::Sail},
    {"migrate", ConversationType::Migrate},
}};

// Indexed by day phase.
constexpr std::array<std::string_view, 12> dayPhaseNames{
    "midnight",  "after_midnight", "small_hours", "early_morning", "morning", "noon",
    "afternoon", "late_afternoon", "evening",     "late_evening",  "night",   "late_night",
};

} // namespace

int conversationTypeFromName(std::string_view name)
{
    for (const auto& [typeName, type] : typeNames) {
        if (typeName == name)
            return static_cast<int>(type);
    }
    return static_cast<int>(ConversationType::Plain);
}

std::vector<int> timesOfDayFromNames(const std::vector<std::string>& names)
{
    std::vector<int> phases;
    for (const std::string& name : names) {
        for (std::size_t phase = 0; phase < dayPhaseNames.size(); ++phase) {
            if (dayPhaseNames[phase] == name) {
                // Input order and repeats are kept: "noon", "dusk", "midnight" gives 5, 0.
                phases.push_back(static_cast<int>(phase));
                break;
            }
        }
    }
    return phases;
}
