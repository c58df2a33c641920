// "roads.sav": every road under both keys of its pair, then the empty route, one line.

#include <charconv>
#include <optional>

#include <fmt/format.h>

#include "components/SaveText.h"
#include "data/history/RoadRegistry.h"

namespace {

constexpr const char* roadsFile = "roads.sav";

// The whole text must be one number from 0 up that fits an int: "12x", "-4", an empty part and an
// overflowing number are refused.
std::optional<int> roadKeyPart(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Splits at the first "_", so "12_7" passes while "1_2_3" fails, its second part being "2_3".
bool isRoadKey(std::string_view key)
{
    const std::size_t joint = key.find('_');
    return joint != std::string_view::npos && roadKeyPart(key.substr(0, joint)) &&
           roadKeyPart(key.substr(joint + 1));
}

} // namespace

// The order of the fields is the format, and deserialize reads them back in the same one: the road
// count, a record per road with key, length and regions, then the empty route. Keys come sorted as
// text, "10_2" before "2_10", so equal roads give equal text.
std::string RoadRegistry::serialize() const
{
    lock.assertHeld();
    FieldWriter out('|');
    out.addCount(roads.size());
    for (const auto& [key, road] : roads) {
        FieldWriter piece('*');
        piece.addText(key).addCount(road.size());
        for (int region : road)
            piece.addInt(region);
        out.addRecord(piece);
    }
    out.addCount(noRoute.size());
    for (int region : noRoute)
        out.addInt(region);
    return out.str();
}

// Everything is read into local containers first. An exception on the way leaves the registry as
// it was, because the members change only in the swaps at the end.
void RoadRegistry::deserialize(std::string_view text)
{
    lock.assertExclusive();
    FieldReader in(roadsFile, text, '|');
    std::map<std::string, std::vector<int>> readRoads;
    const std::size_t count = in.readCount("road count", CountRule::Lenient);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string field = fmt::format("road {}", i + 1);
        FieldReader piece = in.readRecord(field, '*');
        std::string key = piece.readText("key");
        if (!isRoadKey(key))
            throw SaveTextError(roadsFile, field + ".key", "not two regions joined by \"_\"");
        const std::size_t length = piece.readCount("regions", CountRule::Lenient);
        std::vector<int> road;
        road.reserve(length);
        for (std::size_t k = 0; k < length; ++k)
            road.push_back(piece.readInt("region"));
        // Of two records with the same key the first is kept.
        readRoads.try_emplace(std::move(key), std::move(road));
    }
    const std::size_t noRouteCount = in.readCount("no route", CountRule::Lenient);
    std::vector<int> readNoRoute;
    for (std::size_t i = 0; i < noRouteCount; ++i)
        readNoRoute.push_back(in.readInt("no route region"));
    roads.swap(readRoads);
    noRoute.swap(readNoRoute);
}
