// Fuzzes the readers of the world-history save files. The first byte picks the file, the rest is
// its text. A reader may refuse a text with an exception, and then must keep what the registry held;
// it must never crash or read out of bounds. A text it accepts must write a text that reads back to
// the same text.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/RoadRegistry.h"

namespace {

template <class Registry> void fuzzHistoryReader(std::string_view text)
{
    Registry registry;
    WorldWriteLock guard(registry.lock);
    const std::string before = registry.serialize();
    try {
        registry.deserialize(text);
    } catch (const std::exception&) {
        if (registry.serialize() != before)
            __builtin_trap();
        return;
    }
    const std::string written = registry.serialize();
    Registry again;
    WorldWriteLock againGuard(again.lock, std::defer_lock);
    guard.unlock();
    againGuard.lock();
    again.deserialize(written);
    if (again.serialize() != written)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 6) {
    case 0:
        fuzzHistoryReader<FactionRegistry>(text);
        break;
    case 1:
        fuzzHistoryReader<CompanyRegistry>(text);
        break;
    case 2:
        fuzzHistoryReader<CaravanRegistry>(text);
        break;
    case 3:
        fuzzHistoryReader<HistoryEventLog>(text);
        break;
    case 4:
        fuzzHistoryReader<BuildingRegistry>(text);
        break;
    default:
        fuzzHistoryReader<RoadRegistry>(text);
        break;
    }
    return 0;
}
