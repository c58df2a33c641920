#pragma once
// How a newly made character joins a family of the world: as the sibling of a member close to its age,
// else as the child of the youngest member born after it. Relation lists are kept both ways.

#include <cstdint>
#include <set>

#include "components/Relations.h"

class Manager;
struct Persona;

// `members` are the family's member ids; the player is skipped among them. With the ritual-birth flag a
// found candidate becomes a sibling too.
void joinFamilyRelations(Manager& manager, int player, const std::set<unsigned>& members, bool ritualBirth);
// The player shares the member's siblings and parents, and each of them lists the player back.
void attachAsSibling(Manager& manager, int player, int member);
// The member and its spouses become the player's parents, the member's children its siblings.
void attachAsChild(Manager& manager, int player, int member);
