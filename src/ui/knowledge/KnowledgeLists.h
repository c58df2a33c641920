#pragma once
// The searchable lists of the knowledge book: the beings the player knows, marked ones apart, and the
// world's settlements. Keys are lower-case names, so the lists read alphabetically whatever the case;
// the first entry of a key stays. Rebuilt on demand (a search, a page switch, a flipped mark), never
// per frame.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvane {
class Manager;
}

struct BeingListEntry
{
    unsigned entity = 0;
    // The full name as written.
    std::string name;
    bool died = false;

    bool operator==(const BeingListEntry&) const = default;
};

struct BeingLists
{
    std::map<std::string, BeingListEntry> marked;
    std::map<std::string, BeingListEntry> unmarked;

    std::size_t size() const { return marked.size() + unmarked.size(); }
};

// A to Z become a to z; every other byte stays, so names in any script keep their bytes.
std::string lowerAscii(std::string_view text);

// Ids of the skills whose lower-case name holds `lowerText`, in id order; none for an empty text.
std::vector<std::string> skillIdsMatching(std::string_view lowerText);

// The beings with KnownByPlayer, Name and Persona whose name holds the filter, or who have above
// level 10 in a skill whose name holds it. The caller holds the manager's lock where tasks may write.
BeingLists buildBeingLists(const Kelvane::Manager& manager, std::string_view filter);

// Lower-case stored name -> settlement id: those whose name, or whose kind's name, holds the filter.
// Takes the faction registry's shared lock.
std::map<std::string, int> buildSettlementList(std::string_view filter);
