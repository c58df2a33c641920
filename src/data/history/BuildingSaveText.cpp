// "buildings.sav": the world's building records, their placements and the crafting orders, one line.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "components/SaveText.h"
#include "data/history/BuildingRegistry.h"

namespace {

constexpr const char* buildingsFile = "buildings.sav";
// The not-placed position is the farthest a building stands.
constexpr int placeLimit = 10000000;

// Only what sets a building apart from its type is written: id, definition id, given name and
// workers. deserialize takes the rest from the loaded definition, so a changed type also changes
// the buildings of an old save. The field order must match the reading loop there.
FieldWriter writeBuildingRecord(unsigned id, const BuildingDefinition& record)
{
    FieldWriter out('*');
    out.addUInt(id).addText(record.id).addText(record.givenName).addCount(record.workerIds.size());
    for (unsigned worker : record.workerIds)
        out.addUInt(worker);
    return out;
}

// Of the footprint only width and height are saved; readBuildingInstance sets its corner from the
// position again. Fields must stay in the order in which that function reads them.
FieldWriter writeBuildingInstance(const BuildingInstance& placed)
{
    FieldWriter out('*');
    out.addUInt(placed.id).addText(placed.definitionId).addText(placed.mapName).addInt(placed.region);
    out.addInt(placed.rotation).addFlag(placed.mirrored);
    out.addInt(placed.position.x).addInt(placed.position.y).addInt(placed.position.z);
    out.addInt(placed.footprint.width).addInt(placed.footprint.height).addCount(placed.materials.size());
    for (const auto& [type, entity] : placed.materials)
        out.addRecord(FieldWriter('&').addInt(type).addText(entity));
    return out;
}

// The done flag comes after the ingredients, at the very end, which lets readCraftingOrder accept
// an order that stops before it. listIndex is not written, as it has meaning only in the copies
// getPlayerOrders makes.
FieldWriter writeCraftingOrder(const CraftingOrder& order)
{
    FieldWriter out('*');
    out.addInt(order.id).addText(order.item).addInt(order.quantity).addUInt(order.customer);
    out.addUInt(order.crafter).addUInt(order.result).addFlag(order.started).addInt(order.kind);
    out.addCount(order.ingredients.size());
    for (const auto& [entity, amount] : order.ingredients)
        out.addRecord(FieldWriter('&').addText(entity).addInt(amount));
    out.addFlag(order.done);
    return out;
}

BuildingInstance readBuildingInstance(FieldReader& in)
{
    BuildingInstance placed;
    placed.id = in.readUInt("id");
    placed.definitionId = in.readText("definitionId");
    placed.mapName = in.readText("mapName");
    placed.region = in.readInt("region");
    placed.rotation = in.readInt("rotation");
    // Any text other than "1" reads as false; the other flags are read the same way.
    placed.mirrored = in.readRaw("mirrored") == "1";
    // Bounded so that the footprint's far corners stay within range.
    placed.position.x = in.readIntBetween("x", -placeLimit, placeLimit);
    placed.position.y = in.readIntBetween("y", -placeLimit, placeLimit);
    // The height needs no such bound, because the footprint is built from x and y alone.
    placed.position.z = in.readInt("z");
    const int width = in.readIntBetween("width", 0, BuildingMap::maxSide);
    const int height = in.readIntBetween("height", 0, BuildingMap::maxSide);
    placed.footprint = BuildingMapRect(placed.position.x, placed.position.y, width, height);
    // Older placements end before their materials.
    if (!in.hasMore())
        return placed;
    const std::size_t count = in.readCount("materials", CountRule::Lenient);
    for (std::size_t i = 0; i < count; ++i) {
        FieldReader material = in.readRecord("material", '&');
        // Read into a variable before the call below: C++ does not fix the order in which
        // arguments are evaluated, so two reads within one call could swap the fields.
        const int type = material.readInt("type");
        // When a type is listed twice, the first entity stays.
        placed.materials.try_emplace(type, material.readText("entity"));
    }
    return placed;
}

CraftingOrder readCraftingOrder(FieldReader& in)
{
    CraftingOrder order;
    order.id = in.readInt("id");
    order.item = in.readText("item");
    order.quantity = in.readInt("quantity");
    order.customer = in.readUInt("customer");
    order.crafter = in.readUInt("crafter");
    order.result = in.readUInt("result");
    order.started = in.readRaw("started") == "1";
    order.kind = in.readInt("kind");
    const std::size_t count = in.readCount("ingredients", CountRule::Lenient);
    for (std::size_t i = 0; i < count; ++i) {
        FieldReader ingredient = in.readRecord("ingredient", '&');
        // Taken out first for the same reason as a material's type: the name has to be read before
        // the amount. A repeated ingredient keeps its first amount.
        std::string entity = ingredient.readText("entity");
        order.ingredients.try_emplace(std::move(entity), ingredient.readInt("amount"));
    }
    // An order that ends here keeps done at false, unless the rule below sets it.
    if (in.hasMore())
        order.done = in.readRaw("done") == "1";
    // A made item finishes its order, whatever the flag says.
    if (order.kind == 1 && order.result != 0)
        order.done = true;
    return order;
}

// Counters never fall below an id that is in use, or the next one made would land on it.
int risenCounter(int counter, std::int64_t id)
{
    // Compared in 64 bits, because ids are unsigned and can exceed an int. Counter 5 with id 9
    // gives 9, counter 12 with id 9 stays 12, and id 3000000000 gives 2147483647 rather than a
    // negative number.
    return static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(counter, id),
                                                   std::numeric_limits<int>::max()));
}

} // namespace

// The caller holds the lock, at least shared, for the whole walk, so the three parts and their
// counters fit together. The maps are walked in key order, so the same state gives the same text.
std::string BuildingRegistry::serialize() const
{
    lock.assertHeld();
    // Each nesting level has its own separator: | for the whole text, ^ for one workplace's list,
    // * for a record, placement or order, and & for the pairs inside it. deserialize must open
    // each piece with the same one.
    FieldWriter out('|');
    out.addInt(lastBuildingId).addCount(buildings.size());
    for (const auto& [id, record] : buildings)
        out.addRecord(writeBuildingRecord(id, record));
    out.addCount(instances.size());
    for (const auto& [id, placed] : instances)
        out.addRecord(writeBuildingInstance(placed));
    out.addInt(lastOrderId).addCount(orders.size());
    // Orders are written in list order, which matters after loading: findOrderId answers with the
    // first match.
    for (const auto& [workplace, list] : orders) {
        FieldWriter piece('^');
        piece.addUInt(workplace).addCount(list.size());
        for (const CraftingOrder& order : list)
            piece.addRecord(writeCraftingOrder(order));
        out.addRecord(piece);
    }
    return out.str();
}

// Everything is read into local containers and swapped in at the end, so an exception on the way
// leaves the registry as it was. The definitions must already be loaded, as each record is rebuilt
// from its type.
void BuildingRegistry::deserialize(std::string_view text)
{
    lock.assertExclusive();
    FieldReader in(buildingsFile, text, '|');
    int buildingCounter = in.readInt("lastBuildingId");

    std::map<unsigned, BuildingDefinition> readRecords;
    // Holds the definition ids already reported: insert gives true only the first time.
    // getBuildingDefinition is then called just for its log line, and its result is dropped.
    std::set<std::string> missing;
    const std::size_t recordCount = in.readCount("building count", CountRule::Lenient);
    for (std::size_t i = 0; i < recordCount; ++i) {
        FieldReader piece = in.readRecord(fmt::format("building {}", i + 1), '*');
        const unsigned id = piece.readUInt("id");
        const std::string definitionId = piece.readText("definition");
        const auto known = definitions.find(definitionId);
        // One line per missing type, not one per building of it.
        if (known == definitions.end() && missing.insert(definitionId).second)
            getBuildingDefinition(definitionId);
        // With the type missing, the record starts from the empty definition, without name, kinds
        // or productions.
        BuildingDefinition record = known != definitions.end() ? known->second : defaultDefinition;
        // A type whose mod is missing keeps its id, so the next save still names it.
        record.id = definitionId;
        record.givenName = piece.readText("givenName");
        const std::size_t workers = piece.readCount("workers", CountRule::Lenient);
        for (std::size_t w = 0; w < workers; ++w)
            record.workerIds.insert(piece.readUInt("worker"));
        buildingCounter = risenCounter(buildingCounter, id);
        // Of two records with one id the first stays, while for placements below the last one
        // wins.
        readRecords.try_emplace(id, std::move(record));
    }

    std::map<unsigned, BuildingInstance> readInstances;
    const std::size_t instanceCount = in.readCount("instance count", CountRule::Lenient);
    for (std::size_t i = 0; i < instanceCount; ++i) {
        FieldReader piece = in.readRecord(fmt::format("instance {}", i + 1), '*');
        BuildingInstance placed = readBuildingInstance(piece);
        // Placements raise the building counter too, since one can exist without a record. With a
        // counter of 7 and a placement numbered 9, the next building gets 10.
        buildingCounter = risenCounter(buildingCounter, placed.id);
        readInstances.insert_or_assign(placed.id, std::move(placed));
    }

    int orderCounter = in.readInt("lastOrderId");
    std::map<unsigned, std::vector<CraftingOrder>> readOrders;
    const std::size_t listCount = in.readCount("order list count", CountRule::Lenient);
    for (std::size_t i = 0; i < listCount; ++i) {
        FieldReader piece = in.readRecord(fmt::format("order list {}", i + 1), '^');
        const unsigned workplace = piece.readUInt("workplace");
        const std::size_t count = piece.readCount("orders", CountRule::Lenient);
        // Makes the entry even when the count is 0, so a workplace with an empty list is kept.
        std::vector<CraftingOrder>& list = readOrders[workplace];
        // If a workplace comes twice, a later list with orders replaces the earlier one, and an
        // empty one leaves it standing.
        if (count != 0)
            list.clear();
        for (std::size_t k = 0; k < count; ++k) {
            FieldReader order = piece.readRecord(fmt::format("order {}", k + 1), '*');
            list.push_back(readCraftingOrder(order));
            // An order id above the saved counter lifts it, so addOrder cannot give that number
            // out again.
            orderCounter = risenCounter(orderCounter, list.back().id);
        }
    }

    // The first change to the registry; all reading is done by now. The old contents go into the
    // local maps and are freed on return.
    lastBuildingId = buildingCounter;
    buildings.swap(readRecords);
    instances.swap(readInstances);
    lastOrderId = orderCounter;
    orders.swap(readOrders);
}
