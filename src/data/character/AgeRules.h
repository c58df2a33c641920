#pragma once
// Age rules: an entity's birth date and its race's age stages give its life stage (0 child, 1 adult,
// 2 middle-aged, 3 elder) and the old-age penalties of the derived statistics. The per-entity forms
// are members of the game Manager; these are the rules they apply.

#include <functional>
#include <string>

struct Persona;
struct Race;

struct WorldDate
{
    int year = 0;
    int day = 0;
};

// The world clock's current year and day. Installed by the game core; until then the date is year 0,
// day 0.
void setWorldDateSource(std::function<WorldDate()> source);
WorldDate currentWorldDate();

// The age at which a life stage begins for the race (defaults 1, 16, 40, 60; 20 for other stages).
int raceStageAge(int stage, const std::string& raceId);

// Whole years at `now`; one less while the birth day of that year is still to come. A dead person is
// measured at the date of death.
int ageInYears(const Persona& persona, WorldDate now);
int lifeStageAtAge(const Race& race, int age);
// Applies whatever the difficulty; the Manager forms return 0 on difficulty 0.
int oldAgePenaltyAtAge(const Race& race, int age);
// Years past the start of middle age, clamped to 0..100.
int ageBeyondThresholdAtAge(const Race& race, int age);
