#pragma once
// The console's commands, one function each, and what they share: the report line and the echo of
// typed words. A command runs only after the line reader named it and the player's cheat mark is set.

#include <string>
#include <string_view>

#include "ui/console/CheatLine.h"

class Manager;

enum class CheatResult {
    Done,
    // Stays open with the text for correction.
    Failed,
    // The command's failure report is made; the line ends in the invalid-command report.
    Continue,
};

// One white line in the message log.
void cheatReport(const std::string& text);

struct CheatCall
{
    Manager& manager;
    int player;
    const CheatLine& line;
    const std::string& text;

    std::size_t words() const { return line.words.size(); }
    const std::string& word(std::size_t k) const { return line.words[k]; }
    std::string echo(std::size_t k) const
    {
        return cheatEcho(k < line.words.size() ? line.words[k] : std::string());
    }
};

// The player's own record.
CheatResult cheatHeal(const CheatCall& call);
CheatResult cheatWeather(const CheatCall& call);
CheatResult cheatSkillPotential(const CheatCall& call);
CheatResult cheatExperience(const CheatCall& call);
CheatResult cheatGold(const CheatCall& call);
CheatResult cheatAge(const CheatCall& call);
CheatResult cheatSetStatistic(const CheatCall& call);
CheatResult cheatRecipe(const CheatCall& call);
CheatResult cheatNeed(const CheatCall& call, bool thirst);
CheatResult cheatTime(const CheatCall& call);
CheatResult cheatFind(const CheatCall& call);
CheatResult cheatTeleport(const CheatCall& call);

// The world: maps, settlements and new entities.
CheatResult cheatBuild(const CheatCall& call);
CheatResult cheatMapVisible(const CheatCall& call);
CheatResult cheatMapRegen(const CheatCall& call);
CheatResult cheatSettleBump(const CheatCall& call);
CheatResult cheatSpawn(const CheatCall& call);
CheatResult cheatStash(const CheatCall& call);
