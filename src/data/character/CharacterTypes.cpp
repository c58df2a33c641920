/*
 * Turns the number of a member type into its text by using it as an index into a fixed table.
 */
#include "data/character/CharacterTypes.h"

#include <array>

std::string_view memberTypeName(int memberType)
{
    static constexpr std::array<std::string_view, 5> names{"None", "Recruit", "Leader", "Child", "Adult"};
    // Both ends are checked before the cast, so -1 or 5 gives the empty text.
    if (memberType < 0 || memberType >= static_cast<int>(names.size()))
        return {};
    return names[static_cast<std::size_t>(memberType)];
}
