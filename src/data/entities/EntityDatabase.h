#pragma once
// The registry of entity definitions: one JSON object per kind of thing that can exist in the world,
// from the "entities" folders of the loaded mods. It hands each definition's data to the entity
// templates when definitions load, keeps a parsed record of every layer definition, the animations and
// the race name lists, and spawns entities from definitions.
//
// Threads: filled on the main thread while the mods load, when nothing else reads it, and only read
// afterwards (the entity editor's putDefinition aside). Spawning may run on the history tasks too: it
// only reads the registry and serialises on the target manager's lock. The cached tables are built
// during the load, so concurrent readers never build them.
//
// Bad definition data is outside input: a definition whose templates cannot be read is skipped with an
// error naming it and the key; a spawn that hits a bad value logs the same way (once per definition
// and load) and spawns nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/util/GridPosition.h"
#include "data/entities/DefinitionOrigin.h"
#include "data/entities/EntityDefinition.h"
#include "data/entities/EntityServices.h"
#include "data/entities/EquipmentPlan.h"
#include "data/entities/NameLists.h"
#include "data/entities/NameTable.h"
#include "data/entities/TileLayer.h"

struct CraftingRecipe;
struct Equipment;
struct RolePlan;
struct SpawnPlan;

// Resource definition id to count: the ingredients of a craftable.
using IngredientMap = std::map<std::string, int>;

// The target manager's exclusive lock as the factory holds it; the readers that spawn nested items
// release and take it again through it.
using ManagerLock = std::unique_lock<Kelvane::RankedSharedMutex>;

class EntityDatabase
{
  public:
    static EntityDatabase& instance();

    EntityDatabase(const EntityDatabase&) = delete;
    EntityDatabase& operator=(const EntityDatabase&) = delete;

    void setServices(EntityServices services);
    const EntityServices& services() const { return services_; }

    // Hand-over from the mod loader.
    // Replaces the definitions, refreshes the templates of each (ascending id), rebuilds the layer
    // records and the cached tables. An empty map clears all definitions; the templates stay.
    // `origins` (by id) let the messages about a definition's data name its mod and file.
    void loadDefinitions(std::map<std::string, nlohmann::json> definitions,
                         std::map<std::string, DefinitionOrigin> origins = {});
    void setAnimations(std::map<std::string, nlohmann::json> animations);
    void clearAnimations() { animations_.clear(); }
    const std::map<std::string, nlohmann::json>& animations() const { return animations_; }
    NameLists& nameLists() { return nameLists_; }
    const NameLists& nameLists() const { return nameLists_; }
    const std::map<std::string, nlohmann::json>& definitions() const { return definitions_; }
    // Set once by the service start-up.
    bool started = false;

    // Spawning.
    // 0 when no definition has the id, or when the definition's data is bad (logged).
    int createEntity(const std::string& definitionId, const Kelvane::GridPosition& position,
                     Kelvane::Manager& manager, int entity = 0, int region = -1, int gender = 0,
                     const IngredientMap& ingredientOverride = {});
    int createNewEntity(Kelvane::Manager& manager, const std::string& definitionId,
                        const Kelvane::GridPosition& position, int region = -1, int gender = 0,
                        const IngredientMap& ingredientOverride = {});
    // Builds the entity (a new id when `entity` is 0) and returns its id. The caller must not hold the
    // manager's lock. Throws DataReadError naming the definition and key on bad data; the entity is
    // then left without components (destroyed when the id was new here).
    int spawnFromDefinition(Kelvane::Manager& manager, const nlohmann::json& definition,
                            const Kelvane::GridPosition& position, int region, int entity, int gender,
                            const IngredientMap& ingredientOverride);
    // Turns a living person into another definition: new statistics roll, skills, health, equipment
    // for empty slots, occupation, abilities, speed, mind and dialogues. Nothing for the player or
    // when the entity has that definition already. Takes the manager's lock itself.
    void applyDefinition(Kelvane::Manager& manager, int entity, const std::string& definitionId);
    // The ingredient map a spawned craftable gets in a region.
    IngredientMap chooseIngredients(int region, const CraftingRecipe& recipe) const;

    // Predicates.
    bool isStackable(const std::string& id) const;
    bool isOpenableOrConnector(const std::string& id) const;
    bool isCraftable(const std::string& id) const;
    bool isResource(const std::string& id) const;
    bool isFood(const std::string& id) const;
    bool hasWater(const std::string& id) const;

    // Layer definitions and tile entries.
    EntityDefinition buildLayerDefinition(const std::string& id) const;
    bool isLayerDefinition(const std::string& id) const;
    bool needsEntity(const std::string& id) const;
    // The layer of an entity-less tile of that definition; the default layer for other ids.
    TileLayer makeTileEntry(const std::string& id) const;
    // True when makeTileEntry(id) gives the same layer on every call: no start frame is drawn at random.
    bool makesSameTileEntry(const std::string& id) const;
    // Of the layer's entity in `manager`, or of its definition's record for an entity-less layer; a
    // shared default when neither has one. Valid until the definitions reload or the entity changes.
    const Name& getName(const TileLayer& layer, Kelvane::Manager& manager) const;
    const Background& getBackground(const TileLayer& layer, Kelvane::Manager& manager) const;
    const Glyph& getGlyph(const TileLayer& layer, Kelvane::Manager& manager) const;
    const std::vector<EntityDefinition>& layerDefinitions() const { return layerDefinitions_; }

    // Catalogue queries; every walk goes in ascending definition id order.
    nlohmann::json searchDefinitions(const std::string& text) const;
    nlohmann::json craftableItemsIn(const std::string& text, const std::set<std::string>& ids,
                                    const std::vector<int>& itemTypes) const;
    nlohmann::json craftableStructuresIn(const std::string& text, const std::set<std::string>& ids) const;
    nlohmann::json foodDefinitions() const;
    // Built with the definitions, so safe to read from any thread; ordered, so walks over them are the
    // same on every run.
    const std::map<std::string, int>& getFoodTable() const { return foodTable_; }
    const std::map<std::string, int>& getValueTable() const { return valueTable_; }
    const std::map<std::string, int>& getFuelTable() const { return fuelTable_; }
    // The same tables hashed, for asking one id at a time.
    const NameTable& foodNumbers() const { return foodNumbers_; }
    const NameTable& valueNumbers() const { return valueNumbers_; }
    const NameTable& fuelNumbers() const { return fuelNumbers_; }
    nlohmann::json resourceItemsOfType(int resourceType) const;
    // -1 for a definition without a resource, and for an id no definition has.
    int getResourceType(const std::string& id) const;
    nlohmann::json mapConnectorDefinitions() const;
    nlohmann::json itemDefinitions() const;
    std::vector<nlohmann::json> craftableValuables() const;
    nlohmann::json tradeGoods() const;
    nlohmann::json weaponDefinitions(int weaponType) const;
    nlohmann::json armorDefinitions(int itemType) const;
    nlohmann::json actorDefinitions(int level) const;
    nlohmann::json definitionsEquipping(const std::string& id) const;
    nlohmann::json definitionsProducing(const std::string& id) const;
    nlohmann::json recipesUsing(const std::string& resourceId) const;
    std::map<std::string, std::string> listDisplayNames() const;
    // A null value for an unknown id.
    const nlohmann::json& getDefinitionJson(const std::string& id) const;
    // The entity editor's store: replaces the definition of its "id" and its products.
    void putDefinition(const nlohmann::json& definition);
    // Reads a definition as loadDefinitions does, storing nothing: throws the error the load would log
    // and leave the definition out for.
    static void readAsLoaded(const nlohmann::json& definition);
    // "<id> of mod <mod> from file <file>", or the id alone when its origin is not known.
    std::string describeDefinition(const std::string& id) const;
    // The mod and file a definition was read from or last written to, when known.
    std::optional<DefinitionOrigin> originOf(const std::string& id) const;
    void setOrigin(const std::string& id, DefinitionOrigin origin);
    void rebuildLayerDefinitions();
    int corpseLiquidType(const std::string& id) const;
    // Spawns the first pool definition of that liquid; 0 when there is none.
    int spawnBaseLiquid(int liquidType, Kelvane::Manager& manager, const Kelvane::GridPosition& position,
                        int region);

    // The equipment of a definition's plan; the caller holds `lock` on `manager`.
    void readEquipment(Kelvane::Manager& manager, ManagerLock& lock, const EquipmentPlan& plan, int entity,
                       int region);

  private:
    EntityDatabase();

    // Fills one slot from its entry list. Looks the wearer's Equipment up again after the nested
    // spawn, since other threads may change the manager while the lock is released.
    void spawnSlotItem(Kelvane::Manager& manager, ManagerLock& lock, int entity,
                       const EquipmentPlan::Slot& slot, int region);
    int spawnNestedItem(Kelvane::Manager& manager, ManagerLock& lock, const std::string& definitionId,
                        int region);
    int spawnFromPlan(Kelvane::Manager& manager, const SpawnPlan& plan, const Kelvane::GridPosition& position,
                      int region, int entity, int gender, const IngredientMap& ingredientOverride);
    // The plan of a stored definition, made once per definition as stored; null for an unknown id.
    std::shared_ptr<const SpawnPlan> spawnPlanOf(const std::string& id);
    void rebuildCachedTables();
    const EntityDefinition* findLayerDefinition(const std::string& id) const;
    void reportSpawnFailure(const std::string& definitionId, const std::string& reason);
    // What re-defining a person reads of a stored definition, read once per definition as stored: its
    // equipment is read while the nested item spawns let the editor store definitions.
    std::shared_ptr<const RolePlan> rolePlanOf(const std::string& id, const nlohmann::json& definition);
    // Every stored definition may have changed (the one of `id`, or all for null): no copy or plan made
    // before is handed out again.
    void dropDefinitionCopies(const std::string* id);

    EntityServices services_;
    const nlohmann::json emptyDefinition_;
    NameLists nameLists_;
    std::vector<EntityDefinition> layerDefinitions_;
    // Definition id to its record's position in layerDefinitions_; the first record of an id wins.
    std::unordered_map<std::string, std::size_t> layerIndex_;
    std::map<std::string, nlohmann::json> definitions_;
    std::map<std::string, DefinitionOrigin> origins_;
    std::map<std::string, int> foodTable_;
    std::map<std::string, int> valueTable_;
    std::map<std::string, int> fuelTable_;
    NameTable foodNumbers_;
    NameTable valueNumbers_;
    NameTable fuelNumbers_;
    // Liquid type to the first definition (id order) that spawnBaseLiquid may spawn as a pool.
    std::map<int, std::string> baseLiquids_;
    std::map<std::string, nlohmann::json> animations_;
    // Definitions whose bad data was logged during this load; guarded, since tasks spawn too.
    std::mutex reportedMutex_;
    std::set<std::string> reportedFailures_;
    // Made once per definition rather than for every person the history re-defines (a tenth of its work
    // went to copying them) or every entity spawned. The version counts the definitions stored, so that
    // a copy or plan read from a definition stored over meanwhile is never kept.
    std::mutex copiesMutex_;
    std::uint64_t definitionsVersion_ = 0;
    std::map<std::string, std::shared_ptr<const RolePlan>> rolePlans_;
    std::unordered_map<std::string, std::shared_ptr<const SpawnPlan>> spawnPlans_;
};

// The layer of a tile that carries `entity` (held by `manager`).
TileLayer makeTileEntry(Kelvane::Manager& manager, int entity);
