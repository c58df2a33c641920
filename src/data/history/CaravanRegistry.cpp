/*
 * Keeps the caravans in a map ordered by id and, beside them, markers that walk a copy of a
 * caravan's path. startTravel makes the marker, advance moves it and drops it on arrival, and
 * neither step writes the progress back to the caravan. For saving, serialize nests each caravan
 * as a record inside one text, and deserialize rebuilds the map from it in the same field order.
 * The id counter travels with the caravans, so new ids continue after the loaded ones.
 */
#include "data/history/CaravanRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "components/SaveText.h"

CaravanRegistry& CaravanRegistry::instance()
{
    static CaravanRegistry registry;
    return registry;
}

Caravan& CaravanRegistry::createCaravan()
{
    lock.assertExclusive();
    // The counter rises before it is used, so the first id after a reset is 1.
    const auto id = static_cast<unsigned>(++caravanCounter);
    Caravan& created = caravans[id];
    // caravan() can insert a record without raising the counter, so this id may be taken already;
    // the assignment clears whatever was there.
    created = Caravan{};
    created.id = id;
    return created;
}

Caravan& CaravanRegistry::caravan(unsigned id)
{
    lock.assertExclusive();
    // An existing caravan is left as it is. A new one gets its id set below, so that key and field
    // agree.
    const auto [it, inserted] = caravans.try_emplace(id);
    if (inserted)
        it->second.id = id;
    return it->second;
}

std::size_t CaravanRegistry::removeCaravan(unsigned id)
{
    lock.assertExclusive();
    return caravans.erase(id);
}

void CaravanRegistry::startTravel(unsigned caravanId, int tile)
{
    const Caravan& shown = caravan(caravanId);
    const int markerId = static_cast<int>(caravanId);
    if (caravanMarkers.count(markerId))
        return;
    // The path is copied, so later changes to the caravan do not reach a marker already on its
    // way.
    caravanMarkers.emplace(markerId, CaravanMarker{markerId, shown.pathIndex, shown.path, tile, 0.0f});
}

void CaravanRegistry::advance(float elapsedMilliseconds)
{
    lock.assertExclusive();
    // Ten regions a second of screen time, walking from the start (the last element) to element 0.
    for (auto it = caravanMarkers.begin(); it != caravanMarkers.end();) {
        CaravanMarker& marker = it->second;
        // One region takes 100 ms. With a path of 5 regions, 250 ms gives progress 2.5, two whole
        // regions travelled and index 5 - 1 - 2 = 2.
        marker.progress += elapsedMilliseconds / 100.0f;
        const double travelled = std::floor(static_cast<double>(marker.progress));
        const auto length = static_cast<double>(marker.path.size());
        if (!marker.path.empty() && travelled <= length - 1)
            marker.pathIndex = marker.path.size() - 1 - static_cast<std::uint64_t>(travelled);
        // Element 0 is shown for one more region's time before the marker goes: 5 regions are
        // dropped at progress 5, not 4. An empty path has length 0 and goes at the first call.
        if (travelled >= length)
            it = caravanMarkers.erase(it);
        else
            ++it;
    }
}

void CaravanRegistry::reset()
{
    lock.assertExclusive();
    caravanCounter = 0;
    caravans.clear();
    caravanMarkers.clear();
}

namespace {

constexpr const char* caravansFile = "caravans.sav";

FieldWriter writeCaravan(const Caravan& caravan)
{
    // The fields carry no names, so their order here is the format and readCaravan must follow it.
    // Each list is preceded by its count.
    FieldWriter out('*');
    out.addUInt(caravan.id).addUInt(caravan.leader).addInt(caravan.targetRegion).addInt(caravan.originRegion);
    out.addInt(caravan.homeRegion).addCount(caravan.path.size());
    for (int region : caravan.path)
        out.addInt(region);
    out.addUInt(caravan.pathIndex).addCount(caravan.goods.size());
    for (const auto& [name, amount] : caravan.goods)
        out.addRecord(FieldWriter('&').addText(name).addInt(amount));
    out.addInt(caravan.coins).addFlag(caravan.repeat).addFlag(caravan.forSettlement);
    out.addCount(caravan.tradeGoods.size());
    for (const std::string& good : caravan.tradeGoods)
        out.addText(good);
    return out;
}

Caravan readCaravan(FieldReader& in)
{
    Caravan caravan;
    caravan.id = in.readUInt("id");
    caravan.leader = in.readUInt("leader");
    caravan.targetRegion = in.readInt("targetRegion");
    caravan.originRegion = in.readInt("originRegion");
    caravan.homeRegion = in.readInt("homeRegion");
    const std::size_t pathCount = in.readCount("path", CountRule::Lenient);
    caravan.path.reserve(pathCount);
    for (std::size_t i = 0; i < pathCount; ++i)
        caravan.path.push_back(in.readInt("path region"));
    // Never past the end of the path; with no path the stored value stays.
    caravan.pathIndex = std::min<std::uint64_t>(in.readUInt64("pathIndex"), caravan.path.size() - 1);
    const std::size_t goodsCount = in.readCount("goods", CountRule::Lenient);
    for (std::size_t i = 0; i < goodsCount; ++i) {
        FieldReader entry = in.readRecord("good", '&');
        std::string name = entry.readText("name");
        // The first entry of a repeated good stays; the amount of a later one is still read but
        // dropped.
        caravan.goods.try_emplace(std::move(name), entry.readInt("amount"));
    }
    caravan.coins = in.readInt("coins");
    // Older saves end after the coins.
    if (in.hasMore())
        caravan.repeat = in.readRaw("repeat") == "1";
    // Each late field has its own check, so a text may end after any of them. A further field
    // belongs behind the trade goods, with a check of its own.
    if (in.hasMore())
        caravan.forSettlement = in.readRaw("forSettlement") == "1";
    if (in.hasMore()) {
        const std::size_t count = in.readCount("tradeGoods", CountRule::Lenient);
        for (std::size_t i = 0; i < count; ++i)
            caravan.tradeGoods.push_back(in.readText("tradeGood"));
    }
    return caravan;
}

} // namespace

std::string CaravanRegistry::serialize() const
{
    lock.assertHeld();
    FieldWriter out('|');
    out.addInt(caravanCounter).addCount(caravans.size());
    for (const auto& [id, caravan] : caravans)
        out.addRecord(writeCaravan(caravan));
    return out.str();
}

void CaravanRegistry::deserialize(std::string_view text)
{
    lock.assertExclusive();
    FieldReader in(caravansFile, text, '|');
    int counter = in.readInt("caravanCounter");
    const std::size_t count = in.readCount("caravan count", CountRule::Lenient);
    // Everything is read into locals first, so an error on the way leaves the registry as it was.
    std::map<unsigned, Caravan> parsed;
    for (std::size_t i = 0; i < count; ++i) {
        FieldReader record = in.readRecord(fmt::format("caravan {}", i + 1), '*');
        Caravan read = readCaravan(record);
        // Counter 4 with a caravan of id 9 becomes 9, and the next new caravan gets 10. The
        // comparison is in 64 bits because an unsigned id can exceed the largest int.
        counter = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(counter, read.id),
                                                          std::numeric_limits<int>::max()));
        parsed.try_emplace(read.id, std::move(read));
    }
    caravanCounter = counter;
    caravans.swap(parsed);
}
