#pragma once
// A file of entity blocks fills the room its reader made in each storage from the front, taking a page
// fault every few components in freshly allocated memory; a worker takes those faults instead, ahead of
// the reader.

#include "data/manager/EntityBlocks.h"

// Room for the counted components, then the large rooms handed to the program's pool to be mapped.
// The caller holds the registry's lock exclusively.
void makeComponentRooms(EntityBlockReader& reader, Kelvane::Manager& manager,
                        const EntityBlockReader::ComponentCounts& counts);
