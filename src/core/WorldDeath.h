#pragma once
// The world's death bookkeeping (Manager::recordWorldDeath and its helpers, declared with the Manager)
// and what it shares with the history's moves.

#include "data/manager/Manager.h"

struct Member;

// The person (as `member`, a copy of its Member) leaves its company: the last one to go ends the
// company; a leader who goes leaves it to a member drawn at random. The caller holds the company lock
// exclusively.
void leaveCompany(int entity, const Member& member);
