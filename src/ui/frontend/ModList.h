#pragma once
// What the mods screen lists: every local mod folder and subscribed workshop item, the enabled ones
// first in the order the settings keep, and the rules for enabling and reordering them. A mod whose
// mod.json cannot be shown keeps a row that names the damage, so it can be disabled but not enabled.

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Kelvane {
class SteamWrapper;
}

struct ModEntry
{
    // The folder name under the mods folder, or a workshop item's id in decimal digits.
    std::string name;
    // The parsed mod.json or the workshop item's record; the keys "name", "version" and "author" are
    // strings unless the entry is damaged.
    nlohmann::json document;
    bool workshop = false;
    // The message telling what is wrong with the mod.json (0 for none) and its argument.
    int damageMessage = 0;
    std::string damageDetail;

    bool damaged() const { return damageMessage != 0; }
};

class ModList
{
  public:
    // `modsFolder` is the local mods folder ("data/mods" beside the program).
    explicit ModList(std::string modsFolder) : folder(std::move(modsFolder)) {}

    // Every mod found, enabled ones first in the order of `enabled`, then workshop items by id, then
    // local folders by name. An enabled name that names no mod has no row.
    void rebuild(const std::vector<std::string>& enabled, const Kelvane::SteamWrapper& workshop);
    // Adds the subscribed items that have no row yet, then orders the list again.
    void addWorkshopItems(const std::vector<std::string>& enabled, const Kelvane::SteamWrapper& workshop);
    // The found enabled mods first, in the order of `enabled`; the others keep their order.
    static void orderBySettings(std::vector<ModEntry>& rows, const std::vector<std::string>& enabled);

    // The local mod folders that are plain mod names, sorted by name.
    std::vector<std::string> localFolders() const;
    // The local mod's row, damaged when its mod.json does not read as a mod; nothing without a mod.json.
    std::optional<ModEntry> readLocal(const std::string& name);

    // Whether the row's box may be ticked or unticked now: the core mod stays enabled, a damaged mod
    // can be disabled only.
    static bool canToggle(const ModEntry& entry, bool enabled);
    // The enabled mod that an arrow of row `row` swaps with (-1 up, +1 down), when the swap is allowed:
    // both rows enabled and the core mod never going below another mod.
    std::optional<std::string> arrowPartner(int row, int direction, const std::vector<std::string>& enabled) const;
    // Swaps the two names in the enabled list; false when either is not in it.
    static bool swapNames(std::vector<std::string>& enabled, const std::string& a, const std::string& b);

    // The row of the mod with the name, -1 when it has none.
    int rowOf(const std::string& name) const;

    std::vector<ModEntry> entries;

  private:
    // Logs the damage of a mod once per list, not on every rebuild.
    void logOnce(const std::string& name, const std::string& cause);
    void addEntry(const std::string& name, const Kelvane::SteamWrapper& workshop);

    std::string folder;
    std::set<std::string> logged;
};

// A workshop item is named by its id in decimal digits.
bool isWorkshopModName(const std::string& name);
