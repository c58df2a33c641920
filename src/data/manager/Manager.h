#pragma once
// The game's entity registry: the engine registry with the game's 74 component types at their fixed
// ids, its systems in their fixed order, and the queues through which systems hand work to each other.

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/util/GridPosition.h"
#include "components/AbilityAnimation.h"
#include "data/history/WorldLocks.h"
#include "data/manager/ProgressNotice.h"
#include "data/manager/WorldMapNotice.h"

namespace Kelvane {
class InputManager;
}

struct Ability;
struct AbilityUser;
struct BuildingDefinition;
class ComponentSaveNames;
class RegionMap;
struct ProceduralMapSettings;
struct WorldRegion;
struct Crafter;
struct DamageOverTime;
struct Effects;
struct Equipment;
struct Faction;
struct Health;
struct Humanoid;
struct Member;
struct Name;
struct Position2D;
struct Relations;
struct Sight;
struct Statistics;
class SystemFactoryTable;
class WorldClock;
struct WorldRegion;

class Manager : public Kelvane::Manager
{
  public:
    using AfterRebuild = std::function<void(Manager&)>;

    // The game's registry; the first call registers the component types and the systems.
    static Manager& instance();

    // Its lock has its place in the world's lock order, between the caravans and the region list.
    Manager() : Kelvane::Manager(static_cast<int>(WorldLockRank::Manager), "Manager") {}
    ~Manager() override;

    // One empty storage per component type, at ids 1 to 74. Throws std::logic_error, registering
    // nothing, when storages are registered already (reset first).
    void registerComponents();
    // Builds, in registration order, every system whose factory the table holds. Throws
    // std::logic_error when the list holds systems already; a failing factory's exception leaves the
    // systems built before it in the list.
    void registerSystems();
    void registerSystems(const SystemFactoryTable& factories);

    // Empties the registry (reset) and registers the component types and the systems again, then
    // calls `then`. Asked for while a phase runs (a system's slot starting a new game), it happens
    // after the pass has ended, so no system is destroyed while its own slot runs; the table must
    // last until then.
    void rebuild(AfterRebuild then = {});
    void rebuild(const SystemFactoryTable& factories, AfterRebuild then = {});

    // Throws std::logic_error while a phase runs: use rebuild.
    void reset() override;

    // The four phases, each calling one slot of every system in list order.
    void updateSystems(float elapsedMs);
    void inputSystems();
    void drawWorldSystems(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera);
    void drawUISystems(Kelvane::Renderer& renderer);
    bool isRunningPhase() const { return passDepth > 0; }

    // Folds the clock's whole days into its calendar and takes the folded minutes off every time
    // value the components keep on the clock's minute counter, so that their distance to now stays.
    // Defined with the clock, in the core layer.
    void advanceCalendar(WorldClock& clock);

    // Entity blocks (data/manager/EntityBlocks.h), with the save names of the loaded message texts.
    // No lock is taken: the caller holds `mutex`, shared to write and exclusive to read.
    // Appends the entity's block; nothing for entity 0 or an entity without a Name.
    void serializeEntity(std::string& text, int entity);
    // The same with a table of save names taken once for a whole file.
    void serializeEntity(std::string& text, int entity, const ComponentSaveNames& names);
    // Applies one component line to a registered entity; a save name no type is read under does nothing.
    void deserializeEntity(int entity, const std::string& definitionId, std::string_view saveName,
                           std::string_view text);
    // Reads every block of a file's text, skipping damaged ones with a line in "errors.log" naming
    // `fileName`; returns the entities the text brought in, for the fix-ups that concern only those.
    std::vector<int> readEntityBlocks(std::string_view text, const std::string& fileName);

    // State derived from definitions or from other entities, rebuilt after a file of blocks was read.
    // Defined with the region map, in the core layer.
    // Felari ears for portraits saved before they had an ears layer.
    void restoreEarLayers();
    void restoreItemQuality();
    void recomputeCraftedItems();
    // Open doors and lids take their open state from their definition again. Only for the entities the
    // file brought in: the fix-up swaps state, so a second pass over the same entity would spoil it.
    void restoreOpenedState(const std::vector<int>& entities);
    // Controlled creatures side with their controller's tags, party members with the player's.
    void restoreAllegiances();

    // Makes the player's entity from the given components and the game's fixed ones, and makes it the
    // player (data/manager/PlayerEntity.h). Throws std::runtime_error, making nothing, when no tag is
    // marked as the player's.
    int createPlayerEntity(const Kelvane::GridPosition& position, const Name& name,
                           const Statistics& statistics, const AbilityUser& abilityUser, const Health& health,
                           const Sight& sight, const Equipment& equipment, const Crafter& crafter,
                           const Humanoid& humanoid);
    // A plain player at (0, 0, 0) for the character creation to adjust.
    int createDefaultPlayer();
    // A loaded player's glyph: the save keeps only its portrait layers, and the player has no definition
    // to take the frames from, so it gets those it was made with; without a frame nothing is drawn.
    void restorePlayerGlyph();

    // Adds the entity, unless it is the player, and the named entities its equipment holds (worn, carried
    // and the further slots). Defined with the entity save files, in the core layer.
    void collectEntityWithItems(std::set<int>& ids, int entity) const;

    // Travel between the world map and a region's map; defined with the maps, in the layers that hold
    // them. Main thread, while the game screen is current.
    // Takes the player from the world map into region `regionIndex`: its map loaded, or made and saved
    // on the first visit; the player at the settlement or on the arrival edge, the party around it;
    // then the world is saved. Nothing changes when the region's biome has no map settings or no tile
    // of its surface can be entered; the answer says which.
    enum class RegionEntry { Entered, NoSuchRegion, NoMapForItsLand, NowhereToStand };
    RegionEntry enterRegion(int regionIndex);
    // A creature put on another tile by anything but its own step drops the walk and the step it had
    // planned: both start from its old tile and would take it across the map at once.
    void planAgainFromHere(int entity);
    // Every party member on a free tile near the player; the no-position value when none is left.
    void placeParty(int regionIndex, const Kelvane::GridPosition& playerPosition);
    // Marks map layers as remembered: with settlementOnly the levels of the region's buildings (a new
    // game), otherwise the surface.
    void revealRegion(RegionMap& map, bool settlementOnly);
    // Brings a revisited region's settlement up to date with the map settings; world generation's.
    void refreshRegionSettlement(int regionIndex, const WorldRegion& region,
                                 const ProceduralMapSettings& settings);
    // A revisited region's settlement buildings that were founded since its map was made, placed on
    // the loaded map; world generation's.
    void placePendingBuildings(int regionIndex, const WorldRegion& region, const ProceduralMapSettings& settings);
    // The player walks off the region's map at its tile (edgeX, edgeY) onto the neighbouring world
    // tile. False, with nothing changed, when no world tile lies there (an edge of a world that does
    // not wrap).
    bool leaveRegionToWorldMap(int edgeX, int edgeY);
    // The player's infravision, all-round sight and infravision-penalty flags from its equipment and
    // race.
    void updatePlayerSightFlags();
    // The entity's effects, added empty when it has none. An entity that no longer exists (a stale
    // tile layer) gets a detached, emptied record instead of a phantom component.
    Effects& getOrAddEffects(int entity);

    // Ability operations on entities; defined with the abilities, in the systems layer.
    // The amount joins the entity's revenge values, which keep the newest few.
    void rememberDamageTaken(int entity, int amount);
    // Lengthens the first running effect of a timed kind by `factor` of what is left after `offset`
    // minutes, or strengthens a damage over time's pool by `factor`; one line tells the player. The
    // entity holds Effects.
    void prolongEffects(int entity, int effectKind, float factor, float offset);
    void reportProlongedDamageOverTime(int entity, int effectKind, const DamageOverTime& entry);
    // Stacks lapse together: an expired stacker starts again from 0. Capped at the stacker's maximum.
    void addStackerStacks(const std::string& stackerName, int entity, float extraTime, int count);
    // One stack of every stacker the entity's passives tie to one of the damage types.
    void addPassiveStacks(int entity, const std::vector<int>& damageTypes, float extraTime);
    // Death damage slakes and holy damage parches the consumers of races that drink from it; too much
    // parching kills.
    void applyDamageThirst(int attacker, int victim, bool death, bool holy, float amount, float divisor);
    // Every acting creature's time is within 2 minutes of `time`.
    bool actorsCaughtUp(float time);
    // The parry chance the entity's effects, amplifiers and stacks add at `time`.
    int effectParryChance(int entity, float time);
    // The entity's mind turns to the controller's side: it befriends the controller, forgets its
    // hostilities and targets the nearest creature hostile to the controller; every other mind forgets
    // its hostility towards it. Defined with the items and social rules, in the systems layer.
    void switchAllegiance(int controller, int entity);
    // The use's weapon becomes the right hand's weapon, else the left hand's; otherwise it stays.
    void pickAbilityWeapon(int entity, AbilityUser& user);
    // How often an ability granted by an item can still be used: the item's stack, or its durability
    // over the wear of a use; 0 without an item.
    int remainingAbilityUses(const Ability& ability);
    // Whether an effect of the same ability is on the entity; logged under `logName` when it is.
    bool isAbilityApplied(int entity, const Ability& ability, std::string_view logName);
    // A corpse item, or a corpse-tagged creature the owner controls.
    bool isCorpseFor(int entity, int owner);
    // A summoned creature or thing of the definition at the position, siding with the summoner (0:
    // nobody) for `duration` minutes (forever when not positive). 0 when the definition makes nothing.
    int spawnSummon(const std::string& definitionName, int summoner, float timeOffset, float duration,
                    const Kelvane::GridPosition& position);

    // The world's death bookkeeping, defined in the game core. Every death goes through recordWorldDeath
    // under one DeathLocks guard (data/history/DeathLocks.h) over this manager.
    // The entity leaves the world: off its tile; a person (Persona and Member) stays as a dead record,
    // dated `year`, `day` and with its `cause` (a "death_causes" id), out of its family, workplace,
    // company and caravan, its offices passed on and its living components gone; anything else is
    // destroyed. A person already dead is left as it is. The player's entity stays whole.
    void recordWorldDeath(int entity, int year, int day, int cause);
    // The oldest living son, else daughter, of the family among the relations of `kind`, outside any
    // company; the later of equally old ones. 0 when none.
    int findHeir(const Relations& relations, int familyId, int kind);
    // Every office of the dead `entity` (as `member`, its Member before death) to its heir: children
    // first, then siblings; a settlement's stays vacant.
    void passOnOffices(int entity, const Member& member, int year, int day);
    // What only a living being needs goes, and the things it carries are destroyed.
    void removeLivingComponents(int entity);
    // A living person grown past its race's childhood; a person of no race counts as grown. Needs
    // Persona and Humanoid.
    bool isOfAge(int entity);

    // Whether a creature at `from` can aim at the target: it exists with a name and a place in the same
    // world region, and stands next to `from` or has a neighbour tile one can step on. The reason for a
    // refusal goes to the current log under `logName`. Defined with the fighting rules, in the systems
    // layer.
    bool isTargetReachable(const Position2D& from, int target, std::string_view logName);

    // Ability checks on creatures; defined with the abilities, in the systems layer. Lines go to the
    // current log under `logName`.
    // Silenced (fear: frightened, unless the use aims a neutralizing ability at the entity itself) at
    // `now`: the use is cleared and the player told.
    bool isSilenced(int entity, AbilityUser& user, float now);
    bool isFrightened(int entity, AbilityUser& user, float now);
    // Whether the equipment holds the ability's item, item type and ammunition costs.
    bool canPayItemCost(int entity, const Ability& ability, std::string_view logName);
    // Whether the things in the entity's hands meet the ability's requirement lists; otherwise the
    // candidate at `index` leaves the list and `index` steps back by one.
    bool meetsAbilityRequirements(int entity, std::vector<int>& candidates, int& index, const Ability& ability,
                                  std::string_view logName);
    // The worn slots, then the carried items, meet a named cost (by definition id) and a typed cost;
    // true once both are met. A flag already set stays set.
    bool findItemCostInEquipment(const std::string& costName, int costItemType, bool& nameMet, bool& typeMet,
                                 const Equipment& equipment);
    // The same over the layers of the listed tiles; an item type 18 is met by a corpse for the entity.
    bool findItemCostOnTiles(int entity, const RegionMap& region, const std::vector<Kelvane::GridPosition>& positions,
                             bool nameMet, bool typeMet, const std::string& costName, int costItemType);

    // Makes `holder` (0: nobody) the leader of a family, settlement or state record (office 1, 2 or 3)
    // and keeps the office maps of the old and the new leader in step with it; a settlement's leader
    // also leads the settlement's first company. Defined with the world's records; the caller holds the
    // faction lock and the manager's lock exclusively, and for a settlement the company lock too.
    void setOfficeHolder(unsigned holder, Faction& record, int office);
    // A worker changes buildings: its workplace becomes `workplace`, it joins `to`'s workers and leaves
    // `from`'s, the change is dated up to `daysBack` days ago in the history (owner: the family or
    // company the event names) and the worker becomes `to`'s occupation. The caller holds the building
    // lock through `locks`, which lets the manager and the buildings go while the occupation is applied.
    // Defined with the history's moves.
    void moveEntityToBuilding(int entity, const Faction& settlement, int owner, BuildingDefinition& from,
                              BuildingDefinition& to, unsigned workplace, int daysBack, WorldLockSet& locks);

    // Age rules of the character data; they are defined with it.
    int lifeStageOf(int entity);
    int oldAgePenalty(int entity);
    int halfOldAgePenalty(int entity);
    int ageBeyondThreshold(int entity);

    // Settlement questions about people, defined with the settlement queries. The caller holds this
    // manager's lock shared and the faction lock, exclusively for the count, which drops members that no
    // longer exist from their families; the count also reads the settlement's company under its lock.
    // Members of its families younger than their race's childhood, and company members no older, in `year`.
    int countSettlementChildren(int settlementId, int year);
    // The player, in input state 6, stands in a settlement of the player's own of level 2 or more. The
    // caller also holds the region list's lock.
    bool isPlayerInOwnSettlement(const std::vector<WorldRegion>& regions);

    // Not owned: the running game's input state, set by every screen that drives the systems.
    Kelvane::InputManager* inputManager = nullptr;
    // Entities whose health may have reached zero; handled lowest id first.
    std::set<int> deathCandidates;
    // While set, the world stands still for whoever holds it: no tile steps are taken and nothing falls.
    bool holdFlag = false;
    // Ability animations, appended at the back and played from the front one at a time. The first
    // waits while a blocking animation runs; the second does not.
    std::deque<AbilityAnimation> animationQueue;
    std::deque<AbilityAnimation> immediateAnimationQueue;
    std::deque<ProgressNotice> progressNotices;
    // Pushed by the arrivals of world map travel, taken from the front by the world map tab.
    std::deque<WorldMapNotice> worldMapNotices;
    // Set by the first instance call, before it registers.
    bool registered = false;

  private:
    struct PendingRebuild
    {
        const SystemFactoryTable* factories;
        AfterRebuild then;
    };

    template <typename Slot> void runPhase(Slot slot);
    void rebuildNow(const SystemFactoryTable& factories, const AfterRebuild& then);
    void runPendingRebuilds();

    int passDepth = 0;
    std::vector<PendingRebuild> pendingRebuilds;
};
