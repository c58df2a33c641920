/*
 * Builds the sorted name lists of beings and settlements that match a search text. Each builder
 * lowers the filter once, lowers the candidate's name the same way and looks for the filter inside
 * it. For beings the filter is also turned into skill ids before the loop, and a being good at one
 * of those skills is listed whatever its name. An empty filter matches every name.
 */
#include "ui/knowledge/KnowledgeLists.h"

#include <utility>

#include "components/KnownByPlayer.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Skills.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::vector<std::string> skillIdsMatching(std::string_view lowerText)
{
    std::vector<std::string> ids;
    // An empty text would be found in each name and return all the skills, so it is stopped here.
    if (lowerText.empty())
        return ids;
    // Only the skill's name is lowered here, so lowerText must arrive in lower case.
    for (const auto& [id, skill] : SkillDatabase::instance().skills())
        if (lowerAscii(skill.name).find(lowerText) != std::string::npos)
            ids.push_back(id);
    return ids;
}

namespace {

// Good at one of the skills: above level 10.
bool knowledgeSkillMatch(const Kelvane::Manager& manager, int entity, const std::vector<std::string>& skillIds)
{
    if (skillIds.empty() || !manager.has<Skills>(entity))
        return false;
    const SkillTable& levels = manager.getComponent<Skills>(entity).levels;
    for (const std::string& id : skillIds) {
        const auto found = levels.find(id);
        // A skill at 10 does not count, 11 does, and one missing from the table is passed over.
        if (found != levels.end() && found->second > 10)
            return true;
    }
    return false;
}

} // namespace

BeingLists buildBeingLists(const Kelvane::Manager& manager, std::string_view filter)
{
    const std::string lowerFilter = lowerAscii(filter);
    const std::vector<std::string> skillIds = skillIdsMatching(lowerFilter);
    BeingLists lists;
    for (const int entity : manager.view<KnownByPlayer, Name, Persona>()) {
        const bool bySkill = knowledgeSkillMatch(manager, entity, skillIds);
        std::string name = manager.getComponent<Name>(entity).getFullName();
        std::string key = lowerAscii(name);
        if (!bySkill && key.find(lowerFilter) == std::string::npos)
            continue;
        auto& group = manager.getComponent<KnownByPlayer>(entity).known ? lists.marked : lists.unmarked;
        const bool died = manager.getComponent<Persona>(entity).dead;
        // Two beings of one group whose names differ at most in case share a key, and the one the
        // view gives first stays. The groups are separate maps, so the same name can stand in
        // both.
        group.try_emplace(std::move(key), BeingListEntry{static_cast<unsigned>(entity), std::move(name), died});
    }
    return lists;
}

std::map<std::string, int> buildSettlementList(std::string_view filter)
{
    const std::string lowerFilter = lowerAscii(filter);
    const LocationDatabase& locations = LocationDatabase::instance();
    std::map<std::string, int> list;
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    for (const auto& [id, settlement] : std::as_const(factions).settlements) {
        std::string key = lowerAscii(settlement.name);
        // The kind's name is looked up only when the settlement's own name did not match.
        const bool listed = lowerFilter.empty() || key.find(lowerFilter) != std::string::npos ||
                            lowerAscii(locations.findSettlement(settlement.race, settlement.level).name)
                                    .find(lowerFilter) != std::string::npos;
        if (listed)
            list.try_emplace(std::move(key), id);
    }
    return list;
}
