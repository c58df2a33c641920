/*
 * Describes tile layers, both those that exist only as a definition id and those backed by an
 * entity. rebuildLayerDefinitions turns each definition without a position_2d component into a
 * ready record; makeTileEntry and the getters then answer from these records instead of reading
 * JSON. An entityId of 0 in a layer sends the getters to the record, any other value to the
 * manager. The records must be rebuilt after the definitions change, or lookups answer from the
 * old ones.
 */
#include <string>

#include "Kelvane/util/Random.h"
#include "components/ArtificialIntelligence.h"
#include "components/Background.h"
#include "components/BlockLight.h"
#include "components/Collidable.h"
#include "components/Glyph.h"
#include "components/Height.h"
#include "components/InProgress.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Seen.h"
#include "data/entities/DefinitionRead.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/json/JsonRead.h"

namespace {

// The getters return references, so these fallbacks must live as long as the program and not be
// locals.
const Name emptyName;
const Background sharedZeroBackground = zeroBackground();
const Glyph emptyGlyph;

// A single frame, or a current frame without a delay, counts as still.
bool showsAnimation(const Glyph& glyph)
{
    return glyph.frames.size() > 1 && glyph.getCurrentFrame().delay > 0;
}

bool drawsStartFrame(const Glyph& glyph)
{
    return glyph.frames.size() > 1 && glyph.randomStart;
}

} // namespace

// An unknown id gives a default record. Otherwise the listed component keys are translated into
// layer flags, and keys with no meaning for a layer are passed over.
EntityDefinition EntityDatabase::buildLayerDefinition(const std::string& id) const
{
    EntityDefinition record;
    auto found = definitions_.find(id);
    if (found == definitions_.end())
        return record;
    const nlohmann::json& definition = found->second;
    // The description stays with the templates (getDescriptionText): Name has no field for it.
    record.name = Name(id, nameOf(definition), "", "", "");
    TileLayer& layer = record.layerTemplate;
    const nlohmann::json& components = readArray(definition, "components");
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string key = jsonText(components[i], "components[" + std::to_string(i) + "]");
        if (key == "collidable")
            layer.blocksMovement = true;
        else if (key == "block_light")
            layer.blocksLight = true;
        else if (key == "item" || key == "artificial_intelligence")
            layer.rememberable = false;
        else if (key == "background")
            record.background = EntityTemplates::instance().getBackground(id);
        else if (key == "glyph") {
            record.glyph = EntityTemplates::instance().getGlyph(id);
            // Picks one start frame for the shared record; makeTileEntry draws a separate frame
            // for each tile.
            record.glyph.pickStartFrame();
        } else if (key == "height")
            layer.elevation = readInt(definition, "height");
    }
    return record;
}

// The pointer leads into layerDefinitions_, so it must not be kept across a rebuild. Null means
// the id is unknown or needs an entity.
const EntityDefinition* EntityDatabase::findLayerDefinition(const std::string& id) const
{
    auto found = layerIndex_.find(id);
    return found == layerIndex_.end() ? nullptr : &layerDefinitions_[found->second];
}

bool EntityDatabase::isLayerDefinition(const std::string& id) const
{
    return findLayerDefinition(id) != nullptr;
}

// Also true for an id that has no definition at all.
bool EntityDatabase::needsEntity(const std::string& id) const
{
    return !isLayerDefinition(id);
}

TileLayer EntityDatabase::makeTileEntry(const std::string& id) const
{
    const EntityDefinition* record = findLayerDefinition(id);
    if (!record)
        return TileLayer{};
    const TileLayer& pattern = record->layerTemplate;
    TileLayer layer;
    layer.name = id;
    layer.blocksMovement = pattern.blocksMovement;
    layer.blocksLight = pattern.blocksLight;
    layer.rememberable = pattern.rememberable;
    layer.inProgress = pattern.inProgress;
    layer.elevation = pattern.elevation;
    layer.terrainFlag = pattern.terrainFlag;
    const Glyph& glyph = record->glyph;
    layer.animated = showsAnimation(glyph);
    // With four frames the index is 0 to 3, so neighbouring tiles of one kind need not move in
    // step.
    if (drawsStartFrame(glyph))
        layer.frameIndex = Kelvane::randomInt(0, static_cast<int>(glyph.frames.size()) - 1);
    return layer;
}

// Tells whether one entry can stand for all tiles of this id. An unknown id qualifies too, since
// it yields the same empty layer each time.
bool EntityDatabase::makesSameTileEntry(const std::string& id) const
{
    const EntityDefinition* record = findLayerDefinition(id);
    return !record || !drawsStartFrame(record->glyph);
}

// The reference belongs to the record, the manager or the shared fallback, never to the caller. An
// entity without the component gets the fallback.
const Name& EntityDatabase::getName(const TileLayer& layer, Kelvane::Manager& manager) const
{
    if (layer.entityId == 0) {
        const EntityDefinition* record = findLayerDefinition(layer.name);
        return record ? record->name : emptyName;
    }
    return manager.has<Name>(layer.entityId) ? manager.getComponent<Name>(layer.entityId) : emptyName;
}

const Background& EntityDatabase::getBackground(const TileLayer& layer, Kelvane::Manager& manager) const
{
    if (layer.entityId == 0) {
        const EntityDefinition* record = findLayerDefinition(layer.name);
        return record ? record->background : sharedZeroBackground;
    }
    return manager.has<Background>(layer.entityId) ? manager.getComponent<Background>(layer.entityId)
                                                   : sharedZeroBackground;
}

const Glyph& EntityDatabase::getGlyph(const TileLayer& layer, Kelvane::Manager& manager) const
{
    if (layer.entityId == 0) {
        const EntityDefinition* record = findLayerDefinition(layer.name);
        return record ? record->glyph : emptyGlyph;
    }
    return manager.has<Glyph>(layer.entityId) ? manager.getComponent<Glyph>(layer.entityId) : emptyGlyph;
}

void EntityDatabase::rebuildLayerDefinitions()
{
    layerDefinitions_.clear();
    layerIndex_.clear();
    for (const auto& [id, definition] : definitions_) {
        if (listsComponent(definition, "position_2d"))
            continue;
        // The index is the size before the push, which is the position the record takes on the
        // next line. Changing the order would shift it by one.
        layerIndex_.emplace(id, layerDefinitions_.size());
        layerDefinitions_.push_back(buildLayerDefinition(id));
    }
}

namespace {

// `holds(typeId)` answers whether the entity has a component of that type.
template <class Holds> TileLayer layerOfEntity(Kelvane::Manager& manager, int entity, Holds holds)
{
    using Kelvane::componentTypeId;
    TileLayer layer;
    layer.entityId = entity;
    if (holds(componentTypeId<Name>))
        layer.name = manager.getComponent<Name>(entity).definitionId;
    // The player and entities with a Persona are not marked as saved with the tile.
    layer.saved =
        entity != EntityDatabase::instance().services().playerEntity() && !holds(componentTypeId<Persona>);
    layer.remembered = holds(componentTypeId<Seen>);
    layer.blocksMovement = holds(componentTypeId<Collidable>);
    layer.blocksLight = holds(componentTypeId<BlockLight>);
    // Matches the rule for definitions: items and entities with artificial intelligence are not
    // rememberable.
    layer.rememberable = !holds(componentTypeId<Item>) && !holds(componentTypeId<ArtificialIntelligence>);
    if (holds(componentTypeId<InProgress>)) {
        // The layer draws the share of the work done, as each worked minute sets it.
        const InProgress& work = manager.getComponent<InProgress>(entity);
        layer.inProgress = true;
        // Work of 3 out of 12 gives 0.25. When nothing is required the share is 1, which also
        // avoids dividing by zero.
        layer.progress = work.required > 0.0f ? work.progress / work.required : 1.0f;
    }
    layer.elevation = holds(componentTypeId<Height>) ? manager.getComponent<Height>(entity).value : 0;
    // The glyph is fetched only after the check that the entity has one.
    layer.animated = holds(componentTypeId<Glyph>) && showsAnimation(manager.getComponent<Glyph>(entity));
    return layer;
}

} // namespace

TileLayer makeTileEntry(Kelvane::Manager& manager, int entity)
{
    // The entity's entry names every storage that holds it, so one look there answers the dozen
    // questions; a new level asks them for each of its tens of thousands of walls.
    if (const Kelvane::ComponentTypeSet* held = entity != 0 ? manager.entities.find(entity) : nullptr)
        return layerOfEntity(manager, entity, [held](int typeId) { return held->contains(typeId); });
    // Entity 0, or one without an entry, is asked about through the manager, one type at a time.
    return layerOfEntity(manager, entity,
                         [&manager, entity](int typeId) { return manager.hasComponent(entity, typeId); });
}
