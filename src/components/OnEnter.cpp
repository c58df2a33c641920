/*
 * Saves and loads what happens to whoever enters a tile: abilities, a teleport with its warning, a
 * change of race and the trigger chance. The abilities come first behind their count, and the
 * later groups may be missing. deserialize() fills a copy and moves it back at the end, so a throw
 * changes nothing.
 */
#include "components/OnEnter.h"

#include <charconv>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "components/SaveText.h"

namespace {

// Like the standard text-to-double conversion: leading blanks, then a number, the rest ignored.
double readDouble(FieldReader& in, std::string_view field)
{
    std::string_view piece = in.readRaw(field);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
        piece.remove_prefix(1);
    // std::from_chars accepts no leading plus sign, so it is taken off here.
    if (!piece.empty() && piece.front() == '+')
        piece.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // std::from_chars also reads "inf" as a valid number, so an infinite value is refused along
    // with one too large for a double.
    if (error == std::errc::result_out_of_range || (error == std::errc() && std::isinf(value)))
        throw SaveTextError("OnEnter", field, "number out of range");
    if (error != std::errc())
        throw SaveTextError("OnEnter", field, "not a number");
    return value;
}

} // namespace

std::string OnEnter::serialize() const
{
    FieldWriter out;
    out.addCount(abilities.size());
    for (const std::string& ability : abilities)
        out.addText(ability);
    // "{:f}" writes the chance with six decimals, so 0.1234567 is saved as 0.123457.
    out.addRaw(Kelvane::positionToString(teleportTarget))
        .addFlag(teleportWarning)
        .addText(warningHeader)
        .addText(warningDescription)
        .addInt(changeToRace)
        .addRaw(fmt::format("{:f}", triggerChance))
        .addFlag(onlyPlayerTriggers);
    return out.str();
}

void OnEnter::deserialize(std::string_view text)
{
    FieldReader in("OnEnter", text);
    OnEnter read = *this;
    // A count of zero or less skips the loop and adds nothing.
    const int count = in.readInt("abilityCount");
    // Read one by one, so a count far beyond the text fails at its end without allocating for it.
    for (int i = 0; i < count; ++i)
        read.abilities.insert(in.readText("ability"));
    if (in.hasMore())
        read.teleportTarget = Kelvane::stringToPosition(in.readRaw("teleportTarget"));
    // The three warning fields are read only as a group. With two fields left they are passed
    // over, and those two are read as changeToRace and triggerChance.
    if (in.remaining() >= 3) {
        read.teleportWarning = in.readRaw("teleportWarning") == "1";
        read.warningHeader = in.readText("warningHeader");
        read.warningDescription = in.readText("warningDescription");
    }
    if (in.hasMore())
        read.changeToRace = in.readInt("changeToRace");
    if (in.hasMore())
        read.triggerChance = readDouble(in, "triggerChance");
    if (in.hasMore())
        read.onlyPlayerTriggers = in.readRaw("onlyPlayerTriggers") == "1";
    *this = std::move(read);
}
