/*
 * Connects the skill code to the running game by filling a SkillServices with functions that reach
 * the game's singletons. The lookups happen when a service is called, not when gameSkillServices
 * runs, so later changes to the difficulty or the character database are seen. Announcing a
 * level-up plays a sound, queues a notice and writes a line to the message log.
 */
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Position2D.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/GameDifficulty.h"
#include "data/manager/Manager.h"
#include "data/skills/Skill.h"
#include "data/skills/SkillServices.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"

namespace {

constexpr int kLevelUpSound = 43;
constexpr int kLevelUpMessage = 362;

void announceLevelUp(Kelvane::Manager& manager, int entity, const Skill& skill, int levelsGained)
{
    AssetRegistry::instance().playSoundAtVolume(kLevelUpSound, GlobalSettings::instance().getEffectsVolume(),
                                                0);
    ProgressNotice notice;
    notice.skillName = skill.name;
    notice.amount = levelsGained;
    // An entity without a position still gets its notice, with the tile and region left at their
    // defaults.
    if (manager.hasComponent(entity, Kelvane::componentTypeId<Position2D>)) {
        const Position2D& position = manager.getComponent<Position2D>(entity);
        notice.tile = position.grid();
        notice.region = position.region;
    }
    // The position came from the registry passed in, but the notice is queued on the game's own
    // Manager. It is moved from here, so it must be complete before this line.
    Manager::instance().progressNotices.push_back(std::move(notice));

    const Kelvane::TextLabel& message = MessageDatabase::instance().getMessage(kLevelUpMessage);
    // The skill's name comes from a mod and must draw as written.
    MessageLog::instance().add(
        Kelvane::TextLabel(Kelvane::safeFormat(message.text, levelsGained, Kelvane::escapeMarkup(skill.name)),
                           message.color, message.alignment));
}

} // namespace

SkillServices gameSkillServices()
{
    SkillServices services;
    services.difficulty = [] { return gameDifficulty.load(); };
    services.announceLevelUp = announceLevelUp;
    // The return type is spelled out because a lambda would otherwise deduce a plain vector and
    // return a copy instead of a reference.
    services.racePassives = [](const std::string& raceId) -> const std::vector<std::string>& {
        return CharacterDatabase::instance().getRaceById(raceId).passives;
    };
    services.maxSkillPotential = [] { return CharacterDatabase::instance().maxPotential; };
    services.ageBeyondThreshold = [](Kelvane::Manager& manager, int entity) {
        // The age rules belong to the game Manager; other registries (the editors') have none.
        auto* game = dynamic_cast<Manager*>(&manager);
        // The cast gives null for a registry that is not the game Manager, and the age then counts
        // as 0 beyond the threshold.
        return game ? game->ageBeyondThreshold(entity) : 0;
    };
    return services;
}
