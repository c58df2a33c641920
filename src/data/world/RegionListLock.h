#pragma once
// The running world's list of regions is shared with the history tasks. Whoever changes a region's
// natural resources, roads, settlement or ownership while tasks may run holds this lock exclusively;
// a task reading the regions holds it shared. It ranks after the entity manager and before the
// building registry, so a writer that also creates buildings takes it first.

#include "Kelvane/util/RankedSharedMutex.h"

Kelvane::RankedSharedMutex& regionListLock();
