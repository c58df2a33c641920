// The service rows of the conversation overlay, each following the row contract of drawOptions.

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/map/GridShapes.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Achievements.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Skills.h"
#include "data/assets/AssetRegistry.h"
#include "core/maps/RegionMap.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/locations/LocationDatabase.h"
#include "data/skills/SkillDatabase.h"
#include "data/social/ConversationDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "data/world/WrappedGrid.h"
#include "ui/conversation/Conversing.h"
#include "ui/menu/GameMenuTab.h"
#include "systems/movement/MovementRules.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// Played when a training or a hire has gone through, not on a mere click.
constexpr int kServiceRowPurchaseSound = 58;

Kelvane::Color serviceRowColor(int type, Kelvane::Color fallback)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const auto found = assets.colors.find(type);
    return found != assets.colors.end() ? found->second : fallback;
}
// Uses the same colour types as the option rows in drawOptions, so service rows and options read
// as one list; the highlight below follows the same rule.
Kelvane::Color plainRowColor()
{
    return serviceRowColor(10, AssetRegistry::instance().getColor(1));
}
Kelvane::Color highlightRowColor()
{
    return serviceRowColor(11, Kelvane::Color(66, 95, 56, 100));
}
// Marks a row or note that tells of an obstacle. On its own it blocks nothing: a migration row in
// this colour may still be chosen.
Kelvane::Color blockedRowColor()
{
    return serviceRowColor(4, AssetRegistry::instance().getColor(1));
}
// The rows are rebuilt on every pass, so a plain log call would repeat the same line without end.
// The whole text is the key, so each different value is still reported once.
void reportRowDataOnce(const std::string& what)
{
    static std::set<std::string> told;
    if (told.insert(what).second)
        Kelvane::getLogger("errors.log")->error("Conversation: {}", what);
}

// Returns a reference, not a copy, and so relies on getMessage handing out a stored record that
// outlives the call.
const std::string& serviceMessage(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

} // namespace

// Copies id, height and name out under the read lock, so the rows can be drawn and acted on after
// it is released. Buildings without a position are left out, and a player without one gets an
// empty list, which also keeps offers from showing the row.
std::vector<Conversing::DirectionPlace> Conversing::directionPlaces()
{
    const int player = playerEntityId;
    std::vector<DirectionPlace> places;
    if (!manager->has<Position2D>(player))
        return places;
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldReadLock guard(BuildingRegistry::instance().lock);
    for (const auto& [id, building] : buildings.getBuildingsAt(manager->getComponent<Position2D>(player).region))
        if (building.position != Kelvane::noPosition)
            places.push_back({id, building.position.z, buildingDisplayName(id)});
    return places;
}

int Conversing::drawDirectionOptions(RowFrame& frame)
{
    const int player = playerEntityId;
    if (!manager->has<Position2D>(player))
        return 1;
    // The family's buildings are copied and the faction lock is released at the end of the block,
    // before directionPlaces takes the building lock. The set stays empty for a player without a
    // family, and no row is then coloured as their own.
    std::set<unsigned> own;
    if (manager->has<Member>(player) && manager->getComponent<Member>(player).family != 0) {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        own = std::as_const(factions).getFamily(manager->getComponent<Member>(player).family).buildings;
    }
    const std::vector<DirectionPlace> places = directionPlaces();
    int row = 1;
    for (const auto& [id, z, name] : places) {
        const bool ours = own.count(id) != 0;
        Kelvane::TextLabel label(Kelvane::safeFormat("{} (z: {})", Kelvane::escapeMarkup(name), z),
                                 ours ? Kelvane::Color(45, 121, 37, 255) : plainRowColor(), 0);
        const PlacedRow placedRow = placeRow(frame, row, label);
        // A choice stores the building as the destination and moves the conversation to the step's
        // first option, if that has a record.
        if (chooseRow(frame, placedRow, row, label, ours ? Kelvane::Color(55, 131, 47, 255) : highlightRowColor())) {
            manager->getComponent<Player>(player).destinationBuilding = static_cast<int>(id);
            const ConversationDatabase& conversations = ConversationDatabase::instance();
            if (!current->options.empty())
                if (auto next = conversations.byId.find(current->options.front()); next != conversations.byId.end())
                    chooseOption(next->second);
            // Set after chooseOption, so this message stands whatever the change of step does to
            // the notice.
            notice = MessageDatabase::instance().getMessage(306);
            notice.color = AssetRegistry::instance().getColor(3);
            // Leaves at once, as current may be another step by now; drawOptions compares the
            // steps and then leaves out the old options.
            return row + 1;
        }
        drawRow(frame, placedRow, label);
        ++row;
    }
    return row;
}

// Scans a disc of regions around the player under the read lock and returns copies. Regions in
// state 2 or 3 are passed over, and 2 is what drawSpecialLocationOptions writes when a place is
// told, so a told place is missing from the next list.
std::vector<Conversing::SpecialPlace> Conversing::specialPlaces()
{
    const int player = playerEntityId;
    std::vector<SpecialPlace> places;
    if (!manager->has<Position2D>(player))
        return places;
    const int here = manager->getComponent<Position2D>(player).region;
    WorldReadLock guard(regionListLock());
    const WorldRegions& world = RegionMap::instance().worldRegions;
    const int side = world.size;
    // Has to come before the division below: an empty world would divide by zero, and a region
    // outside the grid has no cell to start from.
    if (side <= 0 || here < 0 || here >= side * side)
        return places;
    const WrappedGrid grid(side, world.settings.horizontalWrap, world.settings.verticalWrap);
    // A tenth of the world's side, held between 1 and 10: a side of 5 gives 1, 50 gives 5 and 300
    // gives 10.
    const int radius = std::clamp(side / 10, 1, 10);
    // The region number is split into column and row: on a side of 50, region 1234 is the cell
    // (34, 24).
    for (const glm::ivec2& cell : Kelvane::discPositionsFlat({here % side, here / side}, radius)) {
        // Cells beyond an edge are dropped only on an axis that does not wrap; on a wrapping axis
        // they are left for grid.index to bring back into the world.
        if ((!grid.horizontalWrap && (cell.x < 0 || cell.x >= side)) ||
            (!grid.verticalWrap && (cell.y < 0 || cell.y >= side)))
            continue;
        const int index = grid.index(cell);
        if (index < 0 || index >= side * side)
            continue;
        const WorldRegion& region = world.getRegion(index);
        if (region.specialLocation.empty() || region.specialLocationState == 2 || region.specialLocationState == 3)
            continue;
        const SpecialLocation& location = LocationDatabase::instance().getSpecialLocation(region.specialLocation);
        if (location.difficulty == 0)
            continue;
        // Stays as the label's difficulty when the lookup throws, so the place can still be chosen
        // and only its text is lacking.
        std::string difficulty = "?";
        try {
            difficulty = MessageDatabase::instance().getLocationDifficulty(location.difficulty);
        } catch (const std::out_of_range&) {
            reportRowDataOnce("a special location difficulty has no text: " + std::to_string(location.difficulty));
        }
        places.push_back({index, Kelvane::safeFormat("{} ({})", Kelvane::escapeMarkup(location.name),
                                                     Kelvane::escapeMarkup(difficulty))});
    }
    return places;
}

int Conversing::drawSpecialLocationOptions(RowFrame& frame)
{
    const int player = playerEntityId;
    RegionMap& map = RegionMap::instance();
    const std::vector<SpecialPlace> places = specialPlaces();
    // Marks the places as told, raises the player's count by their number and plays the click.
    // specialPlaces has released its read lock by now, so the write lock can be taken; its inner
    // block ends before the count and the sound.
    auto reveal = [&](const std::vector<int>& indexes) {
        {
            WorldWriteLock guard(regionListLock());
            for (int index : indexes)
                map.worldRegions.getRegion(index).specialLocationState = 2;
        }
        if (manager->has<Achievements>(player))
            manager->getComponent<Achievements>(player).discoveredSpecial += static_cast<int>(indexes.size());
        playClick();
    };
    int row = 1;
    for (const SpecialPlace& place : places) {
        Kelvane::TextLabel label(place.label, plainRowColor(), 0);
        const PlacedRow placed = placeRow(frame, row, label);
        if (chooseRow(frame, placed, row, label, highlightRowColor())) {
            // The list has been read before the change, so the routine leaves here and the next
            // pass reads it afresh.
            reveal({place.index});
            notice = MessageDatabase::instance().getMessage(307);
            notice.color = AssetRegistry::instance().getColor(3);
            return row + 1;
        }
        drawRow(frame, placed, label);
        ++row;
    }
    // Only the mouse takes the row that tells of them all: it is left out while a key confirms.
    if (!places.empty() && !frame.confirm) {
        Kelvane::TextLabel label(serviceMessage(485), plainRowColor(), 0);
        const PlacedRow placed = placeRow(frame, row, label);
        if (placed.hovered && takeClick(placed)) {
            // Gathered first, so that all are marked under a single lock: three places raise the
            // count by 3 in one go.
            std::vector<int> all;
            for (const SpecialPlace& place : places)
                all.push_back(place.index);
            reveal(all);
        }
        drawRow(frame, placed, label);
        ++row;
    }
    return row;
}

// Lists the skills the partner can teach, with the price for each. Skills of both sides and the
// player's gold must be present; otherwise, or with nothing to teach, no number is used and the
// options start at row 1.
int Conversing::drawTrainingOptions(RowFrame& frame)
{
    const int player = playerEntityId;
    const int other = partner();
    if (!manager->has<Skills>(other) || !manager->has<Skills>(player) || !manager->has<Equipment>(player))
        return 1;
    const std::vector<std::string> taught =
        teachableSkills(manager->getComponent<Skills>(other), manager->getComponent<Skills>(player));
    if (taught.empty())
        return 1;
    const SkillDatabase& skillDatabase = SkillDatabase::instance();
    int row = 1;
    for (const std::string& skillId : taught) {
        const Skill& skill = skillDatabase.getSkill(skillId);
        // Skipped before a number is given out, so a disabled skill leaves no gap in the rows.
        if (skill.disabled)
            continue;
        const Skills& own = manager->getComponent<Skills>(player);
        const auto [sum, cap] = skillDatabase.computePotential(*manager, own);
        const auto potential = own.maxLevels.find(skillId);
        // The price follows the player's present maximum in this skill; a skill not yet in the
        // table is priced as level 0.
        const std::int64_t price = trainingPrice(potential == own.maxLevels.end() ? 0 : potential->second);
        const std::int64_t gold = manager->getComponent<Equipment>(player).gold;
        const bool atCap = sum >= cap;
        Kelvane::TextLabel label(Kelvane::safeFormat(serviceMessage(486), Kelvane::escapeMarkup(skill.name)),
                                 plainRowColor(), 0);
        const PlacedRow placed = placeRow(frame, row, label);
        if (placed.hovered) {
            // At the cap, hovering neither selects the row nor takes a click, but the tooltip
            // still appears. Below the cap the row is selected even without enough gold, and only
            // the click is held back.
            if (!atCap) {
                selectedOption = row - 1;
                if (gold >= price && takeClick(placed))
                    frame.confirm = true;
            }
            // Shows the potential still free: a cap of 300 with a sum of 280 gives 20, and 0 when
            // they are equal.
            drawTooltipBox(*frame.renderer, placed.box, Kelvane::safeFormat(serviceMessage(583), cap - sum));
        }
        if (row - 1 == selectedOption) {
            label.color = highlightRowColor();
            // The cap holds for the keys as it does for the mouse.
            std::int64_t paid = 0;
            int raised = 0;
            // trainSkill has the last word: a key sets confirm without the tests the mouse goes
            // through above. It fills in paid and raised for the notice, and when it returns false
            // the row is drawn as usual.
            if (frame.confirm && trainSkill(*manager, player, skillId, paid, raised)) {
                MovementRules::playSound(kServiceRowPurchaseSound);
                notice.text = Kelvane::safeFormat(serviceMessage(103), paid, Kelvane::escapeMarkup(skill.name), raised);
                // The skills have just changed, so the list of taught skills is out of date and
                // the remaining rows wait for the next pass.
                return row + 1;
            }
        }
        drawRow(frame, placed, label);
        // At the cap the price is shown as not payable even when the gold would do.
        drawPrice(frame, placed, price, price <= gold && !atCap);
        ++row;
    }
    return row;
}

// Walks the skill table rather than the trainers, so the rows keep the table's order and skills
// without a trainer are left out.
int Conversing::drawTrainerOptions(RowFrame& frame)
{
    refreshTrainers();
    const int player = playerEntityId;
    int row = 1;
    for (const auto& [skillId, skill] : SkillDatabase::instance().skills()) {
        if (skill.disabled)
            continue;
        const auto trainer = trainers.find(skillId);
        if (trainer == trainers.end())
            continue;
        Kelvane::TextLabel label(Kelvane::escapeMarkup(skill.name), plainRowColor(), 0);
        const PlacedRow placed = placeRow(frame, row, label);
        if (chooseRow(frame, placed, row, label, highlightRowColor())) {
            setNotice(trainer->second.label);
            // The player can be listed as a trainer too; the notice is then still shown, but no
            // mark is set. The loop goes on afterwards, as the choice changes neither the step nor
            // the list.
            if (trainer->second.trainer != player)
                manager->getComponent<Player>(player).markedEntity = trainer->second.trainer;
        }
        drawRow(frame, placed, label);
        ++row;
    }
    return row;
}

// The step's address serves as the key and is only compared, not followed. While the same step
// stays current the list is kept, so changes among the trainers show only after the step has
// changed.
void Conversing::refreshTrainers()
{
    if (trainersFor == current.get())
        return;
    trainersFor = current.get();
    trainers = findTrainers(*manager, settlementAt(*manager, playerEntityId), playerEntityId);
}

// Uses row 1 alone, so it returns 2 when the row is there and 1 when it is not.
int Conversing::drawHireOption(RowFrame& frame)
{
    const int player = playerEntityId;
    const int other = partner();
    if (!isFreeToHire(*manager, other) || !manager->has<Equipment>(player))
        return 1;
    const std::int64_t price = hirePrice(*manager, other);
    const std::int64_t gold = manager->getComponent<Equipment>(player).gold;
    const bool full = partyIsFull(*manager, player);
    Kelvane::TextLabel label(serviceMessage(606), plainRowColor(), 0);
    const PlacedRow placed = placeRow(frame, 1, label);
    if (placed.hovered) {
        selectedOption = 0;
        if (gold >= price && takeClick(placed))
            frame.confirm = true;
    }
    if (selectedOption == 0) {
        label.color = highlightRowColor();
        // Tests the party and the gold again, because a confirming key has not passed the hover
        // test above. hireToParty comes last, as it is the call that acts and can still refuse.
        if (frame.confirm && !full && gold >= price && hireToParty(*manager, player, other)) {
            MovementRules::playSound(kServiceRowPurchaseSound);
            notice.text = Kelvane::safeFormat(
                serviceMessage(608), Kelvane::escapeMarkup(manager->getComponent<Name>(other).getFullName()));
            return 2;
        }
    }
    drawRow(frame, placed, label);
    // With a full party the note takes the place of the price, since gold would not help.
    if (full) {
        Kelvane::TextLabel note(Kelvane::safeFormat("({})", serviceMessage(73)), blockedRowColor(), 0);
        frame.renderer->drawTextAt(note, {placed.box.x() + placed.box.width + std::floor(2 * scale()),
                                          placed.box.y() + placed.box.height - lineHeight},
                                   frame.area, 20.3f);
    } else {
        drawPrice(frame, placed, price, price <= gold);
    }
    return 2;
}

// Offers the passage as the single row 1. A player with 99 gold sees the fare in the other colour
// and cannot confirm by mouse or key; with 100 both work.
int Conversing::drawSailOption(RowFrame& frame)
{
    const int player = playerEntityId;
    const int other = partner();
    if (!isFreeToHire(*manager, other) || !manager->has<Equipment>(player))
        return 1;
    const std::int64_t gold = manager->getComponent<Equipment>(player).gold;
    Kelvane::TextLabel label(serviceMessage(kSailRowMessage), plainRowColor(), 0);
    const PlacedRow placed = placeRow(frame, 1, label);
    if (placed.hovered) {
        selectedOption = 0;
        if (gold >= kSailingPrice && takeClick(placed))
            frame.confirm = true;
    }
    if (selectedOption == 0) {
        label.color = highlightRowColor();
        // The destination is chosen on the world map, and the fare is taken as the ship leaves.
        if (frame.confirm && gold >= kSailingPrice && manager->has<Player>(player)) {
            // No gold is taken here. The row is still drawn in this pass, and the new state then
            // makes drawUI return early.
            Player& state = manager->getComponent<Player>(player);
            state.sailing = true;
            state.state = PlayerState::WorldMapView;
            state.worldMapMode = static_cast<int>(GameMenuTab::WorldMap);
        }
    }
    drawRow(frame, placed, label);
    drawPrice(frame, placed, kSailingPrice, gold >= kSailingPrice);
    return 2;
}

// Lists the player's other villages as places for the family to move to. migrationOffered takes
// and releases the registry lock itself, so it is called before this routine takes its own.
int Conversing::drawMigrationOptions(RowFrame& frame)
{
    const int other = partner();
    if (!migrationOffered())
        return 1;
    const int familyId = manager->getComponent<Member>(other).family;
    struct Home
    {
        int id;
        std::string name;
        bool foodShort;
        bool levelLow;
    };
    // Filled with copies under the lock, so that neither the drawing nor moveFamily runs while it
    // is held.
    std::vector<Home> homes;
    std::string familyName;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        const FactionRegistry& view = factions;
        // The lock was free between migrationOffered and this block, so the family is looked up
        // again before it is read.
        if (view.families.count(familyId) == 0)
            return 1;
        familyName = view.getFamily(familyId).name;
        const int home = view.getFamilySettlementId(familyId);
        for (const auto& [id, name] : view.getPlayerSettlements()) {
            if (id == home)
                continue;
            const FactionStatistics& statistics = view.getSettlementStatistics(id);
            // Food is short only when less is produced than consumed: 10 against 10 is enough, 9
            // is not. A level of 0 or 1 counts as low.
            homes.push_back({id, name, statistics.producedFood < statistics.consumedFood,
                             view.getSettlement(id).level < 2});
        }
    }
    int row = 1;
    for (const Home& home : homes) {
        Kelvane::TextLabel label(Kelvane::escapeMarkup(home.name),
                                 home.foodShort || home.levelLow ? blockedRowColor() : plainRowColor(), 0);
        const PlacedRow placed = placeRow(frame, row, label);
        if (placed.hovered) {
            // A village short of food only explains itself: hovering does not select it and the
            // click is not taken.
            if (home.foodShort) {
                drawTooltipBox(*frame.renderer, placed.box, serviceMessage(684));
            } else {
                // A hamlet takes a family as the keys always let it: the tooltip tells what moving there means.
                if (home.levelLow)
                    drawTooltipBox(*frame.renderer, placed.box, serviceMessage(685));
                selectedOption = row - 1;
                if (takeClick(placed))
                    frame.confirm = true;
            }
        }
        // The selection can also reach a village short of food without the mouse; it then gets no
        // highlight and a confirming key does nothing.
        if (row - 1 == selectedOption && !home.foodShort) {
            label.color = highlightRowColor();
            if (frame.confirm) {
                // The loop goes on after the move, which is possible because homes and familyName
                // are copies that the move cannot alter.
                moveFamily(*manager, familyId, home.id);
                const Kelvane::TextLabel& message = MessageDatabase::instance().getMessage(674);
                // Takes over the whole message, with its pulse settings, before the text is
                // replaced by the one with the names filled in.
                notice = message;
                notice.text = Kelvane::safeFormat(message.text, Kelvane::escapeMarkup(familyName),
                                                  Kelvane::escapeMarkup(home.name));
                notice.color = AssetRegistry::instance().getColor(3);
            }
        }
        drawRow(frame, placed, label);
        ++row;
    }
    return row;
}
