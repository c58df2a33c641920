#pragma once
// A mod that fails half-way leaves the loader's staged tables as they were before it. Rather than a
// copy of every table before each mod (each definition of the mods before it copied, for a failure that
// hardly ever comes), the loaders write through stageEntry, which notes what a key held the first time
// the mod writes it; the failure puts those back. Main thread only, as the loads are.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class StagedUndo
{
  public:
    // Notes the writes of the mod about to load; while it lives, a failure can be undone.
    StagedUndo();
    // Stops noting; the tables stay as the mod left them.
    ~StagedUndo();
    StagedUndo(const StagedUndo&) = delete;
    StagedUndo& operator=(const StagedUndo&) = delete;

    // Puts back what the mod's writes replaced and drops what they added.
    void undo();

    // What `table` holds under `key` now, when this is its first write in the mod being noted.
    template <class T>
    static void note(std::map<std::string, T>& table, const std::string& key)
    {
        StagedUndo* noting = current();
        if (!noting || !noting->touched.emplace(&table, key).second)
            return;
        if (auto found = table.find(key); found != table.end())
            noting->steps.push_back([&table, key, before = found->second] { table.insert_or_assign(key, before); });
        else
            noting->steps.push_back([&table, key] { table.erase(key); });
    }

  private:
    static StagedUndo*& current();

    StagedUndo* outer = nullptr;
    std::set<std::pair<const void*, std::string>> touched;
    std::vector<std::function<void()>> steps;
};

// `table[key] = value`, undone with the mod that wrote it.
template <class T>
void stageEntry(std::map<std::string, T>& table, const std::string& key, T value)
{
    StagedUndo::note(table, key);
    table.insert_or_assign(key, std::move(value));
}

// `value` under `key` unless the table holds the key already (then false), undone with the mod.
template <class T>
bool stageNewEntry(std::map<std::string, T>& table, const std::string& key, T value)
{
    if (table.contains(key))
        return false;
    StagedUndo::note(table, key);
    table.emplace(key, std::move(value));
    return true;
}
