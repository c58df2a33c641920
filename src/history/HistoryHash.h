#pragma once
// One 64-bit fingerprint of a history as a save keeps it: the six history files and the save text of
// every person, in id order. Two runs of one seed agree on it only when they agree byte for byte.
// Call it while no history task is pending; it takes the registries' and the manager's locks itself.

#include <cstdint>

std::uint64_t historyHash();
