/*
 * Folds a generated world into one running 64-bit value, so that two worlds can be compared by a
 * single number. The overloads of `add` break grids, plates and regions down to 64-bit words, and
 * one of them mixes those words in byte by byte. Each step builds on the value so far, so order
 * counts: swapping, adding or dropping a call gives an unchanged world another fingerprint. The
 * stage times are left out, since they differ between otherwise equal runs.
 */
#include "worldgen/WorldHash.h"

#include <bit>
#include <string>
#include <vector>

#include "worldgen/WorldGenerator.h"

namespace {

// FNV-1a over the bytes of each value, doubles by their bit pattern.
class WorldFingerprint
{
  public:
    // Bytes are taken by shifts from the lowest up, so the machine's byte order does not matter.
    // The product wraps at 64 bits, as the hash requires.
    void add(std::uint64_t value)
    {
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= (value >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    // By way of the unsigned type, -1 enters as 0x00000000ffffffff instead of being sign-extended
    // to eight 0xff bytes.
    void add(std::int32_t value) { add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(value))); }
    void add(bool value) { add(static_cast<std::uint64_t>(value)); }
    // Bit patterns are stricter than ==: 0.0 and -0.0 compare equal but hash differently.
    void add(double value) { add(std::bit_cast<std::uint64_t>(value)); }
    void add(const std::string& text)
    {
        // The length goes first, or "ab" then "c" would hash like "a" then "bc".
        add(static_cast<std::uint64_t>(text.size()));
        for (unsigned char c : text)
            add(static_cast<std::uint64_t>(c));
    }
    void add(glm::ivec2 pair)
    {
        add(pair.x);
        add(pair.y);
    }
    template <class T> void add(const std::vector<T>& values)
    {
        // The cast is needed because the size type need not be std::uint64_t, and another unsigned
        // type would fit several overloads equally well.
        add(static_cast<std::uint64_t>(values.size()));
        for (const T& value : values)
            add(static_cast<T>(value));
    }

    void add(const WorldRegion& region)
    {
        add(region.biome);
        add(region.name);
        add(region.moisture);
        add(region.temperature);
        add(region.height);
        add(region.riverDirection);
        add(region.riverEdges);
        add(region.latitude);
        // The entry count keeps the features apart from the fields that follow, as the length does
        // for texts.
        add(static_cast<std::uint64_t>(region.features.entries.size()));
        for (const NamedCount& feature : region.features.entries) {
            add(feature.name);
            add(feature.limit);
            add(feature.count);
            add(feature.flag);
            add(feature.extra);
        }
        for (std::int32_t value : {region.settlementId, region.value1, region.value2, region.tileVariant,
                                   region.riverTileVariant, region.thirdTileVariant, region.roadImage})
            add(value);
        add(region.roadEdges);
        add(region.siteTile);
        add(static_cast<std::uint64_t>(region.transitions.size()));
        for (const RegionTransition& transition : region.transitions) {
            add(transition.tile);
            add(static_cast<std::uint64_t>(transition.color.packed()));
        }
        add(region.specialLocation);
        add(region.specialLocationState);
        const LocationRect& rect = region.specialLocationRect;
        for (std::int32_t value : {rect.x0, rect.y0, rect.x1, rect.y1, rect.width, rect.height,
                                   region.proceduralSettingsId, region.lastVisitYear, region.lastVisitDay})
            add(value);
    }

    std::uint64_t hash = 0xcbf29ce484222325ull;
};

} // namespace

std::uint64_t worldHash(const WorldGenerator& generator)
{
    WorldFingerprint print;
    print.add(generator.size);
    print.add(generator.heightMap.heights);
    const TectonicPlates& plates = generator.tectonicPlates;
    print.add(plates.plateCells);
    print.add(plates.boundary);
    print.add(plates.baseHeights);
    print.add(plates.uplift);
    for (const Plate& plate : plates.plates) {
        print.add(plate.id);
        print.add(plate.seedX);
        print.add(plate.seedY);
        print.add(plate.edge);
        print.add(plate.driftAngle);
        print.add(plate.raised);
    }
    print.add(generator.waterBodies.seaLevel);
    print.add(generator.waterBodies.labels);
    print.add(generator.coast.finalHeights);
    const ClimateMap& climate = generator.climate;
    // The list fixes the order in which the climate grids enter the hash, so it must not be sorted
    // or regrouped.
    for (const DoubleGrid* grid : {&climate.summerHeat, &climate.winterHeat, &climate.temperature,
                                   &climate.rain, &climate.moisture, &climate.airMoisture})
        print.add(*grid);
    print.add(generator.rivers.neighbourHeights);
    print.add(generator.rivers.flowDirections);
    print.add(generator.rivers.flowAccumulation);
    print.add(generator.rivers.riverDirections);
    print.add(generator.biomeMap.elevationClasses);
    print.add(generator.biomeMap.biomes);
    print.add(static_cast<std::uint64_t>(generator.regions.size()));
    for (const WorldRegion& region : generator.regions)
        print.add(region);
    return print.hash;
}
