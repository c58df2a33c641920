#pragma once
// The checks that stand between a creature and an ability use: which of its action-bar abilities it can
// pay for and wield just now. The planner narrows its candidates with them; the use itself checks
// silence and fear again when it is carried out.

#include <string_view>
#include <vector>

class Manager;
struct AbilityUser;

// Keeps, in their order, the candidate slots whose ability the entity can pay for (stamina, health,
// cooldown, unless `skipItemCost` the item costs) and whose weapon requirements its hands meet; false
// when none is left. Costs are the ability's own: the amplifiers' bonuses count only at the use. Leaves
// the selected slot at the last candidate examined and the use's weapon picked for it.
bool filterCastableAbilities(Manager& manager, int entity, AbilityUser& user, std::vector<int>& candidates,
                             float now, std::string_view logName, bool skipItemCost);

// The requirement ids a held weapon (by type) or shield adds; none for anything else.
std::vector<int> heldRequirementIds(Manager& manager, int held);
