/*
 * Keeps ability definitions and stackers in two maps keyed by id and answers lookups with copies.
 * The single instance is built on the first call to instance(), and its constructor installs
 * getAbility as the definition source. A load replaces the abilities as a whole but merges
 * stackers by id, so stackers left from an earlier load stay until clear() is called.
 */
#include "data/abilities/AbilityDatabase.h"

#include <utility>

#include "components/AbilityCopyText.h"

namespace {

// Works byte by byte on A to Z without a locale, so the bytes of non-ASCII UTF-8 letters pass
// unchanged and match only in the same case.
std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

} // namespace

AbilityDatabase& AbilityDatabase::instance()
{
    // Built once, on first use, and alive until the program exits, so the `this` captured by the
    // constructor's lambda stays valid during play.
    static AbilityDatabase database;
    return database;
}

// Saved ability copies are rebuilt from the definitions held here.
AbilityDatabase::AbilityDatabase()
{
    setAbilityDefinitionSource([this](const std::string& id) { return getAbility(id); });
}

Ability AbilityDatabase::getAbility(const std::string& id) const
{
    const auto found = abilities_.find(id);
    return found == abilities_.end() ? Ability{} : found->second;
}

AbilityStacker AbilityDatabase::getEffect(const std::string& id) const
{
    const auto found = stackers_.find(id);
    return found == stackers_.end() ? AbilityStacker{} : found->second;
}

std::map<std::string, Ability> AbilityDatabase::searchAbilities(std::string_view text) const
{
    const std::string query = lowered(text);
    std::map<std::string, Ability> found;
    for (const auto& [id, ability] : abilities_) {
        if (lowered(ability.name).find(query) != std::string::npos)
            found.emplace(id, ability);
    }
    return found;
}

std::vector<Ability> AbilityDatabase::listAbilities() const
{
    std::vector<Ability> list;
    list.reserve(abilities_.size());
    for (const auto& [id, ability] : abilities_)
        list.push_back(ability);
    return list;
}

void AbilityDatabase::clear()
{
    abilities_.clear();
    stackers_.clear();
}

void AbilityDatabase::replaceAbilities(std::map<std::string, Ability> loaded)
{
    abilities_ = std::move(loaded);
}

void AbilityDatabase::setStacker(AbilityStacker stacker)
{
    // The key is a copy of its own because the stacker, with its id inside, is moved in the same
    // call.
    std::string id = stacker.id;
    stackers_.insert_or_assign(std::move(id), std::move(stacker));
}

void AbilityDatabase::mergeStackers(std::map<std::string, AbilityStacker> loaded)
{
    for (auto& [id, stacker] : loaded)
        stackers_.insert_or_assign(id, std::move(stacker));
}
