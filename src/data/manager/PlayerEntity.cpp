// The player's entity: the components every player starts with, around those the character creation
// (or the animation editor) chose.

#include "data/manager/PlayerEntity.h"

#include <stdexcept>

#include "Kelvane/log/Logger.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/RegisteredComponents.h"
#include "data/stats/DerivedStatistics.h"

namespace {

constexpr int playerGlyphCell = 176;
constexpr int playerDialogueKind = 7;

Glyph plainPlayerGlyph()
{
    return Glyph({GlyphFrame{playerGlyphCell, Kelvane::Color(210, 210, 210, 255), 0}}, false);
}

// The race's tags when the race is known (the default race stands in for an unknown one), then the
// player's own.
Tags playerTags(const CharacterDatabase& characters, const std::string& raceId, const std::string& playerTag)
{
    Tags tags;
    const Race& race = characters.getRaceById(raceId);
    if (characters.races.count(raceId) != 0)
        tags.tags = race.tags;
    tags.tags.push_back(playerTag);
    return tags;
}

} // namespace

int Manager::createPlayerEntity(const Kelvane::GridPosition& position, const Name& name,
                                const Statistics& statistics, const AbilityUser& abilityUser,
                                const Health& health, const Sight& sight, const Equipment& equipment,
                                const Crafter& crafter, const Humanoid& humanoid)
{
    // Asked before anything is made, so a failure leaves no half-made player behind.
    const CharacterDatabase& characters = CharacterDatabase::instance();
    const std::string playerTag = characters.getPlayerTag();
    if (playerTag.empty()) {
        const char* problem = "At least one tag must be marked as player tag";
        Kelvane::getLogger("errors.log")->error(problem);
        throw std::runtime_error(problem);
    }
    const Tags tags = playerTags(characters, humanoid.race, playerTag);

    const int entity = createEntity();
    playerEntityId = entity;
    addComponent(entity, name);
    addComponent(entity, Actor{});
    addComponent(entity, Collidable{});
    addComponent(entity, ExperienceGainer{});
    addComponent(entity, plainPlayerGlyph());
    addComponent(entity, health);
    addComponent(entity, Stamina(100.0f, 100.0f, 0.0f));
    addComponent(entity, humanoid);
    addComponent(entity, Persona{});
    addComponent(entity, KnownByPlayer{});
    addComponent(entity, Consumer{});
    Dialogue dialogue;
    dialogue.pending.push_back(DialogueEntry{playerDialogueKind, 0, ""});
    addComponent(entity, dialogue);
    addComponent(entity, Moveable{});
    addComponent(entity, Player{});
    addComponent(entity, tags);

    Position2D place;
    place.x = position.x;
    place.y = position.y;
    place.z = position.z;
    addComponent(entity, place);
    Sight seeing = sight;
    seeing.fovDirty = true;
    addComponent(entity, seeing);
    addComponent(entity, Skills{});
    addComponent(entity, Achievements{});
    addComponent(entity, statistics);
    addComponent(entity, Builder{});
    addComponent(entity, Fighter{});
    addComponent(entity, equipment);
    addComponent(entity, Effects{});
    addComponent(entity, crafter);
    addComponent(entity, abilityUser);

    // The limits follow from endurance and passives (50 + 5 per endurance point), not from the health
    // handed in. The backpack and its weight are as the equipment came.
    updateMaxHealth(*this, entity);
    updateMaxStamina(*this, entity);
    Health& made = getComponent<Health>(entity);
    made.current = made.maximum;
    return entity;
}

int Manager::createDefaultPlayer()
{
    Statistics statistics;
    statistics.strength = 10;
    statistics.endurance = 10;
    statistics.dexterity = 10;
    statistics.intelligence = 10;
    statistics.willpower = 10;
    Health health;
    health.current = 50.0f;
    health.maximum = 50.0f;
    health.previousCurrent = 50.0f;
    Humanoid humanoid;
    humanoid.race = "0";
    return createPlayerEntity({0, 0, 0}, Name("", "Player", "Player", "", ""), statistics, AbilityUser{},
                              health, Sight(10, false), Equipment{}, Crafter{}, humanoid);
}

void Manager::restorePlayerGlyph()
{
    const int player = playerEntityId;
    if (player == 0 || !entities.contains(player) || !has<Glyph>(player))
        return;
    Glyph& glyph = getComponent<Glyph>(player);
    if (glyph.frames.empty())
        glyph.frames = plainPlayerGlyph().frames;
}
