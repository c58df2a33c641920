#pragma once
// The registry of ability definitions and ability stackers. Filled on the main thread while the mods
// load and only read afterwards (also by the history tasks), so it takes no lock.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "components/Ability.h"
#include "data/abilities/AbilityStacker.h"

class AbilityDatabase
{
  public:
    static AbilityDatabase& instance();

    // A copy; the default record (empty id) for an id that is not defined. Nothing is logged.
    Ability getAbility(const std::string& id) const;
    AbilityStacker getEffect(const std::string& id) const;

    // Every ability whose name contains `text`, both lowered (A-Z only); "" matches all.
    std::map<std::string, Ability> searchAbilities(std::string_view text) const;
    // In id order.
    std::vector<Ability> listAbilities() const;

    void clear();
    // The mod loader's hand-over: the map replaces the abilities held.
    void replaceAbilities(std::map<std::string, Ability> loaded);
    // A stacker of an id already held replaces it; the others stay.
    void setStacker(AbilityStacker stacker);
    void mergeStackers(std::map<std::string, AbilityStacker> loaded);

    const std::map<std::string, Ability>& abilities() const { return abilities_; }
    const std::map<std::string, AbilityStacker>& stackers() const { return stackers_; }

  private:
    AbilityDatabase();

    std::map<std::string, Ability> abilities_;
    std::map<std::string, AbilityStacker> stackers_;
};
