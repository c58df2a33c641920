// What a file of entity blocks does not carry and is rebuilt after it was read: from the definitions,
// from the portraits, from other entities and on the tiles of the loaded levels.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"
#include "data/portraits/PortraitDatabase.h"

namespace {

constexpr std::string_view felariRace = "10";
constexpr int earsPartType = 12;

struct FelariEars
{
    std::string_view subrace;
    std::string_view female;
    std::string_view male;
};

// The part names are looked up in the portrait database by this exact spelling. A subrace missing
// from the table gets no ear layer.
constexpr FelariEars felariEars[] = {
    {"panther", "felari_blackpanther_female_ears1", "felari_blackpanther_male_ears1"},
    {"lion", "felari_lion_female_ears1", "felari_lion_male_ears1"},
    {"leopard", "felari_leopard_female_ears1", "felari_leopard_male_ears1"},
    {"tiger", "felari_tiger_female_ears1", "felari_tiger_male_ears1"},
};

// Empty for a subrace without ears of its own.
std::string_view felariEarPart(const Humanoid& humanoid)
{
    // Gender 2 takes the female part and every other value the male one.
    for (const FelariEars& ears : felariEars) {
        if (humanoid.subrace == ears.subrace)
            return humanoid.gender == 2 ? ears.female : ears.male;
    }
    return {};
}

// A creature without a known tag list (no such controller, or one without tags) keeps its own lists.
void sideWith(Manager& manager, int entity, int leader)
{
    if (!manager.has<Tags>(leader))
        return;
    const std::vector<std::string> leaderTags = manager.getComponent<Tags>(leader).tags;
    ArtificialIntelligence& mind = manager.getComponent<ArtificialIntelligence>(entity);
    // Takes the leader's side: its tags leave the enemies and replace the allies outright. With
    // leader tags {a, b}, enemies {b, c} and allies {d} become enemies {c} and allies {a, b}.
    for (const std::string& tag : leaderTags)
        mind.enemies.erase(std::remove(mind.enemies.begin(), mind.enemies.end(), tag), mind.enemies.end());
    mind.allies = leaderTags;
}

} // namespace

// Gives felari their ears back as one more portrait layer. A glyph that already has a layer of the
// ears type is skipped, so a second run adds nothing.
void Manager::restoreEarLayers()
{
    for (int entity : view<Humanoid, Glyph>()) {
        const Humanoid& humanoid = getComponent<Humanoid>(entity);
        Glyph& glyph = getComponent<Glyph>(entity);
        if (humanoid.race != felariRace ||
            std::any_of(glyph.layers.begin(), glyph.layers.end(),
                        [](const PortraitLayer& layer) { return layer.partType == earsPartType; }))
            continue;
        const std::string_view part = felariEarPart(humanoid);
        if (part.empty())
            continue;
        glyph.layers.push_back(PortraitLayer{PortraitDatabase::instance().getPartIndex(part),
                                             std::string(part), Kelvane::Color(255, 255, 255, 255),
                                             earsPartType});
    }
}

// The resource's quality overwrites the item's rarity; an item without a Resource keeps the rarity
// it has.
void Manager::restoreItemQuality()
{
    for (int entity : view<Item, Resource>())
        getComponent<Item>(entity).rarity = getComponent<Resource>(entity).quality;
}

// Only items that are also Craftable are rebuilt, each by the entity services' own calculation, so
// the formula is not repeated here.
void Manager::recomputeCraftedItems()
{
    const EntityServices& services = EntityDatabase::instance().services();
    for (int entity : view<Item, Craftable>())
        services.rebuildItemStats(*this, entity);
}

// Puts entities marked open back into their open state. The definition's Openable describes that
// open state, while the entity's own Openable is filled with the closed one, so the two trade
// places. Anything that is closed or has no Name is passed over, as the name holds the
// definition's id.
void Manager::restoreOpenedState(const std::vector<int>& entities)
{
    const EntityTemplates& templates = EntityTemplates::instance();
    RegionMap& map = RegionMap::instance();
    for (auto it = entities.rbegin(); it != entities.rend(); ++it) {
        const int entity = *it;
        if (!has<Openable>(entity) || !getComponent<Openable>(entity).open || !has<Name>(entity))
            continue;
        Name& name = getComponent<Name>(entity);
        const Openable& openState = templates.getOpenable(name.definitionId);
        Openable& openable = getComponent<Openable>(entity);

        // The closed name has to move into the Openable before the next line overwrites it with
        // the open one.
        openable.description = name.customName;
        name.customName = openState.description;
        name.hasCustomName = true;
        getOrAdd<Glyph>(entity) = openState.glyph;
        // The closed glyph comes from the definition, as the entity's own Glyph has just been
        // replaced by the open one.
        openable.glyph = templates.getGlyph(name.definitionId);

        // Inventories and levels not loaded have no tile to change; the map's shared defaults stay untouched.
        TileLayer* layer = has<Position2D>(entity)
                               ? map.findLayer(entity, getComponent<Position2D>(entity).grid())
                               : nullptr;
        if (layer)
            layer->frameIndex = 0;
        // The component goes only when the open state lacks it, and the Openable's flag then
        // records that the closed state had it. The tile layer carries its own copy of the
        // property and must change along with it, or the tile would go on blocking. The light
        // block below works the same way.
        if (!openState.collidable && has<Collidable>(entity)) {
            openable.collidable = true;
            if (layer)
                layer->blocksMovement = false;
            removeComponent(entity, Kelvane::componentTypeId<Collidable>);
        }
        if (!openState.blockLight && has<BlockLight>(entity)) {
            openable.blockLight = true;
            if (layer)
                layer->blocksLight = false;
            removeComponent(entity, Kelvane::componentTypeId<BlockLight>);
        }
        // A nonzero open height trades places with the closed one: closed 10 and open 4 leave 10
        // in the Openable and 4 in both the Height and the tile's elevation.
        if (openState.height != 0) {
            Height& height = getOrAdd<Height>(entity);
            openable.height = height.value;
            height.value = openState.height;
            if (layer)
                layer->elevation = openState.height;
        } else if (has<Height>(entity)) {
            // An open height of 0 is kept as no Height component at all, not as one holding 0.
            removeComponent(entity, Kelvane::componentTypeId<Height>);
            if (layer)
                layer->elevation = 0;
        }
    }
}

// Controlled creatures follow their controller first, then party members follow the player. For a
// creature that is both, the second pass decides the allies, while the enemies lose the tags of
// both leaders.
void Manager::restoreAllegiances()
{
    for (int entity : view<Controlled, ArtificialIntelligence, Tags>())
        sideWith(*this, entity, getComponent<Controlled>(entity).controller);
    const int player = playerEntityId;
    for (int entity : view<Party, ArtificialIntelligence>())
        sideWith(*this, entity, player);
}
