#include "components/KnownByPlayer.h"

#include "components/SaveText.h"

std::string KnownByPlayer::serialize() const
{
    return FieldWriter().addFlag(known).str();
}

// Only the exact text "1" is true: "1|0" or " 1" are not.
void KnownByPlayer::deserialize(std::string_view text)
{
    known = text == "1";
}
