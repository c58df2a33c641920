// Travel across the world map: a route planned to the selected region and trimmed to the carried food
// and water, followed in real time while the calendar runs, and the travel button that leaves a
// region, sets off or enters the region the player stands on.

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/Consumer.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Stamina.h"
#include "core/RegionTravel.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/GameDifficulty.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/NeedsAndWear.h"
#include "ui/menu/MenuSound.h"
#include "ui/worldmap/WorldMapScreen.h"

namespace {

// Travel moves in whole steps: each 25 ms of real time adds 108 minutes to the calendar, and the
// progress along the route is worked out from those minutes.
constexpr float kTravelStepMs = 25.0f;
constexpr float kTravelStepMinutes = 108.0f;
constexpr int kTravelSearchLimit = 10000;
// At this hunger or thirst stage no route is granted, and it is also the highest stage a trimmed
// land route may be predicted to reach.
constexpr int kTravelStarving = 8;
// Stage cap for strict routes, whose search was not held to land. Unlike the land limit, it does
// not depend on the current stage.
constexpr int kTravelPassageLimit = 6;
constexpr float kTravelStopSupply = 51.0f;
constexpr int kTravelClickSound = 33;
constexpr int kPassageTradeSound = 58;
constexpr int kSeaPassageSound = 71;
constexpr std::int64_t kPassageFare = 100;
constexpr int kTravelLabelFont = 2;
constexpr int kTravelToMessage = 379;
constexpr int kTravelEnterMessage = 380;
constexpr int kTravelLeaveMessage = 381;
constexpr int kTravelNoMapMessage = 773;
constexpr int kTravelNowhereToStandMessage = 774;
constexpr int kTravelNoEntryMessage = 775;
// Passed as the search mode in place of the land-only or ocean-only one when the player has the
// OceanTravel passive.
constexpr int kTravelSearchAny = 2;
constexpr int kTravelStarvingMessage = 748;
constexpr int kTravelParchedMessage = 749;
constexpr int kTravelFoodMessage = 750;
constexpr int kTravelWaterMessage = 751;
constexpr int kTravelNoSeaWayMessage = 650;
constexpr int kTravelNoLandWayMessage = 651;
const Kelvane::Color kTravelLabelColour(83, 79, 93, 255);

// Biomes 1 to 3 count as ocean. An index outside the world gives false, just as land does, so
// planRoute checks containsRegion first.
bool isOceanRegion(const WorldRegions& world, int region)
{
    if (!world.containsRegion(region))
        return false;
    const int biome = world.getRegion(region).biome;
    return biome >= 1 && biome <= 3;
}

bool travellerHasPassive(Manager& manager, PassivePropertyKind kind)
{
    return playerEntityId != 0 &&
           !SkillDatabase::instance().findPassiveWithEffect(manager, playerEntityId, kind, kAnyWeaponType).id.empty();
}

// Days of a need over `steps` regions of a day each, as the supplies are counted down.
int travelNeed(int steps, float rate, int minutesPerDay)
{
    // A rate of zero or less means no need, and the early return keeps a zero divisor out of the
    // division below.
    if (rate <= 0.0f)
        return 0;
    // Example: 5 steps of 1440 minutes at a rate of 100 give 7200 / 300 = 24.
    return static_cast<int>(std::floor(static_cast<float>(steps * minutesPerDay) / (rate * 3.0f)));
}

} // namespace

// False at difficulty 0, without a player, or for a race with the DisableConsumer passive;
// limitRouteBySupplies then leaves the route whole.
bool WorldMapScreen::needsLimitTravel() const
{
    if (gameDifficulty.load() == 0 || playerEntityId == 0)
        return false;
    std::string raceId;
    if (manager->has<Humanoid>(playerEntityId))
        raceId = manager->getComponent<Humanoid>(playerEntityId).race;
    return !CharacterDatabase::instance().getRaceById(raceId).hasPassiveEffect(
        static_cast<int>(PassivePropertyKind::DisableConsumer));
}

// Takes the path as the search returns it, destination first, so planRoute must call it before
// reversing. It predicts the stage of the more pressing need at the journey's end and, while that
// is over the limit, drops regions from the destination end. The cause stays in supplyShortfall
// for tellSupplyShortfall.
void WorldMapScreen::limitRouteBySupplies(std::vector<int>& found, bool strict)
{
    // Reset on each call, or the shortfall of an earlier plan would be told for a route that fits.
    supplyShortfall = SupplyShortfall::None;
    if (playerEntityId == 0 || !manager->has<Consumer>(playerEntityId) || !needsLimitTravel())
        return;
    const Consumer& needs = manager->getComponent<Consumer>(playerEntityId);
    // With both needs at the last stage, hunger is the one reported.
    if (needs.hungerStage == kTravelStarving || needs.thirstStage == kTravelStarving) {
        supplyShortfall =
            needs.hungerStage == kTravelStarving ? SupplyShortfall::Starving : SupplyShortfall::Parched;
        found.clear();
        return;
    }
    // The path includes the region it starts from, so n regions cost n - 1 steps, and an empty
    // path costs none.
    int steps = std::max(static_cast<int>(found.size()) - 1, 0);
    const int food = playerFoodSupply(*manager);
    const int water = playerWaterSupply(*manager);
    // Willpower lowers the need: 30 scales it by 0.7, and from 90 upwards the factor stays at 0.1.
    const float factor = std::max(1.0f - static_cast<float>(getWillpower(*manager, playerEntityId)) / 100.0f, 0.1f);
    const int minutesPerDay = WorldClock::instance().minutesPerDay;
    // The need with the higher stage decides. On equal stages it is the one with the smaller sum
    // of carried supply and current value, and a full tie goes to water.
    const bool foodLimits =
        needs.hungerStage > needs.thirstStage ||
        (needs.hungerStage == needs.thirstStage && static_cast<float>(water) + needs.water > static_cast<float>(food) + needs.food);
    const int counter = foodLimits ? needs.hungerStage : needs.thirstStage;
    const float value = foodLimits ? needs.food : needs.water;
    const float rate = foodLimits ? needs.foodInterval : needs.waterInterval;
    const int supply = foodLimits ? food : water;
    // A land route may worsen the need by two stages, capped at 8: a counter of 3 allows 5, and 7
    // allows 8.
    const int limit = strict ? kTravelPassageLimit : std::min(counter + 2, kTravelStarving);
    int left = 0;
    int predicted = 0;
    // Captures by reference, so each call reads the current steps and rewrites left and predicted.
    const auto predict = [&] {
        left = supply - static_cast<int>(static_cast<float>(travelNeed(steps, rate, minutesPerDay)) * factor);
        // Example: a counter of 2, supplies 150 short and a value of 40 give -110 / 100 = -1.1,
        // floored to -2, so the predicted stage is 2 + 4 = 6.
        predicted = counter - 2 * static_cast<int>(std::floor((static_cast<float>(left) + value) / 100.0f));
    };
    predict();
    if (left >= 0 || predicted <= limit)
        return;
    supplyShortfall = foodLimits ? SupplyShortfall::Food : SupplyShortfall::Water;
    const WorldRegions& world = RegionMap::instance().worldRegions;
    while (predicted > limit) {
        // Each turn takes one step off and, further down, one region, so steps stays equal to
        // found.size() - 1.
        --steps;
        predict();
        // A strict route is not cut back region by region while ocean is left on it: if one step
        // less is still too much, the whole route goes.
        if (predicted > limit && strict &&
            std::any_of(found.begin(), found.end(), [&world](int region) { return isOceanRegion(world, region); })) {
            found.clear();
            return;
        }
        if (found.empty())
            return;
        // The front is the far end of the journey, so the regions nearest the player are kept.
        found.erase(found.begin());
    }
}

// With start false the route is laid out but travelling stays false and no messages are shown.
// With retarget the selection moves to the end of a trimmed route. Nothing is planned during a
// journey, nor inside a region unless the player is sailing.
void WorldMapScreen::planRoute(bool start, bool retarget)
{
    if (travelling || playerEntityId == 0 || !manager->has<Position2D>(playerEntityId))
        return;
    RegionMap& map = RegionMap::instance();
    const bool hired = manager->has<Player>(playerEntityId) && manager->getComponent<Player>(playerEntityId).sailing;
    if (map.regionIndex != -1 && !hired)
        return;
    const WorldRegions& world = map.worldRegions;
    if (!world.containsRegion(selectedRegion) || isOceanRegion(world, selectedRegion))
        return;
    Position2D& position = manager->getComponent<Position2D>(playerEntityId);
    int from = position.region;
    // At progress 2.4 the player is between route[2] and route[3], so the new search starts from
    // route[3], the region ahead.
    const auto ahead = static_cast<std::size_t>(std::floor(routeProgress)) + 1;
    if (routeProgress > 0.0f && !route.empty() && ahead < route.size())
        from = route[ahead];
    if (!world.containsRegion(from))
        return;
    // A hired ship searches ocean cells and a walker land cells; the OceanTravel passive replaces
    // either mode.
    int mode = hired ? Kelvane::kOceanCellsOnly : Kelvane::kLandCellsOnly;
    if (travellerHasPassive(*manager, PassivePropertyKind::OceanTravel))
        mode = kTravelSearchAny;
    const Kelvane::CellBiome biomeOf = [&world](int cell) {
        return world.containsRegion(cell) ? world.getRegion(cell).biome : 0;
    };
    std::vector<int> found;
    Kelvane::findGridPath(Kelvane::GridPathGraph{}, found, world.size, biomeOf, from, selectedRegion,
                          world.settings.horizontalWrap, world.settings.verticalWrap, kTravelSearchLimit, mode);
    // The path comes destination first, so a front other than the selected region means the search
    // did not get there.
    if (!found.empty() && found.front() == selectedRegion) {
        if (route.empty()) {
            travelClock = 0.0f;
            routeProgress = 0.0f;
        } else {
            // The new path starts at a region of the old one, so the whole regions already covered
            // are dropped and only the fraction is kept.
            routeProgress -= std::floor(routeProgress);
        }
        // Counted before the trimming, so the message can set the steps reached against the steps
        // wanted.
        const int wanted = static_cast<int>(found.size()) - 1;
        limitRouteBySupplies(found, mode != Kelvane::kLandCellsOnly);
        if (start)
            tellSupplyShortfall(static_cast<int>(found.size()) - 1, wanted);
        // A route of the region the player stands on alone is no journey: set off on it, the player would wait
        // on the map for an arrival that never comes, refusing every other plan.
        if (found.size() < 2)
            found.clear();
        // Reversed into travel order: route[0] is the start, and routeProgress indexes from there.
        route.assign(found.rbegin(), found.rend());
        // Without this a trimmed route would fail the next test and never set off. A hired passage
        // keeps its selection, so one that was cut short does not leave.
        if (!route.empty() && !hired && retarget)
            selectedRegion = route.back();
        if (!route.empty() && route.back() == selectedRegion) {
            position.lastValue = route.size() >= 2 ? route[route.size() - 2] : position.region;
            travelling = start;
        }
    } else if (start) {
        // The search stopped short of the region: setting off, the player is told so rather than left waiting.
        Kelvane::ToastList::instance().add(
            MessageDatabase::instance().getMessage(hired ? kTravelNoSeaWayMessage : kTravelNoLandWayMessage).text);
    }
    if (!start || !hired || route.empty() || route.back() != selectedRegion)
        return;
    // A paid passage: the fare is asked again as the ship leaves.
    Equipment* purse = manager->has<Equipment>(playerEntityId) ? &manager->getComponent<Equipment>(playerEntityId) : nullptr;
    // travelling may already be set above, so a missing fare has to undo the journey as well as
    // the route. Exactly 100 gold is enough.
    if (purse == nullptr || purse->gold < kPassageFare) {
        travelling = false;
        route.clear();
        routeProgress = 0.0f;
        travelClock = 0.0f;
        return;
    }
    // Held for the whole passage; the arrival in advanceTravel or a stop in stopTravelAhead
    // releases it.
    if (manager->inputManager)
        manager->inputManager->keyboardCaptured = true;
    Player& player = manager->getComponent<Player>(playerEntityId);
    player.interactionTarget = 0;
    purse->gold -= kPassageFare;
    playMenuSound(kPassageTradeSound);
    // A passage can be hired from inside a region, which has to be left before the journey runs on
    // the world map.
    if (map.regionIndex != -1)
        manager->leaveRegionToWorldMap(position.x, position.y);
    playMenuSound(kSeaPassageSound);
}

// Fills the food and water messages with steps reached and steps wanted, such as 3 of 7. A cleared
// route passes -1 as reached, which is shown as 0.
void WorldMapScreen::tellSupplyShortfall(int reached, int wanted) const
{
    const MessageDatabase& messages = MessageDatabase::instance();
    std::string text;
    switch (supplyShortfall) {
    case SupplyShortfall::None:
        return;
    case SupplyShortfall::Starving:
        text = messages.getMessage(kTravelStarvingMessage).text;
        break;
    case SupplyShortfall::Parched:
        text = messages.getMessage(kTravelParchedMessage).text;
        break;
    case SupplyShortfall::Food:
    case SupplyShortfall::Water:
        text = Kelvane::safeFormat(
            messages.getMessage(supplyShortfall == SupplyShortfall::Food ? kTravelFoodMessage : kTravelWaterMessage).text,
            std::max(reached, 0), wanted);
        break;
    }
    Kelvane::ToastList::instance().add(text);
}

// Ends the journey at the next region rather than between two. At progress 2.4 on a route of six,
// k is 3 and the route is cut to four regions, so advanceTravel arrives at route[3] in the usual
// way.
void WorldMapScreen::stopTravelAhead()
{
    if (route.size() < 2 || playerEntityId == 0 || !manager->has<Position2D>(playerEntityId))
        return;
    const std::size_t k =
        std::min(static_cast<std::size_t>(std::ceil(std::max(routeProgress, 0.0f))), route.size() - 1);
    Position2D& position = manager->getComponent<Position2D>(playerEntityId);
    position.lastValue = route[k];
    route.resize(k + 1);
    // Cut where the player stands: nothing would ever reach the end, so this is the arrival.
    if (k == 0 || route[k] == position.region) {
        travelling = false;
        route.clear();
        routeProgress = 0.0f;
        travelClock = 0.0f;
        if (manager->inputManager)
            manager->inputManager->keyboardCaptured = false;
        if (manager->has<Player>(playerEntityId))
            manager->getComponent<Player>(playerEntityId).sailing = false;
    }
}

// Turns elapsed real time into whole travel steps, moves the progress and the calendar together,
// and handles the region reached. Must be called repeatedly while travelling; time short of a step
// waits in travelClock.
void WorldMapScreen::advanceTravel(float elapsedMs)
{
    if (!travelling || route.empty() || playerEntityId == 0 || !manager->has<Position2D>(playerEntityId))
        return;
    travelClock += elapsedMs;
    const float n = std::floor(travelClock / kTravelStepMs);
    if (n < 1.0f)
        return;
    // Keeps the remainder: 60 ms make two steps and leave 10 ms for the next call.
    travelClock -= kTravelStepMs * n;
    WorldClock& clock = WorldClock::instance();
    float minutes = kTravelStepMinutes * n;
    // One region takes half a day: with 1440 minutes a day, two steps give 216 / 720 = 0.3 of a
    // region.
    const float d = minutes / static_cast<float>(clock.minutesPerDay / 2);
    const float old = routeProgress;
    const int last = static_cast<int>(route.size()) - 1;
    routeProgress = std::min(routeProgress + d, static_cast<float>(last));
    if (fullWindowMap)
        viewOffset.y += 24.0f * d;
    // Awarded when the progress passes a whole number, once per call even if it passes several.
    if (static_cast<int>(routeProgress) > static_cast<int>(old))
        SkillDatabase::instance().awardExperience(*manager, playerEntityId, ExpSourceKind::WorldTravel, kAnyWeaponType,
                                                  "", "", 1);
    if (static_cast<int>(routeProgress) == last) {
        // Only the time up to the arrival counts.
        const float overshoot = old + d - static_cast<float>(last);
        if (overshoot > 0.0f)
            minutes -= overshoot / d * minutes;
    }
    clock.advance(std::round(minutes));
    manager->advanceCalendar(clock);

    const int r = route[static_cast<std::size_t>(std::min(static_cast<int>(routeProgress), last))];
    Position2D& position = manager->getComponent<Position2D>(playerEntityId);
    // Still in the same region: the clock has moved on, but nothing below applies until a new one
    // is reached.
    if (r == -1 || r == position.region)
        return;
    position.region = r;
    // Arrival. r is a copy, so it stays usable after the route is cleared here. The player and the
    // party members get full health and have stamina and fatigue set to zero.
    if (r == route.back()) {
        travelling = false;
        routeProgress = 0.0f;
        travelClock = 0.0f;
        route.clear();
        if (manager->has<Health>(playerEntityId)) {
            Health& health = manager->getComponent<Health>(playerEntityId);
            health.current = health.maximum;
        }
        if (manager->has<Stamina>(playerEntityId)) {
            Stamina& stamina = manager->getComponent<Stamina>(playerEntityId);
            stamina.stamina = 0.0f;
            stamina.fatigue = 0.0f;
        }
        if (manager->inputManager)
            manager->inputManager->keyboardCaptured = false;
        if (manager->has<Player>(playerEntityId))
            manager->getComponent<Player>(playerEntityId).sailing = false;
        const std::vector<int> party = manager->getEntities(Kelvane::componentTypeId<Party>);
        for (auto it = party.rbegin(); it != party.rend(); ++it) {
            if (manager->has<Stamina>(*it)) {
                manager->getComponent<Stamina>(*it).stamina = 0.0f;
                manager->getComponent<Stamina>(*it).fatigue = 0.0f;
            }
            if (manager->has<Health>(*it))
                manager->getComponent<Health>(*it).current = manager->getComponent<Health>(*it).maximum;
        }
        AssetRegistry& assets = AssetRegistry::instance();
        if (assets.isSoundPlaying(kSeaPassageSound))
            assets.stopSound(kSeaPassageSound);
    }
    // Done for a region passed through as well as for the destination, once position.region holds
    // the new value.
    discoverNearbyLocations();
    refillWaterAtRegion(r);
    forageFoodAtRegion(r);
}

// Inside a region the button heads for the map edge, on the player's own region it enters, and
// otherwise it sets off. drawTravelButtonLabel repeats these tests in the same order, so change
// both together.
void WorldMapScreen::onTravelButton()
{
    playMenuSound(kTravelClickSound);
    if (RegionMap::instance().regionIndex != -1) {
        moveToNearestMapEdge(*manager, true);
        return;
    }
    playMenuSound(kTravelClickSound);
    // The lower bound keeps an empty selection of -1 from matching a player region of -1.
    if (selectedRegion >= 0 && selectedRegion == playerRegion()) {
        // Entered, or still on the map and told why: never a region half entered.
        const Manager::RegionEntry entry = manager->enterRegion(selectedRegion);
        // Each refusal has its own message; -1 stands for none, and then no toast is shown.
        const int refusal = entry == Manager::RegionEntry::NoMapForItsLand  ? kTravelNoMapMessage
                            : entry == Manager::RegionEntry::NowhereToStand ? kTravelNowhereToStandMessage
                            : entry == Manager::RegionEntry::NoSuchRegion   ? kTravelNoEntryMessage
                                                                            : -1;
        if (refusal >= 0)
            Kelvane::ToastList::instance().add(MessageDatabase::instance().getMessage(refusal).text);
        return;
    }
    planRoute(true, true);
}

void WorldMapScreen::drawTravelButtonLabel(Kelvane::Renderer& renderer)
{
    if (travelButtonRect.width <= 0.0f)
        return;
    const float s = GlobalSettings::instance().getUiScale();
    int id = kTravelToMessage;
    if (RegionMap::instance().regionIndex != -1)
        id = kTravelLeaveMessage;
    else if (selectedRegion >= 0 && selectedRegion == playerRegion())
        id = kTravelEnterMessage;
    // A copy, so the colour set next does not alter the database's message.
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(id);
    label.color = kTravelLabelColour;
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kTravelLabelFont);
    // Read after the font is switched, since the vertical centring needs the height of the label's
    // own font.
    const float line = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(label,
                      {std::floor(travelButtonRect.x() + 5.0f * s),
                       std::floor(travelButtonRect.y() + travelButtonRect.height / 2.0f - line / 2.0f)},
                      21.5f);
    // The renderer's font is shared state, so it is put back for whatever is drawn next.
    renderer.setCurrentFont(previousFont);
}
