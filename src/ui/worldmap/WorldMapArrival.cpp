// What a region reached on the world map gives the traveller: special locations nearby found, water
// from a river, food found on the way; and the short notices that rise over the map for them.

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/GridShapes.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/ModuleRandom.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Achievements.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Equipment.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Skills.h"
#include "components/Stackable.h"
#include "components/Weight.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/WorldLocks.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "systems/items/ItemHelper.h"
#include "systems/items/NeedsAndWear.h"
#include "ui/menu/MenuSound.h"
#include "ui/worldmap/WorldMapScreen.h"

namespace {

// Applies what reaching a region brings and shows it on the map. discoverNearbyLocations raises
// the state of special locations around the player, while refillWaterAtRegion and
// forageFoodAtRegion change the player's needs and belongings and put a notice into the manager's
// queue. updateNotices moves notices from that queue to the screen's own list, ages them and drops
// the old ones; drawNotices only draws that list. Changes to regions are made under the write lock
// of the region list.
constexpr int kLocationFoundSound = 57;
constexpr int kDrinkSound = 31;
constexpr int kWaterNoticeMessage = 45;
// A region's next notice waits until the one before it has reached this age in milliseconds, so
// that their texts don't cover each other.
constexpr float kNoticeGap = 1000.0f;
constexpr float kNoticeLife = 2000.0f;
// Milliseconds per pixel of movement: over its life of 2000 a notice travels 40 pixels.
constexpr float kNoticeSink = 50.0f;
constexpr float kNoticeDepth = 41.0f;
constexpr float kArrivalTileBase = 16.0f;
const Kelvane::Color kWaterNoticeColour(192, 237, 239, 255);
const Kelvane::Color kFoodNoticeColour(194, 237, 190, 255);

// Foraging draws from its own engine, so what the history tasks draw does not change what is found.
Kelvane::ModuleRandom forageEngine;

// The combat level a location's difficulty asks for; -1 when no level will do.
int combatLevelFor(const SpecialLocation& location)
{
    // The levels are lower limits: difficulty 3 opens at 24 and stays closed at 23. A location of
    // difficulty 0 is open to everyone if it has a name and closed otherwise.
    switch (location.difficulty) {
    case 0:
        return location.name.empty() ? -1 : 0;
    case 1:
        return 0;
    case 2:
        return 11;
    case 3:
        return 24;
    case 4:
        return 37;
    case 5:
        return 50;
    default:
        return -1;
    }
}

// Only combat skills count. A player without skills gets 0, which is still enough for difficulty
// 1.
int highestCombatLevel(Manager& manager, int player)
{
    if (!manager.has<Skills>(player))
        return 0;
    int best = 0;
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const auto& [id, level] : manager.getComponent<Skills>(player).levels)
        if (skills.getSkill(id).combatSkill)
            best = std::max(best, level);
    return best;
}

Passive travelPassive(Manager& manager, PassivePropertyKind kind)
{
    return SkillDatabase::instance().findPassiveWithEffect(manager, playerEntityId, kind, kAnyWeaponType);
}

} // namespace

// Looks at the cells around the player and raises special locations from state 0 to 1, or straight
// to 2 with the revealing passive. States 2 and 3 are left alone, so repeated calls give no second
// reward.
void WorldMapScreen::discoverNearbyLocations()
{
    if (playerEntityId == 0)
        return;
    RegionMap& map = RegionMap::instance();
    WorldRegions& world = map.worldRegions;
    const int side = world.size;
    const int at = playerRegion();
    if (side <= 0 || !world.containsRegion(at))
        return;
    int radius = 1;
    // The loop keeps the returned passive alive because it binds directly to its member; the same
    // loop through a function returning a reference would not. A matching property replaces the
    // radius of 1 instead of adding to it.
    for (const PassiveProperty& property : travelPassive(*manager, PassivePropertyKind::DiscoverPoiRange).properties)
        if (property.kind == PassivePropertyKind::DiscoverPoiRange)
            radius = property.value.asInt();
    const bool allTiers = !travelPassive(*manager, PassivePropertyKind::DiscoverAllTiers).id.empty();
    const bool reveal = !travelPassive(*manager, PassivePropertyKind::RevealPoi).id.empty();
    const int combatLevel = highestCombatLevel(*manager, playerEntityId);
    const LocationDatabase& locations = LocationDatabase::instance();
    SkillDatabase& skills = SkillDatabase::instance();
    for (glm::ivec2 cell : Kelvane::discPositionsFlat({at % side, at / side}, radius)) {
        if ((cell.x < 0 || cell.x >= side) && !world.settings.horizontalWrap)
            continue;
        if ((cell.y < 0 || cell.y >= side) && !world.settings.verticalWrap)
            continue;
        // The remainder of a negative number is negative in C++, hence the second step: on a map
        // 64 wide, -1 becomes -1 + 64 = 63, and 65 becomes 1.
        cell.x = ((cell.x % side) + side) % side;
        cell.y = ((cell.y % side) + side) % side;
        const int index = cell.y * side + cell.x;
        WorldRegion& region = world.getRegion(index);
        if (region.specialLocation.empty() || (region.specialLocationState != 0 && region.specialLocationState != 1))
            continue;
        const auto known = locations.specialLocations.find(region.specialLocation);
        if (known == locations.specialLocations.end()) {
            Kelvane::getLogger("errors.log")
                ->warn("Region {} names the unknown special location {}", index, region.specialLocation);
            continue;
        }
        const SpecialLocation& location = known->second;
        // With the passive for all tiers even locations that no combat level opens can be found.
        if (!allTiers) {
            const int needed = combatLevelFor(location);
            if (needed < 0 || combatLevel < needed)
                continue;
        }
        if (reveal) {
            {
                // The lock covers just the two changes and is released before the sound and the
                // experience.
                WorldWriteLock guard(regionListLock());
                region.specialLocationState = 2;
                region.siteTile = location.image;
            }
            if (manager->has<Achievements>(playerEntityId))
                ++manager->getComponent<Achievements>(playerEntityId).discoveredSpecial;
            playMenuSound(kLocationFoundSound);
            skills.awardExperience(*manager, playerEntityId, ExpSourceKind::LocationDetailsDiscovery, kAnyWeaponType,
                                   "", "", 1);
        } else if (region.specialLocationState == 0) {
            {
                WorldWriteLock guard(regionListLock());
                region.specialLocationState = 1;
            }
            playMenuSound(kLocationFoundSound);
            skills.awardExperience(*manager, playerEntityId, ExpSourceKind::LocationDiscovery, kAnyWeaponType, "", "",
                                   1);
        }
    }
}

// Lets the player drink and fills the water containers in the backpack, if a river touches the
// region. The containers are filled even when the player isn't thirsty, but only drinking brings a
// notice and a sound.
void WorldMapScreen::refillWaterAtRegion(int regionIndex)
{
    const WorldRegions& world = RegionMap::instance().worldRegions;
    if (playerEntityId == 0 || !world.containsRegion(regionIndex) || world.getRegion(regionIndex).riverEdges.empty() ||
        !manager->has<Consumer>(playerEntityId))
        return;
    Consumer& needs = manager->getComponent<Consumer>(playerEntityId);
    if (needs.water < needs.maxWater || needs.thirstStage > 0) {
        WorldMapNotice notice;
        notice.text = MessageDatabase::instance().getMessage(kWaterNoticeMessage).text;
        // Each stage of thirst counts as a whole store of water: stage 2 with 30 of 100 left gives
        // 2 * 100 + 70 = 270. It has to be worked out before the needs are reset below.
        notice.value = static_cast<int>(static_cast<float>(needs.thirstStage) * needs.maxWater +
                                        (needs.maxWater - needs.water));
        notice.textColour = kWaterNoticeColour;
        notice.region = regionIndex;
        manager->worldMapNotices.push_back(notice);
        needs.water = needs.maxWater;
        needs.thirstStage = 0;
        playMenuSound(kDrinkSound);
    }
    if (!manager->has<Equipment>(playerEntityId))
        return;
    for (std::uint32_t id : manager->getComponent<Equipment>(playerEntityId).backpack) {
        const auto item = static_cast<int>(id);
        if (item == 0 || !manager->has<Container>(item) || !manager->has<LiquidSource>(item))
            continue;
        LiquidSource& liquid = manager->getComponent<LiquidSource>(item);
        // Only a container that already has drinkable water as its liquid is topped up; other
        // liquids are not replaced.
        if (isDrinkableWater(liquid.liquidType))
            liquid.amount = manager->getComponent<Container>(item).capacity;
    }
}

// May give the player a food that grows in the region, if a passive allows it. The item is created
// first and destroyed again if it is too heavy, so the region and the notices are touched only
// once it is certain to be kept.
void WorldMapScreen::forageFoodAtRegion(int regionIndex)
{
    WorldRegions& world = RegionMap::instance().worldRegions;
    if (playerEntityId == 0 || !world.containsRegion(regionIndex) || !manager->has<Equipment>(playerEntityId))
        return;
    int amount = 0;
    float chance = 0.0f;
    for (const PassiveProperty& property : travelPassive(*manager, PassivePropertyKind::FoodDuringTravel).properties)
        if (property.kind == PassivePropertyKind::FoodDuringTravel) {
            // Amounts and chances of several matching properties add up.
            amount += property.value.asInt();
            chance += property.secondaryValue.asFloat();
        }
    if (amount == 0)
        return;
    // Scales a 64-bit number to the range from 0 to 1. With a chance of 0.25 a draw of 0.1 finds
    // food and 0.4 does not; a chance of 1 or more succeeds every time.
    const double draw = static_cast<double>(forageEngine.upTo(std::numeric_limits<std::uint64_t>::max())) * 0x1p-64;
    if (draw > chance)
        return;
    EntityDatabase& entities = EntityDatabase::instance();
    std::vector<std::string> foods;
    for (const NamedCount& entry : world.getRegion(regionIndex).features.entries)
        if (entities.isFood(entry.name))
            foods.push_back(entry.name);
    if (foods.empty())
        return;
    // The list is not empty here, so size - 1 can't wrap around.
    const std::string& chosen = foods[static_cast<std::size_t>(forageEngine.upTo(foods.size() - 1))];
    const int item = entities.createEntity(chosen, Kelvane::noPosition, *manager, 0, regionIndex);
    if (item == 0)
        return;
    if (manager->has<Stackable>(item))
        manager->getComponent<Stackable>(item).count = amount;
    Equipment& equipment = manager->getComponent<Equipment>(playerEntityId);
    const float weight = manager->has<Weight>(item) ? manager->getComponent<Weight>(item).weight : 0.0f;
    const float capacity =
        ItemHelper::carryCapacity(*manager, playerEntityId, getCarryAttribute(*manager, playerEntityId));
    // Reaching the limit exactly is already too much: with a capacity of 50 and 49 carried, an
    // item weighing 1 is destroyed.
    if (capacity <= equipment.carriedWeight + weight) {
        manager->destroyEntity(item);
        return;
    }
    WorldMapNotice notice;
    notice.text = manager->has<Name>(item) ? manager->getComponent<Name>(item).getFullName() : chosen;
    notice.value = amount;
    notice.textColour = kFoodNoticeColour;
    notice.region = regionIndex;
    {
        WorldWriteLock guard(regionListLock());
        // Sets the flag that exploring in the side panel also sets, so foraged food counts as
        // discovered. One entry is enough.
        for (NamedCount& entry : world.getRegion(regionIndex).features.entries)
            if (!entry.flag && entry.name == chosen) {
                entry.flag = true;
                break;
            }
    }
    ItemHelper::putInContainer(*manager, item, equipment, false, true);
    manager->worldMapNotices.push_back(notice);
}

// Lets each region start one notice at a time. If water and food are queued together for a region,
// the water shows at once and the food when the first has reached 1000 ms, by then 20 pixels away.
void WorldMapScreen::updateNotices(float elapsedMs)
{
    std::set<int> showing;
    for (const WorldMapNotice& notice : notices)
        if (notice.age < kNoticeGap)
            showing.insert(notice.region);
    std::deque<WorldMapNotice>& queue = manager->worldMapNotices;
    // The count is taken once, so each waiting notice is looked at a single time; those held back
    // go to the end and keep their order among themselves.
    for (std::size_t n = queue.size(); n > 0; --n) {
        WorldMapNotice notice = std::move(queue.front());
        queue.pop_front();
        if (showing.insert(notice.region).second)
            notices.push_back(std::move(notice));
        else
            queue.push_back(std::move(notice));
    }
    for (WorldMapNotice& notice : notices)
        notice.age += elapsedMs;
    std::erase_if(notices, [](const WorldMapNotice& notice) { return notice.age >= kNoticeLife; });
}

void WorldMapScreen::drawNotices(Kelvane::Renderer& renderer)
{
    const int side = RegionMap::instance().worldRegions.size;
    // The region's column and row are found by dividing by the map's side.
    if (side <= 0)
        return;
    const float c = std::floor(zoom * kArrivalTileBase);
    const glm::vec2 margin = gridMargin();
    for (const WorldMapNotice& notice : notices) {
        // A plus is put before positive values only, a negative number bringing its own sign. The
        // text is escaped so that a name can't be read as markup.
        Kelvane::TextLabel label(Kelvane::safeFormat("{}{} {}", notice.value > 0 ? "+" : "", notice.value,
                                                     Kelvane::escapeMarkup(notice.text)),
                                 notice.textColour, 1);
        const float column = static_cast<float>(notice.region % side);
        const float row = static_cast<float>(notice.region / side);
        // Centred on the region's column. The map's scroll offset is included, so a notice stays
        // with its region while the map is moved.
        const glm::vec2 at(std::floor(column * c + mapViewport.x() - viewOffset.x + margin.x + c / 2.0f),
                           std::floor(row * c + mapViewport.y() - viewOffset.y + margin.y - notice.age / kNoticeSink));
        renderer.drawText(label, at, kNoticeDepth);
    }
}
