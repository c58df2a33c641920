#include "core/maps/WorldRegions.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "components/SaveText.h"

namespace {

constexpr char worldSeparator = '|';
constexpr char regionSeparator = '*';
constexpr char entrySeparator = '&';
constexpr char rectSeparator = ',';

FieldWriter featureText(const NamedCount& feature)
{
    FieldWriter out(entrySeparator);
    out.addText(feature.name).addInt(feature.limit).addInt(feature.count).addFlag(feature.flag);
    return out;
}

FieldWriter transitionText(const RegionTransition& transition)
{
    FieldWriter out(entrySeparator);
    out.addInt(transition.tile)
        .addInt(transition.color.r)
        .addInt(transition.color.g)
        .addInt(transition.color.b);
    return out;
}

FieldWriter regionText(const WorldRegion& region)
{
    FieldWriter out(regionSeparator);
    out.addInt(region.biome)
        .addFixed(region.moisture)
        .addFixed(region.temperature)
        .addFixed(region.height)
        .addInt(region.riverDirection.x)
        .addInt(region.riverDirection.y)
        .addText(region.riverEdges)
        .addInt(region.latitude)
        .addCount(region.features.entries.size());
    for (const NamedCount& feature : region.features.entries)
        out.addRecord(featureText(feature));
    out.addInt(region.settlementId)
        .addInt(region.value1)
        .addInt(region.value2)
        .addInt(region.tileVariant)
        .addInt(region.riverTileVariant)
        .addInt(region.thirdTileVariant)
        .addInt(region.roadImage)
        .addText(region.roadEdges)
        .addInt(region.siteTile)
        .addCount(region.transitions.size());
    for (const RegionTransition& transition : region.transitions)
        out.addRecord(transitionText(transition));
    const LocationRect& rect = region.specialLocationRect;
    out.addText(region.specialLocation)
        .addInt(region.specialLocationState)
        .addRecord(
            FieldWriter(rectSeparator).addInt(rect.x0).addInt(rect.y0).addInt(rect.width).addInt(rect.height))
        .addText(region.name)
        .addInt(region.proceduralSettingsId)
        // The two after the settings id go in the other order.
        .addInt(region.lastVisitDay)
        .addInt(region.lastVisitYear);
    return out;
}

NamedCount readFeature(FieldReader& in, std::size_t index)
{
    const std::string field = fmt::format("feature {}", index);
    FieldReader entry = in.readRecord(field, entrySeparator, NumberRule::Whole);
    NamedCount feature;
    feature.name = entry.readText("name");
    feature.limit = entry.readInt("limit");
    feature.count = entry.readInt("count");
    // Written by older saves without it; anything but "1" is clear.
    if (entry.hasMore())
        feature.flag = entry.readRaw("flag") == "1";
    entry.requireEnd("end");
    return feature;
}

RegionTransition readTransition(FieldReader& in, std::size_t index)
{
    FieldReader entry = in.readRecord(fmt::format("transition {}", index), entrySeparator, NumberRule::Whole);
    RegionTransition transition;
    transition.tile = entry.readInt("tile");
    const std::int32_t red = entry.readIntBetween("red", 0, 255);
    const std::int32_t green = entry.readIntBetween("green", 0, 255);
    const std::int32_t blue = entry.readIntBetween("blue", 0, 255);
    transition.color = Kelvane::Color(red, green, blue, 255);
    entry.requireEnd("end");
    return transition;
}

// Corners from the stored corner, width and height; a far corner beyond the integer range is corrupt.
LocationRect readRect(FieldReader& in, std::size_t regionIndex)
{
    FieldReader entry = in.readRecord("special location rectangle", rectSeparator, NumberRule::Whole);
    LocationRect rect;
    rect.x0 = entry.readInt("x");
    rect.y0 = entry.readInt("y");
    rect.width = entry.readInt("width");
    rect.height = entry.readInt("height");
    entry.requireEnd("end");
    const std::int64_t x1 = std::int64_t{rect.x0} + rect.width;
    const std::int64_t y1 = std::int64_t{rect.y0} + rect.height;
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    if (x1 < lowest || x1 > highest || y1 < lowest || y1 > highest)
        throw SaveTextError("World", fmt::format("region {}.special location rectangle", regionIndex),
                            "its far corner lies outside the integer range");
    rect.x1 = static_cast<std::int32_t>(x1);
    rect.y1 = static_cast<std::int32_t>(y1);
    return rect;
}

WorldRegion readRegion(FieldReader& in, std::size_t regionIndex)
{
    WorldRegion region;
    region.biome = in.readInt("biome");
    region.moisture = in.readDouble("moisture");
    region.temperature = in.readDouble("temperature");
    region.height = in.readDouble("height");
    region.riverDirection.x = in.readInt("river direction x");
    region.riverDirection.y = in.readInt("river direction y");
    region.riverEdges = in.readText("river edges");
    region.latitude = in.readInt("latitude");
    const std::size_t featureCount = in.readCount("features", CountRule::Standard);
    region.features.entries.reserve(featureCount);
    for (std::size_t i = 0; i < featureCount; ++i)
        region.features.entries.push_back(readFeature(in, i));
    region.settlementId = in.readInt("settlement");
    region.value1 = in.readInt("value 1");
    region.value2 = in.readInt("value 2");
    region.tileVariant = in.readInt("tile variant");
    region.riverTileVariant = in.readInt("river tile variant");
    region.thirdTileVariant = in.readInt("third tile variant");
    region.roadImage = in.readInt("road image");
    region.roadEdges = in.readText("road edges");
    region.siteTile = in.readInt("site tile");
    const std::size_t transitionCount = in.readCount("transitions", CountRule::Standard);
    region.transitions.reserve(transitionCount);
    for (std::size_t i = 0; i < transitionCount; ++i)
        region.transitions.push_back(readTransition(in, i));

    // Older saves end the field early; what they lack keeps its default.
    if (!in.hasMore())
        return region;
    region.specialLocation = in.readText("special location");
    if (!in.hasMore())
        return region;
    region.specialLocationState = in.readInt("special location state");
    if (!in.hasMore())
        return region;
    region.specialLocationRect = readRect(in, regionIndex);
    if (!in.hasMore())
        return region;
    region.name = in.readText("name");
    if (!in.hasMore())
        return region;
    // The settings id never stands without the two after it.
    region.proceduralSettingsId = in.readInt("procedural settings");
    region.lastVisitDay = in.readInt("last visit day");
    region.lastVisitYear = in.readInt("last visit year");
    in.requireEnd("end");
    return region;
}

// A file may end with a line break.
std::string_view withoutLineEnd(std::string_view text)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    return text;
}

} // namespace

WorldRegion& WorldRegions::getRegion(int index)
{
    return const_cast<WorldRegion&>(std::as_const(*this).getRegion(index));
}

const WorldRegion& WorldRegions::getRegion(int index) const
{
    if (!containsRegion(index))
        throw std::out_of_range(
            fmt::format("Region {} is outside a world of {} regions", index, regions.size()));
    return regions[static_cast<std::size_t>(index)];
}

std::string WorldRegions::serialize() const
{
    FieldWriter out(worldSeparator);
    out.addText(name)
        .addInt(size)
        .addInt(size)
        .addFlag(settings.horizontalWrap)
        .addFlag(settings.verticalWrap);
    for (const WorldRegion& region : regions)
        out.addRecord(regionText(region));
    return out.str();
}

void WorldRegions::deserialize(std::string_view text)
{
    FieldReader in("World", withoutLineEnd(text), worldSeparator, NumberRule::Whole);
    constexpr std::size_t headerFields = 5;
    if (in.remaining() < headerFields)
        throw SaveTextError("World", "header", fmt::format("{} of its 5 fields", in.remaining()));
    std::string readName = in.readText("name");
    const std::int32_t readSize = in.readIntBetween("size", 1, maxSize);
    // The size once more; only the first counts.
    in.skip("size again");
    const bool horizontalWrap = in.readRaw("horizontal wrap") == "1";
    const bool verticalWrap = in.readRaw("vertical wrap") == "1";
    const auto cells = static_cast<std::size_t>(readSize) * static_cast<std::size_t>(readSize);
    if (in.remaining() != cells)
        throw SaveTextError(
            "World", "regions",
            fmt::format("{} region fields where a side of {} needs {}", in.remaining(), readSize, cells));

    std::vector<WorldRegion> readRegions;
    readRegions.reserve(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        FieldReader part = in.readRecord(fmt::format("region {}", i), regionSeparator, NumberRule::Whole);
        readRegions.push_back(readRegion(part, i));
    }

    name = std::move(readName);
    size = readSize;
    settings.horizontalWrap = horizontalWrap;
    settings.verticalWrap = verticalWrap;
    regions.swap(readRegions);
}

void WorldRegions::clear()
{
    name.clear();
    regions = std::vector<WorldRegion>();
    size = 0;
    settings = WorldSettings();
}
