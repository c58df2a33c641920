// Fuzzes the reader of "world.sav". Any input is either read or refused with SaveTextError, which
// leaves the record as it was; a text it reads must write a text that reads again to the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "components/SaveText.h"
#include "core/maps/WorldRegions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    WorldRegions world;
    world.name = "kept";
    try {
        world.deserialize(text);
    } catch (const SaveTextError&) {
        if (world.name != "kept" || world.hasRegions() || world.size != 0)
            __builtin_trap();
        return 0;
    }
    if (world.size < 1 || world.size > WorldRegions::maxSize ||
        world.regions.size() != static_cast<std::size_t>(world.size) * static_cast<std::size_t>(world.size))
        __builtin_trap();
    const std::string written = world.serialize();
    WorldRegions again;
    again.deserialize(written);
    if (again.serialize() != written || again.name != world.name || again.size != world.size)
        __builtin_trap();
    return 0;
}
