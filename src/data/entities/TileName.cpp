#include "data/entities/TileName.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace {

struct NameHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

struct KeptNames
{
    std::shared_mutex lock;
    // Node-based: a kept name never moves as the table grows. Names are never dropped; a run meets
    // only so many.
    std::unordered_set<std::string, NameHash, std::equal_to<>> names;
};

// Never destroyed: layers of objects torn down at exit may still read their names.
KeptNames& keptNames()
{
    static KeptNames& kept = *new KeptNames;
    return kept;
}

} // namespace

const std::string& TileName::emptyText()
{
    static const std::string& empty = *new std::string;
    return empty;
}

const std::string* TileName::kept(std::string_view name)
{
    if (name.empty())
        return &emptyText();
    KeptNames& table = keptNames();
    {
        std::shared_lock reading(table.lock);
        if (const auto found = table.names.find(name); found != table.names.end())
            return &*found;
    }
    std::unique_lock writing(table.lock);
    return &*table.names.emplace(name).first;
}
