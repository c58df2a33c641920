// Turning the choices of the three creation pages into the player: its components, its family, its
// items, its place in the home region, the first save and the start of the game.

#include <algorithm>
#include <map>
#include <set>
#include <shared_mutex>
#include <utility>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "components/Tags.h"
#include "components/Tool.h"
#include "core/ScreenId.h"
#include "core/Tutorial.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveOccasions.h"
#include "data/abilities/GrantAbility.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/GameDifficulty.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/RegisteredComponents.h"
#include "data/skills/SkillDatabase.h"
#include "platform/SteamAchievements.h"
#include "systems/items/ItemHelper.h"
#include "ui/frontend/FamilyRelations.h"
#include "ui/frontend/NewCharacterWorld.h"
#include "ui/frontend/PlayerCreationScreen.h"

namespace {

// Used when a race's ages table has no entry under key 0; createPlayerCharacter subtracts it from
// the clock's year.
constexpr int creationChildAge = 16;
constexpr int creationYearsPastChildhood = 4;
constexpr float creationArrivalMinutes = 150.0f;
constexpr int creationRitualBirthOption = 8;
constexpr int creationTutorialState = 18;
constexpr int creationWelcomeSubject = 1;
constexpr int creationMovementSubject = 3;
// Counted to each side of the start region: 8 + 1 + 8 gives the 17 cells of a side, so 289 cells
// are searched.
constexpr int creationRevealRadius = 8;

// Item types that go onto the body at once rather than stay in the backpack.
bool equippedAtStart(int itemType)
{
    // Both ends of the range count, so 1 and 15 are equipped while 0 and 16 stay in the backpack;
    // 21 is the single value accepted outside it.
    return (itemType >= 1 && itemType <= 15) || itemType == 21;
}

} // namespace

// Lists the cells around the region, shuffles them and walks them until one decides the outcome. A
// special location still unknown but of a difficulty other than 1 is passed over and the search
// goes on, so a call can end with nothing revealed. An index outside the grid, or an empty world,
// changes nothing.
void revealNearbySpecialLocation(WorldRegions& world, int regionIndex)
{
    const int n = world.size;
    if (n <= 0 || regionIndex < 0 || regionIndex >= n * n)
        return;
    // Regions are numbered row by row: in a world 100 wide, region 205 is x 5, y 2. The lookup
    // below rebuilds the index in the same way.
    const int startX = regionIndex % n;
    const int startY = regionIndex / n;
    std::vector<std::pair<int, int>> cells;
    for (int dy = -creationRevealRadius; dy <= creationRevealRadius; ++dy)
        for (int dx = -creationRevealRadius; dx <= creationRevealRadius; ++dx)
            cells.emplace_back(startX + dx, startY + dy);
    // Shuffles from the back: each step swaps the last unsettled cell with one picked at or before
    // it. Without this the walk would always favour the low x and y corner of the square.
    for (std::size_t i = cells.size(); i > 1; --i)
        std::swap(cells[i - 1], cells[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(i) - 1))]);
    // A wrapping axis folds back into the grid; a cell past an edge that does not wrap is not there.
    const auto fold = [n](int value, bool wraps) { return wraps ? ((value % n) + n) % n : value; };
    for (const auto& [rawX, rawY] : cells) {
        // The remainder of a negative number is negative in C++, hence the second step in fold:
        // with n = 100 and wrapping, -3 gives -3, then 97. Without wrapping it stays -3 and the
        // bounds check drops it.
        const int x = fold(rawX, world.settings.horizontalWrap);
        const int y = fold(rawY, world.settings.verticalWrap);
        if (x < 0 || y < 0 || x >= n || y >= n)
            continue;
        WorldRegion& region = world.getRegion(x + n * y);
        if (region.specialLocation.empty())
            continue;
        // Any state other than 0 counts as known and ends the whole search, so a start close to a
        // known location gets no second one.
        if (region.specialLocationState != 0)
            return;
        if (LocationDatabase::instance().getSpecialLocation(region.specialLocation).difficulty == 1) {
            region.specialLocationState = 1;
            return;
        }
    }
}

// Counts at most two statistics: one for the race, if its id is in the table, and one for the
// difficulty in every case. Race "10" at difficulty 1 counts 6 and 12.
void recordNewCharacterStats(const std::string& raceId, int difficulty, Kelvane::SteamAchievements& achievements)
{
    static const std::map<std::string, int> raceStats{{"0", 2}, {"1", 4}, {"2", 3}, {"10", 6}, {"26", 5}};
    if (const auto found = raceStats.find(raceId); found != raceStats.end())
        countStatistic(found->second, achievements);
    // The clamp keeps the statistic within 11 to 13; a difficulty of 5 counts as 2 and so adds to
    // 13.
    countStatistic(11 + std::clamp(difficulty, 0, 2), achievements);
}

void placeAtPlayersFeet(Manager& manager, int player, const std::vector<int>& items)
{
    if (items.empty() || !manager.has<Position2D>(player))
        return;
    // Tile and region are copied out before the loop, because getOrAdd may add Position2D
    // components while it runs and nothing below should depend on this reference still holding.
    const Position2D& at = manager.getComponent<Position2D>(player);
    const Kelvane::GridPosition tile = at.grid();
    const int region = at.region;
    for (int item : items) {
        Position2D& placed = manager.getOrAdd<Position2D>(item);
        placed.x = tile.x;
        placed.y = tile.y;
        placed.z = tile.z;
        placed.region = region;
        // The item is entered in the current RegionMap, so the player's region must already be the
        // loaded one; createPlayerCharacter calls this only after enterRegion.
        RegionMap::instance().insertLayer(makeTileEntry(manager, item), tile);
    }
}

// Gathers three lists in order (chosen items, the race's, the base items), creates an entity for
// each entry and puts it into the player's Equipment. Returns the items that found no room; they
// have no place in the world yet, and the caller must lay them down once a region is entered.
std::vector<int> PlayerCreationScreen::giveStartingItems(int player)
{
    Manager& manager = Manager::instance();
    const CharacterDatabase& characters = CharacterDatabase::instance();
    EntityDatabase& entities = EntityDatabase::instance();
    manager.getComponent<Equipment>(player).gold = characters.startingGold;
    std::vector<std::pair<std::string, int>> items = characterPage.chosenStartingItems();
    // What the people's own start names, then what every character starts with.
    const std::vector<std::pair<std::string, int>>& ownItems = characters.getRaceById(characterPage.raceId).items;
    items.insert(items.end(), ownItems.begin(), ownItems.end());
    // Base items are checked before anything is created: an id whose definition has no "item"
    // section is logged and left out, and the rest of the kit is still given.
    for (const auto& [id, amount] : characters.baseItems) {
        const nlohmann::json& definition = entities.getDefinitionJson(id);
        if (definition.is_object() && definition.contains("item")) {
            items.emplace_back(id, amount);
            continue;
        }
        const std::string name = definition.is_object() ? definition.value("name", std::string()) : std::string();
        Kelvane::getLogger("errors.log")->error("Unable to add base item {} {} x{}", id, name, amount);
    }
    std::vector<int> unplaced;
    for (const auto& [id, amount] : items) {
        const int item = entities.createEntity(id, Kelvane::noPosition, manager);
        if (item == 0)
            continue;
        // The count is set before the item goes into the container, so that a merge with a stack
        // already there adds the full amount.
        if (amount > 1 && manager.has<Stackable>(item))
            manager.getComponent<Stackable>(item).count = amount;
        // Read before putInContainer, since a merge into an existing stack can remove this entity;
        // the contains check below then keeps a removed id out of the equip queue.
        const bool equipsAtStart =
            manager.has<Item>(item) && equippedAtStart(manager.getComponent<Item>(item).itemType);
        // Fetched anew for each item, after createEntity has added components for the new entity.
        Equipment& equipment = manager.getComponent<Equipment>(player);
        // Kits overlap (a people's biscuits and everyone's): like a pick-up, a kind already carried
        // gains the count instead of taking a second cell.
        if (!ItemHelper::putInContainer(manager, item, equipment, false, true))
            unplaced.push_back(item);
        else if (equipsAtStart && manager.entities.contains(item))
            equipment.equipQueue.push_back(static_cast<std::uint32_t>(item));
    }
    // Done once after the loop, when every stack has its final count.
    ItemHelper::recomputeCarriedWeight(manager, manager.getComponent<Equipment>(player));
    return unplaced;
}

// Builds the player step by step from the pages' choices, then starts the game. The order matters:
// the components come before the items, the items before the region is entered, and the save after
// everything that changes the player or the world. An exception thrown on the way reaches onNext,
// which reports it and stays on the page; the statistics and the change of screen come last and
// are then not reached.
void PlayerCreationScreen::createPlayerCharacter()
{
    const int settlementId = locationPage.chosenSettlement;
    const int familyId = locationPage.chosenFamily;
    if (settlementId == -1)
        return;
    Manager& manager = Manager::instance();
    const CharacterDatabase& characters = CharacterDatabase::instance();
    const std::string raceId = characterPage.raceId;
    const Race& race = characters.getRaceById(raceId);
    const int player = manager.createDefaultPlayer();
    {
        // The player carries its own race's tags, not those of the factory's default race.
        Tags& tags = manager.getComponent<Tags>(player);
        // A race id missing from the table leaves the player with the player tag alone.
        tags.tags.clear();
        if (characters.races.contains(raceId))
            tags.tags = race.tags;
        tags.tags.push_back(characters.getPlayerTag());
    }

    manager.getComponent<Glyph>(player).layers = characterPage.portraitLayers();
    WorldClock& clock = WorldClock::instance();
    {
        Persona& persona = manager.getComponent<Persona>(player);
        persona.birthDay = Kelvane::randomInt(1, std::max(1, clock.daysPerYear));
        const auto child = race.ages.find(0);
        // With the clock in year 500 and a child age of 12, the birth year is 500 - 12 - 4 = 484;
        // with the fallback of 16 it is 480.
        persona.birthYear = clock.year - (child == race.ages.end() ? creationChildAge : child->second) -
                            creationYearsPastChildhood;
        persona.value1 = settlementId;
    }
    characterPage.applyStartingSkills(manager, player);
    {
        Humanoid& humanoid = manager.getComponent<Humanoid>(player);
        humanoid.race = raceId;
        humanoid.subrace = characterPage.subraceId;
        humanoid.gender = characterPage.sex;
    }
    SkillDatabase& skills = SkillDatabase::instance();
    std::map<int, int> toolLevels;
    bool infravision = false;
    bool tools = false;
    // Collects what the race's passives grant before touching any component. Several passives may
    // name the same tool kind, and the highest level wins: levels 1 and 2 for one kind give 2.
    for (const std::string& name : race.passives) {
        for (const PassiveProperty& property : skills.getPassive(name).properties) {
            if (property.kind == PassivePropertyKind::Infravision)
                infravision = true;
            if (property.kind == PassivePropertyKind::ToolType) {
                tools = true;
                int& level = toolLevels[property.value.asInt()];
                level = std::max(level, property.secondaryValue.asInt());
            }
        }
    }
    if (infravision)
        manager.getComponent<Sight>(player).infravision = true;
    if (tools) {
        if (!manager.has<Tool>(player))
            manager.addComponent(player, Tool{});
        Tool& tool = manager.getComponent<Tool>(player);
        // Qualities the player already holds are never lowered: a held 3 against a granted 2 stays
        // 3.
        for (const auto& [kind, level] : toolLevels) {
            const auto held = tool.qualities.find(kind);
            tool.qualities[kind] = held == tool.qualities.end() ? level : std::max(held->second, level);
        }
    }
    {
        Name& name = manager.getComponent<Name>(player);
        // An empty name box means a random name for the chosen race and sex. The surname is not
        // part of it; it goes into the suffix further down.
        name.name = characterPage.nameBox.text.empty()
                        ? EntityDatabase::instance().nameLists().randomName(raceId, characterPage.sex)
                        : characterPage.nameBox.text;
        name.customName = name.name;
    }
    // Added even without a family; the id is then zero or negative, and the branch below treats
    // such a player as an orphan.
    Member member;
    member.family = familyId;
    manager.addComponent(player, member);

    if (familyId > 0) {
        std::set<unsigned> members;
        std::string familyName;
        {
            FactionRegistry& factions = FactionRegistry::instance();
            // The write lock covers joining the family and copying its members and name. The
            // reference to the family is used only inside this block; the copies serve the suffix
            // and the relations after the lock is released.
            WorldWriteLock guard(factions.lock);
            factions.addFamilyMember(static_cast<unsigned>(player), familyId);
            const Faction& family = std::as_const(factions).getFamily(familyId);
            members = std::set<unsigned>(family.members.begin(), family.members.end());
            familyName = family.name;
        }
        manager.getComponent<Name>(player).suffix = familyName;
        // One tag of the race with the option is enough to set this for all the relations made
        // below.
        bool ritualBirth = false;
        for (const std::string& tag : race.tags)
            ritualBirth = ritualBirth || characters.tagHasOption(tag, creationRitualBirthOption);
        joinFamilyRelations(manager, player, members, ritualBirth);
    } else {
        manager.getComponent<Name>(player).suffix = race.orphanSurname;
    }
    // No region is entered yet, so items without room are kept aside until placeAtPlayersFeet can
    // put them on the map.
    const std::vector<int> unplaced = giveStartingItems(player);

    int regionIndex = 0;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        // The read lock is held just long enough to copy the region number, and is released before
        // the region is entered.
        WorldReadLock guard(factions.lock);
        regionIndex = std::as_const(factions).getSettlement(settlementId).region;
    }
    // The clock moves on before the region is entered, so entering already sees the later time.
    clock.advance(creationArrivalMinutes);
    manager.enterRegion(regionIndex);
    RegionMap& map = RegionMap::instance();
    manager.revealRegion(map, true);
    placeAtPlayersFeet(manager, player, unplaced);

    EntityDatabase& entities = EntityDatabase::instance();
    {
        // Base and race recipes go through the same filter: an id whose definition has no
        // "craftable" section is skipped without a log entry.
        std::vector<std::string> recipes = characters.baseRecipes;
        recipes.insert(recipes.end(), race.recipes.begin(), race.recipes.end());
        Crafter& crafter = manager.getComponent<Crafter>(player);
        for (const std::string& recipe : recipes) {
            const nlohmann::json& definition = entities.getDefinitionJson(recipe);
            if (definition.is_object() && definition.contains("craftable"))
                crafter.knownRecipes.insert(recipe);
        }
    }
    for (const std::string& ability : characters.baseAbilities)
        grantAbility(manager, player, ability);

    Tutorial& tutorial = Tutorial::instance();
    tutorial.activateSubject(creationWelcomeSubject, true);
    tutorial.activateSubject(creationMovementSubject, true);
    // The player gets the tutorial state only if the welcome subject is still unread; this is
    // asked before dismissAll runs.
    if (!tutorial.isRead(creationWelcomeSubject))
        manager.getComponent<Player>(player).state = creationTutorialState;
    tutorial.dismissAll();

    // Comes before the save so that a newly known location is already set in the world being
    // saved.
    revealNearbySpecialLocation(map.worldRegions, regionIndex);
    saveOccasion(manager, SaveOccasion::WholeWorld);
    recordNewCharacterStats(raceId, gameDifficulty.load(), Kelvane::SteamAchievements::instance());
    if (getOwner())
        getOwner()->switchScreen(ScreenId::Game);
}
