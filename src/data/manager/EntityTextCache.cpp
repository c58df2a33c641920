#include "data/manager/EntityTextCache.h"

#include <algorithm>
#include <array>
#include <utility>

#include "components/ArtificialIntelligence.h"
#include "components/Glyph.h"
#include "components/Stamina.h"
#include "data/manager/RegisteredComponents.h"

struct EntityTextCache::ComponentCopy::Kind
{
    bool (*matches)(const void* value, const Kelvane::Manager& manager, int entity);
    void (*update)(void* value, const Kelvane::Manager& manager, int entity);
    void (*destroy)(void* value);
};

EntityTextCache::ComponentCopy::ComponentCopy(ComponentCopy&& other) noexcept
    : value_(std::exchange(other.value_, nullptr)), kind_(std::exchange(other.kind_, nullptr))
{
}

EntityTextCache::ComponentCopy& EntityTextCache::ComponentCopy::operator=(ComponentCopy&& other) noexcept
{
    if (this != &other) {
        reset();
        value_ = std::exchange(other.value_, nullptr);
        kind_ = std::exchange(other.kind_, nullptr);
    }
    return *this;
}

EntityTextCache::ComponentCopy::~ComponentCopy()
{
    reset();
}

bool EntityTextCache::ComponentCopy::matches(const Kelvane::Manager& manager, int entity) const
{
    return kind_->matches(value_, manager, entity);
}

void EntityTextCache::ComponentCopy::update(const Kelvane::Manager& manager, int entity)
{
    kind_->update(value_, manager, entity);
}

void EntityTextCache::ComponentCopy::reset() noexcept
{
    if (value_ != nullptr)
        kind_->destroy(value_);
    value_ = nullptr;
    kind_ = nullptr;
}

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

// The line carries the portrait layers alone: not the frames, which come from the definition, nor the
// animation's place, which moves on between two saves.
bool writesSameLine(const Glyph& value, const Glyph& copy)
{
    return std::equal(value.layers.begin(), value.layers.end(), copy.layers.begin(), copy.layers.end(),
                      [](const PortraitLayer& a, const PortraitLayer& b) {
                          return a.partType == b.partType && a.color.r == b.color.r &&
                                 a.color.g == b.color.g && a.color.b == b.color.b && a.partName == b.partName;
                      });
}

// The line carries what the mind noticed, sees and was attacked by; its allies, enemies, behaviours
// and production come from the definition.
bool writesSameLine(const ArtificialIntelligence& value, const ArtificialIntelligence& copy)
{
    return value.awareness == copy.awareness && value.visible == copy.visible &&
           value.visibleEnemies == copy.visibleEnemies && value.visibleFriends == copy.visibleFriends &&
           value.hostile == copy.hostile;
}

template <class T>
constexpr EntityTextCache::ComponentCopy::Kind kindOf{
    [](const void* value, const Kelvane::Manager& manager, int entity) {
        return writesSameLine(manager.getComponent<T>(entity), *static_cast<const T*>(value));
    },
    [](void* value, const Kelvane::Manager& manager, int entity) {
        *static_cast<T*>(value) = manager.getComponent<T>(entity);
    },
    [](void* value) { delete static_cast<T*>(value); },
};

using CopyMaker = EntityTextCache::ComponentCopy (*)(const Kelvane::Manager&, int);

template <class T> EntityTextCache::ComponentCopy copyComponent(const Kelvane::Manager& manager, int entity)
{
    return EntityTextCache::ComponentCopy(new T(manager.getComponent<T>(entity)), &kindOf<T>);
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
    // The listed blocks are marked with this preparation rather than looked up in a set of the listed:
    // each of its nodes was an allocation, a person's and each carried thing's at every save.
    ++preparation_;
    slots_.clear();
    slots_.reserve(entities.size());
    for (int entity : entities) {
        Block& block = blocks_[entity];
        block.preparation = preparation_;
        slots_.push_back({entity, &block});
    }
    // Erasing keeps the other blocks where they are, so the slots still point at theirs.
    std::erase_if(blocks_, [this](const auto& entry) { return entry.second.preparation != preparation_; });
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
        const ComponentCopy& copy = block.lines[at].copy;
        if (copy ? !copy.matches(manager, entity) : writesComponentLine(manager, entity, type))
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
            } else if (line.copy && (at < firstChanged || line.copy.matches(manager, entity))) {
                text.append(before, line.begin, line.end - line.begin);
            } else {
                writeComponentLine(text, manager, entity, type, names_);
                if (line.copy)
                    line.copy.update(manager, entity);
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
