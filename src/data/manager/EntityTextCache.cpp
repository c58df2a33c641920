#include "data/manager/EntityTextCache.h"

#include <array>
#include <unordered_set>
#include <utility>

#include "components/Stamina.h"
#include "data/manager/RegisteredComponents.h"

class EntityTextCache::ComponentCopy
{
  public:
    virtual ~ComponentCopy() = default;
    // Whether the entity still holds the component, equal to the copy.
    virtual bool matches(const Kelvane::Manager& manager, int entity) const = 0;
    virtual void update(const Kelvane::Manager& manager, int entity) = 0;
};

namespace {

// Whether two values write the same line.
template <class T> bool writesSameLine(const T& value, const T& copy)
{
    return value == copy;
}

// The recovery clock runs for every person of the world between two autosaves, and the line carries
// neither it nor the stamina copied on reading.
bool writesSameLine(const Stamina& value, const Stamina& copy)
{
    Stamina unsaved = copy;
    unsaved.lastRegeneration = value.lastRegeneration;
    unsaved.previousStamina = value.previousStamina;
    return value == unsaved;
}

template <class T> class ComponentCopyOf final : public EntityTextCache::ComponentCopy
{
  public:
    explicit ComponentCopyOf(const T& value) : value(value) {}
    bool matches(const Kelvane::Manager& manager, int entity) const override
    {
        return manager.has<T>(entity) && writesSameLine(manager.getComponent<T>(entity), value);
    }
    void update(const Kelvane::Manager& manager, int entity) override
    {
        value = manager.getComponent<T>(entity);
    }

  private:
    T value;
};

using CopyMaker = std::unique_ptr<EntityTextCache::ComponentCopy> (*)(const Kelvane::Manager&, int);

template <class T>
std::unique_ptr<EntityTextCache::ComponentCopy> copyComponent(const Kelvane::Manager& manager, int entity)
{
    return std::make_unique<ComponentCopyOf<T>>(manager.getComponent<T>(entity));
}

// Index = type id, as the block writers' table.
template <class... T> constexpr auto copyMakers(ComponentTypeList<T...>)
{
    return std::array<CopyMaker, kComponentTypeCount + 1>{nullptr, &copyComponent<T>...};
}

constexpr auto componentCopiers = copyMakers(RegisteredComponents{});

} // namespace

EntityTextCache::EntityTextCache() = default;
EntityTextCache::~EntityTextCache() = default;

void EntityTextCache::prepare(const std::vector<int>& entities, const ComponentSaveNames& names)
{
    if (!(names == names_)) {
        blocks_.clear();
        names_ = names;
    }
    const std::unordered_set<int> listed(entities.begin(), entities.end());
    std::erase_if(blocks_, [&listed](const auto& entry) { return !listed.contains(entry.first); });
    slots_.clear();
    slots_.reserve(entities.size());
    for (int entity : entities)
        slots_.push_back({entity, &blocks_[entity]});
}

void EntityTextCache::write(std::string& text, const Kelvane::Manager& manager, std::size_t slot)
{
    const auto [entity, block] = slots_.at(slot);
    if (entity == 0 || !manager.has<Name>(entity)) {
        block->kept = false;
        return;
    }
    const bool sameTypes = block->kept && manager.entities.at(entity) == block->types;
    const std::size_t firstChanged = sameTypes ? firstChangedLine(*block, manager, entity) : 0;
    if (sameTypes && firstChanged == block->lines.size()) {
        text += block->text;
        return;
    }
    if (!sameTypes)
        block->lines.clear();
    rewrite(text, *block, manager, entity, firstChanged);
}

void EntityTextCache::clear()
{
    blocks_.clear();
    slots_.clear();
}

std::size_t EntityTextCache::firstChangedLine(const Block& block, const Kelvane::Manager& manager, int entity)
{
    std::size_t at = 0;
    for (int type : block.types) {
        // A copy was taken only of a line written; a type without one must still have none.
        const ComponentCopy* copy = block.lines[at].copy.get();
        if (copy != nullptr ? !copy->matches(manager, entity) : writesComponentLine(manager, entity, type))
            return at;
        ++at;
    }
    return at;
}

void EntityTextCache::rewrite(std::string& text, Block& block, const Kelvane::Manager& manager, int entity,
                              std::size_t firstChanged)
{
    // Not kept until the whole block is written: a writer that throws leaves nothing to reuse.
    block.kept = false;
    const std::string before = std::move(block.text);
    std::vector<Line> lines = std::move(block.lines);
    const std::size_t begin = text.size();
    try {
        writeEntityBlockHeader(text, manager, entity);
        std::size_t at = 0;
        block.types = manager.entities.at(entity);
        lines.resize(block.types.size());
        for (int type : block.types) {
            Line& line = lines[at];
            const bool written = writesComponentLine(manager, entity, type);
            const std::size_t lineBegin = text.size() - begin;
            if (!written) {
                line.copy.reset();
            } else if (line.copy != nullptr && (at < firstChanged || line.copy->matches(manager, entity))) {
                text.append(before, line.begin, line.end - line.begin);
            } else {
                writeComponentLine(text, manager, entity, type, names_);
                if (line.copy != nullptr)
                    line.copy->update(manager, entity);
                else
                    line.copy = componentCopiers[static_cast<std::size_t>(type)](manager, entity);
            }
            line.begin = lineBegin;
            line.end = text.size() - begin;
            ++at;
        }
    } catch (...) {
        text.resize(begin);
        throw;
    }
    block.text.assign(text, begin);
    block.lines = std::move(lines);
    block.kept = true;
}
