#include "core/save/ComponentRooms.h"

#include <cstddef>
#include <exception>
#include <span>
#include <utility>
#include <vector>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/util/MemoryPages.h"

namespace {

// Small rooms fault in a moment; a task is worth it from a few dozen pages on.
constexpr std::size_t componentRoomWorthMapping = std::size_t{256} << 10;

} // namespace

void makeComponentRooms(EntityBlockReader& reader, Kelvane::Manager& manager,
                        const EntityBlockReader::ComponentCounts& counts)
{
    reader.reserveFor(counts);
    for (int type = 1; type <= kComponentTypeCount; ++type) {
        if (counts[static_cast<std::size_t>(type)] == 0)
            continue;
        std::vector<std::span<std::byte>> rooms = manager.unusedComponentRoom(type);
        std::size_t bytes = 0;
        for (const std::span<std::byte>& room : rooms)
            bytes += room.size();
        if (bytes < componentRoomWorthMapping)
            continue;
        try {
            // Only the addresses go along: should a room go, the request changes no content.
            Kelvane::globalThreadPool().push([rooms = std::move(rooms)] {
                for (const std::span<std::byte>& room : rooms)
                    Kelvane::prefaultForWriting(room.data(), room.size());
            });
        } catch (const std::exception&) {
            // A pool that stopped: the reader takes the faults itself.
            return;
        }
    }
}
