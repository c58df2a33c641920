#pragma once
// A special location is won when the last of its objective entities is gone.

class Manager;

// Books the end of `entity` when it is a location objective and the last one left: the region's special
// location counts as completed.
void completeLocationObjective(Manager& manager, int entity, int regionIndex);
// The same for a caller that holds the region list's lock exclusively (a booked death).
void completeLocationObjectiveLocked(Manager& manager, int entity, int regionIndex);
