#pragma once
// What the conversation services decide, apart from drawing: who teaches what at which price, what a
// hireling costs, who the best trainers are, and the changes hiring and moving a family make to the
// world's records. The changers take the locks of the registries they change: history tasks write
// the same records from the pool.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Manager;
struct Skills;

// The partner's skills (name order) the player can still learn: unknown to the player, or the
// partner's level at least one above the player's potential.
std::vector<std::string> teachableSkills(const Skills& partner, const Skills& player);
// Gold for raising a potential of `potential` by one: the first "gold_for_potential" threshold above
// potential + 1, else the default.
std::int64_t trainingPrice(int potential);
// The name of a skill level's band: 1-10 the first, 41 and above the fifth. A short "skill_levels"
// list gives its last name (an empty one "?") and logs once.
std::string skillLevelName(int level);
// Statistics, skill levels and a hundredth of each carried item's value. Without Statistics the
// partner's statistics count 0, logged once.
std::int64_t hirePrice(Manager& manager, int partner);
bool partyIsFull(Manager& manager, int player);
// A partner the conversation may hire or take aboard: no party, no assignment, no values of its own.
bool isFreeToHire(Manager& manager, int partner);

struct TrainerEntry
{
    int trainer = 0;
    int level = 0;
    std::string label;
};
// The best teacher of each skill among the settlement's families (in settlement order) and its
// company, the first found winning a tie; only those that have a train step. By skill id.
std::map<std::string, TrainerEntry> findTrainers(Manager& manager, int settlementId, int player);

// Raises the player's potential in the skill by one for its price; false when the gold does not cover
// it or the player's skills do not hold the skill.
bool trainSkill(Manager& manager, int player, const std::string& skillId, std::int64_t& pricePaid,
                int& newPotential);
// The partner joins the player's party for the price and leaves family, workplace and company.
bool hireToParty(Manager& manager, int player, int partner);

// Whether a ship can put out from the region: one of the eight regions around it is sea.
bool regionTouchesSea(int region);
// The settlement of the region the entity stands in; 0 for none.
int settlementAt(Manager& manager, int entity);
// The building's shown name: its given name, else its type's name. Empty for an unknown building;
// the caller holds the building lock.
std::string buildingDisplayName(unsigned buildingId);

// The family's buildings go to the settlement it leaves, which pays half their value when it can; then
// the family moves as the history moves families (history/simulators/FamilyMoves.h).
void moveFamily(Manager& manager, int familyId, int toSettlement);
