#pragma once
// A count of the changes to the entity definitions and their templates. An index made from them at one
// count is still right while the count stays: the history's daily work keeps such indexes from one day
// to the next rather than walking every definition again.

#include <cstdint>

std::uint64_t entityContentVersion();
// Called wherever a definition is stored or a template set.
void countEntityContentChange();
